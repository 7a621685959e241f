// Shielded leaper (8 KB bank 6, run at $A24E-$A260, $A348-$A373, $A3E0-$A3FB): the state
// dispatch through its five-entry tables ($A261 low, $A266 high), a step counter that asks
// for sound $2A on each step and leaps after the third, and a countdown that keeps the
// object shielded against weapon shots until it turns into a vulnerable boss in state 3.
// layout: runs at $A000
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t state_low_table = 0xA261;   // handler address low bytes, by state
constexpr uint16_t state_high_table = 0xA266;  // handler address high bytes, by state
constexpr uint8_t kStepSound = 0x2A;
constexpr uint8_t kLeapAnim = 0x20;
constexpr uint8_t kShielded = 0xAA;    // hurts on contact, deflects weapon shots
constexpr uint8_t kVulnerable = 0xCA;  // hurts on contact, takes weapon damage
}  // namespace

// $A24E: jump to the handler of state obj_flags AND $0F through tmp_00/tmp_01; the handler
// starts with A = its high byte and the flags of that load. A state naming no routine misses.
ROUTINE(func_824E_b3) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(state_low_table);
    sta_zp(tmp_00);
    lda_absy(state_high_table);
    sta_zp(tmp_01);
    return jmp_ind(0x0000);  // the state handlers lie in this bank; reaches: banks 6
}

// $A348: step counter: sound $2A on every call; obj_work_b + 1, and from 3 on the leap:
// next state, obj_work_a := 0, obj_work_c := $1E, animation $20, y speed $06:$80. X kept.
ROUTINE(func_8348_b3) {
    lda_imm(kStepSound);
    if (!jsr(0xA34A, func_F89A)) return;
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(0x03);
    if (bcc()) goto l_A373;
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(0x1E);
    sta_absx(obj_work_c);
    lda_imm(kLeapAnim);
    if (!jsr(0xA366, func_F835)) return;
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
    sta_absx(obj_yspeed);
l_A373:
    return rts();
}

// $A3E0: shield countdown: obj_anim_frame := A (the handler's high byte from the dispatch);
// obj_work_c - 1; until 0 shielded (hit attributes $AA); at 0 obj_flags := $C3 (boss,
// state 3), hit attributes $CA and obj_work_a := $CA. X kept.
ROUTINE(func_83E0_b3) {
    sta_absx(obj_anim_frame);
    dec_absx(obj_work_c);
    if (beq()) goto l_A3EE;
    lda_imm(kShielded);
    sta_absx(obj_hit_attr);
    return rts();
l_A3EE:
    lda_imm(0xC3);
    sta_absx(obj_flags);
    lda_imm(kVulnerable);
    sta_absx(obj_hit_attr);
    sta_absx(obj_work_a);
    return rts();
}
