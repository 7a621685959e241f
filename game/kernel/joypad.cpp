// Joypad read ($C545-$C59C).
// Joypad read: strobes the controllers, shifts eight buttons out of each pad (the second
// data line of each port is ORed in), then leaves per pad the buttons newly pressed
// ($14 + pad) and held ($16 + pad). Opposite directions pressed together cancel: such a
// byte keeps only A, B, Select and Start.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $C545: the whole read. Returns X = $FF and Y = the raw byte of pad 1.
BODY(func_C545_body) {
    switch (entry) {
    case 8: goto l_C547;
    case 4: goto l_C54A;
    case 5: goto l_C54B;
    case 7: goto l_C550;
    case 3: goto l_C556;
    case 2: goto l_C569;
    case 6: goto l_C573;
    case 1: goto l_C57C;
    case 9: goto l_C57F;
    case 10: goto l_C585;
    case 11: goto l_C593;
    case 12: goto l_C599;
    case 13: goto l_C583;
    default: break;
    }
    ldx_imm(1);
l_C547:
    stx_abs(JOY1);
l_C54A:
    dex();
l_C54B:
    stx_abs(JOY1);
    ldx_imm(8);
l_C550:
    // Bit 0 of each port is the standard data line, bit 1 the second one.
    lda_abs(JOY1);
    lsr_a();
    rol_zp(joy1_pressed);
l_C556:
    lsr_a();
    rol_zp(tmp_00);
    lda_abs(JOY2);
    lsr_a();
    rol_zp(joy2_pressed);
    lsr_a();
    rol_zp(tmp_01);
    dex();
    if (bne_back()) goto l_C550;
    lda_zp(joy1_pressed);
    ora_zp(tmp_00);
l_C569:
    sta_zp(joy1_pressed);
    lda_zp(joy2_pressed);
    ora_zp(tmp_01);
    sta_zp(joy2_pressed);
    // Pad 2, then pad 1: new presses against the previous raw state, which becomes held.
    ldx_imm(1);
l_C573:
    lda_zpx(joy1_pressed);
    tay();
    eor_zpx(joy1_held);
    and_zpx(joy1_pressed);
    sta_zpx(joy1_pressed);
l_C57C:
    sty_zpx(joy1_held);
    dex();
l_C57F:
    if (bpl_back()) goto l_C573;
    ldx_imm(3);
l_C583:
    // joy2_held, joy1_held, joy2_pressed, joy1_pressed: Up+Down or Left+Right drop all
    // four directions.
    lda_zpx(joy1_pressed);
l_C585:
    and_imm(0x0C);
    cmp_imm(0x0C);
    if (beq()) goto l_C593;
    lda_zpx(joy1_pressed);
    and_imm(0x03);
    cmp_imm(0x03);
    if (bne()) goto l_C599;
l_C593:
    lda_zpx(joy1_pressed);
    and_imm(0xF0);
    sta_zpx(joy1_pressed);
l_C599:
    dex();
    if (bpl_back()) goto l_C583;
    return rts();
}
ENTRY(func_C545, func_C545_body, 0);
ENTRY(func_C547, func_C545_body, 8);
ENTRY(func_C54A, func_C545_body, 4);
ENTRY(func_C54B, func_C545_body, 5);
ENTRY(func_C550, func_C545_body, 7);
ENTRY(func_C556, func_C545_body, 3);
ENTRY(func_C569, func_C545_body, 2);
ENTRY(func_C573, func_C545_body, 6);
ENTRY(func_C57C, func_C545_body, 1);
ENTRY(func_C57F, func_C545_body, 9);
ENTRY(func_C585, func_C545_body, 10);
ENTRY(func_C593, func_C545_body, 11);
ENTRY(func_C599, func_C545_body, 12);
// $C583: the direction masking alone, for the bytes $14 + X down to $14.
ENTRY(func_C583, func_C545_body, 13);
