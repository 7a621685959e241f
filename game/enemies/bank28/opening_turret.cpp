// Turret that opens to fire (8 KB bank 28, $8BFD-$8C7F): waits 30 frames, switches to its
// attack animation $27 when the resting one comes back to its first frame, swaps the
// take-damage and deflect bits of its hit attributes for the attack, fires one forward shot
// at the attack's frame 10 and falls back to rest ($26) when the attack animation wraps.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $8BFD: turret step (state 0 starts a cycle). $8C12: the wait; $8C2A: its countdown;
// $8C2D: turn to the player; $8C42: the attack; $8C59: the shot at frame 10; $8C69: the
// end of the attack; $8C7F: the RTS. X kept.
BODY(func_8BFD_b14_body) {
    switch (entry) {
    case 1: goto l_8C12;
    case 2: goto l_8C2A;
    case 3: goto l_8C2D;
    case 4: goto l_8C42;
    case 5: goto l_8C59;
    case 6: goto l_8C69;
    case 7: goto l_8C7F;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8C12;
    sta_absx(obj_work_b);  // A = 0 here
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    if (!jsr(0x8C0C, func_F883)) return;
    inc_absx(obj_flags);
l_8C12:
    lda_absx(obj_work_a);
    if (bne()) goto l_8C2A;
    // Wait over: open at the first frame of the resting animation's next cycle.
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_8C2D;
    lda_imm(0x27);
    cmp_absx(obj_anim);
    if (beq()) goto l_8C42;
    sta_absx(obj_anim);
    return rts();
l_8C2A:
    dec_absx(obj_work_a);
l_8C2D:
    lda_absx(obj_dir);
    pha();
    if (!jsr(0x8C31, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_8C42;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_8C42:
    lda_absx(obj_anim);
    cmp_imm(0x27);
    if (bne()) goto l_8C7F;
    lda_absx(obj_work_b);
    if (bne()) goto l_8C59;
    lda_absx(obj_hit_attr);
    eor_imm(0x60);
    sta_absx(obj_hit_attr);
    inc_absx(obj_work_b);
l_8C59:
    lda_absx(obj_anim_frame);
    cmp_imm(0x0A);
    if (bne()) goto l_8C69;
    lda_absx(obj_anim_timer);
    if (bne()) goto l_8C69;
    if (!jsr(0x8C65, func_8C80_b14)) return;
    return rts();
l_8C69:
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_8C7F;
    dec_absx(obj_anim);
    dec_absx(obj_flags);
    lda_absx(obj_hit_attr);
    eor_imm(0x60);
    sta_absx(obj_hit_attr);
l_8C7F:
    return rts();
}
ENTRY(func_8BFD_b14, func_8BFD_b14_body, 0);
ENTRY(func_8C12_b14, func_8BFD_b14_body, 1);
ENTRY(func_8C2A_b14, func_8BFD_b14_body, 2);
ENTRY(func_8C2D_b14, func_8BFD_b14_body, 3);
ENTRY(func_8C42_b14, func_8BFD_b14_body, 4);
ENTRY(func_8C59_b14, func_8BFD_b14_body, 5);
ENTRY(func_8C69_b14, func_8BFD_b14_body, 6);
ENTRY(func_8C7F_b14, func_8BFD_b14_body, 7);
