// Front-end shared services (8 KB bank 24 at $8000, $938B-$940F and $9936-$995B): the
// sprite-set trampoline for the code of bank 3, the copier of bank 3's PPU record lists
// into the update buffer, the two-item menu cursor, and the clear of the front-end state
// that every screen makes first.
#include "game/frontend/internal.h"
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Bank 3 ($A000 window): pointers of the record lists 0-$12, low and high bytes apart.
constexpr uint16_t record_list_lo = 0xA56D;
constexpr uint16_t record_list_hi = 0xA580;
constexpr uint8_t kBank3 = 0x03;
constexpr uint8_t kSpriteSetBank = 0x01;        // the sprite set loader's 8 KB bank
constexpr uint16_t kSpriteSetLoader = 0xA000;
// The two-item cursor is sprite 0.
constexpr uint8_t kCursorUpperY = 0xB7;
constexpr uint8_t kCursorLowerY = 0xC7;
constexpr uint8_t kCursorTile = 0xED;
constexpr uint8_t kCursorX = 0x40;
constexpr uint8_t kUpOrDown = 0x0C;
constexpr uint8_t kUp = 0x08;
}  // namespace

// $938B: A = sprite set; loads it from 8 KB bank 1, then prg_r7 := 3 and the banks
// re-applied, so the code of bank 3 that called comes back to its own bank.
ROUTINE(func_938B_b12) {
    pha();
    lda_imm(kSpriteSetBank);
    sta_zp(prg_r7);
    if (!jsr(0x9390, func_FF6B)) return;
    pla();
    if (!jsr_addr(0x9394, kSpriteSetLoader)) return;
    lda_imm(kBank3);
    sta_zp(prg_r7);
    return jmp(func_FF6B);  // its RTS returns to our caller
}

// $939E: X = list number; copies record list X of bank 3 into ppu_update_buffer with
// tmp_10 ORed into every address high byte and the end byte, sets ppu_update_flag.
// X, Y and prg_r7 kept; A, tmp_00-tmp_05 clobbered. No length check.
BODY(func_939E_b12_body) {
    (void)entry;
    sty_zp(tmp_04);
    stx_zp(tmp_05);
    lda_zp(prg_r7);
    pha();
    lda_imm(kBank3);
    sta_zp(prg_r7);
    if (!jsr(0x93A9, func_FF6B)) return;
    ldx_zp(tmp_05);
    lda_absx(record_list_lo);
    sta_zp(tmp_02);
    lda_absx(record_list_hi);
    sta_zp(tmp_03);
    ldy_imm(0x00);
l_93BA:
    // One record: address high (or the end byte), address low, n, then n + 1 data bytes.
    lda_indy(tmp_02);
    ora_zp(tmp_10);
    sta_absy(ppu_update_buffer);
    if (bmi()) goto l_93DE;
    iny();
    lda_indy(tmp_02);
    sta_absy(ppu_update_buffer);
    iny();
    lda_indy(tmp_02);
    sta_absy(ppu_update_buffer);
    sta_zp(tmp_00);
    iny();
l_93D2:
    lda_indy(tmp_02);
    sta_absy(ppu_update_buffer);
    iny();
    dec_zp(tmp_00);
    if (bpl_back()) goto l_93D2;
    if (bmi_back()) goto l_93BA;  // always: the count has just turned negative
l_93DE:
    sta_zp(ppu_update_flag);
    pla();
    sta_zp(prg_r7);
    if (!jsr(0x93E3, func_FF6B)) return;
    ldy_zp(tmp_04);
    return rts();
}
ENTRY(func_939E_b12, func_939E_b12_body, 0);

// $93E9: sprite 0 := the two-item cursor on the upper item {y $B7, tile $ED, attr 0, x $40}.
ROUTINE(func_93E9_b12) {
    lda_imm(kCursorUpperY);
    sta_abs(oam_buffer);
    lda_imm(kCursorTile);
    sta_abs(oam_buffer + 1);
    lda_imm(0x00);
    sta_abs(oam_buffer + 2);
    lda_imm(kCursorX);
    sta_abs(oam_buffer + 3);
    return rts();
}

// $93FE: Up or Down newly pressed moves sprite 0 to the upper ($B7) or lower ($C7) item;
// Up wins when both are pressed. A, Y clobbered.
BODY(func_93FE_b12_body) {
    (void)entry;
    lda_zp(joy1_pressed);
    and_imm(kUpOrDown);
    if (beq()) goto l_940F;
    ldy_imm(kCursorUpperY);
    and_imm(kUp);
    if (bne()) goto l_940C;
    ldy_imm(kCursorLowerY);
l_940C:
    sty_abs(oam_buffer);
l_940F:
    return rts();
}
ENTRY(func_93FE_b12, func_93FE_b12_body, 0);

// $9936: mirroring vertical and the front-end state cleared (stage-clear request, camera,
// player screens, meters, scroll, weapon menu, spawn cursors, screen drawing); A = 0.
ROUTINE(func_9936_b12) {
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);
    sta_zp(zp_59);
    sta_zp(camera_screen);
    sta_abs(obj_x_screen);
    sta_abs(obj_y_screen);
    sta_zp(meter_slots);
    sta_zp(meter_slots + 1);
    sta_zp(meter_slots + 2);
    sta_zp(scroll_nt);
    sta_zp(scroll_x);
    sta_zp(menu_cursor);
    sta_zp(menu_page);
    sta_zp(weapon);
    sta_zp(spawn_index_right);
    sta_zp(spawn_index_left);
    sta_zp(screen_draw_done);
    return rts();
}
