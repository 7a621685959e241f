// Screen-darkening drifter (8 KB bank 29, $B540-$B5CB): drifts sideways without collision;
// the player within $60 px stops it for 60 frames, starts its animation, slows odd types
// to 0.25 px/frame and darkens the screen with a palette fade; destroyed or off screen, it
// fades the screen back in.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kTriggerDistance = 0x61;  // the player this far or more: no trigger
constexpr uint8_t kPause = 0x3C;

constexpr uint16_t kB540Labels[4] = {0xB540, 0xB55B, 0xB579, 0xB58B};
constexpr uint16_t kB58ELabels[3] = {0xB58E, 0xB5B8, 0xB5C6};

// The drifter from `at` on. $B540: off screen frees the slot and runs on into $B54A with
// A = 0. $B54A: the fade back in (frame_counter and zp_72 = A, level $30, delta $F0).
// $B55B: sprite flags |= 8 (the caller's A), the shot-hit step; hp 0 fades back in.
// Frame 0 with timer 1 holds frame 0. $B579: while obj_work_a counts, $B5C6. Else the drift
// by obj_dir bit 0 (left at $B58B). $B58E: in state 0 with the player nearer than $61 px:
// state 1, the animation's next frame, 60 frames of pause, odd types slowed to $00:$40;
// $B5B8: the fade out (level $10, delta $10, frame_counter 0); $B5C6: obj_work_a -= 1.
// $B5CB: the RTS. X kept.
template <uint16_t kStart>
void drifter_code(uint16_t at) {
    switch (at) {
    case 0xB540: goto l_B540;
    case 0xB54A: goto l_B54A;
    case 0xB55B: goto l_B55B;
    case 0xB579: goto l_B579;
    case 0xB58B: goto l_B58B;
    case 0xB58E: goto l_B58E;
    case 0xB5B8: goto l_B5B8;
    case 0xB5C6: goto l_B5C6;
    case 0xB5CB: goto l_B5CB;
    default: break;
    }
l_B540:
    lda_absx(obj_sprite_flags);
    if (bmi()) goto l_B55B;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_B54A:
    sta_zp(frame_counter);
    sta_zp(zp_72);
    lda_imm(0x30);
    sta_zp(fade_level);
    lda_imm(0xF0);
    sta_zp(fade_delta);
    lda_imm(0xFF);
    sta_zp(fade_active);
    return rts();
l_B55B:
    ora_imm(0x08);
    sta_absx(obj_sprite_flags);
    if (!jsr_addr(0xB560, weapon_hit_entry)) return;
    lda_absx(obj_hp);
    if (beq_back()) goto l_B54A;
    lda_absx(obj_anim_frame);
    if (bne()) goto l_B579;
    lda_absx(obj_anim_timer);
    cmp_imm(0x01);
    if (bne()) goto l_B579;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_B579:
    lda_absx(obj_work_a);
    if (bne()) goto l_B5C6;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B58B;
    if (!jsr(0xB585, func_F71D)) return;
    jmp_label();
    goto l_B58E;
l_B58B:
    if (!jsr(0xB58B, func_F73B)) return;
l_B58E:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B5CB;
    if (!jsr(0xB595, func_F8C2)) return;
    cmp_imm(kTriggerDistance);
    if (bcs()) goto l_B5CB;
    inc_absx(obj_flags);
    inc_absx(obj_anim_frame);
    lda_imm(kPause);
    sta_absx(obj_work_a);
    lda_absx(obj_type);
    and_imm(0x01);
    if (beq()) goto l_B5B8;
    lda_imm(0x40);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_xspeed);
l_B5B8:
    lda_imm(0xFF);
    sta_zp(fade_active);
    lda_imm(0x10);
    sta_zp(fade_level);
    sta_zp(fade_delta);
    lda_imm(0x00);
    sta_zp(frame_counter);
l_B5C6:
    dec_absx(obj_work_a);
    if (bne()) goto l_B5CB;
l_B5CB:
    return rts();
}
}  // namespace

// $B540: the drifter's frame: drift, trigger the darkening, pause; fade back in when it is
// destroyed or off screen (then freed). X kept.
BODY(func_B540_b14_body) { drifter_code<0xB540>(label_of(kB540Labels, 4, entry)); }
ENTRY(func_B540_b14, func_B540_b14_body, 0);
ENTRY(func_B55B_b14, func_B540_b14_body, 1);
ENTRY(func_B579_b14, func_B540_b14_body, 2);
ENTRY(func_B58B_b14, func_B540_b14_body, 3);
// $B54A: fade the screen back in: frame_counter = zp_72 = A, fade level $30, delta $F0.
ROUTINE(func_B54A_b14) { drifter_code<0xB54A>(0xB54A); }
// $B58E: darkening trigger after the sideways move: in state 0 with the player nearer than
// $61 px, state 1, 60 frames of pause, odd types slowed to $00:$40, the fade out. X kept.
BODY(func_B58E_b14_body) { drifter_code<0xB58E>(label_of(kB58ELabels, 3, entry)); }
ENTRY(func_B58E_b14, func_B58E_b14_body, 0);
ENTRY(func_B5B8_b14, func_B58E_b14_body, 1);
// $B5C6: obj_work_a -= 1 (the pause count).
ROUTINE(func_B5C6_b14) { drifter_code<0xB5C6>(0xB5C6); }
// $B5CB: returns.
ROUTINE(func_B5CB_b14) { drifter_code<0xB5CB>(0xB5CB); }
