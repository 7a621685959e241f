// Opening sequence and main menus (8 KB bank 24 at $8000, $9009-$9257): two opening
// pictures, the first menu, the sideways slide to the chosen item's screen, the second menu
// (stage select or password), and the way back in after a password. Every path ends in the
// stage-select grid at $9258 or in bank 3's password entry screen.
// The code only jumps forward into the grid or bank 3; three routines carry it, each from its
// own first address to $9257: the copies of one template below.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// Tables of bank 24.
constexpr uint16_t kOpeningChrBanks = 0x9BF7;    // 6: R0-R5
constexpr uint16_t kItemMusic = 0x9BFD;          // 2: per first-menu item
constexpr uint16_t kCursorY = 0x9BFF;            // 2: 0 = Down, 1 = Up
constexpr uint16_t kItemPaletteOffset = 0x9C01;  // 2: offset into kOpeningPalettes
constexpr uint16_t kOpeningPalettes = 0x9C03;    // 32
constexpr uint16_t kMenuSpritePalettes = 0x9C23; // 16
constexpr uint16_t kGridPalettes = 0x9C33;       // 16, then the second menu's 16 at $9C43
constexpr uint16_t kItemScreen = 0x9C63;         // 2
constexpr uint16_t kItemSlideSpeed = 0x9C65;     // 2
constexpr uint16_t kItemSlideDir = 0x9C67;       // 2: 0 right, $FF left
constexpr uint16_t kCursorSprite = 0x9C69;       // 4: y, tile, attributes, x

constexpr uint8_t kScreenBank = 0x13;    // 8 KB bank 19: screen layouts at $A000
constexpr uint8_t kStartButton = 0x10;
constexpr uint8_t kUpDown = 0x0C;
constexpr uint8_t kFirstItemY = 0x97;
constexpr uint8_t kUpperItemY = 0xB7;
constexpr uint8_t kHiddenY = 0xF8;
constexpr uint8_t kBlankTile = 0x24;
constexpr uint8_t kMenuRaster = 0x07;    // screen_mode of the menu and grid raster split
constexpr uint8_t kMenuRasterLine = 0x58;
constexpr uint8_t kSecondMenuPalettes = 0x10;

// $9009-$9257 entered at `at`; a copy starting at kStart starts there when `at` lies before.
template <uint16_t kStart>
void menus_code(uint16_t at) {
    if (at < kStart) at = kStart;
    switch (at) {
    case 0x9009: goto l_9009;
    case 0x9155: goto l_9155;
    case 0x9212: goto l_9212;
    case 0x900C: goto l_900C;
    case 0x900F: goto l_900F;
    case 0x9042: goto l_9042;
    case 0x904A: goto l_904A;
    case 0x904D: goto l_904D;
    case 0x9052: goto l_9052;
    case 0x9055: goto l_9055;
    case 0x9058: goto l_9058;
    case 0x9082: goto l_9082;
    case 0x9098: goto l_9098;
    case 0x90B4: goto l_90B4;
    case 0x90CD: goto l_90CD;
    case 0x9117: goto l_9117;
    case 0x917A: goto l_917A;
    case 0x91A4: goto l_91A4;
    case 0x91AB: goto l_91AB;
    case 0x91B3: goto l_91B3;
    case 0x91F9: goto l_91F9;
    case 0x9242: goto l_9242;
    default: return segment_miss(at);
    }
l_9009:
    // First picture: the opening banks, a blank name table, the palettes, two record lists.
    if (!jsr(0x9009, func_C752)) return;
l_900C:
    jsr_task(0x900C, func_FF21);
l_900F:
    if (!jsr_addr(0x900F, 0xC531)) return;
    ldx_imm(0x05);
l_9014:
    lda_absx(kOpeningChrBanks);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_9014;
    if (!jsr_addr(0x901C, 0xFF45)) return;
    lda_imm(0x20);
    ldx_imm(kBlankTile);
    ldy_imm(0x00);
    if (!jsr_addr(0x9025, 0xC59D)) return;
    if (!jsr_addr(0x9028, 0xC53B)) return;
    ldx_imm(0x1F);
l_902D:
    lda_absx(kOpeningPalettes);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_902D;
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldx_imm(0x10);
    if (!jsr(0x903C, func_939E_b12)) return;
    jsr_task(0x903F, func_FF21);
l_9042:
    ldx_imm(0x11);
    if (!jsr(0x9044, func_939E_b12)) return;
    jsr_task(0x9047, func_FF21);
l_904A:
    if (!jsr(0x904A, func_C74C)) return;
l_904D:
    ldx_imm(0xB4);
    if (!jsr_addr(0x904F, 0xFF1A)) return;
l_9052:
    if (!jsr(0x9052, func_C752)) return;
l_9055:
    jsr_task(0x9055, func_FF21);
l_9058:
    if (!jsr_addr(0x9058, 0xC531)) return;
    // Second picture: screen 0 of bank 19, one block a frame straight into VRAM.
    ldx_imm(0x05);
l_905D:
    lda_absx(kOpeningChrBanks);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_905D;
    if (!jsr_addr(0x9065, 0xFF45)) return;
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x906C, func_FF6B)) return;
    lda_imm(0x00);
    sta_zp(block_index);
l_9073:
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldy_imm(0x00);
    if (!jsr(0x9079, func_EEAB)) return;
    if (!jsr_addr(0x907C, 0xC4F8)) return;
    jsr_task(0x907F, func_FF21);
l_9082:
    inc_zp(block_index);
    lda_zp(block_index);
    and_imm(0x3F);
    if (bne_back()) goto l_9073;
    ldx_imm(0x1F);
l_908C:
    lda_absx(kOpeningPalettes);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_908C;
    jsr_task(0x9095, func_FF21);
l_9098:
    if (!jsr_addr(0x9098, 0xC53B)) return;
    ldx_imm(0x03);
l_909D:
    lda_absx(kCursorSprite);
    sta_absx(oam_buffer);
    dex();
    if (bpl_back()) goto l_909D;
    lda_imm(0x00);
    sta_zp(frame_busy);
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x90AE, func_FF6B)) return;
    if (!jsr(0x90B1, func_C74C)) return;
l_90B4:
    // First menu: Start is looked at before Up/Down.
    lda_zp(joy1_pressed);
    and_imm(kStartButton);
    if (bne()) goto l_90D0;
    lda_zp(joy1_pressed);
    and_imm(kUpDown);
    if (beq()) goto l_90CA;
    lsr_a();  // Down alone gives 0, Up (with or without Down) 1
    lsr_a();
    lsr_a();
    tax();
    lda_absx(kCursorY);
    sta_abs(oam_buffer);
l_90CA:
    jsr_task(0x90CA, func_FF21);
l_90CD:
    jmp_label();
    goto l_90B4;
l_90D0:
    lda_imm(0x36);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x34);
    sta_zp(chr_bank_shadow + 5);
    if (!jsr_addr(0x90D8, 0xFF45)) return;
    ldx_imm(0x0F);
l_90DD:
    lda_absx(kMenuSpritePalettes);
    sta_absx(palette_buffer + 0x10);
    dex();
    if (bpl_back()) goto l_90DD;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    // The item: 0 when the cursor is on the first line, any other y is item 1.
    ldx_imm(0x00);
    lda_abs(oam_buffer);
    cmp_imm(kFirstItemY);
    if (beq()) goto l_90F4;
    inx();
l_90F4:
    stx_zp(tmp_0f);
    lda_absx(kItemMusic);
    if (!jsr(0x90F9, func_F898)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    lda_absx(kItemScreen);
    if (!jsr(0x9103, func_E8B4)) return;
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x910A, func_C5E9)) return;
l_910D:
    // The item's screen into name table $2400, one step a frame.
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x9111, func_EF8C)) return;
    jsr_task(0x9114, func_FF21);
l_9117:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_910D;
    ldx_zp(tmp_0f);
    if (beq()) goto l_9124;
    dex();  // list 0, then X = item 1 again
    if (!jsr(0x9120, func_939E_b12)) return;
    inx();
l_9124:
    lda_absx(kItemSlideSpeed);
    sta_zp(tmp_10);
    lda_absx(kItemSlideDir);
    sta_zp(tmp_11);
    if (!jsr_addr(0x912E, 0xC531)) return;
    ldy_absx(kItemPaletteOffset);
    ldx_imm(0x00);
l_9136:
    lda_absy(kOpeningPalettes);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    iny();
    inx();
    cpx_imm(0x10);
    if (bne_back()) goto l_9136;
    lda_imm(0x10);
    sta_zp(palette_upload_flag);
    lda_imm(0x20);
    ldx_imm(kBlankTile);
    ldy_imm(0x00);
    if (!jsr_addr(0x914F, 0xC59D)) return;
    if (!jsr_addr(0x9152, 0xC53B)) return;
l_9155:
    // The slide: tmp_10 pixels a frame, tmp_11 = 0 right / $FF left, until scroll_x is 0.
    lda_imm(kHiddenY);
    sta_abs(oam_buffer);
    inc_zp(frame_busy);
    lda_imm(kMenuRasterLine);
    sta_zp(irq_scanline);
    lda_imm(kMenuRaster);
    sta_zp(screen_mode);
l_9164:
    lda_zp(scroll_x);
    clc();
    adc_zp(tmp_10);
    sta_zp(scroll_x);
    lda_zp(scroll_nt);
    adc_zp(tmp_11);
    and_imm(0x01);
    sta_zp(scroll_nt);
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0x9177, func_FF21);
l_917A:
    lda_imm(0x01);
    sta_zp(frame_busy);
    lda_zp(scroll_x);
    if (bne_back()) goto l_9164;
    lda_zp(tmp_11);
    if (bpl()) goto l_918B;
    lda_imm(kSecondMenuPalettes);
    jmp_label();
    goto l_91C7;
l_918B:
    // The grid into the name table now hidden, its decorations and record lists 3 and 4.
    lda_zp(scroll_nt);
    eor_imm(0x01);
    asl_a();
    asl_a();
    sta_zp(tmp_10);
    lda_imm(0x01);
    if (!jsr(0x9195, func_E8B4)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    sta_zp(frame_busy);
l_919E:
    if (!jsr(0x919E, func_EF8C)) return;
    jsr_task(0x91A1, func_FF21);
l_91A4:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_919E;
    if (!jsr(0x91A8, func_995C_b12)) return;
l_91AB:
    ldx_imm(0x03);
    if (!jsr(0x91AD, func_939E_b12)) return;
    jsr_task(0x91B0, func_FF21);
l_91B3:
    ldx_imm(0x04);
    if (!jsr(0x91B5, func_939E_b12)) return;
    lda_zp(scroll_nt);
    eor_imm(0x01);
    sta_zp(scroll_nt);
    lda_imm(0x7E);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0x91C2, func_FF3C)) return;
    lda_imm(0x00);
l_91C7:
    // Background palettes at offset A ($9C33 grid, $9C43 second menu); grid cursor centre.
    tax();
    ldy_imm(0x00);
l_91CA:
    lda_absx(kGridPalettes);
    sta_absy(palette_buffer);
    inx();
    iny();
    cpy_imm(0x10);
    if (bne_back()) goto l_91CA;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    lda_imm(0x01);
    sta_zp(tmp_12);
    lda_imm(0x03);
    sta_zp(tmp_13);
    lda_zp(tmp_11);
    if (bmi()) goto l_91EC;
    if (!jsr(0x91E6, func_99FA_b12)) return;
    return jmp(func_9258_b12);
l_91EC:
    // Second menu: upper item = stage select, lower item = password entry.
    if (!jsr(0x91EC, func_93E9_b12)) return;
l_91EF:
    if (!jsr(0x91EF, func_93FE_b12)) return;
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0x91F6, func_FF21);
l_91F9:
    inc_zp(frame_busy);
    lda_zp(joy1_pressed);
    and_imm(kStartButton);
    if (beq_back()) goto l_91EF;
    lda_abs(oam_buffer);
    cmp_imm(kUpperItemY);
    if (beq()) goto l_9212;
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0x920C, func_FF6B)) return;
    return jmp(func_A593_b1);
l_9212:
    // After a password (or the upper item): screen 4 into name table $2000, then a slide to it.
    lda_imm(kHiddenY);
    ldx_imm(0x04);
l_9216:
    sta_absx(oam_buffer);
    inx();
    inx();
    inx();
    inx();
    if (bne_back()) goto l_9216;
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x9223, func_FF6B)) return;
    lda_imm(0x10);
    if (!jsr(0x9228, func_F898)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    sta_zp(block_index);
    lda_imm(0x04);
    if (!jsr(0x9233, func_E8B4)) return;
l_9236:
    lda_imm(0x00);
    sta_zp(frame_busy);
    sta_zp(tmp_10);
    if (!jsr(0x923C, func_EF8C)) return;
    jsr_task(0x923F, func_FF21);
l_9242:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_9236;
    lda_imm(0x04);
    sta_zp(tmp_10);
    lda_imm(0x00);
    sta_zp(tmp_11);
    lda_imm(0x7C);
    sta_zp(chr_bank_shadow);
    if (!jsr(0x9252, func_FF3C)) return;
    if constexpr (kStart <= 0x9155) {
        jmp_label();
        goto l_9155;
    } else {
        return jmp_copy(func_9155_b12);
    }
}

constexpr uint16_t k9009Labels[1] = {0x9009};
}  // namespace

// $9009: the opening pictures, the first menu and on to the grid; returns only when the
// grid's entrance sequence does (a stage has been chosen).
BODY(func_9009_b12_body) { menus_code<0x9009>(label_of(k9009Labels, 1, entry)); }
ENTRY(func_9009_b12, func_9009_b12_body, 0);
RESUME(func_9009_b12_body, 0x900C);
RESUME(func_9009_b12_body, 0x900F);
RESUME(func_9009_b12_body, 0x9042);
RESUME(func_9009_b12_body, 0x904A);
RESUME(func_9009_b12_body, 0x904D);
RESUME(func_9009_b12_body, 0x9052);
RESUME(func_9009_b12_body, 0x9055);
RESUME(func_9009_b12_body, 0x9058);
RESUME(func_9009_b12_body, 0x9082);
RESUME(func_9009_b12_body, 0x9098);
RESUME(func_9009_b12_body, 0x90B4);
RESUME(func_9009_b12_body, 0x90CD);
RESUME(func_9009_b12_body, 0x9117);
RESUME(func_9009_b12_body, 0x917A);
RESUME(func_9009_b12_body, 0x91A4);
RESUME(func_9009_b12_body, 0x91AB);
RESUME(func_9009_b12_body, 0x91B3);
RESUME(func_9009_b12_body, 0x91F9);
RESUME(func_9009_b12_body, 0x9242);

// $9155: slide by tmp_10 pixels a frame in direction tmp_11, then the grid (tmp_11 >= 0) or
// the second menu.
ROUTINE(func_9155_b12) { menus_code<0x9155>(0x9155); }

// $9212: hide sprites 1-63, draw screen 4 into name table $2000, slide right onto it and go
// on to the grid.
ROUTINE(func_9212_b12) { menus_code<0x9212>(0x9212); }
