// Weapon sub-screen window (8 KB bank 2, run at $A000 with prg_r7 = 2; names $80E6-$850D):
// the window that rises over a stage for the weapon menu and the weapon award. Opening step
// by step with its row records, labels, meters and counters, the sub-screen frame, the
// window sprites, the redraw of one meter, and the closing that loads the chosen weapon.
//
// The bank runs $2000 above its names: a routine's name carries its run address - $2000,
// and the labels and JSR sites below are those name-space addresses.
//
// ROM data read through the bus with the bank at $A000:
//   $A569  meter row address (high, low) per cursor 0-5
//   $A575  offset of each opening step's record list in $A57D
//   $A57D  opening record lists (RLE data: bit 7 = run of (low bits + 1) copies of the next byte)
//   $A5D8 / $A5E4  first / second label tile per weapon
//   $A5F0  meter segment tile for 0-4 units
//   $A624  sprite colours while the window is open ($A625-$A633 are read)
//   $A634  sprite CHR bank ($EB) per weapon
//   $A641  the player's three colours per weapon, 4 bytes a weapon
//   $A670  eight sprites of the energy-tank entry (y offset, tile, attributes, x)
//   $A690 / $A6AE  low / high bytes of the entry picture lists, 2 x weapon + phase
#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t meter_row_addresses = 0xA569;
constexpr uint16_t window_step_offsets = 0xA575;
constexpr uint16_t window_step_records = 0xA57D;
constexpr uint16_t weapon_label_tiles_a = 0xA5D8;
constexpr uint16_t weapon_label_tiles_b = 0xA5E4;
constexpr uint16_t meter_segment_tiles = 0xA5F0;
constexpr uint16_t window_sprite_palette = 0xA624;
constexpr uint16_t weapon_chr_table = 0xA634;
constexpr uint16_t weapon_palette_table = 0xA641;
constexpr uint16_t refill_icon_sprites = 0xA670;
constexpr uint16_t entry_picture_lo = 0xA690;
constexpr uint16_t entry_picture_hi = 0xA6AE;

constexpr uint8_t kSoundOpen = 0x1A;
constexpr uint8_t kSoundMeterUnit = 0x1C;
constexpr uint8_t kLineClosed = 0xE8;
constexpr uint8_t kLineOpen = 0xB0;
constexpr uint8_t kWindowSpriteBank = 0x74;
constexpr uint8_t kBlankTile = 0x25;
constexpr uint8_t kPlayerStateAfterWindow = 4;
constexpr uint8_t kAnimAfterWindow = 0x13;
}  // namespace

// $A0E6: lower the window 4 lines a frame to $E8, pull the four pushed sprite banks, load the
// graphics and colours of `weapon`, put the player in state 4 with animation $13; the RTS
// returns to the caller of the menu or award entry.
BODY(func_80E6_b1_body) {
    switch (entry) { case 0x80F4: goto l_80F4; default: break; }
l_80E6:
    lda_zp(menu_split_line);
    cmp_imm(kLineClosed);
    if (beq()) goto l_80F9;
    clc();
    adc_imm(4);
    sta_zp(menu_split_line);
    if (!jsr(0x80F1, func_82EA_b1)) return;
l_80F4:
    dec_zp(frame_counter);  // closing frames leave the counter as it was
    jmp_label();
    goto l_80E6;
l_80F9:
    // A cursor of 6-8 left by the selection effect becomes 1, 3, 5 again.
    lda_zp(menu_cursor);
    cmp_imm(6);
    if (bcc()) goto l_8106;
    sbc_imm(6);
    asl_a();
    ora_imm(1);
    sta_zp(menu_cursor);
l_8106:
    pla();
    sta_zp(chr_bank_shadow + 5);
    pla();
    sta_zp(chr_bank_shadow + 4);
    pla();
    sta_zp(chr_bank_shadow + 3);
    pla();
    sta_zp(chr_bank_shadow + 2);
    ldx_zp(weapon);
    lda_absx(weapon_chr_table);
    sta_zp(chr_bank_shadow + 3);
    lda_imm(0);
    sta_zp(menu_split);
    lda_zp(screen_mode);
    cmp_imm(1);
    if (bne()) goto l_8125;
    dec_zp(screen_mode);
l_8125:
    ldx_imm(0x0F);
l_8127:
    lda_absx(palette_base + 0x10);
    sta_absx(palette_buffer + 0x10);
    dex();
    if (bne_back()) goto l_8127;
    lda_zp(weapon);
    asl_a();
    asl_a();
    tax();
    ldy_imm(0);
l_8137:
    lda_absx(weapon_palette_table);
    sta_absy(palette_buffer + 0x11);
    sta_absy(palette_base + 0x11);
    inx();
    iny();
    cpy_imm(3);
    if (bne_back()) goto l_8137;
    lda_imm(3);
    sta_zp(palette_upload_flag);
    lda_imm(kPlayerStateAfterWindow);
    sta_zp(player_state);
    ldx_imm(0);
    lda_imm(kAnimAfterWindow);
    if (!jsr(0x8152, func_F835)) return;
    inc_abs(obj_anim_frame);
    return jmp(func_FF3C);
}
ENTRY(func_80E6_b1, func_80E6_b1_body, 0);
RESUME(func_80E6_b1_body, 0x80F4);

// $A18E: open the window: sound $1A, hide every sprite, raise screen_mode 0 to 1, then the
// opening loop; returns with the window open (menu_split = 8, menu_split_line = $B0).
// $A1AA: one pass of the opening loop and on: draw step menu_split (0-7) into the update
// buffer, give the window its sprite banks and colours once, one sub-screen frame, raise the
// window 4 lines; returns when menu_split_line is exactly $B0.
BODY(func_818E_b1_body) {
    switch (entry) {
    case 1: goto l_81AA;
    case 0x8242: goto l_8242;
    default: break;
    }
    lda_imm(kSoundOpen);
    if (!jsr(0x8190, func_F89A)) return;
    // With menu_split non-zero the OAM preparation hides every sprite from oam_index on.
    lda_zp(menu_split);
    pha();
    inc_zp(menu_split);
    lda_imm(4);
    sta_zp(oam_index);
    if (!jsr(0x819C, func_C5E9)) return;
    pla();
    sta_zp(menu_split);
    lda_zp(screen_mode);
    if (bne()) goto l_81AA;
    lda_imm(1);
    sta_zp(screen_mode);
l_81AA:
    ldy_zp(menu_split);
    cpy_imm(8);
    if (bcs()) goto l_8217;
    ldx_absy(window_step_offsets);
    ldy_imm(0);
l_81B5:
    // Record header: the address high byte takes the window's name-table bits; a byte
    // with bit 7 set is the end mark and is stored as such.
    lda_zp(menu_nt_hi);
    and_imm(0x0C);
    ora_absx(window_step_records);
    sta_absy(ppu_update_buffer);
    if (bmi()) goto l_81F7;
    inx();
    iny();
    lda_absx(window_step_records);
    sta_absy(ppu_update_buffer);
    inx();
    iny();
    lda_absx(window_step_records);
    sta_absy(ppu_update_buffer);
    sta_zp(tmp_00);  // data bytes left - 1
    inx();
    iny();
l_81D5:
    // A data byte is stored once; bit 7 makes a run of (low bits + 1) copies of the next byte.
    lda_imm(0);
    sta_zp(tmp_01);
    lda_absx(window_step_records);
    if (bpl()) goto l_81E6;
    and_imm(0x7F);
    sta_zp(tmp_01);
    inx();
    lda_absx(window_step_records);
l_81E6:
    inx();
l_81E7:
    sta_absy(ppu_update_buffer);
    iny();
    dec_zp(tmp_00);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_81E7;
    lda_zp(tmp_00);
    if (bpl_back()) goto l_81D5;
    if (bmi_back()) goto l_81B5;
l_81F7:
    if (!jsr(0x81F7, func_8251_b1)) return;
    lda_zp(screen_mode);
    cmp_imm(0x0B);
    if (bne()) goto l_8213;
    // Mode $0B: only the first record is sent, one name table up and three rows higher.
    lda_imm(0x20);
    sta_abs(ppu_update_buffer);
    lda_abs(ppu_update_buffer + 1);
    sec();
    sbc_imm(0xC0);
    sta_abs(ppu_update_buffer + 1);
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 0x23);
l_8213:
    inc_zp(ppu_update_flag);
    inc_zp(menu_split);
l_8217:
    lda_zp(chr_bank_shadow + 2);
    cmp_imm(kWindowSpriteBank);
    if (beq()) goto l_823F;
    lda_imm(kWindowSpriteBank);
    sta_zp(chr_bank_shadow + 2);
    lda_imm(0x0B);
    sta_zp(chr_bank_shadow + 3);
    lda_imm(0x12);
    sta_zp(chr_bank_shadow + 4);
    lda_imm(0x1C);
    sta_zp(chr_bank_shadow + 5);
    ldx_imm(0x0F);
l_822F:
    lda_absx(window_sprite_palette);
    sta_absx(palette_buffer + 0x10);
    dex();
    if (bne_back()) goto l_822F;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    if (!jsr(0x823C, func_FF3C)) return;
l_823F:
    if (!jsr(0x823F, func_82EA_b1)) return;
l_8242:
    lda_zp(menu_split_line);
    cmp_imm(kLineOpen);
    if (beq()) goto l_8250;
    sec();
    sbc_imm(4);
    sta_zp(menu_split_line);
    jmp_label();
    goto l_81AA;
l_8250:
    return rts();
}
ENTRY(func_818E_b1, func_818E_b1_body, 0);
ENTRY(func_81AA_b1, func_818E_b1_body, 1);
RESUME(func_818E_b1_body, 0x8242);

// $A251: fill the records of opening step menu_split: on steps 1, 3 and 5 the labels and
// meters of the row's two owned entries; on step 2 the lives counter, on step 5 the tanks
// counter (blank on page 6).
ROUTINE(func_8251_b1) {
    lda_zp(menu_split);
    cmp_imm(6);
    if (bcs()) goto l_82AA;
    lsr_a();
    if (bcc()) goto l_82AA;
    lda_zp(menu_split);
    clc();
    adc_zp(menu_page);
    and_imm(0xFE);
    sta_zp(tmp_02);  // weapon of the entry being drawn
    ldx_imm(0x08);
l_8265:
    ldy_zp(tmp_02);
    lda_absy(weapon_energy);
    if (bpl()) goto l_82A1;  // not owned: the table's bytes stay
    and_imm(0x7F);
    sta_zp(tmp_00);  // units
    lda_absy(weapon_label_tiles_a);
    sta_absx(ppu_update_buffer);
    lda_absy(weapon_label_tiles_b);
    sta_absx(ppu_update_buffer + 1);
    inx();
    inx();
    lda_imm(7);
    sta_zp(tmp_01);  // segments left
l_8282:
    // Each segment takes up to 4 of the units left.
    lda_zp(tmp_00);
    cmp_imm(4);
    if (bcc()) goto l_8290;
    sbc_imm(4);
    sta_zp(tmp_00);
    ldy_imm(4);
    if (bne()) goto l_8296;
l_8290:
    ldy_zp(tmp_00);
    lda_imm(0);
    sta_zp(tmp_00);
l_8296:
    lda_absy(meter_segment_tiles);
    sta_absx(ppu_update_buffer);
    inx();
    dec_zp(tmp_01);
    if (bne_back()) goto l_8282;
l_82A1:
    ldx_imm(0x13);
    inc_zp(tmp_02);
    lda_zp(tmp_02);
    lsr_a();
    if (bcs_back()) goto l_8265;  // the right entry has the odd weapon number
l_82AA:
    lda_zp(menu_split);
    cmp_imm(2);
    if (bne()) goto l_82B5;
    lda_zp(lives);
    jmp_label();
    goto l_82BB;
l_82B5:
    cmp_imm(5);
    if (bne()) goto l_82D9;
    lda_zp(energy_tanks);
l_82BB:
    ldx_zp(menu_page);
    if (bne()) goto l_82CE;
    pha();
    and_imm(0x0F);
    sta_abs(ppu_update_buffer + 0x21);
    pla();
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    sta_abs(ppu_update_buffer + 0x20);
    return rts();
l_82CE:
    lda_imm(kBlankTile);
    sta_abs(ppu_update_buffer + 0x1F);
    sta_abs(ppu_update_buffer + 0x20);
    sta_abs(ppu_update_buffer + 0x21);
l_82D9:
    return rts();
}

// $A2EA: one sub-screen frame: raster line latch, OAM preparation, window sprites, one frame
// wait with frame_busy = 0, frame_counter + 1.
BODY(func_82EA_b1_body) {
    switch (entry) { case 0x8307: goto l_8307; default: break; }
    lda_zp(screen_mode);
    cmp_imm(1);
    if (beq()) goto l_82F6;
    // Over a screen with a raster split of its own, the higher of the two lines.
    lda_zp(irq_scanline);
    cmp_zp(menu_split_line);
    if (bcc()) goto l_82F8;
l_82F6:
    lda_zp(menu_split_line);
l_82F8:
    sta_zp(irq_line_latch);
    if (!jsr(0x82FA, func_C5E9)) return;
    if (!jsr(0x82FD, func_830C_b1)) return;
    lda_imm(0);
    sta_zp(frame_busy);
    jsr_task(0x8304, func_FF21);
l_8307:
    inc_zp(frame_busy);
    inc_zp(frame_counter);
    return rts();
}
ENTRY(func_82EA_b1, func_82EA_b1_body, 0);
RESUME(func_82EA_b1_body, 0x8307);

// $A30C: window sprites: on page 0 the eight energy-tank sprites (4-7 blinking while the
// cursor is on the tank entry), then the picture of the weapon under the cursor from OAM
// entry 8 on (none for weapon 0, the icon or the tank entry). Each sprite sits its y offset
// below menu_split_line and is left hidden when that passes $EF.
ROUTINE(func_830C_b1) {
    lda_zp(menu_page);
    if (bne()) goto l_8346;
    ldx_imm(0x1C);
    ldy_zp(menu_cursor);
    iny();
    if (bne()) goto l_831F;  // not the tank entry ($FF)
    lda_zp(frame_counter);
    and_imm(0x08);
    if (beq()) goto l_831F;
    ldx_imm(0x0C);
l_831F:
    lda_absx(refill_icon_sprites);
    clc();
    adc_zp(menu_split_line);
    if (bcs()) goto l_8340;
    cmp_imm(0xF0);
    if (bcs()) goto l_8340;
    sta_absx(oam_buffer);
    lda_absx(refill_icon_sprites + 1);
    sta_absx(oam_buffer + 1);
    lda_absx(refill_icon_sprites + 2);
    sta_absx(oam_buffer + 2);
    lda_absx(refill_icon_sprites + 3);
    sta_absx(oam_buffer + 3);
l_8340:
    dex();
    dex();
    dex();
    dex();
    if (bpl_back()) goto l_831F;
l_8346:
    lda_zp(menu_cursor);
    if (bmi()) goto l_8397;
    clc();
    adc_zp(menu_page);
    if (beq()) goto l_8397;
    asl_a();
    tay();
    lda_zp(frame_counter);
    and_imm(0x08);
    if (beq()) goto l_8358;
    iny();
l_8358:
    lda_absy(entry_picture_lo);
    sta_zp(tmp_00);
    lda_absy(entry_picture_hi);
    sta_zp(tmp_01);
    ldy_imm(0);
    ldx_imm(0x20);
l_8366:
    lda_indy(tmp_00);
    if (bmi()) goto l_8397;
    clc();
    adc_zp(menu_split_line);
    if (bcs()) goto l_838A;
    cmp_imm(0xF0);
    if (bcs()) goto l_838A;
    sta_absx(oam_buffer);
    iny();
    lda_indy(tmp_00);
    sta_absx(oam_buffer + 1);
    iny();
    lda_indy(tmp_00);
    sta_absx(oam_buffer + 2);
    iny();
    lda_indy(tmp_00);
    sta_absx(oam_buffer + 3);
    if (bcc()) goto l_838D;  // always: the carry is still clear from the test
l_838A:
    // Off the picture: the sprite's entry stays hidden, the next sprite takes the next one.
    iny();
    iny();
    iny();
l_838D:
    iny();
    inx();
    inx();
    inx();
    inx();
    if (beq()) goto l_8397;
    tya();
    if (bne_back()) goto l_8366;
l_8397:
    return rts();
}

// $A50D: X = weapon, menu_cursor = position 0-5: sound $1C and one record that redraws the
// weapon's 7-segment meter at that position; ppu_update_flag = $FF.
ROUTINE(func_850D_b1) {
    lda_imm(kSoundMeterUnit);
    if (!jsr(0x850F, func_F89A)) return;
    lda_zp(menu_cursor);
    asl_a();
    tay();
    lda_zp(menu_nt_hi);
    and_imm(0x0C);
    ora_absy(meter_row_addresses);
    sta_abs(ppu_update_buffer);
    lda_absy(meter_row_addresses + 1);
    sta_abs(ppu_update_buffer + 1);
    lda_imm(6);
    sta_abs(ppu_update_buffer + 2);
    lda_zpx(weapon_energy);
    and_imm(0x1F);
    sta_zp(tmp_00);  // units
    // Seven tiles from $0783: X runs from $F9 up to 0.
    ldx_imm(0xF9);
l_8533:
    lda_zp(tmp_00);
    cmp_imm(4);
    if (bcs()) goto l_853E;
    tay();
    lda_imm(0);
    if (beq()) goto l_8542;
l_853E:
    sbc_imm(4);
    ldy_imm(4);
l_8542:
    sta_zp(tmp_00);
    lda_absy(meter_segment_tiles);
    sta_absx(ppu_update_buffer + 3 - 0xF9);
    inx();
    if (bne_back()) goto l_8533;
    lda_zp(screen_mode);
    cmp_imm(0x0B);
    if (bne()) goto l_8560;
    lda_imm(0x20);
    sta_abs(ppu_update_buffer);
    lda_abs(ppu_update_buffer + 1);
    sbc_imm(0xC0);  // the carry is set by the equal compare
    sta_abs(ppu_update_buffer + 1);
l_8560:
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 0x0A);
    sta_zp(ppu_update_flag);
    return rts();
}
