// The camera's horizontal follow step ($E16A-$E226), part of func_DBB3_body.
// Once per frame of play the view follows the player (slot 0) by at most 8 pixels inside a
// room that scrolls horizontally, stops at the room's first and last screens, and then goes
// on to the streaming step at $E467 (through the JMP at $E224) or, when it did not scroll,
// to the room exit checks at $E228.
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

// $E16A: camera. No register inputs; reads the player's obj_x, prev_player_x, scroll and
// room bytes; ends in the exit checks ($E228) or the streaming step ($E467) with tmp_10 =
// scroll_dir (1 right or standing, 2 left). A, X, Y, tmp_00-tmp_03, tmp_10 clobbered.
SEGMENT(camera_segment, 0xE16A) {
    switch (at) {
    case 0xE16A: goto l_E16A;
    case 0xE173: goto l_E173;
    case 0xE18D: goto l_E18D;
    case 0xE18F: goto l_E18F;
    case 0xE1AC: goto l_E1AC;
    case 0xE1B4: goto l_E1B4;
    case 0xE1D0: goto l_E1D0;
    case 0xE1E3: goto l_E1E3;
    case 0xE1F9: goto l_E1F9;
    case 0xE201: goto l_E201;
    case 0xE222: goto l_E222;
    case 0xE224: goto l_E224;
    default: return segment_miss(at);
    }
l_E16A:
    // A room without horizontal scrolling only runs the exit checks.
    lda_zp(room_flags);
    and_imm(0x20);
    if (bne()) goto l_E173;
    jmp_label();
    return fall_into(0xE228);
l_E173:
    lda_imm(0x01);
    sta_zp(tmp_10);
    sta_zp(scroll_dir);
    // tmp_00: the player's x on screen; tmp_01: its distance from the centre ($80).
    lda_abs(obj_x);
    sec();
    sbc_zp(scroll_x);
    sta_zp(tmp_00);
    cmp_imm(0x80);
    if (bcs()) goto l_E18D;
    lda_imm(0x80);
    sec();
    sbc_zp(tmp_00);
    jmp_label();
    goto l_E18F;
l_E18D:
    sbc_imm(0x80);  // the carry is set: tmp_00 >= $80
l_E18F:
    sta_zp(tmp_01);
    // tmp_02: the player's movement of this frame; bit 7 set: moved left.
    lda_abs(obj_x);
    sec();
    sbc_zp(prev_player_x);
    sta_zp(tmp_02);
    if (bpl()) goto l_E1E3;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    sta_zp(tmp_02);
    // Far from the centre the view moves by the player's own movement; at most 8 pixels.
    lda_zp(tmp_01);
    cmp_imm(0x09);
    if (bcc()) goto l_E1AC;
    lda_zp(tmp_02);
    sta_zp(tmp_01);
l_E1AC:
    cmp_imm(0x09);
    if (bcc()) goto l_E1B4;
    lda_imm(0x08);
    sta_zp(tmp_01);
l_E1B4:
    lda_imm(0x02);
    sta_zp(tmp_10);
    sta_zp(scroll_dir);
    // Scrolling left needs the player left of the centre.
    lda_zp(tmp_00);
    if (bmi()) return tail_addr(0xE228);
    lda_zp(scroll_x);
    sec();
    sbc_zp(tmp_01);
    sta_zp(scroll_x);
    if (bcs()) goto l_E224;
    // Crossed into the previous screen: not before the room's first one.
    dec_zp(room_screen);
    if (bmi()) goto l_E1D0;
    dec_zp(camera_screen);
    jmp_label();
    goto l_E224;
l_E1D0:
    inc_zp(room_screen);
    lda_imm(0x00);
    sta_zp(scroll_x);
    lda_imm(0x10);
    cmp_abs(obj_x);
    if (bcc()) return tail_addr(0xE228);
    sta_abs(obj_x);
    jmp_label();
    return fall_into(0xE228);
l_E1E3:
    // Scrolling right needs the player right of the centre, and not on the last screen.
    lda_zp(tmp_00);
    cmp_imm(0x81);
    if (bcc()) return tail_addr(0xE228);
    lda_zp(room_screen);
    cmp_zp(room_last_offset);
    if (beq()) return tail_addr(0xE228);
    lda_zp(tmp_01);
    cmp_imm(0x09);
    if (bcc()) goto l_E1F9;
    lda_zp(tmp_02);
    sta_zp(tmp_01);
l_E1F9:
    cmp_imm(0x09);
    if (bcc()) goto l_E201;
    lda_imm(0x08);
    sta_zp(tmp_01);
l_E201:
    lda_zp(tmp_01);
    if (beq()) return tail_addr(0xE228);
    clc();
    adc_zp(scroll_x);
    sta_zp(scroll_x);
    if (bcc()) goto l_E224;
    // Crossed into the next screen; entering the room's last one stops the view exactly there.
    inc_zp(room_screen);
    lda_zp(room_screen);
    cmp_zp(room_last_offset);
    if (bne()) goto l_E222;
    lda_imm(0x00);
    sta_zp(scroll_x);
    lda_imm(0xF0);
    cmp_abs(obj_x);
    if (bcs()) goto l_E222;
    sta_abs(obj_x);
l_E222:
    inc_zp(camera_screen);
l_E224:
    // $E224: the JMP to the streaming step that ends every scroll of the camera.
    jmp_label();
    return fall_into(0xE467);
}
ENTRY(func_E16A, func_DBB3_body, 257);
ENTRY(func_E173, func_DBB3_body, 2);
ENTRY(func_E18D, func_DBB3_body, 3);
ENTRY(func_E18F, func_DBB3_body, 7);
ENTRY(func_E1AC, func_DBB3_body, 8);
ENTRY(func_E1B4, func_DBB3_body, 10);
ENTRY(func_E1D0, func_DBB3_body, 13);
ENTRY(func_E1E3, func_DBB3_body, 14);
ENTRY(func_E1F9, func_DBB3_body, 15);
ENTRY(func_E201, func_DBB3_body, 16);
ENTRY(func_E222, func_DBB3_body, 17);
// $E224: JMP $E467: the streaming step with tmp_10 as the camera left it.
ENTRY(func_E224, func_DBB3_body, 258);
