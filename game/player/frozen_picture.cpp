// Frozen player with a sprite picture ($D831-$D857): the handler of player_state 7 that holds
// the player still and steps the tiles of the 27-sprite picture in oam_buffer every 30 frames.
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $D831: per-frame handler of player_state 7 (X = 0): obj_anim_timer := 0; every 30th frame
// (obj_work_a counting down, reloaded with 30) the tile step over entries 26..0.
ROUTINE(func_D831) {
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    dec_abs(obj_work_a);
    if (bne()) return tail(func_D857);
    lda_imm(0x1E);
    sta_abs(obj_work_a);
    ldy_imm(0x68);
    return fall_into(0xD842);
}

// $D842: tile step of the picture from oam_buffer offset Y down to 0 in steps of 4: each
// tile number + 1, $FA wrapping to $F7. Entries part way into the loop; A and Y clobbered.
BODY(func_D842_body) {
    switch (entry) {
    case 1: goto l_D845;
    case 2: goto l_D848;
    case 3: goto l_D84A;
    case 4: goto l_D84C;
    case 5: goto l_D84E;
    case 6: goto l_D852;
    default: break;
    }
l_D842:
    lda_absy(oam_buffer + 1);
l_D845:
    clc();
    adc_imm(0x01);
l_D848:
    cmp_imm(0xFA);
l_D84A:
    if (bne()) goto l_D84E;
l_D84C:
    lda_imm(0xF7);
l_D84E:
    sta_absy(oam_buffer + 1);
    dey();
l_D852:
    dey();
    dey();
    dey();
    if (bpl_back()) goto l_D842;
    return rts();
}
ENTRY(func_D842, func_D842_body, 0);
ENTRY(func_D845, func_D842_body, 1);
ENTRY(func_D848, func_D842_body, 2);
ENTRY(func_D84A, func_D842_body, 3);
ENTRY(func_D84C, func_D842_body, 4);
ENTRY(func_D84E, func_D842_body, 5);
ENTRY(func_D852, func_D842_body, 6);

// $D857: RTS alone (the tile step's end, a return target of nearby handlers).
ROUTINE(func_D857) {
    return rts();
}
