// Child spawn routines of the special objects (8 KB bank 18, $AC4F-$BF14): debris bursts,
// pairs, sprays, clones and aimed shots, each child in the highest free slot of 31-16.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t debris_x_offset_table = 0xADDA;   // by child 2, 1, 0
constexpr uint16_t debris_y_offset_table = 0xADDD;
constexpr uint16_t pair_x_offset_table = 0xAFCE;     // two 16-bit offsets by obj_dir AND 2
constexpr uint16_t chase_distance_table = 0xB02F;    // entries 1-3 compared
constexpr uint16_t chase_xspeed_sub_table = 0xB033;
constexpr uint16_t chase_xspeed_table = 0xB037;
constexpr uint16_t spray_y_table = 0xB37A;           // by child 3..0
constexpr uint16_t spray_x_offset_table = 0xB37E;
constexpr uint16_t spray_dir_table = 0xB382;
constexpr uint16_t spray_xspeed_table = 0xB386;
constexpr uint16_t clone_y_table = 0xBE4C;           // by tmp_01
constexpr uint16_t clone_dir_table = 0xBE5C;
constexpr uint16_t shot_x_offset_table = 0xBF15;     // by obj_dir AND 1

constexpr uint8_t kDebrisAnim = 0x59;
constexpr uint8_t kDebrisType = 0x19;
constexpr uint8_t kPairAnim = 0x58;
constexpr uint8_t kPairType = 0x51;
constexpr uint8_t kHurtBox11 = 0x8B;
constexpr uint8_t kSprayAnim = 0x78;
constexpr uint8_t kSprayType = 0xFA;
constexpr uint8_t kClimberChildAnim = 0x66;
constexpr uint8_t kClimberChildType = 0xF2;
constexpr uint8_t kClimberChildHitAttr = 0xCA;
constexpr uint8_t kCloneAnim = 0x13;
constexpr uint8_t kCloneType = 0xF5;  // also its hit points and spawn id
constexpr uint8_t kCloneFlags = 0x81;  // in use, state 1
constexpr uint8_t kCloneSpriteFlags = 0x94;  // hidden and intangible
constexpr uint8_t kCloneHitAttr = 0x81;
constexpr uint8_t kShotAnim = 0x73;
constexpr uint8_t kShotType = 0x8F;
}  // namespace

// $AC4F: three debris children (type $19, animation $59, harmless) at the parent's x and y
// plus the debris offsets of entries 2, 1, 0; stops at the first full search.
ROUTINE(func_8C4F_b9) {
    lda_imm(0x02);
    sta_zp(tmp_01);
    lda_absx(obj_x);
    sta_zp(tmp_02);
    lda_absx(obj_y);
    sta_zp(tmp_03);
l_AC5D:
    if (!jsr(0xAC5D, func_FC53)) return;
    if (bcs()) goto l_AC96;
    lda_imm(kDebrisAnim);
    if (!jsr(0xAC64, func_F846)) return;
    lda_imm(0x00);
    sta_absy(obj_work_a);
    sta_absy(obj_hit_attr);
    lda_imm(kDebrisType);
    sta_absy(obj_type);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    stx_zp(tmp_0f);
    ldx_zp(tmp_01);
    lda_zp(tmp_02);
    clc();
    adc_absx(debris_x_offset_table);
    sta_absy(obj_x);
    lda_zp(tmp_03);
    clc();
    adc_absx(debris_y_offset_table);
    sta_absy(obj_y);
    ldx_zp(tmp_0f);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_AC5D;
l_AC96:
    return rts();
}

// $AF76: tmp_01 children (0 = 256) of type $51 at the parent's 16-bit x plus the pair offset
// of obj_dir AND 2, 1.5 px per frame; the parent's obj_dir reverses after each child.
ROUTINE(func_8F76_b9) {
l_AF76:
    if (!jsr(0xAF76, func_FC53)) return;
    if (bcs()) goto l_AFCD;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(pair_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(pair_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    lda_imm(kPairAnim);
    if (!jsr(0xAFAF, func_F846)) return;
    lda_imm(kPairType);
    sta_absy(obj_type);
    lda_imm(kHurtBox11);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    dec_zp(tmp_01);
    if (bne_back()) goto l_AF76;
l_AFCD:
    return rts();
}

// $B000: finishes child Y: obj_y = A - $10 with the caller's borrow, y screen and direction
// from the parent, x speed by the parent's distance to the player (the first of entries
// 3, 2, 1 whose limit exceeds it, else entry 0). X and Y kept.
ROUTINE(func_9000_b9) {
    sbc_imm(0x10);
    sta_absy(obj_y);
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    if (!jsr(0xB011, func_F8C2)) return;
    stx_zp(tmp_00);
    ldx_imm(0x03);
l_B018:
    cmp_absx(chase_distance_table);
    if (bcc()) goto l_B020;
    dex();
    if (bne_back()) goto l_B018;
l_B020:
    lda_absx(chase_xspeed_sub_table);
    sta_absy(obj_xspeed_sub);
    lda_absx(chase_xspeed_table);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_00);
    return rts();
}

// $B28F: the RTS the spray burst's free-slot test branches to.
ROUTINE(func_928F_b9) {
    return rts();
}

// $B2AB: four spray children (type $FA, animation $78, harmless) from the spray tables of
// entries 3..0, falling at $03:$44; obj_xspeed_sub takes the parent's screen byte.
ROUTINE(func_92AB_b9) {
    lda_imm(0x03);
    sta_zp(tmp_00);
l_B2AF:
    if (!jsr(0xB2AF, func_FC53)) return;
    if (bcs_back()) return tail(func_928F_b9);
    lda_imm(kSprayAnim);
    if (!jsr(0xB2B6, func_F846)) return;
    lda_imm(kSprayType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x44);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absy(obj_yspeed);
    stx_zp(tmp_01);
    lda_absx(obj_x);
    sta_zp(tmp_02);
    ldx_zp(tmp_00);
    lda_absx(spray_y_table);
    sta_absy(obj_y);
    lda_zp(tmp_02);
    clc();
    adc_absx(spray_x_offset_table);
    sta_absy(obj_x);
    lda_absx(spray_dir_table);
    sta_absy(obj_dir);
    lda_absx(spray_xspeed_table);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_01);
    dec_zp(tmp_00);
    if (bpl_back()) goto l_B2AF;
    return rts();
}

// $B9EC: one climber child (type $F2, animation $66, 1 hit point) at the parent's position
// and direction; facing left unless its direction has bit 0.
ROUTINE(func_99EC_b9) {
    if (!jsr(0xB9EC, func_FC53)) return;
    if (bcs()) goto l_BA2E;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(kClimberChildType);
    sta_absy(obj_type);
    lda_imm(kClimberChildHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(kClimberChildAnim);
    if (!jsr(0xBA1C, func_F846)) return;
    lda_absy(obj_dir);
    and_imm(0x01);
    if (bne()) goto l_BA2E;
    lda_absy(obj_sprite_flags);
    and_imm(0xBF);
    sta_absy(obj_sprite_flags);
l_BA2E:
    return rts();
}

// $BDE2: hidden clones (type $F5, state 1) at x $80 with y and direction from the clone
// tables at tmp_01, tmp_01 + 1, ...; counts tmp_02 up and stops once it reaches 2 (the
// test follows each clone) or when no slot is free.
ROUTINE(func_9DE2_b9) {
l_BDE2:
    if (!jsr(0xBDE2, func_FC53)) return;
    if (bcs()) goto l_BE4B;
    sty_zp(tmp_00);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    ldy_zp(tmp_01);
    lda_absy(clone_dir_table);
    ldy_zp(tmp_00);
    sta_absy(obj_dir);
    lda_imm(0x80);
    sta_absy(obj_x);
    ldy_zp(tmp_01);
    lda_absy(clone_y_table);
    ldy_zp(tmp_00);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    lda_imm(kCloneAnim);
    if (!jsr(0xBE0F, func_F846)) return;
    lda_imm(0x00);
    sta_absy(obj_work_c);
    sta_absy(obj_work_d);
    sta_absy(obj_xspeed_sub);
    lda_imm(kCloneType);
    sta_absy(obj_type);
    sta_absy(obj_hp);
    sta_absy(obj_spawn_id);
    lda_imm(kCloneFlags);
    sta_absy(obj_flags);
    lda_imm(0x3C);
    sta_absy(obj_work_a);
    lda_imm(0x36);
    sta_absy(obj_work_b);
    lda_imm(kCloneSpriteFlags);
    sta_absy(obj_sprite_flags);
    lda_imm(kCloneHitAttr);
    sta_absy(obj_hit_attr);
    inc_zp(tmp_01);
    inc_zp(tmp_02);
    lda_zp(tmp_02);
    cmp_imm(0x02);
    if (bcc_back()) goto l_BDE2;
l_BE4B:
    return rts();
}

// $BEB8: one aimed shot (type $8F, animation $73, hurts, box 11) at the parent's x plus the
// shot offset of obj_dir AND 1 (8-bit), aimed at the player at $04:$19 px per frame.
ROUTINE(func_9EB8_b9) {
    if (!jsr(0xBEB8, func_FC53)) return;
    if (bcs()) goto l_BF14;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x01);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(shot_x_offset_table);
    ldy_zp(tmp_00);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x19);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xBEF9, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    lda_imm(kShotAnim);
    if (!jsr(0xBF07, func_F846)) return;
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(kHurtBox11);
    sta_absy(obj_hit_attr);
l_BF14:
    return rts();
}
