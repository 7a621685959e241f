// Table jump and random generator ($C7E5-$C815).
// The table jump (a jump through a two-byte entry of an address table, with X and Y for
// the target taken from tmp_0e/tmp_0f) and the game's random generator: a 32-bit shift
// register in rng_state ($E4 most significant) fed back from bits 25 and 17.
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $C7E5: A = table low byte, table high byte on top of the 6502 stack (pulled), Y = offset
// of the wanted entry. Jumps to the entry with X = tmp_0e and Y = tmp_0f.
ROUTINE(func_C7E5) {
    sta_zp(tmp_0c);
    pla();
    sta_zp(tmp_0d);
    lda_indy(tmp_0c);
    tax();
    iny();
    lda_indy(tmp_0c);
    sta_zp(tmp_0d);
    stx_zp(tmp_0c);
    ldx_zp(tmp_0e);
    ldy_zp(tmp_0f);
    return jmp_ind(tmp_0c);  // no code of the game uses it; reaches: nothing that waits
}

// $C7F0: jump to the address A (high) : X (low) with X = tmp_0e and Y = tmp_0f.
ROUTINE(func_C7F0) {
    sta_zp(tmp_0d);
    stx_zp(tmp_0c);
    ldx_zp(tmp_0e);
    ldy_zp(tmp_0f);
    return jmp_ind(tmp_0c);  // no code of the game uses it; reaches: nothing that waits
}

// $C7FB: one step of the generator: the state shifts right by one with bit 25 XOR bit 17
// entering bit 31. Returns A = 0 or 2 (the feedback in bit 1), the bit shifted out of $E7
// in the carry, X = 4, Y = 0; tmp_00 is clobbered.
BODY(func_C7FB_body) {
    switch (entry) {
    case 8: goto l_C7FF;
    case 3: goto l_C801;
    case 1: goto l_C803;
    case 6: goto l_C805;
    case 2: goto l_C807;
    case 9: goto l_C80C;
    case 4: goto l_C80E;
    case 5: goto l_C80F;
    case 7: goto l_C812;
    default: break;
    }
    lda_zp(rng_state);
    and_imm(2);
l_C7FF:
    sta_zp(tmp_00);
l_C801:
    lda_zp(rng_state + 1);
l_C803:
    and_imm(2);
l_C805:
    eor_zp(tmp_00);
l_C807:
    // Carry := feedback bit; the loop set-up below leaves the carry alone. X := 0 and
    // Y := 4 each take a load and a step, so that $C80C and $C80E start instructions.
    cmp_imm(1);
    ldx_imm(0xFF);
    inx();
l_C80C:
    ldy_imm(3);
l_C80E:
    iny();
l_C80F:
    ror_zpx(rng_state);
    inx();
l_C812:
    dey();
    if (bne_back()) goto l_C80F;
    return rts();
}
ENTRY(func_C7FB, func_C7FB_body, 0);
ENTRY(func_C7FF, func_C7FB_body, 8);
ENTRY(func_C801, func_C7FB_body, 3);
ENTRY(func_C803, func_C7FB_body, 1);
ENTRY(func_C805, func_C7FB_body, 6);
ENTRY(func_C807, func_C7FB_body, 2);
ENTRY(func_C80C, func_C7FB_body, 9);
ENTRY(func_C80E, func_C7FB_body, 4);
ENTRY(func_C80F, func_C7FB_body, 5);
ENTRY(func_C812, func_C7FB_body, 7);

// $C811: the shift loop from its increment; the loop's branch back re-enters at $C80F.
ROUTINE(func_C811) {
    inx();
    dey();
    if (bne_back()) return tail_addr(0xC80F);
    return rts();
}

