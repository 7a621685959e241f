// Player carrier and suction field (8 KB bank 28, $9ABB-$9B43 and $9D84-$9DB2): the carrier
// grabs the player from above (player_state 5), stops the rise 32 px up and hands over its
// heading, and lets go; the field draws a player in front of it 1 px a frame.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kHeldState = 5;
}  // namespace

// $9ABB: one x step along obj_dir bit 0 (right; left at $9AC8), then ($9ACB) the hold test:
// a player above the carrier or 16 px or more away is let go ($9B2B: only the held player of
// this slot: y speed $FF:$AB, player_state 0). Otherwise a player in state 0 or 1 is
// grabbed: state 5, player_link_slot = X, the player's animation 7 from its start,
// shoot_timer 0, the grab height in obj_work_a and a falling player's y speed $00:$55.
// $9B08: a held player of this slot 32 px or more from the grab height (mod 256) stops
// rising and takes the carrier's obj_dir in player_link_dir. $9B43: returns.
BODY(func_9ABB_b14_body) {
    switch (entry) {
    case 1: goto l_9AC8;
    case 2: goto l_9ACB;
    case 3: goto l_9B08;
    case 4: goto l_9B2B;
    case 5: goto l_9B43;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9AC8;
    if (!jsr(0x9AC2, func_F71D)) return;
    jmp_label();
    goto l_9ACB;
l_9AC8:
    if (!jsr(0x9AC8, func_F73B)) return;
l_9ACB:
    if (!jsr(0x9ACB, func_F8B3)) return;
    if (bcc()) goto l_9B2B;
    if (!jsr(0x9AD0, func_F8C2)) return;
    cmp_imm(0x10);
    if (bcs()) goto l_9B2B;
    lda_zp(player_state);
    cmp_imm(0x02);
    if (bcs()) goto l_9B08;
    lda_imm(kHeldState);
    sta_zp(player_state);
    stx_zp(player_link_slot);
    lda_imm(0x07);
    sta_abs(obj_anim);
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    sta_abs(obj_anim_frame);
    sta_zp(shoot_timer);
    lda_abs(obj_y);
    sta_absx(obj_work_a);
    lda_abs(obj_yspeed);
    if (bpl()) goto l_9B07;
    lda_imm(0x55);
    sta_abs(obj_yspeed_sub);
    lda_imm(0x00);
    sta_abs(obj_yspeed);
l_9B07:
    return rts();
l_9B08:
    lda_zp(player_state);
    cmp_imm(kHeldState);
    if (bne()) goto l_9B43;
    cpx_zp(player_link_slot);
    if (bne()) goto l_9B43;
    lda_absx(obj_work_a);
    sec();
    sbc_abs(obj_y);
    cmp_imm(0x20);
    if (bcc()) goto l_9B43;
    lda_imm(0x00);
    sta_abs(obj_yspeed_sub);
    sta_abs(obj_yspeed);
    lda_absx(obj_dir);
    sta_zp(player_link_dir);
    return rts();
l_9B2B:
    lda_zp(player_state);
    cmp_imm(kHeldState);
    if (bne()) goto l_9B43;
    cpx_zp(player_link_slot);
    if (bne()) goto l_9B43;
    lda_imm(0xFF);
    sta_abs(obj_yspeed);
    lda_imm(0xAB);
    sta_abs(obj_yspeed_sub);
    lda_imm(0x00);
    sta_zp(player_state);
l_9B43:
    return rts();
}
ENTRY(func_9ABB_b14, func_9ABB_b14_body, 0);
ENTRY(func_9AC8_b14, func_9ABB_b14_body, 1);
ENTRY(func_9ACB_b14, func_9ABB_b14_body, 2);
ENTRY(func_9B08_b14, func_9ABB_b14_body, 3);
ENTRY(func_9B2B_b14, func_9ABB_b14_body, 4);
ENTRY(func_9B43_b14, func_9ABB_b14_body, 5);

// $9D84: a player within 27 px vertically and 103 px horizontally on the side the field
// faces (sprite flag bit 6; $9DA3 facing right) drifts toward it: platform_dir 1 or 2
// ($9DA9) with platform_speed $01:$00. A player level with a left-facing field counts as on
// its right. tmp_00 bit 7 = player right or level; Y clobbered.
BODY(func_9D84_b14_body) {
    switch (entry) { case 1: goto l_9DA3; case 2: goto l_9DA9; default: break; }
    if (!jsr(0x9D84, func_F8B3)) return;
    cmp_imm(0x1C);
    if (bcs()) goto l_9DB2;
    if (!jsr(0x9D8B, func_F8C2)) return;
    ror_zp(tmp_00);
    cmp_imm(0x68);
    if (bcs()) goto l_9DB2;
    lda_absx(obj_sprite_flags);
    and_imm(0x40);
    if (bne()) goto l_9DA3;
    bit_zp(tmp_00);
    if (bmi()) goto l_9DB2;
    lda_imm(0x01);
    if (bne()) goto l_9DA9;
l_9DA3:
    bit_zp(tmp_00);
    if (bpl()) goto l_9DB2;
    lda_imm(0x02);
l_9DA9:
    sta_zp(platform_dir);
    ldy_imm(0x00);
    sty_zp(platform_speed);
    iny();
    sty_zp(platform_speed + 1);
l_9DB2:
    return rts();
}
ENTRY(func_9D84_b14, func_9D84_b14_body, 0);
ENTRY(func_9DA3_b14, func_9D84_b14_body, 1);
ENTRY(func_9DA9_b14, func_9D84_b14_body, 2);
