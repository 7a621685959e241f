// Raster-effect IRQ handlers of the fixed bank ($C152-$C4C3).
// Raster-effect handlers: run between two picture lines when the MMC3 counter fires, after
// the IRQ entry has pushed P, A, X and Y and jumped through irq_vector. Each re-points the
// PPU for the lines below, then either arms the next split of the frame (new latch and
// irq_vector, interrupt left enabled) or switches the interrupt off until the next NMI.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {

// Per-row values of the three-row split, indexed by split_row.
constexpr uint16_t split_x_eor_table = 0xC4EC;
constexpr uint16_t split_x_add_table = 0xC4EF;
constexpr uint16_t split_y_table = 0xC4F2;
constexpr uint16_t split_row_y_table = 0xC4F5;
}  // namespace

// $C152: menu window (or, for effect $0B, the top of nametable 0) below this line.
BODY(func_C152_body) {
    switch (entry) {
    case 6: goto l_C156;
    case 3: goto l_C160;
    case 2: goto l_C162;
    case 5: goto l_C165;
    case 8: goto l_C17B;
    case 7: goto l_C17E;
    case 4: goto l_C185;
    default: break;
    }
    lda_zp(irq_effect_index);
    cmp_imm(0x0B);
l_C156:
    if (beq()) goto l_C17B;
    lda_abs(PPUSTATUS);
    lda_zp(menu_nt_hi);
    sta_abs(PPUADDR);
l_C160:
    lda_imm(0xC0);
l_C162:
    sta_abs(PPUADDR);
l_C165:
    // nametable bits of the window from its address high byte ($26 -> 1, $2A -> 2)
    lda_zp(menu_nt_hi);
    lsr_a();
    lsr_a();
    and_imm(0x03);
    ora_imm(0x98);
    sta_abs(PPUCTRL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    sta_abs(PPUSCROLL);
    return jmp(func_C4BD);
l_C17B:
    lda_abs(PPUSTATUS);
l_C17E:
    lda_imm(0x20);
    sta_abs(PPUADDR);
    lda_imm(0x00);
l_C185:
    sta_abs(PPUADDR);
    lda_imm(0x98);
    sta_abs(PPUCTRL);
    lda_imm(0x00);  // $C18D
    sta_abs(PPUSCROLL);
    sta_abs(PPUSCROLL);
    return jmp(func_C4BD);
}
ENTRY(func_C152, func_C152_body, 0);
ENTRY(func_C156, func_C152_body, 6);
ENTRY(func_C160, func_C152_body, 3);
ENTRY(func_C162, func_C152_body, 2);
ENTRY(func_C165, func_C152_body, 5);
ENTRY(func_C17B, func_C152_body, 8);
ENTRY(func_C17E, func_C152_body, 7);
ENTRY(func_C185, func_C152_body, 4);

// $C18D: scroll (0, 0) and leave with the interrupt still enabled.
ROUTINE(func_C18D) {
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    sta_abs(PPUSCROLL);
    return jmp(func_C4BD);
}

// $C198: horizontal scroll from the latch; hands over to the menu window when it is open.
BODY(func_C198_body) {
    switch (entry) {
    case 4: goto l_C19D;
    case 7: goto l_C1A5;
    case 1: goto l_C1A9;
    case 2: goto l_C1AC;
    case 3: goto l_C1AE;
    case 8: goto l_C1B1;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(scroll_x_latch);
l_C19D:
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
l_C1A5:
    lda_zp(menu_split);
    if (beq()) goto l_C1BE;
l_C1A9:
    lda_zp(menu_split_line);
    sec();
l_C1AC:
    sbc_imm(0x9F);
l_C1AE:
    sta_abs(MMC3_IRQ_LATCH);
l_C1B1:
    lda_abs(irq_handler_table_lo + 1);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
l_C1BE:
    return jmp(func_C4BA);
}
ENTRY(func_C198, func_C198_body, 0);
ENTRY(func_C19D, func_C198_body, 4);
ENTRY(func_C1A5, func_C198_body, 7);
ENTRY(func_C1A9, func_C198_body, 1);
ENTRY(func_C1AC, func_C198_body, 2);
ENTRY(func_C1AE, func_C198_body, 3);
ENTRY(func_C1B1, func_C198_body, 8);

// $C1B4: irq_vector := entry 1 (low byte already in A), leave.
ROUTINE(func_C1B4) {
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C1B9) {
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C1BB) {
    return jmp(func_C4BD);
}

// $C1BE: leave with the interrupt switched off for the rest of the frame.
ROUTINE(func_C1BE) {
    return jmp(func_C4BA);
}

// $C1C1: nametable 2 from its top, then the next effect of the chain (or the menu window
// when its edge is at line $B0).
BODY(func_C1C1_body) {
    switch (entry) {
    case 1: goto l_C1D0;
    case 4: goto l_C1D2;
    case 2: goto l_C1D5;
    case 3: goto l_C1DA;
    case 5: goto l_C1E5;
    case 6: goto l_C1F3;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_imm(0x28);
    sta_abs(PPUADDR);
    lda_imm(0x00);
    sta_abs(PPUADDR);
    lda_zp(nmi_enable);
l_C1D0:
    ora_imm(0x02);
l_C1D2:
    sta_abs(PPUCTRL);
l_C1D5:
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
l_C1DA:
    sta_abs(PPUSCROLL);
    lda_imm(0xB0);
    sec();
    sbc_zp(irq_line_latch);
    sta_abs(MMC3_IRQ_LATCH);
l_C1E5:
    ldx_zp(irq_effect_index);
    lda_zp(menu_split);
    if (beq()) goto l_C1F3;
    lda_zp(menu_split_line);
    cmp_imm(0xB0);
    if (bne()) goto l_C1F3;
    ldx_imm(0x00);
l_C1F3:
    lda_absx(irq_handler_table_lo + 1);
    sta_zp(irq_vector);
    lda_absx(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}
ENTRY(func_C1C1, func_C1C1_body, 0);
ENTRY(func_C1D0, func_C1C1_body, 1);
ENTRY(func_C1D2, func_C1C1_body, 4);
ENTRY(func_C1D5, func_C1C1_body, 2);
ENTRY(func_C1DA, func_C1C1_body, 3);
ENTRY(func_C1E5, func_C1C1_body, 5);
ENTRY(func_C1F3, func_C1C1_body, 6);

// $C200: nametable 0 from line 178 (the status area), then the menu window when open.
BODY(func_C200_body) {
    switch (entry) {
    case 7: goto l_C203;
    case 5: goto l_C205;
    case 3: goto l_C208;
    case 1: goto l_C219;
    case 6: goto l_C21C;
    case 2: goto l_C220;
    default: break;
    }
    lda_abs(PPUSTATUS);
l_C203:
    lda_imm(0x22);
l_C205:
    sta_abs(PPUADDR);
l_C208:
    lda_imm(0xC0);
    sta_abs(PPUADDR);
    lda_zp(nmi_enable);
    sta_abs(PPUCTRL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    lda_imm(0xB0);
l_C219:
    sta_abs(PPUSCROLL);
l_C21C:
    lda_zp(menu_split);
    if (beq_back()) return tail(func_C1BE);
l_C220:
    lda_zp(menu_split_line);
    sec();
    sbc_imm(0xB0);
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 1);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);  // $C230
    return jmp(func_C4BD);
}
ENTRY(func_C200, func_C200_body, 0);
ENTRY(func_C203, func_C200_body, 7);
ENTRY(func_C205, func_C200_body, 5);
ENTRY(func_C208, func_C200_body, 3);
ENTRY(func_C219, func_C200_body, 1);
ENTRY(func_C21C, func_C200_body, 6);
ENTRY(func_C220, func_C200_body, 2);

ROUTINE(func_C230) {
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

// $C235: the playfield scrolled horizontally from nametable 0, then effect 6.
BODY(func_C235_body) {
    switch (entry) {
    case 1: goto l_C240;
    case 2: goto l_C241;
    case 3: goto l_C244;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_imm(0x20);
    sta_abs(PPUADDR);
    lda_zp(scroll_x_latch);
    lsr_a();
l_C240:
    lsr_a();
l_C241:
    lsr_a();
    and_imm(0x1F);
l_C244:
    sta_abs(PPUADDR);
    lda_zp(nmi_enable);
    and_imm(0xFC);
    sta_abs(PPUCTRL);
    lda_zp(scroll_x_latch);
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    lda_imm(0xC0);
    sec();
    sbc_zp(irq_line_latch);
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 6);
    sta_zp(irq_vector);  // $C265
    lda_abs(irq_handler_table_hi + 6);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}
ENTRY(func_C235, func_C235_body, 0);
ENTRY(func_C240, func_C235_body, 1);
ENTRY(func_C241, func_C235_body, 2);
ENTRY(func_C244, func_C235_body, 3);

ROUTINE(func_C265) {
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 6);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

// $C26F: the bottom rows of nametable 0 (from line 194) with the frame's X; last split.
BODY(func_C26F_body) {
    switch (entry) {
    case 3: goto l_C279;
    case 2: goto l_C285;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_imm(0x23);
    sta_abs(PPUADDR);
    lda_zp(scroll_x_latch);
l_C279:
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x1F);
    sta_abs(PPUADDR);
    lda_zp(nmi_enable);
    and_imm(0xFC);
l_C285:
    sta_abs(PPUCTRL);
    lda_zp(scroll_x_latch);
    sta_abs(PPUSCROLL);
    lda_imm(0xC0);
    sta_abs(PPUSCROLL);  // $C28F
    // The two bytes after this jump, up to $C297, are never executed.
    return jmp(func_C4BA);
}
ENTRY(func_C26F, func_C26F_body, 0);
ENTRY(func_C279, func_C26F_body, 3);
ENTRY(func_C285, func_C26F_body, 2);

ROUTINE(func_C28F) {
    sta_abs(PPUSCROLL);
    return jmp(func_C4BA);
}

// $C297: the 9-bit horizontal scroll negated (the lower part moves the other way), then
// effect 8 64 lines further down. irq_vector holds the negated scroll meanwhile.
BODY(func_C297_body) {
    switch (entry) {
    case 5: goto l_C29F;
    case 9: goto l_C2A1;
    case 7: goto l_C2A5;
    case 4: goto l_C2A9;
    case 10: goto l_C2B1;
    case 8: goto l_C2B8;
    case 6: goto l_C2BD;
    case 1: goto l_C2C0;
    case 3: goto l_C2C2;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(scroll_x_latch);
    eor_imm(0xFF);
    clc();
l_C29F:
    adc_imm(0x01);
l_C2A1:
    sta_zp(irq_vector);
    lda_zp(scroll_nt_latch);
l_C2A5:
    eor_imm(0xFF);
    adc_imm(0x00);
l_C2A9:
    and_imm(0x01);
    sta_zp(irq_vector + 1);
    lda_zp(nmi_enable);
    and_imm(0xFC);
l_C2B1:
    ora_zp(irq_vector + 1);
    sta_abs(PPUCTRL);
    lda_zp(irq_vector);
l_C2B8:
    sta_abs(PPUSCROLL);
    lda_imm(0x58);
l_C2BD:
    sta_abs(PPUSCROLL);
l_C2C0:
    lda_imm(0x40);
l_C2C2:
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 8);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 8);  // $C2CA
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}
ENTRY(func_C297, func_C297_body, 0);
ENTRY(func_C29F, func_C297_body, 5);
ENTRY(func_C2A1, func_C297_body, 9);
ENTRY(func_C2A5, func_C297_body, 7);
ENTRY(func_C2A9, func_C297_body, 4);
ENTRY(func_C2B1, func_C297_body, 10);
ENTRY(func_C2B8, func_C297_body, 8);
ENTRY(func_C2BD, func_C297_body, 6);
ENTRY(func_C2C0, func_C297_body, 1);
ENTRY(func_C2C2, func_C297_body, 3);

ROUTINE(func_C2CA) {
    lda_abs(irq_handler_table_hi + 8);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

// $C2D2: the status rows from line 154 of the nametable the frame shows; last split.
BODY(func_C2D2_body) {
    switch (entry) {
    case 3: goto l_C2E5;
    case 2: goto l_C2EE;
    case 8: goto l_C2F0;
    case 7: goto l_C2F2;
    case 5: goto l_C2F5;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(scroll_nt_latch);
    and_imm(0x01);
    asl_a();
    asl_a();
    ora_imm(0x22);
    sta_abs(PPUADDR);
    lda_zp(scroll_x_latch);
    lsr_a();
    lsr_a();
    lsr_a();
l_C2E5:
    and_imm(0x1F);
    ora_imm(0x60);
    sta_abs(PPUADDR);
    lda_zp(scroll_nt_latch);
l_C2EE:
    and_imm(0x03);
l_C2F0:
    ora_zp(nmi_enable);
l_C2F2:
    sta_abs(PPUCTRL);
l_C2F5:
    lda_zp(scroll_x_latch);
    sta_abs(PPUSCROLL);  // $C2F7
    lda_imm(0x98);        // $C2FA
    sta_abs(PPUSCROLL);
    return jmp(func_C4BA);  // $C2FF
}
ENTRY(func_C2D2, func_C2D2_body, 0);
ENTRY(func_C2E5, func_C2D2_body, 3);
ENTRY(func_C2EE, func_C2D2_body, 2);
ENTRY(func_C2F0, func_C2D2_body, 8);
ENTRY(func_C2F2, func_C2D2_body, 7);
ENTRY(func_C2F5, func_C2D2_body, 5);

ROUTINE(func_C2F7) {
    sta_abs(PPUSCROLL);
    lda_imm(0x98);
    sta_abs(PPUSCROLL);
    return jmp(func_C4BA);
}

ROUTINE(func_C2FA) {
    lda_imm(0x98);
    sta_abs(PPUSCROLL);
    return jmp(func_C4BA);
}

ROUTINE(func_C2FF) {
    return jmp(func_C4BA);
}

// $C302: one row of the three-row split: its scroll from the row tables, then effect 10
// fifteen lines further down.
BODY(func_C302_body) {
    switch (entry) {
    case 1: goto l_C305;
    case 4: goto l_C309;
    case 2: goto l_C30C;
    default: break;
    }
    lda_abs(PPUSTATUS);
l_C305:
    ldy_zp(split_row);
    lda_zp(split_scroll_x);
l_C309:
    eor_absy(split_x_eor_table);
l_C30C:
    clc();
    adc_absy(split_x_add_table);
    sta_abs(PPUSCROLL);
    lda_absy(split_y_table);
    sta_abs(PPUSCROLL);
    lda_imm(0x0E);
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 10);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 10);
    sta_zp(irq_vector + 1);  // $C326
    return jmp(func_C4BD);
}
ENTRY(func_C302, func_C302_body, 0);
ENTRY(func_C305, func_C302_body, 1);
ENTRY(func_C309, func_C302_body, 4);
ENTRY(func_C30C, func_C302_body, 2);

ROUTINE(func_C326) {
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

// $C32B: the second half of a split row; after the third row the counter starts again
// and the chain ends (or hands over to the menu window).
BODY(func_C32B_body) {
    switch (entry) {
    case 1: goto l_C341;
    case 6: goto l_C343;
    case 7: goto l_C355;
    case 2: goto l_C35F;
    case 3: goto l_C362;
    case 5: goto l_C365;
    default: break;
    }
    lda_abs(PPUSTATUS);
    ldy_zp(split_row);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    lda_absy(split_row_y_table);
    sta_abs(PPUSCROLL);
    inc_zp(split_row);
    lda_zp(split_row);
    cmp_imm(0x03);
l_C341:
    if (beq()) goto l_C355;
l_C343:
    lda_imm(0x20);
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 9);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 9);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
l_C355:
    lda_imm(0x00);
    sta_zp(split_row);
    lda_zp(menu_split);
    if (beq()) goto l_C372;
    lda_zp(menu_split_line);
l_C35F:
    sec();
    sbc_imm(0xA0);
l_C362:
    sta_abs(MMC3_IRQ_LATCH);
l_C365:
    lda_abs(irq_handler_table_lo + 1);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
l_C372:
    return jmp(func_C4BA);
}
ENTRY(func_C32B, func_C32B_body, 0);
ENTRY(func_C341, func_C32B_body, 1);
ENTRY(func_C343, func_C32B_body, 6);
ENTRY(func_C355, func_C32B_body, 7);
ENTRY(func_C35F, func_C32B_body, 2);
ENTRY(func_C362, func_C32B_body, 3);
ENTRY(func_C365, func_C32B_body, 5);

ROUTINE(func_C372) {
    return jmp(func_C4BA);
}

// $C375: nametable 0 from line 82, then effect 12 77 lines further down.
BODY(func_C375_body) {
    switch (entry) {
    case 1: goto l_C37D;
    case 3: goto l_C384;
    case 2: goto l_C396;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_imm(0x21);
    sta_abs(PPUADDR);
l_C37D:
    lda_imm(0x40);
    sta_abs(PPUADDR);
    lda_zp(nmi_enable);
l_C384:
    and_imm(0xFC);
    sta_abs(PPUCTRL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    sta_abs(PPUSCROLL);
    lda_imm(0x4C);
    sta_abs(MMC3_IRQ_LATCH);
l_C396:
    lda_abs(irq_handler_table_lo + 12);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 12);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}
ENTRY(func_C375, func_C375_body, 0);
ENTRY(func_C37D, func_C375_body, 1);
ENTRY(func_C384, func_C375_body, 3);
ENTRY(func_C396, func_C375_body, 2);

// $C3A3: horizontal scroll of the second split; hands over to the menu window when open.
BODY(func_C3A3_body) {
    switch (entry) {
    case 2: goto l_C3A8;
    case 4: goto l_C3AD;
    case 6: goto l_C3B6;
    case 5: goto l_C3BC;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(split2_scroll_x);
l_C3A8:
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
l_C3AD:
    sta_abs(PPUSCROLL);
    lda_zp(menu_split);
    if (beq()) goto l_C3C9;
    lda_zp(menu_split_line);
l_C3B6:
    sec();
    sbc_imm(0xA0);
    sta_abs(MMC3_IRQ_LATCH);
l_C3BC:
    lda_abs(irq_handler_table_lo + 1);
    sta_zp(irq_vector);  // $C3BF
    lda_abs(irq_handler_table_hi + 1);  // $C3C1
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
l_C3C9:
    return jmp(func_C4BA);
}
ENTRY(func_C3A3, func_C3A3_body, 0);
ENTRY(func_C3A8, func_C3A3_body, 2);
ENTRY(func_C3AD, func_C3A3_body, 4);
ENTRY(func_C3B6, func_C3A3_body, 6);
ENTRY(func_C3BC, func_C3A3_body, 5);

ROUTINE(func_C3BF) {
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C3C1) {
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C3C9) {
    return jmp(func_C4BA);
}

// $C3CC: the second split's nametable and X from line 58, then effect 14 at line $AF.
BODY(func_C3CC_body) {
    switch (entry) {
    case 8: goto l_C3D2;
    case 7: goto l_C3D5;
    case 5: goto l_C3F8;
    case 2: goto l_C3FB;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(split2_nametable);
    asl_a();
l_C3D2:
    asl_a();
    ora_imm(0x20);
l_C3D5:
    sta_abs(PPUADDR);
    lda_zp(split2_scroll_x);
    lsr_a();
    lsr_a();
    lsr_a();
    ora_imm(0xE0);
    sta_abs(PPUADDR);
    lda_zp(split2_scroll_x);
    sta_abs(PPUSCROLL);
    lda_zp(irq_line_latch);
    sta_abs(PPUSCROLL);
    lda_zp(nmi_enable);
    ora_zp(split2_nametable);
    sta_abs(PPUCTRL);
    lda_imm(0xAE);
    sec();
    sbc_zp(irq_line_latch);
l_C3F8:
    sta_abs(MMC3_IRQ_LATCH);
l_C3FB:
    lda_abs(irq_handler_table_lo + 14);
    sta_zp(irq_vector);  // $C3FE
    lda_abs(irq_handler_table_hi + 14);  // $C400
    sta_zp(irq_vector + 1);  // $C403
    return jmp(func_C4BD);  // $C405
}
ENTRY(func_C3CC, func_C3CC_body, 0);
ENTRY(func_C3D2, func_C3CC_body, 8);
ENTRY(func_C3D5, func_C3CC_body, 7);
ENTRY(func_C3F8, func_C3CC_body, 5);
ENTRY(func_C3FB, func_C3CC_body, 2);

ROUTINE(func_C3FE) {
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 14);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C400) {
    lda_abs(irq_handler_table_hi + 14);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C403) {
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}

ROUTINE(func_C405) {
    return jmp(func_C4BD);
}

// $C408: nametable 0 from line 178; with the menu window open its latch is the distance to
// the window's edge, and an edge on this very line runs the window handler instead.
BODY(func_C408_body) {
    switch (entry) {
    case 7: goto l_C40C;
    case 5: goto l_C411;
    case 9: goto l_C417;
    case 8: goto l_C41F;
    case 1: goto l_C421;
    case 6: goto l_C424;
    case 2: goto l_C426;
    case 3: goto l_C430;
    default: break;
    }
    lda_zp(menu_split);
    if (beq()) goto l_C417;
l_C40C:
    lda_zp(menu_split_line);
    sec();
    sbc_imm(0xB0);
l_C411:
    tax();
    if (bne()) goto l_C417;
    return jmp(func_C152);  // $C414
l_C417:
    lda_abs(PPUSTATUS);
    lda_imm(0x22);
    sta_abs(PPUADDR);
l_C41F:
    lda_imm(0xC0);
l_C421:
    sta_abs(PPUADDR);
l_C424:
    lda_zp(nmi_enable);
l_C426:
    and_imm(0xFC);
    sta_abs(PPUCTRL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
l_C430:
    sta_abs(PPUSCROLL);
    lda_zp(menu_split);
    if (beq()) goto l_C447;
    stx_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 1);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 1);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
l_C447:
    return jmp(func_C4BA);
}
ENTRY(func_C408, func_C408_body, 0);
ENTRY(func_C40C, func_C408_body, 7);
ENTRY(func_C411, func_C408_body, 5);
ENTRY(func_C417, func_C408_body, 9);
ENTRY(func_C41F, func_C408_body, 8);
ENTRY(func_C421, func_C408_body, 1);
ENTRY(func_C424, func_C408_body, 6);
ENTRY(func_C426, func_C408_body, 2);
ENTRY(func_C430, func_C408_body, 3);

ROUTINE(func_C414) {
    return jmp(func_C152);
}

ROUTINE(func_C447) {
    return jmp(func_C4BA);
}

// $C44A: horizontal scroll of the split, then effect 16 49 lines further down.
BODY(func_C44A_body) {
    switch (entry) {
    case 1: goto l_C44D;
    case 2: goto l_C457;
    default: break;
    }
    lda_abs(PPUSTATUS);
l_C44D:
    lda_zp(split_scroll_x);
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
l_C457:
    lda_imm(0x30);
    sta_abs(MMC3_IRQ_LATCH);
    lda_abs(irq_handler_table_lo + 16);
    sta_zp(irq_vector);
    lda_abs(irq_handler_table_hi + 16);
    sta_zp(irq_vector + 1);
    return jmp(func_C4BD);
}
ENTRY(func_C44A, func_C44A_body, 0);
ENTRY(func_C44D, func_C44A_body, 1);
ENTRY(func_C457, func_C44A_body, 2);

// $C469: second split's scroll and nametable with the background tiles switched to CHR
// banks $66/$72 at once; the shadows then ask the next NMI for $78/$7A at the top.
BODY(func_C469_body) {
    switch (entry) {
    case 2: goto l_C478;
    case 1: goto l_C485;
    default: break;
    }
    lda_abs(PPUSTATUS);
    lda_zp(split2_scroll_x);
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
    sta_abs(PPUSCROLL);
    lda_zp(nmi_enable);
l_C478:
    and_imm(0xFC);
    ora_zp(split2_nametable);
    sta_abs(PPUCTRL);
    lda_imm(0x66);
    sta_zp(chr_bank_shadow);
    lda_imm(0x72);
l_C485:
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0xC487, func_FF45)) return;
    lda_zp(bank_select_shadow);
    sta_abs(MMC3_BANK_SELECT);
    lda_imm(0x78);
    sta_zp(chr_bank_shadow);
    lda_imm(0x7A);
    sta_zp(chr_bank_shadow + 1);
    inc_zp(chr_update_flag);
    return jmp(func_C4BA);
}
ENTRY(func_C469, func_C469_body, 0);
ENTRY(func_C478, func_C469_body, 2);
ENTRY(func_C485, func_C469_body, 1);

// $C49C: background tiles switched to CHR banks $66/$72 at once, the shadows kept so that
// the next NMI puts the old banks back; runs on into the exit that stops the interrupt.
BODY(func_C49C_body) {
    switch (entry) {
    case 2: goto l_C49E;
    case 4: goto l_C4A2;
    case 5: goto l_C4A4;
    case 3: goto l_C4A8;
    case 1: goto l_C4AA;
    default: break;
    }
    lda_zp(chr_bank_shadow);
l_C49E:
    pha();
    lda_zp(chr_bank_shadow + 1);
    pha();
l_C4A2:
    lda_imm(0x66);
l_C4A4:
    sta_zp(chr_bank_shadow);
    lda_imm(0x72);
l_C4A8:
    sta_zp(chr_bank_shadow + 1);
l_C4AA:
    if (!jsr(0xC4AA, func_FF45)) return;
    lda_zp(bank_select_shadow);
    sta_abs(MMC3_BANK_SELECT);
    pla();
    sta_zp(chr_bank_shadow + 1);
    pla();
    sta_zp(chr_bank_shadow);
    inc_zp(chr_update_flag);
    // $C4BA
    sta_abs(MMC3_IRQ_DISABLE);
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
    return rti();
}
ENTRY(func_C49C, func_C49C_body, 0);
ENTRY(func_C49E, func_C49C_body, 2);
ENTRY(func_C4A2, func_C49C_body, 4);
ENTRY(func_C4A4, func_C49C_body, 5);
ENTRY(func_C4A8, func_C49C_body, 3);
ENTRY(func_C4AA, func_C49C_body, 1);

// Common exit. $C4BA switches the raster interrupt off until the next NMI enables it (the
// counter keeps counting); $C4BD pulls the IRQ entry's Y, X, A and P and returns from it.
BODY(func_C4BA_body) {
    switch (entry) {
    case 1: goto l_C4BE;
    case 2: goto l_C4C0;
    default: break;
    }
    sta_abs(MMC3_IRQ_DISABLE);
    pla();  // $C4BD
l_C4BE:
    tay();
    pla();
l_C4C0:
    tax();
    pla();
    plp();
    return rti();
}
ENTRY(func_C4BA, func_C4BA_body, 0);
ENTRY(func_C4BE, func_C4BA_body, 1);
ENTRY(func_C4C0, func_C4BA_body, 2);

ROUTINE(func_C4BD) {
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
    return rti();
}

ROUTINE(func_C4C2) {
    plp();
    return rti();
}

ROUTINE(func_C4C3) {
    return rti();
}
