// Final-stage set-up (8 KB bank 24 at $8000, $9ABC-$9BB6): stage 3 from room $0D with the
// player placed at its start, the fixed object of slot 31, the first 33 background columns,
// CHR banks, palettes and music, a fade-in, then on into the stage engine's start of a
// life. Entered only in the final phase, from the grid's centre, the game-over screen and
// the stage loop after a lost life; it never returns.
#include "game/frontend/internal.h"
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t final_stage_palettes = 0x9E2A;  // 32 bytes: all eight palettes
constexpr uint16_t kStartOfLife = 0xC9B3;          // stage engine: start of a life, then the loop
constexpr uint8_t kFinalStage = 0x03;
constexpr uint8_t kFinalRoom = 0x0D;
constexpr uint8_t kColumns = 0x21;     // 33 columns: a screen and the first column of the next
constexpr uint8_t kScreen = 0x18;      // camera, player and slot-31 screen
constexpr uint8_t kPlayerX = 0x30;
constexpr uint8_t kFixedSlot = 0x1F;   // slot 31: the final stage's fixed object
constexpr uint8_t kFixedType = 0x53;
constexpr uint8_t kFixedAnim = 0x99;
constexpr uint8_t kFinalMusic = 0x0C;
}  // namespace

// $9ABC: pull the return address of the call that led here (two PLA), then as $9ABE.
// $9ABE: set up the final stage and jump to the start of a life ($C9B3); never returns.
BODY(func_9ABC_b12_body) {
    switch (entry) {
    case 1: goto l_9ABE;
    case 0x9AC1: goto l_9AC1;
    case 0x9ACE: goto l_9ACE;
    case 0x9B19: goto l_9B19;
    case 0x9BB1: goto l_9BB1;
    case 0x9BB4: goto l_9BB4;
    default: break;
    }
    pla();
    pla();
l_9ABE:
    if (!jsr(0x9ABE, func_C752)) return;
l_9AC1:
    if (!jsr(0x9AC1, func_9936_b12)) return;
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0x9AC8, func_C5E9)) return;
    jsr_task(0x9ACB, func_FF21);
l_9ACE:
    if (!jsr(0x9ACE, func_C628)) return;
    lda_imm(0x01);
    sta_abs(MMC3_MIRRORING);  // horizontal
    lda_imm(0x00);
    sta_zp(screen_mode);
    sta_zp(spawn_index_right);
    sta_zp(spawn_index_left);
    sta_zp(frame_busy);
    sta_abs(obj_y_screen);
    sta_abs(obj_y);
    lda_imm(0x17);
    sta_zp(stream_screen);
    lda_imm(0x20);
    sta_zp(room_flags);
    lda_imm(kPlayerX);
    sta_abs(obj_x);
    lda_imm(0x01);
    sta_zp(game_mode);
    sta_zp(stream_dir);
    sta_zp(scroll_dir);
    lda_imm(kFinalRoom);
    sta_zp(room_index);
    lda_imm(kFinalStage);
    sta_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0x9B05, func_FF6B)) return;  // the stage's data bank at $A000
    lda_imm(0x1F);
    sta_zp(stream_column);
    lda_imm(kColumns);
l_9B0E:
    // One column a frame, rightward; the count waits on the stack across the two calls.
    pha();
    lda_imm(0x01);
    sta_zp(tmp_10);
    if (!jsr(0x9B13, func_E4F1)) return;
    jsr_task(0x9B16, func_FF21);
l_9B19:
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_9B0E;
    sta_zp(room_last_offset);  // A = 0: the count has run out
    sta_zp(room_screen);
    lda_imm(0x50);
    sta_zp(chr_bank_shadow);
    lda_imm(0x52);
    sta_zp(chr_bank_shadow + 1);
    lda_imm(0x1D);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x1E);
    sta_zp(chr_bank_shadow + 5);
    if (!jsr(0x9B33, func_FF3C)) return;
    ldx_imm(0x1F);
l_9B38:
    lda_absx(final_stage_palettes);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_9B38;
    lda_imm(0x2A);
    sta_zp(menu_nt_hi);
    ldx_imm(kFixedSlot);
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(0x94);
    sta_absx(obj_sprite_flags);
    lda_imm(kFixedType);
    sta_absx(obj_type);
    lda_imm(0x18);
    sta_absx(obj_hp);
    lda_imm(0xC2);
    sta_absx(obj_hit_attr);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    if (!jsr(0x9B65, func_F81B)) return;
    lda_imm(kFixedAnim);
    if (!jsr(0x9B6A, func_F835)) return;
    lda_imm(kScreen);
    sta_zp(camera_screen);
    sta_abs(obj_x_screen);
    sta_absx(obj_x_screen);
    lda_imm(0xC0);
    sta_absx(obj_x);
    lda_imm(0x02);
    sta_absx(obj_dir);  // facing left
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_y_screen);
    sta_absx(obj_y);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    sta_abs(palette_cycle_on);
    sta_abs(palette_cycle_on + 1);
    sta_abs(palette_cycle_on + 2);
    sta_abs(palette_cycle_on + 3);
    lda_imm(kPlayerX);
    sta_abs(obj_x);
    lda_imm(kFinalMusic);
    if (!jsr(0x9BAB, func_F898)) return;
    jsr_task(0x9BAE, func_FF21);
l_9BB1:
    if (!jsr(0x9BB1, func_C74C)) return;
l_9BB4:
    return jmp_addr(kStartOfLife);
}
ENTRY(func_9ABC_b12, func_9ABC_b12_body, 0);
ENTRY(func_9ABE_b12, func_9ABC_b12_body, 1);
RESUME(func_9ABC_b12_body, 0x9AC1);
RESUME(func_9ABC_b12_body, 0x9ACE);
RESUME(func_9ABC_b12_body, 0x9B19);
RESUME(func_9ABC_b12_body, 0x9BB1);
RESUME(func_9ABC_b12_body, 0x9BB4);
