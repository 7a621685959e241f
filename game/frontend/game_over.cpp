// Game-over screen (8 KB bank 24 at $8000, $985D-$9935): the password of the game
// state, then a two-item choice; both items refill the owned weapons and set two lives.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kPasswordScreenBgPalettes = 0x9C43;  // 16 bytes
constexpr uint16_t kMenuSpritePalettes = 0x9C23;        // 16 bytes
constexpr uint8_t kScreenGameOver = 2;                  // screen of bank 19
constexpr uint8_t kCursorLowerY = 0xC7;
}  // namespace

// $985D: game-over screen. Returns with lives = 2 (lower item, or upper item after the
// stage-select grid); jumps to $9ABC in the final phase, or leaves through bank 3's $A879
// on the upper item from stage $0C on.
BODY(func_985D_b12_body) {
    switch (entry) {
    case 0x9860: goto l_9860;
    case 0x986B: goto l_986B;
    case 0x988A: goto l_988A;
    case 0x98B5: goto l_98B5;
    case 0x98D3: goto l_98D3;
    case 0x98D6: goto l_98D6;
    case 0x98DC: goto l_98DC;
    case 0x98FA: goto l_98FA;
    case 0x9924: goto l_9924;
    default: break;
    }
    (void)entry;
    if (!jsr(0x985D, func_C752)) return;
l_9860:
    lda_imm(0x04);
    sta_abs(oam_index);  // absolute form
    if (!jsr(0x9865, func_C5E9)) return;
    jsr_task(0x9868, func_FF21);
l_986B:
    lda_imm(0x0E);
    if (!jsr(0x986D, func_F898)) return;
    if (!jsr(0x9870, func_9936_b12)) return;
    lda_imm(0x01);
    sta_zp(scroll_nt);
    lda_imm(0x00);
    sta_zp(scroll_y);
    lda_imm(kScreenGameOver);
    if (!jsr(0x987D, func_E8B4)) return;
l_9880:
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x9884, func_EF8C)) return;
    jsr_task(0x9887, func_FF21);
l_988A:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_9880;
    lda_imm(0x7C);
    sta_zp(chr_bank_shadow);
    lda_imm(0x76);
    sta_zp(chr_bank_shadow + 1);
    lda_imm(0x36);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x34);
    sta_zp(chr_bank_shadow + 5);
    if (!jsr(0x989E, func_FF3C)) return;
    ldx_imm(0x0F);
l_98A3:
    lda_absx(kPasswordScreenBgPalettes);
    sta_absx(palette_base);
    lda_absx(kMenuSpritePalettes);
    sta_absx(palette_base + 0x10);
    dex();
    if (bpl_back()) goto l_98A3;
    jsr_task(0x98B2, func_FF21);
l_98B5:
    lda_imm(0x04);
    sta_zp(tmp_10);
    ldx_imm(0x01);
    if (!jsr(0x98BB, func_939E_b12)) return;
    lda_imm(0x58);
    sta_zp(irq_scanline);
    lda_imm(0x07);
    sta_zp(screen_mode);
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0x98CA, func_FF6B)) return;
    if (!jsr(0x98CD, func_A8DD_b1)) return;
    jsr_task(0x98D0, func_FF21);
l_98D3:
    if (!jsr(0x98D3, func_C74C)) return;
l_98D6:
    // 120 frames, the count kept on the stack across each wait
    lda_imm(0x78);
l_98D8:
    pha();
    jsr_task(0x98D9, func_FF21);
l_98DC:
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_98D8;
    lda_imm(0x04);
    sta_zp(tmp_10);
    ldx_imm(0x02);
    if (!jsr(0x98E8, func_939E_b12)) return;
    if (!jsr(0x98EB, func_93E9_b12)) return;
l_98EE:
    if (!jsr(0x98EE, func_93FE_b12)) return;
    lda_zp(joy1_pressed);
    and_imm(0x10);
    if (bne()) goto l_98FD;
    jsr_task(0x98F7, func_FF21);
l_98FA:
    jmp_label();
    goto l_98EE;
l_98FD:
    // every owned weapon (bit 7) full again
    ldx_imm(0x0B);
l_98FF:
    lda_zpx(weapon_energy);
    if (bpl()) goto l_9907;
    lda_imm(0x9C);
    sta_zpx(weapon_energy);
l_9907:
    dex();
    if (bpl_back()) goto l_98FF;
    lda_abs(oam_buffer);
    cmp_imm(kCursorLowerY);
    if (beq()) goto l_9924;
    lda_zp(stage);
    cmp_imm(0x0C);
    if (bcc()) goto l_9921;
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0x991B, func_FF6B)) return;
    return jmp(func_A879_b1);
l_9921:
    if (!jsr(0x9921, func_9212_b12)) return;
l_9924:
    lda_imm(0x02);
    sta_zp(lives);
    lda_zp(progress_flags);
    cmp_imm(0x12);
    if (bne()) goto l_9931;
    return jmp(func_9ABC_b12);
l_9931:
    return rts();
}
ENTRY(func_985D_b12, func_985D_b12_body, 0);
RESUME(func_985D_b12_body, 0x9860);
RESUME(func_985D_b12_body, 0x986B);
RESUME(func_985D_b12_body, 0x988A);
RESUME(func_985D_b12_body, 0x98B5);
RESUME(func_985D_b12_body, 0x98D3);
RESUME(func_985D_b12_body, 0x98D6);
RESUME(func_985D_b12_body, 0x98DC);
RESUME(func_985D_b12_body, 0x98FA);
RESUME(func_985D_b12_body, 0x9924);
