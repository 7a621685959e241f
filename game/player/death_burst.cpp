// Death of the player ($D779-$D7F0, speed table $D7F1-$D830): the burst into 16 debris
// pieces, slot 0's rise and the 256-frame count that raises death_done.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Four arrays of 16 bytes, one entry per debris piece.
constexpr uint16_t burst_xspeed_sub = 0xD7F1;
constexpr uint16_t burst_xspeed = 0xD801;
constexpr uint16_t burst_yspeed_sub = 0xD811;
constexpr uint16_t burst_yspeed = 0xD821;
}  // namespace

// $D78B: the burst from its loop (X = the piece, 15 down to 0): slot X becomes a debris
// piece (animation $7A, type $10) at the player's position with its speeds from the table;
// then slot 0 rises at 3 px/frame, death_timer += 1 and death_done += 1 at its wrap. The
// entries enter the loop part way, $D7E4/$D7E7/$D7EA the rise and the count.
BODY(func_D78B_body) {
    switch (entry) {
    case 1: goto l_D7A4;
    case 2: goto l_D7AA;
    case 3: goto l_D7B3;
    case 4: goto l_D7BF;
    case 5: goto l_D7CB;
    case 6: goto l_D7D4;
    case 7: goto l_D7D7;
    case 8: goto l_D7E4;
    case 9: goto l_D7E7;
    case 10: goto l_D7EA;
    default: break;
    }
l_D78B:
    lda_imm(0x7A);
    sta_absx(obj_anim);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    sta_absx(obj_hit_attr);
    lda_abs(obj_x);
    sta_absx(obj_x);
    lda_abs(obj_x_screen);
l_D7A4:
    sta_absx(obj_x_screen);
    lda_abs(obj_y);
l_D7AA:
    sta_absx(obj_y);
    lda_abs(obj_y_screen);
    sta_absx(obj_y_screen);
l_D7B3:
    lda_imm(0x10);
    sta_absx(obj_type);
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(0x90);
l_D7BF:
    sta_absx(obj_sprite_flags);
    lda_absx(burst_xspeed_sub);
    sta_absx(obj_xspeed_sub);
    lda_absx(burst_xspeed);
l_D7CB:
    sta_absx(obj_xspeed);
    lda_absx(burst_yspeed_sub);
    sta_absx(obj_yspeed_sub);
l_D7D4:
    lda_absx(burst_yspeed);
l_D7D7:
    sta_absx(obj_yspeed);
    dex();
    if (bpl_back()) goto l_D78B;
    ldx_imm(0x00);
    stx_abs(obj_yspeed_sub);
    lda_imm(0x03);
l_D7E4:
    sta_abs(obj_yspeed);
l_D7E7:
    if (!jsr(0xD7E7, func_F779)) return;
l_D7EA:
    inc_zp(death_timer);
    if (bne()) goto l_D7F0;
    inc_zp(death_done);
l_D7F0:
    return rts();
}
ENTRY(func_D78B, func_D78B_body, 0);
ENTRY(func_D7A4, func_D78B_body, 1);
ENTRY(func_D7AA, func_D78B_body, 2);
ENTRY(func_D7B3, func_D78B_body, 3);
ENTRY(func_D7BF, func_D78B_body, 4);
ENTRY(func_D7CB, func_D78B_body, 5);
ENTRY(func_D7D4, func_D78B_body, 6);
ENTRY(func_D7D7, func_D78B_body, 7);
ENTRY(func_D7E4, func_D78B_body, 8);
ENTRY(func_D7E7, func_D78B_body, 9);
ENTRY(func_D7EA, func_D78B_body, 10);

// $D779: per-frame handler of player_state $0E (X = 0): pending_player_state := 0; the burst
// once, in the first frame on the visible screen (obj_y_screen 0); afterwards slot 0 rises.
// Off the visible screen only the count runs. $D784: from the screen test; $D789: the burst.
BODY(func_D779_body) {
    switch (entry) {
    case 1: goto l_D784;
    case 2: goto l_D789;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(pending_player_state);
    lda_absx(obj_anim);
    cmp_imm(0x7A);
    if (beq()) return tail(func_D7E7);
l_D784:
    lda_absx(obj_y_screen);
    if (bne()) return tail(func_D7EA);
l_D789:
    ldx_imm(0x0F);
    return fall_into(0xD78B);
}
ENTRY(func_D779, func_D779_body, 0);
ENTRY(func_D784, func_D779_body, 1);
ENTRY(func_D789, func_D779_body, 2);
