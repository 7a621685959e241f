// Hopping jumper (8 KB bank 28, $9D31-$9D83): plays its animation on the ground, jumps
// toward the player at 5.66 px/frame when it reaches frame 8, moves sideways in the air and
// restarts with sound $20 on landing.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $9D31: sprite facing, then the gravity step with probe sets $10/$11. In the air the frame
// is held and it moves along obj_dir bit 0 with wall probe set $0E ($9D4C: left, set $0F).
// $9D51: on the ground any frame but 8 deflects shots ($9D7E: hit $A5; $9D80 the store);
// frame 8 with timer 0 ($9D5B) takes off ($9D6B): y speed $05:$A8, toward the player, hit
// $C5; frame 8 with the timer running is the landing: frame 0, timer 0 and sound $20.
BODY(func_9D31_b14_body) {
    switch (entry) {
    case 1: goto l_9D5B;
    case 2: goto l_9D80;
    case 3: goto l_9D4C;
    case 4: goto l_9D51;
    case 5: goto l_9D6B;
    case 6: goto l_9D7E;
    default: break;
    }
    if (!jsr(0x9D31, func_F883)) return;
    ldy_imm(0x10);
    if (!jsr(0x9D36, func_F67C)) return;
    if (bcs()) goto l_9D51;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9D4C;
    ldy_imm(0x0E);
    return jmp(func_F580);
l_9D4C:
    ldy_imm(0x0F);
    return jmp(func_F5C4);
l_9D51:
    lda_absx(obj_anim_frame);
    cmp_imm(0x08);
    if (bne()) goto l_9D7E;
    lda_absx(obj_anim_timer);
l_9D5B:
    if (beq()) goto l_9D6B;
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    sta_absx(obj_anim_timer);
    lda_imm(0x20);
    if (!jsr(0x9D67, func_F89A)) return;
    return rts();
l_9D6B:
    lda_imm(0xA8);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    if (!jsr(0x9D75, func_F869)) return;
    lda_imm(0xC5);
    sta_absx(obj_hit_attr);
    return rts();
l_9D7E:
    lda_imm(0xA5);
l_9D80:
    sta_absx(obj_hit_attr);
    return rts();
}
ENTRY(func_9D31_b14, func_9D31_b14_body, 0);
ENTRY(func_9D4C_b14, func_9D31_b14_body, 3);
ENTRY(func_9D51_b14, func_9D31_b14_body, 4);
ENTRY(func_9D5B_b14, func_9D31_b14_body, 1);
ENTRY(func_9D6B_b14, func_9D31_b14_body, 5);
ENTRY(func_9D7E_b14, func_9D31_b14_body, 6);
ENTRY(func_9D80_b14, func_9D31_b14_body, 2);
