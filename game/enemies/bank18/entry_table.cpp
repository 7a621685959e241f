// Bank 18's entry table and state dispatchers (8 KB bank 18, runs at $A000-$A01D,
// $A058-$A06B, $A7BA-$A7D4 and $ABD5): the eight entry JMPs of the special objects, the
// state dispatch of the object entered at $A000 (table $A35A/$A35F), the dispatch of the
// object entered at $A009 under a pushed return to its closing code (table $AD35/$AD37),
// and the single RTS in front of the meter-filling boss.
// layout: runs at $A000
#include "game/enemies/bank18/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t entry_a000_state_lo = 0xA35A;  // 5 states; high bytes 5 further on
constexpr uint16_t entry_a000_state_hi = 0xA35F;
constexpr uint16_t entry_a009_state_lo = 0xAD35;  // 2 states; high bytes 2 further on
constexpr uint16_t entry_a009_state_hi = 0xAD37;
}  // namespace

// The entry table: one JMP per behaviour, through the dispatcher at its run address.
// $A015-$A01A hold no entry.
// $A000: the state-table object ($A058).
ROUTINE(func_8000_b9) { return jmp_addr(0xA058); }
// $A003: brick step ($A364); also called by JSR on other objects.
ROUTINE(func_8003_b9) { return jmp_addr(0xA364); }
// $A006: column object ($A424).
ROUTINE(func_8006_b9) { return jmp_addr(0xA424); }
// $A009: the object dispatched under a pushed return ($A7BA).
ROUTINE(func_8009_b9) { return jmp_addr(0xA7BA); }
// $A00C: phase-offset mover ($AC97).
ROUTINE(func_800C_b9) { return jmp_addr(0xAC97); }
// $A00F: meter-filling boss body ($ABD6).
ROUTINE(func_800F_b9) { return jmp_addr(0xABD6); }
// $A012: falling debris ($AD25).
ROUTINE(func_8012_b9) { return jmp_addr(0xAD25); }
// $A01B: sliding background boss ($B03B).
ROUTINE(func_801B_b9) { return jmp_addr(0xB03B); }

// $A058: jumps to the handler of state obj_flags AND $0F from the table at $A35A/$A35F,
// with Y = the state and A = the handler's high byte; the handler's RTS ends the frame.
ROUTINE(func_8058_b9) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(entry_a000_state_lo);
    sta_zp(tmp_00);
    lda_absy(entry_a000_state_hi);
    sta_zp(tmp_01);
    return jmp_ind(tmp_00);  // the state handlers lie in this bank; reaches: banks 18
}

// $A7BA: pushes $AB03 and jumps to the handler of state obj_flags AND $0F from the table
// at $AD35/$AD37; the handler's RTS comes back to the closing code at $AB04, whose RTS
// returns to the object engine. A handler address with no routine counts as a handler
// that returned at once. S ends as for every object: both return addresses removed.
ROUTINE(func_87BA_b9) {
    const uint8_t s_before_push = g_cpu.S;
    lda_imm(0xAB);
    pha();
    lda_imm(0x03);
    pha();
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(entry_a009_state_lo);
    sta_zp(tmp_00);
    lda_absy(entry_a009_state_hi);
    sta_zp(tmp_01);
    if (!jmp_ind_call(0xA7D0, tmp_00, s_before_push)) return;  // reaches: banks 18
    // The closing code at $AB04: its RTS.
    return rts();
}

// $ABD5: the RTS in front of the meter-filling boss; its branches end a frame here.
ROUTINE(func_8BD5_b9) { return rts(); }
