// Final sequence, gallery (8 KB bank 12 at $8000, $81E1-$836C and the strip step
// $85BD-$85F2): five screens of stage $14 scroll left under the raster effect $0F while a
// figure walks in, the top block rows stream in, and every 288 frames a picture comes up
// with a record list beside it; at scroll 0 the closing scenes begin.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kGalleryChrSets = 0x862C;   // 6 chr_bank_shadow values
constexpr uint16_t kGalleryPalette = 0x865E;   // palette_base $0620-$062F
constexpr uint16_t kPicture = 0xA000;          // bank 13: show the next picture
constexpr uint8_t kSceneStage = 0x14;
constexpr uint8_t kWalkAnim = 0x04;
constexpr uint8_t kArrivedAnim = 0x64;
constexpr uint8_t kWalkInX = 0x80;
constexpr uint8_t kPictureFrames = 0xA1;       // 160 frames once the first is counted off
}  // namespace

// $81E1: the gallery; never returns (at scroll 0 it jumps to the closing scenes, $836D).
// $82B6 is the top of its frame loop and $8354 its end of frame, both jumped to as routines
// of their own; the other entries lie inside it.
// Where only labels fix the size: split_scroll_x is cleared in the absolute form, the walk
// tests the frame parity with AND #1, a picture ends by BMI into the counter's DEC (the
// copier leaves N set from its end byte), and the end of frame leaves by BNE on A = 4.
BODY(func_81E1_b6_body) {
    switch (entry) {
    case 1: goto l_81FC;
    case 2: goto l_8213;
    case 3: goto l_8226;
    case 4: goto l_8236;
    case 5: goto l_82B6;
    case 6: goto l_82C9;
    case 7: goto l_82D9;
    case 8: goto l_82F9;
    case 9: goto l_833B;
    case 10: goto l_8354;
    case 11: goto l_8362;
    case 12: goto l_8367;
    case 0x81E8: goto l_81E8;
    case 0x81F5: goto l_81F5;
    case 0x821D: goto l_821D;
    case 0x8230: goto l_8230;
    case 0x8278: goto l_8278;
    case 0x8280: goto l_8280;
    case 0x8288: goto l_8288;
    case 0x8290: goto l_8290;
    case 0x82B3: goto l_82B3;
    case 0x82B6: goto l_82B6;
    case 0x836A: goto l_836A;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(frame_busy);
    if (!jsr(0x81E5, func_C752)) return;
l_81E8:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x81EC, func_C5E9)) return;
    if (!jsr(0x81EF, func_C628)) return;
    jsr_task(0x81F2, func_FF21);
l_81F5:
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);  // vertical
    ldx_imm(0x0F);
l_81FC:
    lda_absx(kGalleryPalette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_81FC;
    lda_imm(0x22);
    sta_abs(palette_base + 0x10);
    // Screen 0 of stage $14 into name table $2400, screen 1 into $2000.
    lda_imm(kSceneStage);
    sta_zp(stage);
    lda_imm(0x00);
    if (!jsr(0x8210, func_E8B4)) return;
l_8213:
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x8217, func_EF8C)) return;
    jsr_task(0x821A, func_FF21);
l_821D:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_8213;
    lda_imm(0x01);
    if (!jsr(0x8223, func_E8B4)) return;
l_8226:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x822A, func_EF8C)) return;
    jsr_task(0x822D, func_FF21);
l_8230:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_8226;
    ldx_imm(0x05);
l_8236:
    lda_absx(kGalleryChrSets);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_8236;
    if (!jsr(0x823E, func_FF3C)) return;
    // The figure, still in slot 0, enters at the right edge.
    lda_imm(0x34);
    sta_abs(obj_y);
    lda_imm(0xF8);
    sta_abs(obj_x);
    lda_imm(0x80);
    sta_abs(obj_sprite_flags);
    ldx_imm(0x00);
    lda_imm(kWalkAnim);
    if (!jsr(0x8254, func_F835)) return;
    lda_imm(0x05);
    sta_zp(scroll_nt);
    lda_imm(0x01);
    sta_zp(stream_screen);
    sta_zp(split2_nametable);
    lda_imm(0x1F);
    sta_zp(block_index);
    // Record lists 0, 1, $10 and $11 one a frame, then 6, into name table $2400 (bank 13).
    lda_imm(0x0D);
    sta_zp(prg_r7);
    if (!jsr(0x8269, func_FF6B)) return;
    lda_imm(0x04);
    sta_zp(tmp_10);
    ldx_imm(0x00);
    if (!jsr(0x8272, func_85F3_b6)) return;
    jsr_task(0x8275, func_FF21);
l_8278:
    ldx_imm(0x01);
    if (!jsr(0x827A, func_85F3_b6)) return;
    jsr_task(0x827D, func_FF21);
l_8280:
    ldx_imm(0x10);
    if (!jsr(0x8282, func_85F3_b6)) return;
    jsr_task(0x8285, func_FF21);
l_8288:
    ldx_imm(0x11);
    if (!jsr(0x828A, func_85F3_b6)) return;
    jsr_task(0x828D, func_FF21);
l_8290:
    ldx_imm(0x06);
    if (!jsr(0x8292, func_85F3_b6)) return;
    lda_imm(0x0F);
    sta_zp(screen_mode);
    lda_imm(0x40);
    sta_zp(irq_scanline);
    lda_imm(0x00);
    sta_abs(split_scroll_x);
    sta_zp(split2_scroll_x);
    sta_abs(obj_work_a);
    sta_abs(obj_work_b);
    sta_abs(obj_work_c);
    sta_abs(obj_work_d);
    jsr_task(0x82B0, func_FF21);
l_82B3:
    if (!jsr(0x82B3, func_C74C)) return;

    // Frame loop: the walk-in, then the scroll with its pictures.
l_82B6:
    lda_abs(obj_x);
    cmp_imm(kWalkInX);
    if (beq()) goto l_82C9;
    lda_zp(frame_counter);
    and_imm(0x01);
    if (bne()) goto l_82C6;
    dec_abs(obj_x);
l_82C6:
    return jmp(func_8354_b6);
l_82C9:
    lda_zp(scroll_x);
    ora_zp(scroll_nt);
    if (bne()) goto l_82D9;
    ldx_imm(0x00);
    lda_imm(kArrivedAnim);
    if (!jsr(0x82D3, func_F835)) return;
    return jmp(func_836D_b6);
l_82D9:
    dec_zp(split_scroll_x);
    lda_zp(frame_counter);
    and_imm(0x01);
    if (bne()) goto l_82F9;
    lda_zp(scroll_x);
    sec();
    sbc_imm(0x01);
    sta_zp(scroll_x);
    lda_zp(scroll_nt);
    sbc_imm(0x00);
    sta_zp(scroll_nt);
    lda_zp(scroll_x);
    and_imm(0x03);
    cmp_imm(0x03);
    if (bne()) goto l_82F9;
    if (!jsr(0x82F6, func_85BD_b6)) return;
    // Picture step: a picture counts down its frames; otherwise the 9-bit counter runs.
l_82F9:
    lda_abs(obj_work_a);
    if (beq()) goto l_8304;
l_82FE:
    dec_abs(obj_work_a);
    return jmp(func_8354_b6);
l_8304:
    lda_zp(split2_scroll_x);
    sec();
    sbc_imm(0x04);
    sta_zp(split2_scroll_x);
    lda_zp(split2_nametable);
    sbc_imm(0x00);
    and_imm(0x01);
    sta_zp(split2_nametable);
    if (beq()) goto l_8354;
    lda_zp(split2_scroll_x);
    if (bne()) goto l_833D;
    // The next picture from bank 13, and its record list (7 + picture) into $2400.
    lda_imm(kPictureFrames);
    sta_abs(obj_work_a);
    lda_imm(0x0D);
    sta_zp(prg_r7);
    if (!jsr(0x8322, func_FF6B)) return;
    if (!jsr_addr(0x8325, kPicture)) return;
    lda_imm(0x00);
    sta_abs(obj_work_b);
    lda_imm(0x04);
    sta_zp(tmp_10);
    lda_abs(obj_work_c);
    clc();
    adc_imm(0x06);
    tax();
    if (!jsr(0x8338, func_85F3_b6)) return;
l_833B:
    if (bmi_back()) goto l_82FE;  // always: the copier leaves N set from the end byte
    // Record lists 2-5, one a frame while the last one has been sent, in the counter's
    // second half.
l_833D:
    lda_zp(ppu_update_flag);
    if (bne()) goto l_8354;
    ldx_abs(obj_work_b);
    cpx_imm(0x04);
    if (beq()) goto l_8354;
    inc_abs(obj_work_b);
    inx();
    inx();
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0x8351, func_85F3_b6)) return;

    // End of frame: a picture keeps its sprites at the front of the OAM.
l_8354:
    lda_abs(obj_work_a);
    if (bne()) goto l_8362;
    lda_imm(0x04);
    sta_zp(oam_index);
    sta_abs(obj_work_d);
    if (bne()) goto l_8367;  // always: A = 4
l_8362:
    lda_abs(obj_work_d);
    sta_zp(oam_index);
l_8367:
    if (!jsr(0x8367, func_FD80)) return;
l_836A:
    return jmp(func_82B6_b6);
}
ENTRY(func_81E1_b6, func_81E1_b6_body, 0);
ENTRY(func_81FC_b6, func_81E1_b6_body, 1);
ENTRY(func_8213_b6, func_81E1_b6_body, 2);
ENTRY(func_8226_b6, func_81E1_b6_body, 3);
ENTRY(func_8236_b6, func_81E1_b6_body, 4);
ENTRY(func_82B6_b6, func_81E1_b6_body, 5);
ENTRY(func_82C9_b6, func_81E1_b6_body, 6);
ENTRY(func_82D9_b6, func_81E1_b6_body, 7);
ENTRY(func_82F9_b6, func_81E1_b6_body, 8);
ENTRY(func_833B_b6, func_81E1_b6_body, 9);
ENTRY(func_8354_b6, func_81E1_b6_body, 10);
ENTRY(func_8362_b6, func_81E1_b6_body, 11);
ENTRY(func_8367_b6, func_81E1_b6_body, 12);
RESUME(func_81E1_b6_body, 0x81E8);
RESUME(func_81E1_b6_body, 0x81F5);
RESUME(func_81E1_b6_body, 0x821D);
RESUME(func_81E1_b6_body, 0x8230);
RESUME(func_81E1_b6_body, 0x8278);
RESUME(func_81E1_b6_body, 0x8280);
RESUME(func_81E1_b6_body, 0x8288);
RESUME(func_81E1_b6_body, 0x8290);
RESUME(func_81E1_b6_body, 0x82B3);
RESUME(func_81E1_b6_body, 0x82B6);
RESUME(func_81E1_b6_body, 0x836A);

// $85BD: one strip step of the scroll: block block_index with its row and column exchanged
// is queued from screen stream_screen into name table $2400 (even screen) or $2000 (odd)
// when it lies in the top two block rows; then block_index counts down, from 0 to $3F of
// the next screen. Clobbers A, X, Y, tmp_00, tmp_10 and what func_EEAB clobbers.
BODY(func_85BD_b6_body) {
    switch (entry) { case 1: goto l_85E5; default: break; }
    lda_zp(block_index);
    pha();
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x07);
    sta_zp(tmp_10);
    pla();
    pha();
    and_imm(0x07);
    asl_a();
    asl_a();
    asl_a();
    ora_zp(tmp_10);
    cmp_imm(0x10);
    if (bcs()) goto l_85E5;
    sta_zp(block_index);
    lda_zp(stream_screen);
    and_imm(0x01);
    asl_a();
    asl_a();
    eor_imm(0x04);
    sta_zp(tmp_10);
    ldy_zp(stream_screen);
    if (!jsr(0x85E2, func_EEAB)) return;
l_85E5:
    pla();
    sta_zp(block_index);
    dec_zp(block_index);
    if (bpl()) goto l_85F2;
    lda_imm(0x3F);
    sta_zp(block_index);
    inc_zp(stream_screen);
l_85F2:
    return rts();
}
ENTRY(func_85BD_b6, func_85BD_b6_body, 0);
ENTRY(func_85E5_b6, func_85BD_b6_body, 1);
