// Typewriter text engine (8 KB bank 14, run at $A000-$A09C): starts a message by number,
// types it one tile per call into a one-tile PPU update record and blanks the four-row
// text window in two frames. The record at $0780 doubles as the cursor between calls.
// layout: runs at $A000
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// The one-tile record the engine types into; its address bytes are the cursor.
constexpr uint16_t cursor_hi = ppu_update_buffer + 0;   // $0780
constexpr uint16_t cursor_lo = ppu_update_buffer + 1;   // $0781
constexpr uint16_t cursor_count = ppu_update_buffer + 2;
constexpr uint16_t cursor_tile = ppu_update_buffer + 3;
constexpr uint16_t cursor_end = ppu_update_buffer + 4;
// The clear's second 32-tile record follows the first one's 35 bytes.
constexpr uint16_t second_row_hi = ppu_update_buffer + 0x23;  // $07A3
constexpr uint16_t second_row_lo = ppu_update_buffer + 0x24;
constexpr uint16_t second_row_count = ppu_update_buffer + 0x25;
constexpr uint16_t second_row_tiles = ppu_update_buffer + 0x26;
constexpr uint16_t clear_list_end = ppu_update_buffer + 0x46;  // $07C6
// Text window rows: PPU address low bytes of rows 0-3, then their high bytes.
constexpr uint16_t text_window_rows_lo = 0xA09D;
constexpr uint16_t text_window_rows_hi = 0xA0A1;
// message_table: MessageText address low bytes by message number, then high bytes.
constexpr uint16_t message_table_lo = 0xA0A5;
constexpr uint16_t message_table_hi = 0xA0B3;
constexpr uint8_t kEndOfText = 0xFF;
constexpr uint8_t kLineBreak = 0xFE;
}  // namespace

// $A000: jump-table entry: clear the text window ($A05F).
ROUTINE(func_8000_b7) { return jmp_addr(0xA05F); }

// $A003: jump-table entry: type the next character ($A026).
ROUTINE(func_8003_b7) { return jmp_addr(0xA026); }

// $A006: start message X: text_ptr from message_table, the cursor at the message's
// address, then its first tile there in the same call (the next-character step past its
// address advance). $A026: type the next character: the cursor's low byte advances (no
// carry), then one tile, a line break's new address with the tile after it, or the end
// ($FF freezes text_index). A, Y clobbered; X kept.
// Byte count fixed by $A026: text_index is cleared with LDA #0/STA and the run into $A029
// is a BNE taken on Y = 2; the step reads text_index with LDA/CMP/TAY so that the clear
// routine starts at $A05F.
BODY(func_8006_b7_body) {
    switch (entry) {
    case 1: goto l_A026;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(text_index);
    lda_absx(message_table_lo);
    sta_zp(text_ptr);
    lda_absx(message_table_hi);
    sta_zp(text_ptr + 1);
    ldy_imm(0x00);
    lda_indy(text_ptr);
    sta_abs(cursor_hi);
    iny();
    lda_indy(text_ptr);
    sta_abs(cursor_lo);
    iny();
    sty_zp(text_index);
    if (bne()) goto l_A029;
l_A026:
    inc_abs(cursor_lo);
l_A029:
    lda_zp(text_index);
    cmp_imm(kEndOfText);
    if (beq()) goto l_A05E;
    tay();
    lda_indy(text_ptr);
    cmp_imm(kEndOfText);
    if (beq()) goto l_A05C;
    cmp_imm(kLineBreak);
    if (bne()) goto l_A049;
    iny();
    lda_indy(text_ptr);
    sta_abs(cursor_hi);
    iny();
    lda_indy(text_ptr);
    sta_abs(cursor_lo);
    iny();
    lda_indy(text_ptr);
l_A049:
    sta_abs(cursor_tile);
    iny();
    sty_zp(text_index);
    lda_imm(0x00);
    sta_abs(cursor_count);
    lda_imm(0xFF);
    sta_abs(cursor_end);
    sta_zp(ppu_update_flag);
    return rts();
l_A05C:
    sta_zp(text_index);  // A = $FF: the message has ended
l_A05E:
    return rts();
}
ENTRY(func_8006_b7, func_8006_b7_body, 0);
ENTRY(func_8026_b7, func_8006_b7_body, 1);

// $A05F: clear the text window: two passes, each queueing two 32-tile rows of tile 0
// (rows 2p and 2p + 1 of text_window_rows) and waiting one frame for the NMI to write
// them; returns after the second wait. Task code: the caller clears frame_busy first.
// A, X, Y clobbered.
BODY(func_805F_b7_body) {
    switch (entry) { case 0xA096: goto l_A096; default: break; }
    ldy_imm(0x00);
l_A061:
    lda_absy(text_window_rows_hi);
    sta_abs(cursor_hi);
    lda_absy(text_window_rows_lo);
    sta_abs(cursor_lo);
    lda_absy(text_window_rows_hi + 1);
    sta_abs(second_row_hi);
    lda_absy(text_window_rows_lo + 1);
    sta_abs(second_row_lo);
    ldx_imm(0x1F);
    stx_abs(cursor_count);
    stx_abs(second_row_count);
    lda_imm(0x00);
l_A083:
    sta_absx(cursor_tile);
    sta_absx(second_row_tiles);
    dex();
    if (bpl_back()) goto l_A083;
    lda_imm(0xFF);
    sta_abs(clear_list_end);
    sta_zp(ppu_update_flag);
    jsr_task(0xA093, func_FF21);
l_A096:
    iny();
    iny();
    cpy_imm(0x04);
    if (bne_back()) goto l_A061;
    return rts();
}
ENTRY(func_805F_b7, func_805F_b7_body, 0);
RESUME(func_805F_b7_body, 0xA096);
