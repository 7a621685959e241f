// Weapon award screen (8 KB bank 2, run at $A000 with prg_r7 = 2; names $8000 and $815B-$818D):
// after a boss, the window opens on the awarded weapon's page, its meter fills one unit every
// fourth frame with a sound per unit, and the window closes again. The bank runs $2000 above
// its names; labels and JSR sites below are name-space addresses.
#include "game/frontend/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kFullMeter = 0x9C;  // owned, 28 units
}  // namespace

// $A15B: award of weapon menu_cursor + menu_page (already owned): push the sprite banks for
// the closing, open the window, then the fill loop.
// $A16E: one pass of the fill loop: every fourth frame one unit more (sound $1C with the
// meter redraw) until the meter is full, then the closing, whose RTS returns to the award's
// caller.
BODY(func_815B_b1_body) {
    switch (entry) {
    case 1: goto l_816E;
    case 0x816A: goto l_816A;
    case 0x818B: goto l_818B;
    default: break;
    }
    lda_zp(chr_bank_shadow + 2);
    pha();
    lda_zp(chr_bank_shadow + 3);
    pha();
    lda_zp(chr_bank_shadow + 4);
    pha();
    lda_zp(chr_bank_shadow + 5);
    pha();
    if (!jsr(0x8167, func_818E_b1)) return;
l_816A:
    lda_imm(0);
    sta_zp(frame_counter);
l_816E:
    lda_zp(frame_counter);
    and_imm(3);
    if (bne()) goto l_8188;
    lda_zp(menu_cursor);
    clc();
    adc_zp(menu_page);
    tax();
    lda_zpx(weapon_energy);
    cmp_imm(kFullMeter);
    if (bne()) goto l_8183;
    return jmp(func_80E6_b1);
l_8183:
    inc_zpx(weapon_energy);
    if (!jsr(0x8185, func_850D_b1)) return;
l_8188:
    if (!jsr(0x8188, func_82EA_b1)) return;
l_818B:
    jmp_label();
    goto l_816E;
}
ENTRY(func_815B_b1, func_815B_b1_body, 0);
ENTRY(func_816E_b1, func_815B_b1_body, 1);
RESUME(func_815B_b1_body, 0x816A);
RESUME(func_815B_b1_body, 0x818B);

// $A000: the bank's first entry: jump to the award.
ROUTINE(func_8000_b1) {
    return jmp(func_815B_b1);
}
