// Timed shooter (8 KB bank 28, $9096-$90E1): one shot of type $18 every 241 frames in the
// facing direction, then a turn toward the player for the next one.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $9096: count obj_work_a down ($90DE); at 0 a shot in the highest free slot (type $18,
// animation $4E, obj_hit_attr $C0, hp 1, x speed $01:$80, dir and x/y copied), then $90D6:
// obj_work_a = $F0 and obj_dir toward the player (the sprite is not turned). $90A9: from
// the shot's x store (A = the shooter's x, Y = the shot's slot).
BODY(func_9096_b14_body) {
    switch (entry) {
    case 1: goto l_90A9;
    case 2: goto l_90D6;
    case 3: goto l_90DE;
    default: break;
    }
    lda_absx(obj_work_a);
    if (bne()) goto l_90DE;
    if (!jsr(0x909B, func_FC53)) return;
    if (bcs()) goto l_90D6;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
l_90A9:
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x18);
    sta_absy(obj_type);
    lda_imm(0x4E);
    if (!jsr(0x90C4, func_F846)) return;
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x80);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
l_90D6:
    lda_imm(0xF0);
    sta_absx(obj_work_a);
    return jmp(func_F869);
l_90DE:
    dec_absx(obj_work_a);
    return rts();
}
ENTRY(func_9096_b14, func_9096_b14_body, 0);
ENTRY(func_90A9_b14, func_9096_b14_body, 1);
ENTRY(func_90D6_b14, func_9096_b14_body, 2);
ENTRY(func_90DE_b14, func_9096_b14_body, 3);
