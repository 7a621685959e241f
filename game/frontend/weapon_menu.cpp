// Weapon menu, the pause screen of a stage (8 KB bank 2 with prg_r7 = 2, run at $A003-$A0D9
// and $A398-$A50A, named $2000 lower): button loop, cursor rules with auto-repeat, label
// redraw, energy-tank refill, page switch and weapon selection over the weapon window.
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// ROM tables of the bank, at their run addresses.
constexpr uint16_t weapon_label_tiles_first = 0xA5D8;   // weapon 0-11: first label tile
constexpr uint16_t weapon_label_tiles_second = 0xA5E4;  // weapon 0-11: second label tile
constexpr uint16_t label_record_list = 0xA5F5;          // 8 records of 5 bytes, then $FF
constexpr uint16_t label_data_offsets = 0xA61E;         // cursor 0-5: buffer offset of its label

// Buffer bytes of the page-switch icon's two tile rows (records 6 and 7).
constexpr uint16_t icon_row_1 = 0x07A1;
constexpr uint16_t icon_row_2 = 0x07A6;
constexpr uint8_t kBlankTile = 0x25;
constexpr uint8_t kCursorSound = 0x1B;
constexpr uint8_t kFullLife = 0x9C;
constexpr uint8_t kWindowClosedLine = 0xE8;
}  // namespace

// $A003: menu entry from the stage loop: push the four sprite banks (the closing pulls them),
// put background palette 0 back to full brightness, open the window and run the loop.
// $A01A: open the window, then the loop. $A01D: loop head, dispatching A, B and Start.
// $A023: loop tail: cursor movement and one sub-screen frame. $A038: page switch.
// $A078: energy-tank refill loop. Leaves only through the window closing after a selection.
BODY(func_8003_b1_body) {
    switch (entry) {
    case 1: goto l_801A;
    case 2: goto l_801D;
    case 3: goto l_8023;
    case 4: goto l_8038;
    case 5: goto l_8078;
    case 0x801D: goto l_801D;
    case 0x8029: goto l_8029;
    case 0x8046: goto l_8046;
    case 0x8098: goto l_8098;
    case 0x80C5: goto l_80C5;
    case 0x80D1: goto l_80D1;
    default: break;
    }
    lda_zp(chr_bank_shadow + 2);
    pha();
    lda_zp(chr_bank_shadow + 3);
    pha();
    lda_zp(chr_bank_shadow + 4);
    pha();
    lda_zp(chr_bank_shadow + 5);
    pha();
    ldx_imm(3);
l_8011:
    lda_absx(palette_base);
    sta_absx(palette_buffer);
    dex();
    if (bpl_back()) goto l_8011;
l_801A:
    if (!jsr(0x801A, func_818E_b1)) return;
l_801D:
    lda_zp(joy1_pressed);
    and_imm(0xD0);  // A, B, Start
    if (bne()) goto l_802C;
l_8023:
    if (!jsr(0x8023, func_8398_b1)) return;
    if (!jsr(0x8026, func_82EA_b1)) return;
l_8029:
    jmp_label();
    goto l_801D;
l_802C:
    // B switches pages, also together with A or Start.
    and_imm(0x40);
    if (bne()) goto l_8038;
    lda_zp(menu_cursor);
    if (bpl()) goto l_809B;
    cmp_imm(0xFF);
    if (beq()) goto l_805A;
    // The page-switch icon ($80): lower the window, turn the page, open it again.
l_8038:
    lda_zp(menu_split_line);
    cmp_imm(kWindowClosedLine);
    if (beq()) goto l_8049;
    clc();
    adc_imm(4);
    sta_zp(menu_split_line);
    if (!jsr(0x8043, func_82EA_b1)) return;
l_8046:
    jmp_label();
    goto l_8038;
l_8049:
    lda_zp(menu_page);
    eor_imm(6);
    sta_zp(menu_page);
    lda_imm(0);
    sta_zp(menu_split);
    lda_imm(0x80);
    sta_zp(menu_cursor);
    jmp_label();
    goto l_801A;
l_805A:
    // Energy-tank entry: only on page 0 and with a tank left; the tank is taken before
    // the life is looked at, so a full life uses one too.
    lda_zp(menu_page);
    if (bne_back()) goto l_8023;
    lda_imm(0);
    sta_zp(frame_counter);
    lda_zp(energy_tanks);
    if (beq_back()) goto l_8023;
    sec();
    sbc_imm(1);
    sta_zp(energy_tanks);
    and_imm(0x0F);
    cmp_imm(0x0F);  // BCD borrow out of the units digit
    if (bne()) goto l_8078;
    lda_zp(energy_tanks);
    sec();
    sbc_imm(6);
    sta_zp(energy_tanks);
l_8078:
    // One life unit every 4 frames until full, then back to the loop.
    lda_imm(0);
    sta_zp(menu_cursor);
    lda_zp(weapon_energy);
    cmp_imm(kFullLife);
    if (beq_back()) goto l_8023;
    lda_zp(frame_counter);
    and_imm(3);
    if (bne()) goto l_8095;
    inc_zp(weapon_energy);
    lda_zp(menu_cursor);
    pha();
    ldx_imm(0);
    if (!jsr(0x808F, func_850D_b1)) return;
    pla();
    sta_zp(menu_cursor);
l_8095:
    if (!jsr(0x8095, func_82EA_b1)) return;
l_8098:
    jmp_label();
    goto l_8078;
l_809B:
    // Selection of entry 0-5 (no ownership test).
    lda_zp(menu_cursor);
    clc();
    adc_zp(menu_page);
    cmp_zp(weapon);
    if (beq()) goto l_80A8;
    ldx_imm(0);
    stx_zp(weapon_use_count);
l_80A8:
    sta_zp(weapon);
    tax();
    if (beq()) goto l_80AF;
    ora_imm(0x80);
l_80AF:
    sta_zp(meter_slots);
    lda_zp(menu_page);
    if (bne()) goto l_80D7;
    lda_zp(menu_cursor);
    lsr_a();
    if (bcc()) goto l_80D7;
    // Weapons 1, 3, 5: the window shows pictures 6-8 for 15 frames, then holds the last
    // one for 30 frames in which nothing is committed.
    adc_imm(5);
    sta_zp(menu_cursor);
    lda_imm(0);
    sta_zp(frame_counter);
l_80C2:
    if (!jsr(0x80C2, func_82EA_b1)) return;
l_80C5:
    lda_zp(frame_counter);
    cmp_imm(0x0F);
    if (bne_back()) goto l_80C2;
    lda_imm(0x1E);
l_80CD:
    pha();
    jsr_task(0x80CE, func_FF21);
l_80D1:
    pla();
    sec();
    sbc_imm(1);
    if (bne_back()) goto l_80CD;
l_80D7:
    return jmp(func_80E6_b1);
}
ENTRY(func_8003_b1, func_8003_b1_body, 0);
ENTRY(func_801A_b1, func_8003_b1_body, 1);
ENTRY(func_801D_b1, func_8003_b1_body, 2);
ENTRY(func_8023_b1, func_8003_b1_body, 3);
ENTRY(func_8038_b1, func_8003_b1_body, 4);
ENTRY(func_8078_b1, func_8003_b1_body, 5);
RESUME(func_8003_b1_body, 0x801D);
RESUME(func_8003_b1_body, 0x8029);
RESUME(func_8003_b1_body, 0x8046);
RESUME(func_8003_b1_body, 0x8098);
RESUME(func_8003_b1_body, 0x80C5);
RESUME(func_8003_b1_body, 0x80D1);

// $A398: cursor movement: push menu_cursor, move it by the held direction (first frame, then
// every 16 frames), then the label redraw, which pulls it. $A3A5: the jump to that redraw.
// An Up or Down search on a page with no owned entry gives up after trying all six entries
// and leaves the cursor where it was.
BODY(func_8398_b1_body) {
    switch (entry) {
    case 1: goto l_83A5;
    default: break;
    }
    lda_zp(menu_cursor);
    pha();
    lda_zp(joy1_held);
    and_imm(0x0F);
    if (bne()) goto l_83A8;
    lda_imm(0xF0);
    sta_zp(hold_repeat_timer);
l_83A5:
    return jmp(func_8477_b1);
l_83A8:
    lda_zp(hold_repeat_timer);
    clc();
    adc_imm(0x10);
    sta_zp(hold_repeat_timer);
    if (bne_back()) goto l_83A5;
    lda_zp(joy1_held);
    lsr_a();
    if (bcs()) goto l_83E1;
    lsr_a();
    if (bcc()) goto l_8410;
    // Left: from the tank entry to entry 1; off the left column onto the icon.
l_83B9:
    lda_zp(menu_cursor);
    if (bpl()) goto l_83C7;
    cmp_imm(0x80);
    if (beq_back()) goto l_83A5;
    lda_imm(1);
    sta_zp(menu_cursor);
    if (bne()) goto l_83D4;
l_83C7:
    dec_zp(menu_cursor);
    lda_zp(menu_cursor);
    lsr_a();
    if (bcc()) goto l_83D4;
    lda_imm(0x80);
    sta_zp(menu_cursor);
    if (bne_back()) goto l_83A5;
l_83D4:
    lda_zp(menu_cursor);
    clc();
    adc_zp(menu_page);
    tax();
    lda_zpx(weapon_energy);
    if (bmi_back()) goto l_83A5;
    jmp_label();
    goto l_83B9;
    // Right: from the tank entry to entry 0; off page 0's right column onto the tank
    // entry; on page 6 never past the right column.
l_83E1:
    lda_zp(menu_cursor);
    if (bpl()) goto l_83EF;
    cmp_imm(0xFF);
    if (bne_back()) goto l_83A5;
    lda_imm(0);
    sta_zp(menu_cursor);
    if (beq()) goto l_8403;
l_83EF:
    ldx_zp(menu_page);
    if (beq()) goto l_83F6;
    lsr_a();
    if (bcs_back()) goto l_83A5;
l_83F6:
    inc_zp(menu_cursor);
    lda_zp(menu_cursor);
    lsr_a();
    if (bcs()) goto l_8403;
    lda_imm(0xFF);
    sta_zp(menu_cursor);
    if (bne_back()) goto l_83A5;
l_8403:
    lda_zp(menu_cursor);
    clc();
    adc_zp(menu_page);
    tax();
    lda_zpx(weapon_energy);
    if (bmi_back()) goto l_83A5;
    jmp_label();
    goto l_83E1;
    // Up and Down only from entries 0-5; Y bounds the search to six tries.
l_8410:
    bit_zp(menu_cursor);
    if (bmi_back()) goto l_83A5;
    ldy_imm(6);
    and_imm(0x02);
    if (beq()) goto l_843E;
    // Up: 0 goes to 5 and searches on downwards; 1 goes to 4; else two back.
l_841A:
    lda_zp(menu_cursor);
    if (bne()) goto l_8424;
    lda_imm(5);
    sta_zp(menu_cursor);
    if (bne()) goto l_8455;
l_8424:
    cmp_imm(1);
    if (bne()) goto l_842C;
    lda_imm(4);
    if (bne()) goto l_842F;
l_842C:
    sec();
    sbc_imm(2);
l_842F:
    sta_zp(menu_cursor);
    clc();
    adc_zp(menu_page);
    tax();
    lda_zpx(weapon_energy);
    if (bmi()) goto l_8466;
    dey();
    if (bne_back()) goto l_841A;
    if (beq()) goto l_8460;
    // Down: 4 goes to 1, 5 to 0, else two on.
l_843E:
    lda_zp(menu_cursor);
    cmp_imm(4);
    if (bne()) goto l_8448;
    lda_imm(1);
    if (bne()) goto l_8453;
l_8448:
    cmp_imm(5);
    if (bne()) goto l_8450;
    lda_imm(0);
    if (beq()) goto l_8453;
l_8450:
    clc();
    adc_imm(2);
l_8453:
    sta_zp(menu_cursor);
l_8455:
    clc();
    adc_zp(menu_page);
    tax();
    lda_zpx(weapon_energy);
    if (bmi()) goto l_8466;
    dey();
    if (bne_back()) goto l_843E;
l_8460:
    // No owned entry on the page: put back the cursor saved on the stack.
    tsx();
    lda_absx(0x0101);
    sta_zp(menu_cursor);
l_8466:
    return jmp(func_8477_b1);
}
ENTRY(func_8398_b1, func_8398_b1_body, 0);
ENTRY(func_83A5_b1, func_8398_b1_body, 1);

// $A477: pull the cursor saved by $A398 (sound $1B when it moved), build the label list in
// ppu_update_buffer with the owned weapons' labels, blank the entry under the cursor in
// frames with frame_counter bit 3 set, move the list in screen mode $0B, and ask the NMI
// to send it. Returns from the $A398 call.
ROUTINE(func_8477_b1) {
    pla();
    cmp_zp(menu_cursor);
    if (beq()) goto l_8481;
    lda_imm(kCursorSound);
    if (!jsr(0x847E, func_F89A)) return;
l_8481:
    ldx_imm(0);
l_8483:
    lda_zp(menu_nt_hi);
    and_imm(0x2C);
    ora_absx(label_record_list);
    sta_absx(ppu_update_buffer);
    cmp_imm(0xFF);
    if (beq()) goto l_84A0;
    ldy_imm(4);
l_8493:
    inx();
    lda_absx(label_record_list);
    sta_absx(ppu_update_buffer);
    dey();
    if (bne_back()) goto l_8493;
    inx();
    if (bne_back()) goto l_8483;
l_84A0:
    // Owned weapons of the page show their own two label tiles.
    ldy_zp(menu_page);
    ldx_imm(3);
l_84A4:
    lda_absy(weapon_energy);
    if (bpl()) goto l_84B5;
    lda_absy(weapon_label_tiles_first);
    sta_absx(ppu_update_buffer);
    lda_absy(weapon_label_tiles_second);
    sta_absx(ppu_update_buffer + 1);
l_84B5:
    txa();
    clc();
    adc_imm(5);
    tax();
    iny();
    cpx_imm(3 + 6 * 5);
    if (bne_back()) goto l_84A4;
    lda_zp(frame_counter);
    and_imm(0x08);
    if (beq()) goto l_84E9;
    lda_zp(menu_cursor);
    if (bmi()) goto l_84D7;
    tay();
    ldx_absy(label_data_offsets);
    lda_imm(kBlankTile);
    sta_absx(ppu_update_buffer);
    sta_absx(ppu_update_buffer + 1);
    if (bne()) goto l_84E9;
l_84D7:
    // The icon blinks; the tank entry blinks by its sprites instead.
    cmp_imm(0xFF);
    if (beq()) goto l_84E9;
    lda_imm(kBlankTile);
    sta_abs(icon_row_1);
    sta_abs(icon_row_1 + 1);
    sta_abs(icon_row_2);
    sta_abs(icon_row_2 + 1);
l_84E9:
    lda_zp(screen_mode);
    cmp_imm(0x0B);
    if (bne()) goto l_8508;
    ldx_imm(0);
l_84F1:
    lda_imm(0x20);
    sta_absx(ppu_update_buffer);
    lda_absx(ppu_update_buffer + 1);
    sec();
    sbc_imm(0xC0);
    sta_absx(ppu_update_buffer + 1);
    txa();
    clc();
    adc_imm(5);
    tax();
    cpx_imm(8 * 5);
    if (bne_back()) goto l_84F1;
l_8508:
    inc_zp(ppu_update_flag);
    return rts();
}
