// Final sequence, entry and opening (8 KB bank 12 at $8000, $8000-$81E0): the last stage
// picture held, the still picture, the message screen with its three typed messages and
// colour cycle, then the figure that walks off and rises out of the top into the gallery.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// ROM tables of bank 12.
constexpr uint16_t kOpeningChrSets = 0x8626;     // 6 chr_bank_shadow values
constexpr uint16_t kOpeningPalette = 0x863E;     // 32 palette_base bytes
constexpr uint16_t kOpeningSprites = 0x869E;     // OAM entries 0 and 1
constexpr uint16_t kOpeningActorAnim = 0x86D0;   // slots 0 and 1: obj_anim
constexpr uint16_t kOpeningActorX = 0x86D2;      //                obj_x
constexpr uint16_t kOpeningActorY = 0x86D4;      //                obj_y
constexpr uint16_t kColourCycle = 0x86D6;        // six sets of three colours

// The text engine's entries in bank 14 at $A000.
constexpr uint16_t kTextClear = 0xA000;
constexpr uint16_t kTextNext = 0xA003;
constexpr uint16_t kTextStart = 0xA006;

constexpr uint8_t kFirstMessage = 0x0B;
constexpr uint8_t kMusicMessage = 0x0C;    // music starts with the second message
constexpr uint8_t kMessagesDone = 0x0E;
constexpr uint8_t kMessageMusic = 0x12;
constexpr uint8_t kRiseX = 0xD0;
constexpr uint8_t kRiseAnim = 0x13;
constexpr uint8_t kWalkAnim = 0x04;
constexpr uint8_t kPause = 0xB4;           // 180 frames after a message
constexpr uint16_t kColourStep = 0x0104;   // palette_cycle_step entry 0
}  // namespace

// $8000: the final sequence; never returns (its rise jumps to the gallery at $81E1).
// $80F6 is the top of its frame loop and $81AA the colour step and end of frame, both
// jumped to as routines of their own. The other entries lie inside it.
// Where only labels fix the size: the chr_bank_shadow copy stores with abs,Y, and the
// message-end test reads text_index in the absolute form; the rise's speed add carries
// into the high byte with BCC/INC, and the loop's branch-always exits use the flags the
// stores before them leave (N set by LDA #$B4).
BODY(func_8000_b6_body) {
    switch (entry) {
    case 1: goto l_8009;
    case 2: goto l_800C;
    case 3: goto l_803F;
    case 4: goto l_804A;
    case 5: goto l_8084;
    case 6: goto l_809B;
    case 7: goto l_809D;
    case 8: goto l_80D0;
    case 9: goto l_80F6;
    case 10: goto l_810C;
    case 11: goto l_812C;
    case 12: goto l_813F;
    case 13: goto l_8166;
    case 14: goto l_816C;
    case 15: goto l_817F;
    case 16: goto l_8193;
    case 17: goto l_81AA;
    case 18: goto l_81BA;
    case 19: goto l_81BD;
    case 20: goto l_81D7;
    case 0x8009: goto l_8009;
    case 0x800C: goto l_800C;
    case 0x8019: goto l_8019;
    case 0x805D: goto l_805D;
    case 0x8070: goto l_8070;
    case 0x8073: goto l_8073;
    case 0x8078: goto l_8078;
    case 0x807B: goto l_807B;
    case 0x808E: goto l_808E;
    case 0x80E4: goto l_80E4;
    case 0x80E7: goto l_80E7;
    case 0x81AA: goto l_81AA;
    case 0x81DE: goto l_81DE;
    default: break;
    }
    // The last stage picture stays for 180 frames, then fades out.
    lda_imm(0x00);
    sta_zp(frame_busy);
    ldx_imm(0xB4);
    jsr_task(0x8006, func_FF1A);
l_8009:
    if (!jsr(0x8009, func_C752)) return;
l_800C:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x8010, func_C5E9)) return;
    if (!jsr(0x8013, func_C628)) return;
    jsr_task(0x8016, func_FF21);
l_8019:
    lda_imm(0xF0);  // the sound driver's stop-all command
    if (!jsr(0x801B, func_F898)) return;
    lda_imm(0x00);
    sta_zp(meter_slots);
    sta_zp(meter_slots + 1);
    sta_zp(meter_slots + 2);
    sta_zp(screen_draw_done);
    sta_zp(scroll_nt);
    sta_zp(scroll_x);
    sta_zp(screen_mode);
    if (!jsr(0x802E, func_C531)) return;
    lda_imm(0x20);
    ldx_imm(0x00);
    ldy_imm(0x00);
    if (!jsr(0x8037, func_C59D)) return;
    if (!jsr(0x803A, func_C53B)) return;
    ldx_imm(0x1F);
l_803F:
    lda_absx(kOpeningPalette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_803F;
    ldy_imm(0x05);
l_804A:
    lda_absy(kOpeningChrSets);
    sta_absy(chr_bank_shadow);
    dey();
    if (bpl_back()) goto l_804A;
    lda_imm(0x66);
    sta_zp(chr_bank_shadow);
    if (!jsr(0x8057, func_FF3C)) return;
    jsr_task(0x805A, func_FF21);
l_805D:
    // The still picture: record list $12 from bank 13, faded in, held 240 frames.
    lda_imm(0x0D);
    sta_zp(prg_r7);
    if (!jsr(0x8061, func_FF6B)) return;
    ldx_imm(0x12);
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x806A, func_85F3_b6)) return;
    jsr_task(0x806D, func_FF21);
l_8070:
    if (!jsr(0x8070, func_C74C)) return;
l_8073:
    ldx_imm(0xF0);
    jsr_task(0x8075, func_FF1A);
l_8078:
    if (!jsr(0x8078, func_C752)) return;
l_807B:
    // The message screen: screen 2 of stage $16 into name table $2000.
    lda_imm(0x16);
    sta_zp(stage);
    lda_imm(0x02);
    if (!jsr(0x8081, func_E8B4)) return;
l_8084:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x8088, func_EF8C)) return;
    jsr_task(0x808B, func_FF21);
l_808E:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_8084;
    lda_imm(0x78);
    sta_zp(chr_bank_shadow);
    if (!jsr(0x8096, func_FF3C)) return;
    // The two figures: slot 1, then slot 0.
    ldy_imm(0x01);
l_809B:
    lda_imm(0x80);
l_809D:
    sta_absy(obj_flags);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_absy(kOpeningActorAnim);
    sta_absy(obj_anim);
    lda_absy(kOpeningActorX);
    sta_absy(obj_x);
    lda_absy(kOpeningActorY);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_x_screen);
    sta_absy(obj_anim_timer);
    sta_absy(obj_anim_frame);
    sta_absy(obj_y_screen);
    sta_absy(obj_yspeed_sub);
    sta_absy(obj_yspeed);
    dey();
    if (bpl_back()) goto l_809B;
    ldx_imm(0x07);
l_80D0:
    lda_absx(kOpeningSprites);
    sta_absx(oam_buffer);
    dex();
    if (bpl_back()) goto l_80D0;
    lda_imm(0x11);
    sta_zp(screen_mode);
    lda_imm(0xC0);
    sta_zp(irq_scanline);
    jsr_task(0x80E1, func_FF21);
l_80E4:
    if (!jsr(0x80E4, func_C74C)) return;
l_80E7:
    lda_imm(0x00);
    sta_abs(kColourStep);
    sta_abs(obj_work_b);
    sta_zp(text_index);
    lda_imm(kFirstMessage);
    sta_abs(obj_work_a);

    // Frame loop: the rise, the pause after a message, the walk off, or typing.
l_80F6:
    lda_abs(obj_x);
    cmp_imm(kRiseX);
    if (bne()) goto l_8173;
    // The rise: animation $13 started once, then its frame counts as the timer; the figure
    // climbs by a speed that grows $0040 a frame until it passes the top line.
    lda_imm(kRiseAnim);
    cmp_abs(obj_anim);
    if (beq()) goto l_810C;
    ldx_imm(0x00);
    if (!jsr(0x8106, func_F835)) return;
    inc_abs(obj_anim_frame);
l_810C:
    lda_abs(obj_anim_frame);
    if (beq()) goto l_813A;
    sta_abs(obj_anim_timer);
    sec();
    lda_abs(obj_y_sub);
    sbc_abs(obj_yspeed_sub);
    sta_abs(obj_y_sub);
    lda_abs(obj_y);
    sbc_abs(obj_yspeed);
    sta_abs(obj_y);
    if (bcs()) goto l_812C;
    return jmp(func_81E1_b6);  // past the top line: the gallery
l_812C:
    lda_abs(obj_yspeed_sub);
    clc();
    adc_imm(0x40);
    sta_abs(obj_yspeed_sub);
    if (bcc()) goto l_813A;
    inc_abs(obj_yspeed);
l_813A:
    return jmp(func_81AA_b6);

    // Typing, on every fourth frame, with bank 14 mapped.
l_813D:
    lda_imm(0x0E);
l_813F:
    sta_zp(prg_r7);
    if (!jsr(0x8141, func_FF6B)) return;
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne()) goto l_81AA;
    lda_zp(text_index);
    if (bne()) goto l_8160;
    ldx_abs(obj_work_a);
    cpx_imm(kMusicMessage);
    if (bne()) goto l_815A;
    lda_imm(kMessageMusic);
    if (!jsr(0x8157, func_F898)) return;
l_815A:
    if (!jsr_addr(0x815A, kTextStart)) return;  // reaches: func_8006_b7
    return jmp(func_81AA_b6);
l_8160:
    if (!jsr_addr(0x8160, kTextNext)) return;  // reaches: func_8003_b7
    ldy_abs(text_index);
l_8166:
    iny();
    if (bne()) goto l_81AA;  // text_index $FF: the message is complete
    inc_abs(obj_work_a);
l_816C:
    lda_imm(kPause);
    sta_abs(obj_work_b);
    if (bmi()) goto l_81AA;  // always: N from $B4

    // The pause after a message, or the messages done: the walk off to the right.
l_8173:
    lda_abs(obj_work_b);
    if (bne()) goto l_8199;
    lda_abs(obj_work_a);
    cmp_imm(kMessagesDone);
    if (bne_back()) goto l_813D;
l_817F:
    inc_abs(obj_x);
    lda_imm(kWalkAnim);
    cmp_abs(obj_anim);
    if (beq()) goto l_8196;
    ldx_imm(0x00);
    if (!jsr(0x818B, func_F835)) return;
    lda_abs(obj_sprite_flags);
    ora_imm(0x40);  // facing right
l_8193:
    sta_abs(obj_sprite_flags);
l_8196:
    return jmp(func_81AA_b6);
l_8199:
    // Slot 1 holds its animation frame; when the pause runs out, the window is cleared.
    lda_imm(0x00);
    sta_abs(obj_anim_timer + 1);
    dec_abs(obj_work_b);
    if (bne()) goto l_81AA;
    sta_zp(text_index);
    sta_zp(frame_busy);
    if (!jsr_addr(0x81A7, kTextClear)) return;

    // Colour step on every fourth frame: palette_buffer[5..7] from the next set of three.
l_81AA:
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne()) goto l_81D7;
    lda_abs(kColourStep);
    asl_a();
    adc_abs(kColourStep);  // 3 x step (the shift left the carry clear)
    tax();
    ldy_imm(0x00);
l_81BA:
    lda_absx(kColourCycle);
l_81BD:
    sta_absy(palette_buffer + 5);
    inx();
    iny();
    cpy_imm(0x03);
    if (bne_back()) goto l_81BA;
    lda_imm(0x08);
    sta_zp(palette_upload_flag);
    ldy_abs(kColourStep);
    iny();
    cpy_imm(0x06);
    if (bne()) goto l_81D4;
    ldy_imm(0x00);
l_81D4:
    sty_abs(kColourStep);
l_81D7:
    lda_imm(0x08);
    sta_zp(oam_index);
    if (!jsr(0x81DB, func_FD80)) return;
l_81DE:
    return jmp(func_80F6_b6);
}
ENTRY(func_8000_b6, func_8000_b6_body, 0);
ENTRY(func_8009_b6, func_8000_b6_body, 1);
ENTRY(func_800C_b6, func_8000_b6_body, 2);
ENTRY(func_803F_b6, func_8000_b6_body, 3);
ENTRY(func_804A_b6, func_8000_b6_body, 4);
ENTRY(func_8084_b6, func_8000_b6_body, 5);
ENTRY(func_809B_b6, func_8000_b6_body, 6);
ENTRY(func_809D_b6, func_8000_b6_body, 7);
ENTRY(func_80D0_b6, func_8000_b6_body, 8);
ENTRY(func_80F6_b6, func_8000_b6_body, 9);
ENTRY(func_810C_b6, func_8000_b6_body, 10);
ENTRY(func_812C_b6, func_8000_b6_body, 11);
ENTRY(func_813F_b6, func_8000_b6_body, 12);
ENTRY(func_8166_b6, func_8000_b6_body, 13);
ENTRY(func_816C_b6, func_8000_b6_body, 14);
ENTRY(func_817F_b6, func_8000_b6_body, 15);
ENTRY(func_8193_b6, func_8000_b6_body, 16);
ENTRY(func_81AA_b6, func_8000_b6_body, 17);
ENTRY(func_81BA_b6, func_8000_b6_body, 18);
ENTRY(func_81BD_b6, func_8000_b6_body, 19);
ENTRY(func_81D7_b6, func_8000_b6_body, 20);
RESUME(func_8000_b6_body, 0x8009);
RESUME(func_8000_b6_body, 0x800C);
RESUME(func_8000_b6_body, 0x8019);
RESUME(func_8000_b6_body, 0x805D);
RESUME(func_8000_b6_body, 0x8070);
RESUME(func_8000_b6_body, 0x8073);
RESUME(func_8000_b6_body, 0x8078);
RESUME(func_8000_b6_body, 0x807B);
RESUME(func_8000_b6_body, 0x808E);
RESUME(func_8000_b6_body, 0x80E4);
RESUME(func_8000_b6_body, 0x80E7);
RESUME(func_8000_b6_body, 0x81AA);
RESUME(func_8000_b6_body, 0x81DE);
