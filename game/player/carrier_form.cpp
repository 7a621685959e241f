// Carrier form ($D858-$D928): the handler of player_state 8 after the merge with the support
// object; it drains the weapon's energy, walks and jumps on land, swims in water and fires
// without ever showing the shooting pose.
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// Defined below: the land and water behaviours the handler goes on to.
void func_D893();
void func_D8BD();

// $D858: per-frame handler of player_state 8 (X = 0): energy drain; while boarding ($DA)
// nothing until its frame 3, then $DB; then water (row set 6 gives $80 alone: animation $DC,
// swim) or land (animation $DB, walk). Animations are set only when they differ.
BODY(func_D858_body) {
    switch (entry) {
    case 1: goto l_D860;
    case 2: goto l_D86E;
    default: break;
    }
    if (!jsr(0xD858, func_DED8)) return;
    lda_absx(obj_anim);
    cmp_imm(0xDA);
l_D860:
    if (bne()) goto l_D86E;
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne_back()) return tail(func_D857);
    lda_imm(0xDB);
    if (!jsr(0xD86B, func_F835)) return;
l_D86E:
    ldy_imm(0x06);
    if (!jsr(0xD870, func_E8D6)) return;
    lda_zp(tmp_10);
    cmp_imm(0x80);
    if (bne()) goto l_D886;
    lda_imm(0xDC);
    cmp_absx(obj_anim);
    if (beq()) goto l_D883;
    if (!jsr(0xD880, func_F835)) return;
l_D883:
    return jmp(func_D8BD);
l_D886:
    lda_imm(0xDB);
    cmp_absx(obj_anim);
    if (beq()) return tail(func_D893);
    if (!jsr(0xD88D, func_F835)) return;
    return jmp(func_D893);
}
ENTRY(func_D858, func_D858_body, 0);
ENTRY(func_D860, func_D858_body, 1);
ENTRY(func_D86E, func_D858_body, 2);

// $D893: land: vertical step (floor set 0); on the ground a new A jumps ($D8A0: y speed
// $04:$E5 and a second step at once), otherwise on to the fire step; in the air (and after
// the jump, $D8AF) a held direction goes to game_mode and moves the form.
// $D8BD: water: A with the head out (row set 1 not $80 alone) jumps as on land; else steer,
// y speed $01:$80, Down (wins) moves down and returns at once, Up moves up and is put back
// under the surface row when row set 6 no longer finds water.
// $D910: fire step: animation saved, pose count-down, B fires, shoot_timer = 0, animation
// restored. $D8A0, $D8BD and $D910 run the same code as the body and are its selectors.
BODY(func_D893_body) {
    switch (entry) {
    case 1: goto l_D898;
    case 2: goto l_D8A0;
    case 3: goto l_D8A5;
    case 4: goto l_D8AA;
    case 5: goto l_D8AF;
    case 6: goto l_D8BD;
    case 7: goto l_D8C8;
    case 8: goto l_D8CA;
    case 9: goto l_D8CE;
    case 10: goto l_D8D0;
    case 11: goto l_D8D9;
    case 12: goto l_D900;
    case 13: goto l_D910;
    case 14: goto l_D917;
    default: break;
    }
    ldy_imm(0x00);
    if (!jsr(0xD895, func_F67C)) return;
l_D898:
    if (bcc()) goto l_D8AF;
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq()) goto l_D910;
l_D8A0:
    lda_imm(0xE5);
    sta_absx(obj_yspeed_sub);
l_D8A5:
    lda_imm(0x04);
    sta_absx(obj_yspeed);
l_D8AA:
    ldy_imm(0x00);
    if (!jsr(0xD8AC, func_F67C)) return;
l_D8AF:
    lda_zp(joy1_held);
    and_imm(0x03);
    if (beq()) goto l_D910;
    sta_zp(game_mode);
    if (!jsr(0xD8B7, func_CF3D)) return;
    jmp_label();
    goto l_D910;
l_D8BD:
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq()) goto l_D8CE;
    ldy_imm(0x01);
    if (!jsr(0xD8C5, func_E8D6)) return;
l_D8C8:
    lda_zp(tmp_10);
l_D8CA:
    cmp_imm(0x80);
    if (bne_back()) goto l_D8A0;
l_D8CE:
    lda_zp(joy1_held);
l_D8D0:
    and_imm(0x03);
    if (beq()) goto l_D8D9;
    sta_zp(game_mode);
    if (!jsr(0xD8D6, func_CF3D)) return;
l_D8D9:
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_yspeed);
    lda_zp(joy1_held);
    and_imm(0x0C);
    if (beq()) goto l_D910;
    and_imm(0x04);
    if (bne()) goto l_D90B;
    ldy_imm(0x01);
    if (!jsr(0xD8EF, func_F642)) return;
    ldy_imm(0x06);
    if (!jsr(0xD8F4, func_E8D6)) return;
    lda_zp(tmp_10);
    cmp_imm(0x80);
    if (beq()) goto l_D910;
    lda_absx(obj_y);
l_D900:
    and_imm(0xF0);
    clc();
    adc_imm(0x10);
    sta_absx(obj_y);
    jmp_label();
    goto l_D910;
l_D90B:
    ldy_imm(0x00);
    return jmp(func_F606);
l_D910:
    lda_absx(obj_anim);
    pha();
    if (!jsr(0xD914, func_D355)) return;
l_D917:
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_D920;
    if (!jsr(0xD91D, func_D0DA)) return;
l_D920:
    lda_imm(0x00);
    sta_zp(shoot_timer);
    pla();
    sta_absx(obj_anim);
    return rts();
}
ENTRY(func_D893, func_D893_body, 0);
ENTRY(func_D898, func_D893_body, 1);
ENTRY(func_D8A0, func_D893_body, 2);
ENTRY(func_D8A5, func_D893_body, 3);
ENTRY(func_D8AA, func_D893_body, 4);
ENTRY(func_D8AF, func_D893_body, 5);
ENTRY(func_D8BD, func_D893_body, 6);
ENTRY(func_D8C8, func_D893_body, 7);
ENTRY(func_D8CA, func_D893_body, 8);
ENTRY(func_D8CE, func_D893_body, 9);
ENTRY(func_D8D0, func_D893_body, 10);
ENTRY(func_D8D9, func_D893_body, 11);
ENTRY(func_D900, func_D893_body, 12);
ENTRY(func_D910, func_D893_body, 13);
ENTRY(func_D917, func_D893_body, 14);
