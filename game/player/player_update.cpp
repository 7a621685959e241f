// The player's per-frame update and state dispatch ($CD34-$CD99) and the platform carry
// ($CDEC-$CE35): walking speed, gravity, a moving platform's carry, the invulnerability
// count-down, weapon 2's held-B repeat, then a jump to the handler of `player_state`.
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t player_state_table_lo = 0xCD9A;  // per state: handler address, low byte
constexpr uint16_t player_state_table_hi = 0xCDB0;  // per state: handler address, high byte
}  // namespace

void func_CDEC();

// $CD34: the player's update; ends in a jump to the handler of `player_state` with X = 0 and
// Y = `player_state` (the handler's RTS returns to the caller).
BODY(func_CD34_body) {
    switch (entry) {
    case 1: goto l_CD41;
    case 2: goto l_CD4B;
    case 3: goto l_CD51;
    case 4: goto l_CD55;
    case 5: goto l_CD5A;
    case 6: goto l_CD65;
    case 7: goto l_CD6A;
    case 8: goto l_CD70;
    case 9: goto l_CD76;
    case 10: goto l_CD81;
    case 11: goto l_CD83;
    case 12: goto l_CD85;
    case 13: goto l_CD8B;
    case 14: goto l_CD8D;
    default: break;
    }
    // a slide at whole speed 2 keeps its speed
    lda_abs(obj_xspeed);
    cmp_imm(0x02);
    if (bne()) goto l_CD41;
    lda_zp(player_state);
    cmp_imm(0x02);
    if (beq()) goto l_CD4B;
l_CD41:
    lda_imm(0x4C);  // walking speed 1:$4C
    sta_abs(obj_xspeed_sub);
    lda_imm(0x01);
    sta_abs(obj_xspeed);
l_CD4B:
    lda_imm(0x40);
    sta_zp(gravity);
    ldx_imm(0x00);
l_CD51:
    stx_zp(platform_slot);
    lda_zp(platform_dir);
l_CD55:
    if (beq()) goto l_CD5A;
    if (!jsr(0xCD57, func_CDEC)) return;
l_CD5A:
    lda_zp(invuln_timer);
    if (beq()) goto l_CD6A;
    dec_zp(invuln_timer);
    if (bne()) goto l_CD6A;
    lda_abs(obj_anim_timer);
l_CD65:
    and_imm(0x7F);  // the blink ends with the invulnerability
    sta_abs(obj_anim_timer);
l_CD6A:
    lda_zp(joy1_held);
    and_imm(0x40);
    if (bne()) goto l_CD76;
l_CD70:
    lda_imm(0xE0);
    sta_zp(hold_repeat_timer);
    if (bne()) goto l_CD8B;
l_CD76:
    clc();
    lda_zp(hold_repeat_timer);
    adc_imm(0x20);
    sta_zp(hold_repeat_timer);
    if (bne()) goto l_CD8B;
    lda_zp(weapon);
l_CD81:
    cmp_imm(0x02);
l_CD83:
    if (bne()) goto l_CD8B;
l_CD85:
    lda_zp(joy1_pressed);  // weapon 2 fires again every 8th frame of a held B
    ora_imm(0x40);
    sta_zp(joy1_pressed);
l_CD8B:
    ldy_zp(player_state);
l_CD8D:
    lda_absy(player_state_table_lo);
    sta_zp(tmp_00);
    lda_absy(player_state_table_hi);
    sta_zp(tmp_01);
    // The table names the player's state handlers, the scripted sequences and the stage entry;
    // state $0C's (func_D9D3) waits through the weapon award, the stage entry while its screen
    // comes in.
    return jmp_ind(tmp_00);  // reaches: func_CE36 func_D3FD func_D4EB func_D5BA func_D613 func_D6AB
                             // func_D831 func_D858 func_CDCC func_D991 func_D9BE func_D9D3 func_DC0F
                             // func_D779 func_D929 func_CF7B func_DDCC func_DF45 func_DD14 func_DFAC
                             // func_E08E
}
ENTRY(func_CD34, func_CD34_body, 0);
ENTRY(func_CD41, func_CD34_body, 1);
ENTRY(func_CD4B, func_CD34_body, 2);
ENTRY(func_CD51, func_CD34_body, 3);
ENTRY(func_CD55, func_CD34_body, 4);
ENTRY(func_CD5A, func_CD34_body, 5);
ENTRY(func_CD65, func_CD34_body, 6);
ENTRY(func_CD6A, func_CD34_body, 7);
ENTRY(func_CD70, func_CD34_body, 8);
ENTRY(func_CD76, func_CD34_body, 9);
ENTRY(func_CD81, func_CD34_body, 10);
ENTRY(func_CD83, func_CD34_body, 11);
ENTRY(func_CD85, func_CD34_body, 12);
ENTRY(func_CD8B, func_CD34_body, 13);
ENTRY(func_CD8D, func_CD34_body, 14);

// $CDEC: slot 0 is carried platform_speed px by the object platform_dir describes (probe sets
// 0/1, or 2/3 in state 2), stopping at walls; its speed and facing are kept; platform_dir
// := 0. $CE1A: the restore after the move, pulling the three bytes the head pushed.
BODY(func_CDEC_body) {
    switch (entry) {
    case 1: goto l_CDF0;
    case 2: goto l_CDFD;
    case 3: goto l_CE02;
    case 4: goto l_CE04;
    case 5: goto l_CE06;
    case 6: goto l_CE08;
    case 7: goto l_CE0A;
    case 8: goto l_CE0C;
    case 9: goto l_CE10;
    case 10: goto l_CE16;
    case 11: goto l_CE1A;
    case 12: goto l_CE1B;
    case 13: goto l_CE2A;
    case 14: goto l_CE35;
    default: break;
    }
    lda_abs(obj_sprite_flags);
    pha();
l_CDF0:
    lda_abs(obj_xspeed_sub);
    pha();
    lda_abs(obj_xspeed);
    pha();
    lda_zp(platform_speed);
    sta_abs(obj_xspeed_sub);
l_CDFD:
    lda_zp(platform_speed + 1);
    sta_abs(obj_xspeed);
l_CE02:
    ldy_zp(player_state);
l_CE04:
    cpy_imm(0x02);
l_CE06:
    if (beq()) goto l_CE0A;
l_CE08:
    ldy_imm(0x00);
l_CE0A:
    lda_zp(platform_dir);
l_CE0C:
    and_imm(0x01);
    if (beq()) goto l_CE16;
l_CE10:
    if (!jsr(0xCE10, func_F580)) return;
    jmp_label();
    goto l_CE1A;
l_CE16:
    iny();
    if (!jsr(0xCE17, func_F5C4)) return;
l_CE1A:
    pla();
l_CE1B:
    sta_abs(obj_xspeed);
    pla();
    sta_abs(obj_xspeed_sub);
    pla();
    and_imm(0x40);  // the facing the player had before the carry
    sta_zp(tmp_00);
    lda_abs(obj_sprite_flags);
l_CE2A:
    and_imm(0xBF);
    ora_zp(tmp_00);
    sta_abs(obj_sprite_flags);
    lda_imm(0x00);
    sta_zp(platform_dir);
l_CE35:
    return rts();
}
ENTRY(func_CDEC, func_CDEC_body, 0);
ENTRY(func_CDF0, func_CDEC_body, 1);
ENTRY(func_CDFD, func_CDEC_body, 2);
ENTRY(func_CE02, func_CDEC_body, 3);
ENTRY(func_CE04, func_CDEC_body, 4);
ENTRY(func_CE06, func_CDEC_body, 5);
ENTRY(func_CE08, func_CDEC_body, 6);
ENTRY(func_CE0A, func_CDEC_body, 7);
ENTRY(func_CE0C, func_CDEC_body, 8);
ENTRY(func_CE10, func_CDEC_body, 9);
ENTRY(func_CE16, func_CDEC_body, 10);
ENTRY(func_CE1A, func_CDEC_body, 11);
ENTRY(func_CE1B, func_CDEC_body, 12);
ENTRY(func_CE2A, func_CDEC_body, 13);
ENTRY(func_CE35, func_CDEC_body, 14);
