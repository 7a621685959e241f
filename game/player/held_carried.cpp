// Held and carried upward ($D60C-$D6AA): the handler of player_state 5 while a carrier
// object holds the player; a growing rise, a small nudge up or down, the jump away and the
// release when the holder lets go.
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// Defined below: the rest of the handler from the restore of the saved y speed on.
void func_D64E();
void func_D656();

namespace {
constexpr uint8_t holding_anim = 0x62;  // the holder's animation while it holds the player
}  // namespace

// $D60C: release: player_state = 0 and the landing y speed ($FF:$C0) through $F81B.
ROUTINE(func_D60C) {
    lda_imm(0x00);
    sta_zp(player_state);
    return jmp(func_F81B);
}

// $D613: per-frame handler of player_state 5 (X = 0): release unless the holder in slot
// player_link_slot is in use with animation $62 ($D618: from the in-use test); then
// ($D621) Up or Down held (kept in tmp_00) nudges 0.25 px with collision, Up winning
// ($D649: the move down), the y speed saved around the nudge.
BODY(func_D613_body) {
    switch (entry) {
    case 1: goto l_D618;
    case 2: goto l_D621;
    case 3: goto l_D649;
    default: break;
    }
    ldy_zp(player_link_slot);
    lda_absy(obj_flags);
l_D618:
    if (bpl_back()) return tail(func_D60C);
    lda_absy(obj_anim);
    cmp_imm(holding_anim);
    if (bne_back()) return tail(func_D60C);
l_D621:
    lda_zp(joy1_held);
    and_imm(0x0C);
    if (beq()) return tail(func_D656);
    sta_zp(tmp_00);
    lda_absx(obj_yspeed_sub);
    pha();
    lda_absx(obj_yspeed);
    pha();
    lda_imm(0x40);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    lda_zp(tmp_00);
    and_imm(0x08);
    if (beq()) goto l_D649;
    ldy_imm(0x01);
    if (!jsr(0xD643, func_F642)) return;
    return jmp(func_D64E);
l_D649:
    ldy_imm(0x00);
    if (!jsr(0xD64B, func_F606)) return;
    return fall_into(0xD64E);
}
ENTRY(func_D613, func_D613_body, 0);
ENTRY(func_D618, func_D613_body, 1);
ENTRY(func_D621, func_D613_body, 2);
ENTRY(func_D649, func_D613_body, 3);

// $D64E: the y speed restored from the stack ($D64F: with its whole part in A); $D656:
// with the y speed at 0 a new A jumps away, otherwise ($D667) a 1 px push along
// player_link_dir with the facing kept; $D67E: rise by the y speed under a ceiling; $D683:
// the speed grows by $00:$40 ($D696: capped at 7.00); $D69D: x speed $01:$4C and steering
// with pose and fire ($D0C1).
BODY(func_D64E_body) {
    switch (entry) {
    case 1: goto l_D64F;
    case 2: goto l_D656;
    case 3: goto l_D667;
    case 4: goto l_D67E;
    case 5: goto l_D683;
    case 6: goto l_D696;
    case 7: goto l_D69D;
    default: break;
    }
    pla();
l_D64F:
    sta_absx(obj_yspeed);
    pla();
    sta_absx(obj_yspeed_sub);
l_D656:
    lda_absx(obj_yspeed);
    ora_absx(obj_yspeed_sub);
    if (bne()) goto l_D67E;
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq()) goto l_D667;
    return jmp(func_CEAD);
l_D667:
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_sprite_flags);
    pha();
    lda_zp(player_link_dir);
    if (!jsr(0xD677, func_CF3D)) return;
    pla();
    sta_absx(obj_sprite_flags);
l_D67E:
    ldy_imm(0x01);
    if (!jsr(0xD680, func_F642)) return;
l_D683:
    lda_absx(obj_yspeed_sub);
    clc();
    adc_imm(0x40);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
    cmp_imm(0x07);
l_D696:
    if (bcc()) goto l_D69D;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_D69D:
    lda_imm(0x4C);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    return jmp(func_D0C1);
}
ENTRY(func_D64E, func_D64E_body, 0);
ENTRY(func_D64F, func_D64E_body, 1);
ENTRY(func_D656, func_D64E_body, 2);
ENTRY(func_D667, func_D64E_body, 3);
ENTRY(func_D67E, func_D64E_body, 4);
ENTRY(func_D683, func_D64E_body, 5);
ENTRY(func_D696, func_D64E_body, 6);
ENTRY(func_D69D, func_D64E_body, 7);
