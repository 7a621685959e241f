// Push-back and timed hold ($D991-$D9D2): the handlers of player_state $0A (pushed one step
// a frame against the facing while in the air) and $0B (a still hold that returns to a
// saved state).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// Defined below: the end of the push-back from the restore of the facing on.
void func_D9AD();
void func_D9B6();

namespace {
constexpr uint16_t state_anim_table = 0xD297;  // + state: the player's animation for it
}  // namespace

// $D991: per-frame handler of player_state $0A (X = 0): vertical step (floor set 0); on the
// ground the state ends; otherwise a move against the facing with the facing kept
// ($D9A8: the move left of a player facing right).
BODY(func_D991_body) {
    switch (entry) {
    case 1: goto l_D9A8;
    default: break;
    }
    ldy_imm(0x00);
    if (!jsr(0xD993, func_F67C)) return;
    if (bcs()) return tail(func_D9B6);
    lda_absx(obj_sprite_flags);
    pha();
    and_imm(0x40);
    if (bne()) goto l_D9A8;
    ldy_imm(0x00);
    if (!jsr(0xD9A2, func_F580)) return;
    return jmp(func_D9AD);
l_D9A8:
    ldy_imm(0x01);
    if (!jsr(0xD9AA, func_F5C4)) return;
    return fall_into(0xD9AD);
}
ENTRY(func_D991, func_D991_body, 0);
ENTRY(func_D9A8, func_D991_body, 1);

// $D9AD: the facing restored from the stack ($D9AE: from A); $D9B1: obj_work_a counts the
// frames down; at 0 ($D9B6) obj_work_a = 0 and player_state = 0.
BODY(func_D9AD_body) {
    switch (entry) {
    case 1: goto l_D9AE;
    case 2: goto l_D9B1;
    case 3: goto l_D9B6;
    default: break;
    }
    pla();
l_D9AE:
    sta_absx(obj_sprite_flags);
l_D9B1:
    dec_absx(obj_work_a);
    if (bne()) goto l_D9BD;
l_D9B6:
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_zp(player_state);
l_D9BD:
    return rts();
}
ENTRY(func_D9AD, func_D9AD_body, 0);
ENTRY(func_D9AE, func_D9AD_body, 1);
ENTRY(func_D9B1, func_D9AD_body, 2);
ENTRY(func_D9B6, func_D9AD_body, 3);

// $D9BE: per-frame handler of player_state $0B (X = 0): obj_work_b counts down; at 0 the
// player returns to state obj_work_a with that state's animation and shoot_timer = 0.
ROUTINE(func_D9BE) {
    dec_absx(obj_work_b);
    if (bne()) goto l_D9D2;
    ldy_absx(obj_work_a);
    sty_zp(player_state);
    lda_absy(state_anim_table);
    if (!jsr(0xD9CB, func_F835)) return;
    lda_imm(0x00);
    sta_zp(shoot_timer);
l_D9D2:
    return rts();
}
