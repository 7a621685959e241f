// Hop-then-walk (8 KB bank 28, $9165-$9193): falls to its first landing, jumps once toward
// the player, then walks on every landed frame by its x speed without wall collision.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $9165: fall step (probe sets 0/1); not landed: return ($9186). Landed in state 0: state
// 1, y speed $03:$44 up, facing the player. $9187 (state 1): x step along obj_dir bit 0.
BODY(func_9165_b14_body) {
    switch (entry) { case 1: goto l_9186; case 2: goto l_9187; default: break; }
    ldy_imm(0x00);
    if (!jsr(0x9167, func_F67C)) return;
    if (bcc()) goto l_9186;
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9187;
    inc_absx(obj_flags);
    lda_imm(0x44);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absx(obj_yspeed);
    if (!jsr(0x9180, func_F869)) return;
    if (!jsr(0x9183, func_F883)) return;
l_9186:
    return rts();
l_9187:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9191;
    return jmp(func_F71D);
l_9191:
    return jmp(func_F73B);
}
ENTRY(func_9165_b14, func_9165_b14_body, 0);
ENTRY(func_9186_b14, func_9165_b14_body, 1);
ENTRY(func_9187_b14, func_9165_b14_body, 2);
