// Phase progression and password display (8 KB bank 24 at $8000, $9581-$970A): after a
// cleared stage, either the password of the game state (some position of the phase still
// open) or the finished grid with the phase advanced (0 -> 9 -> $12); both end on the
// stage-select grid.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kMenuSpritePalettes = 0x9C23;      // 16 bytes
constexpr uint16_t kGridBgPalettes = 0x9C33;          // 16 bytes
constexpr uint16_t kPasswordBgPalettes = 0x9C43;      // 16 bytes
constexpr uint16_t kSecondPhaseBgPalettes = 0x9D36;   // 16 bytes
// Screens of bank 19.
constexpr uint8_t kScreenGrid = 1;
constexpr uint8_t kScreenPassword = 2;
constexpr uint8_t kScreenGridSide = 4;
constexpr uint8_t kScreenBank = 0x13;
constexpr uint8_t kBank3 = 0x03;
constexpr uint8_t kAllCleared = 0xFF;
constexpr uint8_t kSecondPhase = 0x09;
constexpr uint8_t kFinalPhase = 0x12;
}  // namespace

// $9581: phase logic. progress_count not $FF: the password display ($968C). Otherwise the
// grid is drawn and faded in, the phase advances and the grid loop starts at the centre
// ($9681). Never returns to its caller by itself.
// Entry 1 ($9681): the cursor on the centre and the grid loop.
BODY(func_9581_b12_body) {
    switch (entry) {
    case 1: goto l_9681;
    case 0x958D: goto l_958D;
    case 0x9598: goto l_9598;
    case 0x95BA: goto l_95BA;
    case 0x95C5: goto l_95C5;
    case 0x95D1: goto l_95D1;
    case 0x95D9: goto l_95D9;
    case 0x95EC: goto l_95EC;
    case 0x9617: goto l_9617;
    case 0x9621: goto l_9621;
    case 0x962C: goto l_962C;
    case 0x962F: goto l_962F;
    case 0x9642: goto l_9642;
    case 0x9645: goto l_9645;
    case 0x9650: goto l_9650;
    case 0x967C: goto l_967C;
    case 0x9681: goto l_9681;
    default: break;
    }
    lda_zp(progress_count);
    cmp_imm(kAllCleared);
    if (beq()) goto l_958A;
    return jmp(func_968C_b12);
l_958A:
    if (!jsr(0x958A, func_C752)) return;
l_958D:
    lda_imm(0x04);
    sta_abs(oam_index);  // absolute form
    if (!jsr(0x9592, func_C5E9)) return;
    jsr_task(0x9595, func_FF21);
l_9598:
    if (!jsr(0x9598, func_9936_b12)) return;
    lda_imm(0x10);
    if (!jsr(0x959D, func_F898)) return;
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x95A4, func_FF6B)) return;
    // the grid into name table $2000
    lda_imm(kScreenGrid);
    if (!jsr(0x95A9, func_E8B4)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
l_95B0:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x95B4, func_EF8C)) return;
    jsr_task(0x95B7, func_FF21);
l_95BA:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_95B0;
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x95C2, func_995C_b12)) return;
l_95C5:
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldx_imm(0x03);
    if (!jsr(0x95CB, func_939E_b12)) return;
    jsr_task(0x95CE, func_FF21);
l_95D1:
    ldx_imm(0x04);
    if (!jsr(0x95D3, func_939E_b12)) return;
    jsr_task(0x95D6, func_FF21);
l_95D9:
    // the screen beside it into name table $2400
    lda_imm(kScreenGridSide);
    if (!jsr(0x95DB, func_E8B4)) return;
    lda_imm(0x00);
    sta_zp(screen_draw_done);
l_95E2:
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x95E6, func_EF8C)) return;
    jsr_task(0x95E9, func_FF21);
l_95EC:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_95E2;
    lda_imm(0x7C);
    sta_zp(chr_bank_shadow);
    lda_imm(0x7E);
    sta_zp(chr_bank_shadow + 1);
    lda_imm(0x36);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x34);
    sta_zp(chr_bank_shadow + 5);
    if (!jsr(0x9600, func_FF3C)) return;
    ldx_imm(0x0F);
l_9605:
    lda_absx(kGridBgPalettes);
    sta_absx(palette_base);
    lda_absx(kMenuSpritePalettes);
    sta_absx(palette_base + 0x10);
    dex();
    if (bpl_back()) goto l_9605;
    jsr_task(0x9614, func_FF21);
l_9617:
    if (!jsr(0x9617, func_99FA_b12)) return;
    // the fade in uploads the palettes itself
    lda_imm(0x00);
    sta_zp(palette_upload_flag);
    jsr_task(0x961E, func_FF21);
l_9621:
    lda_imm(0x58);
    sta_zp(irq_scanline);
    lda_imm(0x07);
    sta_zp(screen_mode);
    jsr_task(0x9629, func_FF21);
l_962C:
    if (!jsr(0x962C, func_C74C)) return;
l_962F:
    lda_zp(progress_flags);
    if (beq()) goto l_964B;
    // second phase done: the final phase opens the centre
    lda_imm(kFinalPhase);
    sta_zp(progress_flags);
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldy_imm(0x00);
    ldx_imm(0x19);
    if (!jsr(0x963F, func_970B_b12)) return;
l_9642:
    if (!jsr(0x9642, func_97EC_b12)) return;
l_9645:
    if (!jsr(0x9645, func_9A87_b12)) return;
    jmp_label();
    goto l_9681;
l_964B:
    // first phase done: the finished grid shows for 240 frames before the second phase's
    // frames and corners appear one position at a time
    ldx_imm(0xF0);
    if (!jsr_addr(0x964D, 0xFF1A)) return;
l_9650:
    lda_imm(0x3A);
    sta_zp(progress_count);
    lda_imm(kSecondPhase);
    sta_zp(progress_flags);
    lda_imm(0x74);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0x965C, func_FF3C)) return;
    ldx_imm(0x0F);
l_9661:
    lda_absx(kSecondPhaseBgPalettes);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_9661;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldy_imm(0x01);
    ldx_imm(0x19);
    if (!jsr(0x9679, func_970B_b12)) return;
l_967C:
    ldx_imm(0x19);
    if (!jsr(0x967E, func_9762_b12)) return;
l_9681:
    // grid cursor on the centre position, then the grid loop
    lda_imm(0x01);
    sta_zp(tmp_12);
    lda_imm(0x03);
    sta_zp(tmp_13);
    return jmp(func_9258_b12);
}
ENTRY(func_9581_b12, func_9581_b12_body, 0);
// $9681: grid cursor on the centre position, then the grid loop at $9258.
ENTRY(func_9681_b12, func_9581_b12_body, 1);
RESUME(func_9581_b12_body, 0x958D);
RESUME(func_9581_b12_body, 0x9598);
RESUME(func_9581_b12_body, 0x95BA);
RESUME(func_9581_b12_body, 0x95C5);
RESUME(func_9581_b12_body, 0x95D1);
RESUME(func_9581_b12_body, 0x95D9);
RESUME(func_9581_b12_body, 0x95EC);
RESUME(func_9581_b12_body, 0x9617);
RESUME(func_9581_b12_body, 0x9621);
RESUME(func_9581_b12_body, 0x962C);
RESUME(func_9581_b12_body, 0x962F);
RESUME(func_9581_b12_body, 0x9642);
RESUME(func_9581_b12_body, 0x9645);
RESUME(func_9581_b12_body, 0x9650);
RESUME(func_9581_b12_body, 0x967C);
RESUME(func_9581_b12_body, 0x9681);

// $968C: password display: screen 2 with the password grid of the game state, then on A
// or Start the way to the stage-select grid through $9212.
BODY(func_968C_b12_body) {
    switch (entry) {
    case 0x968F: goto l_968F;
    case 0x969A: goto l_969A;
    case 0x96B7: goto l_96B7;
    case 0x96EB: goto l_96EB;
    case 0x96F8: goto l_96F8;
    case 0x9704: goto l_9704;
    default: break;
    }
    (void)entry;
    if (!jsr(0x968C, func_C752)) return;
l_968F:
    lda_imm(0x04);
    sta_abs(oam_index);  // absolute form
    if (!jsr(0x9694, func_C5E9)) return;
    jsr_task(0x9697, func_FF21);
l_969A:
    if (!jsr(0x969A, func_9936_b12)) return;
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x96A1, func_FF6B)) return;
    lda_imm(0x01);
    sta_zp(scroll_nt);
    lda_imm(kScreenPassword);
    if (!jsr(0x96AA, func_E8B4)) return;
l_96AD:
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x96B1, func_EF8C)) return;
    jsr_task(0x96B4, func_FF21);
l_96B7:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_96AD;
    lda_imm(0x7C);
    sta_zp(chr_bank_shadow);
    lda_imm(0x76);
    sta_zp(chr_bank_shadow + 1);
    lda_imm(0x36);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x34);
    sta_zp(chr_bank_shadow + 5);
    if (!jsr(0x96CB, func_FF3C)) return;
    ldx_imm(0x0F);
l_96D0:
    lda_absx(kPasswordBgPalettes);
    sta_absx(palette_base);
    lda_absx(kMenuSpritePalettes);
    sta_absx(palette_base + 0x10);
    dex();
    if (bpl_back()) goto l_96D0;
    lda_imm(0x04);
    sta_zp(tmp_10);
    ldx_imm(0x12);
    if (!jsr(0x96E5, func_939E_b12)) return;
    jsr_task(0x96E8, func_FF21);
l_96EB:
    lda_imm(kBank3);
    sta_zp(prg_r7);
    if (!jsr(0x96EF, func_FF6B)) return;
    if (!jsr(0x96F2, func_A8DD_b1)) return;
    if (!jsr(0x96F5, func_C74C)) return;
l_96F8:
    lda_zp(joy1_pressed);
    and_imm(0x90);
    if (beq()) goto l_9701;
    return jmp(func_9212_b12);
l_9701:
    jsr_task(0x9701, func_FF21);
l_9704:
    jmp_label();
    goto l_96F8;
}
ENTRY(func_968C_b12, func_968C_b12_body, 0);
RESUME(func_968C_b12_body, 0x968F);
RESUME(func_968C_b12_body, 0x969A);
RESUME(func_968C_b12_body, 0x96B7);
RESUME(func_968C_b12_body, 0x96EB);
RESUME(func_968C_b12_body, 0x96F8);
RESUME(func_968C_b12_body, 0x9704);
