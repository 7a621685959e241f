// PPU services of the fixed bank ($C4F8-$C53B, $C59D-$C6D3): the update-buffer flush and
// three PPUCTRL setters, the rendering switches, the VRAM fill, the OAM preparation and
// the object-table clear.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// ROM tables of the fixed bank: 12 drifting sprites; two sets of 8 parallax sprites.
constexpr uint16_t drift_sprite_table = 0xC6D8;
constexpr uint16_t parallax_sprite_table = 0xC708;
}  // namespace

// ---- update buffer flush ---------------------------------------------------------------

// $C4F8: writes the PpuUpdateRecord list of ppu_update_buffer into VRAM with the
// increment PPUCTRL holds; $C4FC starts at record offset X.
BODY(func_C4F8_body) {
    switch (entry) {
    case 1: goto l_C514;
    case 2: goto l_C50D;
    case 3: goto l_C504;
    case 4: goto l_C507;
    case 5: goto l_C501;
    case 6: goto l_C510;
    case 7: goto l_C50A;
    case 8: goto l_C519;
    case 9: goto l_C4FF;
    default: break;
    }
    ldx_imm(0x00);
    stx_zp(ppu_update_flag);
l_C4FC:
    lda_absx(ppu_update_buffer);
l_C4FF:
    if (bmi()) goto l_C51C;
l_C501:
    sta_abs(PPUADDR);
l_C504:
    lda_absx(ppu_update_buffer + 1);
l_C507:
    sta_abs(PPUADDR);
l_C50A:
    ldy_absx(ppu_update_buffer + 2);
l_C50D:
    lda_absx(ppu_update_buffer + 3);
l_C510:
    sta_abs(PPUDATA);
    inx();
l_C514:
    dey();
    if (bpl_back()) goto l_C50D;
    inx();
    inx();
l_C519:
    inx();
    if (bne_back()) goto l_C4FC;
l_C51C:
    return rts();
}
ENTRY(func_C4F8, func_C4F8_body, 0);
ENTRY(func_C4FF, func_C4F8_body, 9);
ENTRY(func_C501, func_C4F8_body, 5);
ENTRY(func_C504, func_C4F8_body, 3);
ENTRY(func_C507, func_C4F8_body, 4);
ENTRY(func_C50A, func_C4F8_body, 7);
ENTRY(func_C50D, func_C4F8_body, 2);
ENTRY(func_C510, func_C4F8_body, 6);
ENTRY(func_C514, func_C4F8_body, 1);
ENTRY(func_C519, func_C4F8_body, 8);

// The record loop from offset X to the end mark.
ROUTINE(func_C4FC) {
l_C4FC:
    lda_absx(ppu_update_buffer);
    if (bmi()) goto l_C51C;
    sta_abs(PPUADDR);
    lda_absx(ppu_update_buffer + 1);
    sta_abs(PPUADDR);
    ldy_absx(ppu_update_buffer + 2);
l_C50D:
    lda_absx(ppu_update_buffer + 3);
    sta_abs(PPUDATA);
    inx();
    dey();
    if (bpl_back()) goto l_C50D;
    inx();
    inx();
    inx();
    if (bne_back()) goto l_C4FC;
l_C51C:
    return rts();
}
ROUTINE(func_C51C) {
    return rts();
}

// PPUCTRL setters: $C51F keeps only the name-table-0 and sprite-table bits of A.
ROUTINE(func_C51F) {
    and_imm(0x11);
    sta_zp(nmi_enable);
    sta_abs(PPUCTRL);
    return rts();
}
ROUTINE(func_C52B) {
    sta_zp(nmi_enable);
    sta_abs(PPUCTRL);
    return rts();
}
ROUTINE(func_C52D) {
    sta_abs(PPUCTRL);
    return rts();
}

// ---- rendering switches ----------------------------------------------------------------

// $C531: picture off; counts frame_busy up so the NMI commits nothing meanwhile.
BODY(func_C531_body) {
    switch (entry) {
    case 1: goto l_C537;
    case 2: goto l_C53A;
    default: break;
    }
    inc_zp(frame_busy);
    lda_imm(0x00);
    sta_zp(ppumask_shadow);
l_C537:
    sta_abs(PPUMASK);
l_C53A:
    return rts();
}
ENTRY(func_C531, func_C531_body, 0);

ROUTINE(func_C537) {
    sta_abs(PPUMASK);
    return rts();
}
ROUTINE(func_C53A) {
    return rts();
}

// $C53B: picture on (background and sprites, both clipped in the leftmost 8 pixels).
ROUTINE(func_C53B) {
    dec_zp(frame_busy);
    lda_imm(0x18);
    sta_zp(ppumask_shadow);
    sta_abs(PPUMASK);
    return rts();
}

// ---- VRAM fill -------------------------------------------------------------------------

// $C59D: A = address high byte, X = fill byte. A name table (A >= $20) gets 4 pages of X
// and then its attribute table Y; below $20, Y pages of pattern memory (0 = 256) get X.
BODY(func_C59D_body) {
    switch (entry) {
    case 1: goto l_C5C1;
    case 2: goto l_C5B4;
    case 3: goto l_C5A8;
    case 4: goto l_C5C3;
    case 5: goto l_C5D0;
    case 6: goto l_C5C6;
    case 7: goto l_C5AA;
    case 8: goto l_C5BF;
    case 9: goto l_C5E0;
    default: break;
    }
    sta_zp(tmp_00);
    stx_zp(tmp_01);
    sty_zp(tmp_02);
    lda_abs(PPUSTATUS);
    lda_zp(nmi_enable);
l_C5A8:
    and_imm(0xFE);
l_C5AA:
    sta_abs(PPUCTRL);
    lda_zp(tmp_00);
    sta_abs(PPUADDR);
    ldy_imm(0x00);
l_C5B4:
    sty_abs(PPUADDR);
    ldx_imm(0x04);
    lda_zp(tmp_00);
    cmp_imm(0x20);
    if (bcs()) goto l_C5C1;
l_C5BF:
    ldx_zp(tmp_02);
l_C5C1:
    lda_zp(tmp_01);
l_C5C3:
    sta_abs(PPUDATA);
l_C5C6:
    dey();
    if (bne_back()) goto l_C5C3;
    dex();
    if (bne_back()) goto l_C5C3;
    ldy_zp(tmp_02);
    lda_zp(tmp_00);
l_C5D0:
    cmp_imm(0x20);
    if (bcc()) goto l_C5E6;
    adc_imm(0x02);  // carry set: +3, the attribute table's page
    sta_abs(PPUADDR);
    lda_imm(0xC0);
    sta_abs(PPUADDR);
    ldx_imm(0x40);
l_C5E0:
    sty_abs(PPUDATA);
    dex();
    if (bne_back()) goto l_C5E0;
l_C5E6:
    ldx_zp(tmp_01);
    return rts();
}
ENTRY(func_C59D, func_C59D_body, 0);
ENTRY(func_C5A8, func_C59D_body, 3);
ENTRY(func_C5AA, func_C59D_body, 7);
ENTRY(func_C5B4, func_C59D_body, 2);
ENTRY(func_C5BF, func_C59D_body, 8);
ENTRY(func_C5C1, func_C59D_body, 1);
ENTRY(func_C5C3, func_C59D_body, 4);
ENTRY(func_C5C6, func_C59D_body, 6);
ENTRY(func_C5D0, func_C59D_body, 5);
ENTRY(func_C5E0, func_C59D_body, 9);

ROUTINE(func_C5E6) {
    ldx_zp(tmp_01);
    return rts();
}

// ---- OAM preparation and object clear --------------------------------------------------

// $C5E9: hides every sprite the frame has not claimed (from oam_index, or from $6C in
// player state 7, or past the drifting sprites), then keeps the overlay sprites: loads or
// moves the 12 drifting sprites, or places the parallax set of this frame.
BODY(func_C5E9_body) {
    switch (entry) {
    case 1: goto l_C660;
    case 2: goto l_C610;
    case 3: goto l_C611;
    case 4: goto l_C62F;
    case 5: goto l_C60C;
    case 6: goto l_C60F;
    case 7: goto l_C64D;
    case 8: goto l_C6C9;
    case 9: goto l_C602;
    case 10: goto l_C5F1;
    case 11: goto l_C613;
    case 12: goto l_C600;
    case 13: goto l_C5EB;
    case 14: goto l_C604;
    case 16: goto l_C644;
    case 17: goto l_C606;
    case 18: goto l_C680;
    case 19: goto l_C62A;
    case 20: goto l_C6AE;
    case 21: goto l_C6CD;
    case 22: goto l_C6D1;
    case 23: goto l_C6CA;
    case 24: goto l_C6A2;
    case 25: goto l_C6A8;
    case 26: goto l_C6AA;
    case 27: goto l_C6CE;
    case 28: goto l_C6CF;
    case 29: goto l_C6C4;
    case 30: goto l_C6D0;
    case 31: goto l_C6A9;
    case 33: goto l_C685;
    case 34: goto l_C68D;
    case 35: goto l_C686;
    case 37: goto l_C69C;
    case 38: goto l_C608;
    case 39: goto l_C682;
    case 40: goto l_C5F5;
    case 41: goto l_C60A;
    case 42: goto l_C63E;
    case 43: goto l_C669;
    case 44: goto l_C66B;
    case 46: goto l_C696;
    default: break;
    }
    lda_zp(player_state);
l_C5EB:
    cmp_imm(0x07);
    if (bne()) goto l_C5F5;
    ldx_imm(0x6C);
l_C5F1:
    stx_zp(oam_index);
    if (bne()) goto l_C60A;
l_C5F5:
    ldx_zp(oam_index);
    cpx_imm(0x04);
    if (bne()) goto l_C600;
    lda_imm(0xF8);
    sta_abs(oam_buffer);
l_C600:
    lda_zp(menu_split);
l_C602:
    if (bne()) goto l_C60A;
l_C604:
    lda_zp(zp_72);
l_C606:
    if (beq()) goto l_C60A;
l_C608:
    ldx_imm(0x30);
l_C60A:
    lda_imm(0xF8);
l_C60C:
    sta_absx(oam_buffer);
l_C60F:
    inx();
l_C610:
    inx();
l_C611:
    inx();
    inx();
l_C613:
    if (bne_back()) goto l_C60C;
    lda_zp(menu_split);
    if (bne()) goto l_C627;
    lda_zp(zp_71);
    if (bne()) goto l_C63E;
    lda_zp(zp_72);
    if (bne()) goto l_C669;
    lda_zp(screen_mode);
    cmp_imm(0x02);
    if (beq()) goto l_C696;
l_C627:
    return rts();

    // The object-table clear ($C628, also a routine of its own).
    ldx_imm(0x1F);
l_C62A:
    lda_imm(0x00);
    sta_absx(obj_flags);
l_C62F:
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
    dex();
    if (bne_back()) goto l_C62A;
    lda_imm(0x00);
    sta_zp(zp_71);
    sta_zp(zp_72);
    return rts();

    // Load the drifting sprites from the table, last sprite first, four bytes a pass;
    // the loop leaves X = $FC, the value zp_72 takes.
l_C63E:
    lda_imm(0x00);
    sta_zp(zp_71);
    ldx_imm(0x2C);
l_C644:
    lda_absx(drift_sprite_table);
    sta_absx(oam_buffer);
    lda_absx(drift_sprite_table + 1);
l_C64D:
    sta_absx(oam_buffer + 1);
    lda_absx(drift_sprite_table + 2);
    sta_absx(oam_buffer + 2);
    lda_absx(drift_sprite_table + 3);
    sta_absx(oam_buffer + 3);
    dex();
    dex();
    dex();
    dex();
l_C660:
    if (bpl_back()) goto l_C644;
    stx_zp(zp_72);
    lda_imm(0x30);
    sta_zp(oam_index);
    return rts();

    // Drift: sprites 0-5 one pixel left per call, sprites 6-11 every second call.
l_C669:
    ldx_imm(0x14);
l_C66B:
    dec_absx(oam_buffer + 3);
    dex();
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_C66B;
    lda_abs(frame_counter);  // absolute form
    and_imm(0x01);
    if (beq()) goto l_C680;
    lda_imm(0x30);
    sta_zp(oam_index);
    return rts();
l_C680:
    ldx_imm(0x14);
l_C682:
    dec_absx(oam_buffer + 0x1B);
l_C685:
    dex();
l_C686:
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_C682;
    lda_imm(0x30);
l_C68D:
    sta_abs(oam_index);  // absolute form
    return rts();
    // $C691: the same tail, entered from outside.
    lda_imm(0x30);
    sta_zp(oam_index);
    return rts();

    // Parallax: x less a quarter of the camera position; set by the frame counter's parity.
    // tmp_00 := the low byte of (camera_screen:scroll_x) / 4, shifted in place.
l_C696:
    lda_zp(scroll_x);
    sta_zp(tmp_00);
    lda_zp(camera_screen);
l_C69C:
    lsr_a();
    ror_zp(tmp_00);
    lsr_a();
    ror_zp(tmp_00);
l_C6A2:
    lda_zp(frame_counter);
    and_imm(0x01);
    asl_a();
    asl_a();
l_C6A8:
    asl_a();
l_C6A9:
    asl_a();
l_C6AA:
    asl_a();
    tay();
    ldx_imm(0x1C);
    // Table sprite j (Y, rising) to OAM sprite 7 - j (X, falling); Y steps inside the pass.
l_C6AE:
    lda_absy(parallax_sprite_table);
    sta_absx(oam_buffer);
    lda_absy(parallax_sprite_table + 1);
    sta_absx(oam_buffer + 1);
    lda_absy(parallax_sprite_table + 2);
    sta_absx(oam_buffer + 2);
    sec();
    iny();
    iny();
    iny();
l_C6C4:
    lda_absy(parallax_sprite_table);  // x: Y is 3 on here
    sbc_zp(tmp_00);
l_C6C9:
    iny();
l_C6CA:
    sta_absx(oam_buffer + 3);
l_C6CD:
    dex();
l_C6CE:
    dex();
l_C6CF:
    dex();
l_C6D0:
    dex();
l_C6D1:
    if (bpl_back()) goto l_C6AE;
    lda_imm(0x20);
    sta_zp(oam_index);
    return rts();
}
ENTRY(func_C5E9, func_C5E9_body, 0);
ENTRY(func_C5EB, func_C5E9_body, 13);
ENTRY(func_C5F1, func_C5E9_body, 10);
ENTRY(func_C5F5, func_C5E9_body, 40);
ENTRY(func_C600, func_C5E9_body, 12);
ENTRY(func_C602, func_C5E9_body, 9);
ENTRY(func_C604, func_C5E9_body, 14);
ENTRY(func_C606, func_C5E9_body, 17);
ENTRY(func_C608, func_C5E9_body, 38);
ENTRY(func_C60A, func_C5E9_body, 41);
ENTRY(func_C60C, func_C5E9_body, 5);
ENTRY(func_C60F, func_C5E9_body, 6);
ENTRY(func_C610, func_C5E9_body, 2);
ENTRY(func_C611, func_C5E9_body, 3);
ENTRY(func_C613, func_C5E9_body, 11);
ENTRY(func_C62A, func_C5E9_body, 19);
ENTRY(func_C62F, func_C5E9_body, 4);
ENTRY(func_C63E, func_C5E9_body, 42);
ENTRY(func_C644, func_C5E9_body, 16);
ENTRY(func_C64D, func_C5E9_body, 7);
ENTRY(func_C660, func_C5E9_body, 1);
ENTRY(func_C669, func_C5E9_body, 43);
ENTRY(func_C66B, func_C5E9_body, 44);
ENTRY(func_C680, func_C5E9_body, 18);
ENTRY(func_C682, func_C5E9_body, 39);
ENTRY(func_C685, func_C5E9_body, 33);
ENTRY(func_C686, func_C5E9_body, 35);
ENTRY(func_C68D, func_C5E9_body, 34);
ENTRY(func_C696, func_C5E9_body, 46);
ENTRY(func_C69C, func_C5E9_body, 37);
ENTRY(func_C6A2, func_C5E9_body, 24);
ENTRY(func_C6A8, func_C5E9_body, 25);
ENTRY(func_C6A9, func_C5E9_body, 31);
ENTRY(func_C6AA, func_C5E9_body, 26);
ENTRY(func_C6AE, func_C5E9_body, 20);
ENTRY(func_C6C4, func_C5E9_body, 29);
ENTRY(func_C6C9, func_C5E9_body, 8);
ENTRY(func_C6CA, func_C5E9_body, 23);
ENTRY(func_C6CD, func_C5E9_body, 21);
ENTRY(func_C6CE, func_C5E9_body, 27);
ENTRY(func_C6CF, func_C5E9_body, 28);
ENTRY(func_C6D0, func_C5E9_body, 30);
ENTRY(func_C6D1, func_C5E9_body, 22);

ROUTINE(func_C627) {
    return rts();
}
// $C628: clear the object table except the player's slot 0; A = 0, X = 0, Y kept.
ROUTINE(func_C628) {
    ldx_imm(0x1F);
l_C62A:
    lda_imm(0x00);
    sta_absx(obj_flags);
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
    dex();
    if (bne_back()) goto l_C62A;
    lda_imm(0x00);
    sta_zp(zp_71);
    sta_zp(zp_72);
    return rts();
}
ROUTINE(func_C666) {
    sta_zp(oam_index);
    return rts();
}
ROUTINE(func_C691) {
    lda_imm(0x30);
    sta_zp(oam_index);
    return rts();
}
ROUTINE(func_C6D3) {
    lda_imm(0x20);
    sta_zp(oam_index);
    return rts();
}
