// Riding and merging with the slot-1 support object ($CF7B-$CFFF): the flight handler that
// hovers the player above the support object, and the merge into the carrier form.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t support = 1;                           // the support object's slot
constexpr uint16_t sprite_chr_shadow = chr_bank_shadow + 3;  // MMC3 R3: sprite tiles
}  // namespace

// $CF7B: flight handler (X = 0): A jumps off; Left/Right steer with animation 1 (pose kept
// up while shooting); Up (wins) / Down move 1.5 px with collision, never above line 12, and
// put the support object 14 px below; then pose tick and B fire. No gravity.
BODY(func_CF7B_body) {
    switch (entry) {
    case 1: goto l_CF84;
    case 2: goto l_CF9B;
    case 3: goto l_CFA2;
    case 4: goto l_CFA9;
    case 5: goto l_CFAC;
    case 6: goto l_CFBD;
    case 7: goto l_CFC2;
    case 8: goto l_CFC7;
    case 9: goto l_CFCD;
    case 10: goto l_CFD0;
    case 11: goto l_CFD3;
    case 12: goto l_CFD6;
    case 13: goto l_CFDF;
    default: break;
    }
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq()) goto l_CF84;
    return jmp(func_CEAD);
l_CF84:
    lda_zp(joy1_held);
    and_imm(0x03);
    if (beq()) goto l_CF9B;
    sta_zp(game_mode);
    if (!jsr(0xCF8C, func_CF3D)) return;
    lda_imm(0x01);
    if (!jsr(0xCF91, func_F835)) return;
    lda_zp(shoot_timer);
    if (beq()) goto l_CF9B;
    if (!jsr(0xCF98, func_D370)) return;
l_CF9B:
    lda_zp(joy1_held);
    and_imm(0x0C);
    if (beq()) goto l_CFD3;
    pha();
l_CFA2:
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x01);
l_CFA9:
    sta_absx(obj_yspeed);
l_CFAC:
    pla();
    and_imm(0x08);
    if (beq()) goto l_CFC2;
    ldy_imm(0x01);
    if (!jsr(0xCFB3, func_F642)) return;
    lda_imm(0x0C);
    cmp_absx(obj_y);
    if (bcc()) goto l_CFC7;
l_CFBD:
    sta_absx(obj_y);
    if (bcs()) goto l_CFC7;
l_CFC2:
    ldy_imm(0x07);
    if (!jsr(0xCFC4, func_F606)) return;
l_CFC7:
    lda_absx(obj_y);
    clc();
    adc_imm(0x0E);
l_CFCD:
    sta_abs(obj_y + support);
l_CFD0:
    if (!jsr(0xCFD0, func_F81B)) return;
l_CFD3:
    if (!jsr(0xCFD3, func_D355)) return;
l_CFD6:
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_CFDF;
    if (!jsr(0xCFDC, func_D0DA)) return;
l_CFDF:
    return rts();
}
ENTRY(func_CF7B, func_CF7B_body, 0);
ENTRY(func_CF84, func_CF7B_body, 1);
ENTRY(func_CF9B, func_CF7B_body, 2);
ENTRY(func_CFA2, func_CF7B_body, 3);
ENTRY(func_CFA9, func_CF7B_body, 4);
ENTRY(func_CFAC, func_CF7B_body, 5);
ENTRY(func_CFBD, func_CF7B_body, 6);
ENTRY(func_CFC2, func_CF7B_body, 7);
ENTRY(func_CFC7, func_CF7B_body, 8);
ENTRY(func_CFCD, func_CF7B_body, 9);
ENTRY(func_CFD0, func_CF7B_body, 10);
ENTRY(func_CFD3, func_CF7B_body, 11);
ENTRY(func_CFD6, func_CF7B_body, 12);
ENTRY(func_CFDF, func_CF7B_body, 13);

// $CFE0: merge (X = 0): the player takes the support object's place, slot 1 is freed, sprite
// CHR bank 5, player_state 8 and animation $DA (returns through the animation service).
// Named func_CFDD, but its code starts at $CFE0: $CFDD-$CFDF end the flight handler.
ROUTINE_AT(func_CFDD, 0xCFE0) {
    lda_abs(obj_x + support);
    sta_absx(obj_x);
    lda_abs(obj_x_screen + support);
    sta_absx(obj_x_screen);
    lda_abs(obj_y + support);
    sta_absx(obj_y);
    lda_imm(0x00);
    sta_abs(obj_flags + support);
    lda_imm(0x05);
    sta_zp(sprite_chr_shadow);
    if (!jsr(0xCFFB, func_FF3C)) return;
    lda_imm(0x08);
    sta_zp(player_state);
    lda_imm(0xDA);
    return jmp(func_F835);
}
