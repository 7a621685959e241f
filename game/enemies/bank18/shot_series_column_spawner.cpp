// Aimed-shot series and column spawner (8 KB bank 18, runs at $A15D-$A20C and $A2BC-$A359;
// tables $A5FE/$A600 and $A700-$A709): a shooter restored from three bytes its caller
// pushed fires shots aimed at the player at each frame 2 after a pause and runs the brick
// step on itself; the spawner raises a stack of column objects 16 px apart.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t shooter_state_table = 0xA5FE;  // by obj_dir AND 2 (every other byte)
constexpr uint16_t column_x_table = 0xA700;       // settle x of the stack's head, by tmp_04
constexpr uint16_t column_wait_table = 0xA705;    // wait of the stack's head, by tmp_04

constexpr uint8_t kShotAnim = 0x58;
constexpr uint8_t kShotType = 0x8F;
constexpr uint8_t kShotSpeed = 0x04;  // 4.0 px per frame along the aim
constexpr uint8_t kShotPause = 0x15;
constexpr uint8_t kColumnType = 0xE2;
constexpr uint8_t kAppearing = 0x71;
constexpr uint8_t kLastStackY = 0x48;  // tmp_01 after the object at y $58
constexpr uint8_t kStacks = 0x05;

constexpr uint16_t kBackgroundPalette2 = palette_buffer + 0x08;
constexpr uint16_t kBackgroundPalette2Base = palette_base + 0x08;
}  // namespace

// $A15D: shooter entered by JMP with its obj_sprite_flags, obj_y and obj_hit_attr pushed
// above the return address (pulled in that order), so its RTS returns to the caller's
// caller. Marks the object a boss (obj_flags bit 6). With the pause obj_work_a at 0 and
// frame 2 shown, a shot (type $8F, animation $58) is aimed at the player at 4 px per
// frame from its position; the pause is then $15 and the series count obj_work_b - 1; the
// last shot sets obj_flags from $A5FE[obj_dir AND 2] with a count of $1E and ends the
// frame. Otherwise ($A1EA) the pause counts down holding frame 0. Then ($A1F5) the brick
// step runs on the object, and at 0 hit points the third background palette turns black
// ($0F) and palette_upload_flag = $FF. X kept.
ROUTINE(func_815D_b9) {
    pla();
    sta_absx(obj_sprite_flags);
    pla();
    sta_absx(obj_y);
    pla();
    sta_absx(obj_hit_attr);
    lda_absx(obj_flags);
    ora_imm(0x40);
    sta_absx(obj_flags);
    lda_absx(obj_work_a);
    if (bne()) goto l_A1EA;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_A1F5;
    if (!jsr(0xA17D, func_FC53)) return;
    if (bcs()) goto l_A1F5;
    lda_imm(kShotAnim);
    if (!jsr(0xA184, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(kShotSpeed);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xA1B7, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    lda_imm(kShotPause);
    sta_absx(obj_work_a);
    dec_absx(obj_work_b);
    if (bne()) goto l_A1EA;
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
    lda_absy(shooter_state_table);
    sta_absx(obj_flags);
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    lda_imm(0x00);
    sta_absx(obj_work_b);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    return rts();
l_A1EA:
    dec_absx(obj_work_a);
    lda_absx(obj_anim_frame);
    if (bne()) goto l_A1F5;
    sta_absx(obj_anim_timer);
l_A1F5:
    if (!jsr_addr(0xA1F5, 0xA003)) return;
    lda_absx(obj_hp);
    if (bne()) goto l_A20C;
    ldy_imm(0x03);
    lda_imm(0x0F);
l_A201:
    sta_absy(kBackgroundPalette2);
    sta_absy(kBackgroundPalette2Base);
    dey();
    if (bpl_back()) goto l_A201;
    sty_zp(palette_upload_flag);
l_A20C:
    return rts();
}

// $A2BC: column spawner: A = x, Y = table index, tmp_00 = parent, tmp_01 = lowest y. From
// the loop head ($A2C4, tmp_01-tmp_04 as left) each free slot becomes a column object
// (type $E2, animation $71, y speed 4 down, obj_work_a = its number) at x, y = tmp_01,
// and y goes 16 up; the object at y $98 gets the settle x and the wait of its index. The
// stack ends after the object at y $58 or when no slot is free. The parent then gets
// obj_work_a = $14 and one more stack counted; after the fifth: obj_dir reversed, state 2
// at x $C8 with a count of $F0, obj_work_b = 3. X = the parent.
// Layout: the settle x and wait go to the object that leaves tmp_01 negative (BPL over
// them: with the stack's usual start at y $98 that is the one at $98, the only one that
// leaves $88), so that the parent's part falls on $A324 and its RTS on $A359.
BODY(func_82BC_b9_body) {
    switch (entry) {
    case 1: goto l_A2C4;
    default: break;
    }
    sta_zp(tmp_02);
    lda_imm(0x00);
    sta_zp(tmp_03);
    sty_zp(tmp_04);
l_A2C4:
    if (!jsr(0xA2C4, func_FC53)) return;
    if (bcs()) goto l_A324;
    lda_imm(kAppearing);
    sta_absy(obj_anim);
    lda_imm(0x00);
    sta_absy(obj_anim_timer);
    sta_absy(obj_anim_frame);
    sta_absy(obj_y_screen);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    lda_imm(0x80);
    sta_absy(obj_flags);
    sta_absy(obj_hit_attr);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_imm(kColumnType);
    sta_absy(obj_type);
    lda_zp(tmp_03);
    sta_absy(obj_work_a);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen);
    lda_zp(tmp_02);
    sta_absy(obj_x);
    lda_zp(tmp_01);
    sta_absy(obj_y);
    sec();
    sbc_imm(0x10);
    sta_zp(tmp_01);
    if (bpl()) goto l_A31C;
    ldx_zp(tmp_04);
    lda_absx(column_x_table);
    sta_absy(obj_work_c);
    lda_absx(column_wait_table);
    sta_absy(obj_work_b);
l_A31C:
    inc_zp(tmp_03);
    lda_zp(tmp_01);
    cmp_imm(kLastStackY);
    if (bne_back()) goto l_A2C4;
l_A324:
    ldx_zp(tmp_00);
    lda_imm(0x14);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(kStacks);
    if (bne()) goto l_A359;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_imm(0x82);
    sta_absx(obj_flags);
    lda_imm(0xC8);
    sta_absx(obj_x);
    lda_imm(0xF0);
    sta_absx(obj_work_a);
    lda_imm(0x03);
    sta_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
l_A359:
    return rts();
}
ENTRY(func_82BC_b9, func_82BC_b9_body, 0);
ENTRY(func_82C4_b9, func_82BC_b9_body, 1);
