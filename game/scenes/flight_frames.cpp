// Teleport-out scene, flight screen (8 KB bank 11 at $8000, run addresses $81B4-$8438 and
// $8603-$8654): the set-up, the climb of slot 0 with its colour cycles, the departure set-up, the
// departure with slot 1's rise and sink, the star row streaming right, and slot 0's exit to
// the left, which starts the fortress map at $8439; the climb and sway steps of slot 0.
// The set-up, climb, departure and row frames are segments of func_A006_b5_body (its entries
// $81B4, $81DD, $8252, $838B, $8393 and $8422 lie in them); the routines named at $823D,
// $82E2 and $83EA run the same code from their own addresses.
// layout: runs at $8000
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// ROM tables of bank 11 (run addresses).
constexpr uint16_t kColourSets = 0x86D9;    // 2 sets of 3 colours (background palette 1)
constexpr uint16_t kFlashColours = 0x86DF;  // 4 colours (palette entry $0D)
constexpr uint16_t kSwayFraction = 0x872D;  // x-speed change per frame by phase: fraction
constexpr uint16_t kSwayWhole = 0x8731;     // ... and whole part
constexpr uint16_t kStarRow = 0x8735;       // 10 OAM entries

constexpr uint8_t kFlightSound = 0x28;
constexpr uint8_t kAnimFlyer = 0x5F;

// Run addresses reached by JSR or JMP through the dispatcher.
constexpr uint16_t kClimbStep = 0x8603;
constexpr uint16_t kSwayStep = 0x861B;
constexpr uint16_t kDepartureFrame = 0x82E2;
constexpr uint16_t kStateOne = 0x83A8;
constexpr uint16_t kSwayThenRow = 0x83E7;
constexpr uint16_t kRowFrame = 0x83EA;
constexpr uint16_t kMapScene = 0x8439;

constexpr uint16_t kFlightPalette = 0x8675;   // 32 bytes
constexpr uint16_t kFlightChrBanks = 0x86BB;  // 6 bytes
constexpr uint8_t kFlightScreen = 8;          // of bank 19
constexpr uint8_t kScreenBank = 0x13;

// Flight screen set-up (entered with frame_busy already 0): screen 8 of bank 19, its palette
// and CHR banks, slot 0 at the bottom of the screen, the fade in; then the climb at $823D.
// Where only labels fix the size: the CHR banks are stored in the absolute,X form, which
// lands the run-on on $823D.
}  // namespace

SEGMENT(flight_setup_segment, 0x81B4) {
    switch (at) {
    case 0x81B4: goto l_81B4;
    case 0x81DD: goto l_81DD;
    case 0x81B7: goto l_81B7;
    case 0x81C4: goto l_81C4;
    case 0x81E0: goto l_81E0;
    case 0x823A: goto l_823A;
    case 0x823D: goto l_823D;
    default: return segment_miss(at);
    }
l_81B4:
    if (!jsr(0x81B4, func_C752)) return;
l_81B7:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x81BB, func_C5E9)) return;
    if (!jsr(0x81BE, func_C628)) return;
    jsr_task(0x81C1, func_FF21);
l_81C4:
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    sta_zp(screen_mode);
    lda_imm(kScreenBank);
    sta_zp(prg_r7);
    if (!jsr(0x81CE, func_FF6B)) return;
    lda_imm(kFlightScreen);
    if (!jsr(0x81D3, func_E8B4)) return;
l_81D6:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x81DA, func_EF8C)) return;
l_81DD:
    jsr_task(0x81DD, func_FF21);
l_81E0:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_81D6;
    ldx_imm(0x1F);
l_81E6:
    lda_absx(kFlightPalette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_81E6;
    ldx_imm(0x05);
l_81F1:
    lda_absx(kFlightChrBanks);
    sta_absx(chr_bank_shadow);  // absolute form
    dex();
    if (bpl_back()) goto l_81F1;
    if (!jsr(0x81FA, func_FF3C)) return;
    lda_imm(0x80);
    sta_abs(obj_flags);
    lda_imm(0x90);
    sta_abs(obj_sprite_flags);
    lda_imm(kAnimFlyer);
    sta_abs(obj_anim);
    lda_imm(0x80);
    sta_abs(obj_x);
    lda_imm(0xE8);
    sta_abs(obj_y);
    lda_imm(0x00);
    sta_abs(obj_x_screen);
    sta_abs(obj_anim_timer);
    sta_abs(obj_anim_frame);
    sta_abs(obj_y_screen);
    sta_abs(palette_cycle_step);
    sta_abs(obj_work_b);
    sta_abs(obj_xspeed_sub);
    lda_imm(0x10);
    sta_abs(obj_work_a);
    lda_imm(0x04);
    sta_abs(obj_xspeed);
    jsr_task(0x8237, func_FF21);
l_823A:
    if (!jsr(0x823A, func_C74C)) return;
l_823D:
    return fall_into(0x823D);
}

// Climb frame, then the departure set-up once slot 0 has passed the top of the screen.
// Where only labels fix the size: the colour copy counts Y from $FD up to 0 (no compare) and
// palette_upload_flag is counted up in the absolute form, which lands $8290 on the set-up;
// its closing palette_upload_flag store is absolute too, which lands the run-on at $82E2.
SEGMENT(flight_climb_segment, 0x823D) {
    switch (at) {
    case 0x823D: goto l_823D;
    case 0x8252: goto l_8252;
    case 0x828D: goto l_828D;
    case 0x8297: goto l_8297;
    default: return segment_miss(at);
    }
l_823D:
    lda_abs(obj_y_screen);
    if (bne()) goto l_8290;
    if (!jsr_addr(0x8242, kClimbStep)) return;
    lda_zp(frame_counter);
    and_imm(0x0F);
    if (bne()) goto l_8267;
    // Colours 1-3 of background palette 1 from set i (0 or 1), then the other set next time.
    lda_abs(palette_cycle_step);
    asl_a();
    adc_abs(palette_cycle_step);
l_8252:
    tax();
    ldy_imm(0xFD);
l_8255:
    lda_absx(kColourSets);
    sta_absy(palette_buffer + 5 - 0xFD);
    inx();
    iny();
    if (bne_back()) goto l_8255;
    lda_abs(palette_cycle_step);
    eor_imm(0x01);
    sta_abs(palette_cycle_step);
l_8267:
    lda_zp(frame_counter);
    and_imm(0x07);
    if (bne()) goto l_827C;
    lda_abs(palette_cycle_step + 1);
    and_imm(0x03);
    tax();
    lda_absx(kFlashColours);
    sta_abs(palette_buffer + 0x0D);
    inc_abs(palette_cycle_step + 1);
l_827C:
    lda_zp(frame_counter);
    and_imm(0x0F);
    if (bne()) goto l_8287;
    lda_imm(kFlightSound);
    if (!jsr(0x8284, func_F89A)) return;
l_8287:
    inc_abs(palette_upload_flag);  // absolute form
    if (!jsr(0x828A, func_FD6E)) return;
l_828D:
    jmp_label();
    goto l_823D;

    // Departure set-up: slot 0 back at the bottom, the background black, the sprite
    // palettes at full brightness at once.
l_8290:
    lda_imm(0x00);
    sta_zp(frame_busy);
    if (!jsr(0x8294, func_C752)) return;
l_8297:
    lda_imm(0x00);
    sta_abs(obj_y_screen);
    sta_abs(obj_x_screen);
    sta_abs(obj_work_b);
    sta_abs(obj_work_c);
    sta_abs(obj_work_d);
    sta_abs(obj_yspeed_sub);
    sta_abs(obj_yspeed);
    sta_abs(obj_xspeed_sub);
    lda_imm(0x04);
    sta_abs(obj_xspeed);
    lda_imm(0x10);
    sta_abs(obj_work_a);
    lda_imm(0xE8);
    sta_abs(obj_y);
    lda_imm(0x80);
    sta_abs(obj_x);
    sta_abs(obj_flags);
    lda_imm(0x98);
    sta_abs(obj_sprite_flags);
    ldy_imm(0x0F);
l_82CF:
    lda_imm(0x0F);
    sta_absy(palette_base);
    lda_absy(palette_base + 0x10);
    sta_absy(palette_buffer + 0x10);
    dey();
    if (bpl_back()) goto l_82CF;
    lda_imm(0xFF);
    sta_abs(palette_upload_flag);  // absolute form
    return fall_into(kDepartureFrame);
}

// Departure frame: slot 0 rises to y $60 swaying, slot 1 is put on it, rises, waits and sinks
// back, then state 1. Where only labels fix the size: the rise jumps to the sway-then-row
// code at $83E7, the two counting phases share their tail, slot 1 is set up with INX (X
// kept 0 by the animation service) and the end of the sink clears X with TAX, which lands
// $838B on the state increment and $8393 on the next sway phase's counter.
SEGMENT(flight_departure_segment, 0x82E2) {
    switch (at) {
    case 0x82E2: goto l_82E2;
    case 0x838B: goto l_838B;
    case 0x8393: goto l_8393;
    default: return segment_miss(at);
    }
l_82E2:
    lda_abs(obj_x_screen);
    if (beq()) goto l_82EA;
    return jmp_addr(kMapScene);
l_82EA:
    lda_abs(obj_flags);
    and_imm(0x0F);
    if (beq()) goto l_82F4;
    return jmp_addr(kStateOne);
l_82F4:
    lda_abs(obj_y);
    cmp_imm(0x60);
    if (beq()) goto l_8301;
    dec_abs(obj_y);
    return jmp_addr(kSwayThenRow);
l_8301:
    lda_abs(obj_anim);
    cmp_imm(0x5F);
    if (bcc()) goto l_8343;
    // First frame at y $60: slot 1 takes slot 0's place.
    ldx_imm(0x00);
    lda_imm(0x5D);
    if (!jsr(0x830C, func_F835)) return;
    lda_abs(obj_flags);
    sta_abs(obj_flags + 1);
    lda_abs(obj_sprite_flags);
    sta_abs(obj_sprite_flags + 1);
    lda_abs(obj_x_screen);
    sta_abs(obj_x_screen + 1);
    lda_abs(obj_y_screen);
    sta_abs(obj_y_screen + 1);
    lda_abs(obj_x);
    sta_abs(obj_x + 1);
    lda_abs(obj_y);
    sta_abs(obj_y + 1);
    inx();
    lda_imm(0x5C);
    if (!jsr(0x8336, func_F835)) return;
    lda_imm(0x5C);
    sta_abs(obj_work_a + 1);
    lda_imm(0xB4);
    sta_abs(obj_work_b + 1);
l_8343:
    lda_abs(obj_work_a + 1);
    cmp_imm(0x11);
    if (bcc()) goto l_835B;
    cmp_imm(0x21);
    if (bcs()) goto l_8351;
    dec_abs(obj_y + 1);  // $11-$20: slot 1 rises
l_8351:
    lda_imm(0x00);
    sta_zp(frame_counter);
    dec_abs(obj_work_a + 1);
    return jmp_addr(kRowFrame);
l_835B:
    lda_abs(obj_work_b + 1);
    if (beq()) goto l_8374;
    dec_abs(obj_work_b + 1);
    lda_abs(obj_work_b + 1);
    cmp_imm(0x78);
    if (bne()) return tail_addr(kRowFrame);
    ldx_imm(0x00);
    lda_imm(0x5E);
    if (!jsr(0x836E, func_F835)) return;
    return jmp_addr(kRowFrame);
l_8374:
    // Slot 1 sinks back; when it is down, it goes and slot 0 enters state 1.
    lda_imm(0x00);
    sta_zp(frame_counter);
    inc_abs(obj_y + 1);
    dec_abs(obj_work_a + 1);
    if (bne()) return tail_addr(kRowFrame);
    lda_imm(0x00);
    sta_abs(obj_flags + 1);
    tax();
    lda_imm(kAnimFlyer);
    if (!jsr(0x8388, func_F835)) return;
l_838B:
    inc_abs(obj_flags);
    lda_imm(0xF0);
    sta_abs(obj_work_b + 1);
l_8393:
    lda_imm(0x10);
    sta_abs(obj_work_a);
    lda_imm(0x00);
    sta_abs(obj_xspeed_sub);
    sta_abs(obj_work_b);
    lda_imm(0x04);
    sta_abs(obj_xspeed);
    return jmp_addr(kRowFrame);
}

// Row frame: the row of ten sprites moved right by the row speed and shown on even frames,
// sound $28 every 16 frames, the frame end, then the departure frame again. Where only
// labels fix the size: the entries are copied from the last one down and oam_index is
// chosen in X, which lands $8422 on its store.
SEGMENT(flight_row_segment, 0x83EA) {
    switch (at) {
    case 0x83EA: goto l_83EA;
    case 0x8422: goto l_8422;
    case 0x8433: goto l_8433;
    default: return segment_miss(at);
    }
l_83EA:
    lda_abs(obj_work_c);
    clc();
    adc_abs(obj_yspeed);
    sta_abs(obj_work_c);
    ldx_imm(0x24);
l_83F6:
    lda_absx(kStarRow);
    sta_absx(oam_buffer);
    lda_absx(kStarRow + 1);
    sta_absx(oam_buffer + 1);
    lda_absx(kStarRow + 2);
    sta_absx(oam_buffer + 2);
    lda_absx(kStarRow + 3);
    clc();
    adc_abs(obj_work_c);
    sta_absx(oam_buffer + 3);
    dex();
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_83F6;
    // Odd frames keep no own sprite: the OAM preparation hides the row (entry 0 too).
    ldx_imm(0x28);
    lda_zp(frame_counter);
    and_imm(0x01);
    if (beq()) goto l_8422;
    ldx_imm(0x04);
l_8422:
    stx_zp(oam_index);
    lda_abs(obj_work_d);
    and_imm(0x0F);
    if (bne()) goto l_8430;
    lda_imm(kFlightSound);
    if (!jsr(0x842D, func_F89A)) return;
l_8430:
    if (!jsr(0x8430, func_FD80)) return;
l_8433:
    inc_abs(obj_work_d);
    return jmp_addr(kDepartureFrame);
}


// Entries of func_A006_b5_body inside the flight screen: $81B4 the set-up after its fade
// out's frame_busy clear, $81DD the draw loop's frame wait, $8252 the climb frame's colour
// copy (A = 3 x set), $838B the departure's state increment, $8393 the next sway phase's
// counter, $8422 the row frame's oam_index store (X).
ENTRY(func_A1B4_b5, func_A006_b5_body, 1);
ENTRY(func_A1DD_b5, func_A006_b5_body, 2);
ENTRY(func_A252_b5, func_A006_b5_body, 3);
ENTRY(func_A38B_b5, func_A006_b5_body, 4);
ENTRY(func_A393_b5, func_A006_b5_body, 5);
ENTRY(func_A422_b5, func_A006_b5_body, 6);
RESUME(func_A006_b5_body, 0x800D);
RESUME(func_A006_b5_body, 0x801A);
RESUME(func_A006_b5_body, 0x8042);
RESUME(func_A006_b5_body, 0x80B9);
RESUME(func_A006_b5_body, 0x80BC);
RESUME(func_A006_b5_body, 0x81B7);
RESUME(func_A006_b5_body, 0x81C4);
RESUME(func_A006_b5_body, 0x81E0);
RESUME(func_A006_b5_body, 0x823A);
RESUME(func_A006_b5_body, 0x823D);
RESUME(func_A006_b5_body, 0x828D);
RESUME(func_A006_b5_body, 0x8297);
RESUME(func_A006_b5_body, 0x8433);

// $823D: climb frame of the flight screen, repeated until slot 0 has passed the top of the
// screen (climb, colour cycles, sound $28 every 16 frames, frame end), then the departure
// set-up ($8290) and the departure. Never returns: task code that ends in the map scene.
ROUTINE(func_A23D_b5) {
    flight_climb_segment(0x823D);  // layout: 0 bytes (the segment lays out the code from here)
}

// $82E2: departure frame: the map scene once slot 0 has left to the left; state 1 at $83A8;
// state 0: slot 0 rises to y $60 swaying, then slot 1's show. Ends in the row frame.
ROUTINE(func_A2E2_b5) {
    flight_departure_segment(0x82E2);  // layout: 0 bytes (the segment lays out the code from here)
}

// $83A8: departure frame, state 1: the row speed up to 4.00 while slot 1's timer runs, then
// one sway phase, then slot 0 moves 4 pixels left a frame. Ends in the row frame.
// Where only labels fix the size: the speed clamp ends with a BEQ that is always taken,
// which lands the sway entry on $83E7.
ROUTINE(func_A3A8_b5) {
    lda_abs(obj_work_b + 1);
    if (beq()) goto l_83CC;
    dec_abs(obj_work_b + 1);
    lda_abs(obj_yspeed_sub);
    clc();
    adc_imm(0x10);
    sta_abs(obj_yspeed_sub);
    lda_abs(obj_yspeed);
    adc_imm(0x00);
    sta_abs(obj_yspeed);
    cmp_imm(0x04);
    if (bne()) return tail_addr(kRowFrame);
    lda_imm(0x00);
    sta_abs(obj_yspeed_sub);
    if (beq()) return tail_addr(kRowFrame);
l_83CC:
    lda_abs(obj_work_b);
    cmp_imm(0x01);
    if (bne()) return tail_addr(kSwayThenRow);
    lda_abs(obj_x);
    sec();
    sbc_imm(0x04);
    sta_abs(obj_x);
    lda_abs(obj_x_screen);
    sbc_imm(0x00);
    sta_abs(obj_x_screen);
    return jmp_addr(kRowFrame);
}

// $83E7: sway step of slot 0, then the row frame.
ROUTINE(func_A3E7_b5) {
    if (!jsr_addr(0x83E7, kSwayStep)) return;
    return tail_addr(kRowFrame);
}

// $83EA: row frame (star row, oam_index by the frame's parity, sound $28 every 16 frames,
// frame end), then the departure frame.
ROUTINE(func_A3EA_b5) {
    flight_row_segment(0x83EA);  // layout: 0 bytes (the segment lays out the code from here)
}

// $8603: climb step of slot 0: y up one line with the borrow into obj_y_screen; below line
// $60 the sway step follows. A clobbered; X and Y kept.
ROUTINE(func_A603_b5) {
    lda_abs(obj_y);
    sec();
    sbc_imm(0x01);
    sta_abs(obj_y);
    pha();
    lda_abs(obj_y_screen);
    sbc_imm(0x00);
    sta_abs(obj_y_screen);
    pla();
    cmp_imm(0x60);
    if (bcc()) return tail_addr(kSwayStep);  // over the RTS into the sway step
    return rts();
}

// $861B: sway step of slot 0: x:x_sub += the x speed (obj_x_screen untouched), the speed
// changes by the delta of phase obj_work_b & 3, and every 16 frames the phase moves on.
// A and X clobbered; Y kept.
ROUTINE(func_A61B_b5) {
    lda_abs(obj_x_sub);
    clc();
    adc_abs(obj_xspeed_sub);
    sta_abs(obj_x_sub);
    lda_abs(obj_x);
    adc_abs(obj_xspeed);
    sta_abs(obj_x);
    lda_abs(obj_work_b);
    and_imm(0x03);
    tax();
    lda_abs(obj_xspeed_sub);
    clc();
    adc_absx(kSwayFraction);
    sta_abs(obj_xspeed_sub);
    lda_abs(obj_xspeed);
    adc_absx(kSwayWhole);
    sta_abs(obj_xspeed);
    dec_abs(obj_work_a);
    if (bne()) goto l_8654;
    inc_abs(obj_work_b);
    lda_imm(0x10);
    sta_abs(obj_work_a);
l_8654:
    return rts();
}
