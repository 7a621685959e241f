// Falling and bouncing shots (8 KB bank 5, $A1B4-$A1DC and $A360-$A392): a shot that arcs
// under gravity and stops where it lands, and one that moves on even frames and bounces off
// floors at a fixed speed; both fly along their facing and free their slot at a wall.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kBounceSpeedSub = 0xA8;  // 5 + $A8/256 px per frame up on every bounce
constexpr uint8_t kBounceSpeed = 0x05;

// Entry labels by selector (selector 1 names no label: the shot's start).
constexpr uint16_t kA1B4Labels[5] = {0xA1B4, 0xA1B4, 0xA1B9, 0xA1B6, 0xA1CA};
constexpr uint16_t kA360Labels[3] = {0xA360, 0xA377, 0xA386};

// The falling shot from `at` on. $A1B4: the vertical step with gravity (floor set $12,
// ceiling $13; $A1B6 the JSR with the caller's Y, $A1B9 the landing test on C): landed, the
// frame ends; in the air it moves left (set $1F) when obj_dir bit 1 is set, else right
// ($A1CA, set $1E); $A1CF: blocked, the slot is freed ($A1D7), otherwise the animation
// frame is held. $A1DC: the RTS. X kept.
template <uint16_t kStart>
void falling_shot_code(uint16_t at) {
    switch (at) {
    case 0xA1B4: goto l_A1B4;
    case 0xA1B6: goto l_A1B6;
    case 0xA1B9: goto l_A1B9;
    case 0xA1CA: goto l_A1CA;
    case 0xA1CF: goto l_A1CF;
    case 0xA1D7: goto l_A1D7;
    case 0xA1DC: goto l_A1DC;
    default: break;
    }
l_A1B4:
    ldy_imm(0x12);
l_A1B6:
    if (!jsr(0xA1B6, func_F67C)) return;
l_A1B9:
    if (bcs()) goto l_A1DC;
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A1CA;
    ldy_imm(0x1F);
    if (!jsr(0xA1C4, func_F5C4)) return;
    jmp_label();
    goto l_A1CF;
l_A1CA:
    ldy_imm(0x1E);
    if (!jsr(0xA1CC, func_F580)) return;
l_A1CF:
    if (bcs()) goto l_A1D7;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_A1D7:
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A1DC:
    return rts();
}

// The bouncing shot from `at` on. $A360: nothing on odd frames; the vertical step (floor
// set 8, ceiling 9) and, landed, the bounce speed; $A377: the move left (set 9) when
// obj_dir bit 1 is set, else right ($A386, set 8); $A38B: blocked, the slot is freed.
// $A392: the RTS. X kept.
template <uint16_t kStart>
void bouncing_shot_code(uint16_t at) {
    switch (at) {
    case 0xA360: goto l_A360;
    case 0xA377: goto l_A377;
    case 0xA386: goto l_A386;
    case 0xA38B: goto l_A38B;
    case 0xA392: goto l_A392;
    default: break;
    }
l_A360:
    lda_zp(frame_counter);
    and_imm(0x01);
    if (bne()) goto l_A392;
    ldy_imm(0x08);
    if (!jsr(0xA368, func_F67C)) return;
    if (bcc()) goto l_A377;
    lda_imm(kBounceSpeedSub);
    sta_absx(obj_yspeed_sub);
    lda_imm(kBounceSpeed);
    sta_absx(obj_yspeed);
l_A377:
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A386;
    ldy_imm(0x09);
    if (!jsr(0xA380, func_F5C4)) return;
    jmp_label();
    goto l_A38B;
l_A386:
    ldy_imm(0x08);
    if (!jsr(0xA388, func_F580)) return;
l_A38B:
    if (bcc()) goto l_A392;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A392:
    return rts();
}
}  // namespace

// $A1B4: falling shot: arcs under gravity along its facing; a landing stops it where it is
// (the animation then plays on), a wall frees the slot. X kept.
BODY(func_A1B4_b2_body) { falling_shot_code<0xA1B4>(label_of(kA1B4Labels, 5, entry)); }
ENTRY(func_A1B4_b2, func_A1B4_b2_body, 0);
ENTRY(func_A1B9_b2, func_A1B4_b2_body, 2);
ENTRY(func_A1B6_b2, func_A1B4_b2_body, 3);
ENTRY(func_A1CA_b2, func_A1B4_b2_body, 4);

// $A1CF: the falling shot's end: C = blocked frees the slot, else the frame is held.
ROUTINE(func_A1CF_b2) { falling_shot_code<0xA1CF>(0xA1CF); }
// $A1D7: obj_flags,X = 0 (the slot is freed), RTS.
ROUTINE(func_A1D7_b2) { falling_shot_code<0xA1D7>(0xA1D7); }
// $A1DC: the RTS that ends the falling shot.
ROUTINE(func_A1DC_b2) { falling_shot_code<0xA1DC>(0xA1DC); }

// $A360: bouncing shot: moves on even frames only, bounces up at 5 + $A8/256 px per frame
// on every landing, flies along its facing and frees the slot at a wall. X kept.
BODY(func_A360_b2_body) { bouncing_shot_code<0xA360>(label_of(kA360Labels, 3, entry)); }
ENTRY(func_A360_b2, func_A360_b2_body, 0);
ENTRY(func_A377_b2, func_A360_b2_body, 1);
ENTRY(func_A386_b2, func_A360_b2_body, 2);

// $A38B: the bouncing shot's end: C = blocked frees the slot.
ROUTINE(func_A38B_b2) { bouncing_shot_code<0xA38B>(0xA38B); }
// $A392: the RTS that ends the bouncing shot.
ROUTINE(func_A392_b2) { bouncing_shot_code<0xA392>(0xA392); }
