// The player's slide ($D38E-$D47D): a low dash of at most 20 frames at 2.5 px/frame in the
// facing direction, with dust left in effect slot 4; it ends at a wall, when the time is up,
// on a reversed direction or (after eight frames) a new A press, but only where the player
// has head room to stand; leaving the floor ends it at once. Runs on slot 0 (X = 0).
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_D425();
void func_D43E();
void func_D455();

// $D38E: start a slide unless the way ahead (row set 4 right, 5 left) is solid; a held
// direction becomes the facing either way. $D3FD: the per-frame handler of player_state 2
// (floor step, direction change, move); the move runs on into the end tests at $D425.
BODY(func_D38E_body) {
    switch (entry) {
    case 1: goto l_D396;
    case 2: goto l_D39F;
    case 3: goto l_D3A9;
    case 4: goto l_D3B9;
    case 5: goto l_D3C4;
    case 6: goto l_D3C6;
    case 7: goto l_D3E1;
    case 8: goto l_D3FD;
    case 9: goto l_D3FF;
    case 10: goto l_D402;
    case 11: goto l_D404;
    case 12: goto l_D408;
    case 13: goto l_D410;
    case 14: goto l_D412;
    case 15: goto l_D414;
    case 16: goto l_D420;
    default: break;
    }
    lda_zp(joy1_held);
    and_imm(0x03);
    if (beq()) goto l_D396;
    sta_zp(game_mode);
l_D396:
    ldy_imm(0x04);
    lda_zp(game_mode);
    and_imm(0x01);
    if (bne()) goto l_D39F;
    iny();
l_D39F:
    if (!jsr(0xD39F, func_E8D6)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_D3A9;
    return rts();
l_D3A9:
    lda_imm(0x02);
    sta_zp(player_state);
    lda_imm(0x14);
    sta_zp(slide_timer);
    lda_imm(0x10);
    if (!jsr(0xD3B3, func_F835)) return;
    lda_abs(obj_y);
l_D3B9:
    clc();
    adc_imm(0x02);
    sta_abs(obj_y);
    lda_imm(0x80);
    sta_abs(obj_xspeed_sub);
l_D3C4:
    lda_imm(0x02);
l_D3C6:
    sta_abs(obj_xspeed);
    // The dust: effect slot 4, animated from the player's place.
    ldx_imm(0x04);
    lda_imm(0x17);
    if (!jsr(0xD3CD, func_F835)) return;
    lda_imm(0x80);
    sta_abs(obj_flags + 4);
    lda_abs(obj_sprite_flags);
    sta_abs(obj_sprite_flags + 4);
    lda_abs(obj_x);
    sta_abs(obj_x + 4);
l_D3E1:
    lda_abs(obj_x_screen);
    sta_abs(obj_x_screen + 4);
    lda_abs(obj_y);
    sta_abs(obj_y + 4);
    lda_abs(obj_y_screen);
    sta_abs(obj_y_screen + 4);
    ldx_imm(0x00);
    stx_abs(obj_hit_attr + 4);
    stx_abs(obj_type + 4);
    if (beq()) goto l_D412;  // always: X = 0; no vertical step in the first frame
l_D3FD:
    ldy_imm(0x02);
l_D3FF:
    if (!jsr(0xD3FF, func_F67C)) return;
l_D402:
    if (bcc()) return tail(func_D455);
l_D404:
    lda_zp(joy1_held);
    and_imm(0x03);
l_D408:
    if (beq()) goto l_D412;
    cmp_zp(game_mode);
    if (beq()) goto l_D412;
    sta_zp(game_mode);
l_D410:
    if (bne()) return tail(func_D43E);  // always: the new direction differs
l_D412:
    lda_zp(game_mode);
l_D414:
    and_imm(0x01);
    if (beq()) goto l_D420;
    ldy_imm(0x02);
    if (!jsr(0xD41A, func_F580)) return;
    return jmp(func_D425);
l_D420:
    ldy_imm(0x03);
    if (!jsr(0xD422, func_F5C4)) return;
    return fall_into(0xD425);
}
ENTRY(func_D38E, func_D38E_body, 0);
ENTRY(func_D396, func_D38E_body, 1);
ENTRY(func_D39F, func_D38E_body, 2);
ENTRY(func_D3A9, func_D38E_body, 3);
ENTRY(func_D3B9, func_D38E_body, 4);
ENTRY(func_D3C4, func_D38E_body, 5);
ENTRY(func_D3C6, func_D38E_body, 6);
ENTRY(func_D3E1, func_D38E_body, 7);
ENTRY(func_D3FD, func_D38E_body, 8);
ENTRY(func_D3FF, func_D38E_body, 9);
ENTRY(func_D402, func_D38E_body, 10);
ENTRY(func_D404, func_D38E_body, 11);
ENTRY(func_D408, func_D38E_body, 12);
ENTRY(func_D410, func_D38E_body, 13);
ENTRY(func_D412, func_D38E_body, 14);
ENTRY(func_D414, func_D38E_body, 15);
ENTRY(func_D420, func_D38E_body, 16);

// $D425: the slide's end tests after the move: a wall or an empty timer tries to stand up;
// else the timer counts down and, below 12, a new A press tries too. $D43E: stand up where
// row set 1 (head room) is free: walking speed, player_state 0, and a jump on A or
// animation 4; no room: the slide goes on. $D455: end through a fall (animation 1).
BODY(func_D425_body) {
    switch (entry) {
    case 1: goto l_D42F;
    case 2: goto l_D43B;
    case 3: goto l_D43E;
    case 4: goto l_D453;
    case 5: goto l_D455;
    case 6: goto l_D45D;
    case 7: goto l_D45F;
    case 8: goto l_D471;
    default: break;
    }
    lda_zp(tmp_10);
    and_imm(0x10);
    if (bne()) goto l_D43E;
    lda_zp(slide_timer);
    if (beq()) goto l_D43E;
l_D42F:
    dec_zp(slide_timer);
    lda_zp(slide_timer);
    cmp_imm(0x0C);
    if (bcs()) goto l_D43D;
    lda_zp(joy1_pressed);
    and_imm(0x80);
l_D43B:
    if (bne()) goto l_D43E;
l_D43D:
    return rts();
l_D43E:
    ldy_imm(0x01);
    if (!jsr(0xD440, func_E8D6)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (bne_back()) goto l_D43D;
    lda_imm(0x00);
    sta_zp(slide_timer);
    sta_zp(player_state);
    lda_zp(joy1_pressed);
    if (bmi()) goto l_D471;
l_D453:
    if (bpl()) goto l_D45D;  // always: A was not pressed
l_D455:
    lda_imm(0x00);
    sta_zp(slide_timer);
    lda_imm(0x01);
    if (bne()) goto l_D45F;  // always
l_D45D:
    lda_imm(0x04);
l_D45F:
    if (!jsr(0xD45F, func_F835)) return;
    lda_imm(0x4C);
    sta_abs(obj_xspeed_sub);
    lda_imm(0x01);
    sta_abs(obj_xspeed);
    lda_imm(0x00);
    sta_zp(player_state);
    return rts();
l_D471:
    lda_imm(0x4C);
    sta_abs(obj_xspeed_sub);
    lda_imm(0x01);
    sta_abs(obj_xspeed);
    return jmp(func_CEAD);
}
ENTRY(func_D425, func_D425_body, 0);
ENTRY(func_D42F, func_D425_body, 1);
ENTRY(func_D43B, func_D425_body, 2);
ENTRY(func_D43E, func_D425_body, 3);
ENTRY(func_D453, func_D425_body, 4);
ENTRY(func_D455, func_D425_body, 5);
ENTRY(func_D45D, func_D425_body, 6);
ENTRY(func_D45F, func_D425_body, 7);
ENTRY(func_D471, func_D425_body, 8);
