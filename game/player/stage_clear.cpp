// Stage clear and weapon award ($D9D3-$DBBE): the handler of player_state $0C after a boss.
// It waits for the enemy slots to empty, plays the clear music and waits for it, then walks
// the player to the middle (stages 0-7), makes the high jump, hangs at y $68 through three
// bursts of sixteen objects and calls the weapon award; stages 8-17 end otherwise.
// Phase = obj_work_a of slot 0 (0 walk, 1-3 bursts done, 4 award); wait = obj_work_b.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_DB3A();
void func_DB89();

namespace {
constexpr uint16_t clear_walk_anim_table = 0xDC7F;     // [0] on the ground, [1] in the air
constexpr uint16_t clear_burst_start_table = 0xDD00;   // by phase 1-3: first speed index k0
constexpr uint16_t clear_burst_xspeed_sub = 0xDC71;    // by k
constexpr uint16_t clear_burst_xspeed = 0xDC89;        // by k
constexpr uint16_t clear_burst_yspeed_sub = 0xDCA1;    // by k
constexpr uint16_t clear_burst_yspeed = 0xDCB9;        // by k
constexpr uint16_t clear_burst_y_by_slot = 0xDCD1;     // by slot 16-31
constexpr uint16_t clear_burst_x_by_slot = 0xDCE1;     // by slot 16-31
constexpr uint16_t stage_award_cursor = 0xDD04;        // by stage 0-7
constexpr uint16_t stage_award_page = 0xDD0C;          // by stage 0-7
constexpr uint16_t stage_music_table = 0xCD0C;         // by stage
constexpr uint8_t kHoverY = 0x68;
constexpr uint8_t kMiddleX = 0x80;
}  // namespace

// $D9D3: per-frame handler of player_state $0C (X = 0). With a phase set and the player
// falling at or below y $68 it hangs there: while any of slots 16-31 is in use nothing more
// happens; phase 4 gives the award (sound $31, the stage's weapon owned, the award screen at
// $A000 of bank 2, then player_state $0D and obj_flags $80); phases 1-3 spawn one burst and
// count the phase. Otherwise (from $DA31) stages 16-17 flash the first sprite colour every
// eighth frame, the vertical step is made and the code runs on into $DA70.
BODY(func_D9D3_body) {
    switch (entry) {
    case 1: goto l_D9D8;
    case 2: goto l_D9DA;
    case 3: goto l_D9DD;
    case 4: goto l_D9EB;
    case 5: goto l_DA31;
    case 0xDA27: goto l_DA27;
    default: break;
    }
    lda_absx(obj_work_a);
    and_imm(0x0F);
l_D9D8:
    if (beq()) goto l_DA31;
l_D9DA:
    lda_absx(obj_yspeed);
l_D9DD:
    if (bpl()) goto l_DA31;
    lda_absx(obj_y);
    cmp_imm(kHoverY);
    if (bcc()) goto l_DA31;
    lda_imm(kHoverY);
    sta_absx(obj_y);
l_D9EB:
    // Hanging: wait until the last burst's objects have all left slots 16-31.
    ldy_imm(0x0F);
l_D9ED:
    lda_absy(obj_flags + 0x10);
    if (bmi()) goto l_DA02;
    dey();
    if (bpl_back()) goto l_D9ED;
    lda_absx(obj_work_a);
    cmp_imm(0x04);
    if (beq()) goto l_DA03;
    if (!jsr(0xD9FC, func_DB3A)) return;
    inc_absx(obj_work_a);
l_DA02:
    return rts();
l_DA03:
    lda_imm(0x31);
    if (!jsr(0xDA05, func_F89A)) return;
    ldy_zp(stage);
    lda_absy(stage_award_cursor);
    sta_zp(menu_cursor);
    lda_absy(stage_award_page);
    sta_zp(menu_page);
    clc();
    adc_zp(menu_cursor);
    tay();
    lda_imm(0x80);  // owned, no energy yet: the award screen fills it
    sta_absy(weapon_energy);
    lda_imm(0x02);
    sta_zp(prg_r7);
    if (!jsr(0xDA21, func_FF6B)) return;
    if (!jsr_addr(0xDA24, 0xA000)) return;  // the award screen runs its own frames
l_DA27:
    lda_imm(0x0D);
    sta_zp(player_state);
    lda_imm(0x80);
    sta_abs(obj_flags);
    return rts();
l_DA31:
    lda_zp(stage);
    cmp_imm(0x10);
    if (bcc()) goto l_DA55;
    lda_zp(frame_counter);
    and_imm(0x07);
    if (bne()) goto l_DA55;
    lda_absx(obj_work_b);
    if (beq()) goto l_DA49;
    lda_abs(palette_buffer + 0x10);  // once the wait runs the flashing stops on $0F
    cmp_imm(0x0F);
    if (beq()) goto l_DA55;
l_DA49:
    lda_abs(palette_buffer + 0x10);
    eor_imm(0x2F);
    sta_abs(palette_buffer + 0x10);
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
l_DA55:
    ldy_imm(0x00);
    if (!jsr(0xDA57, func_F67C)) return;
    rol_zp(tmp_0f);  // bit 0: on the ground this frame
    lda_absx(obj_work_b);
    if (beq()) goto l_DA70;
    lda_zp(tmp_0f);
    lsr_a();
    if (bcc()) goto l_DA70;
    lda_imm(0x01);
    cmp_absx(obj_anim);
    if (beq()) goto l_DA70;
    if (!jsr(0xDA6D, func_F835)) return;
l_DA70:
    return fall_into(0xDA70);
}
ENTRY(func_D9D3, func_D9D3_body, 0);
ENTRY(func_D9D8, func_D9D3_body, 1);
ENTRY(func_D9DA, func_D9D3_body, 2);
ENTRY(func_D9DD, func_D9D3_body, 3);
ENTRY(func_D9EB, func_D9D3_body, 4);
ENTRY(func_DA31, func_D9D3_body, 5);
RESUME(func_D9D3_body, 0xDA27);

// $DA70: the stage clear from the enemy-slot test on (X = 0). Returns while any of slots
// 16-31 (17-31 in stage 17) is in use. Stages 8-11 before camera screen $18 go straight to
// the end choice; the others start the clear music ($37 in stage 17, $38 elsewhere) once,
// with the 255-frame wait in obj_work_b, and return until it has run out (stages 16-17 then
// reset scroll_nt). Stages 8 and above then take the end choice ($DACE: JMP $DB89); stages
// 0-7 walk to x $80 (jumping at walls), make the high jump and count the phase to 1.
// $DB3A (one burst): slots 31 down to 16 get the burst objects with the speeds of index k
// from clear_burst_start_table[phase] down; sound $32; X = 0, Y = $0F on return.
BODY(func_DA70_body) {
    switch (entry) {
    case 1: goto l_DA7A;
    case 2: goto l_DA7D;
    case 3: goto l_DA7F;
    case 4: goto l_DA82;
    case 5: goto l_DA86;
    case 6: goto l_DA92;
    case 7: goto l_DA9A;
    case 8: goto l_DAA6;
    case 9: goto l_DAA8;
    case 10: goto l_DAAA;
    case 11: goto l_DAAC;
    case 12: goto l_DAB4;
    case 13: goto l_DAB9;
    case 14: goto l_DABE;
    case 15: goto l_DAC4;
    case 16: goto l_DAC8;
    case 17: goto l_DACA;
    case 18: goto l_DACE;
    case 19: goto l_DAD1;
    case 20: goto l_DAD3;
    case 21: goto l_DAD8;
    case 22: goto l_DADC;
    case 23: goto l_DADE;
    case 24: goto l_DAEF;
    case 25: goto l_DB00;
    case 26: goto l_DB02;
    case 27: goto l_DB06;
    case 28: goto l_DB07;
    case 29: goto l_DB12;
    case 30: goto l_DB14;
    case 31: goto l_DB2C;
    case 32: goto l_DB3A;
    case 33: goto l_DB40;
    case 34: goto l_DB42;
    case 35: goto l_DB4C;
    case 36: goto l_DB51;
    case 37: goto l_DB60;
    case 38: goto l_DB7C;
    case 39: goto l_DB83;
    default: break;
    }
    // Slots 16-31 through Y = $F0-$FF on a base $100 below slot 32: the count ends on zero.
    ldy_imm(0xF0);
    lda_zp(stage);
    cmp_imm(0x11);
    if (bne()) goto l_DA7A;
    ldy_imm(0xF1);  // stage 17: slot 16 does not hold the sequence
l_DA7A:
    lda_absy(obj_flags + 0x20 - 0x100);
l_DA7D:
    if (bmi()) goto l_DAEE;
l_DA7F:
    iny();
    if (bne_back()) goto l_DA7A;
l_DA82:
    lda_zp(stage);
    cmp_imm(0x08);
l_DA86:
    if (bcc()) goto l_DA92;
    cmp_imm(0x0C);
    if (bcs()) goto l_DA92;
    lda_zp(camera_screen);
    cmp_imm(0x18);
    if (bcc()) goto l_DAC8;  // a boss inside the stage: no clear music
l_DA92:
    lda_zp(stage);
    cmp_imm(0x11);
    if (bne()) goto l_DAA6;
    lda_imm(0x37);
l_DA9A:
    cmp_zp(music_id);
    if (beq()) goto l_DAB4;
    lda_imm(0x00);
    sta_zp(scroll_nt);
    lda_imm(0x37);
    if (bne()) goto l_DAAC;
l_DAA6:
    lda_imm(0x38);
l_DAA8:
    cmp_zp(music_id);
l_DAAA:
    if (beq()) goto l_DAB4;  // already playing (a second boss): the wait is not restarted
l_DAAC:
    if (!jsr(0xDAAC, func_F898)) return;
    lda_imm(0xFF);
    sta_absx(obj_work_b);
l_DAB4:
    lda_absx(obj_work_b);
    if (beq()) goto l_DAC8;
l_DAB9:
    dec_absx(obj_work_b);
    if (bne()) goto l_DAEE;
l_DABE:
    lda_zp(stage);
    cmp_imm(0x10);
    if (bcc()) goto l_DAC8;
l_DAC4:
    lda_imm(0x00);
    sta_zp(scroll_nt);
l_DAC8:
    lda_zp(stage);
l_DACA:
    cmp_imm(0x08);
    if (bcc()) goto l_DAD1;
l_DACE:
    return jmp(func_DB89);
l_DAD1:
    // Walk to the middle; tmp_00 bit 0 ends up set when blocked or when no step was made.
    lda_imm(0xFF);
l_DAD3:
    sta_zp(tmp_00);
    lda_absx(obj_x);
l_DAD8:
    cmp_imm(kMiddleX);
    if (beq()) goto l_DB00;
l_DADC:
    if (bcs()) goto l_DAEF;
l_DADE:
    ldy_imm(0x00);
    if (!jsr(0xDAE0, func_F580)) return;
    rol_zp(tmp_00);
    lda_absx(obj_x);
    cmp_imm(kMiddleX);
    if (bcc()) goto l_DB00;
    if (bcs()) goto l_DAFB;  // always: carry set here
l_DAEE:
    return rts();  // the return of the slot test and of the running wait
l_DAEF:
    ldy_imm(0x01);
    if (!jsr(0xDAF1, func_F5C4)) return;
    rol_zp(tmp_00);
    lda_absx(obj_x);
    if (bmi()) goto l_DB00;
l_DAFB:
    lda_imm(kMiddleX);
    sta_absx(obj_x);
l_DB00:
    lda_zp(tmp_0f);
l_DB02:
    and_imm(0x01);
    eor_imm(0x01);
l_DB06:
    tay();
l_DB07:
    lda_absy(clear_walk_anim_table);
    cmp_absx(obj_anim);
    if (beq()) goto l_DB12;
    if (!jsr(0xDB0F, func_F835)) return;
l_DB12:
    cpy_imm(0x01);
l_DB14:
    if (beq()) goto l_DB2B;  // in the air
    lsr_zp(tmp_00);
    if (bcc()) goto l_DB2B;  // the step was not blocked
    lda_absx(obj_x);
    cmp_imm(kMiddleX);
    if (beq()) goto l_DB2C;
    // A wall in the way: jump over it at 4.90 px per frame.
    lda_imm(0xE5);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
l_DB2B:
    return rts();
l_DB2C:
    // At the middle: the high jump, 8 px per frame; phase 1.
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x08);
    sta_absx(obj_yspeed);
    inc_absx(obj_work_a);
    return rts();
l_DB3A:
    ldy_absx(obj_work_a);
    ldx_absy(clear_burst_start_table);
l_DB40:
    ldy_imm(0x1F);
l_DB42:
    // Slot Y as a child of slot X (k): the flip bit comes from slot k, not from the player.
    lda_imm(0x5B);
    if (!jsr(0xDB44, func_F846)) return;
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
l_DB4C:
    lda_imm(0x11);
    sta_absy(obj_type);
l_DB51:
    lda_absy(clear_burst_y_by_slot);
    sta_absy(obj_y);
    lda_absy(clear_burst_x_by_slot);
    sta_absy(obj_x);
    lda_abs(obj_x_screen);
l_DB60:
    sta_absy(obj_x_screen);
    lda_absx(clear_burst_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(clear_burst_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(clear_burst_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(clear_burst_yspeed);
    sta_absy(obj_yspeed);
    dex();
l_DB7C:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_DB42;
    lda_imm(0x32);
l_DB83:
    if (!jsr(0xDB83, func_F89A)) return;
    ldx_imm(0x00);
    return rts();
}
ENTRY(func_DA70, func_DA70_body, 0);
ENTRY(func_DA7A, func_DA70_body, 1);
ENTRY(func_DA7D, func_DA70_body, 2);
ENTRY(func_DA7F, func_DA70_body, 3);
ENTRY(func_DA82, func_DA70_body, 4);
ENTRY(func_DA86, func_DA70_body, 5);
ENTRY(func_DA92, func_DA70_body, 6);
ENTRY(func_DA9A, func_DA70_body, 7);
ENTRY(func_DAA6, func_DA70_body, 8);
ENTRY(func_DAA8, func_DA70_body, 9);
ENTRY(func_DAAA, func_DA70_body, 10);
ENTRY(func_DAAC, func_DA70_body, 11);
ENTRY(func_DAB4, func_DA70_body, 12);
ENTRY(func_DAB9, func_DA70_body, 13);
ENTRY(func_DABE, func_DA70_body, 14);
ENTRY(func_DAC4, func_DA70_body, 15);
ENTRY(func_DAC8, func_DA70_body, 16);
ENTRY(func_DACA, func_DA70_body, 17);
ENTRY(func_DACE, func_DA70_body, 18);
ENTRY(func_DAD1, func_DA70_body, 19);
ENTRY(func_DAD3, func_DA70_body, 20);
ENTRY(func_DAD8, func_DA70_body, 21);
ENTRY(func_DADC, func_DA70_body, 22);
ENTRY(func_DADE, func_DA70_body, 23);
ENTRY(func_DAEF, func_DA70_body, 24);
ENTRY(func_DB00, func_DA70_body, 25);
ENTRY(func_DB02, func_DA70_body, 26);
ENTRY(func_DB06, func_DA70_body, 27);
ENTRY(func_DB07, func_DA70_body, 28);
ENTRY(func_DB12, func_DA70_body, 29);
ENTRY(func_DB14, func_DA70_body, 30);
ENTRY(func_DB2C, func_DA70_body, 31);
ENTRY(func_DB3A, func_DA70_body, 32);
ENTRY(func_DB40, func_DA70_body, 33);
ENTRY(func_DB42, func_DA70_body, 34);
ENTRY(func_DB4C, func_DA70_body, 35);
ENTRY(func_DB51, func_DA70_body, 36);
ENTRY(func_DB60, func_DA70_body, 37);
ENTRY(func_DB7C, func_DA70_body, 38);
ENTRY(func_DB83, func_DA70_body, 39);

// $DB89: the end of the stage clear for stages 8-17 (X = 0). Stages 16-17 ($DBB5): the first
// sprite colour back to $0F, the split and name table reset, the four work bytes cleared,
// obj_flags $80 and player_state = stage + 4. Stages 12-15, and 8-11 from camera screen $18
// on ($DBA6): obj_flags $81, phase 0, player_state $0D ($DBAD: the same from the phase
// store with A). Stages 8-11 before screen $18: player_state 0 and the stage's music again.
BODY(func_DB89_body) {
    switch (entry) {
    case 1: goto l_DB8D;
    case 2: goto l_DBA6;
    case 3: goto l_DBB5;
    case 4: goto l_DBBA;
    case 5: goto l_DBBE;
    case 6: goto l_DBAD;
    default: break;
    }
    lda_zp(stage);
    cmp_imm(0x10);
l_DB8D:
    if (bcs()) goto l_DBB5;
    cmp_imm(0x0C);
    if (bcs()) goto l_DBA6;
    lda_zp(camera_screen);
    cmp_imm(0x18);
    if (bcs()) goto l_DBA6;
    lda_imm(0x00);
    sta_zp(player_state);
    ldy_zp(stage);
    lda_absy(stage_music_table);
    if (!jsr(0xDBA2, func_F898)) return;
    return rts();
l_DBA6:
    lda_imm(0x81);
    sta_abs(obj_flags);
    lda_imm(0x00);
l_DBAD:
    sta_abs(obj_work_a);
    lda_imm(0x0D);
    sta_zp(player_state);
    return rts();
l_DBB5:
    lda_imm(0x0F);
    sta_abs(palette_buffer + 0x10);
l_DBBA:
    sta_zp(palette_upload_flag);
    lda_imm(0x00);
l_DBBE:
    sta_zp(screen_mode);
    sta_zp(split2_scroll_x);
    sta_zp(split2_nametable);
    sta_zp(scroll_nt);
    sta_abs(obj_work_a);
    sta_abs(obj_work_b);
    sta_abs(obj_work_c);
    sta_abs(obj_work_d);
    lda_zp(stage);
    clc();
    adc_imm(0x04);
    sta_zp(player_state);
    lda_imm(0x80);
    sta_abs(obj_flags);
    return rts();
}
ENTRY(func_DB89, func_DB89_body, 0);
ENTRY(func_DB8D, func_DB89_body, 1);
ENTRY(func_DBA6, func_DB89_body, 2);
ENTRY(func_DBB5, func_DB89_body, 3);
ENTRY(func_DBBA, func_DB89_body, 4);
ENTRY(func_DBBE, func_DB89_body, 5);
ENTRY(func_DBAD, func_DB89_body, 6);
