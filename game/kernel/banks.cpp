// Bank switching and CHR bank shadows ($FF3C-$FFCE).
// Bank switching: the wanted 8 KB PRG banks live in prg_r6/prg_r7 and $FF6B programs the
// MMC3 from them. Every register write is preceded by its shadow so that an NMI landing
// between two writes restores the bank-select register the interrupted code chose. The
// per-frame sound service is put off while a switch runs; $FF6B runs it when it ends.
// The CHR banks are kept in six shadow bytes that the NMI applies on request.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kDriverUpdate = 0x8000;   // sound driver, 8 KB bank 22 at $8000
constexpr uint16_t kDriverRequest = 0x8003;
constexpr uint8_t kEmptySlot = 0x88;
}  // namespace

// $FF6B: R6 := prg_r6, R7 := prg_r7, then the put-off sound service if one is pending.
// The body also holds the service's code, so a deferred service ends in the JMP $FF6B.
BODY(func_FF6B_body) {
    switch (entry) {
    case 15: goto l_FF6F;
    case 13: goto l_FF71;
    case 26: goto l_FF74;
    case 29: goto l_FF76;
    case 20: goto l_FF7B;
    case 17: goto l_FF7D;
    case 8: goto l_FF7F;
    case 28: goto l_FF82;
    case 3: goto l_FF86;
    case 16: goto l_FF8B;
    case 5: goto l_FF8D;
    case 18: goto l_FF96;
    case 30: goto l_FF99;
    case 19: goto l_FF9B;
    case 12: goto l_FF9E;
    case 11: goto l_FFA0;
    case 2: goto l_FFA3;
    case 1: goto l_FFA5;
    case 4: goto l_FFAA;
    case 10: goto l_FFAE;
    case 6: goto l_FFB0;
    case 7: goto l_FFB1;
    case 27: goto l_FFB5;
    case 24: goto l_FFB6;
    case 22: goto l_FFB7;
    case 21: goto l_FFB9;
    case 9: goto l_FFBB;
    case 23: goto l_FFBF;
    case 25: goto l_FFC5;
    case 14: goto l_FFC9;
    default: break;
    }
    inc_zp(bank_switching);
    lda_imm(6);
l_FF6F:
    sta_zp(bank_select_shadow);
l_FF71:
    sta_abs(MMC3_BANK_SELECT);
l_FF74:
    lda_zp(prg_r6);
l_FF76:
    sta_zp(prg_r6_applied);
    sta_abs(MMC3_BANK_DATA);
l_FF7B:
    lda_imm(7);
l_FF7D:
    sta_zp(bank_select_shadow);
l_FF7F:
    sta_abs(MMC3_BANK_SELECT);
l_FF82:
    lda_zp(prg_r7);
    sta_zp(prg_r7_applied);
l_FF86:
    sta_abs(MMC3_BANK_DATA);
    dec_zp(bank_switching);
l_FF8B:
    lda_zp(sound_pending);
l_FF8D:
    if (bne()) goto l_FF90;
    return rts();
l_FF90:
    // The sound service ($FF90), reached with a service pending.
    lda_zp(bank_switching);
    if (bne()) goto l_FFCC;
    lda_imm(6);
l_FF96:
    sta_abs(MMC3_BANK_SELECT);
l_FF99:
    lda_imm(0x16);
l_FF9B:
    sta_abs(MMC3_BANK_DATA);
l_FF9E:
    lda_imm(7);
l_FFA0:
    sta_abs(MMC3_BANK_SELECT);
l_FFA3:
    lda_imm(0x17);
l_FFA5:
    sta_abs(MMC3_BANK_DATA);
l_FFA8:
    ldx_zp(sound_queue_read);
l_FFAA:
    lda_zpx(sound_queue);
    cmp_imm(kEmptySlot);
l_FFAE:
    if (beq()) goto l_FFC2;
l_FFB0:
    pha();
l_FFB1:
    lda_imm(kEmptySlot);
    sta_zpx(sound_queue);
l_FFB5:
    inx();
l_FFB6:
    txa();
l_FFB7:
    and_imm(7);
l_FFB9:
    sta_zp(sound_queue_read);
l_FFBB:
    pla();
    if (!jsr_addr(0xFFBC, kDriverRequest)) return;  // reaches: func_8003_b11
l_FFBF:
    jmp_label();
    goto l_FFA8;
l_FFC2:
    if (!jsr_addr(0xFFC2, kDriverUpdate)) return;  // reaches: func_8000_b11
l_FFC5:
    lda_imm(0);
    sta_zp(sound_pending);
l_FFC9:
    return jmp(func_FF6B);
l_FFCC:
    inc_zp(sound_pending);
    return rts();
}
ENTRY(func_FF6B, func_FF6B_body, 0);
ENTRY(func_FF6F, func_FF6B_body, 15);
ENTRY(func_FF71, func_FF6B_body, 13);
ENTRY(func_FF74, func_FF6B_body, 26);
ENTRY(func_FF76, func_FF6B_body, 29);
ENTRY(func_FF7B, func_FF6B_body, 20);
ENTRY(func_FF7D, func_FF6B_body, 17);
ENTRY(func_FF7F, func_FF6B_body, 8);
ENTRY(func_FF82, func_FF6B_body, 28);
ENTRY(func_FF86, func_FF6B_body, 3);
ENTRY(func_FF8B, func_FF6B_body, 16);
ENTRY(func_FF8D, func_FF6B_body, 5);
ENTRY(func_FF96, func_FF6B_body, 18);
ENTRY(func_FF99, func_FF6B_body, 30);
ENTRY(func_FF9B, func_FF6B_body, 19);
ENTRY(func_FF9E, func_FF6B_body, 12);
ENTRY(func_FFA0, func_FF6B_body, 11);
ENTRY(func_FFA3, func_FF6B_body, 2);
ENTRY(func_FFA5, func_FF6B_body, 1);
ENTRY(func_FFAA, func_FF6B_body, 4);
ENTRY(func_FFAE, func_FF6B_body, 10);
ENTRY(func_FFB0, func_FF6B_body, 6);
ENTRY(func_FFB1, func_FF6B_body, 7);
ENTRY(func_FFB5, func_FF6B_body, 27);
ENTRY(func_FFB6, func_FF6B_body, 24);
ENTRY(func_FFB7, func_FF6B_body, 22);
ENTRY(func_FFB9, func_FF6B_body, 21);
ENTRY(func_FFBB, func_FF6B_body, 9);
ENTRY(func_FFBF, func_FF6B_body, 23);
ENTRY(func_FFC5, func_FF6B_body, 25);
ENTRY(func_FFC9, func_FF6B_body, 14);

// $FF3C: ask the next NMI to apply the CHR bank shadows.
ROUTINE(func_FF3C) {
    lda_imm(0xFF);
    sta_zp(chr_update_flag);
    return rts();
}

// $FF40: the RTS that ends $FF3C.
ROUTINE(func_FF40) {
    return rts();
}

// $FF41: when chr_update_flag is set, clear it and write the six CHR banks R0-R5.
// Leaves X = 6 and the bank-select register at 5; callers restore it from its shadow.
BODY(func_FF41_body) {
    switch (entry) {
    case 7: goto l_FF43;
    case 6: goto l_FF47;
    case 1: goto l_FF49;
    case 2: goto l_FF4C;
    case 3: goto l_FF51;
    case 4: goto l_FF52;
    case 5: goto l_FF54;
    default: break;
    }
    lda_zp(chr_update_flag);
l_FF43:
    if (beq()) goto l_FF56;
    ldx_imm(0);
l_FF47:
    stx_zp(chr_update_flag);
l_FF49:
    stx_abs(MMC3_BANK_SELECT);
l_FF4C:
    lda_zpx(chr_bank_shadow);
    sta_abs(MMC3_BANK_DATA);
l_FF51:
    inx();
l_FF52:
    cpx_imm(6);
l_FF54:
    if (bne_back()) goto l_FF49;
l_FF56:
    return rts();
}
ENTRY(func_FF41, func_FF41_body, 0);
ENTRY(func_FF43, func_FF41_body, 7);
ENTRY(func_FF47, func_FF41_body, 6);
ENTRY(func_FF49, func_FF41_body, 1);
ENTRY(func_FF4C, func_FF41_body, 2);
ENTRY(func_FF51, func_FF41_body, 3);
ENTRY(func_FF52, func_FF41_body, 4);
ENTRY(func_FF54, func_FF41_body, 5);

// $FF45: clear chr_update_flag and write the six CHR banks at once (mid-frame changes).
ROUTINE(func_FF45) {
    ldx_imm(0);
    stx_zp(chr_update_flag);
l_FF49:
    stx_abs(MMC3_BANK_SELECT);
    lda_zpx(chr_bank_shadow);
    sta_abs(MMC3_BANK_DATA);
    inx();
    cpx_imm(6);
    if (bne_back()) goto l_FF49;
    return rts();
}

// $FF56: the RTS that ends $FF41.
ROUTINE(func_FF56) {
    return rts();
}
