// Aiming turret and its aimed shot (8 KB bank 28, $95E4-$96C0, table $96C1-$96C4): a fixed
// heading, a fire test every 120 frames on the front half of the 16 directions, a 16-frame
// firing pose and one shot of type $8F aimed at the player at 3.40 px/frame.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Two 16-bit x offsets of the shot (low, high), indexed by obj_dir AND 2.
constexpr uint16_t turret_shot_offset = 0x96C1;
}  // namespace

void func_9659_b14();

// $95E4: state 0: sprite facing from obj_dir, obj_dir toward the player, state 1,
// obj_work_a = 36. $95F9: the firing pose runs ($9643), else obj_work_a counts down
// ($963F); at 0 the fire test: direction code c toward the player, 1-7 facing right, 9-15
// facing left ($9617); fire at $9621, none: the 120-frame wait ($9639).
// $9621: fire: animation $D2 after $D1, else $D5 ($962C; the set at $962E), the shot,
// obj_work_b = 16, then ($9639) obj_work_a = 120. $963F: obj_work_a -= 1. $9643: the pose
// counts down; at 0 animation $D1 after $D2, else $D4 ($9653; the set at $9655). $9658: RTS.
BODY(func_95E4_b14_body) {
    switch (entry) {
    case 1: goto l_95F9;
    case 2: goto l_9617;
    case 3: goto l_9621;
    case 4: goto l_962C;
    case 5: goto l_962E;
    case 6: goto l_9639;
    case 7: goto l_963F;
    case 8: goto l_9643;
    case 9: goto l_9653;
    case 10: goto l_9655;
    case 11: goto l_9658;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_95F9;
    if (!jsr(0x95EB, func_F883)) return;
    if (!jsr(0x95EE, func_F869)) return;
    inc_absx(obj_flags);
    lda_imm(0x24);
    sta_absx(obj_work_a);
l_95F9:
    lda_absx(obj_work_b);
    if (bne()) goto l_9643;
    lda_absx(obj_work_a);
    if (bne()) goto l_963F;
    lda_absx(obj_dir);
    and_imm(0x02);
    if (bne()) goto l_9617;
    if (!jsr(0x960A, func_F8D9)) return;
    sec();
    sbc_imm(0x01);
    cmp_imm(0x07);
    if (bcc()) goto l_9621;
    jmp_label();
    goto l_9639;
l_9617:
    if (!jsr(0x9617, func_F8D9)) return;
    sec();
    sbc_imm(0x09);
    cmp_imm(0x07);
    if (bcs()) goto l_9639;
l_9621:
    lda_absx(obj_anim);
    cmp_imm(0xD1);
    if (bne()) goto l_962C;
    lda_imm(0xD2);
    if (bne()) goto l_962E;
l_962C:
    lda_imm(0xD5);
l_962E:
    if (!jsr(0x962E, func_F835)) return;
    if (!jsr(0x9631, func_9659_b14)) return;
    lda_imm(0x10);
    sta_absx(obj_work_b);
l_9639:
    lda_imm(0x78);
    sta_absx(obj_work_a);
    return rts();
l_963F:
    dec_absx(obj_work_a);
    return rts();
l_9643:
    dec_absx(obj_work_b);
    if (bne()) goto l_9658;
    lda_absx(obj_anim);
    cmp_imm(0xD2);
    if (bne()) goto l_9653;
    lda_imm(0xD1);
    if (bne()) goto l_9655;
l_9653:
    lda_imm(0xD4);
l_9655:
    if (!jsr(0x9655, func_F835)) return;
l_9658:
    return rts();
}
ENTRY(func_95E4_b14, func_95E4_b14_body, 0);
ENTRY(func_95F9_b14, func_95E4_b14_body, 1);
ENTRY(func_9617_b14, func_95E4_b14_body, 2);
ENTRY(func_9621_b14, func_95E4_b14_body, 3);
ENTRY(func_962C_b14, func_95E4_b14_body, 4);
ENTRY(func_962E_b14, func_95E4_b14_body, 5);
ENTRY(func_9639_b14, func_95E4_b14_body, 6);
ENTRY(func_963F_b14, func_95E4_b14_body, 7);
ENTRY(func_9643_b14, func_95E4_b14_body, 8);
ENTRY(func_9653_b14, func_95E4_b14_body, 9);
ENTRY(func_9655_b14, func_95E4_b14_body, 10);
ENTRY(func_9658_b14, func_95E4_b14_body, 11);

// $9659: the aimed shot in the highest free slot (none: no shot, $96C0): obj_dir copied,
// x = the turret's + the 16-bit offset for obj_dir AND 2, y and y screen copied, hp 0,
// speed $03:$66 split toward the player by $FC63 (obj_dir = its direction bits), animation
// $73, type $8F, obj_hit_attr $8B. X kept.
BODY(func_9659_b14_body) {
    switch (entry) { case 1: goto l_96C0; default: break; }
    if (!jsr(0x9659, func_FC53)) return;
    if (bcs()) goto l_96C0;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(turret_shot_offset);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(turret_shot_offset + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_imm(0x66);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(0x03);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0x96A5, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    lda_imm(0x73);
    if (!jsr(0x96B3, func_F846)) return;
    lda_imm(0x8F);
    sta_absy(obj_type);
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
l_96C0:
    return rts();
}
ENTRY(func_9659_b14, func_9659_b14_body, 0);
ENTRY(func_96C0_b14, func_9659_b14_body, 1);
