// Bouncing walker and player-seeking jumper (8 KB bank 29, $BD65-$BDF8): a walker that hops
// again on every landing and turns at walls, and a jumper that waits on the ground, then
// leaps toward the player (with a collision-free launch phase while obj_work_a counts).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"

void func_BD8A_b14();
void func_BDF3_b14();

// $BD65: bouncing walker. Gravity step with floor set 8 (ceiling 9); a landing starts a hop
// at $03:$44 up. $BD76: the sideways move along obj_dir bit 0 (right: wall set 8, then JMP
// $BD8A; left: set 9, running on into $BD8A). X kept.
BODY(func_BD65_b14_body) {
    switch (entry) { case 1: goto l_BD76; default: break; }
    ldy_imm(0x08);
    if (!jsr(0xBD67, func_F67C)) return;
    if (bcc()) goto l_BD76;
    lda_imm(0x44);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absx(obj_yspeed);
l_BD76:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_BD85;
    ldy_imm(0x08);
    if (!jsr(0xBD7F, func_F580)) return;
    return jmp(func_BD8A_b14);
l_BD85:
    ldy_imm(0x09);
    if (!jsr(0xBD87, func_F5C4)) return;
    return tail(func_BD8A_b14);
}
ENTRY(func_BD65_b14, func_BD65_b14_body, 0);
ENTRY(func_BD76_b14, func_BD65_b14_body, 1);

// $BD8A: carry set (the move was blocked): obj_dir EOR 3, the other bits kept. RTS at $BD94.
BODY(func_BD8A_b14_body) {
    switch (entry) { case 1: goto l_BD94; default: break; }
    if (bcc()) goto l_BD94;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_BD94:
    return rts();
}
ENTRY(func_BD8A_b14, func_BD8A_b14_body, 0);

// $BD94: the walker's closing RTS, reached by address; takes its name off the shadow stack
// twice.
ROUTINE(func_BD94_b14) {
    trelk_stack_pop();
    return rts();
}

// $BD95: player-seeking jumper. While obj_work_a counts (launch phase): one count off, the
// vertical step without collision and a move along obj_dir bit 0 without collision, whose
// RTS ends the frame ($BDAA: the move left). $BDAD: ground phase: gravity step with floor
// set $12; frame 1 in the air; a landing shows frame 0 and counts obj_work_b down, at 0 the
// jump: count $3C, y speed $05:$A8, x speed $00:$F1, toward the player. Then (not while
// waiting) the sideways move with wall sets $1E/$1F, blocked or not; $BDF3 ends. X kept.
BODY(func_BD95_b14_body) {
    switch (entry) {
    case 1: goto l_BDAA;
    case 2: goto l_BDAD;
    default: break;
    }
    lda_absx(obj_work_a);
    if (beq()) goto l_BDAD;
    dec_absx(obj_work_a);
    if (!jsr(0xBD9D, func_F797)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_BDAA;
    return jmp(func_F71D);
l_BDAA:
    return jmp(func_F73B);
l_BDAD:
    ldy_imm(0x12);
    if (!jsr(0xBDAF, func_F67C)) return;
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    if (bcc()) goto l_BDDF;
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    dec_absx(obj_work_b);
    if (bne()) return tail(func_BDF3_b14);
    lda_imm(0x3C);
    sta_absx(obj_work_b);
    lda_imm(0xA8);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    lda_imm(0xF1);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_xspeed);
    if (!jsr(0xBDDC, func_F869)) return;
l_BDDF:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_BDEE;
    ldy_imm(0x1E);
    if (!jsr(0xBDE8, func_F580)) return;
    return jmp(func_BDF3_b14);
l_BDEE:
    ldy_imm(0x1F);
    if (!jsr(0xBDF0, func_F5C4)) return;
    return tail(func_BDF3_b14);
}
ENTRY(func_BD95_b14, func_BD95_b14_body, 0);
ENTRY(func_BDAD_b14, func_BD95_b14_body, 2);

// $BDAA: the launch phase's move left (the same JMP as the jumper's code there).
ROUTINE(func_BDAA_b14) {
    return jmp(func_F73B);
}

// $BDF3: obj_anim_timer = 0 (so only the frames the jumper sets show); RTS.
ROUTINE(func_BDF3_b14) {
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
