// Scripted entrance after a stage is chosen (8 KB bank 3 at $A000, prg_r7 = 3, $A000-$A138):
// an actor in object slot 16 drops in under gravity while the view slides one page, lands,
// holds and strikes the stage's pose; then the stage's 10-tile text row is typed on the
// screen and the scene waits 256 frames. Its code is one segment of bank 3's shared body.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Script tables of bank 3, one column per entry index Y.
constexpr uint16_t kScriptAnim = 0xA139;
constexpr uint16_t kScriptXSpeedSub = 0xA14B;
constexpr uint16_t kScriptXSpeed = 0xA15D;
constexpr uint16_t kScriptYSpeedSub = 0xA16F;
constexpr uint16_t kScriptYSpeed = 0xA181;
constexpr uint16_t kScriptY = 0xA193;
constexpr uint16_t kScriptX = 0xA1A5;
constexpr uint16_t kScriptSpriteSet = 0xA1B7;
constexpr uint16_t kPoseFrame = 0xA1C9;       // by stage: animation frame that ends the pose
constexpr uint16_t kSpriteColours = 0xA1D9;   // sprite palettes 0 and 1
constexpr uint16_t kTextRows = 0xA1E1;        // 10 tiles per stage 0-7

constexpr uint8_t kActor = 16;
constexpr uint8_t kLandingY = 0x70;
constexpr uint8_t kTextRowEnd = 0x2B + 10;  // first column past the row

// The one-record update list of the text row.
constexpr uint16_t kRecordHi = ppu_update_buffer;
constexpr uint16_t kRecordLo = ppu_update_buffer + 1;
constexpr uint16_t kRecordLen = ppu_update_buffer + 2;
constexpr uint16_t kRecordTile = ppu_update_buffer + 3;
constexpr uint16_t kRecordEnd = ppu_update_buffer + 4;
}  // namespace

// $A000-$A138 entered at `at`: the scene, the text row and the final wait.
SEGMENT(entrance_segment, 0xA000) {
    switch (at) {
    case 0xA000: goto l_A000;
    case 0xA039: goto l_A039;
    case 0xA04B: goto l_A04B;
    case 0xA078: goto l_A078;
    case 0xA082: goto l_A082;
    case 0xA095: goto l_A095;
    case 0xA09D: goto l_A09D;
    case 0xA0B7: goto l_A0B7;
    case 0xA0B9: goto l_A0B9;
    case 0xA0D0: goto l_A0D0;
    case 0xA0DC: goto l_A0DC;
    case 0xA0E6: goto l_A0E6;
    case 0xA122: goto l_A122;
    case 0xA129: goto l_A129;
    case 0xA130: goto l_A130;
    case 0xA136: goto l_A136;
    case 0xA098: goto l_A098;
    case 0xA0AF: goto l_A0AF;
    case 0xA0BC: goto l_A0BC;
    case 0xA10C: goto l_A10C;
    default: return segment_miss(at);
    }
l_A000:
    // Set-up: music, slot 16 from the script column Y, sprite palettes 0-1, sprite set.
    lda_imm(0x33);
    if (!jsr(0xA002, func_F898)) return;
    lda_imm(0x80);
    sta_abs(obj_flags + kActor);
    sta_abs(obj_sprite_flags + kActor);
    lda_absy(kScriptAnim);
    sta_abs(obj_anim + kActor);
    lda_absy(kScriptXSpeedSub);
    sta_abs(obj_xspeed_sub + kActor);
    lda_absy(kScriptXSpeed);
    sta_abs(obj_xspeed + kActor);
    lda_absy(kScriptYSpeedSub);
    sta_abs(obj_yspeed_sub + kActor);
    lda_absy(kScriptYSpeed);
    sta_abs(obj_yspeed + kActor);
    lda_absy(kScriptY);
    sta_abs(obj_y + kActor);
    lda_absy(kScriptX);
    sta_abs(obj_x + kActor);
    ldx_imm(0x07);
l_A039:
    lda_absx(kSpriteColours);
    sta_absx(palette_buffer + 0x10);
    sta_absx(palette_base + 0x10);
    dex();
    if (bpl_back()) goto l_A039;
    lda_absy(kScriptSpriteSet);
    if (!jsr(0xA048, func_938B_b12)) return;
l_A04B:
    if (!jsr(0xA04B, func_FF3C)) return;
    lda_imm(0x00);
    sta_abs(obj_anim_timer + kActor);
    sta_abs(obj_anim_frame + kActor);
    sta_abs(obj_flags);
    lda_imm(0x40);
    sta_zp(gravity);
l_A05D:
    // Entry run: the view slides 4 pixels a frame while the actor falls in.
    lda_zp(scroll_x);
    clc();
    adc_imm(0x04);
    sta_zp(scroll_x);
    lda_zp(scroll_nt);
    adc_imm(0x00);
    and_imm(0x01);
    sta_zp(scroll_nt);
    ldx_imm(kActor);
    if (!jsr(0xA06E, func_F797)) return;
    lda_abs(obj_yspeed + kActor);
    if (bpl()) goto l_A082;
    lda_imm(kLandingY);
l_A078:
    cmp_abs(obj_y + kActor);
    if (bcs()) goto l_A082;
    // Falling below the floor line: held there, no sideways step this frame.
    sta_abs(obj_y + kActor);
    if (bcc()) goto l_A095;
l_A082:
    lda_abs(obj_x_sub + kActor);
    clc();
    adc_abs(obj_xspeed_sub + kActor);
    sta_abs(obj_x_sub + kActor);
    lda_abs(obj_x + kActor);
    adc_abs(obj_xspeed + kActor);
    sta_abs(obj_x + kActor);
l_A095:
    if (!jsr_addr(0xA095, 0xFD52)) return;
l_A098:
    lda_imm(0x00);
    sta_abs(obj_anim_timer + kActor);
l_A09D:
    lda_zp(scroll_x);
    if (bne_back()) goto l_A05D;
    // Pose: sprite bank, 60 frames held on the landing frame, then the animation runs on
    // until the stage's pose frame.
    lda_imm(0x7E);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0xA0A5, func_FF3C)) return;
    ldx_imm(0x3C);
l_A0AA:
    txa();
    pha();
    if (!jsr_addr(0xA0AC, 0xFD52)) return;
l_A0AF:
    lda_imm(0x00);
    sta_abs(obj_anim_timer + kActor);
    pla();
    tax();
    dex();
l_A0B7:
    if (bne_back()) goto l_A0AA;
l_A0B9:
    if (!jsr_addr(0xA0B9, 0xFD52)) return;
l_A0BC:
    ldy_zp(stage);
    lda_absy(kPoseFrame);
    cmp_abs(obj_anim_frame + kActor);
    if (bne_back()) goto l_A0B9;
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0xA0CA, func_FF6B)) return;
    jmp_label();
    goto l_A0D0;
l_A0D0:
    // Text row: one record in the update buffer, a tile every 4 frames (first phase only).
    lda_zp(progress_flags);
    if (bne()) goto l_A122;
    lda_zp(scroll_nt);
    and_imm(0x01);
    asl_a();
    asl_a();
    ora_imm(0x22);
l_A0DC:
    sta_abs(kRecordHi);
    lda_imm(0x2B);
    sta_abs(kRecordLo);
    lda_imm(0x00);
l_A0E6:
    sta_abs(kRecordLen);
    sta_zp(frame_counter);
    lda_imm(0xFF);
    sta_abs(kRecordEnd);
    // tmp_10 := stage x 2 + stage x 8 (the shifts leave the carry clear for stages below 32)
    lda_zp(stage);
    asl_a();
    sta_zp(tmp_10);
    asl_a();
    asl_a();
    adc_zp(tmp_10);
    sta_zp(tmp_10);
l_A0FB:
    ldx_zp(tmp_10);
    lda_absx(kTextRows);
    sta_abs(kRecordTile);
    inc_zp(ppu_update_flag);
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0xA109, func_FF21);
l_A10C:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne_back()) goto l_A0FB;
    inc_zp(tmp_10);
    inc_abs(kRecordLo);
    lda_abs(kRecordLo);
    cmp_imm(kTextRowEnd);
    if (bne_back()) goto l_A0FB;
l_A122:
    // Final wait: 256 frames counted down in tmp_10; X = 0 keeps A = 0 after each wait.
    lda_imm(0x00);
    tax();
    sta_zp(tmp_10);
    sta_zp(frame_busy);
l_A129:
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0xA12D, func_FF21);
l_A130:
    inc_zp(frame_busy);
    dec_zp(tmp_10);
    if (bne_back()) goto l_A129;
l_A136:
    sta_zp(frame_busy);
    return rts();
}

// $A000: Y = entry index 0-17. Sets up slot 16 from the script, runs the entry, the hold and
// the stage's pose, then goes on to $A0D0 (RTS from there).
ROUTINE(func_A000_b1) {
    entrance_segment(0xA000);  // layout: 0 bytes (the segment runs the code)
}

// $A0D0: the stage's text row typed in (none once progress_flags is set), 256 frames' wait;
// returns with frame_busy = 0.
ROUTINE(func_A0D0_b1) {
    entrance_segment(0xA0D0);  // layout: 0 bytes (the segment runs the code)
}

// $A136: frame_busy := A, RTS.
ROUTINE(func_A136_b1) {
    sta_zp(frame_busy);
    return rts();
}

// Labels of bank 3's body inside the entrance (the same code entered at that instruction).
ENTRY(func_A078_b1, func_A020_b1_body, 2);
ENTRY(func_A0E6_b1, func_A020_b1_body, 4);
ENTRY(func_A130_b1, func_A020_b1_body, 8);
ENTRY(func_A039_b1, func_A020_b1_body, 14);
ENTRY(func_A04B_b1, func_A020_b1_body, 15);
ENTRY(func_A082_b1, func_A020_b1_body, 16);
ENTRY(func_A095_b1, func_A020_b1_body, 17);
ENTRY(func_A09D_b1, func_A020_b1_body, 18);
ENTRY(func_A0B7_b1, func_A020_b1_body, 19);
ENTRY(func_A0B9_b1, func_A020_b1_body, 20);
ENTRY(func_A0DC_b1, func_A020_b1_body, 21);
ENTRY(func_A122_b1, func_A020_b1_body, 22);
ENTRY(func_A129_b1, func_A020_b1_body, 23);
