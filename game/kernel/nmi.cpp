// The NMI vector with its handler ($C000) and post-NMI routine ($C121), and the IRQ entry
// ($C143). The handler commits the frame the game has finished (only when it is not busy),
// programs the picture registers, CHR banks and raster IRQ for the coming frame, counts
// the frame and wakes sleeping tasks; its return is redirected into the post-NMI routine,
// which runs the sound service outside the NMI.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/clock.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kPostNmi = 0xC121;
constexpr uint8_t kState = channel_table + task_state;
constexpr uint8_t kTimer = channel_table + task_timer;
}  // namespace

BODY(func_C000_body) {
    switch (entry) {
    case 1: goto l_C001;
    case 2: goto l_C002;
    case 3: goto l_C0AA;
    case 4: goto l_C09D;
    case 5: goto l_C029;
    case 6: goto l_C08E;
    case 7: goto l_C0CD;
    case 8: goto l_C031;
    case 9: goto l_C05D;
    case 10: goto l_C005;
    case 11: goto l_C006;
    case 12: goto l_C0F8;
    case 13: goto l_C0BD;
    case 14: goto l_C0AC;
    case 15: goto l_C0EE;
    case 16: goto l_C0CF;
    case 17: goto l_C120;
    case 18: goto l_C004;
    case 19: goto l_C088;
    case 20: goto l_C023;
    case 21: goto l_C01D;
    case 22: goto l_C015;
    case 23: goto l_C0F0;
    case 24: goto l_C05F;
    case 25: goto l_C04A;
    case 26: goto l_C0C8;
    case 27: goto l_C009;
    case 28: goto l_C0E9;
    case 29: goto l_C112;
    case 30: goto l_C101;
    case 31: goto l_C102;
    case 32: goto l_C0FE;
    case 33: goto l_C0FA;
    case 34: goto l_C0A2;
    case 35: goto l_C0C0;
    case 36: goto l_C0C2;
    case 37: goto l_C100;
    case 38: goto l_C068;
    case 39: goto l_C003;
    case 40: goto l_C0A0;
    case 41: goto l_C0D9;
    case 42: goto l_C042;
    case 43: goto l_C0BB;
    case 44: goto l_C0D1;
    case 45: goto l_C040;
    case 46: goto l_C0DD;
    case 47: goto l_C00D;
    case 48: goto l_C0FF;
    case 49: goto l_C0E0;
    case 50: goto l_C098;
    case 51: goto l_C0B8;
    case 52: goto l_C010;
    case 53: goto l_C103;
    case 54: goto l_C017;
    case 55: goto l_C0A5;
    case 56: goto l_C046;
    case 57: goto l_C085;
    case 58: goto l_C073;
    case 59: goto l_C070;
    case 60: goto l_C07A;
    case 61: goto l_C078;
    case 62: goto l_C077;
    case 63: goto l_C076;
    case 64: goto l_C07C;
    case 65: goto l_C07F;
    case 66: goto l_C048;
    case 67: goto l_C0ED;
    case 68: goto l_C02F;
    case 69: goto l_C05B;
    case 70: goto l_C0E7;
    default: break;
    }
    // Save the interrupted code's registers; no NMI and no picture while the handler runs.
    php();
l_C001:
    pha();
l_C002:
    txa();
l_C003:
    pha();
l_C004:
    tya();
l_C005:
    pha();
l_C006:
    lda_abs(PPUSTATUS);
l_C009:
    lda_zp(nmi_enable);
    and_imm(0x7F);
l_C00D:
    sta_abs(PPUCTRL);
l_C010:
    lda_imm(0x00);
    sta_abs(PPUMASK);
    // A busy frame commits nothing: the previous latches, OAM, VRAM and palette stay.
l_C015:
    lda_zp(frame_busy);
l_C017:
    ora_zp(zp_9a);
    if (bne()) goto l_C088;
    lda_zp(scroll_x);
l_C01D:
    sta_zp(scroll_x_latch);
    lda_zp(scroll_nt);
    sta_zp(scroll_nt_latch);
l_C023:
    lda_zp(screen_mode);
    sta_zp(irq_effect_index);
    // While the weapon menu's split is open the menu sets irq_line_latch itself.
    lda_zp(menu_split);
l_C029:
    if (bne()) goto l_C02F;
    lda_zp(irq_scanline);
    sta_zp(irq_line_latch);
l_C02F:
    lda_imm(0x00);
l_C031:
    sta_abs(OAMADDR);
    lda_imm(0x02);
    sta_abs(OAMDMA);
    lda_zp(ppu_update_flag);
    if (beq()) goto l_C040;
    if (!jsr(0xC03D, func_C4F8)) return;
    // Column records: the same list once more with VRAM increment 32.
l_C040:
    lda_zp(ppu_column_flag);
l_C042:
    if (beq()) goto l_C05B;
    lda_zp(nmi_enable);
l_C046:
    and_imm(0x7F);
l_C048:
    ora_imm(0x04);
l_C04A:
    sta_abs(PPUCTRL);
    ldx_imm(0x00);
    stx_zp(ppu_column_flag);
    if (!jsr(0xC051, func_C4FC)) return;
    lda_zp(nmi_enable);
    and_imm(0x7F);
    sta_abs(PPUCTRL);
    // Palette upload; the PPU address is left at $0000.
l_C05B:
    lda_zp(palette_upload_flag);
l_C05D:
    if (beq()) goto l_C088;
l_C05F:
    lda_imm(0x00);
    sta_zp(palette_upload_flag);
    lda_abs(PPUSTATUS);
    ldy_imm(0x3F);
l_C068:
    sty_abs(PPUADDR);
    ldx_imm(0x00);
    stx_abs(PPUADDR);
l_C070:
    lda_absx(palette_buffer);
l_C073:
    sta_abs(PPUDATA);
l_C076:
    inx();
    // X & $1F is 0 once all 32 bytes are out, which leaves A = 0 for the address writes.
l_C077:
    txa();
l_C078:
    and_imm(0x1F);
l_C07A:
    if (bne_back()) goto l_C070;
l_C07C:
    sty_abs(PPUADDR);
l_C07F:
    sta_abs(PPUADDR);
    sta_abs(PPUADDR);
l_C085:
    sta_abs(PPUADDR);
    // Scroll: raster effect 2 starts the frame at its own horizontal scroll.
l_C088:
    lda_zp(irq_effect_index);
    cmp_imm(0x02);
    if (bne()) goto l_C09D;
l_C08E:
    lda_abs(PPUSTATUS);
    lda_zp(nmi_split_scroll_x);
    sta_abs(PPUSCROLL);
    lda_imm(0x00);
l_C098:
    sta_abs(PPUSCROLL);
    if (beq()) goto l_C0AA;  // A = 0: always taken from above
l_C09D:
    lda_abs(PPUSTATUS);
l_C0A0:
    lda_zp(scroll_x_latch);
l_C0A2:
    sta_abs(PPUSCROLL);
l_C0A5:
    lda_zp(scroll_y);
    sta_abs(PPUSCROLL);
    // Picture on again with the committed name table; NMI back on as the game wants it.
l_C0AA:
    lda_zp(ppumask_shadow);
l_C0AC:
    sta_abs(PPUMASK);
    lda_zp(scroll_nt_latch);
    and_imm(0x03);
    ora_zp(nmi_enable);
    sta_abs(PPUCTRL);
l_C0B8:
    if (!jsr(0xC0B8, func_FF41)) return;
l_C0BB:
    lda_zp(bank_select_shadow);
l_C0BD:
    sta_abs(MMC3_BANK_SELECT);
    // MMC3 IRQ: latch and reload the line, then $E000 (off) or $E001 (on) by irq_enable.
l_C0C0:
    lda_zp(irq_line_latch);
l_C0C2:
    sta_abs(MMC3_IRQ_LATCH);
    sta_abs(MMC3_IRQ_RELOAD);
l_C0C8:
    ldx_zp(irq_enable);
    sta_absx(MMC3_IRQ_DISABLE);
    // Z still tells irq_enable: the store leaves the flags alone.
l_C0CD:
    if (beq()) goto l_C0E7;
    // The frame's raster handler; handler 1 when the menu split is at or above the line.
l_C0CF:
    ldx_zp(irq_effect_index);
l_C0D1:
    lda_zp(menu_split);
    if (beq()) goto l_C0DD;
    lda_zp(irq_line_latch);
    cmp_zp(menu_split_line);
l_C0D9:
    if (bcc()) goto l_C0DD;
    ldx_imm(0x01);
l_C0DD:
    lda_absx(irq_handler_table_lo);
l_C0E0:
    sta_zp(irq_vector);
    lda_absx(irq_handler_table_hi);
    sta_zp(irq_vector + 1);
    // Count the frame and tell the scheduler to rescan; X = $FF + 1 starts the channel walk.
l_C0E7:
    inc_zp(nmi_counter);
l_C0E9:
    ldx_imm(0xFF);
    stx_zp(sched_rescan);
l_C0ED:
    inx();
l_C0EE:
    ldy_imm(0x04);
    // Sleeping channels count down; a timer reaching 0 makes the channel ready.
l_C0F0:
    lda_zpx(kState);
    cmp_imm(0x01);
    if (bne()) goto l_C0FE;
    dec_zpx(kTimer);
l_C0F8:
    if (bne()) goto l_C0FE;
l_C0FA:
    lda_imm(0x04);
    sta_zpx(kState);
l_C0FE:
    inx();
l_C0FF:
    inx();
l_C100:
    inx();
l_C101:
    inx();
l_C102:
    dey();
l_C103:
    if (bne_back()) goto l_C0F0;
    // Return into the post-NMI routine: above Y, X, A and P lies the interrupt frame.
    tsx();
    lda_absx(0x0106);
    sta_zp(nmi_return_addr);
    lda_absx(0x0107);
    sta_zp(nmi_return_addr + 1);
    lda_imm(static_cast<uint8_t>(kPostNmi));
l_C112:
    sta_absx(0x0106);
    lda_imm(static_cast<uint8_t>(kPostNmi >> 8));
    sta_absx(0x0107);
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
l_C120:
    return rti();
}
ENTRY(func_C000, func_C000_body, 0);
ENTRY(func_C001, func_C000_body, 1);
ENTRY(func_C002, func_C000_body, 2);
ENTRY(func_C003, func_C000_body, 39);
ENTRY(func_C004, func_C000_body, 18);
ENTRY(func_C005, func_C000_body, 10);
ENTRY(func_C006, func_C000_body, 11);
ENTRY(func_C009, func_C000_body, 27);
ENTRY(func_C00D, func_C000_body, 47);
ENTRY(func_C010, func_C000_body, 52);
ENTRY(func_C015, func_C000_body, 22);
ENTRY(func_C017, func_C000_body, 54);
ENTRY(func_C01D, func_C000_body, 21);
ENTRY(func_C023, func_C000_body, 20);
ENTRY(func_C029, func_C000_body, 5);
ENTRY(func_C02F, func_C000_body, 68);
ENTRY(func_C031, func_C000_body, 8);
ENTRY(func_C040, func_C000_body, 45);
ENTRY(func_C042, func_C000_body, 42);
ENTRY(func_C046, func_C000_body, 56);
ENTRY(func_C048, func_C000_body, 66);
ENTRY(func_C04A, func_C000_body, 25);
ENTRY(func_C05B, func_C000_body, 69);
ENTRY(func_C05D, func_C000_body, 9);
ENTRY(func_C05F, func_C000_body, 24);
ENTRY(func_C068, func_C000_body, 38);
ENTRY(func_C070, func_C000_body, 59);
ENTRY(func_C073, func_C000_body, 58);
ENTRY(func_C076, func_C000_body, 63);
ENTRY(func_C077, func_C000_body, 62);
ENTRY(func_C078, func_C000_body, 61);
ENTRY(func_C07A, func_C000_body, 60);
ENTRY(func_C07C, func_C000_body, 64);
ENTRY(func_C07F, func_C000_body, 65);
ENTRY(func_C085, func_C000_body, 57);
ENTRY(func_C088, func_C000_body, 19);
ENTRY(func_C08E, func_C000_body, 6);
ENTRY(func_C098, func_C000_body, 50);
ENTRY(func_C09D, func_C000_body, 4);
ENTRY(func_C0A0, func_C000_body, 40);
ENTRY(func_C0A2, func_C000_body, 34);
ENTRY(func_C0A5, func_C000_body, 55);
ENTRY(func_C0AA, func_C000_body, 3);
ENTRY(func_C0AC, func_C000_body, 14);
ENTRY(func_C0B8, func_C000_body, 51);
ENTRY(func_C0BB, func_C000_body, 43);
ENTRY(func_C0BD, func_C000_body, 13);
ENTRY(func_C0C0, func_C000_body, 35);
ENTRY(func_C0C2, func_C000_body, 36);
ENTRY(func_C0C8, func_C000_body, 26);
ENTRY(func_C0CD, func_C000_body, 7);
ENTRY(func_C0CF, func_C000_body, 16);
ENTRY(func_C0D1, func_C000_body, 44);
ENTRY(func_C0D9, func_C000_body, 41);
ENTRY(func_C0DD, func_C000_body, 46);
ENTRY(func_C0E0, func_C000_body, 49);
ENTRY(func_C0E7, func_C000_body, 70);
ENTRY(func_C0E9, func_C000_body, 28);
ENTRY(func_C0ED, func_C000_body, 67);
ENTRY(func_C0EE, func_C000_body, 15);
ENTRY(func_C0F0, func_C000_body, 23);
ENTRY(func_C0F8, func_C000_body, 12);
ENTRY(func_C0FA, func_C000_body, 33);
ENTRY(func_C0FE, func_C000_body, 32);
ENTRY(func_C0FF, func_C000_body, 48);
ENTRY(func_C100, func_C000_body, 37);
ENTRY(func_C101, func_C000_body, 30);
ENTRY(func_C102, func_C000_body, 31);
ENTRY(func_C103, func_C000_body, 53);
ENTRY(func_C112, func_C000_body, 29);

// The handler's closing RTI alone.
ROUTINE(func_C120) {
    return rti();
}

// $C121: post-NMI routine. Builds a return address to the interrupted instruction under
// the saved registers, runs the sound service and returns with every register restored.
BODY(func_C121_body) {
    switch (entry) {
    case 1: goto l_C140;
    case 2: goto l_C141;
    case 3: goto l_C123;
    case 4: goto l_C126;
    default: break;
    }
    php();
    php();
l_C123:
    php();
    pha();
    txa();
l_C126:
    pha();
    tya();
    pha();
    tsx();
    lda_zp(nmi_return_addr);
    sec();
    sbc_imm(0x01);
    sta_absx(0x0105);
    lda_zp(nmi_return_addr + 1);
    sbc_imm(0x00);
    sta_absx(0x0106);
    if (!jsr(0xC139, func_FF90)) return;
    pla();
    tay();
    pla();
    tax();
l_C140:
    pla();
l_C141:
    plp();
    return rts();
}
ENTRY(func_C121, func_C121_body, 0);
ENTRY(func_C123, func_C121_body, 3);
ENTRY(func_C126, func_C121_body, 4);

ROUTINE(func_C140) {
    pla();
    plp();
    return rts();
}
ROUTINE(func_C141) {
    plp();
    return rts();
}

// $C143: IRQ entry. Acknowledges and re-enables the MMC3 interrupt, then jumps to the
// raster handler the NMI chose; the handler restores the registers and returns with RTI.
BODY(func_C143_body) {
    switch (entry) {
    case 1: goto l_C146;
    default: break;
    }
    php();
    pha();
    txa();
l_C146:
    pha();
    tya();
    pha();
    sta_abs(MMC3_IRQ_DISABLE);
    sta_abs(MMC3_IRQ_ENABLE);
    return jmp_ind(irq_vector);  // a raster handler, which leaves by RTI; reaches: nothing that waits
}
ENTRY(func_C143, func_C143_body, 0);
ENTRY(func_C146, func_C143_body, 1);

// ---- vectors ----------------------------------------------------------------------------

// The NMI as the CPU takes it: interrupt frame, handler, then the post-NMI routine the
// handler's RTI went to, in the window where a vblank that falls due is only counted.
void func_NMI() {
    cpu_push_interrupt_frame();
    g_rti_target = 0;
    kit_run(func_C000);
    if (g_rti_target == 0) return;
    runtime_begin_post_nmi();
    kit_run_addr(g_rti_target);
    runtime_end_post_nmi();
}

void func_IRQ() {
    RoutineScope kit_routine_scope_("func_C143");
    func_C143_body(0);
}
