// Fortress map scene (8 KB bank 11 at $8000, run addresses $8439-$8602): the route map with
// its fixed sprites, the backdrop flash, the segments already covered, the next segment
// drawn sprite by sprite beside a blinking marker, then the next fortress stage.
// layout: runs at $8000
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// ROM tables of bank 11 (run addresses).
constexpr uint16_t kMapPalette = 0x8695;        // 32 bytes
constexpr uint16_t kMapChrBanks = 0x86C1;       // 6 bytes
constexpr uint16_t kMapBaseSprites = 0x86F1;    // 10 OAM entries
constexpr uint16_t kMapLateSprites = 0x8719;    // 5 OAM entries
constexpr uint16_t kMapBlinkOffsets = 0x875E;   // OAM offset of the blinking marker, by progress
constexpr uint16_t kSegmentOffset = 0x8762;     // sprite-data offset of route segment i
constexpr uint16_t kSegmentCount = 0x8768;      // sprites of segment i minus one
constexpr uint16_t kSegmentOam = 0x876E;        // OAM offset (from $0240) of the new segment
constexpr uint16_t kSegmentSprites = 0x8774;    // OAM entries, 4 bytes each

constexpr uint8_t kSceneStage = 0x16;
constexpr uint8_t kMapMusic = 0x36;
constexpr uint8_t kSpriteSound = 0x1C;
constexpr uint8_t kMarkerAnim = 0x7B;

// The map routines, called by JSR at their run addresses.
constexpr uint16_t kDrawCovered = 0x854B;
constexpr uint16_t kMapFrame = 0x8525;
constexpr uint16_t kDrawNewSegment = 0x8591;
}  // namespace

// $8439: fortress map scene; no inputs, reads fortress_progress (0-5). Ends with stage =
// prg_r7 = fortress_progress + 12 by a jump to func_FF6B, whose RTS leaves the scene.
// Entries $8498 (fade in and marker), $8500 and $8504 (the first 60-frame wait).
// Where only labels fix the size: oam_index, palette_upload_flag and the second frame_busy
// store use the absolute form, which lands $8498 and $8500 on their instructions.
BODY(func_A439_b5_body) {
    switch (entry) {
    case 1: goto l_8504;
    case 2: goto l_8500;
    case 3: goto l_8498;
    case 0x8440: goto l_8440;
    case 0x8453: goto l_8453;
    case 0x8471: goto l_8471;
    case 0x849E: goto l_849E;
    case 0x84A1: goto l_84A1;
    case 0x84EE: goto l_84EE;
    case 0x8504: goto l_8504;
    case 0x850D: goto l_850D;
    case 0x8513: goto l_8513;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(frame_busy);
    if (!jsr(0x843D, func_C752)) return;
l_8440:
    lda_imm(kMapMusic);
    if (!jsr(0x8442, func_F898)) return;
    lda_imm(0x04);
    sta_abs(oam_index);  // absolute form
    if (!jsr(0x844A, func_C5E9)) return;
    if (!jsr(0x844D, func_C628)) return;
    jsr_task(0x8450, func_FF21);
l_8453:
    // Screen 0 of the scene stage; any bank but $13 at $A000 lets the drawing map its own.
    lda_imm(kSceneStage);
    sta_zp(stage);
    lda_imm(0x00);
    sta_zp(screen_draw_done);
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0x845F, func_FF6B)) return;
    lda_imm(0x00);
    if (!jsr(0x8464, func_E8B4)) return;
l_8467:
    lda_imm(0x00);
    sta_zp(tmp_10);
    if (!jsr(0x846B, func_EF8C)) return;
    jsr_task(0x846E, func_FF21);
l_8471:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_8467;
    ldx_imm(0x1F);
l_8477:
    lda_absx(kMapPalette);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_8477;
    ldx_imm(0x05);
l_8482:
    lda_absx(kMapChrBanks);
    sta_zpx(chr_bank_shadow);
    dex();
    if (bpl_back()) goto l_8482;
    if (!jsr(0x848A, func_FF3C)) return;
    ldx_imm(0x27);
l_848F:
    lda_absx(kMapBaseSprites);
    sta_absx(oam_buffer);
    dex();
    if (bpl_back()) goto l_848F;
l_8498:
    if (!jsr(0x8498, func_C628)) return;
    jsr_task(0x849B, func_FF21);
l_849E:
    if (!jsr(0x849E, func_C74C)) return;
l_84A1:
    ldx_imm(0x13);
l_84A3:
    lda_absx(kMapLateSprites);
    sta_absx(oam_buffer + 0x28);
    dex();
    if (bpl_back()) goto l_84A3;
    // The marker object of the next stage, in screen coordinates.
    lda_imm(0x80);
    sta_abs(obj_flags);
    sta_abs(obj_sprite_flags);
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    sta_abs(obj_anim_frame);
    sta_abs(obj_x_screen);
    sta_abs(obj_y_screen);
    lda_imm(0x60);
    sta_abs(obj_x);
    lda_imm(0x24);
    sta_abs(obj_y);
    lda_imm(kMarkerAnim);
    sta_abs(obj_anim);
    // Backdrop flash: $20 and $0F alternate every 8 frames, 48 frames in all.
    lda_imm(0x00);
    sta_zp(frame_counter);
    lda_imm(0x20);
    sta_zp(tmp_10);
l_84D9:
    lda_zp(frame_counter);
    and_imm(0x07);
    if (bne()) goto l_84EB;
    lda_zp(tmp_10);
    sta_abs(palette_buffer + 0x10);
    inc_abs(palette_upload_flag);  // absolute form
    eor_imm(0x2F);
    sta_zp(tmp_10);
l_84EB:
    jsr_task(0x84EB, func_FF21);
l_84EE:
    inc_zp(frame_counter);
    lda_zp(frame_counter);
    cmp_imm(0x30);
    if (bne_back()) goto l_84D9;
    if (!jsr_addr(0x84F6, kDrawCovered)) return;
    lda_imm(0x00);
    sta_abs(frame_busy);  // absolute form
    lda_imm(0x3C);
l_8500:
    pha();
    if (!jsr_addr(0x8501, kMapFrame)) return;
l_8504:
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_8500;
    if (!jsr_addr(0x850A, kDrawNewSegment)) return;
l_850D:
    lda_imm(0x3C);
l_850F:
    pha();
    if (!jsr_addr(0x8510, kMapFrame)) return;
l_8513:
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_850F;
    // The next stage is the fortress stage after the ones cleared; its data bank goes to
    // $A000 and func_FF6B's RTS returns to the scene's caller.
    lda_zp(fortress_progress);
    clc();
    adc_imm(0x0C);
    sta_zp(stage);
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}
ENTRY(func_A439_b5, func_A439_b5_body, 0);
ENTRY(func_A504_b5, func_A439_b5_body, 1);
ENTRY(func_A500_b5, func_A439_b5_body, 2);
ENTRY(func_A498_b5, func_A439_b5_body, 3);
RESUME(func_A439_b5_body, 0x8440);
RESUME(func_A439_b5_body, 0x8453);
RESUME(func_A439_b5_body, 0x8471);
RESUME(func_A439_b5_body, 0x849E);
RESUME(func_A439_b5_body, 0x84A1);
RESUME(func_A439_b5_body, 0x84EE);
RESUME(func_A439_b5_body, 0x8504);
RESUME(func_A439_b5_body, 0x850D);
RESUME(func_A439_b5_body, 0x8513);

// $8525: one map frame: objects drawn from OAM entry 50 on; while fewer than four fortress
// stages are cleared the next stage's marker sprite alternates sprite palettes 2 and 3 every
// 8 frames (its attribute byte written whole). X and Y kept, A clobbered.
BODY(func_A525_b5_body) {
    switch (entry) {
    case 0x8546: goto l_8546;
    default: break;  // one entry
    }
    txa();
    pha();
    tya();
    pha();
    lda_imm(0xC8);
    sta_zp(oam_index);
    ldx_zp(fortress_progress);
    cpx_imm(0x04);
    if (bcs()) goto l_8543;
    lda_absx(kMapBlinkOffsets);
    tax();
    lda_zp(frame_counter);
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x01);
    ora_imm(0x02);
    sta_absx(oam_buffer + 2);
l_8543:
    if (!jsr(0x8543, func_FD80)) return;
l_8546:
    pla();
    tay();
    pla();
    tax();
    return rts();
}
ENTRY(func_A525_b5, func_A525_b5_body, 0);
RESUME(func_A525_b5_body, 0x8546);

// $854B: the route segments already covered (0 to fortress_progress - 1), packed one after
// the other from OAM entry 16 in the same frame; the count in obj_work_a[0] also stops
// when it wraps to 0. Entry $8561 stores the segment's sprite count (A) with X at its
// sprite data. Leaves obj_work_a[0] = fortress_progress; A, X, Y, tmp_00, tmp_10 clobbered.
// Where only labels fix the size: the segment is loaded through Y from obj_work_a[0]
// (offset first), which lands $8561 on the count's store.
BODY(func_A54B_b5_body) {
    switch (entry) {
    case 1: goto l_8561;
    default: break;
    }
    lda_imm(0x40);
    sta_zp(tmp_10);
    lda_imm(0x00);
    sta_abs(obj_work_a);
l_8554:
    ldy_abs(obj_work_a);
    cpy_zp(fortress_progress);
    if (beq()) goto l_8590;
    ldx_absy(kSegmentOffset);
    lda_absy(kSegmentCount);
l_8561:
    sta_zp(tmp_00);
l_8563:
    ldy_zp(tmp_10);
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer);
    inx();
    iny();
    sty_zp(tmp_10);
    dec_zp(tmp_00);
    if (bpl_back()) goto l_8563;
    inc_abs(obj_work_a);
    if (bne_back()) goto l_8554;
l_8590:
    return rts();
}
ENTRY(func_A54B_b5, func_A54B_b5_body, 0);
ENTRY(func_A561_b5, func_A54B_b5_body, 1);

// $8591: the new route segment obj_work_a[0], sprite by sprite at its own OAM offset from
// entry 16, each with sound $1C and four map frames; after segment 5 the second marker
// object (slot 1) at y $4C. A, X, Y, tmp_0f, tmp_10 clobbered.
BODY(func_A591_b5_body) {
    switch (entry) {
    case 0x85CA: goto l_85CA;
    case 0x85CD: goto l_85CD;
    case 0x85D0: goto l_85D0;
    case 0x85D3: goto l_85D3;
    default: break;
    }
    ldy_abs(obj_work_a);
    ldx_absy(kSegmentOffset);
    lda_absy(kSegmentCount);
    sta_zp(tmp_0f);
    lda_absy(kSegmentOam);
    tay();
l_85A0:
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer + 0x40);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer + 0x40);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer + 0x40);
    inx();
    iny();
    lda_absx(kSegmentSprites);
    sta_absy(oam_buffer + 0x40);
    inx();
    iny();
    sty_zp(tmp_10);
    lda_imm(kSpriteSound);
    if (!jsr(0x85C4, func_F89A)) return;
    if (!jsr_addr(0x85C7, kMapFrame)) return;
l_85CA:
    if (!jsr_addr(0x85CA, kMapFrame)) return;
l_85CD:
    if (!jsr_addr(0x85CD, kMapFrame)) return;
l_85D0:
    if (!jsr_addr(0x85D0, kMapFrame)) return;
l_85D3:
    dec_zp(tmp_0f);
    if (bpl_back()) goto l_85A0;
    lda_zp(fortress_progress);
    cmp_imm(0x05);
    if (bne()) goto l_8602;
    lda_imm(0x80);
    sta_abs(obj_flags + 1);
    sta_abs(obj_sprite_flags + 1);
    lda_imm(0x00);
    sta_abs(obj_x_screen + 1);
    sta_abs(obj_y_screen + 1);
    sta_abs(obj_anim_timer + 1);
    sta_abs(obj_anim_frame + 1);
    lda_imm(kMarkerAnim);
    sta_abs(obj_anim + 1);
    lda_imm(0x60);
    sta_abs(obj_x + 1);
    lda_imm(0x4C);
    sta_abs(obj_y + 1);
l_8602:
    return rts();
}
ENTRY(func_A591_b5, func_A591_b5_body, 0);
RESUME(func_A591_b5_body, 0x85CA);
RESUME(func_A591_b5_body, 0x85CD);
RESUME(func_A591_b5_body, 0x85D0);
RESUME(func_A591_b5_body, 0x85D3);
