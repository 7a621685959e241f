// Tinted shooter (8 KB bank 29, $A7CB-$A82D and $A8EC-$A93A): tints background palette 3
// when it starts, takes weapon hits 16 px above its position, becomes type $63 when
// defeated and fires a type-$46 shot forward after each random wait.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A8EC_b14();

namespace {
constexpr uint16_t shooter_tint_colours = 0xA8BD;       // three colours of palette 3
constexpr uint16_t shooter_shot_offset_table = 0xA93B;  // (low, high) pairs by obj_dir AND 2
constexpr uint16_t kTintedColour = 0x0D;                // background palette 3, colour 1
constexpr uint8_t kRaise = 0x10;
constexpr uint8_t kDefeatedType = 0x63;
constexpr uint8_t kActiveHitAttr = 0x98;
constexpr uint8_t kShotAnim = 0x93;
constexpr uint8_t kShotType = 0x46;
constexpr uint8_t kShotBelow = 0x1C;
}  // namespace

// $A7CB: state 0 copies the three tint colours into both palette copies from Y = 2 down
// ($A7D4), asks for the upload, takes state 1 and a random wait. $A7EB: the weapon-hit test
// with obj_y 16 px up and obj_hit_attr 0, obj_anim kept across it; $A805 pulls obj_y back.
// Defeated (hp 0): work b and c cleared, type $63. $A81A: obj_hit_attr $98, and at the end
// of the wait a shot and a new wait. $A82D: returns. X kept.
BODY(func_A7CB_b14_body) {
    switch (entry) {
    case 1: goto l_A7D4;
    case 2: goto l_A7EB;
    case 3: goto l_A805;
    case 4: goto l_A81A;
    case 5: goto l_A82D;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A7EB;
    ldy_imm(0x02);
l_A7D4:
    lda_absy(shooter_tint_colours);
    sta_absy(palette_buffer + kTintedColour);
    sta_absy(palette_base + kTintedColour);
    dey();
    if (bpl_back()) goto l_A7D4;
    sty_zp(palette_upload_flag);  // Y = $FF after the loop
    inc_absx(obj_flags);
    if (!jsr(0xA7E5, func_A82E_b14)) return;
    sta_absx(obj_work_a);
l_A7EB:
    lda_absx(obj_y);
    pha();
    sec();
    sbc_imm(kRaise);
    sta_absx(obj_y);
    lda_imm(0x00);
    sta_absx(obj_hit_attr);
    lda_absx(obj_anim);
    pha();
    if (!jsr_addr(0xA7FE, weapon_hit_entry)) return;
    pla();
    sta_absx(obj_anim);
l_A805:
    pla();
    sta_absx(obj_y);
    lda_absx(obj_hp);
    if (bne()) goto l_A81A;
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    lda_imm(kDefeatedType);
    sta_absx(obj_type);
    return rts();
l_A81A:
    lda_imm(kActiveHitAttr);
    sta_absx(obj_hit_attr);
    dec_absx(obj_work_a);
    if (bne()) goto l_A82D;
    if (!jsr(0xA824, func_A8EC_b14)) return;
    if (!jsr(0xA827, func_A82E_b14)) return;
    sta_absx(obj_work_a);
l_A82D:
    return rts();
}
ENTRY(func_A7CB_b14, func_A7CB_b14_body, 0);
ENTRY(func_A7D4_b14, func_A7CB_b14_body, 1);
ENTRY(func_A7EB_b14, func_A7CB_b14_body, 2);
ENTRY(func_A805_b14, func_A7CB_b14_body, 3);
ENTRY(func_A81A_b14, func_A7CB_b14_body, 4);
ENTRY(func_A82D_b14, func_A7CB_b14_body, 5);

// $A8EC: a shot of type $46 (animation $93, obj_hit_attr $C0, hp 1, x speed $02:$80) in the
// highest free slot, none: no shot. It takes obj_dir, x + shooter_shot_offset_table[obj_dir
// AND 2] (16-bit, the low byte held on the stack from $A903 to $A90F) and y + $1C. $A900,
// $A903, $A904, $A90A: from inside that sum (Y = the table index, then $A90A the shot's
// slot in tmp_00); $A910: stores A as the shot's x (Y = its slot). $A93A: returns. X kept.
BODY(func_A8EC_b14_body) {
    switch (entry) {
    case 1: goto l_A900;
    case 2: goto l_A903;
    case 3: goto l_A904;
    case 4: goto l_A90A;
    case 5: goto l_A910;
    case 6: goto l_A93A;
    default: break;
    }
    if (!jsr(0xA8EC, func_FC53)) return;
    if (bcs()) goto l_A93A;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    clc();
    lda_absx(obj_x);
l_A900:
    adc_absy(shooter_shot_offset_table);
l_A903:
    pha();
l_A904:
    lda_absx(obj_x_screen);
    adc_absy(shooter_shot_offset_table + 1);
l_A90A:
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
l_A910:
    sta_absy(obj_x);
    lda_absx(obj_y);
    clc();
    adc_imm(kShotBelow);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x02);
    sta_absy(obj_xspeed);
    lda_imm(kShotAnim);
    if (!jsr(0xA928, func_F846)) return;
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
l_A93A:
    return rts();
}
ENTRY(func_A8EC_b14, func_A8EC_b14_body, 0);
ENTRY(func_A900_b14, func_A8EC_b14_body, 1);
ENTRY(func_A903_b14, func_A8EC_b14_body, 2);
ENTRY(func_A904_b14, func_A8EC_b14_body, 3);
ENTRY(func_A90A_b14, func_A8EC_b14_body, 4);
ENTRY(func_A910_b14, func_A8EC_b14_body, 5);
ENTRY(func_A93A_b14, func_A8EC_b14_body, 6);
