// The weapons' fire routines ($D1A6-$D302), reached through the fire table with X = 0 and
// Y = weapon: the support-object call into slot 1, the alternating shot, three shots in
// slots 1-3, the pose shot, the air pose and the rising shot, and the aimed shot.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Support object x offset from the player, (pixel, screen) pairs: +0 facing right, +2 left.
constexpr uint16_t support_x_offset = 0xD31F;
// Y offsets of alternate shots, indexed by shot_counter AND 1.
constexpr uint16_t alternate_y_offset = 0xD33B;
// Per player_state 0-3: the player's animation during the pose shot (0: no pose shot).
constexpr uint16_t pose_shot_anim = 0xD293;
}  // namespace

// $D1A6: call the support object into slot 1, entering at the top of the screen above the
// player and sinking at 0.33 px/frame; a plain shot instead in animations $D7 and up or
// when slot 1 is in use; nothing when the player is off screen. X = 0 on return.
// $D1A9-$D1E6: later steps with the registers they name.
BODY(func_D1A6_body) {
    switch (entry) {
    case 1: goto l_D1A9;
    case 2: goto l_D1AD;
    case 3: goto l_D1BA;
    case 4: goto l_D1BE;
    case 5: goto l_D1C9;
    case 6: goto l_D1D0;
    case 7: goto l_D1E6;
    default: break;
    }
    lda_abs(obj_anim);
l_D1A9:
    cmp_imm(0xD7);
    if (bcc()) goto l_D1B0;
l_D1AD:
    return jmp(func_D103);
l_D1B0:
    lda_abs(obj_sprite_flags);
    if (bpl()) goto l_D1FA;
    lda_abs(obj_flags + 1);
    if (bmi_back()) goto l_D1AD;
l_D1BA:
    ldy_imm(0x01);
    lda_imm(0x13);
l_D1BE:
    if (!jsr(0xD1BE, func_F846)) return;
    lda_imm(0x00);
    sta_abs(obj_y + 1);
    sta_abs(obj_y_screen + 1);
l_D1C9:
    lda_imm(0x11);
    sta_abs(obj_hit_attr + 1);
    lda_zp(game_mode);
l_D1D0:
    sta_abs(obj_dir + 1);
    and_imm(0x02);
    tax();
    lda_abs(obj_x);
    clc();
    adc_absx(support_x_offset);
    sta_abs(obj_x + 1);
    lda_abs(obj_x_screen);
    adc_absx(static_cast<uint16_t>(support_x_offset + 1));
l_D1E6:
    sta_abs(obj_x_screen + 1);
    lda_imm(0x80);
    sta_abs(obj_type + 1);
    lda_imm(0xAB);
    sta_abs(obj_yspeed_sub + 1);
    lda_imm(0xFF);
    sta_abs(obj_yspeed + 1);
    ldx_imm(0x00);
l_D1FA:
    return rts();
}
ENTRY(func_D1A6, func_D1A6_body, 0);
ENTRY(func_D1A9, func_D1A6_body, 1);
ENTRY(func_D1AD, func_D1A6_body, 2);
ENTRY(func_D1BA, func_D1A6_body, 3);
ENTRY(func_D1BE, func_D1A6_body, 4);
ENTRY(func_D1C9, func_D1A6_body, 5);
ENTRY(func_D1D0, func_D1A6_body, 6);
ENTRY(func_D1E6, func_D1A6_body, 7);

// $D1FB: one shot, moved up or down by the offset of its shot_counter parity; X = 0.
// $D200-$D209: later steps with the registers they name (Y = the shot).
BODY(func_D1FB_body) {
    switch (entry) {
    case 1: goto l_D200;
    case 2: goto l_D202;
    case 3: goto l_D208;
    case 4: goto l_D209;
    default: break;
    }
    if (!jsr(0xD1FB, func_D103)) return;
    if (bcc()) goto l_D211;
l_D200:
    lda_zp(shot_counter);
l_D202:
    and_imm(0x01);
    tax();
    lda_absy(obj_y);
l_D208:
    clc();
l_D209:
    adc_absx(alternate_y_offset);
    sta_absy(obj_y);
    ldx_imm(0x00);
l_D211:
    return rts();
}
ENTRY(func_D1FB, func_D1FB_body, 0);
ENTRY(func_D200, func_D1FB_body, 1);
ENTRY(func_D202, func_D1FB_body, 2);
ENTRY(func_D208, func_D1FB_body, 3);
ENTRY(func_D209, func_D1FB_body, 4);

// $D212: three shots in slots 1, 2 and 3 (the two after the first are written without a
// test), standing still at one 4-px-aligned x with work_a = 180. $D221, $D22C: the work_a
// and y-speed stores with A as given.
BODY(func_D212_body) {
    switch (entry) {
    case 1: goto l_D221;
    case 2: goto l_D22C;
    default: break;
    }
    if (!jsr(0xD212, func_D103)) return;
    if (bcc()) goto l_D24C;
    iny();
    if (!jsr(0xD218, func_D135)) return;
    iny();
    if (!jsr(0xD21C, func_D135)) return;
    lda_imm(0xB4);
l_D221:
    sta_abs(obj_work_a + 1);
    sta_abs(obj_work_a + 2);
    sta_abs(obj_work_a + 3);
    lda_imm(0x00);
l_D22C:
    sta_abs(obj_yspeed_sub + 1);
    sta_abs(obj_yspeed_sub + 2);
    sta_abs(obj_yspeed_sub + 3);
    sta_abs(obj_yspeed + 1);
    sta_abs(obj_yspeed + 2);
    sta_abs(obj_yspeed + 3);
    lda_abs(obj_x + 1);
    and_imm(0xFC);
    sta_abs(obj_x + 1);
    sta_abs(obj_x + 2);
    sta_abs(obj_x + 3);
l_D24C:
    return rts();
}
ENTRY(func_D212, func_D212_body, 0);
ENTRY(func_D221, func_D212_body, 1);
ENTRY(func_D22C, func_D212_body, 2);

// $D24D: pose shot: with slot 1 free and a pose for player_state (0-3), a shot rising at
// 0.5 px/frame and the player's pose animation; the player goes into the timed hold (state
// $0B) for 16 frames, remembering its state in work_a of slot 0. $D260-$D284: later steps.
BODY(func_D24D_body) {
    switch (entry) {
    case 1: goto l_D260;
    case 2: goto l_D265;
    case 3: goto l_D271;
    case 4: goto l_D284;
    default: break;
    }
    lda_abs(obj_flags + 1);
    if (bmi()) goto l_D292;
    ldy_zp(player_state);
    cpy_imm(0x04);
    if (bcs()) goto l_D292;
    lda_absy(pose_shot_anim);
    if (beq()) goto l_D292;
    if (!jsr(0xD25D, func_D103)) return;
l_D260:
    ldy_zp(player_state);
    lda_absy(pose_shot_anim);
l_D265:
    sta_abs(obj_anim);
    cpy_imm(0x03);
    if (bne()) goto l_D271;
    lda_imm(0xAE);
    sta_abs(obj_anim + 1);
l_D271:
    lda_imm(0x00);
    sta_abs(obj_xspeed_sub + 1);
    sta_abs(obj_xspeed + 1);
    sta_abs(obj_yspeed + 1);
    lda_imm(0x80);
    sta_abs(obj_yspeed_sub + 1);
    inc_abs(obj_anim_timer + 1);
l_D284:
    lda_zp(player_state);
    sta_abs(obj_work_a);
    lda_imm(0x10);
    sta_abs(obj_work_b);
    lda_imm(0x0B);
    sta_zp(player_state);
l_D292:
    return rts();
}
ENTRY(func_D24D, func_D24D_body, 0);
ENTRY(func_D260, func_D24D_body, 1);
ENTRY(func_D265, func_D24D_body, 2);
ENTRY(func_D271, func_D24D_body, 3);
ENTRY(func_D284, func_D24D_body, 4);

// $D29F: air pose: in player_state 1 only, animation $A3 with sound $2C, once (nothing is
// spawned). $D2A3: its state test on the flags of the comparison.
// $D2B4: rising shot: 3.27 px/frame up, 1 px/frame across, work_a = $13. $D2B9: its
// set-up of the shot in slot Y.
BODY(func_D29F_body) {
    switch (entry) {
    case 1: goto l_D2A3;
    case 2: goto l_D2B4;
    case 3: goto l_D2B9;
    default: break;
    }
    lda_zp(player_state);
    cmp_imm(0x01);
l_D2A3:
    if (bne()) goto l_D2D2;
    lda_imm(0xA3);
    cmp_abs(obj_anim);
    if (beq()) goto l_D2D2;
    sta_abs(obj_anim);
    lda_imm(0x2C);
    return jmp(func_F89A);
l_D2B4:
    if (!jsr(0xD2B4, func_D103)) return;
    if (bcc()) goto l_D2D2;
l_D2B9:
    lda_imm(0x44);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absy(obj_yspeed);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    lda_imm(0x13);
    sta_absy(obj_work_a);
l_D2D2:
    return rts();
}
ENTRY(func_D29F, func_D29F_body, 0);
ENTRY(func_D2A3, func_D29F_body, 1);
ENTRY(func_D2B4, func_D29F_body, 2);
ENTRY(func_D2B9, func_D29F_body, 3);

// $D2D3: aimed shot from the player's own position at 4 px/frame, work_a = $14; its
// direction is the held Up/Left/Right bits when any is held. $D2DC: the held test on Z,
// $D2E1: the set-up of the shot in slot Y.
BODY(func_D2D3_body) {
    switch (entry) {
    case 1: goto l_D2DC;
    case 2: goto l_D2E1;
    default: break;
    }
    if (!jsr(0xD2D3, func_D103)) return;
    if (bcc()) goto l_D302;
    lda_zp(joy1_held);
    and_imm(0x0B);
l_D2DC:
    if (beq()) goto l_D2E1;
    sta_absy(obj_dir);
l_D2E1:
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    lda_imm(0x14);
    sta_absy(obj_work_a);
    lda_abs(obj_x);
    sta_absy(obj_x);
    lda_abs(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_abs(obj_y);
    sta_absy(obj_y);
l_D302:
    return rts();
}
ENTRY(func_D2D3, func_D2D3_body, 0);
ENTRY(func_D2DC, func_D2D3_body, 1);
ENTRY(func_D2E1, func_D2D3_body, 2);
