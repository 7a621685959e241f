// Lobbed and straight projectiles that split in four (8 KB bank 28, $9F12-$9FF6): a lobbed
// one that falls and drifts, a straight one that only walls stop, and the split into four
// type-$0C pieces from split_piece_table ($9FE3) that both end in.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t child_x_offset_table = 0xA731;  // 8 KB bank 29: pairs by obj_dir AND 2
constexpr uint16_t piece_dir = 0x9FE3;             // split_piece_table, by piece 0-3
constexpr uint16_t piece_yspeed_sub = 0x9FE7;
constexpr uint16_t piece_yspeed = 0x9FEB;
constexpr uint16_t piece_xspeed_sub = 0x9FEF;
constexpr uint16_t piece_xspeed = 0x9FF3;
}  // namespace

// $9F12: lobbed projectile: gravity step with probe sets $12/$13 (landed: the type test at
// $9F30), else a wall move along obj_dir bit 0 (set $1E; $9F28 left, set $1F) and ($9F2D)
// the blocked test: carry clear (not blocked) returns. $9F30: a type-$0C object becomes
// type 0 with animation $59 (meter_slots[2] bit 7 set) or $71 ($9F44; $9F46 sets the
// caller's A); any other type splits. $9F49: straight projectile: wall move along obj_dir
// bit 0 (set $0C; $9F58 left, set $0D); $9F5D: blocked splits, else moves up (obj_dir bit
// 3) or down ($9F69) by the y speed without the background. $9F6C: the split frees the
// projectile's slot first (spawn id $FF), then for piece n = 0-3 ($9F78) a free slot (none:
// the rest are not made) takes x + child_x_offset_table[obj_dir AND 2] ($9F85: index in Y,
// piece in tmp_00), y, animation $5B, type $0C, hit $8B, hp 0, and obj_dir and speeds from
// split_piece_table[n].
BODY(func_9F12_b14_body) {
    switch (entry) {
    case 1: goto l_9F28;
    case 2: goto l_9F2D;
    case 3: goto l_9F30;
    case 4: goto l_9F44;
    case 5: goto l_9F46;
    case 6: goto l_9F49;
    case 7: goto l_9F58;
    case 8: goto l_9F5D;
    case 9: goto l_9F69;
    case 10: goto l_9F6C;
    case 11: goto l_9F78;
    case 12: goto l_9F85;
    case 13: goto l_9FE2;
    default: break;
    }
    ldy_imm(0x12);
    if (!jsr(0x9F14, func_F67C)) return;
    if (bcs()) goto l_9F30;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9F28;
    ldy_imm(0x1E);
    if (!jsr(0x9F22, func_F580)) return;
    jmp_label();
    goto l_9F2D;
l_9F28:
    ldy_imm(0x1F);
    if (!jsr(0x9F2A, func_F5C4)) return;
l_9F2D:
    if (bcs()) goto l_9F30;
    return rts();
l_9F30:
    lda_absx(obj_type);
    cmp_imm(0x0C);
    if (bne()) goto l_9F6C;
    lda_imm(0x00);
    sta_absx(obj_type);
    lda_zp(meter_slots + 2);
    if (bpl()) goto l_9F44;
    lda_imm(0x59);
    if (bne()) goto l_9F46;
l_9F44:
    lda_imm(0x71);
l_9F46:
    return jmp(func_F835);
l_9F49:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9F58;
    ldy_imm(0x0C);
    if (!jsr(0x9F52, func_F580)) return;
    jmp_label();
    goto l_9F5D;
l_9F58:
    ldy_imm(0x0D);
    if (!jsr(0x9F5A, func_F5C4)) return;
l_9F5D:
    if (bcs()) goto l_9F6C;
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_9F69;
    return jmp(func_F779);
l_9F69:
    return jmp(func_F759);
l_9F6C:
    lda_imm(0x00);
    sta_absx(obj_flags);
    sta_zp(tmp_01);
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
l_9F78:
    if (!jsr(0x9F78, func_FC53)) return;
    if (bcs()) goto l_9FE2;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
l_9F85:
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(child_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x5B);
    if (!jsr(0x9FA4, func_F846)) return;
    lda_imm(0x0C);
    sta_absy(obj_type);
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absy(obj_hp);
    stx_zp(tmp_02);
    ldx_zp(tmp_01);
    lda_absx(piece_dir);
    sta_absy(obj_dir);
    lda_absx(piece_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(piece_yspeed);
    sta_absy(obj_yspeed);
    lda_absx(piece_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(piece_xspeed);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_02);
    inc_zp(tmp_01);
    lda_zp(tmp_01);
    cmp_imm(0x04);
    if (bcc_back()) goto l_9F78;
l_9FE2:
    return rts();
}
ENTRY(func_9F12_b14, func_9F12_b14_body, 0);
ENTRY(func_9F28_b14, func_9F12_b14_body, 1);
ENTRY(func_9F2D_b14, func_9F12_b14_body, 2);
ENTRY(func_9F30_b14, func_9F12_b14_body, 3);
ENTRY(func_9F44_b14, func_9F12_b14_body, 4);
ENTRY(func_9F46_b14, func_9F12_b14_body, 5);
ENTRY(func_9F49_b14, func_9F12_b14_body, 6);
ENTRY(func_9F58_b14, func_9F12_b14_body, 7);
ENTRY(func_9F5D_b14, func_9F12_b14_body, 8);
ENTRY(func_9F69_b14, func_9F12_b14_body, 9);
ENTRY(func_9F6C_b14, func_9F12_b14_body, 10);
ENTRY(func_9F78_b14, func_9F12_b14_body, 11);
ENTRY(func_9F85_b14, func_9F12_b14_body, 12);
ENTRY(func_9FE2_b14, func_9F12_b14_body, 13);
