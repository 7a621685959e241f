// State-table spawner with child waves (8 KB bank 4, run at $A250-$A345): the dispatcher
// through its six-entry handler table ($A263 low, $A269 high), the wave of type $A5
// children, the row of type $A6 children, and the walker that waits, walks and jumps.
// layout: runs at $A000
#include "game/enemies/bank04/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_831A_b2();

namespace {
constexpr uint16_t state_low_table = 0xA263;   // handler address low bytes, by state
constexpr uint16_t state_high_table = 0xA269;  // handler address high bytes, by state
}  // namespace

// $A250: jump to the handler of state obj_flags AND $0F through tmp_00/tmp_01; the handler
// starts with the flags of the high-byte load. A state whose entry names no routine misses.
ROUTINE(func_8250_b2) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(state_low_table);
    sta_zp(tmp_00);
    lda_absy(state_high_table);
    sta_zp(tmp_01);
    return jmp_ind(0x0000);  // the state handlers lie in this bank; reaches: banks 4
}

// $A292: wave handler: every $12 frames (obj_work_a) one type $A5 child at the object;
// after the fourth countdown obj_work_b = $2E and the next state. Frame 1 held. X kept.
ROUTINE(func_8292_b2) {
    dec_absx(obj_work_a);
    if (bne()) goto l_A2B1;
    lda_imm(0x12);
    sta_absx(obj_work_a);
    if (!jsr_addr(0xA29C, 0xA3C1)) return;
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(0x04);
    if (bcc()) goto l_A2B1;
    lda_imm(0x2E);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_A2B1:
    if (!jsr_addr(0xA2B1, 0xA377)) return;
    return rts();
}

// $A2BC: row handler: tmp_00 = A, the first child number; type $A6 children tmp_00..3 in
// a row; next state with obj_work_c = $24 frames of standing still. X kept.
ROUTINE(func_82BC_b2) {
    sta_zp(tmp_00);
    if (!jsr_addr(0xA2BE, 0xA3FB)) return;
    inc_absx(obj_flags);
    lda_imm(0x24);
    sta_absx(obj_work_c);
    return rts();
}

// $A300: walker: with Z clear (the count loaded in front) obj_work_c counts down and the
// object stands; with Z set it walks by obj_dir bit 0 (right: wall set $20, left: $21) and
// goes on with the vertical step at $A31A. X kept.
ROUTINE(func_8300_b2) {
    if (beq()) goto l_A306;
    dec_absx(obj_work_c);
    return rts();
l_A306:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A315;
    ldy_imm(0x20);
    if (!jsr(0xA30F, func_F580)) return;
    return jmp_addr(0xA31A);
l_A315:
    ldy_imm(0x21);
    if (!jsr(0xA317, func_F5C4)) return;
    return tail(func_831A_b2);
}

// $A31A: vertical step (probe set $1E). Landed: jump at $04:$9E up, next state, animation
// $1D. In the air: once $1D has played through, animation 3. X kept.
// The landing shares the air path's JMP to func_F835 (A = $1D is never 0): the RTS at $A2FC
// in front and the code after $A345 leave no room for a second JMP.
ROUTINE(func_831A_b2) {
    ldy_imm(0x1E);
    if (!jsr(0xA31C, func_F67C)) return;
    if (bcc()) goto l_A332;
    lda_imm(0x9E);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    lda_imm(0x1D);
    if (bne()) goto l_A343;  // always taken
l_A332:
    lda_absx(obj_anim);
    cmp_imm(0x1D);
    if (bne_back()) return tail(func_82FC_b2);
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne_back()) return tail(func_82FC_b2);
    lda_imm(0x03);
l_A343:
    return jmp(func_F835);
}
