// Hopping boss (8 KB bank 7, $A319-$A35C, $A36C-$A3D5 and $A3E7-$A4DE, tables $A4DF-$A51A):
// hops in series of one to four between eight fixed spots, turning every fourth spot, then
// stands facing the player, throws a spread of up to eight shots and one aimed shot, and
// pauses 100 frames before the next series.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t hop_spot_table = 0xA4DF;     // obj_x of landing spot 0-7
constexpr uint16_t hop_speed_sub = 0xA4E7;      // x speed fraction by obj_work_b AND 3
constexpr uint16_t hop_speed_whole = 0xA4EB;    // x speed whole part by obj_work_b AND 3
constexpr uint16_t aimed_offset_lo = 0xA4EF;    // 16-bit x offset of the aimed shot, index 0/2
constexpr uint16_t aimed_offset_hi = 0xA4F0;
constexpr uint16_t spread_xspeed_sub = 0xA4F3;  // spread shot n = 0-7
constexpr uint16_t spread_xspeed = 0xA4FB;
constexpr uint16_t spread_yspeed_sub = 0xA503;
constexpr uint16_t spread_yspeed = 0xA50B;
constexpr uint16_t spread_dir = 0xA513;

constexpr uint16_t kRngA = rng_state;      // $E4
constexpr uint16_t kRngC = rng_state + 2;  // $E6
constexpr uint16_t kRngD = rng_state + 3;  // $E7

constexpr uint8_t kAnimHop = 0x37;
constexpr uint8_t kAnimSpread = 0x38;
constexpr uint8_t kAnimAimed = 0x39;
constexpr uint8_t kAnimSpreadShot = 0x3A;
constexpr uint8_t kAnimAimedShot = 0x3C;
constexpr uint8_t kPauseFrames = 0x64;
}  // namespace

// $A319: one frame: state 0 the hop phase ($A323), any other the attack phase ($A320: JMP
// $A3E7). $A323: a pause (obj_work_a) counts down, dropping the frame by one when it ends;
// $A330: the sprite turns toward the player and $A333 (a subroutine too) holds the shown
// frame. $A339: standing between hops, the frame with timer 8 ends a hop: another hop gets
// the impulse ($A34A, a subroutine: y speed $06:$88), the last one starts the attack ($A355:
// animation $38, state 1, then the turn toward the player of $A35D). A hop frame goes on
// at $A36C. X kept.
BODY(func_A319_b3_body) {
    switch (entry) {
    case 1: goto l_A320;
    case 2: goto l_A323;
    case 3: goto l_A330;
    case 4: goto l_A333;
    case 5: goto l_A339;
    case 6: goto l_A34A;
    case 7: goto l_A355;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (beq()) goto l_A323;
l_A320:
    return jmp(func_A3E7_b3);
l_A323:
    lda_absx(obj_work_a);
    if (beq()) goto l_A339;
    dec_absx(obj_work_a);
    if (bne()) goto l_A330;
    dec_absx(obj_anim_frame);
l_A330:
    if (!jsr(0xA330, func_A35D_b3)) return;
l_A333:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_A339:
    lda_absx(obj_anim_frame);
    if (beq()) return tail(func_A36C_b3);
    lda_absx(obj_anim_timer);
    cmp_imm(0x08);
    if (bne_back()) return tail_addr(0xA301);
    dec_absx(obj_work_c);
    if (beq()) goto l_A355;
l_A34A:
    lda_imm(0x88);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
    sta_absx(obj_yspeed);
    return rts();
l_A355:
    lda_imm(kAnimSpread);
    if (!jsr(0xA357, func_F835)) return;
    inc_absx(obj_flags);
    return tail(func_A35D_b3);
}
ENTRY(func_A319_b3, func_A319_b3_body, 0);
ENTRY(func_A320_b3, func_A319_b3_body, 1);
ENTRY(func_A323_b3, func_A319_b3_body, 2);
ENTRY(func_A330_b3, func_A319_b3_body, 3);
ENTRY(func_A333_b3, func_A319_b3_body, 4);
ENTRY(func_A339_b3, func_A319_b3_body, 5);
ENTRY(func_A34A_b3, func_A319_b3_body, 6);
ENTRY(func_A355_b3, func_A319_b3_body, 7);

// $A36C: a hop frame. With no hops left a series starts: animation $37, sprite along obj_dir,
// the impulse, rng_state[3] := rng_state[0] + rng_state[2] + the carry $F883 leaves (bit 2
// of obj_dir), obj_work_c := its low two bits + 1. $A38A: gravity with probe set $1E; in
// the air the frame is held and the x speed of hop obj_work_b AND 3 set ($A39D, $A3A3: its
// stores, Y = that index) for a move left (set $21) or right ($A3B2, set $20) by a JMP into
// the mover. $A3B7: landed on spot obj_work_b, the next frame shows, the counter steps on
// modulo 8 and ($A3D2, A = the new counter) every fourth spot runs on into the turn-around.
// The landing's frame hold is a JSR to $A333 and the counter step INC/LDA/AND/STA: these
// put the turn test on $A3D2. X kept.
BODY(func_A36C_b3_body) {
    switch (entry) {
    case 1: goto l_A38A;
    case 2: goto l_A39D;
    case 3: goto l_A3A3;
    case 4: goto l_A3B2;
    case 5: goto l_A3B7;
    case 6: goto l_A3D2;
    default: break;
    }
    lda_absx(obj_work_c);
    if (bne()) goto l_A38A;
    lda_imm(kAnimHop);
    if (!jsr(0xA373, func_F835)) return;
    if (!jsr(0xA376, func_F883)) return;
    if (!jsr(0xA379, func_A34A_b3)) return;
    // The carry from $F883 is part of the stir: no CLC.
    lda_zp(kRngA);
    adc_zp(kRngC);
    sta_zp(kRngD);
    and_imm(0x03);
    clc();
    adc_imm(0x01);
    sta_absx(obj_work_c);
l_A38A:
    ldy_imm(0x1E);
    if (!jsr(0xA38C, func_F67C)) return;
    if (bcs()) goto l_A3B7;
    if (!jsr(0xA391, func_A333_b3)) return;
    lda_absx(obj_work_b);
    and_imm(0x03);
    tay();
    lda_absy(hop_speed_sub);
l_A39D:
    sta_absx(obj_xspeed_sub);
    lda_absy(hop_speed_whole);
l_A3A3:
    sta_absx(obj_xspeed);
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A3B2;
    ldy_imm(0x21);
    return jmp(func_F5C4);
l_A3B2:
    ldy_imm(0x20);
    return jmp(func_F580);
l_A3B7:
    lda_absx(obj_work_b);
    tay();
    lda_absy(hop_spot_table);
    sta_absx(obj_x);
    inc_absx(obj_anim_frame);
    if (!jsr(0xA3C4, func_A333_b3)) return;
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    and_imm(0x07);
    sta_absx(obj_work_b);
l_A3D2:
    and_imm(0x03);
    if (bne()) return tail_addr(0xA3E6);
    return tail(func_A3D6_b3);
}
ENTRY(func_A36C_b3, func_A36C_b3_body, 0);
ENTRY(func_A38A_b3, func_A36C_b3_body, 1);
ENTRY(func_A39D_b3, func_A36C_b3_body, 2);
ENTRY(func_A3A3_b3, func_A36C_b3_body, 3);
ENTRY(func_A3B2_b3, func_A36C_b3_body, 4);
ENTRY(func_A3B7_b3, func_A36C_b3_body, 5);
ENTRY(func_A3D2_b3, func_A36C_b3_body, 6);

// $A3E7: the attack phase: the sprite faces the player. When an animation has just started
// or wrapped (frame and timer 0): after $38 comes $39 (a JMP to $F835 with A = $39); after
// $39 ($A3FC) the attack ends: animation $37 on frame 1, a pause of $64 frames, state 0.
// Otherwise ($A40D, $A410 its branch) only in the first frame of an animation frame: frame
// 3 of the spread animation throws the spread, frame $0A of $39 ($A423) the aimed shot,
// both by a JMP. The other ways out end at $A3E6. X kept.
BODY(func_A3E7_b3_body) {
    switch (entry) {
    case 1: goto l_A3FC;
    case 2: goto l_A40D;
    case 3: goto l_A410;
    case 4: goto l_A423;
    default: break;
    }
    if (!jsr(0xA3E7, func_A35D_b3)) return;
    lda_absx(obj_anim_frame);
    ora_absx(obj_anim_timer);
    if (bne()) goto l_A40D;
    lda_imm(kAnimAimed);
    cmp_absx(obj_anim);
    if (beq()) goto l_A3FC;
    return jmp(func_F835);
l_A3FC:
    lda_imm(kAnimHop);
    if (!jsr(0xA3FE, func_F835)) return;
    inc_absx(obj_anim_frame);
    lda_imm(kPauseFrames);
    sta_absx(obj_work_a);
    dec_absx(obj_flags);
    return rts();
l_A40D:
    lda_absx(obj_anim_timer);
l_A410:
    if (bne_back()) return tail_addr(0xA3E6);
    lda_absx(obj_anim);
    cmp_imm(kAnimAimed);
    if (beq()) goto l_A423;
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne_back()) return tail_addr(0xA3E6);
    return jmp(func_A42D_b3);
l_A423:
    lda_absx(obj_anim_frame);
    cmp_imm(0x0A);
    if (bne_back()) return tail_addr(0xA3E6);
    return jmp(func_A485_b3);
}
ENTRY(func_A3E7_b3, func_A3E7_b3_body, 0);
ENTRY(func_A3FC_b3, func_A3E7_b3_body, 1);
ENTRY(func_A40D_b3, func_A3E7_b3_body, 2);
ENTRY(func_A410_b3, func_A3E7_b3_body, 3);
ENTRY(func_A423_b3, func_A3E7_b3_body, 4);

// $A42D: the spread: tmp_00 = the boss, tmp_01 = shot n from 7 down to 0; each free slot
// ($A433 the search; none: the end $A482) gets shot n's speeds and direction from the
// tables, animation $3A, hit attributes $8B, type $43, the boss's x ($A46F, $A472: the
// screen byte) and its y - 8; $A480: the loop branch. $A482: X := tmp_00, RTS.
BODY(func_A42D_b3_body) {
    switch (entry) {
    case 1: goto l_A433;
    case 2: goto l_A46F;
    case 3: goto l_A472;
    case 4: goto l_A480;
    case 5: goto l_A482;
    default: break;
    }
    stx_zp(tmp_00);
    lda_imm(0x07);
    sta_zp(tmp_01);
l_A433:
    if (!jsr(0xA433, func_FC53)) return;
    if (bcs()) goto l_A482;
    ldx_zp(tmp_01);
    lda_absx(spread_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(spread_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(spread_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(spread_yspeed);
    sta_absy(obj_yspeed);
    lda_absx(spread_dir);
    sta_absy(obj_dir);
    ldx_zp(tmp_00);
    lda_imm(kAnimSpreadShot);
    if (!jsr(0xA45C, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x43);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
l_A46F:
    lda_absx(obj_x_screen);
l_A472:
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x08);
    sta_absy(obj_y);
    dec_zp(tmp_01);
l_A480:
    if (bpl_back()) goto l_A433;
l_A482:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_A42D_b3, func_A42D_b3_body, 0);
ENTRY(func_A433_b3, func_A42D_b3_body, 1);
ENTRY(func_A46F_b3, func_A42D_b3_body, 2);
ENTRY(func_A472_b3, func_A42D_b3_body, 3);
ENTRY(func_A480_b3, func_A42D_b3_body, 4);
ENTRY(func_A482_b3, func_A42D_b3_body, 5);

// $A485: the aimed shot: tmp_0e = the boss; a free slot (none: the end $A4DC) gets the
// boss's y + 5 ($A490 the add), its x, animation $3C, hit attributes $8A, type $B8; tmp_0f =
// the shot; $A4B2: $FC63 aims it at the player at speed $02:$00 (X = the shot), its obj_dir
// := the direction bits, and the 16-bit offset at obj_dir AND 2 is added to its x after the
// aim. $A4DC: X := tmp_0e, RTS.
BODY(func_A485_b3_body) {
    switch (entry) {
    case 1: goto l_A490;
    case 2: goto l_A4B2;
    case 3: goto l_A4DC;
    default: break;
    }
    stx_zp(tmp_0e);
    if (!jsr(0xA487, func_FC53)) return;
    if (bcs()) goto l_A4DC;
    lda_absx(obj_y);
    clc();
l_A490:
    adc_imm(0x05);
    sta_absy(obj_y);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_imm(kAnimAimedShot);
    if (!jsr(0xA4A3, func_F846)) return;
    lda_imm(0x8A);
    sta_absy(obj_hit_attr);
    lda_imm(0xB8);
    sta_absy(obj_type);
    sty_zp(tmp_0f);
l_A4B2:
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x02);
    sta_zp(tmp_03);
    ldx_zp(tmp_0f);
    if (!jsr(0xA4BC, func_FC63)) return;
    ldy_zp(tmp_0f);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    and_imm(0x02);
    tax();
    lda_absy(obj_x);
    clc();
    adc_absx(aimed_offset_lo);
    sta_absy(obj_x);
    lda_absy(obj_x_screen);
    adc_absx(aimed_offset_hi);
    sta_absy(obj_x_screen);
l_A4DC:
    ldx_zp(tmp_0e);
    return rts();
}
ENTRY(func_A485_b3, func_A485_b3_body, 0);
ENTRY(func_A490_b3, func_A485_b3_body, 1);
ENTRY(func_A4B2_b3, func_A485_b3_body, 2);
ENTRY(func_A4DC_b3, func_A485_b3_body, 3);
