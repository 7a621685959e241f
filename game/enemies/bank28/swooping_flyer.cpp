// Swooping flyer (8 KB bank 28, $96C5-$9775): waits for the player within 80 px, then sinks,
// swoops past, drops to the player's height and flies off, pausing 20 frames between phases.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $96C5: phase 0 waits for a horizontal distance of 80 px or less, then faces the player,
// shows itself and starts phase 1. $96E5: the pause of obj_work_a frames (odd phases still;
// even ones rise by $00:$10 more per frame, $96FD, unless the y speed is already 2 or more;
// $9713 the upward move). $9717: dispatch by phase: 1 sinks to 77 px above the player, 2
// ($9745, $9758 for a right heading) swoops until 41 px past, 3 ($9767) drops to the
// player's height, 4 flies off along obj_dir ($9776). $9734: the next phase after a
// 20-frame pause, with y speed $FF:$AB and a new heading. $9716: returns.
BODY(func_96C5_b14_body) {
    switch (entry) {
    case 1: goto l_96E5;
    case 2: goto l_96FD;
    case 3: goto l_9713;
    case 4: goto l_9716;
    case 5: goto l_9717;
    case 6: goto l_9745;
    case 7: goto l_9755;
    case 8: goto l_9758;
    case 9: goto l_9761;
    case 10: goto l_9764;
    case 11: goto l_9767;
    case 12: goto l_9773;
    case 13: goto l_9734;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_96E5;
    if (!jsr(0x96CC, func_F8C2)) return;
    cmp_imm(0x51);
    if (bcs()) goto l_9716;
    if (!jsr(0x96D3, func_F869)) return;
    if (!jsr(0x96D6, func_F883)) return;
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
    inc_absx(obj_flags);
    return rts();
l_96E5:
    lda_absx(obj_work_a);
    if (beq()) goto l_9717;
    dec_absx(obj_work_a);
    lda_absx(obj_flags);
    and_imm(0x01);
    if (bne()) goto l_9716;
    lda_absx(obj_yspeed);
    if (bmi()) goto l_96FD;
    cmp_imm(0x02);
    if (bcs()) goto l_9716;
l_96FD:
    lda_absx(obj_yspeed_sub);
    clc();
    adc_imm(0x10);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
    if (bpl()) goto l_9713;
    return jmp(func_F7A8);
l_9713:
    return jmp(func_F7C8);
l_9716:
    return rts();
l_9717:
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x04);
    if (beq()) return tail(func_9776_b14);
    cmp_imm(0x03);
    if (beq()) goto l_9767;
    cmp_imm(0x02);
    if (beq()) goto l_9745;
    if (!jsr(0x9728, func_F8B3)) return;
    if (bcc()) goto l_9734;
    cmp_imm(0x4D);
    if (bcc()) goto l_9734;
    return jmp(func_F797);
l_9734:
    lda_imm(0x14);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
    if (!jsr(0x973C, func_F81B)) return;
    if (!jsr(0x973F, func_F869)) return;
    return jmp(func_F883);
l_9745:
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_9758;
    if (!jsr(0x974C, func_F8C2)) return;
    if (bcc()) goto l_9755;
    cmp_imm(0x29);
    if (bcs()) goto l_9764;
l_9755:
    return jmp(func_F73B);
l_9758:
    if (!jsr(0x9758, func_F8C2)) return;
    if (bcs()) goto l_9761;
    cmp_imm(0x29);
    if (bcs()) goto l_9764;
l_9761:
    return jmp(func_F71D);
l_9764:
    jmp_label();
    goto l_9734;
l_9767:
    if (!jsr(0x9767, func_F8B3)) return;
    if (bcc()) goto l_9773;
    cmp_imm(0x09);
    if (bcc()) goto l_9773;
    return jmp(func_F797);
l_9773:
    jmp_label();
    goto l_9734;
}
ENTRY(func_96C5_b14, func_96C5_b14_body, 0);
ENTRY(func_96E5_b14, func_96C5_b14_body, 1);
ENTRY(func_96FD_b14, func_96C5_b14_body, 2);
ENTRY(func_9713_b14, func_96C5_b14_body, 3);
ENTRY(func_9716_b14, func_96C5_b14_body, 4);
ENTRY(func_9717_b14, func_96C5_b14_body, 5);
ENTRY(func_9734_b14, func_96C5_b14_body, 13);
ENTRY(func_9745_b14, func_96C5_b14_body, 6);
ENTRY(func_9755_b14, func_96C5_b14_body, 7);
ENTRY(func_9758_b14, func_96C5_b14_body, 8);
ENTRY(func_9761_b14, func_96C5_b14_body, 9);
ENTRY(func_9764_b14, func_96C5_b14_body, 10);
ENTRY(func_9767_b14, func_96C5_b14_body, 11);
ENTRY(func_9773_b14, func_96C5_b14_body, 12);
