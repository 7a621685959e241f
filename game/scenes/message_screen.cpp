// Teleport-out scene, message screen (8 KB bank 11, run at $8006-$81AF): screen 2 of the
// scene stage, the walker dropping in and walking to its place, then messages 8 and 9 of
// the text engine, each followed by a 180-frame pause, under a colour cycle; then the flight
// screen's set-up at $81B4.
// layout: runs at $8000
//
// ROM data of bank 11 read through the bus (the bank mapped at $8000): the screen's palette,
// CHR banks, actor table, two fixed sprites and colour cycle ($8655-$86EF).
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t message_screen_palette = 0x8655;    // 32 bytes
constexpr uint16_t message_screen_chr_banks = 0x86B5;  // 6 bytes
constexpr uint16_t message_colour_cycle = 0x86C7;      // 6 sets of 3 colours
constexpr uint16_t message_actor_anim = 0x86E3;        // by slot 0, 1
constexpr uint16_t message_actor_x = 0x86E5;
constexpr uint16_t message_actor_y = 0x86E7;
constexpr uint16_t message_screen_sprites = 0x86E9;    // 2 OAM entries
constexpr uint8_t kSceneStage = 0x16;
constexpr uint8_t kScreenMessage = 2;
constexpr uint8_t kTextBank = 0x0E;
constexpr uint8_t kFirstMessage = 8;
constexpr uint8_t kPastLastMessage = 0x0A;
constexpr uint8_t kMusicStopAll = 0xF0;
constexpr uint8_t kAnimStanding = 1;
constexpr uint8_t kAnimWalking = 4;
constexpr uint8_t kLandingY = 0xA4;
constexpr uint8_t kStandX = 0x98;
constexpr uint8_t kPauseStart = 0xB5;  // decremented at once: 180 further frames
constexpr uint8_t kTextEnded = 0xFF;
}  // namespace

// $8006-$80CA: the message screen's set-up, run on into its frame loop at $80CB.
SEGMENT(message_setup_segment, 0x8006) {
    switch (at) {
    case 0x8006: goto l_8006;
    case 0x800D: goto l_800D;
    case 0x801A: goto l_801A;
    case 0x8042: goto l_8042;
    case 0x80B9: goto l_80B9;
    case 0x80BC: goto l_80BC;
    default: return segment_miss(at);
    }
l_8006:
    lda_imm(0x00);
    sta_zp(frame_busy);
    if (!jsr(0x800A, func_C752)) return;
l_800D:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x8011, func_C5E9)) return;
    if (!jsr(0x8014, func_C628)) return;
    jsr_task(0x8017, func_FF21);
l_801A:
    lda_imm(kMusicStopAll);
    if (!jsr(0x801C, func_F898)) return;
    lda_imm(0x00);
    sta_zp(meter_slots);
    sta_zp(meter_slots + 1);
    sta_zp(meter_slots + 2);
    sta_zp(screen_draw_done);
    sta_zp(scroll_nt);
    sta_zp(scroll_x);
    sta_zp(text_index);
    lda_imm(kSceneStage);
    sta_zp(stage);
    lda_imm(kScreenMessage);
    if (!jsr(0x8035, func_E8B4)) return;
l_8038:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x803C, func_EF8C)) return;
    jsr_task(0x803F, func_FF21);
l_8042:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_8038;
    ldx_imm(0x1F);
l_8048:
    lda_absx(message_screen_palette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_8048;
    ldx_imm(0x05);
l_8053:
    lda_absx(message_screen_chr_banks);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_8053;
    if (!jsr(0x805B, func_FF3C)) return;
    // The speaker (slot 1), then the walker (slot 0); both passes clear slot 0's work bytes.
    ldy_imm(0x01);
l_8060:
    lda_imm(0x80);
    sta_absy(obj_flags);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_absy(message_actor_anim);
    sta_absy(obj_anim);
    lda_absy(message_actor_x);
    sta_absy(obj_x);
    lda_absy(message_actor_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_x_screen);
    sta_absy(obj_anim_timer);
    sta_absy(obj_anim_frame);
    sta_absy(obj_y_screen);
    sta_abs(obj_work_a);
    sta_abs(obj_work_b);
    sta_abs(obj_work_c);
    sta_abs(obj_work_d);
    lda_imm(0xC0);
    sta_absy(obj_yspeed_sub);
    lda_imm(0xFF);
    sta_absy(obj_yspeed);
    dey();
    if (bpl_back()) goto l_8060;
    ldx_imm(0x07);
l_80A5:
    lda_absx(message_screen_sprites);
    sta_absx(oam_buffer);
    dex();
    if (bpl_back()) goto l_80A5;
    lda_imm(0x11);
    sta_zp(screen_mode);
    lda_imm(0xC0);
    sta_zp(irq_scanline);
    jsr_task(0x80B6, func_FF21);
l_80B9:
    if (!jsr(0x80B9, func_C74C)) return;
l_80BC:
    lda_imm(kFirstMessage);
    sta_abs(obj_work_a);
    lda_imm(0x00);
    sta_abs(palette_cycle_step);
    sta_zp(frame_counter);
    sta_abs(camera_screen);  // absolute form: the frame loop starts at $80CB
    return tail_addr(0x80CB);
}

// $80CB: message screen frame, first half: the walker (slot 0) drops in, lands at y $A4,
// takes the walking animation on its animation frame 4, walks left 1.5 pixels a frame and
// stands once x is below $98. Runs on into $811A.
ROUTINE(func_A0CB_b5) {
    ldx_imm(0x00);
    lda_abs(obj_anim);
    cmp_imm(kAnimStanding);
    if (beq()) return tail_addr(0x811A);
    cmp_imm(kAnimWalking);
    if (beq()) goto l_8100;
    if (!jsr(0x80D8, func_F797)) return;
    lda_abs(obj_y);
    cmp_imm(kLandingY + 1);
    if (bcs()) goto l_80E7;
    // Still falling: the animation is held on its current frame.
    stx_abs(obj_anim_timer);
    if (bcc()) return tail_addr(0x811A);
l_80E7:
    lda_imm(kLandingY);
    sta_abs(obj_y);
    lda_abs(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) return tail_addr(0x811A);
    lda_imm(kAnimWalking);
    if (!jsr(0x80F5, func_F835)) return;
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    return jmp_addr(0x811A);
l_8100:
    sec();
    lda_abs(obj_x_sub);
    sbc_imm(0x80);
    sta_abs(obj_x_sub);
    lda_abs(obj_x);
    sbc_imm(0x01);
    sta_abs(obj_x);
    cmp_imm(kStandX);
    if (bcs()) return tail_addr(0x811A);
    lda_imm(kAnimStanding);
    if (!jsr(0x8117, func_F835)) return;
    return tail_addr(0x811A);
}

// $811A: message screen frame, second half: the speaker held while no text runs, the colour
// cycle of background palette 1 every 4th frame, the frame end, then (walker standing) the
// pause after a message or, every 4th frame, the next character or message; once the pause
// after message 9 has run out, the flight screen at $81B4 (frame_busy already 0).
BODY(func_A11A_b5_body) {
    switch (entry) {
    case 0x8155: goto l_8155;
    case 0x817E: goto l_817E;
    case 0x81AA: goto l_81AA;
    case 0x81AD: goto l_81AD;
    default: break;
    }
    lda_zp(text_index);
    if (bne()) goto l_8121;
    sta_abs(obj_anim_timer + 1);
l_8121:
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne()) goto l_814E;
    lda_abs(palette_cycle_step);
    asl_a();
    adc_abs(palette_cycle_step);
    tay();
    ldx_imm(0x00);
l_8131:
    lda_absy(message_colour_cycle);
    sta_absx(palette_buffer + 5);
    iny();
    inx();
    cpx_imm(0x03);
    if (bne_back()) goto l_8131;
    lda_imm(0x08);
    sta_zp(palette_upload_flag);
    ldx_abs(palette_cycle_step);
    inx();
    cpx_imm(0x06);
    if (bne()) goto l_814B;
    ldx_imm(0x00);
l_814B:
    stx_abs(palette_cycle_step);
l_814E:
    lda_imm(0x08);
    sta_zp(oam_index);
    if (!jsr(0x8152, func_FD80)) return;
l_8155:
    lda_abs(obj_anim);
    cmp_imm(kAnimStanding);
    if (bne()) return tail_addr(0x81AD);
    lda_abs(obj_work_b);
    if (bne()) goto l_8190;
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne()) return tail_addr(0x81AD);
    lda_imm(kTextBank);
    sta_zp(prg_r7);
    if (!jsr(0x816B, func_FF6B)) return;
    lda_zp(text_index);
    if (bne()) goto l_817B;
    ldx_abs(obj_work_a);
    if (!jsr_addr(0x8175, 0xA006)) return;
    return jmp_addr(0x81AD);
l_817B:
    if (!jsr_addr(0x817B, 0xA003)) return;
l_817E:
    lda_zp(text_index);
    cmp_imm(kTextEnded);
    if (bne()) return tail_addr(0x81AD);
    inc_abs(obj_work_a);
    lda_imm(0x00);
    sta_zp(text_index);
    lda_imm(kPauseStart);
    sta_abs(obj_work_b);
l_8190:
    dec_abs(obj_work_b);
    if (bne()) return tail_addr(0x81AD);
    // Pause over: the banks and frame_busy for the window clear, or for the flight screen.
    lda_imm(kTextBank);
    sta_zp(prg_r7);
    if (!jsr(0x8199, func_FF6B)) return;
    lda_imm(0x00);
    sta_zp(frame_busy);
    lda_abs(obj_work_a);
    cmp_imm(kPastLastMessage);
    if (beq()) return tail_addr(0x81B4);
    if (!jsr_addr(0x81A7, 0xA000)) return;
l_81AA:
    jsr_task(0x81AA, func_FF21);
l_81AD:
    return tail_addr(0x81AD);
}
ENTRY(func_A11A_b5, func_A11A_b5_body, 0);
RESUME(func_A11A_b5_body, 0x8155);
RESUME(func_A11A_b5_body, 0x817E);
RESUME(func_A11A_b5_body, 0x81AA);
RESUME(func_A11A_b5_body, 0x81AD);

// $81AD: the message screen's jump back to the top of its frame loop.
ROUTINE(func_A1AD_b5) { return jmp_addr(0x80CB); }
