// Metatile strip redraw (8 KB bank 16, $8000-$83D3; fixed bank $EE31-$EE56).
// When the camera passes between two horizontally linked rooms, a vertical strip of four
// metatiles is redrawn one metatile every four frames with sound $1D: the first variant
// ($8006) draws whole 2 x 2-tile metatiles moving up the screen, the second ($81F3) only
// their right-hand tile column moving down. The two far calls in the fixed bank map bank 16
// at $8000 for the duration and put the caller's bank back afterwards.
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {
// ROM tables of 8 KB bank 16 (at $8000); an entry spans six bytes from offset Y in each
// of its variant's two tables.
constexpr uint16_t kUpTiles = 0x80D3;    // PPU address hi, lo, then the metatile of each step
constexpr uint16_t kUpAttrs = 0x8163;    // attribute index, quadrant, then the palette bits
constexpr uint16_t kDownTiles = 0x82B0;  // the same for the second variant
constexpr uint16_t kDownAttrs = 0x8340;
constexpr uint16_t kKeepMasks = 0x83D0;  // bits of the old attribute byte kept, by quadrant

// metatile_tiles of the stage data bank at $A000: one array of 256 per tile position.
constexpr uint16_t kTilesTopLeft = 0xBB00;
constexpr uint16_t kTilesTopRight = 0xBC00;
constexpr uint16_t kTilesBottomLeft = 0xBD00;
constexpr uint16_t kTilesBottomRight = 0xBE00;

constexpr uint8_t kStripSound = 0x1D;
constexpr uint8_t kStripBank = 0x10;  // 8 KB bank 16
}  // namespace

// ---- fixed bank: the far calls ----------------------------------------------------------

// $EE31: Y = table entry: run the first strip variant with 8 KB bank 16 at $8000, then
// prg_r6 back as it was (prg_r7 = stage). 16 frames; A, X, Y, tmp_02-tmp_05 clobbered.
BODY(func_EE31_body) {
    switch (entry) {
    case 2: goto l_EE34;
    case 1: goto l_EE41;
    case 0xEE3E: goto l_EE3E;
    default: break;
    }
    lda_zp(prg_r6);
    pha();
l_EE34:
    lda_imm(kStripBank);
    sta_zp(prg_r6);
    if (!jsr(0xEE38, func_FF6B)) return;
    if (!jsr_addr(0xEE3B, 0x8000)) return;  // reaches: func_8000_b8
l_EE3E:
    pla();
    sta_zp(prg_r6);
l_EE41:
    return jmp(func_FF6B);
}
ENTRY(func_EE31, func_EE31_body, 0);
ENTRY(func_EE34, func_EE31_body, 2);
ENTRY(func_EE41, func_EE31_body, 1);
RESUME(func_EE31_body, 0xEE3E);

// $EE44: the same far call for the second strip variant ($8003).
BODY(func_EE44_body) {
    switch (entry) {
    case 2: goto l_EE46;
    case 3: goto l_EE47;
    case 1: goto l_EE49;
    case 4: goto l_EE51;
    case 0xEE51: goto l_EE51;
    default: break;
    }
    lda_zp(prg_r6);
l_EE46:
    pha();
l_EE47:
    lda_imm(kStripBank);
l_EE49:
    sta_zp(prg_r6);
    if (!jsr(0xEE4B, func_FF6B)) return;
    if (!jsr_addr(0xEE4E, 0x8003)) return;  // reaches: func_8003_b8
l_EE51:
    pla();
    sta_zp(prg_r6);
    return jmp(func_FF6B);
}
ENTRY(func_EE44, func_EE44_body, 0);
ENTRY(func_EE46, func_EE44_body, 2);
ENTRY(func_EE47, func_EE44_body, 3);
ENTRY(func_EE49, func_EE44_body, 1);
ENTRY(func_EE51, func_EE44_body, 4);
RESUME(func_EE44_body, 0xEE51);

// ---- 8 KB bank 16 -----------------------------------------------------------------------

// $8006: Y = table entry: redraw four whole metatiles from the table's address upward, one
// list per step and four frames a step, merging each step's palette into attribute_shadow;
// ends with prg_r7 = stage applied. $8009 skips the mapping of the stage data bank.
BODY(func_8006_b8_body) {
    switch (entry) {
    case 1: goto l_8009;
    case 0x808B: goto l_808B;
    default: break;
    }
    if (!jsr(0x8006, func_C8A0)) return;
l_8009:
    // The list's fixed parts: two 2-tile rows and the attribute record.
    lda_imm(0x00);
    sta_zp(frame_counter);
    lda_absy(kUpTiles);
    sta_abs(ppu_update_buffer);
    sta_abs(ppu_update_buffer + 5);
    lda_absy(kUpTiles + 1);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 6);
    lda_imm(0x01);
    sta_abs(ppu_update_buffer + 2);
    sta_abs(ppu_update_buffer + 7);
    lda_imm(0x23);
    sta_abs(ppu_update_buffer + 10);
    lda_absy(kUpAttrs);
    sta_zp(tmp_03);
    ora_imm(0xC0);
    sta_abs(ppu_update_buffer + 11);
    lda_absy(kUpAttrs + 1);
    sta_zp(tmp_04);
    lda_imm(0x00);
    sta_abs(ppu_update_buffer + 12);
    lda_imm(kStripSound);
    if (!jsr(0x8044, func_F89A)) return;
    lda_imm(0x04);
    sta_zp(tmp_02);
l_804B:
    // One step: the metatile's four tiles and the merged attribute byte.
    ldx_absy(kUpTiles + 2);
    lda_absx(kTilesTopLeft);
    sta_abs(ppu_update_buffer + 3);
    lda_absx(kTilesTopRight);
    sta_abs(ppu_update_buffer + 4);
    lda_absx(kTilesBottomLeft);
    sta_abs(ppu_update_buffer + 8);
    lda_absx(kTilesBottomRight);
    sta_abs(ppu_update_buffer + 9);
    ldx_zp(tmp_04);
    lda_absx(kKeepMasks);
    sta_zp(tmp_05);
    ldx_zp(tmp_03);
    lda_absx(attribute_shadow);
    and_zp(tmp_05);
    ora_absy(kUpAttrs + 2);
    sta_abs(ppu_update_buffer + 13);
    sta_absx(attribute_shadow);
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 14);
    sta_zp(ppu_update_flag);
l_8084:
    // Four frames, the NMI free to flush the list.
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0x8088, func_FF21);
l_808B:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne_back()) goto l_8084;
    iny();
    dec_zp(tmp_02);
    if (beq()) goto l_80CC;
    // One metatile up: the address $40 lower, borrowing from the high byte.
    lda_abs(ppu_update_buffer + 1);
    sec();
    sbc_imm(0x40);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 6);
    lda_abs(ppu_update_buffer);
    sbc_imm(0x00);
    sta_abs(ppu_update_buffer);
    sta_abs(ppu_update_buffer + 5);
    // Top and bottom halves alternate; from a top half the next is the byte above.
    lda_zp(tmp_04);
    eor_imm(0x02);
    sta_zp(tmp_04);
    cmp_imm(0x03);
    if (bne_back()) goto l_804B;
    lda_zp(tmp_03);
    sec();
    sbc_imm(0x08);
    sta_zp(tmp_03);
    ora_imm(0xC0);
    sta_abs(ppu_update_buffer + 11);
    jmp_label();
    goto l_804B;
l_80CC:
    lda_zp(stage);
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}
ENTRY(func_8006_b8, func_8006_b8_body, 0);
ENTRY(func_8009_b8, func_8006_b8_body, 1);
RESUME(func_8006_b8_body, 0x808B);

// $81F3: Y = table entry: redraw the right-hand tile column of four metatiles from the
// table's address downward, otherwise as $8006 (always maps the stage data bank first).
BODY(func_81F3_b8_body) {
    switch (entry) { case 0x826A: goto l_826A; default: break; }
    if (!jsr(0x81F3, func_C8A0)) return;
    // The list's fixed parts: two 1-tile records and the attribute record.
    lda_absy(kDownTiles);
    sta_abs(ppu_update_buffer);
    sta_abs(ppu_update_buffer + 4);
    lda_absy(kDownTiles + 1);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 5);
    lda_imm(0x00);
    sta_abs(ppu_update_buffer + 2);
    sta_abs(ppu_update_buffer + 6);
    sta_zp(frame_counter);
    lda_imm(0x23);
    sta_abs(ppu_update_buffer + 8);
    lda_absy(kDownAttrs);
    sta_zp(tmp_03);
    ora_imm(0xC0);
    sta_abs(ppu_update_buffer + 9);
    lda_absy(kDownAttrs + 1);
    sta_zp(tmp_04);
    lda_imm(0x00);
    sta_abs(ppu_update_buffer + 10);
    lda_imm(kStripSound);
    if (!jsr(0x822F, func_F89A)) return;
    lda_imm(0x04);
    sta_zp(tmp_02);
l_8236:
    // One step: the metatile's right-hand tiles and the merged attribute byte.
    ldx_absy(kDownTiles + 2);
    lda_absx(kTilesTopRight);
    sta_abs(ppu_update_buffer + 3);
    lda_absx(kTilesBottomRight);
    sta_abs(ppu_update_buffer + 7);
    ldx_zp(tmp_04);
    lda_absx(kKeepMasks);
    sta_zp(tmp_05);
    ldx_zp(tmp_03);
    lda_absx(attribute_shadow);
    and_zp(tmp_05);
    ora_absy(kDownAttrs + 2);
    sta_abs(ppu_update_buffer + 11);
    sta_absx(attribute_shadow);
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 12);
    sta_zp(ppu_update_flag);
l_8263:
    // Four frames, the NMI free to flush the list.
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0x8267, func_FF21);
l_826A:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne_back()) goto l_8263;
    iny();
    dec_zp(tmp_02);
    if (beq()) goto l_82A9;
    // One metatile down: the address $40 higher, carrying into the high byte.
    lda_abs(ppu_update_buffer + 1);
    clc();
    adc_imm(0x40);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 5);
    lda_abs(ppu_update_buffer);
    adc_imm(0x00);
    sta_abs(ppu_update_buffer);
    sta_abs(ppu_update_buffer + 4);
    // From a bottom half (result 0) the next is the byte below.
    lda_zp(tmp_04);
    eor_imm(0x02);
    sta_zp(tmp_04);
    if (bne_back()) goto l_8236;
    lda_zp(tmp_03);
    clc();
    adc_imm(0x08);
    sta_zp(tmp_03);
    ora_imm(0xC0);
    sta_abs(ppu_update_buffer + 9);
    jmp_label();
    goto l_8236;
l_82A9:
    lda_zp(stage);
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}
ENTRY(func_81F3_b8, func_81F3_b8_body, 0);
RESUME(func_81F3_b8_body, 0x826A);

// $8000: the bank's jump table: $8000 the first variant, $8003 the second.
ROUTINE(func_8000_b8) {
    return jmp(func_8006_b8);
}
ROUTINE(func_8003_b8) {
    return jmp(func_81F3_b8);
}
