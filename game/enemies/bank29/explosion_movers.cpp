// Landing bomb, explosion chaser and wall-bursting shot (8 KB bank 29, $A5FE-$A66A and
// $A93F-$A95F): three short behaviours that turn on the explosion animation $71.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $A5FE: landing bomb. State 0: y speed $FF:$AB and state 1 ($A605), then in the same frame
// the fall step (probe sets $12/$13); landing shows the explosion $71 with sound $24 and gives
// state 2. A state with bit 1 set swaps to animation $80 on frame 4 of the explosion. X kept.
BODY(func_A5FE_b14_body) {
    switch (entry) { case 1: goto l_A605; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A60B;
l_A605:
    if (!jsr(0xA605, func_F81B)) return;
    inc_absx(obj_flags);
l_A60B:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A627;
    ldy_imm(0x12);
    if (!jsr(0xA614, func_F67C)) return;
    if (bcc()) goto l_A626;
    lda_imm(0x71);
    if (!jsr(0xA61B, func_F835)) return;
    lda_imm(0x24);
    if (!jsr(0xA620, func_F89A)) return;
    inc_absx(obj_flags);
l_A626:
    return rts();
l_A627:
    lda_absx(obj_anim);
    cmp_imm(0x71);
    if (bne_back()) goto l_A626;
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne_back()) goto l_A626;
    lda_imm(0x80);
    return jmp(func_F835);
}
ENTRY(func_A5FE_b14, func_A5FE_b14_body, 0);
ENTRY(func_A605_b14, func_A5FE_b14_body, 1);

// $A63A: explosion chaser. Not exploding: the homing step toward the player ($A668, the JMP
// to $ABEA). On frame 4 of the explosion $71 it becomes a slow chaser: animation $92, speeds
// $00:$40 on both axes, hit attributes $C0, 1 hit point. $A667: the RTS. X kept.
BODY(func_A63A_b14_body) {
    switch (entry) { case 1: goto l_A667; case 2: goto l_A668; default: break; }
    lda_absx(obj_anim);
    cmp_imm(0x71);
    if (bne()) goto l_A668;
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_A667;
    lda_imm(0x92);
    if (!jsr(0xA64A, func_F835)) return;
    lda_imm(0x40);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_xspeed);
    sta_absx(obj_yspeed);
    lda_imm(0xC0);
    sta_absx(obj_hit_attr);
    lda_imm(0x01);
    sta_absx(obj_hp);
l_A667:
    return rts();
l_A668:
    return jmp(func_ABEA_b14);
}
ENTRY(func_A63A_b14, func_A63A_b14_body, 0);
ENTRY(func_A667_b14, func_A63A_b14_body, 1);
ENTRY(func_A668_b14, func_A63A_b14_body, 2);

// $A953 (C = the move was blocked): a blocked shot shows the explosion $71 and becomes type 0
// in its slot. $A95F: the RTS. X kept.
BODY(func_A953_b14_body) {
    switch (entry) { case 1: goto l_A95F; default: break; }
    if (bcc()) goto l_A95F;
    lda_imm(0x71);
    if (!jsr(0xA957, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_type);
l_A95F:
    return rts();
}
ENTRY(func_A953_b14, func_A953_b14_body, 0);
ENTRY(func_A95F_b14, func_A953_b14_body, 1);

// $A93F: wall-bursting shot: a move along obj_dir bit 0 ($A942 tests A) with wall probe set 8
// (right) or 9 ($A94E, left), then $A953. X kept.
BODY(func_A93F_b14_body) {
    switch (entry) { case 1: goto l_A942; case 2: goto l_A94E; default: break; }
    lda_absx(obj_dir);
l_A942:
    and_imm(0x01);
    if (beq()) goto l_A94E;
    ldy_imm(0x08);
    if (!jsr(0xA948, func_F580)) return;
    return jmp(func_A953_b14);
l_A94E:
    ldy_imm(0x09);
    if (!jsr(0xA950, func_F5C4)) return;
    return tail(func_A953_b14);
}
ENTRY(func_A93F_b14, func_A93F_b14_body, 0);
ENTRY(func_A942_b14, func_A93F_b14_body, 1);
ENTRY(func_A94E_b14, func_A93F_b14_body, 2);
