// The teleport-in landing ($D5BA-$D60B), player_state 4 at the start of each life: the
// beam falls through everything down to line $68 ($30 in stage 7), then with floor
// collision until it lands; its animation then plays out, with a sound as frame 1 begins,
// and the player takes control on frame 4. Slot 0, X = 0.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_D5E6();
void func_D5EB();
void func_D603();

// The RTS that closes func_D603 ($D60B), where the frame-4 test branches when it fails.
static void rts_at_D60B() {
    rts();
}

// $D5BA: the per-frame handler of player_state 4: once landed (animation frame not 0) the
// animation runs; above the free-fall limit the beam falls without collision, below it
// onto a floor (row set 0). Runs on into $D5E6 while in the air.
BODY(func_D5BA_body) {
    switch (entry) {
    case 1: goto l_D5C1;
    case 2: goto l_D5C3;
    case 3: goto l_D5C5;
    case 4: goto l_D5D2;
    case 5: goto l_D5DF;
    default: break;
    }
    lda_abs(obj_anim_frame);
    if (bne()) return tail(func_D5EB);
    lda_zp(stage);
l_D5C1:
    cmp_imm(0x07);
l_D5C3:
    if (beq()) goto l_D5D2;
l_D5C5:
    lda_abs(obj_y);
    cmp_imm(0x68);
    if (bcs()) goto l_D5DF;
    if (!jsr(0xD5CC, func_F797)) return;
    return jmp(func_D5E6);
l_D5D2:
    lda_abs(obj_y);
    cmp_imm(0x30);
    if (bcs()) goto l_D5DF;
    if (!jsr(0xD5D9, func_F797)) return;
    return jmp(func_D5E6);
l_D5DF:
    ldy_imm(0x00);
    if (!jsr(0xD5E1, func_F67C)) return;
    if (bcs()) return tail(func_D5EB);
    return fall_into(0xD5E6);
}
ENTRY(func_D5BA, func_D5BA_body, 0);
ENTRY(func_D5C1, func_D5BA_body, 1);
ENTRY(func_D5C3, func_D5BA_body, 2);
ENTRY(func_D5C5, func_D5BA_body, 3);
ENTRY(func_D5D2, func_D5BA_body, 4);
ENTRY(func_D5DF, func_D5BA_body, 5);

// $D5E6: hold the beam on animation frame 0 while in the air; $D5EB: sound $34 on the
// first frame of animation frame 1, and on frame 4 control passes to the player ($D603).
BODY(func_D5E6_body) {
    switch (entry) {
    case 1: goto l_D5EB;
    case 2: goto l_D5F5;
    case 3: goto l_D5F9;
    case 4: goto l_D5FC;
    case 5: goto l_D5FF;
    case 6: goto l_D601;
    default: break;
    }
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
l_D5EB:
    lda_abs(obj_anim_timer);
    if (bne()) goto l_D5FC;
    lda_abs(obj_anim_frame);
    cmp_imm(0x01);
l_D5F5:
    if (bne()) goto l_D5FC;
    lda_imm(0x34);
l_D5F9:
    if (!jsr(0xD5F9, func_F89A)) return;
l_D5FC:
    lda_abs(obj_anim_frame);
l_D5FF:
    cmp_imm(0x04);
l_D601:
    if (bne()) return tail(rts_at_D60B);  // an RTS; reaches: nothing that waits
    return fall_into(0xD603);
}
ENTRY(func_D5E6, func_D5E6_body, 0);
ENTRY(func_D5EB, func_D5E6_body, 1);
ENTRY(func_D5F5, func_D5E6_body, 2);
ENTRY(func_D5F9, func_D5E6_body, 3);
ENTRY(func_D5FC, func_D5E6_body, 4);
ENTRY(func_D5FF, func_D5E6_body, 5);
ENTRY(func_D601, func_D5E6_body, 6);

// $D603: the end of the landing: player_state, shoot_timer and invuln_timer all 0.
ROUTINE(func_D603) {
    lda_imm(0x00);
    sta_zp(player_state);
    sta_zp(shoot_timer);
    sta_zp(invuln_timer);
    return rts();
}
