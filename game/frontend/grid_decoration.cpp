// Stage-select grid decoration (8 KB bank 24 at $8000, $970B-$9ABB): frame templates, corner
// pictures and the centre picture of the later phases, the erasing of cleared portraits, and
// the portrait and centre sprites. Background changes go through the PPU update buffer, one
// position per frame (or per X frames), into the name table tmp_10 selects (0 or 4).
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Grid tables of bank 24, indexed by position 0-8 unless said otherwise.
constexpr uint16_t kPhaseBackgroundPalettes = 0x9D36;  // 16 bytes, phases 9 and $12
constexpr uint16_t kTemplateBaseLo = 0x9D4C;           // added to the template's addresses
constexpr uint16_t kTemplateBaseHi = 0x9D55;
constexpr uint16_t kTemplate = 0x9D5E;                 // {hi, lo, n, n + 1 bytes}..., bit-7 end
constexpr uint16_t kCornerRows = 0x9D99;               // 4 rows of 4 tiles, 4 bytes apart
constexpr uint16_t kAttributeLo = 0x9DA9;              // low bits of the 32x32 area's attribute
constexpr uint16_t kCentreAddrHi = 0x9DB2;
constexpr uint16_t kCentreAddrLo = 0x9DB3;
constexpr uint16_t kCentreRows = 0x9DB4;               // 4 rows of 4 tiles, 4 bytes apart
constexpr uint16_t kCentreAttribute = 0x9DC4;          // 5-byte attribute record
constexpr uint16_t kPortraitAddrHi = 0x9DC9;
constexpr uint16_t kPortraitAddrLo = 0x9DD2;
constexpr uint16_t kPortraitOam = 0x9DDB;              // OAM offset of the first portrait sprite
constexpr uint16_t kPortraitSprites = 0x9DE4;          // sprites minus one
constexpr uint16_t kProgressBit = 0x9DED;              // 0: the centre, which follows the phase
constexpr uint16_t kCentreSprites = 0x9DF6;            // 9 sprites in OAM order
constexpr uint16_t kCentreSpritePalettes = 0x9E1A;     // 16 bytes
// The grid's OAM image in 8 KB bank 3 ($A000 window).
constexpr uint16_t kGridOamImage = 0xA231;
constexpr uint8_t kGridOamImageBank = 3;

constexpr uint8_t kFinalPhase = 0x12;
constexpr uint8_t kBlankTile = 0x24;
constexpr uint8_t kHiddenY = 0xF8;

// A 4x4 area as four row records of the update buffer and what may follow them.
constexpr uint16_t kRow0 = ppu_update_buffer;
constexpr uint16_t kRow1 = ppu_update_buffer + 7;
constexpr uint16_t kRow2 = ppu_update_buffer + 14;
constexpr uint16_t kRow3 = ppu_update_buffer + 21;
constexpr uint16_t kAfterRows = ppu_update_buffer + 28;  // $079C
}  // namespace

// $970B: X = frames to wait after each position, Y = first position (0 or 1), tmp_10 =
// name table. Draws the frame template at Y, Y + 2, ... (4 skipped) below 9, one position per
// X frames. Clobbers A, X, Y, tmp_00-tmp_02, tmp_0f.
BODY(func_970B_b12_body) {
    switch (entry) { case 0x9755: goto l_9755; default: break; }
    (void)entry;  // entered at its start only
    stx_zp(tmp_0f);
l_970D:
    lda_absy(kTemplateBaseLo);
    sta_zp(tmp_00);
    lda_absy(kTemplateBaseHi);
    ora_zp(tmp_10);
    sta_zp(tmp_01);
    ldx_imm(0);
l_971B:
    lda_absx(kTemplate);
    if (bmi()) goto l_9749;
    lda_absx(kTemplate + 1);
    clc();
    adc_zp(tmp_00);
    sta_absx(ppu_update_buffer + 1);
    lda_absx(kTemplate);
    adc_zp(tmp_01);
    sta_absx(ppu_update_buffer);
    inx();
    inx();
    lda_absx(kTemplate);
    sta_absx(ppu_update_buffer);
    sta_zp(tmp_02);
    inx();
l_973C:
    lda_absx(kTemplate);
    sta_absx(ppu_update_buffer);
    inx();
    dec_zp(tmp_02);
    if (bpl_back()) goto l_973C;
    if (bmi_back()) goto l_971B;  // always: the count has just turned negative
l_9749:
    sta_absx(ppu_update_buffer);
    sta_zp(ppu_update_flag);
    tya();
    pha();
    ldx_zp(tmp_0f);
    if (!jsr_addr(0x9752, 0xFF1A)) return;  // wait tmp_0f frames
l_9755:
    pla();
    tay();
l_9757:
    iny();
    iny();
    cpy_imm(4);
    if (beq_back()) goto l_9757;
    cpy_imm(9);
    if (bcc_back()) goto l_970D;
    return rts();
}
ENTRY(func_970B_b12, func_970B_b12_body, 0);
RESUME(func_970B_b12_body, 0x9755);

// $9762: X = frames to wait after each position, tmp_10 = name table. Draws the corner
// picture with attribute $55 at positions 0, 2, 6 and 8, one position per X frames.
// Clobbers A, X, Y, tmp_0f.
BODY(func_9762_b12_body) {
    switch (entry) { case 0x97DF: goto l_97DF; default: break; }
    (void)entry;  // entered at its start only
    stx_zp(tmp_0f);
    ldx_imm(3);
l_9766:
    lda_absx(kCornerRows);
    sta_absx(kRow0 + 3);
    lda_absx(kCornerRows + 4);
    sta_absx(kRow1 + 3);
    lda_absx(kCornerRows + 8);
    sta_absx(kRow2 + 3);
    lda_absx(kCornerRows + 12);
    sta_absx(kRow3 + 3);
    dex();
    if (bpl_back()) goto l_9766;
    ldy_imm(0);
l_9783:
    lda_absy(kPortraitAddrHi);
    ora_zp(tmp_10);
    sta_abs(kRow0);
    sta_abs(kRow1);
    sta_abs(kRow2);
    sta_abs(kRow3);
    // A position's rows lie in one page: after the first CLC no addition carries.
    lda_absy(kPortraitAddrLo);
    sta_abs(kRow0 + 1);
    clc();
    adc_imm(0x20);
    sta_abs(kRow1 + 1);
    adc_imm(0x20);
    sta_abs(kRow2 + 1);
    adc_imm(0x20);
    sta_abs(kRow3 + 1);
    lda_imm(3);
    sta_abs(kRow0 + 2);
    sta_abs(kRow1 + 2);
    sta_abs(kRow2 + 2);
    sta_abs(kRow3 + 2);
    // Attribute record: palette 1 in all four quarters of the position's 32x32 area.
    lda_imm(0x23);
    ora_zp(tmp_10);
    sta_abs(kAfterRows);
    lda_imm(0xC0);
    ora_absy(kAttributeLo);
    sta_abs(kAfterRows + 1);
    lda_imm(0);
    sta_abs(kAfterRows + 2);
    lda_imm(0x55);
    sta_abs(kAfterRows + 3);
    lda_imm(0xFF);
    sta_abs(kAfterRows + 4);
    sta_zp(ppu_update_flag);
    tya();
    pha();
    ldx_zp(tmp_0f);
    if (!jsr_addr(0x97DC, 0xFF1A)) return;  // wait tmp_0f frames
l_97DF:
    pla();
    tay();
l_97E1:
    iny();
    iny();
    cpy_imm(4);
    if (beq_back()) goto l_97E1;
    cpy_imm(9);
    if (bcc_back()) goto l_9783;
    return rts();
}
ENTRY(func_9762_b12, func_9762_b12_body, 0);
RESUME(func_9762_b12_body, 0x97DF);

// $97EC: tmp_10 = name table. Draws the centre picture and its attribute record, waits one
// frame, then queues record list $0E. Clobbers A, X, Y and what $939E clobbers.
BODY(func_97EC_b12_body) {
    switch (entry) { case 0x9857: goto l_9857; default: break; }
    (void)entry;  // entered at its start only
    lda_abs(kCentreAddrHi);
    ora_zp(tmp_10);
    sta_abs(kRow0);
    sta_abs(kRow1);
    sta_abs(kRow2);
    sta_abs(kRow3);
    // The picture's rows lie in one page: after the first CLC no addition carries.
    lda_abs(kCentreAddrLo);
    sta_abs(kRow0 + 1);
    clc();
    adc_imm(0x20);
    sta_abs(kRow1 + 1);
    adc_imm(0x20);
    sta_abs(kRow2 + 1);
    adc_imm(0x20);
    sta_abs(kRow3 + 1);
    ldy_imm(3);
    sty_abs(kRow0 + 2);
    sty_abs(kRow1 + 2);
    sty_abs(kRow2 + 2);
    sty_abs(kRow3 + 2);
l_9821:
    lda_absy(kCentreRows);
    sta_absy(kRow0 + 3);
    lda_absy(kCentreRows + 4);
    sta_absy(kRow1 + 3);
    lda_absy(kCentreRows + 8);
    sta_absy(kRow2 + 3);
    lda_absy(kCentreRows + 12);
    sta_absy(kRow3 + 3);
    dey();
    if (bpl_back()) goto l_9821;
    ldy_imm(4);
l_983E:
    lda_absy(kCentreAttribute);
    sta_absy(kAfterRows);
    dey();
    if (bpl_back()) goto l_983E;
    lda_abs(kAfterRows);
    ora_zp(tmp_10);
    sta_abs(kAfterRows);
    sty_abs(kAfterRows + 5);  // Y = $FF: the end byte
    sty_zp(ppu_update_flag);
    jsr_task(0x9854, func_FF21);
l_9857:
    ldx_imm(0x0E);
    if (!jsr(0x9859, func_939E_b12)) return;
    return rts();
}
ENTRY(func_97EC_b12, func_97EC_b12_body, 0);
RESUME(func_97EC_b12_body, 0x9857);

// $995C: tmp_10 = name table. The phase decorations ($99DC), then every position from 8 down
// to 0 whose portrait is cleared gets its 4x4 area filled with the blank tile, one frame per
// erased position; in the final phase the centre picture follows and one more frame.
// $99DC: the phase decorations alone: nothing in phase 0; otherwise frame templates at
// 1, 3, 5, 7 (and 0, 2, 6, 8 in the final phase) and corner pictures, a frame apart.
// Clobbers A, X, Y, tmp_00-tmp_02, tmp_0f.
BODY(func_995C_b12_body) {
    switch (entry) {
    case 1: goto l_99DC;
    case 0x995F: goto l_995F;
    case 0x99CC: goto l_99CC;
    case 0x99D8: goto l_99D8;
    case 0x99DB: goto l_99DB;
    case 0x99E7: goto l_99E7;
    case 0x99F4: goto l_99F4;
    case 0x99F9: goto l_99F9;
    default: break;
    }
    if (!jsr(0x995C, func_99DC_b12)) return;
l_995F:
    ldx_imm(8);
l_9961:
    lda_absx(kProgressBit);
    if (beq()) goto l_996C;
    and_zp(progress_count);
    if (bne()) goto l_997A;
    if (beq()) goto l_99CC;
l_996C:
    lda_zp(progress_flags);
    if (beq()) goto l_99CC;
    cmp_imm(kFinalPhase);
    if (beq()) goto l_997A;
    lda_zp(progress_count);
    cmp_imm(0xFF);
    if (bne()) goto l_99CC;
l_997A:
    lda_absx(kPortraitAddrHi);
    ora_zp(tmp_10);
    sta_abs(kRow0);
    sta_abs(kRow1);
    sta_abs(kRow2);
    sta_abs(kRow3);
    lda_absx(kPortraitAddrLo);
    sta_abs(kRow0 + 1);
    clc();
    adc_imm(0x20);
    sta_abs(kRow1 + 1);
    clc();
    adc_imm(0x20);
    sta_abs(kRow2 + 1);
    clc();
    adc_imm(0x20);
    sta_abs(kRow3 + 1);
    ldy_imm(3);
    sty_abs(kRow0 + 2);
    sty_abs(kRow1 + 2);
    sty_abs(kRow2 + 2);
    sty_abs(kRow3 + 2);
    lda_imm(kBlankTile);
l_99B3:
    sta_absy(kRow0 + 3);
    sta_absy(kRow1 + 3);
    sta_absy(kRow2 + 3);
    sta_absy(kRow3 + 3);
    dey();
    if (bpl_back()) goto l_99B3;
    lda_imm(0xFF);
    sta_abs(kAfterRows);
    sta_zp(ppu_update_flag);
    jsr_task(0x99C9, func_FF21);
l_99CC:
    dex();
    if (bpl_back()) goto l_9961;
    lda_zp(progress_flags);
    cmp_imm(kFinalPhase);
    if (bne()) goto l_99DB;
    if (!jsr(0x99D5, func_97EC_b12)) return;
l_99D8:
    jsr_task(0x99D8, func_FF21);
l_99DB:
    return rts();
l_99DC:
    lda_zp(progress_flags);
    if (beq()) goto l_99F9;
    ldy_imm(1);
    ldx_imm(1);
    if (!jsr(0x99E4, func_970B_b12)) return;
l_99E7:
    lda_zp(progress_flags);
    cmp_imm(kFinalPhase);
    if (bne()) goto l_99F4;
    ldy_imm(0);
    ldx_imm(1);
    if (!jsr(0x99F1, func_970B_b12)) return;
l_99F4:
    ldx_imm(1);
    if (!jsr(0x99F6, func_9762_b12)) return;
l_99F9:
    return rts();
}
ENTRY(func_995C_b12, func_995C_b12_body, 0);
ENTRY(func_99DC_b12, func_995C_b12_body, 1);
RESUME(func_995C_b12_body, 0x995F);
RESUME(func_995C_b12_body, 0x99CC);
RESUME(func_995C_b12_body, 0x99D8);
RESUME(func_995C_b12_body, 0x99DB);
RESUME(func_995C_b12_body, 0x99E7);
RESUME(func_995C_b12_body, 0x99F4);
RESUME(func_995C_b12_body, 0x99F9);

// $99FA: the grid's portrait sprites: the OAM image of bank 3 copied (sprites 0-50; from the
// second phase on sprites 38-50, with CHR bank $74 and the phase's background palettes),
// then the sprites of every cleared position hidden; in the final phase the centre sprites
// are placed first. prg_r7 is put back. Clobbers A, X, Y, tmp_00.
BODY(func_99FA_b12_body) {
    (void)entry;  // entered at its start only
    ldx_imm(0);
    lda_zp(progress_flags);
    if (beq()) goto l_9A1B;
    lda_imm(0x74);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0x9A04, func_FF3C)) return;
    ldx_imm(0x0F);
l_9A09:
    lda_absx(kPhaseBackgroundPalettes);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_9A09;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_imm(0x98);
l_9A1B:
    lda_zp(prg_r7);
    pha();
    lda_imm(kGridOamImageBank);
    sta_zp(prg_r7);
    if (!jsr(0x9A22, func_FF6B)) return;
l_9A25:
    lda_absx(kGridOamImage);
    sta_absx(oam_buffer);
    lda_absx(kGridOamImage + 1);
    sta_absx(oam_buffer + 1);
    lda_absx(kGridOamImage + 2);
    sta_absx(oam_buffer + 2);
    lda_absx(kGridOamImage + 3);
    sta_absx(oam_buffer + 3);
    inx();
    inx();
    inx();
    inx();
    cpx_imm(0xCC);
    if (bne_back()) goto l_9A25;
    pla();
    sta_zp(prg_r7);
    if (!jsr(0x9A48, func_FF6B)) return;
    ldx_imm(8);
l_9A4D:
    lda_absx(kProgressBit);
    if (beq()) goto l_9A58;
    and_zp(progress_count);
    if (bne()) goto l_9A6C;
    if (beq()) goto l_9A81;
l_9A58:
    lda_zp(progress_flags);
    if (beq()) goto l_9A81;
    cmp_imm(kFinalPhase);
    if (bne()) goto l_9A66;
    if (!jsr(0x9A60, func_9A87_b12)) return;
    jmp_label();
    goto l_9A6C;
l_9A66:
    lda_zp(progress_count);
    cmp_imm(0xFF);
    if (bne()) goto l_9A81;
l_9A6C:
    ldy_absx(kPortraitOam);
    lda_absx(kPortraitSprites);
    sta_zp(tmp_00);
l_9A74:
    lda_imm(kHiddenY);
    sta_absy(oam_buffer);
    iny();
    iny();
    iny();
    iny();
    dec_zp(tmp_00);
    if (bpl_back()) goto l_9A74;
l_9A81:
    dex();
    if (bpl_back()) goto l_9A4D;
    return rts();
}
ENTRY(func_99FA_b12, func_99FA_b12_body, 0);

// $9A87: sprites 55-63 := the final-phase centre sprites; sprite palettes of both palette
// copies := the centre's; palette_upload_flag set. Y kept (through tmp_00); A clobbered.
BODY(func_9A87_b12_body) {
    (void)entry;  // entered at its start only
    sty_zp(tmp_00);
    ldy_imm(0x20);
l_9A8B:
    lda_absy(kCentreSprites);
    sta_absy(oam_buffer + 0xDC);
    lda_absy(kCentreSprites + 1);
    sta_absy(oam_buffer + 0xDD);
    lda_absy(kCentreSprites + 2);
    sta_absy(oam_buffer + 0xDE);
    lda_absy(kCentreSprites + 3);
    sta_absy(oam_buffer + 0xDF);
    dey();
    dey();
    dey();
    dey();
    if (bpl_back()) goto l_9A8B;
    ldy_imm(0x0F);
l_9AAB:
    lda_absy(kCentreSpritePalettes);
    sta_absy(palette_buffer + 0x10);
    sta_absy(palette_base + 0x10);
    dey();
    if (bpl_back()) goto l_9AAB;
    sty_zp(palette_upload_flag);  // Y = $FF
    ldy_zp(tmp_00);
    return rts();
}
ENTRY(func_9A87_b12, func_9A87_b12_body, 0);
