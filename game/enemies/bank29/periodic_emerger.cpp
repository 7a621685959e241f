// Periodic emerger with frame-keyed hitbox (8 KB bank 29, $B2FE-$B351): hidden until the
// player is within 97 px, then shown for one play of its animation, with a hitbox keyed to
// the animation frame and a 30-frame hold of frame 2; back at frame 0 it hides and holds.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B2FE: a running hold (obj_work_a) counts down with the animation timer held at 0
// ($B346). $B308: hidden: a player under $61 px away shows it, else the timer is held.
// $B31F (shown), on a frame start only (timer 0): frame 0 hides it (hit_attr $80) and
// starts a hold ($B341: obj_work_a $1E, timer 0); $B338 (frame in A): frame 2 gets hit_attr
// $AE and a hold, any other $A4 ($B34C). $B34B: the RTS. X kept.
BODY(func_B2FE_b14_body) {
    switch (entry) {
    case 1: goto l_B308;
    case 2: goto l_B31F;
    case 3: goto l_B338;
    case 4: goto l_B341;
    case 5: goto l_B346;
    case 6: goto l_B34B;
    case 7: goto l_B34C;
    default: break;
    }
    lda_absx(obj_work_a);
    if (beq()) goto l_B308;
    dec_absx(obj_work_a);
    if (bne()) goto l_B346;
l_B308:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (beq()) goto l_B31F;
    if (!jsr(0xB30F, func_F8C2)) return;
    cmp_imm(0x61);
    if (bcs()) goto l_B346;
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
    return rts();
l_B31F:
    lda_absx(obj_anim_timer);
    if (bne()) goto l_B34B;
    lda_absx(obj_anim_frame);
    if (bne()) goto l_B338;
    lda_imm(0x80);
    sta_absx(obj_hit_attr);
    lda_absx(obj_sprite_flags);
    ora_imm(0x04);
    sta_absx(obj_sprite_flags);
    if (bne()) goto l_B341;
l_B338:
    cmp_imm(0x02);
    if (bne()) goto l_B34C;
    lda_imm(0xAE);
    sta_absx(obj_hit_attr);
l_B341:
    lda_imm(0x1E);
    sta_absx(obj_work_a);
l_B346:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_B34B:
    return rts();
l_B34C:
    lda_imm(0xA4);
    sta_absx(obj_hit_attr);
    return rts();
}
ENTRY(func_B2FE_b14, func_B2FE_b14_body, 0);
ENTRY(func_B308_b14, func_B2FE_b14_body, 1);
ENTRY(func_B31F_b14, func_B2FE_b14_body, 2);
ENTRY(func_B338_b14, func_B2FE_b14_body, 3);
ENTRY(func_B341_b14, func_B2FE_b14_body, 4);
ENTRY(func_B346_b14, func_B2FE_b14_body, 5);
ENTRY(func_B34B_b14, func_B2FE_b14_body, 6);
ENTRY(func_B34C_b14, func_B2FE_b14_body, 7);
