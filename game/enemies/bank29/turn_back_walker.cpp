// Proximity turn-back walker (8 KB bank 29, $B47C-$B4C3): walks on every frame, in the air
// too, turns at walls and, once the player has come within 16 px, turns back when it is
// 48 px or more past, so it paces across the player's position.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B495: on the caller's carry (blocked) obj_dir ^= 3. $B49F: state 0 goes to state 1 with
// the player under $10 px away; $B4B1 (state 1): at $30 px or more obj_dir ^= 3 and the
// state steps back to 0. $B4B0: the RTS. X kept.
BODY(func_B495_b14_body) {
    switch (entry) { case 1: goto l_B49F; case 2: goto l_B4B0; case 3: goto l_B4B1; default: break; }
    if (bcc()) goto l_B49F;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_B49F:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B4B1;
    if (!jsr(0xB4A6, func_F8C2)) return;
    cmp_imm(0x10);
    if (bcs()) goto l_B4B0;
    inc_absx(obj_flags);
l_B4B0:
    return rts();
l_B4B1:
    if (!jsr(0xB4B1, func_F8C2)) return;
    cmp_imm(0x30);
    if (bcc_back()) goto l_B4B0;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    dec_absx(obj_flags);
    return rts();
}
ENTRY(func_B495_b14, func_B495_b14_body, 0);
ENTRY(func_B49F_b14, func_B495_b14_body, 1);
ENTRY(func_B4B0_b14, func_B495_b14_body, 2);
ENTRY(func_B4B1_b14, func_B495_b14_body, 3);

// $B47C: fall step (probe sets 8/9, result unused), then a wall-checked step along obj_dir
// bit 0 (set $1A right, $1B left at $B490) into the turn logic at $B495 with C = blocked.
BODY(func_B47C_b14_body) {
    switch (entry) { case 1: goto l_B490; default: break; }
    ldy_imm(0x08);
    if (!jsr(0xB47E, func_F67C)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B490;
    ldy_imm(0x1A);
    if (!jsr(0xB48A, func_F580)) return;
    return jmp(func_B495_b14);
l_B490:
    ldy_imm(0x1B);
    if (!jsr(0xB492, func_F5C4)) return;
    return tail(func_B495_b14);  // runs on
}
ENTRY(func_B47C_b14, func_B47C_b14_body, 0);
ENTRY(func_B490_b14, func_B47C_b14_body, 1);
