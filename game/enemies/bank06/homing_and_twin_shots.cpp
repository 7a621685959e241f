// Homing shot and twin shot (8 KB bank 6, run at $A62B-$A697 and $A8E0-$A92C): a shot that
// climbs diagonally, hovers, then aims once at the player at $05:$33 and flies straight
// on; a shot that waits out its opening animation, drops 14 pixels and flies at a signed
// vertical speed until it leaves its screen; and the horizontal step both end with.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $A62B: homing shot, one frame by its state: 0 climbs (x by obj_dir bit 0, then $A642 up
// by the y speed) for obj_work_a frames; 2 and 3 aim once (while obj_work_a is 0) at the
// player at $05:$33, taking the answer's direction bits as obj_dir, then fly (up by bit
// 3, else down; then the horizontal step); any other state hovers for obj_work_b frames.
// $A642: the climb from its vertical move on. X kept.
BODY(func_862B_b3_body) {
    switch (entry) {
    case 1: goto l_A642;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A653;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A63F;
    if (!jsr(0xA639, func_F71D)) return;
    return jmp_addr(0xA642);
l_A63F:
    if (!jsr(0xA63F, func_F73B)) return;
l_A642:
    if (!jsr(0xA642, func_F779)) return;
    dec_absx(obj_work_a);
    if (bne()) goto l_A652;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_A652:
    return rts();
l_A653:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A663;
    dec_absx(obj_work_b);
    if (bne()) goto l_A662;
    inc_absx(obj_flags);
l_A662:
    return rts();
l_A663:
    lda_absx(obj_work_a);
    if (bne()) goto l_A67B;
    lda_imm(0x33);
    sta_zp(tmp_02);
    lda_imm(0x05);
    sta_zp(tmp_03);
    if (!jsr(0xA670, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    inc_absx(obj_work_a);
l_A67B:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_A688;
    if (!jsr(0xA682, func_F779)) return;
    return jmp_addr(0xA68B);
l_A688:
    if (!jsr(0xA688, func_F759)) return;
    return fall_into(0xA68B);  // runs on into the horizontal step
}
ENTRY(func_862B_b3, func_862B_b3_body, 0);
ENTRY(func_8642_b3, func_862B_b3_body, 1);

// $A68B: horizontal step: right by the x speed when obj_dir bit 0 is set, else left (the
// service's RTS ends it). X kept.
ROUTINE(func_868B_b3) {
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A695;
    return jmp(func_F71D);
l_A695:
    return jmp(func_F73B);
}

// $A8E0: twin shot, one frame: in animation $42 it waits for frame 6, then takes
// animation $43 and drops 14 pixels (no carry into the screen byte). Then the signed
// vertical move (down positive) on obj_y_screen:obj_y:obj_y_sub, the screen byte's sum
// only tested: 0 takes the horizontal step, anything else frees the slot. X kept.
ROUTINE(func_88E0_b3) {
    lda_absx(obj_anim);
    cmp_imm(0x42);
    if (bne()) goto l_A8FD;
    lda_absx(obj_anim_frame);
    cmp_imm(0x06);
    if (beq()) goto l_A8EF;
    return rts();
l_A8EF:
    lda_imm(0x43);
    if (!jsr(0xA8F1, func_F835)) return;
    lda_absx(obj_y);
    clc();
    adc_imm(0x0E);
    sta_absx(obj_y);
l_A8FD:
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_absx(obj_yspeed);
    if (bpl()) goto l_A90A;
    lda_imm(0xFF);
    sta_zp(tmp_02);
l_A90A:
    clc();
    lda_absx(obj_y_sub);
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_y_screen);
    adc_zp(tmp_02);
    if (bne()) goto l_A927;
    return jmp_addr(0xA68B);
l_A927:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
}
