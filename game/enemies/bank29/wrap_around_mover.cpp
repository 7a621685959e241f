// Wrap-around vertical mover with side push (8 KB bank 29, $B23E-$B2AE): moves 1 px/frame
// up (or down through the pressing step at $B2AF) around the visible screen and pushes a
// close player sideways through the platform carry, reversing the push every 16 frames.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B23E: state 0 sets the y speed $01:$00, state 1, down (obj_work_b 1) when obj_y < $88,
// push count $10 and obj_dir 1 ($B25A), and returns. $B265: a player within 21 px across
// and 20 px up or down is pushed (platform_dir 2 when obj_dir bit 1 is set, else 1: $B27E
// gives 2, $B280 the caller's A; platform_speed $01:$00), the 16th such frame reversing
// obj_dir. $B29C: down: the step at $B2AF; up: 1 px up, a move off the top taken back to
// screen 0 ($B2A9). $B2AE: the RTS. X kept.
BODY(func_B23E_b14_body) {
    switch (entry) {
    case 1: goto l_B25A;
    case 2: goto l_B265;
    case 3: goto l_B27E;
    case 4: goto l_B280;
    case 5: goto l_B29C;
    case 6: goto l_B2A9;
    case 7: goto l_B2AE;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B265;
    sta_absx(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    lda_absx(obj_y);
    cmp_imm(0x88);
    if (bcs()) goto l_B25A;
    inc_absx(obj_work_b);
l_B25A:
    lda_imm(0x10);
    sta_absx(obj_work_a);
    lda_imm(0x01);
    sta_absx(obj_dir);
    return rts();
l_B265:
    if (!jsr(0xB265, func_F8C2)) return;
    cmp_imm(0x16);
    if (bcs()) goto l_B29C;
    if (!jsr(0xB26C, func_F8B3)) return;
    cmp_imm(0x15);
    if (bcs()) goto l_B29C;
    lda_absx(obj_dir);
    and_imm(0x02);
    if (bne()) goto l_B27E;
    lda_imm(0x01);
    if (bne()) goto l_B280;
l_B27E:
    lda_imm(0x02);
l_B280:
    sta_zp(platform_dir);
    lda_imm(0x00);
    sta_zp(platform_speed);
    lda_imm(0x01);
    sta_zp(platform_speed + 1);
    dec_absx(obj_work_a);
    if (bne()) goto l_B29C;
    lda_imm(0x10);
    sta_absx(obj_work_a);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_B29C:
    lda_absx(obj_work_b);
    if (bne()) return tail(func_B2AF_b14);
    if (!jsr(0xB2A1, func_F779)) return;
    lda_absx(obj_y_screen);
    if (beq()) goto l_B2AE;
l_B2A9:
    lda_imm(0x00);
    sta_absx(obj_y_screen);
l_B2AE:
    return rts();
}
ENTRY(func_B23E_b14, func_B23E_b14_body, 0);
ENTRY(func_B25A_b14, func_B23E_b14_body, 1);
ENTRY(func_B265_b14, func_B23E_b14_body, 2);
ENTRY(func_B27E_b14, func_B23E_b14_body, 3);
ENTRY(func_B280_b14, func_B23E_b14_body, 4);
ENTRY(func_B29C_b14, func_B23E_b14_body, 5);
ENTRY(func_B2A9_b14, func_B23E_b14_body, 6);
ENTRY(func_B2AE_b14, func_B23E_b14_body, 7);
