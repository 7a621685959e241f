// Stage and room graphics set-up ($C816 / $C83D) and the switch to the 8 KB bank that
// holds the current stage's level data ($C8A0).
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Stage data, read with the stage's own bank mapped at $A000.
constexpr uint16_t room_graphics_table = 0xAA60;   // 2 bytes per room: sprite set, palette record
constexpr uint16_t stage_chr_banks = 0xAA80;       // CHR banks for R0 and R1
constexpr uint16_t stage_palette_records = 0xAA82; // 20 bytes each: 16 colours, 4 cycle bytes
// Fixed-bank tables.
constexpr uint16_t default_sprite_palette = 0xC898;  // sprite palettes 0 and 1
constexpr uint16_t stage_bank_table = 0xC8B9;        // level-data bank of each stage

constexpr uint8_t kScreenDataBank = 0x13;  // front end's screen data: leave it mapped
constexpr uint16_t kSpriteSetLoader = 0xA000;
}  // namespace

// $C816: background CHR banks and default sprite palettes of the stage, then the room part.
// Returns with 8 KB bank 1 mapped at $A000 and A = $FF.
BODY(func_C816_body) {
    switch (entry) {
    case 11: goto l_C818;
    case 6: goto l_C820;
    case 2: goto l_C829;
    case 1: goto l_C835;
    case 12: goto l_C840;
    case 8: goto l_C841;
    case 9: goto l_C848;
    case 4: goto l_C84C;
    case 5: goto l_C84D;
    case 14: goto l_C850;
    case 13: goto l_C851;
    case 7: goto l_C853;
    case 3: goto l_C860;
    case 17: goto l_C864;
    case 10: goto l_C868;
    case 16: goto l_C86E;
    case 15: goto l_C878;
    default: break;
    }
    lda_zp(stage);
l_C818:
    sta_zp(prg_r7);
    if (!jsr(0xC81A, func_FF6B)) return;
    lda_abs(stage_chr_banks);
l_C820:
    sta_zp(chr_bank_shadow);
    lda_abs(stage_chr_banks + 1);
    sta_zp(chr_bank_shadow + 1);
    ldx_imm(0x07);
l_C829:
    lda_absx(default_sprite_palette);
    sta_absx(palette_buffer + 0x10);
    sta_absx(palette_base + 0x10);
    dex();
    if (bpl_back()) goto l_C829;
l_C835:
    lda_imm(0x00);
    sta_zp(chr_bank_shadow + 2);
    lda_imm(0x01);
    sta_zp(chr_bank_shadow + 3);
    // $C83D: room graphics
    lda_zp(room_index);
    asl_a();
l_C840:
    tax();
l_C841:
    lda_absx(room_graphics_table);
    pha();  // the room's sprite set, loaded last
    lda_absx(room_graphics_table + 1);
l_C848:
    // Y := 20k as 4k + 16k (records 0-11 fit the 8-bit offset; the shifts leave C clear)
    asl_a();
    asl_a();
    sta_zp(tmp_00);
l_C84C:
    asl_a();
l_C84D:
    asl_a();
    adc_zp(tmp_00);
l_C850:
    tay();
l_C851:
    ldx_imm(0x00);
l_C853:
    lda_absy(stage_palette_records);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    iny();
    inx();
    cpx_imm(0x10);
l_C860:
    if (bne_back()) goto l_C853;
    ldx_imm(0x00);
l_C864:
    // cycle byte: bit 7 = entry on, bits 6-0 = cycle descriptor
    lda_absy(stage_palette_records);
    pha();
l_C868:
    and_imm(0x80);
    sta_absx(palette_cycle_on);
    pla();
l_C86E:
    and_imm(0x7F);
    sta_absx(palette_cycle_id);
    lda_imm(0x00);
    sta_absx(palette_cycle_step);
l_C878:
    sta_absx(palette_cycle_timer);
    iny();
    inx();
    cpx_imm(0x04);
    if (bne_back()) goto l_C864;
    // the sprite half shares the backdrop colour
    lda_abs(palette_buffer);
    sta_abs(palette_buffer + 0x10);
    sta_abs(palette_base + 0x10);
    lda_imm(0x01);
    sta_zp(prg_r7);
    if (!jsr(0xC88E, func_FF6B)) return;
    pla();
    if (!jsr_addr(0xC892, kSpriteSetLoader)) return;
    return jmp(func_FF3C);
}
ENTRY(func_C816, func_C816_body, 0);
ENTRY(func_C818, func_C816_body, 11);
ENTRY(func_C820, func_C816_body, 6);
ENTRY(func_C829, func_C816_body, 2);
ENTRY(func_C835, func_C816_body, 1);
ENTRY(func_C840, func_C816_body, 12);
ENTRY(func_C841, func_C816_body, 8);
ENTRY(func_C848, func_C816_body, 9);
ENTRY(func_C84C, func_C816_body, 4);
ENTRY(func_C84D, func_C816_body, 5);
ENTRY(func_C850, func_C816_body, 14);
ENTRY(func_C851, func_C816_body, 13);
ENTRY(func_C853, func_C816_body, 7);
ENTRY(func_C860, func_C816_body, 3);
ENTRY(func_C864, func_C816_body, 17);
ENTRY(func_C868, func_C816_body, 10);
ENTRY(func_C86E, func_C816_body, 16);
ENTRY(func_C878, func_C816_body, 15);

// $C83D: the room's background palettes, palette-cycle entries and sprite set, with the
// stage bank already mapped at $A000. Room changes call this alone.
ROUTINE(func_C83D) {
    lda_zp(room_index);
    asl_a();
    tax();
    lda_absx(room_graphics_table);
    pha();
    lda_absx(room_graphics_table + 1);
    asl_a();
    asl_a();
    sta_zp(tmp_00);
    asl_a();
    asl_a();
    adc_zp(tmp_00);
    tay();
    ldx_imm(0x00);
l_C853:
    lda_absy(stage_palette_records);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    iny();
    inx();
    cpx_imm(0x10);
    if (bne_back()) goto l_C853;
    ldx_imm(0x00);
l_C864:
    lda_absy(stage_palette_records);
    pha();
    and_imm(0x80);
    sta_absx(palette_cycle_on);
    pla();
    and_imm(0x7F);
    sta_absx(palette_cycle_id);
    lda_imm(0x00);
    sta_absx(palette_cycle_step);
    sta_absx(palette_cycle_timer);
    iny();
    inx();
    cpx_imm(0x04);
    if (bne_back()) goto l_C864;
    lda_abs(palette_buffer);
    sta_abs(palette_buffer + 0x10);
    sta_abs(palette_base + 0x10);
    lda_imm(0x01);
    sta_zp(prg_r7);
    if (!jsr(0xC88E, func_FF6B)) return;
    pla();
    if (!jsr_addr(0xC892, kSpriteSetLoader)) return;
    return jmp(func_FF3C);
}

// $C8A0: maps the current stage's level-data bank at $A000, unless the front end's screen
// data bank is mapped there. Keeps X and Y; returns with A = X.
BODY(func_C8A0_body) {
    switch (entry) {
    case 3: goto l_C8A1;
    case 1: goto l_C8A8;
    case 2: goto l_C8AA;
    case 4: goto l_C8AC;
    case 6: goto l_C8B4;
    case 5: goto l_C8B8;
    default: break;
    }
    txa();
l_C8A1:
    pha();
    tya();
    pha();
    lda_zp(prg_r7);
    cmp_imm(kScreenDataBank);
l_C8A8:
    if (beq()) goto l_C8B4;
l_C8AA:
    ldx_zp(stage);
l_C8AC:
    lda_absx(stage_bank_table);
    sta_zp(prg_r7);
    if (!jsr(0xC8B1, func_FF6B)) return;
l_C8B4:
    pla();
    tay();
    pla();
    tax();
l_C8B8:
    return rts();
}
ENTRY(func_C8A0, func_C8A0_body, 0);
ENTRY(func_C8A1, func_C8A0_body, 3);
ENTRY(func_C8A8, func_C8A0_body, 1);
ENTRY(func_C8AA, func_C8A0_body, 2);
ENTRY(func_C8AC, func_C8A0_body, 4);
ENTRY(func_C8B4, func_C8A0_body, 6);

// $C8B8: the RTS alone.
ROUTINE(func_C8B8) {
    return rts();
}
