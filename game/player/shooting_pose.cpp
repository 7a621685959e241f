// The player's shooting pose ($D355-$D38D): the shooting variant of animation n is n + 1
// (n + 2 with weapon 10); the pose is raised by a shot and lowered when shoot_timer runs out.
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $D355: count shoot_timer down; at 0 lower the pose and, unless the player now walks
// (animation 4, which keeps its phase), restart the animation (blink bit cleared). X kept.
ROUTINE(func_D355) {
    lda_zp(shoot_timer);
    if (beq()) goto l_D36F;
    dec_zp(shoot_timer);
    if (bne()) goto l_D36F;
    if (!jsr(0xD35D, func_D37F)) return;
    lda_abs(obj_anim);
    cmp_imm(0x04);
    if (beq()) goto l_D36F;
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    sta_abs(obj_anim_frame);
l_D36F:
    return rts();
}

// $D370: raise the player's pose (animation + 1, + 2 with weapon 10); A, X, Y kept, carry set
// for weapons 10 and 11. $D371: from the first increment, pulling a byte the caller pushed.
BODY(func_D370_body) {
    switch (entry) {
    case 1: goto l_D371;
    default: break;
    }
    pha();
l_D371:
    inc_abs(obj_anim);
    lda_zp(weapon);
    cmp_imm(0x0A);
    if (bne()) goto l_D37D;
    inc_abs(obj_anim);
l_D37D:
    pla();
    return rts();
}
ENTRY(func_D370, func_D370_body, 0);
ENTRY(func_D371, func_D370_body, 1);

// $D37F: lower the player's pose (animation - 1, - 2 with weapon 10); A, X, Y kept, carry set
// for weapons 10 and 11. $D380, $D383, $D385: from the first decrement, the weapon load and
// the comparison (A from the caller), each pulling a byte the caller pushed.
BODY(func_D37F_body) {
    switch (entry) {
    case 1: goto l_D380;
    case 2: goto l_D383;
    case 3: goto l_D385;
    default: break;
    }
    pha();
l_D380:
    dec_abs(obj_anim);
l_D383:
    lda_zp(weapon);
l_D385:
    cmp_imm(0x0A);
    if (bne()) goto l_D38C;
    dec_abs(obj_anim);
l_D38C:
    pla();
    return rts();
}
ENTRY(func_D37F, func_D37F_body, 0);
ENTRY(func_D380, func_D37F_body, 1);
ENTRY(func_D383, func_D37F_body, 2);
ENTRY(func_D385, func_D37F_body, 3);
