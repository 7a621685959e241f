// Palette cycler, the stage hook $800F (8 KB bank 9, run at $8000: $8518-$858D).
// Up to four palette-cycle entries each step a three-colour group of the palette through
// the colour sets of their descriptor, holding every step H + 1 frames; the colours go to
// palette_buffer and palette_base alike, so a later fade starts from the current step.
// layout: runs at $8000
//
// ROM data of bank 9 read through the bus (the bank mapped at $8000):
//   $8600 + id            descriptor offset d of descriptor id
//   $860E + d             L (last step), H (hold), p (palette index), colour set per step
//   $858E + 3c            the three colours of colour set c
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

// $8518: unless menu or fade: steps active entries 3..0; upload flag := its bit 0 + steps begun.
BODY(func_A518_b4_body) {
    switch (entry) {
    default: break;
    }
    lda_zp(zp_72);
    ora_zp(fade_active);
    if (bne()) goto l_853E;
    lda_imm(0x03);
    sta_zp(tmp_10);
    lda_zp(palette_upload_flag);
    and_imm(0x01);
    sta_zp(tmp_11);
    lda_imm(0x00);
    sta_zp(palette_upload_flag);
l_852C:
    ldx_zp(tmp_10);
    lda_absx(palette_cycle_on);
    if (bpl()) goto l_8536;
    if (!jsr(0x8533, func_A53F_b4)) return;
l_8536:
    dec_zp(tmp_10);
    if (bpl_back()) goto l_852C;
    lda_zp(tmp_11);
    sta_zp(palette_upload_flag);
l_853E:
    return rts();
}
ENTRY(func_A518_b4, func_A518_b4_body, 0);

// $853F: a frame of entry X; after its hold the next step's colours to p..p+2, tmp_11 + 1.
ROUTINE(func_A53F_b4) {
    ldy_absx(palette_cycle_id);
    lda_absy(palette_cycle_descriptors);
    tay();
    lda_absx(palette_cycle_timer);
    inc_absx(palette_cycle_timer);
    cmp_absy(palette_cycle_descriptor + 1);
    if (bne()) goto l_858C;
    lda_imm(0x00);
    sta_absx(palette_cycle_timer);
    lda_absx(palette_cycle_step);
    inc_absx(palette_cycle_step);
    cmp_absy(palette_cycle_descriptor);
    if (bne()) goto l_8566;
    lda_imm(0x00);
    sta_absx(palette_cycle_step);
l_8566:
    tya();
    clc();
    adc_absx(palette_cycle_step);
    ldx_absy(palette_cycle_descriptor + 2);
    tay();
    // Colour offset 2c + c: the doubling's carry (bit 7 of c) enters the addition.
    lda_absy(palette_cycle_descriptor + 3);
    asl_a();
    adc_absy(palette_cycle_descriptor + 3);
    tay();
    lda_imm(0x03);
    sta_zp(tmp_00);
l_857B:
    lda_absy(palette_cycle_colours);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    iny();
    inx();
    dec_zp(tmp_00);
    if (bne_back()) goto l_857B;
    inc_zp(tmp_11);
l_858C:
    return rts();
}
