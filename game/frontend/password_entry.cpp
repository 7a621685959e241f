// Password entry screen (8 KB bank 3 at $A000, prg_r7 = 3, $A593-$A6F6): the player places
// marks of two kinds on a 6 x 6 grid with a cursor, then hands the grid to the password check
// at $A765. The cursor lives on a button row (kind 0, kind 1, end) or on the grid. Its code is
// one segment of bank 3's shared body; the position and sprite tables follow at $A6F7.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// ROM tables of bank 3.
constexpr uint16_t kCursorDy = 0xA6F7;      // 4: Y offset of cursor sprite 1 + k
constexpr uint16_t kCursorDx = 0xA6FB;      // 4: X offset of cursor sprite 1 + k
constexpr uint16_t kFixedSprites = 0xA6FF;  // 24: OAM bytes of sprites 1-6 at entry
constexpr uint16_t kPositionX = 0xA717;     // 39: X of position 0-38 (cells, then buttons)
constexpr uint16_t kPositionY = 0xA73E;     // 39: Y of position 0-38

// oam_buffer: sprites 1-4 are the cursor, sprite 7 + c the mark of cell c.
constexpr uint16_t kCursorSprites = oam_buffer + 4;
constexpr uint16_t kMarkSprites = oam_buffer + 0x1C;

// Button positions on the row under the grid (tmp_10 with tmp_11 = 0).
constexpr uint8_t kKind0Button = 0x24;
constexpr uint8_t kKind1Button = 0x25;
constexpr uint8_t kEndButton = 0x26;
}  // namespace

// $A593-$A6F6 entered at `at`: the screen's set-up, its two loops and their subroutines.
SEGMENT(password_entry_segment, 0xA593) {
    switch (at) {
    case 0xA593: goto l_A593;
    case 0xA599: goto l_A599;
    case 0xA5A5: goto l_A5A5;
    case 0xA5C3: goto l_A5C3;
    case 0xA5DD: goto l_A5DD;
    case 0xA5E2: goto l_A5E2;
    case 0xA5F0: goto l_A5F0;
    case 0xA5F2: goto l_A5F2;
    case 0xA603: goto l_A603;
    case 0xA60C: goto l_A60C;
    case 0xA61C: goto l_A61C;
    case 0xA62D: goto l_A62D;
    case 0xA64D: goto l_A64D;
    case 0xA66D: goto l_A66D;
    case 0xA681: goto l_A681;
    case 0xA695: goto l_A695;
    case 0xA6AF: goto l_A6AF;
    case 0xA6C7: goto l_A6C7;
    case 0xA6CF: goto l_A6CF;
    case 0xA6E6: goto l_A6E6;
    case 0xA6E7: goto l_A6E7;
    case 0xA6F6: goto l_A6F6;
    case 0xA5FC: goto l_A5FC;
    case 0xA67A: goto l_A67A;
    default: return segment_miss(at);
    }
l_A593:
    // Entry: an empty grid (all 48 bytes), the cursor on the kind-0 button.
    lda_imm(0x00);
    sta_zp(tmp_11);
    ldx_imm(0x2F);
l_A599:
    sta_absx(password_grid);
    dex();
    if (bpl_back()) goto l_A599;
    lda_imm(kKind0Button);
    sta_zp(tmp_10);
    // Sprites 1-6 from their ROM pictures, the last sprite first.
    ldx_imm(0x14);
l_A5A5:
    lda_absx(kFixedSprites);
    sta_absx(kCursorSprites);
    lda_absx(kFixedSprites + 1);
    sta_absx(kCursorSprites + 1);
    lda_absx(kFixedSprites + 2);
    sta_absx(kCursorSprites + 2);
    lda_absx(kFixedSprites + 3);
    sta_absx(kCursorSprites + 3);
    dex();
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_A5A5;
l_A5C3:
    // Button row, one pass a frame: A first, then Left/Right, then Up/Down.
    lda_zp(joy1_pressed);
    if (bmi()) goto l_A603;
    and_imm(0x03);
    if (bne()) goto l_A5E2;
    lda_zp(joy1_pressed);
    and_imm(0x0C);
    if (beq()) goto l_A5F2;
    // Up/Down: end button <-> kind-0 button; from the kind-1 button to the end button.
    lda_zp(tmp_10);
    cmp_imm(kEndButton);
    if (beq()) goto l_A5DB;
    lda_imm(kEndButton);
    if (bne()) goto l_A5DD;
l_A5DB:
    lda_imm(kKind0Button);
l_A5DD:
    sta_zp(tmp_10);
    jmp_label();
    goto l_A5F2;
l_A5E2:
    // Left/Right: swap the two kind buttons; the end button stays.
    lda_zp(tmp_10);
    cmp_imm(kEndButton);
    if (beq()) goto l_A5F2;
    lda_imm(kKind0Button);
    cmp_zp(tmp_10);
    if (bne()) goto l_A5F0;
    lda_imm(kKind1Button);
l_A5F0:
    sta_zp(tmp_10);
l_A5F2:
    if (!jsr(0xA5F2, func_A681_b1)) return;
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0xA5F9, func_FF21);
l_A5FC:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    jmp_label();
    goto l_A5C3;
l_A603:
    // A on the row: the end button hands the grid to the check; a kind button selects the
    // kind and puts the cursor on cell 0, where this frame's direction already moves it.
    lda_zp(tmp_10);
    cmp_imm(kEndButton);
    if (bne()) goto l_A60C;
    return jmp(func_A765_b1);
l_A60C:
    ldx_zp(tmp_10);
    lda_imm(0x00);
    sta_zp(tmp_10);
    sta_zp(tmp_11);
    txa();
    and_imm(0x01);
    sta_zp(tmp_13);
    jmp_label();
    goto l_A66D;
l_A61C:
    // Grid, one pass a frame. B: back to the kind-0 button (the kind stays selected), and
    // the button row runs at once on the same buttons.
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_A62D;
    lda_imm(kKind0Button);
    sta_zp(tmp_10);
    lda_imm(0x00);
    sta_zp(tmp_11);
    jmp_label();
    goto l_A5C3;
l_A62D:
    // A: a marked cell is erased whatever its kind, an empty one marked with the kind.
    lda_zp(joy1_pressed);
    if (bpl()) goto l_A66D;
    lda_zp(tmp_10);
    clc();
    adc_zp(tmp_11);
    tay();
    asl_a();
    asl_a();
    tax();
    lda_absy(password_grid);
    and_imm(0x80);
    if (beq()) goto l_A64D;
    lda_imm(0xF8);
    sta_absx(kMarkSprites);
    lda_imm(0x00);
    sta_absy(password_grid);
    if (beq()) goto l_A66D;
l_A64D:
    // Y = cell, X = 4 x cell: the cell's byte and its mark sprite.
    lda_imm(0xF0);
    ora_zp(tmp_13);
    sta_absy(password_grid);
    lda_absy(kPositionY);
    sta_absx(kMarkSprites);
    lda_zp(tmp_13);
    clc();
    adc_imm(0xE4);
    sta_absx(kMarkSprites + 1);
    lda_imm(0x00);
    sta_absx(kMarkSprites + 2);
    lda_absy(kPositionX);
    sta_absx(kMarkSprites + 3);
l_A66D:
    if (!jsr(0xA66D, func_A6AF_b1)) return;
    if (!jsr(0xA670, func_A681_b1)) return;
    lda_imm(0x00);
    sta_zp(frame_busy);
    jsr_task(0xA677, func_FF21);
l_A67A:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    jmp_label();
    goto l_A61C;
l_A681:
    // Cursor sprites 1-4 around position tmp_10 + tmp_11.
    lda_zp(tmp_10);
    clc();
    adc_zp(tmp_11);
    tay();
    lda_absy(kPositionX);
    sta_zp(tmp_00);
    lda_absy(kPositionY);
    sta_zp(tmp_01);
    ldx_imm(0x03);
    ldy_imm(0x0C);
l_A695:
    lda_zp(tmp_00);
    clc();
    adc_absx(kCursorDx);
    sta_absy(kCursorSprites + 3);
    lda_zp(tmp_01);
    clc();
    adc_absx(kCursorDy);
    sta_absy(kCursorSprites);
    dey();
    dey();
    dey();
    dey();
    dex();
    if (bpl_back()) goto l_A695;
    return rts();
l_A6AF:
    // Right: column + 1, 6 -> 0; else Left: column - 1, -1 -> 5.
    lda_zp(joy1_pressed);
    lsr_a();
    if (bcc()) goto l_A6C4;
    lda_zp(tmp_10);
    clc();
    adc_imm(0x01);
    cmp_imm(0x06);
    if (bne()) goto l_A6BF;
    lda_imm(0x00);
l_A6BF:
    sta_zp(tmp_10);
    jmp_label();
    goto l_A6CF;
l_A6C4:
    lsr_a();
    if (bcc()) goto l_A6CF;
l_A6C7:
    dec_zp(tmp_10);
    if (bpl()) goto l_A6CF;
    lda_imm(0x05);
    sta_zp(tmp_10);
l_A6CF:
    // Down (at $A6E7): row + 6, $1F and up -> 0; else Up: row - 6, below 0 -> $1E.
    lda_zp(joy1_pressed);
    and_imm(0x04);
    if (bne()) goto l_A6E7;
    lda_zp(joy1_pressed);
    and_imm(0x08);
    if (beq()) goto l_A6E6;
    lda_zp(tmp_11);
    sec();
    sbc_imm(0x06);
    if (bcs()) goto l_A6E4;
    lda_imm(0x1E);
l_A6E4:
    sta_zp(tmp_11);
l_A6E6:
    return rts();
l_A6E7:
    lda_zp(tmp_11);
    clc();
    adc_imm(0x06);
    sta_zp(tmp_11);
    cmp_imm(0x1F);
    if (bcc()) goto l_A6F6;
    lda_imm(0x00);
    sta_zp(tmp_11);
l_A6F6:
    return rts();
}

// $A593: the screen: empty grid, sprites 1-6 set, cursor on the kind-0 button, then the
// button-row loop. Never returns; leaves only by the jump to the check at $A765.
ROUTINE(func_A593_b1) {
    password_entry_segment(0xA593);  // layout: 0 bytes (the segment runs the code)
}
// $A5C3: button-row loop, one pass a frame on joy1_pressed. Never returns.
ROUTINE(func_A5C3_b1) {
    password_entry_segment(0xA5C3);  // layout: 0 bytes (the segment runs the code)
}
// $A5DD: tmp_10 := A (the new button), then the frame step at $A5F2. Never returns.
ROUTINE(func_A5DD_b1) {
    password_entry_segment(0xA5DD);  // layout: 0 bytes (the segment runs the code)
}
// $A5F2: draw the cursor, one frame (frame_busy 0 across the wait, frame_counter + 1), back
// to the button-row loop. Never returns.
ROUTINE(func_A5F2_b1) {
    password_entry_segment(0xA5F2);  // layout: 0 bytes (the segment runs the code)
}
// $A61C: grid loop, one pass a frame on joy1_pressed. Never returns.
ROUTINE(func_A61C_b1) {
    password_entry_segment(0xA61C);  // layout: 0 bytes (the segment runs the code)
}
// $A681: cursor sprites 1-4 at position tmp_10 + tmp_11 (offsets $A6FB/$A6F7 from the
// position's $A717/$A73E). A, X, Y, tmp_00 and tmp_01 clobbered.
ROUTINE(func_A681_b1) {
    password_entry_segment(0xA681);  // layout: 0 bytes (the segment runs the code)
}
// $A6AF: move the grid cursor by joy1_pressed: column tmp_10 (Right before Left, wrapping
// 0-5) and row tmp_11 (Down before Up, wrapping 0-$1E in steps of 6). A clobbered.
ROUTINE(func_A6AF_b1) {
    password_entry_segment(0xA6AF);  // layout: 0 bytes (the segment runs the code)
}
// $A6E6: RTS (the end of the cursor move's Up step).
ROUTINE(func_A6E6_b1) {
    password_entry_segment(0xA6E6);  // layout: 0 bytes (the segment runs the code)
}
// $A6F6: RTS (the end of the cursor move's Down step).
ROUTINE(func_A6F6_b1) {
    password_entry_segment(0xA6F6);  // layout: 0 bytes (the segment runs the code)
}

// Labels of bank 3's body inside the screen (the same code entered at that instruction).
ENTRY(func_A599_b1, func_A020_b1_body, 56);  // grid clear loop, A = fill
ENTRY(func_A5A5_b1, func_A020_b1_body, 57);  // sprite copy loop, X = offset of the sprite
ENTRY(func_A5E2_b1, func_A020_b1_body, 59);  // Left/Right on the button row
ENTRY(func_A5F0_b1, func_A020_b1_body, 60);  // tmp_10 := A, frame step
ENTRY(func_A603_b1, func_A020_b1_body, 61);  // A pressed on the button row
ENTRY(func_A60C_b1, func_A020_b1_body, 62);  // a kind button chosen
ENTRY(func_A62D_b1, func_A020_b1_body, 63);  // A on the grid
ENTRY(func_A64D_b1, func_A020_b1_body, 64);  // mark cell Y (X = 4 x Y)
ENTRY(func_A66D_b1, func_A020_b1_body, 65);  // move, draw, frame step of the grid loop
ENTRY(func_A695_b1, func_A020_b1_body, 66);  // cursor sprite loop, X = k, Y = 4k
ENTRY(func_A6C7_b1, func_A020_b1_body, 67);  // column - 1, -1 -> 5, then the rows
ENTRY(func_A6CF_b1, func_A020_b1_body, 68);  // the row step of the cursor move
ENTRY(func_A6E7_b1, func_A020_b1_body, 70);  // row + 6, $1F and up -> 0
