// Wall-bouncing climber (8 KB bank 18, runs at $B7FF-$B8A2 and $B989-$B9B5): moves sideways
// with wall collision and, once it has a vertical direction, up or down with floor and
// ceiling collision, reversing the blocked axis; an entry value of $68 or more drops a
// type $F2 child and marks obj_work_a $FF, which selects the second animation pair.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_9830_b9();
void func_9898_b9();

// $B7FF: A >= $68: child ($B9EC), sprite ($B989), obj_work_a = $FF; else obj_work_a = $78
// - 1. Then the horizontal move, right (probe set $0C, JMP $B830) or left (set $0D) by
// obj_dir bit 0. The left move sits behind a JMP that the BNE skips, so that its JSR
// returns onto $B830.
ROUTINE(func_97FF_b9) {
    cmp_imm(0x68);
    if (bcc()) goto l_B811;
    if (!jsr_addr(0xB803, 0xB9EC)) return;
    if (!jsr_addr(0xB806, 0xB989)) return;
    lda_imm(0xFF);
    sta_absx(obj_work_a);
    jmp_label();
    goto l_B819;
l_B811:
    lda_imm(0x78);
    sta_absx(obj_work_a);
    dec_absx(obj_work_a);
l_B819:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (bne()) goto l_B823;
    jmp_label();
    goto l_B82B;
l_B823:
    ldy_imm(0x0C);
    if (!jsr(0xB825, func_F580)) return;
    return jmp_addr(0xB830);
l_B82B:
    ldy_imm(0x0D);
    if (!jsr(0xB82D, func_F5C4)) return;
    return tail(func_9830_b9);
}

// $B830: after the horizontal move, C = blocked. Blocked: obj_dir EOR 3, and with no
// vertical bits obj_dir OR 8 (up). Free: no vertical bits: RTS; down: animation $62 ($FF
// mark) or $5E, move down (set $0E), JMP $B898; up: facing from obj_dir bit 0, animation
// $64 ($FF mark) or $60, move up (set $0F) returning onto $B898.
ROUTINE(func_9830_b9) {
    if (bcc()) goto l_B847;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    and_imm(0x0C);
    if (bne()) goto l_B846;
    lda_absx(obj_dir);
    ora_imm(0x08);
    sta_absx(obj_dir);
l_B846:
    return rts();
l_B847:
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq_back()) goto l_B846;
    and_imm(0x04);
    if (beq()) goto l_B86A;
    lda_absx(obj_work_a);
    cmp_imm(0xFF);
    if (bne()) goto l_B85D;
    lda_imm(0x62);
    if (bne()) goto l_B85F;
l_B85D:
    lda_imm(0x5E);
l_B85F:
    sta_absx(obj_anim);
    ldy_imm(0x0E);
    if (!jsr(0xB864, func_F606)) return;
    return jmp_addr(0xB898);
l_B86A:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B87B;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (bcc()) goto l_B883;  // always: the carry is still the clear one of the move
l_B87B:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_B883:
    lda_absx(obj_work_a);
    cmp_imm(0xFF);
    if (bne()) goto l_B88E;
    lda_imm(0x64);
    if (bne()) goto l_B890;
l_B88E:
    lda_imm(0x60);
l_B890:
    sta_absx(obj_anim);
    ldy_imm(0x0F);
    if (!jsr(0xB895, func_F642)) return;
    return tail(func_9898_b9);
}

// $B898: after the vertical move, C = blocked: obj_dir EOR $0C. RTS.
ROUTINE(func_9898_b9) {
    if (bcc()) goto l_B8A2;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_B8A2:
    return rts();
}

// $B989: with a vertical direction obj_anim = $62; without one the sprite faces along
// obj_dir bit 0 (bit 6 set for left) and obj_anim = $64. X kept.
ROUTINE(func_9989_b9) {
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq()) goto l_B996;
    lda_imm(0x62);
    sta_absx(obj_anim);
    return rts();
l_B996:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B9A8;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    jmp_label();
    goto l_B9B0;
l_B9A8:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_B9B0:
    lda_imm(0x64);
    sta_absx(obj_anim);
    return rts();
}
