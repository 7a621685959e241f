// Bank 7's entry table and its two shared turning subroutines (8 KB bank 7, $A000-$A014,
// $A35D-$A36B, $A3D6-$A3E6): the entry JMPs to the bank's behaviours, the sprite turn
// toward the player that keeps the movement direction, and the turn-around with its entries.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// The entry table: one JMP per behaviour. $A00F and $A015 hold no code of their own (an
// entry there is a dispatch miss).
// $A000: JMP $A019, the leaping boss.
ROUTINE(func_A000_b3) { return jmp(func_A019_b3); }
// $A003: JMP $A277, the re-aiming shot.
ROUTINE(func_A003_b3) { return jmp(func_A277_b3); }
// $A006: JMP $A319, the hopping boss.
ROUTINE(func_A006_b3) { return jmp(func_A319_b3); }
// $A009: three NOPs, then runs on into the JMP at $A00C.
ROUTINE(func_A009_b3) {
    nop();
    nop();
    nop();
    return tail(func_A00C_b3);
}
// $A00C: JMP $A51B, the waypoint jumper.
ROUTINE(func_A00C_b3) { return jmp(func_A51B_b3); }
// $A012: JMP $A6B2, the twin jumpers.
ROUTINE(func_A012_b3) { return jmp(func_A6B2_b3); }

// $A35D: turn object X's sprite toward the player and keep obj_dir: A = obj_dir, tmp_00
// clobbered; X and Y kept.
ROUTINE(func_A35D_b3) {
    lda_absx(obj_dir);
    pha();
    if (!jsr(0xA361, func_F869)) return;
    if (!jsr(0xA364, func_F883)) return;
    pla();
    sta_absx(obj_dir);
    return rts();
}

// $A3D6: turn object X around: obj_dir XOR 3, then the sprite mirrored ($A3DE: the mirror
// alone, $A3E3: obj_sprite_flags := A, $A3E6: the RTS alone). A = the new sprite flags.
BODY(func_A3D6_b3_body) {
    switch (entry) {
    case 1: goto l_A3DE;
    case 2: goto l_A3E3;
    case 3: goto l_A3E6;
    default: break;
    }
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A3DE:
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
l_A3E3:
    sta_absx(obj_sprite_flags);
l_A3E6:
    return rts();
}
ENTRY(func_A3D6_b3, func_A3D6_b3_body, 0);
ENTRY(func_A3DE_b3, func_A3D6_b3_body, 1);
ENTRY(func_A3E3_b3, func_A3D6_b3_body, 2);
ENTRY(func_A3E6_b3, func_A3D6_b3_body, 3);
