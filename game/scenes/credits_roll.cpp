// Credits roll and end scene (8 KB bank 15, $A000-$A201): the credit lines scroll up over
// twelve drifting sprites, one row written every 16 frames; two wraps after the last line
// the roll stops and two figures walk in, one of them writing two rows of tiles before it
// jumps and lands. Entered by a jump, never left: the last picture stays until reset.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A01B_b7();
void func_A0C0_b7();
void func_A0EF_b7();
void func_A137_b7();

namespace {
// ROM tables of the bank.
constexpr uint16_t credits_sprite_table = 0xA202;   // 12 OAM entries
constexpr uint16_t end_scene_anims = 0xA232;        // animation ids of slots 0 and 1
constexpr uint16_t end_scene_start_y = 0xA234;      // start y of slots 0 and 1
constexpr uint16_t end_scene_tiles_upper = 0xA236;  // 12 tiles, writing order
constexpr uint16_t end_scene_tiles_lower = 0xA242;  // 12 tiles, writing order
constexpr uint16_t credits_line_table_lo = 0xA24E;  // 59 CreditsLine addresses, low bytes
constexpr uint16_t credits_line_table_hi = 0xA289;  // ... and high bytes
constexpr uint8_t kCreditLines = 59;
constexpr uint8_t kBlankTile = 0x24;
// The 32-tile row record at the head of the PPU update buffer.
constexpr uint16_t row_hi = ppu_update_buffer + 0;
constexpr uint16_t row_lo = ppu_update_buffer + 1;
constexpr uint16_t row_count = ppu_update_buffer + 2;
constexpr uint16_t row_tiles = ppu_update_buffer + 3;
constexpr uint16_t row_end = ppu_update_buffer + 0x23;
// The end scene's two one-tile records and their end mark.
constexpr uint16_t upper_hi = ppu_update_buffer + 0;
constexpr uint16_t upper_lo = ppu_update_buffer + 1;
constexpr uint16_t upper_count = ppu_update_buffer + 2;
constexpr uint16_t upper_tile = ppu_update_buffer + 3;
constexpr uint16_t lower_hi = ppu_update_buffer + 4;
constexpr uint16_t lower_lo = ppu_update_buffer + 5;
constexpr uint16_t lower_count = ppu_update_buffer + 6;
constexpr uint16_t lower_tile = ppu_update_buffer + 7;
constexpr uint16_t pair_end = ppu_update_buffer + 8;
// Scratch: the credit line's address, the row's PPU address, a tile count.
constexpr uint16_t line_ptr = tmp_00;
constexpr uint16_t row_addr_lo = tmp_02;
constexpr uint16_t row_addr_hi = tmp_03;
constexpr uint16_t tile_count = tmp_04;
}  // namespace

// $A000: the roll, never returning. Once: frame_counter, mirroring (vertical), frame_busy,
// obj_work_a-d[0] and obj_flags of slots 0 and 16 := 0. Each frame from $A01B: while slot 0
// is free, on even frames with scroll_y a multiple of 8, the row scroll_y / 8 of name table
// $2400 is written: credit line text_index when its row byte names this row (then
// text_index += 1), else 32 blank tiles; $A0C0: the end test (scroll_y 0, 59 lines, two
// wraps) hands over to the end scene; $A0D4: on even frames scroll_y += 1, wrapping at $F0
// (a wrap after the last line counts in obj_work_c[0]); $A0EF: the twelve drifting sprites,
// oam_index := $30, the frame end, and round again.
// Byte counts fixed by the labels: the row's PPU address is built in tmp_02/tmp_03 from $09
// shifted left twice with the two top bits of scroll_y, and each path writes the record's
// header from there; the byte fields of a line are read with LDY #1 / LDY #2; the blank
// row takes X from the count ($1F) and its end mark from X after the loop ($FF).
BODY(func_A000_b7_body) {
    switch (entry) {
    case 1: goto l_A00C;
    case 2: goto l_A012;
    case 3: goto l_A01B;
    case 4: goto l_A026;
    case 5: goto l_A059;
    case 6: goto l_A06C;
    case 7: goto l_A07A;
    case 8: goto l_A083;
    case 9: goto l_A0A2;
    case 10: goto l_A0AF;
    case 11: goto l_A0C0;
    case 12: goto l_A0D4;
    case 13: goto l_A0DE;
    case 14: goto l_A0EF;
    case 15: goto l_A0F3;
    case 0xA134: goto l_A134;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(frame_counter);
    sta_abs(MMC3_MIRRORING + 6);  // 0: vertical mirroring
    sta_zp(frame_busy);
    sta_abs(obj_work_a);
l_A00C:
    sta_abs(obj_work_b);
    sta_abs(obj_work_c);
l_A012:
    sta_abs(obj_work_d);
    sta_abs(obj_flags);
    sta_abs(obj_flags + 16);

    // Row writer: only while slot 0 is free, on even frames, at each 8-line step.
l_A01B:
    lda_abs(obj_flags);
    if (bmi()) goto l_A026;
    lda_zp(frame_counter);
    and_imm(0x01);
    if (beq()) goto l_A029;
l_A026:
    return jmp(func_A0C0_b7);
l_A029:
    lda_zp(scroll_y);
    and_imm(0x07);
    if (bne_back()) goto l_A026;
    // PPU address $2400 + 4 * scroll_y: $09 takes the two bits shifted out, becoming $24-$27.
    lda_imm(0x09);
    sta_zp(row_addr_hi);
    lda_zp(scroll_y);
    asl_a();
    rol_zp(row_addr_hi);
    asl_a();
    rol_zp(row_addr_hi);
    sta_zp(row_addr_lo);
    lda_zp(text_index);
    cmp_imm(kCreditLines);
    if (bcs()) goto l_A0A2;
    tax();
    lda_absx(credits_line_table_lo);
    sta_zp(line_ptr);
    lda_absx(credits_line_table_hi);
    sta_zp(line_ptr + 1);
    ldy_imm(0x00);
    lda_zp(scroll_y);
    lsr_a();
    lsr_a();
    lsr_a();
    cmp_indy(line_ptr);
    if (bne()) goto l_A0A2;
    // The next credit line belongs to this row: blanks, its characters, blanks to 32 tiles.
l_A059:
    lda_zp(row_addr_hi);
    sta_abs(row_hi);
    lda_zp(row_addr_lo);
    sta_abs(row_lo);
    lda_imm(0x1F);
    sta_abs(row_count);
    ldy_imm(0x01);
    lda_indy(line_ptr);
l_A06C:
    sta_zp(tile_count);
    ldx_imm(0x00);
    lda_imm(kBlankTile);
l_A072:
    sta_absx(row_tiles);
    inx();
    dec_zp(tile_count);
    if (bpl_back()) goto l_A072;
l_A07A:
    ldy_imm(0x02);
    lda_indy(line_ptr);
    sta_zp(tile_count);
    iny();
l_A081:
    lda_indy(line_ptr);
l_A083:
    sta_absx(row_tiles);
    iny();
    inx();
    dec_zp(tile_count);
    if (bpl_back()) goto l_A081;
    lda_imm(kBlankTile);
l_A08E:
    sta_absx(row_tiles);
    inx();
    cpx_imm(0x20);
    if (bcc_back()) goto l_A08E;
    inc_zp(text_index);
    lda_imm(0xFF);
    sta_abs(row_end);
    sta_zp(ppu_update_flag);
    return jmp(func_A0C0_b7);
    // No line for this row: 32 blank tiles.
l_A0A2:
    lda_imm(0x1F);
    sta_abs(row_count);
    tax();
    lda_zp(row_addr_hi);
    sta_abs(row_hi);
    lda_zp(row_addr_lo);
l_A0AF:
    sta_abs(row_lo);
    lda_imm(kBlankTile);
l_A0B4:
    sta_absx(row_tiles);
    dex();
    if (bpl_back()) goto l_A0B4;
    txa();  // X = $FF after the loop: the end mark
    sta_abs(row_end);
    sta_zp(ppu_update_flag);

    // End test: the roll has run out two wraps after the last line.
l_A0C0:
    lda_zp(scroll_y);
    if (bne()) goto l_A0D4;
    lda_zp(text_index);
    cmp_imm(kCreditLines);
    if (bne()) goto l_A0D4;
    lda_abs(obj_work_c);
    cmp_imm(0x02);
    if (bne()) goto l_A0D4;
    return jmp(func_A137_b7);

    // Scroll, one line every second frame.
l_A0D4:
    lda_zp(frame_counter);
    and_imm(0x01);
    if (bne()) goto l_A0EF;
    inc_zp(scroll_y);
    lda_zp(scroll_y);
l_A0DE:
    cmp_imm(0xF0);
    if (bne()) goto l_A0EF;
    lda_imm(0x00);
    sta_zp(scroll_y);
    lda_zp(text_index);
    cmp_imm(kCreditLines);
    if (bne()) goto l_A0EF;
    inc_abs(obj_work_c);

    // The twelve drifting sprites: the first six offset by obj_work_a[0], the rest by
    // obj_work_b[0]; then the frame ends.
l_A0EF:
    ldx_imm(0x00);
    ldy_imm(0x0B);
l_A0F3:
    lda_abs(obj_work_a);
    cpx_imm(0x18);
    if (bcc()) goto l_A0FD;
    lda_abs(obj_work_b);
l_A0FD:
    clc();
    adc_absx(credits_sprite_table);
    sta_absx(oam_buffer);
    lda_absx(credits_sprite_table + 1);
    sta_absx(oam_buffer + 1);
    lda_absx(credits_sprite_table + 2);
    sta_absx(oam_buffer + 2);
    lda_absx(credits_sprite_table + 3);
    sta_absx(oam_buffer + 3);
    inx();
    inx();
    inx();
    inx();
    dey();
    if (bpl_back()) goto l_A0F3;
    stx_zp(oam_index);
    lda_abs(obj_work_a);
    clc();
    adc_imm(0x02);
    sta_abs(obj_work_a);
    lda_abs(obj_work_b);
    clc();
    adc_imm(0x03);
    sta_abs(obj_work_b);
    if (!jsr(0xA131, func_FD80)) return;
l_A134:
    return jmp(func_A01B_b7);
}
ENTRY(func_A000_b7, func_A000_b7_body, 0);
ENTRY(func_A00C_b7, func_A000_b7_body, 1);
ENTRY(func_A012_b7, func_A000_b7_body, 2);
ENTRY(func_A01B_b7, func_A000_b7_body, 3);
ENTRY(func_A026_b7, func_A000_b7_body, 4);
ENTRY(func_A059_b7, func_A000_b7_body, 5);
ENTRY(func_A06C_b7, func_A000_b7_body, 6);
ENTRY(func_A07A_b7, func_A000_b7_body, 7);
ENTRY(func_A083_b7, func_A000_b7_body, 8);
ENTRY(func_A0A2_b7, func_A000_b7_body, 9);
ENTRY(func_A0AF_b7, func_A000_b7_body, 10);
ENTRY(func_A0C0_b7, func_A000_b7_body, 11);
ENTRY(func_A0D4_b7, func_A000_b7_body, 12);
ENTRY(func_A0DE_b7, func_A000_b7_body, 13);
ENTRY(func_A0EF_b7, func_A000_b7_body, 14);
ENTRY(func_A0F3_b7, func_A000_b7_body, 15);
RESUME(func_A000_b7_body, 0xA134);

// $A137: one frame of the end scene, then the sprite step $A0EF. Once (slot 0 free): slots
// 1 and 0 become the two figures at x $F8 and the two tile records are set at $25D6 and
// $2616. $A181: figure 1 walks left and is gone at x 0. $A18B: figure 0 walks left; at
// every 8th x from $B0 down to $50 the record pair moves one tile left and, for the first
// twelve, takes the next upper and lower tiles. $A1CA: at x $20 the jump starts
// (animation 7, y speed 3:$44 up). $A1E8: while jumping, gravity steps and x += 1 until
// y passes $7C; then y := $7D for good.
BODY(func_A137_b7_body) {
    switch (entry) {
    case 1: goto l_A13E;
    case 2: goto l_A181;
    case 3: goto l_A18B;
    case 4: goto l_A1CA;
    case 5: goto l_A1E8;
    case 6: goto l_A1F7;
    default: break;
    }
    lda_abs(obj_flags);
    if (bmi()) goto l_A181;
    ldx_imm(0x01);
l_A13E:
    lda_imm(0x80);
    sta_absx(obj_flags);
    sta_absx(obj_sprite_flags);
    lda_absx(end_scene_anims);
    sta_absx(obj_anim);
    lda_absx(end_scene_start_y);
    sta_absx(obj_y);
    lda_imm(0xF8);
    sta_absx(obj_x);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    dex();
    if (bpl_back()) goto l_A13E;
    lda_imm(0x25);
    sta_abs(upper_hi);
    lda_imm(0xD6);
    sta_abs(upper_lo);
    lda_imm(0x26);
    sta_abs(lower_hi);
    lda_imm(0x16);
    sta_abs(lower_lo);
    lda_imm(0x00);
    sta_abs(upper_count);
    sta_abs(lower_count);
    sta_abs(obj_work_a);
l_A181:
    dec_abs(obj_x + 1);
    if (bne()) goto l_A18B;
    lda_imm(0x00);
    sta_abs(obj_flags + 1);
l_A18B:
    lda_abs(obj_anim);
    cmp_imm(0x07);
    if (beq()) goto l_A1E8;
    dec_abs(obj_x);
    lda_abs(obj_x);
    and_imm(0x07);
    if (bne()) goto l_A1CA;
    lda_abs(obj_x);
    cmp_imm(0x50);
    if (bcc()) goto l_A1CA;
    cmp_imm(0xB1);
    if (bcs()) goto l_A1CA;
    dec_abs(upper_lo);
    dec_abs(lower_lo);
    ldx_abs(obj_work_d);
    cpx_imm(0x0C);
    if (bcs()) goto l_A1CA;
    lda_absx(end_scene_tiles_upper);
    sta_abs(upper_tile);
    lda_absx(end_scene_tiles_lower);
    sta_abs(lower_tile);
    lda_imm(0xFF);
    sta_abs(pair_end);
    sta_zp(ppu_update_flag);
    inc_abs(obj_work_d);
l_A1CA:
    lda_abs(obj_x);
    cmp_imm(0x20);
    if (bne()) goto l_A1F4;
    lda_imm(0x03);
    sta_abs(obj_yspeed);
    lda_imm(0x44);
    sta_abs(obj_yspeed_sub);
    lda_imm(0x07);
    sta_abs(obj_anim);
    lda_imm(0x00);
    sta_abs(obj_anim_frame);
    sta_abs(obj_anim_timer);
l_A1E8:
    lda_abs(obj_y);
    cmp_imm(0x7D);
    if (bcc()) goto l_A1F7;
    lda_imm(0x7D);
    sta_abs(obj_y);
l_A1F4:
    return jmp(func_A0EF_b7);
l_A1F7:
    ldx_imm(0x00);
    if (!jsr(0xA1F9, func_F797)) return;
    inc_abs(obj_x);
    return jmp(func_A0EF_b7);
}
ENTRY(func_A137_b7, func_A137_b7_body, 0);
ENTRY(func_A13E_b7, func_A137_b7_body, 1);
ENTRY(func_A181_b7, func_A137_b7_body, 2);
ENTRY(func_A18B_b7, func_A137_b7_body, 3);
ENTRY(func_A1CA_b7, func_A137_b7_body, 4);
ENTRY(func_A1E8_b7, func_A137_b7_body, 5);
ENTRY(func_A1F7_b7, func_A137_b7_body, 6);
