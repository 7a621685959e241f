// Game flow and the stage loop, task 0 ($C8D0-$CC17).
// The game's main flow, task 0's code from power-on: the power-on continuation, the stage
// set-up, the start of a life with its flashing start display, the per-frame stage loop
// and the tests that leave it (front-end sequence, lost life and game over, after-stage
// exit). The 6502 code from $C8D0 to $CC17 only loops and jumps and never returns; five
// routines carry it, each from its own first address to the end. They are the instances
// of one template below: a copy holds the code from its start on, so a jump to an address
// the copy holds is a loop inside it and a jump to an earlier one leaves the copy.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {

// Entry labels of func_C8FF_body, by selector.
constexpr uint16_t kC8FFLabels[132] = {
    0xC8FF, 0xC909, 0xC979, 0xC981, 0xC9AE, 0xC951, 0xC9BD, 0xC973, 0xCA41, 0xCA02,
    0xC90D, 0xC903, 0xCA15, 0xCAFB, 0xC901, 0xCA20, 0xC931, 0xC9F9, 0xCA05, 0xCAC9,
    0xCACB, 0xC910, 0xC91D, 0xC9F6, 0xC922, 0xC937, 0xC933, 0xC961, 0xC975, 0xC9A1,
    0xC906, 0xC917, 0xC914, 0xC92B, 0xC945, 0xC943, 0xC92D, 0xC924, 0xC94F, 0xC93F,
    0xC949, 0xC969, 0xC9B0, 0xC907, 0xC90B, 0xC926, 0xC9E3, 0xC9AB, 0xCA99, 0xC91A,
    0xC9E5, 0xC929, 0xC93A, 0xCAD0, 0xC9F0, 0xC912, 0xC941, 0xCA08, 0xC970, 0xCBD1,
    0xCABF, 0xCA79, 0xCA83, 0xCB04, 0xCB05, 0xCBD5, 0xCA46, 0xC953, 0xCA50, 0xCB11,
    0xCADC, 0xCB00, 0xC9E7, 0xCA68, 0xC9A8, 0xCAA2, 0xCAC7, 0xCAC1, 0xCB15, 0xCA1C,
    0xC9B9, 0xCAB5, 0xCAAF, 0xCC00, 0xCBC8, 0xCAC3, 0xCBA7, 0xCA10, 0xCAA9, 0xCAB9,
    0xCACE, 0xCBCF, 0xC9C7, 0xCBA9, 0xC982, 0xC92F, 0xC9C5, 0xCA55, 0xC9D7, 0xC9A4,
    0xCBC3, 0xC986, 0xCB85, 0xCB65, 0xCA85, 0xC984, 0xC9FF, 0xCAF7, 0xCC03, 0xCB02,
    0xCBF7, 0xC9FC, 0xC935, 0xCB4C, 0xC956, 0xCAF0, 0xCA90, 0xC9DB, 0xC9E0, 0xC991,
    0xC9CB, 0xC9D3, 0xCAA4, 0xCAD3, 0xCAD7, 0xCAF2, 0xCB49, 0xCB5B, 0xCB78, 0xCB94,
    0xCBB1, 0xCB3D,
};

// The code from $C8D0 to $CC17, entered at the label `at`; a copy starting at kStart runs
// from kStart when `at` lies before it or is no label.
template <uint16_t kStart>
void flow_code(uint16_t at) {
    if (at < kStart) at = kStart;
    switch (at) {
    case 0xC8D0: goto l_C8D0;
    case 0xC8D2: goto l_C8D2;
    case 0xC8D8: goto l_C8D8;
    case 0xC8EF: goto l_C8EF;
    case 0xC8FF: goto l_C8FF;
    case 0xC901: goto l_C901;
    case 0xC903: goto l_C903;
    case 0xC906: goto l_C906;
    case 0xC907: goto l_C907;
    case 0xC909: goto l_C909;
    case 0xC90B: goto l_C90B;
    case 0xC90D: goto l_C90D;
    case 0xC910: goto l_C910;
    case 0xC912: goto l_C912;
    case 0xC914: goto l_C914;
    case 0xC917: goto l_C917;
    case 0xC91A: goto l_C91A;
    case 0xC91D: goto l_C91D;
    case 0xC922: goto l_C922;
    case 0xC924: goto l_C924;
    case 0xC926: goto l_C926;
    case 0xC929: goto l_C929;
    case 0xC92B: goto l_C92B;
    case 0xC92D: goto l_C92D;
    case 0xC92F: goto l_C92F;
    case 0xC931: goto l_C931;
    case 0xC933: goto l_C933;
    case 0xC935: goto l_C935;
    case 0xC937: goto l_C937;
    case 0xC93A: goto l_C93A;
    case 0xC93F: goto l_C93F;
    case 0xC941: goto l_C941;
    case 0xC943: goto l_C943;
    case 0xC945: goto l_C945;
    case 0xC949: goto l_C949;
    case 0xC94F: goto l_C94F;
    case 0xC951: goto l_C951;
    case 0xC953: goto l_C953;
    case 0xC956: goto l_C956;
    case 0xC961: goto l_C961;
    case 0xC969: goto l_C969;
    case 0xC970: goto l_C970;
    case 0xC973: goto l_C973;
    case 0xC975: goto l_C975;
    case 0xC979: goto l_C979;
    case 0xC981: goto l_C981;
    case 0xC982: goto l_C982;
    case 0xC984: goto l_C984;
    case 0xC986: goto l_C986;
    case 0xC991: goto l_C991;
    case 0xC9A1: goto l_C9A1;
    case 0xC9A4: goto l_C9A4;
    case 0xC9A8: goto l_C9A8;
    case 0xC9AB: goto l_C9AB;
    case 0xC9AE: goto l_C9AE;
    case 0xC9B0: goto l_C9B0;
    case 0xC9B3: goto l_C9B3;
    case 0xC9B9: goto l_C9B9;
    case 0xC9BD: goto l_C9BD;
    case 0xC9C5: goto l_C9C5;
    case 0xC9C7: goto l_C9C7;
    case 0xC9CB: goto l_C9CB;
    case 0xC9D3: goto l_C9D3;
    case 0xC9D7: goto l_C9D7;
    case 0xC9DB: goto l_C9DB;
    case 0xC9E0: goto l_C9E0;
    case 0xC9E3: goto l_C9E3;
    case 0xC9E5: goto l_C9E5;
    case 0xC9E7: goto l_C9E7;
    case 0xC9F0: goto l_C9F0;
    case 0xC9F6: goto l_C9F6;
    case 0xC9F9: goto l_C9F9;
    case 0xC9FC: goto l_C9FC;
    case 0xC9FF: goto l_C9FF;
    case 0xCA02: goto l_CA02;
    case 0xCA05: goto l_CA05;
    case 0xCA08: goto l_CA08;
    case 0xCA10: goto l_CA10;
    case 0xCA15: goto l_CA15;
    case 0xCA1C: goto l_CA1C;
    case 0xCA20: goto l_CA20;
    case 0xCA41: goto l_CA41;
    case 0xCA46: goto l_CA46;
    case 0xCA50: goto l_CA50;
    case 0xCA55: goto l_CA55;
    case 0xCA68: goto l_CA68;
    case 0xCA73: goto l_CA73;
    case 0xCA79: goto l_CA79;
    case 0xCA83: goto l_CA83;
    case 0xCA85: goto l_CA85;
    case 0xCA90: goto l_CA90;
    case 0xCA99: goto l_CA99;
    case 0xCAA2: goto l_CAA2;
    case 0xCAA4: goto l_CAA4;
    case 0xCAA9: goto l_CAA9;
    case 0xCAAF: goto l_CAAF;
    case 0xCAB5: goto l_CAB5;
    case 0xCAB9: goto l_CAB9;
    case 0xCABF: goto l_CABF;
    case 0xCAC1: goto l_CAC1;
    case 0xCAC3: goto l_CAC3;
    case 0xCAC7: goto l_CAC7;
    case 0xCAC9: goto l_CAC9;
    case 0xCACB: goto l_CACB;
    case 0xCACE: goto l_CACE;
    case 0xCAD0: goto l_CAD0;
    case 0xCAD3: goto l_CAD3;
    case 0xCAD7: goto l_CAD7;
    case 0xCADC: goto l_CADC;
    case 0xCAF0: goto l_CAF0;
    case 0xCAF2: goto l_CAF2;
    case 0xCAF7: goto l_CAF7;
    case 0xCAFB: goto l_CAFB;
    case 0xCB00: goto l_CB00;
    case 0xCB02: goto l_CB02;
    case 0xCB04: goto l_CB04;
    case 0xCB05: goto l_CB05;
    case 0xCB11: goto l_CB11;
    case 0xCB15: goto l_CB15;
    case 0xCB3D: goto l_CB3D;
    case 0xCB49: goto l_CB49;
    case 0xCB4C: goto l_CB4C;
    case 0xCB5B: goto l_CB5B;
    case 0xCB65: goto l_CB65;
    case 0xCB78: goto l_CB78;
    case 0xCB85: goto l_CB85;
    case 0xCB94: goto l_CB94;
    case 0xCBA7: goto l_CBA7;
    case 0xCBA9: goto l_CBA9;
    case 0xCBB1: goto l_CBB1;
    case 0xCBC3: goto l_CBC3;
    case 0xCBC8: goto l_CBC8;
    case 0xCBCE: goto l_CBCE;
    case 0xCBCF: goto l_CBCF;
    case 0xCBD1: goto l_CBD1;
    case 0xCBD5: goto l_CBD5;
    case 0xCBF7: goto l_CBF7;
    case 0xCC00: goto l_CC00;
    case 0xCC03: goto l_CC03;
    case 0xC8DB: goto l_C8DB;
    case 0xC8F7: goto l_C8F7;
    case 0xCA25: goto l_CA25;
    case 0xCADA: goto l_CADA;
    case 0xCB0D: goto l_CB0D;
    case 0xCB75: goto l_CB75;
    case 0xCBCB: goto l_CBCB;
    case 0xCBF4: goto l_CBF4;
    case 0xCC15: goto l_CC15;
    default: break;
    }
    if constexpr (kStart == 0xC8FF) goto l_C8FF;
    else if constexpr (kStart == 0xC9B3) goto l_C9B3;
    else if constexpr (kStart == 0xCA73) goto l_CA73;
    else if constexpr (kStart == 0xCBCE) goto l_CBCE;

    // Power-on continuation: task 0's own stack, the NMI on, then the front end.
l_C8D0:
    ldx_imm(0xBF);
l_C8D2:
    txs();
    lda_zp(nmi_enable);
    sta_abs(PPUCTRL);
l_C8D8:
    jsr_task(0xC8D8, func_FF21);
l_C8DB:
    lda_imm(0x88);
    sta_zp(rng_state);
    cli();
    lda_imm(0x01);
    sta_zp(irq_enable);
    lda_imm(0x00);
    if (!jsr(0xC8E6, func_F898)) return;
    lda_imm(0x40);
    sta_zp(gravity);
    lda_imm(0x18);
l_C8EF:
    sta_zp(prg_r6);
    if (!jsr(0xC8F1, func_FF6B)) return;
    if (!jsr_addr(0xC8F4, 0x9009)) return;  // game start; may also leave by its own jumps
l_C8F7:
    lda_imm(0x9C);
    sta_zp(weapon_energy + 7);
    lda_imm(0x02);
    sta_zp(lives);

    // Stage set-up: placements all available again, then a blank screen while the first
    // screen is streamed column by column.
l_C8FF:
    lda_imm(0x00);
l_C901:
    ldy_imm(0x1F);
l_C903:
    sta_absy(spawn_done_bits);
l_C906:
    dey();
l_C907:
    if (bpl_back()) goto l_C903;
l_C909:
    lda_imm(0x00);
l_C90B:
    sta_zp(frame_busy);
l_C90D:
    if (!jsr(0xC90D, func_C752)) return;
l_C910:
    lda_imm(0x04);
l_C912:
    sta_zp(oam_index);
l_C914:
    if (!jsr(0xC914, func_C5E9)) return;
l_C917:
    jsr_task(0xC917, func_FF21);
l_C91A:
    if (!jsr(0xC91A, func_C628)) return;
l_C91D:
    lda_imm(0x01);
    sta_abs(MMC3_MIRRORING);
l_C922:
    lda_imm(0x00);
l_C924:
    sta_zp(screen_mode);
l_C926:
    sta_abs(obj_flags);
l_C929:
    sta_zp(scroll_nt);
l_C92B:
    sta_zp(zp_71);
l_C92D:
    sta_zp(zp_72);
l_C92F:
    sta_zp(scroll_x);
l_C931:
    sta_zp(scroll_y);
l_C933:
    sta_zp(camera_screen);
l_C935:
    sta_zp(prev_scroll_x);
l_C937:
    sta_abs(obj_x_screen);
l_C93A:
    sta_abs(obj_y_screen);
    sta_zp(meter_slots);
l_C93F:
    sta_zp(meter_slots + 1);
l_C941:
    sta_zp(meter_slots + 2);
l_C943:
    sta_zp(spawn_index_right);
l_C945:
    sta_zp(spawn_index_left);
    sta_zp(sequence_flag);
l_C949:
    sta_zp(weapon);
    sta_zp(menu_page);
    sta_zp(menu_cursor);
l_C94F:
    sta_zp(furthest_screen);
l_C951:
    ldy_zp(stage);
l_C953:
    lda_absy(stage_music_table);
l_C956:
    if (!jsr(0xC956, func_F898)) return;
    lda_imm(0x01);
    sta_zp(game_mode);
    sta_zp(stream_dir);
    sta_zp(scroll_dir);
l_C961:
    lda_imm(0xFF);
    sta_zp(stream_screen);
    lda_imm(0x1F);
    sta_zp(stream_column);
    // One column a frame, rightward, until screen 0 is done and column 0 of screen 1 too.
l_C969:
    lda_imm(0x01);
    sta_zp(tmp_10);
    if (!jsr(0xC96D, func_E4F1)) return;
l_C970:
    jsr_task(0xC970, func_FF21);
l_C973:
    lda_zp(stream_screen);
l_C975:
    if (beq_back()) goto l_C969;
    // Room 0: scroll axis and mirroring, where the weapon menu hides, its last screen.
    lda_zp(stage);
l_C979:
    sta_zp(prg_r7);
    if (!jsr(0xC97B, func_FF6B)) return;
    lda_abs(room_table);
l_C981:
    pha();
l_C982:
    and_imm(0xE0);
l_C984:
    sta_zp(room_flags);
l_C986:
    ldx_imm(0x01);
    ldy_imm(0x2A);
    and_imm(0xC0);
    if (beq()) goto l_C991;
    dex();
    ldy_imm(0x26);
l_C991:
    stx_abs(MMC3_MIRRORING);
    sty_zp(menu_nt_hi);
    pla();
    and_imm(0x1F);
    sta_zp(room_last_offset);
    lda_imm(0x00);
    sta_zp(room_index);
    sta_zp(room_screen);
l_C9A1:
    if (!jsr(0xC9A1, func_C816)) return;
l_C9A4:
    lda_imm(0x00);
    sta_zp(palette_upload_flag);
l_C9A8:
    jsr_task(0xC9A8, func_FF21);
l_C9AB:
    if (!jsr(0xC9AB, func_C74C)) return;
l_C9AE:
    lda_imm(0x80);
l_C9B0:
    sta_abs(obj_x);

    // Start of a life: full energy, the split for the weapon menu, the start display.
l_C9B3:
    lda_imm(0x9C);
    sta_zp(weapon_energy);
    lda_imm(0xE8);
l_C9B9:
    sta_zp(menu_split_line);
    sta_zp(irq_scanline);
l_C9BD:
    lda_zp(camera_screen);
    if (bne()) goto l_C9D3;
    lda_zp(stage);
    cmp_imm(0x02);
l_C9C5:
    if (beq()) goto l_C9CB;
l_C9C7:
    cmp_imm(0x09);
    if (bne()) goto l_C9D3;
l_C9CB:
    lda_imm(0x9F);  // stages 2 and 9 open with the split of the slow background
    sta_zp(irq_scanline);
    lda_imm(0x02);
    sta_zp(screen_mode);
l_C9D3:
    lda_imm(0x74);
    sta_zp(chr_bank_shadow + 2);
l_C9D7:
    lda_imm(0x75);
    sta_zp(chr_bank_shadow + 3);
l_C9DB:
    if (!jsr(0xC9DB, func_FF3C)) return;
    lda_imm(0x30);
l_C9E0:
    sta_abs(palette_buffer + 0x11);
l_C9E3:
    inc_zp(palette_upload_flag);
    // 60 frames, the count on the stack: the start sprites show while frame_counter
    // bit 4 is set, every other sprite is hidden.
l_C9E5:
    lda_imm(0x3C);
l_C9E7:
    pha();
    lda_zp(frame_counter);
    and_imm(0x10);
    if (beq()) goto l_CA10;
    ldx_imm(0x10);
l_C9F0:
    lda_absx(stage_start_sprites);
    sta_absx(oam_buffer);
l_C9F6:
    lda_absx(stage_start_sprites + 1);
l_C9F9:
    sta_absx(oam_buffer + 1);
l_C9FC:
    lda_absx(stage_start_sprites + 2);
l_C9FF:
    sta_absx(oam_buffer + 2);
l_CA02:
    lda_absx(stage_start_sprites + 3);
l_CA05:
    sta_absx(oam_buffer + 3);
l_CA08:
    dex();
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_C9F0;
    lda_imm(0x14);
l_CA10:
    sta_zp(oam_index);
    tax();
    lda_imm(0xF8);
l_CA15:
    sta_absx(oam_buffer);
    inx();
    inx();
    inx();
    inx();
l_CA1C:
    if (bne_back()) goto l_CA15;
    lda_imm(0x00);
l_CA20:
    sta_zp(frame_busy);
    jsr_task(0xCA22, func_FF21);
l_CA25:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_C9E7;
    lda_imm(0x0F);
    sta_abs(palette_buffer + 0x11);
    inc_zp(palette_upload_flag);
    lda_imm(0x00);
    sta_zp(chr_bank_shadow + 2);
    lda_imm(0x01);
    sta_zp(chr_bank_shadow + 3);
    if (!jsr(0xCA3E, func_FF3C)) return;
    // The player beams in: slot 0 in use, falling, entry animation, state 4.
l_CA41:
    lda_imm(0x80);
    sta_abs(obj_flags);
l_CA46:
    lda_imm(0x00);
    sta_abs(obj_y);
    lda_imm(0xD0);
    sta_abs(obj_sprite_flags);
l_CA50:
    lda_imm(0x4C);
    sta_abs(obj_xspeed_sub);
l_CA55:
    lda_imm(0x01);
    sta_abs(obj_xspeed);
    lda_imm(0x00);
    sta_abs(obj_yspeed_sub);
    lda_imm(0xF9);
    sta_abs(obj_yspeed);
    ldx_imm(0x00);
    lda_imm(0x13);
l_CA68:
    if (!jsr(0xCA68, func_F835)) return;
    lda_imm(0x04);
    sta_zp(player_state);
    lda_imm(0x80);
    sta_zp(meter_slots + 1);

    // One pass of the stage loop, one frame. The weapon menu opens on a new Start press
    // unless the player state or a live shot forbids it.
l_CA73:
    lda_zp(joy1_pressed);
    and_imm(0x10);
    if (beq()) goto l_CAB5;
l_CA79:
    lda_zp(player_state);
    cmp_imm(0x04);
    if (beq()) goto l_CAB5;
    cmp_imm(0x07);
    if (beq()) goto l_CAB5;
l_CA83:
    cmp_imm(0x09);
l_CA85:
    if (bcs()) goto l_CAB5;
    lda_zp(weapon);
    sec();
    sbc_imm(0x06);
    if (bcc()) goto l_CA99;
    and_imm(0x01);
l_CA90:
    if (beq()) goto l_CA99;
    lda_imm(0x00);  // weapons 7, 9, 11: their shot in slot 1 goes away
    sta_abs(obj_flags + 1);
    if (beq()) goto l_CAA4;
l_CA99:
    lda_abs(obj_flags + 1);
    ora_abs(obj_flags + 2);
    ora_abs(obj_flags + 3);
l_CAA2:
    if (bmi()) goto l_CAB5;
l_CAA4:
    ldy_zp(player_state);
    lda_absy(menu_lock_by_state);
l_CAA9:
    if (bmi()) goto l_CAB5;
    lda_imm(0x02);
    sta_zp(prg_r7);
l_CAAF:
    if (!jsr(0xCAAF, func_FF6B)) return;
    if (!jsr_addr(0xCAB2, 0xA003)) return;  // weapon menu, returns when it closes; reaches: func_8003_b1
l_CAB5:
    lda_zp(stage);
    sta_zp(prg_r7);
l_CAB9:
    if (!jsr(0xCAB9, func_FF6B)) return;
    if (!jsr(0xCABC, func_CD34)) return;
l_CABF:
    lda_zp(pending_player_state);
l_CAC1:
    if (beq()) goto l_CAD7;
l_CAC3:
    sta_zp(player_state);
    cmp_imm(0x0E);
l_CAC7:
    if (bne()) goto l_CAD3;
l_CAC9:
    lda_imm(0xF2);  // death: two sound requests
l_CACB:
    if (!jsr(0xCACB, func_F89A)) return;
l_CACE:
    lda_imm(0x17);
l_CAD0:
    if (!jsr(0xCAD0, func_F89A)) return;
l_CAD3:
    lda_imm(0x00);
    sta_zp(pending_player_state);
l_CAD7:
    if (!jsr(0xCAD7, func_E16A)) return;
l_CADA:
    lda_zp(scroll_x);
l_CADC:
    sta_zp(prev_scroll_x);
    sta_zp(tmp_00);
    // The split background of screen mode 2 scrolls at a quarter of the camera's speed.
    lda_zp(screen_mode);
    cmp_imm(0x02);
    if (bne()) goto l_CAF2;
    lda_zp(camera_screen);
    lsr_a();
    ror_zp(tmp_00);
    lsr_a();
    ror_zp(tmp_00);
    lda_zp(tmp_00);
l_CAF0:
    sta_zp(nmi_split_scroll_x);
l_CAF2:
    lda_abs(obj_x_screen);
    cmp_zp(furthest_screen);
l_CAF7:
    if (bcc()) goto l_CAFB;
    sta_zp(furthest_screen);
l_CAFB:
    lda_abs(obj_x);
    sta_zp(prev_player_x);
l_CB00:
    ldx_imm(0x1C);
l_CB02:
    stx_zp(prg_r6);
l_CB04:
    inx();
l_CB05:
    stx_zp(prg_r7);
    if (!jsr(0xCB07, func_FF6B)) return;
    if (!jsr_addr(0xCB0A, 0x8000)) return;  // object engine, bank 28; reaches: func_8000_b14
l_CB0D:
    lda_imm(0x1A);
    sta_zp(prg_r6);
l_CB11:
    lda_zp(stage);
    sta_zp(prg_r7);
l_CB15:
    if (!jsr(0xCB15, func_FF6B)) return;
    if (!jsr_addr(0xCB18, 0x9C00)) return;  // enemy spawner, bank 26
    lda_imm(0x09);
    sta_zp(prg_r6);
    if (!jsr(0xCB1F, func_FF6B)) return;
    // The stage hooks of bank 9, in their fixed order.
    if (!jsr_addr(0xCB22, 0x8003)) return;  // reaches: func_A003_b4
    if (!jsr_addr(0xCB25, 0x8006)) return;  // reaches: func_A006_b4
    if (!jsr_addr(0xCB28, 0x800F)) return;  // reaches: func_A00F_b4
    if (!jsr_addr(0xCB2B, 0x8009)) return;  // reaches: func_A009_b4
    if (!jsr_addr(0xCB2E, 0x800C)) return;  // reaches: func_A00C_b4
    if (!jsr_addr(0xCB31, 0x8000)) return;  // reaches: func_A000_b4
    if (!jsr_addr(0xCB34, 0x8012)) return;  // reaches: func_A012_b4
    if (!jsr(0xCB37, func_C798)) return;
    if (!jsr(0xCB3A, func_FF57)) return;  // draws the objects and waits for the frame
l_CB3D:
    lda_zp(zp_98);
    and_imm(0x02);
    if (beq()) goto l_CB49;
    lda_zp(joy2_held);
    ora_imm(0x01);
    sta_zp(joy2_held);
l_CB49:
    if (!jsr(0xCB49, func_C7FB)) return;
l_CB4C:
    lda_zp(zp_59);
    if (bne()) goto l_CB5B;
    lda_zp(death_done);
    if (bne()) goto l_CB78;
    lda_zp(stage_exit_reason);
    if (bne()) goto l_CBCE;
    if constexpr (kStart <= 0xCA73) {
        jmp_label();
        goto l_CA73;
    } else {
        return jmp_copy(func_CA73);
    }

    // The front end's sequence after a cleared stage, then the stage it leaves in `stage`.
l_CB5B:
    lda_imm(0x00);
    sta_zp(frame_busy);
    sta_zp(zp_71);
    sta_zp(zp_72);
    sta_zp(screen_mode);
l_CB65:
    sta_zp(sequence_flag);
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(0x10);
    sta_zp(prg_r7);
    if (!jsr(0xCB6F, func_FF6B)) return;
    if (!jsr_addr(0xCB72, 0x9000)) return;
l_CB75:
    if constexpr (kStart <= 0xC8FF) {
        jmp_label();
        goto l_C8FF;
    } else {
        return jmp_copy(func_C8FF);
    }

    // Lost life: one life off in BCD; none left is the game over.
l_CB78:
    lda_imm(0x00);
    sta_zp(death_done);
    sta_zp(sequence_flag);
    lda_zp(lives);
    sec();
    sbc_imm(0x01);
    if (bcc()) goto l_CBB1;
l_CB85:
    sta_zp(lives);
    and_imm(0x0F);
    cmp_imm(0x0F);
    if (bne()) goto l_CB94;
    lda_zp(lives);  // the low digit wrapped from 0: make it 9
    sec();
    sbc_imm(0x06);
    sta_zp(lives);
l_CB94:
    lda_imm(0x00);
    sta_zp(frame_busy);
    sta_zp(zp_71);
    sta_zp(zp_72);
    sta_zp(screen_mode);
    lda_zp(progress_flags);
    cmp_imm(0x12);
    if (beq()) goto l_CBA7;
    return jmp(func_CC18);
l_CBA7:
    lda_imm(0x18);
l_CBA9:
    sta_zp(prg_r6);
    if (!jsr(0xCBAB, func_FF6B)) return;
    return jmp_addr(0x9006);  // the front end's stage start, which goes on at $C9B3

    // Game over: the title sequence, then the stage it leaves.
l_CBB1:
    lda_imm(0x00);
    sta_zp(frame_busy);
    sta_zp(sequence_flag);
    sta_zp(zp_71);
    sta_zp(zp_72);
    sta_zp(screen_mode);
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(0x13);
l_CBC3:
    sta_zp(prg_r7);
    if (!jsr(0xCBC5, func_FF6B)) return;
l_CBC8:
    if (!jsr_addr(0xCBC8, 0x9003)) return;
l_CBCB:
    if constexpr (kStart <= 0xC8FF) {
        jmp_label();
        goto l_C8FF;
    } else {
        return jmp_copy(func_C8FF);
    }

    // After-stage exit, A = the exit reason: the scene after a boss (reason bits 0-6
    // clear), the fortress map, or the final scenes once the fortress is done.
l_CBCE:
    pha();
l_CBCF:
    lda_imm(0x00);
l_CBD1:
    sta_zp(sequence_flag);
    sta_zp(stage_exit_reason);
l_CBD5:
    sta_zp(meter_slots);
    sta_zp(meter_slots + 1);
    sta_zp(meter_slots + 2);
    sta_zp(sequence_flag);
    sta_zp(camera_screen);
    sta_zp(screen_mode);
    lda_imm(0x0B);
    sta_zp(prg_r6);
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0xCBE9, func_FF6B)) return;
    pla();
    and_imm(0x7F);
    if (bne()) goto l_CBF7;
    if (!jsr_addr(0xCBF1, 0x8000)) return;  // reaches: func_A000_b5
l_CBF4:
    if constexpr (kStart <= 0xC8FF) {
        jmp_label();
        goto l_C8FF;
    } else {
        return jmp_copy(func_C8FF);
    }
l_CBF7:
    lda_zp(fortress_progress);
    cmp_imm(0x06);
    if (beq()) goto l_CC03;
    if (!jsr_addr(0xCBFD, 0x8003)) return;  // reaches: func_A003_b5
l_CC00:
    if constexpr (kStart <= 0xC8FF) {
        jmp_label();
        goto l_C8FF;
    } else {
        return jmp_copy(func_C8FF);
    }
l_CC03:
    lda_imm(0x0C);
    sta_zp(prg_r6);
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0xCC0B, func_FF6B)) return;
    lda_imm(0x11);
    sta_zp(screen_mode);
    if (!jsr_addr(0xCC12, 0x8000)) return;
l_CC15:
    if constexpr (kStart <= 0xC8FF) {
        jmp_label();
        goto l_C8FF;
    } else {
        return jmp_copy(func_C8FF);
    }
}

constexpr uint16_t kC8D0Labels[4] = {0xC8D0, 0xC8D2, 0xC8D8, 0xC8EF};
}  // namespace

BODY(func_C8D0_body) { flow_code<0xC8D0>(label_of(kC8D0Labels, 4, entry)); }
ENTRY(func_C8D0, func_C8D0_body, 0);
ENTRY(func_C8D2, func_C8D0_body, 1);
ENTRY(func_C8D8, func_C8D0_body, 2);
ENTRY(func_C8EF, func_C8D0_body, 3);
RESUME(func_C8D0_body, 0xC8DB);
RESUME(func_C8D0_body, 0xC8F7);
RESUME(func_C8D0_body, 0xC910);
RESUME(func_C8D0_body, 0xC91A);
RESUME(func_C8D0_body, 0xC973);
RESUME(func_C8D0_body, 0xC9AB);
RESUME(func_C8D0_body, 0xC9AE);
RESUME(func_C8D0_body, 0xCA25);
RESUME(func_C8D0_body, 0xCAB5);
RESUME(func_C8D0_body, 0xCABF);
RESUME(func_C8D0_body, 0xCADA);
RESUME(func_C8D0_body, 0xCB0D);
RESUME(func_C8D0_body, 0xCB3D);
RESUME(func_C8D0_body, 0xCB75);
RESUME(func_C8D0_body, 0xCBCB);
RESUME(func_C8D0_body, 0xCBF4);
RESUME(func_C8D0_body, 0xCC00);
RESUME(func_C8D0_body, 0xCC15);

BODY(func_C8FF_body) { flow_code<0xC8FF>(label_of(kC8FFLabels, 132, entry)); }
ENTRY(func_C8FF, func_C8FF_body, 0);
ENTRY(func_C909, func_C8FF_body, 1);
ENTRY(func_C979, func_C8FF_body, 2);
ENTRY(func_C981, func_C8FF_body, 3);
ENTRY(func_C9AE, func_C8FF_body, 4);
ENTRY(func_C951, func_C8FF_body, 5);
ENTRY(func_C9BD, func_C8FF_body, 6);
ENTRY(func_C973, func_C8FF_body, 7);
ENTRY(func_CA41, func_C8FF_body, 8);
ENTRY(func_CA02, func_C8FF_body, 9);
ENTRY(func_C90D, func_C8FF_body, 10);
ENTRY(func_C903, func_C8FF_body, 11);
ENTRY(func_CA15, func_C8FF_body, 12);
ENTRY(func_CAFB, func_C8FF_body, 13);
ENTRY(func_C901, func_C8FF_body, 14);
ENTRY(func_CA20, func_C8FF_body, 15);
ENTRY(func_C931, func_C8FF_body, 16);
ENTRY(func_C9F9, func_C8FF_body, 17);
ENTRY(func_CA05, func_C8FF_body, 18);
ENTRY(func_CAC9, func_C8FF_body, 19);
ENTRY(func_CACB, func_C8FF_body, 20);
ENTRY(func_C910, func_C8FF_body, 21);
ENTRY(func_C91D, func_C8FF_body, 22);
ENTRY(func_C9F6, func_C8FF_body, 23);
ENTRY(func_C922, func_C8FF_body, 24);
ENTRY(func_C937, func_C8FF_body, 25);
ENTRY(func_C933, func_C8FF_body, 26);
ENTRY(func_C961, func_C8FF_body, 27);
ENTRY(func_C975, func_C8FF_body, 28);
ENTRY(func_C9A1, func_C8FF_body, 29);
ENTRY(func_C906, func_C8FF_body, 30);
ENTRY(func_C917, func_C8FF_body, 31);
ENTRY(func_C914, func_C8FF_body, 32);
ENTRY(func_C92B, func_C8FF_body, 33);
ENTRY(func_C945, func_C8FF_body, 34);
ENTRY(func_C943, func_C8FF_body, 35);
ENTRY(func_C92D, func_C8FF_body, 36);
ENTRY(func_C924, func_C8FF_body, 37);
ENTRY(func_C94F, func_C8FF_body, 38);
ENTRY(func_C93F, func_C8FF_body, 39);
ENTRY(func_C949, func_C8FF_body, 40);
ENTRY(func_C969, func_C8FF_body, 41);
ENTRY(func_C9B0, func_C8FF_body, 42);
ENTRY(func_C907, func_C8FF_body, 43);
ENTRY(func_C90B, func_C8FF_body, 44);
ENTRY(func_C926, func_C8FF_body, 45);
ENTRY(func_C9E3, func_C8FF_body, 46);
ENTRY(func_C9AB, func_C8FF_body, 47);
ENTRY(func_CA99, func_C8FF_body, 48);
ENTRY(func_C91A, func_C8FF_body, 49);
ENTRY(func_C9E5, func_C8FF_body, 50);
ENTRY(func_C929, func_C8FF_body, 51);
ENTRY(func_C93A, func_C8FF_body, 52);
ENTRY(func_CAD0, func_C8FF_body, 53);
ENTRY(func_C9F0, func_C8FF_body, 54);
ENTRY(func_C912, func_C8FF_body, 55);
ENTRY(func_C941, func_C8FF_body, 56);
ENTRY(func_CA08, func_C8FF_body, 57);
ENTRY(func_C970, func_C8FF_body, 58);
ENTRY(func_CBD1, func_C8FF_body, 59);
ENTRY(func_CABF, func_C8FF_body, 60);
ENTRY(func_CA79, func_C8FF_body, 61);
ENTRY(func_CA83, func_C8FF_body, 62);
ENTRY(func_CB04, func_C8FF_body, 63);
ENTRY(func_CB05, func_C8FF_body, 64);
ENTRY(func_CBD5, func_C8FF_body, 65);
ENTRY(func_CA46, func_C8FF_body, 66);
ENTRY(func_C953, func_C8FF_body, 67);
ENTRY(func_CA50, func_C8FF_body, 68);
ENTRY(func_CB11, func_C8FF_body, 69);
ENTRY(func_CADC, func_C8FF_body, 70);
ENTRY(func_CB00, func_C8FF_body, 71);
ENTRY(func_C9E7, func_C8FF_body, 72);
ENTRY(func_CA68, func_C8FF_body, 73);
ENTRY(func_C9A8, func_C8FF_body, 74);
ENTRY(func_CAA2, func_C8FF_body, 75);
ENTRY(func_CAC7, func_C8FF_body, 76);
ENTRY(func_CAC1, func_C8FF_body, 77);
ENTRY(func_CB15, func_C8FF_body, 78);
ENTRY(func_CA1C, func_C8FF_body, 79);
ENTRY(func_C9B9, func_C8FF_body, 80);
ENTRY(func_CAB5, func_C8FF_body, 81);
ENTRY(func_CAAF, func_C8FF_body, 82);
ENTRY(func_CC00, func_C8FF_body, 83);
ENTRY(func_CBC8, func_C8FF_body, 84);
ENTRY(func_CAC3, func_C8FF_body, 85);
ENTRY(func_CBA7, func_C8FF_body, 86);
ENTRY(func_CA10, func_C8FF_body, 87);
ENTRY(func_CAA9, func_C8FF_body, 88);
ENTRY(func_CAB9, func_C8FF_body, 89);
ENTRY(func_CACE, func_C8FF_body, 90);
ENTRY(func_CBCF, func_C8FF_body, 91);
ENTRY(func_C9C7, func_C8FF_body, 92);
ENTRY(func_CBA9, func_C8FF_body, 93);
ENTRY(func_C982, func_C8FF_body, 94);
ENTRY(func_C92F, func_C8FF_body, 95);
ENTRY(func_C9C5, func_C8FF_body, 96);
ENTRY(func_CA55, func_C8FF_body, 97);
ENTRY(func_C9D7, func_C8FF_body, 98);
ENTRY(func_C9A4, func_C8FF_body, 99);
ENTRY(func_CBC3, func_C8FF_body, 100);
ENTRY(func_C986, func_C8FF_body, 101);
ENTRY(func_CB85, func_C8FF_body, 102);
ENTRY(func_CB65, func_C8FF_body, 103);
ENTRY(func_CA85, func_C8FF_body, 104);
ENTRY(func_C984, func_C8FF_body, 105);
ENTRY(func_C9FF, func_C8FF_body, 106);
ENTRY(func_CAF7, func_C8FF_body, 107);
ENTRY(func_CC03, func_C8FF_body, 108);
ENTRY(func_CB02, func_C8FF_body, 109);
ENTRY(func_CBF7, func_C8FF_body, 110);
ENTRY(func_C9FC, func_C8FF_body, 111);
ENTRY(func_C935, func_C8FF_body, 112);
ENTRY(func_CB4C, func_C8FF_body, 113);
ENTRY(func_C956, func_C8FF_body, 114);
ENTRY(func_CAF0, func_C8FF_body, 115);
ENTRY(func_CA90, func_C8FF_body, 116);
ENTRY(func_C9DB, func_C8FF_body, 117);
ENTRY(func_C9E0, func_C8FF_body, 118);
ENTRY(func_C991, func_C8FF_body, 119);
ENTRY(func_C9CB, func_C8FF_body, 120);
ENTRY(func_C9D3, func_C8FF_body, 121);
ENTRY(func_CAA4, func_C8FF_body, 122);
ENTRY(func_CAD3, func_C8FF_body, 123);
ENTRY(func_CAD7, func_C8FF_body, 124);
ENTRY(func_CAF2, func_C8FF_body, 125);
ENTRY(func_CB49, func_C8FF_body, 126);
ENTRY(func_CB5B, func_C8FF_body, 127);
ENTRY(func_CB78, func_C8FF_body, 128);
ENTRY(func_CB94, func_C8FF_body, 129);
ENTRY(func_CBB1, func_C8FF_body, 130);
// The return site of the pass's frame wait, where a stage-loop task whose fiber was dropped
// under a loaded machine goes on (see coroutine_drop_tasks).
ENTRY(func_CB3D, func_C8FF_body, 131);
ROUTINE(func_C9B3) {
    flow_code<0xC9B3>(0xC9B3);
}
ROUTINE(func_CA73) {
    flow_code<0xCA73>(0xCA73);
}
ROUTINE(func_CBCE) {
    flow_code<0xCBCE>(0xCBCE);
}
