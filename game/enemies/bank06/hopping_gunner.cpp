// Hopping gunner (8 KB bank 6, run at $A01C-$A02E, $A044-$A04C, $A07D-$A092, $A0A6-$A0F1,
// $A1A2-$A1C6, $A1E0-$A245): a boss that faces the player, takes a random hop from the hop
// tables ($A1C8 x speed fraction, $A1D0 x speed, $A1D8 obj_work_d) and fires two type $AF
// shots in its attack animation, on frames 1 and 3, with the offset table at $A246.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t state_low_table = 0xA02F;   // handler address low bytes, by state
constexpr uint16_t state_high_table = 0xA034;  // handler address high bytes, by state
constexpr uint16_t hop_xspeed_sub_table = 0xA1C8;  // by a random value AND 7
constexpr uint16_t hop_xspeed_table = 0xA1D0;
constexpr uint16_t hop_work_d_table = 0xA1D8;
// Shot offsets, 16-bit (low, high) by obj_dir AND 2: on animation frame 1, on the others.
constexpr uint16_t shot_offset_frame1_table = 0xA246;
constexpr uint16_t shot_offset_table = 0xA24A;
constexpr uint8_t kFireAnim = 0x28;
constexpr uint8_t kAfterFireAnim = 0x29;
constexpr uint8_t kShotAnim = 0x27;
constexpr uint8_t kShotType = 0xAF;
constexpr uint8_t kShotHitAttr = 0x8B;
}  // namespace

// $A01C: jump to the handler of state obj_flags AND $0F through tmp_00/tmp_01; the handler
// starts with A = its high byte and the flags of that load. A state naming no routine misses.
ROUTINE(func_801C_b3) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(state_low_table);
    sta_zp(tmp_00);
    lda_absy(state_high_table);
    sta_zp(tmp_01);
    return jmp_ind(0x0000);  // the state handlers lie in this bank; reaches: banks 6
}

// $A044: obj_flags := A OR $40 (boss), then the next state; from the dispatch: $E1. X kept.
ROUTINE(func_8044_b3) {
    ora_imm(0x40);
    return fall_into(0xA046);
}

// $A046: obj_flags := A, then the next state; from the dispatch: $A1. X kept.
ROUTINE(func_8046_b3) {
    sta_absx(obj_flags);
    inc_absx(obj_flags);
    return rts();
}

// $A07D: hop preparation: obj_anim_frame := A; $A080: A := 0; $A082: obj_anim_timer := A;
// $A085: obj_work_c := 8 and the next state; $A08D: face the player, then the random hop
// set-up, whose RTS ends the handler. X kept.
BODY(func_807D_b3_body) {
    switch (entry) {
    case 1: goto l_A080;
    case 2: goto l_A082;
    case 3: goto l_A085;
    case 4: goto l_A08D;
    default: break;
    }
    sta_absx(obj_anim_frame);
l_A080:
    lda_imm(0x00);
l_A082:
    sta_absx(obj_anim_timer);
l_A085:
    lda_imm(0x08);
    sta_absx(obj_work_c);
    inc_absx(obj_flags);
l_A08D:
    if (!jsr(0xA08D, func_F869)) return;
    return jmp_addr(0xA1A2);
}
ENTRY(func_807D_b3, func_807D_b3_body, 0);
ENTRY(func_8080_b3, func_807D_b3_body, 1);
ENTRY(func_8082_b3, func_807D_b3_body, 2);
ENTRY(func_8085_b3, func_807D_b3_body, 3);
ENTRY(func_808D_b3, func_807D_b3_body, 4);

// $A0A6: firing step. Z clear (as the dispatch leaves it): obj_work_c - 1. Z set: attack
// animation, turn to the player, a shot on frame 1 (obj_work_a) and one on frame 3
// (obj_work_b), counted whether or not a slot was free; on frame 3 both counts cleared,
// animation $29 and obj_work_c := $10. X kept.
ROUTINE(func_80A6_b3) {
    if (beq()) goto l_A0AC;
    dec_absx(obj_work_c);
    return rts();
l_A0AC:
    lda_imm(kFireAnim);
    if (!jsr(0xA0AE, func_F835)) return;
    if (!jsr_addr(0xA0B1, 0xA836)) return;
    lda_absx(obj_work_a);
    if (bne()) goto l_A0C6;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A0D8;
    if (!jsr_addr(0xA0C0, 0xA1E0)) return;
    inc_absx(obj_work_a);
l_A0C6:
    lda_absx(obj_work_b);
    if (bne()) goto l_A0D8;
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne()) goto l_A0D8;
    if (!jsr_addr(0xA0D2, 0xA1E0)) return;
    inc_absx(obj_work_b);
l_A0D8:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne()) goto l_A0F1;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    lda_imm(kAfterFireAnim);
    if (!jsr(0xA0E9, func_F835)) return;
    lda_imm(0x10);
    sta_absx(obj_work_c);
l_A0F1:
    return rts();
}

// $A1A2: random hop set-up: y speed $06:$88; i := (rng byte 0 + byte 1 + incoming carry)
// AND 7, the sum kept in byte 1; x speed and obj_work_d from the hop tables at i. Runs on
// into its RTS at $A1C7. X kept, Y = i.
BODY(func_81A2_b3_body) {
    (void)entry;
    lda_imm(0x88);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
    sta_absx(obj_yspeed);
    lda_zp(rng_state);
    adc_zp(rng_state + 1);  // no CLC: the incoming carry is part of the stir
    sta_zp(rng_state + 1);
    and_imm(0x07);
    tay();
    lda_absy(hop_xspeed_sub_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(hop_xspeed_table);
    sta_absx(obj_xspeed);
    lda_absy(hop_work_d_table);
    sta_absx(obj_work_d);
    return fall_into(0xA1C7);
}
ENTRY(func_81A2_b3, func_81A2_b3_body, 0);

// $A1E0: one type $AF shot beside object X: facing as X, x + the 16-bit offset by obj_dir
// AND 2 (frame-1 pair or the other), y + 7 with no screen carry, hp 0, animation $27, hit
// attributes $8B; no free slot: nothing. $A228: the rest from the y on, Y = the child.
// X kept; Y = the child.
BODY(func_81E0_b3_body) {
    switch (entry) {
    case 1: goto l_A228;
    default: break;
    }
    if (!jsr(0xA1E0, func_FC53)) return;
    if (bcs()) goto l_A245;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A211;
    // Low byte first; the sum waits on the stack while the high byte takes its carry.
    lda_absx(obj_x);
    clc();
    adc_absy(shot_offset_frame1_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(shot_offset_frame1_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    return jmp_addr(0xA228);
l_A211:
    lda_absx(obj_x);
    clc();
    adc_absy(shot_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(shot_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
l_A228:
    lda_absx(obj_y);
    clc();
    adc_imm(0x07);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(kShotAnim);
    if (!jsr(0xA238, func_F846)) return;
    lda_imm(kShotHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
l_A245:
    return rts();
}
ENTRY(func_81E0_b3, func_81E0_b3_body, 0);
ENTRY(func_8228_b3, func_81E0_b3_body, 1);
