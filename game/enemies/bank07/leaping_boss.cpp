// Leaping boss (8 KB bank 7, $A019-$A276): faces the player and fires two shots, crouches,
// leaps toward the player, hangs and drops when above the player, pins the player and
// shakes the screen on landing, jumps straight up, then rests and starts over.
#include "game/enemies/bank07/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kStateLo = 0xA02C;  // state handlers, low bytes (5 states)
constexpr uint16_t kStateHi = 0xA031;  // high bytes
// Leap speeds by index 0-6: distance threshold, x speed fraction, x speed whole.
constexpr uint16_t kLeapThreshold = 0xA219;
constexpr uint16_t kLeapSpeedSub = 0xA220;
constexpr uint16_t kLeapSpeed = 0xA227;
// 16-bit x offset of a shot by obj_dir AND 2: low byte $A273 + k, high byte $A274 + k.
constexpr uint16_t kShotXLo = 0xA273;
constexpr uint16_t kShotXHi = 0xA274;

constexpr uint8_t kProbeRight = 0x22, kProbeLeft = 0x23, kProbeFloor = 0x26;
constexpr uint8_t kAnimShoot = 0x2C, kAnimLeap = 0x2F, kAnimDrop = 0x30, kAnimShot = 0x2D;
constexpr uint8_t kSoundDrop = 0x30;
constexpr uint8_t kShotType = 0xD1;
constexpr uint8_t kQuakeFrames = 0x3D;  // counted down before each test: 60 shaking frames
constexpr uint8_t kPinned = 0x0F, kDying = 0x0E;
}  // namespace

// $A019: leaping boss, one frame: state dispatch through tmp_00/tmp_01 ($A01C: from the
// AND with A = obj_flags, $A029: the indirect jump alone). X kept.
BODY(func_A019_b3_body) {
    switch (entry) {
    case 1: goto l_A01C;
    case 2: goto l_A029;
    default: break;
    }
    lda_absx(obj_flags);
l_A01C:
    and_imm(0x0F);
    tay();
    lda_absy(kStateLo);
    sta_zp(tmp_00);
    lda_absy(kStateHi);
    sta_zp(tmp_01);
l_A029:
    return jmp_ind(tmp_00);  // the state handlers lie in this bank; reaches: banks 7
}
ENTRY(func_A019_b3, func_A019_b3_body, 0);
ENTRY(func_A01C_b3, func_A019_b3_body, 1);
ENTRY(func_A029_b3, func_A019_b3_body, 2);

// $A036: state 0: work bytes a-c := 0, obj_work_d := $3D, boss bit set, state 1.
ROUTINE(func_A036_b3) {
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    lda_imm(kQuakeFrames);
    sta_absx(obj_work_d);
    lda_absx(obj_flags);
    ora_imm(0x40);
    sta_absx(obj_flags);
    inc_absx(obj_flags);
    return rts();
}

// $A052: state 1: face the player (the sprite mirrored when obj_dir changed), a shot at
// animation frame 5 and one at frame 8 ($A067: from the shot checks), and at frame $0B the
// crouch before the leap: animation $2F, leap speed, y speed $08:$68, 30 crouch frames.
BODY(func_A052_b3_body) {
    switch (entry) {
    case 1: goto l_A067;
    default: break;
    }
    lda_absx(obj_dir);
    pha();
    if (!jsr(0xA056, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_A067;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A067:
    lda_absx(obj_work_a);
    if (bne()) goto l_A079;
    lda_absx(obj_anim_frame);
    cmp_imm(0x05);
    if (bne()) goto l_A08B;
    if (!jsr(0xA073, func_A22E_b3)) return;
    inc_absx(obj_work_a);
l_A079:
    lda_absx(obj_work_b);
    if (bne()) goto l_A08B;
    lda_absx(obj_anim_frame);
    cmp_imm(0x08);
    if (bne()) goto l_A08B;
    if (!jsr(0xA085, func_A22E_b3)) return;
    inc_absx(obj_work_b);
l_A08B:
    lda_absx(obj_anim_frame);
    cmp_imm(0x0B);
    if (bne()) goto l_A0B1;
    lda_imm(kAnimLeap);
    if (!jsr(0xA094, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    if (!jsr(0xA09C, func_A1FF_b3)) return;
    lda_imm(0x68);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x08);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    lda_imm(0x1E);
    sta_absx(obj_work_b);
l_A0B1:
    return rts();
}
ENTRY(func_A052_b3, func_A052_b3_body, 0);
ENTRY(func_A067_b3, func_A052_b3_body, 1);

// $A0B2: state 2: the crouch holds frame 1 while obj_work_b runs down ($A0C5: after it);
// then the leap along obj_dir bit 0 with wall sets $22/$23 ($A0D9: leftward) and gravity
// with floor set $26 ($A0DE); in the air ($A106) frame 0 is held and within 8 px of the
// player horizontally the drop starts (animation $30, y speed $05:$00); the drop ($A128)
// waits for frame 3, holds it and falls 5 px a frame with sound $30 each frame. Landing:
// animation $30 at frame 4, state 3 ($A0F4: from the increment), the player pinned
// (player_state $0F) unless already $0E or $0F. $A127 and $A165: RTS. X kept.
BODY(func_A0B2_b3_body) {
    switch (entry) {
    case 1: goto l_A0C5;
    case 2: goto l_A0D9;
    case 3: goto l_A0DE;
    case 4: goto l_A0F4;
    case 5: goto l_A106;
    case 6: goto l_A127;
    case 7: goto l_A128;
    case 8: goto l_A165;
    default: break;
    }
    lda_absx(obj_work_b);
    if (beq()) goto l_A0C5;
    dec_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    return rts();
l_A0C5:
    lda_absx(obj_work_a);
    if (bne()) goto l_A128;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A0D9;
    ldy_imm(kProbeRight);
    if (!jsr(0xA0D3, func_F580)) return;
    jmp_label();
    goto l_A0DE;
l_A0D9:
    ldy_imm(kProbeLeft);
    if (!jsr(0xA0DB, func_F5C4)) return;
l_A0DE:
    ldy_imm(kProbeFloor);
    if (!jsr(0xA0E0, func_F67C)) return;
    if (bcc()) goto l_A106;
    lda_imm(kAnimDrop);
    if (!jsr(0xA0E7, func_F835)) return;
    lda_imm(0x04);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_A0F4:
    inc_absx(obj_flags);
    lda_zp(player_state);
    cmp_imm(kDying);
    if (beq()) goto l_A105;
    cmp_imm(kPinned);
    if (beq()) goto l_A105;
    lda_imm(kPinned);
    sta_zp(player_state);
l_A105:
    return rts();
l_A106:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    if (!jsr(0xA10E, func_F8C2)) return;
    cmp_imm(0x08);
    if (bcs()) goto l_A127;
    lda_imm(kAnimDrop);
    if (!jsr(0xA117, func_F835)) return;
    inc_absx(obj_work_a);
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_A127:
    return rts();
l_A128:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne()) goto l_A165;
    lda_imm(0x03);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_imm(kSoundDrop);
    if (!jsr(0xA13B, func_F89A)) return;
    ldy_imm(kProbeFloor);
    if (!jsr(0xA140, func_F606)) return;
    if (bcc()) goto l_A165;
    // The landing once more: the bytes up to the RTS at $A165 hold a copy of its code.
    lda_imm(kAnimDrop);
    if (!jsr(0xA147, func_F835)) return;
    lda_imm(0x04);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    inc_absx(obj_flags);
    lda_zp(player_state);
    cmp_imm(kDying);
    if (beq()) goto l_A165;
    cmp_imm(kPinned);
    if (beq()) goto l_A165;
    lda_imm(kPinned);
    sta_zp(player_state);
l_A165:
    return rts();
}
ENTRY(func_A0B2_b3, func_A0B2_b3_body, 0);
ENTRY(func_A0C5_b3, func_A0B2_b3_body, 1);
ENTRY(func_A0D9_b3, func_A0B2_b3_body, 2);
ENTRY(func_A0DE_b3, func_A0B2_b3_body, 3);
ENTRY(func_A0F4_b3, func_A0B2_b3_body, 4);
ENTRY(func_A106_b3, func_A0B2_b3_body, 5);
ENTRY(func_A127_b3, func_A0B2_b3_body, 6);
ENTRY(func_A128_b3, func_A0B2_b3_body, 7);
ENTRY(func_A165_b3, func_A0B2_b3_body, 8);

// $A166: state 3: while obj_work_d counts down to 0, shaking frames ($A170): hit
// attributes $CA, frame 4 held, y speed $04:$9E, scroll_y +2 on an even count and -2 on an
// odd one. Then the jump ($A1A0, $A1A2: at the gravity call) with floor set $26: in the
// air ($A1BA) hit attributes $D0 and frame 4 turns to 5; landed, the player released
// (player_state 1 unless $0E), state 4 ($A1B1: from the increment), obj_work_c := $10.
// $A1CE: RTS. X kept.
BODY(func_A166_b3_body) {
    switch (entry) {
    case 1: goto l_A170;
    case 2: goto l_A1A0;
    case 3: goto l_A1A2;
    case 4: goto l_A1B1;
    case 5: goto l_A1BA;
    case 6: goto l_A1CE;
    default: break;
    }
    lda_absx(obj_work_d);
    if (beq()) goto l_A1A0;
    dec_absx(obj_work_d);
    if (beq()) goto l_A1A0;
l_A170:
    lda_imm(0xCA);
    sta_absx(obj_hit_attr);
    lda_imm(0x04);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_imm(0x9E);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    lda_absx(obj_work_d);
    and_imm(0x01);
    if (bne()) goto l_A198;
    lda_zp(scroll_y);
    clc();
    adc_imm(0x02);
    sta_zp(scroll_y);
    return rts();
l_A198:
    lda_zp(scroll_y);
    sec();
    sbc_imm(0x02);
    sta_zp(scroll_y);
    return rts();
l_A1A0:
    ldy_imm(kProbeFloor);
l_A1A2:
    if (!jsr(0xA1A2, func_F67C)) return;
    if (bcc()) goto l_A1BA;
    lda_zp(player_state);
    cmp_imm(kDying);
    if (beq()) goto l_A1B1;
    lda_imm(0x01);
    sta_zp(player_state);
l_A1B1:
    inc_absx(obj_flags);
    lda_imm(0x10);
    sta_absx(obj_work_c);
    return rts();
l_A1BA:
    lda_imm(0xD0);
    sta_absx(obj_hit_attr);
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_A1CE;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    inc_absx(obj_anim_frame);  // 4 becomes 5
l_A1CE:
    return rts();
}
ENTRY(func_A166_b3, func_A166_b3_body, 0);
ENTRY(func_A170_b3, func_A166_b3_body, 1);
ENTRY(func_A1A0_b3, func_A166_b3_body, 2);
ENTRY(func_A1A2_b3, func_A166_b3_body, 3);
ENTRY(func_A1B1_b3, func_A166_b3_body, 4);
ENTRY(func_A1BA_b3, func_A166_b3_body, 5);
ENTRY(func_A1CE_b3, func_A166_b3_body, 6);

// $A1CF: state 4: obj_work_c counts the rest; meanwhile ($A1EF) frame 1 of animation $2F is
// held; at 0 the cycle starts over: flags $C1, work a-c := 0, obj_work_d := $3D,
// animation $2C. X kept.
BODY(func_A1CF_b3_body) {
    switch (entry) {
    case 1: goto l_A1EF;
    default: break;
    }
    dec_absx(obj_work_c);
    if (bne()) goto l_A1EF;
    lda_imm(0xC1);
    sta_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    lda_imm(kQuakeFrames);
    sta_absx(obj_work_d);
    lda_imm(kAnimShoot);
    if (!jsr(0xA1EB, func_F835)) return;
    return rts();
l_A1EF:
    lda_imm(kAnimLeap);
    if (!jsr(0xA1F1, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    return rts();
}
ENTRY(func_A1CF_b3, func_A1CF_b3_body, 0);
ENTRY(func_A1EF_b3, func_A1CF_b3_body, 1);

// $A1FF: leap speed of object X: i counts down from 6 while the distance to the player is
// at or above threshold i (stopping at 0; $A204: the search with A = distance, Y = i);
// $A20C: x speed := fraction:whole of index Y. X kept; A, Y clobbered.
BODY(func_A1FF_b3_body) {
    switch (entry) {
    case 1: goto l_A204;
    case 2: goto l_A20C;
    default: break;
    }
    if (!jsr(0xA1FF, func_F8C2)) return;
    ldy_imm(0x06);
l_A204:
    cmp_absy(kLeapThreshold);
    if (bcc()) goto l_A20C;
    dey();
    if (bne_back()) goto l_A204;
l_A20C:
    lda_absy(kLeapSpeedSub);
    sta_absx(obj_xspeed_sub);
    lda_absy(kLeapSpeed);
    sta_absx(obj_xspeed);
    return rts();
}
ENTRY(func_A1FF_b3, func_A1FF_b3_body, 0);
ENTRY(func_A204_b3, func_A1FF_b3_body, 1);
ENTRY(func_A20C_b3, func_A1FF_b3_body, 2);

// $A22E: spawn one shot of object X: type $D1, animation $2D, hit attributes $8B, hp 0,
// the boss's direction, x + the 16-bit offset by obj_dir AND 2, y + 6 (no screen carry).
// No free slot: nothing ($A272: the RTS). $A245: from the push of the x low byte (Y = k);
// $A24E: the store of A into the shot's obj_x_screen (Y = the shot). X kept, Y = the shot.
BODY(func_A22E_b3_body) {
    switch (entry) {
    case 1: goto l_A245;
    case 2: goto l_A24E;
    case 3: goto l_A272;
    default: break;
    }
    if (!jsr(0xA22E, func_FC53)) return;
    if (bcs()) goto l_A272;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(kShotXLo);
l_A245:
    pha();
    lda_absx(obj_x_screen);
    adc_absy(kShotXHi);
    ldy_zp(tmp_00);
l_A24E:
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    clc();
    adc_imm(0x06);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(kAnimShot);
    if (!jsr(0xA265, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
l_A272:
    return rts();
}
ENTRY(func_A22E_b3, func_A22E_b3_body, 0);
ENTRY(func_A245_b3, func_A22E_b3_body, 1);
ENTRY(func_A24E_b3, func_A22E_b3_body, 2);
ENTRY(func_A272_b3, func_A22E_b3_body, 3);
