// Hopping walker (8 KB bank 6, run at $A698-$A6AA, $A6D9-$A72F, $A786-$A792 and
// $A80C-$A8D4, state table $A6AB-$A6B4, hop tables $A868-$A873, shot speeds $A8D8-$A8DF):
// an object that walks and hops with a random height, waits between hops and faces the
// player; its proximity trigger that turns it into the boss-flagged type $C3; the turn
// with sprite mirror, the random hop height and the two type-$C6 shots other routines use.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kStateLo = 0xA6AB;  // handler low bytes by the state (five states)
constexpr uint16_t kStateHi = 0xA6B0;
constexpr uint16_t kHopYSpeedSub = 0xA868;  // by a random value AND 3
constexpr uint16_t kHopYSpeed = 0xA86C;
constexpr uint16_t kHopWorkC = 0xA870;
constexpr uint16_t kShotSpeeds = 0xA8D8;  // shot i: y fraction, y whole at 2i; x at 2i + 4
constexpr uint8_t kHopAnim = 0x40;
constexpr uint8_t kShotType = 0xC6;
}  // namespace

// $A698: hopping walker, one frame: jumps to the handler of its state (obj_flags AND $0F)
// from the tables at $A6AB (low) and $A6B0 (high); the handler sees A = its high byte, Z = 0.
ROUTINE(func_8698_b3) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(kStateLo);
    sta_zp(tmp_00);
    lda_absy(kStateHi);
    sta_zp(tmp_01);
    return jmp_ind(0x0000);  // the state handlers lie in this bank; reaches: banks 6
}

// $A6D9: walk and hop: Z clear on entry (always so through the state dispatch) waits:
// frame 1 held (timer 0) and obj_work_b - 1. Z set: a step right (probe set $24) or left
// ($25) by obj_dir bit 0, the wall not looked at; then ($A6EF) the vertical step with
// gravity (floor $22): in the air the hop pose (animation $40 held on frame 0); on landing
// animation $40, obj_work_b = 4, a random hop height, a turn to the player and one more
// landing in obj_work_a, the third of which moves to the next state. X kept.
BODY(func_86D9_b3_body) {
    switch (entry) {
    case 1: goto l_A6EF;
    default: break;
    }
    if (bne()) goto l_A722;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A6EA;
    ldy_imm(0x24);
    if (!jsr(0xA6E4, func_F580)) return;
    return jmp_addr(0xA6EF);
l_A6EA:
    ldy_imm(0x25);
    if (!jsr(0xA6EC, func_F5C4)) return;
l_A6EF:
    ldy_imm(0x22);
    if (!jsr(0xA6F1, func_F67C)) return;
    if (bcs()) goto l_A704;
    lda_imm(kHopAnim);
    if (!jsr(0xA6F8, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    return rts();
l_A704:
    lda_imm(kHopAnim);
    if (!jsr(0xA706, func_F835)) return;
    lda_imm(0x04);
    sta_absx(obj_work_b);
    if (!jsr_addr(0xA70E, 0xA84C)) return;
    if (!jsr_addr(0xA711, 0xA836)) return;
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(0x03);
    if (bcc()) goto l_A721;
    inc_absx(obj_flags);
l_A721:
    return rts();
l_A722:
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    dec_absx(obj_work_b);
    return rts();
}
ENTRY(func_86D9_b3, func_86D9_b3_body, 0);
ENTRY(func_86EF_b3, func_86D9_b3_body, 1);

// $A786: x speed $04:$00, then face the player (func_F869 returns for it). X kept.
ROUTINE(func_8786_b3) {
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_xspeed);
    return jmp(func_F869);
}

// $A80C: proximity trigger: carry clear: while obj_work_b is 0, a player less than 8
// pixels away horizontally sets it to 1. Carry set: animation $3D, obj_flags $C0 (in use,
// boss, state 0), hit attributes $CA, a turn to the player and type $C3. X kept.
ROUTINE(func_880C_b3) {
    if (bcs()) goto l_A81E;
    lda_absx(obj_work_b);
    if (bne()) goto l_A81D;
    if (!jsr(0xA813, func_F8C2)) return;
    cmp_imm(0x08);
    if (bcs()) goto l_A81D;
    inc_absx(obj_work_b);  // 0 here: sets it to 1
l_A81D:
    return rts();
l_A81E:
    lda_imm(0x3D);
    if (!jsr(0xA820, func_F835)) return;
    lda_imm(0xC0);
    sta_absx(obj_flags);
    lda_imm(0xCA);
    sta_absx(obj_hit_attr);
    if (!jsr_addr(0xA82D, 0xA836)) return;
    lda_imm(0xC3);
    sta_absx(obj_type);
    return rts();
}

// $A836: turn to the player (func_F869) and mirror the sprite (obj_sprite_flags bit 6)
// when obj_dir changed. A clobbered; X and Y kept.
ROUTINE(func_8836_b3) {
    lda_absx(obj_dir);
    pha();
    if (!jsr(0xA83A, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_A84B;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A84B:
    return rts();
}

// $A84C: random hop height: rng_state[1] := rng_state[0] + rng_state[1] + the incoming
// carry; by that AND 3 the y speed from $A86C:$A868 and obj_work_c from $A870. X kept,
// Y = the index.
ROUTINE(func_884C_b3) {
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x03);
    tay();
    lda_absy(kHopYSpeedSub);
    sta_absx(obj_yspeed_sub);
    lda_absy(kHopYSpeed);
    sta_absx(obj_yspeed);
    lda_absy(kHopWorkC);
    sta_absx(obj_work_c);
    return rts();
}

// $A874: spawn shots tmp_01 to 1, one per free slot of 31..16 (none free: return at
// once): facing and x as the spawner, y 24 above (no borrow into the screen byte), hit
// points 0, animation $42 (in use, state 0), hit attributes $80, type $C6, speeds from
// $A8D8 by the shot index. $A881: the same pass from the x copy on, on the child slot in
// tmp_00. X kept (through tmp_03), Y = the last child.
BODY(func_8874_b3_body) {
    switch (entry) {
    case 1: goto l_A881;
    default: break;
    }
l_A874:
    if (!jsr(0xA874, func_FC53)) return;
    if (bcs()) goto l_A8D4;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
l_A881:
    ldy_zp(tmp_00);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x18);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x42);
    if (!jsr(0xA89F, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    stx_zp(tmp_03);
    lda_zp(tmp_01);
    asl_a();
    tax();
    lda_absx(kShotSpeeds);
    sta_absy(obj_yspeed_sub);
    lda_absx(kShotSpeeds + 1);
    sta_absy(obj_yspeed);
    lda_absx(kShotSpeeds + 4);
    sta_absy(obj_xspeed_sub);
    lda_absx(kShotSpeeds + 5);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_03);
    inc_zp(tmp_01);
    lda_zp(tmp_01);
    cmp_imm(0x02);
    if (bcc_back()) goto l_A874;
l_A8D4:
    return rts();
}
ENTRY(func_8874_b3, func_8874_b3_body, 0);
ENTRY(func_8881_b3, func_8874_b3_body, 1);
