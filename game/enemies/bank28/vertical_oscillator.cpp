// Vertical oscillator (8 KB bank 28, $8DCB-$8E11): swings up and down at 0.75 px/frame
// without background collision around its placed point; the half swing in frames comes
// from swing_period_table ($8E12-$8E13) by obj_type - $15 (types $15 and $16).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t swing_period_table = 0x8E12;  // by obj_type - $15

// Entry labels of the two bodies, by selector.
constexpr uint16_t k8DCBLabels[3] = {0x8DCB, 0x8DED, 0x8DFA};
constexpr uint16_t k8DFDLabels[2] = {0x8DFD, 0x8E11};

// The oscillator's frame from `at` on. $8DCB: state 0 sets the y speed $00:$C0 and
// obj_work_a = obj_work_b = P from the table, state 1. $8DED: up by the y speed when
// obj_dir bit 0 is set, else down ($8DFA). $8DFD: obj_work_a -= 1; at 0 the direction
// turns and the next leg lasts 2 x obj_work_b frames (8-bit). $8E11: the RTS. X kept.
template <uint16_t kStart>
void oscillator_code(uint16_t at) {
    switch (at) {
    case 0x8DCB: goto l_8DCB;
    case 0x8DED: goto l_8DED;
    case 0x8DFA: goto l_8DFA;
    case 0x8DFD: goto l_8DFD;
    case 0x8E11: goto l_8E11;
    default: break;
    }
l_8DCB:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8DED;
    sta_absx(obj_yspeed);  // A = 0 here
    lda_imm(0xC0);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_type);
    sec();
    sbc_imm(0x15);
    tay();
    lda_absy(swing_period_table);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_8DED:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8DFA;
    if (!jsr(0x8DF4, func_F779)) return;
    jmp_label();
    goto l_8DFD;
l_8DFA:
    if (!jsr(0x8DFA, func_F759)) return;
l_8DFD:
    dec_absx(obj_work_a);
    if (bne()) goto l_8E11;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_absx(obj_work_b);
    asl_a();
    sta_absx(obj_work_a);
l_8E11:
    return rts();
}
}  // namespace

// $8DCB: oscillator step; the second body $8DFD enters the same code at the leg count.
BODY(func_8DCB_b14_body) { oscillator_code<0x8DCB>(label_of(k8DCBLabels, 3, entry)); }
ENTRY(func_8DCB_b14, func_8DCB_b14_body, 0);
ENTRY(func_8DED_b14, func_8DCB_b14_body, 1);
ENTRY(func_8DFA_b14, func_8DCB_b14_body, 2);
BODY(func_8DFD_b14_body) { oscillator_code<0x8DFD>(label_of(k8DFDLabels, 2, entry)); }
ENTRY(func_8DFD_b14, func_8DFD_b14_body, 0);
ENTRY(func_8E11_b14, func_8DFD_b14_body, 1);
