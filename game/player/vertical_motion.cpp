// Vertical motion, landing and air control ($CEAD-$CECC, $D007-$D0D9): the jump start and
// the player's shared vertical step (jump cut, gravity with floor and ceiling, water and its
// splash, ladder hand-over, landing and take-off) with the steering and firing of the air.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t splash = 4;  // the effect slot the water splash takes over
}  // namespace

// $CEAD: jump start (X = 0): launch speed 4.89 px/frame up (8.0 while pad 2 holds Right),
// then the vertical step of this same frame; returns what func_D007 returns.
BODY(func_CEAD_body) {
    switch (entry) {
    case 1: goto l_CEBD;
    case 2: goto l_CEC5;
    case 3: goto l_CEC7;
    default: break;
    }
    lda_zp(joy2_held);
    and_imm(0x01);
    if (bne()) goto l_CEC0;
    lda_imm(0xE5);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
l_CEBD:
    return jmp(func_D007);
l_CEC0:
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_CEC5:
    lda_imm(0x08);
l_CEC7:
    sta_absx(obj_yspeed);
    return jmp(func_D007);
}
ENTRY(func_CEAD, func_CEAD_body, 0);
ENTRY(func_CEBD, func_CEAD_body, 1);
ENTRY(func_CEC5, func_CEAD_body, 2);
ENTRY(func_CEC7, func_CEAD_body, 3);

// $D007 (X = 0): one frame of vertical motion. Carry set: on the ground after the step (on
// a landing frame, the carry the sound request or the raised pose left); carry clear: in the
// air, after steering, the pose tick and B fire (or on a ladder with no ground: nothing more).
// The body is named after $D005 but its code starts at $D007: the three bytes before are the
// closing jump of the merge routine.
BODY_AT(func_D005_body, 0xD007) {
    switch (entry) {
    case 1: goto l_D00A;
    case 2: goto l_D00C;
    case 3: goto l_D00E;
    case 4: goto l_D010;
    case 5: goto l_D012;
    case 6: goto l_D014;
    case 7: goto l_D019;
    case 8: goto l_D01B;
    case 9: goto l_D01D;
    case 10: goto l_D01F;
    case 11: goto l_D022;
    case 12: goto l_D024;
    case 13: goto l_D028;
    case 14: goto l_D02B;
    case 15: goto l_D02C;
    case 16: goto l_D02E;
    case 17: goto l_D030;
    case 18: goto l_D032;
    case 19: goto l_D034;
    case 20: goto l_D038;
    case 21: goto l_D03A;
    case 22: goto l_D03C;
    case 23: goto l_D03E;
    case 24: goto l_D040;
    case 25: goto l_D042;
    case 26: goto l_D04A;
    case 27: goto l_D050;
    case 28: goto l_D052;
    case 29: goto l_D054;
    case 30: goto l_D05A;
    case 31: goto l_D060;
    case 32: goto l_D063;
    case 33: goto l_D068;
    case 34: goto l_D069;
    case 35: goto l_D06B;
    case 36: goto l_D06E;
    case 37: goto l_D071;
    case 38: goto l_D074;
    case 39: goto l_D079;
    case 40: goto l_D07E;
    case 41: goto l_D080;
    case 42: goto l_D082;
    case 43: goto l_D084;
    case 44: goto l_D085;
    case 45: goto l_D088;
    case 46: goto l_D08A;
    case 47: goto l_D090;
    case 48: goto l_D097;
    case 49: goto l_D099;
    case 50: goto l_D09C;
    case 51: goto l_D09F;
    case 52: goto l_D0A1;
    case 53: goto l_D0A3;
    case 54: goto l_D0A7;
    case 55: goto l_D0A9;
    case 56: goto l_D0AB;
    case 57: goto l_D0AD;
    case 58: goto l_D0AF;
    case 59: goto l_D0B1;
    case 60: goto l_D0B8;
    case 61: goto l_D0BA;
    case 62: goto l_D0BC;
    case 63: goto l_D0C1;
    case 64: goto l_D0C3;
    case 65: goto l_D0C9;
    case 66: goto l_D0CC;
    case 67: goto l_D0CF;
    case 68: goto l_D0D1;
    default: break;
    }
    // Jump cut: a rise ends when A is let go, unless a bounce locked it (the lock then
    // stays until the fall begins).
    lda_abs(obj_yspeed);
l_D00A:
    if (bmi()) goto l_D019;
l_D00C:
    lda_zp(jump_cut_lock);
l_D00E:
    if (bne()) goto l_D01D;
l_D010:
    lda_zp(joy1_held);
l_D012:
    if (bmi()) goto l_D019;
l_D014:
    if (!jsr(0xD014, func_F81B)) return;
    ldx_imm(0x00);  // X = 0 again after the speed service
l_D019:
    lda_imm(0x00);
l_D01B:
    sta_zp(jump_cut_lock);
l_D01D:
    // Water probe (set 6), kept in tmp_0f across the fall step.
    ldy_imm(0x06);
l_D01F:
    if (!jsr(0xD01F, func_E8D6)) return;
l_D022:
    lda_zp(tmp_10);
l_D024:
    sta_zp(tmp_0f);
    ldy_imm(0x00);
l_D028:
    if (!jsr(0xD028, func_F67C)) return;
l_D02B:
    php();
l_D02C:
    // Water alone ($80, nothing else) keeps gravity slowed; entering it splashes once.
    lda_zp(tmp_0f);
l_D02E:
    cmp_imm(0x80);
l_D030:
    if (bne()) goto l_D07E;
l_D032:
    lda_zp(gravity_delay);
l_D034:
    if (bne()) goto l_D084;
    lda_imm(0x03);
l_D038:
    sta_zp(gravity_delay);
l_D03A:
    lda_zp(water_flag);
l_D03C:
    if (bne()) goto l_D084;
l_D03E:
    inc_zp(water_flag);
l_D040:
    lda_imm(0x1F);
l_D042:
    if (!jsr(0xD042, func_F89A)) return;
    lda_imm(0x80);
    sta_abs(obj_flags + splash);
l_D04A:
    lda_abs(obj_sprite_flags);
    sta_abs(obj_sprite_flags + splash);
l_D050:
    lda_imm(0x68);
l_D052:
    ldx_imm(splash);
l_D054:
    if (!jsr(0xD054, func_F835)) return;
    lda_abs(obj_x);
l_D05A:
    sta_abs(obj_x + splash);
    lda_abs(obj_x_screen);
l_D060:
    sta_abs(obj_x_screen + splash);
l_D063:
    lda_abs(obj_y);
    and_imm(0xF0);
l_D068:
    sec();
l_D069:
    sbc_imm(0x08);
l_D06B:
    sta_abs(obj_y + splash);
l_D06E:
    lda_abs(obj_y_screen);
l_D071:
    sta_abs(obj_y_screen + splash);
l_D074:
    ldx_imm(0x00);
    stx_abs(obj_hit_attr + splash);
l_D079:
    stx_abs(obj_type + splash);
    if (beq()) goto l_D084;
l_D07E:
    lda_imm(0x00);
l_D080:
    sta_zp(water_flag);
l_D082:
    sta_zp(gravity_delay);
l_D084:
    plp();
l_D085:
    if (!jsr(0xD085, func_D47E)) return;
l_D088:
    if (bcc()) goto l_D0A7;
l_D08A:
    // On the ground: a landing frame plays the landing sound and the step animation.
    lda_zp(player_state);
    if (beq()) goto l_D0A6;
    lda_imm(0x13);
l_D090:
    if (!jsr(0xD090, func_F89A)) return;
    lda_imm(0x00);
    sta_zp(player_state);
l_D097:
    lda_imm(0x0D);
l_D099:
    if (!jsr(0xD099, func_F835)) return;
l_D09C:
    inc_abs(obj_anim_frame);
l_D09F:
    lda_zp(shoot_timer);
l_D0A1:
    if (beq()) goto l_D0A6;
l_D0A3:
    if (!jsr(0xD0A3, func_D370)) return;
l_D0A6:
    return rts();
l_D0A7:
    // In the air: a ladder keeps its state; a lost floor starts the fall.
    lda_zp(player_state);
l_D0A9:
    cmp_imm(0x03);
l_D0AB:
    if (beq()) goto l_D0D8;
l_D0AD:
    cmp_imm(0x01);
l_D0AF:
    if (beq()) goto l_D0C1;
l_D0B1:
    lda_imm(0x07);
    if (!jsr(0xD0B3, func_F835)) return;
    lda_imm(0x01);
l_D0B8:
    sta_zp(player_state);
l_D0BA:
    lda_zp(shoot_timer);
l_D0BC:
    if (beq()) goto l_D0C1;
    if (!jsr(0xD0BE, func_D370)) return;
l_D0C1:
    // Air control: steer by the held direction, tick the pose, fire on B.
    lda_zp(joy1_held);
l_D0C3:
    and_imm(0x03);
    if (beq()) goto l_D0CC;
    sta_zp(game_mode);
l_D0C9:
    if (!jsr(0xD0C9, func_CF3D)) return;
l_D0CC:
    if (!jsr(0xD0CC, func_D355)) return;
l_D0CF:
    lda_zp(joy1_pressed);
l_D0D1:
    and_imm(0x40);
    if (beq()) goto l_D0D8;
    if (!jsr(0xD0D5, func_D0DA)) return;
l_D0D8:
    clc();
    return rts();
}
ENTRY(func_D007, func_D005_body, 0);
ENTRY(func_D00A, func_D005_body, 1);
ENTRY(func_D00C, func_D005_body, 2);
ENTRY(func_D00E, func_D005_body, 3);
ENTRY(func_D010, func_D005_body, 4);
ENTRY(func_D012, func_D005_body, 5);
ENTRY(func_D014, func_D005_body, 6);
ENTRY(func_D019, func_D005_body, 7);
ENTRY(func_D01B, func_D005_body, 8);
ENTRY(func_D01D, func_D005_body, 9);
ENTRY(func_D01F, func_D005_body, 10);
ENTRY(func_D022, func_D005_body, 11);
ENTRY(func_D024, func_D005_body, 12);
ENTRY(func_D028, func_D005_body, 13);
ENTRY(func_D02B, func_D005_body, 14);
ENTRY(func_D02C, func_D005_body, 15);
ENTRY(func_D02E, func_D005_body, 16);
ENTRY(func_D030, func_D005_body, 17);
ENTRY(func_D032, func_D005_body, 18);
ENTRY(func_D034, func_D005_body, 19);
ENTRY(func_D038, func_D005_body, 20);
ENTRY(func_D03A, func_D005_body, 21);
ENTRY(func_D03C, func_D005_body, 22);
ENTRY(func_D03E, func_D005_body, 23);
ENTRY(func_D040, func_D005_body, 24);
ENTRY(func_D042, func_D005_body, 25);
ENTRY(func_D04A, func_D005_body, 26);
ENTRY(func_D050, func_D005_body, 27);
ENTRY(func_D052, func_D005_body, 28);
ENTRY(func_D054, func_D005_body, 29);
ENTRY(func_D05A, func_D005_body, 30);
ENTRY(func_D060, func_D005_body, 31);
ENTRY(func_D063, func_D005_body, 32);
ENTRY(func_D068, func_D005_body, 33);
ENTRY(func_D069, func_D005_body, 34);
ENTRY(func_D06B, func_D005_body, 35);
ENTRY(func_D06E, func_D005_body, 36);
ENTRY(func_D071, func_D005_body, 37);
ENTRY(func_D074, func_D005_body, 38);
ENTRY(func_D079, func_D005_body, 39);
ENTRY(func_D07E, func_D005_body, 40);
ENTRY(func_D080, func_D005_body, 41);
ENTRY(func_D082, func_D005_body, 42);
ENTRY(func_D084, func_D005_body, 43);
ENTRY(func_D085, func_D005_body, 44);
ENTRY(func_D088, func_D005_body, 45);
ENTRY(func_D08A, func_D005_body, 46);
ENTRY(func_D090, func_D005_body, 47);
ENTRY(func_D097, func_D005_body, 48);
ENTRY(func_D099, func_D005_body, 49);
ENTRY(func_D09C, func_D005_body, 50);
ENTRY(func_D09F, func_D005_body, 51);
ENTRY(func_D0A1, func_D005_body, 52);
ENTRY(func_D0A3, func_D005_body, 53);
ENTRY(func_D0A7, func_D005_body, 54);
ENTRY(func_D0A9, func_D005_body, 55);
ENTRY(func_D0AB, func_D005_body, 56);
ENTRY(func_D0AD, func_D005_body, 57);
ENTRY(func_D0AF, func_D005_body, 58);
ENTRY(func_D0B1, func_D005_body, 59);
ENTRY(func_D0B8, func_D005_body, 60);
ENTRY(func_D0BA, func_D005_body, 61);
ENTRY(func_D0BC, func_D005_body, 62);
ENTRY(func_D0C1, func_D005_body, 63);
ENTRY(func_D0C3, func_D005_body, 64);
ENTRY(func_D0C9, func_D005_body, 65);
ENTRY(func_D0CC, func_D005_body, 66);
ENTRY(func_D0CF, func_D005_body, 67);
ENTRY(func_D0D1, func_D005_body, 68);
