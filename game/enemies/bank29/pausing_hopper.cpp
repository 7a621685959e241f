// Pausing hopper with random jump speed (8 KB bank 29, $B1BD-$B1D7 and $B1F8-$B223): moves
// sideways in the air (state 0) into the landing tail at $B1D8, which picks the next jump
// speed; once landed it plays the landing look, stands 60 frames and turns to the player.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B1BD: state 0: one wall-checked step along obj_dir bit 0 (probe set $18 right, $19 left
// at $B1D3), its carry unused, then the fall and landing at $B1D8. $B1F8 (landed states):
// animation $2B plays until its frame 2, then animation $29 every frame while obj_work_a
// counts down; at 0 it reloads $3C, steps the state back to 0 and faces the player. X kept.
BODY(func_B1BD_b14_body) {
    switch (entry) { case 1: goto l_B1D3; case 2: goto l_B1F8; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B1F8;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B1D3;
    ldy_imm(0x18);
    if (!jsr(0xB1CD, func_F580)) return;
    return jmp(func_B1D8_b14);
l_B1D3:
    ldy_imm(0x19);
    if (!jsr(0xB1D5, func_F5C4)) return;
    return tail(func_B1D8_b14);  // runs on
    static_cast<void>(0);  // layout: 32 bytes: $B1D8-$B1F7 are the landing tail's code
l_B1F8:
    lda_absx(obj_anim);
    cmp_imm(0x2B);
    if (bne()) goto l_B207;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (beq()) goto l_B207;
    return rts();
l_B207:
    lda_imm(0x29);
    if (!jsr(0xB209, func_F835)) return;
    lda_absx(obj_work_a);
    if (beq()) goto l_B215;
    dec_absx(obj_work_a);
    return rts();
l_B215:
    lda_imm(0x3C);
    sta_absx(obj_work_a);
    dec_absx(obj_flags);
    return jmp(func_F869);
}
ENTRY(func_B1BD_b14, func_B1BD_b14_body, 0);
ENTRY(func_B1D3_b14, func_B1BD_b14_body, 1);
ENTRY(func_B1F8_b14, func_B1BD_b14_body, 2);
