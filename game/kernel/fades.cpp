// Palette fades with frame waits and the background fade step ($C74C-$C7DC).
// Palette fades. palette_base holds the full-brightness palette; a fade step rewrites
// palette_buffer from it minus a level (a multiple of $10), any result with bit 7 set
// becoming $0F (black), and asks the NMI to upload it. $C74C/$C752 run a whole fade of
// four steps, waiting four frames after each; $C798 is one step of the background-only
// fade that the stage loop runs once per frame.
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kBlack = 0x0F;
}  // namespace

// $C74C: fade in (levels $30, $20, $10, $00). $C755 takes the first level in A and the
// step in X. Each step waits tmp_0e frames; the fade ends after the step whose next
// level is $50 or has bit 7 set.
BODY(func_C74C_body) {
    switch (entry) {
    case 3: goto l_C755;
    case 4: goto l_C75F;
    case 2: goto l_C772;
    case 5: goto l_C774;
    case 6: goto l_C77E;
    case 1: goto l_C78F;
    case 0xC785: goto l_C785;
    default: break;
    }
    lda_imm(0x30);
    ldx_imm(0xF0);
    if (bne()) goto l_C755;
    lda_imm(0x10);
    tax();
l_C755:
    sta_zp(tmp_0f);
    stx_zp(tmp_0d);
    lda_imm(4);
    sta_zp(tmp_0e);
l_C75D:
    ldy_imm(0x1F);
l_C75F:
    lda_absy(palette_base);
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C75F;
    ldy_imm(0x1F);
l_C76A:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(tmp_0f);
    if (bpl()) goto l_C774;
l_C772:
    lda_imm(kBlack);
l_C774:
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C76A;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
l_C77E:
    // The frame count rides on the 6502 stack across each one-frame yield.
    ldx_zp(tmp_0e);
l_C780:
    txa();
    pha();
    jsr_task(0xC782, func_FF21);
l_C785:
    pla();
    tax();
    dex();
    if (bne_back()) goto l_C780;
    lda_zp(tmp_0f);
    clc();
    adc_zp(tmp_0d);
l_C78F:
    sta_zp(tmp_0f);
    if (bmi()) goto l_C797;
    cmp_imm(0x50);
    if (bne_back()) goto l_C75D;
l_C797:
    return rts();
}
ENTRY(func_C74C, func_C74C_body, 0);
ENTRY(func_C755, func_C74C_body, 3);
ENTRY(func_C75F, func_C74C_body, 4);
ENTRY(func_C772, func_C74C_body, 2);
ENTRY(func_C774, func_C74C_body, 5);
ENTRY(func_C77E, func_C74C_body, 6);
ENTRY(func_C78F, func_C74C_body, 1);
RESUME(func_C74C_body, 0xC785);

// $C752: fade out (levels $10, $20, $30, $40), 16 frames, ending with every entry $0F.
ROUTINE(func_C752) {
    lda_imm(0x10);
    tax();
    sta_zp(tmp_0f);
    stx_zp(tmp_0d);
    lda_imm(4);
    sta_zp(tmp_0e);
l_C75D:
    ldy_imm(0x1F);
l_C75F:
    lda_absy(palette_base);
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C75F;
    ldy_imm(0x1F);
l_C76A:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(tmp_0f);
    if (bpl()) goto l_C774;
    lda_imm(kBlack);
l_C774:
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C76A;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_zp(tmp_0e);
l_C780:
    txa();
    pha();
    jsr_task(0xC782, func_FF21);
    pla();
    tax();
    dex();
    if (bne_back()) goto l_C780;
    lda_zp(tmp_0f);
    clc();
    adc_zp(tmp_0d);
    sta_zp(tmp_0f);
    if (bmi()) goto l_C797;
    cmp_imm(0x50);
    if (bne_back()) goto l_C75D;
l_C797:
    return rts();
}

// $C75D: the step loop with the caller's level (tmp_0f), step (tmp_0d) and frames (tmp_0e).
ROUTINE(func_C75D) {
l_C75D:
    ldy_imm(0x1F);
l_C75F:
    lda_absy(palette_base);
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C75F;
    ldy_imm(0x1F);
l_C76A:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(tmp_0f);
    if (bpl()) goto l_C774;
    lda_imm(kBlack);
l_C774:
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C76A;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_zp(tmp_0e);
l_C780:
    txa();
    pha();
    jsr_task(0xC782, func_FF21);
    pla();
    tax();
    dex();
    if (bne_back()) goto l_C780;
    lda_zp(tmp_0f);
    clc();
    adc_zp(tmp_0d);
    sta_zp(tmp_0f);
    if (bmi()) goto l_C797;
    cmp_imm(0x50);
    if (bne_back()) goto l_C75D;
l_C797:
    return rts();
}

// $C76A: the darkening pass from entry Y down, then the rest of the step; the next step
// goes on in $C75D.
ROUTINE(func_C76A) {
l_C76A:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(tmp_0f);
    if (bpl()) goto l_C774;
    lda_imm(kBlack);
l_C774:
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C76A;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_zp(tmp_0e);
l_C780:
    txa();
    pha();
    jsr_task(0xC782, func_FF21);
    pla();
    tax();
    dex();
    if (bne_back()) goto l_C780;
    lda_zp(tmp_0f);
    clc();
    adc_zp(tmp_0d);
    sta_zp(tmp_0f);
    if (bmi()) goto l_C797;
    cmp_imm(0x50);
    if (bne_back()) return tail(func_C75D);
l_C797:
    return rts();
}

// $C797: the RTS that ends the fades.
ROUTINE(func_C797) {
    return rts();
}

// $C798: one step of the background fade, every fourth frame while fade_active is set.
// Only the four background palettes are darkened. A fade in ends once level $00 has been
// shown (the drifting sprites are dropped); a fade out ends once level $40 has been shown
// (zp_71 counts up to load them). Leaves Y = $FF after a step.
BODY(func_C798_body) {
    switch (entry) {
    case 7: goto l_C7A4;
    case 8: goto l_C7AF;
    case 6: goto l_C7B9;
    case 5: goto l_C7C3;
    case 3: goto l_C7C4;
    case 1: goto l_C7C6;
    case 2: goto l_C7C8;
    case 4: goto l_C7CE;
    case 9: goto l_C7D4;
    case 10: goto l_C7D8;
    case 11: goto l_C7DC;
    default: break;
    }
    lda_zp(fade_active);
    if (beq()) goto l_C7DC;
    lda_zp(frame_counter);
    and_imm(3);
    if (bne()) goto l_C7DC;
    ldy_imm(0x1F);
l_C7A4:
    lda_absy(palette_base);
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C7A4;
    ldy_imm(0x0F);
l_C7AF:
    lda_absy(palette_buffer);
    sec();
    sbc_zp(fade_level);
    if (bpl()) goto l_C7B9;
    lda_imm(kBlack);
l_C7B9:
    sta_absy(palette_buffer);
    dey();
    if (bpl_back()) goto l_C7AF;
    sty_zp(palette_upload_flag);
    lda_zp(fade_level);
l_C7C3:
    clc();
l_C7C4:
    adc_zp(fade_delta);
l_C7C6:
    sta_zp(fade_level);
l_C7C8:
    cmp_imm(0xF0);
    if (beq()) goto l_C7D4;
    cmp_imm(0x50);
l_C7CE:
    if (bne()) goto l_C7DC;
    inc_zp(zp_71);
    if (bne()) goto l_C7D8;
l_C7D4:
    lda_imm(0);
    sta_zp(zp_72);
l_C7D8:
    lda_imm(0);
    sta_zp(fade_active);
l_C7DC:
    return rts();
}
ENTRY(func_C798, func_C798_body, 0);
ENTRY(func_C7A4, func_C798_body, 7);
ENTRY(func_C7AF, func_C798_body, 8);
ENTRY(func_C7B9, func_C798_body, 6);
ENTRY(func_C7C3, func_C798_body, 5);
ENTRY(func_C7C4, func_C798_body, 3);
ENTRY(func_C7C6, func_C798_body, 1);
ENTRY(func_C7C8, func_C798_body, 2);
ENTRY(func_C7CE, func_C798_body, 4);

// $C7D4: end a background fade in: zp_72 := 0, fade_active := 0.
ROUTINE(func_C7D4) {
    lda_imm(0);
    sta_zp(zp_72);
    lda_imm(0);
    sta_zp(fade_active);
    return rts();
}

// $C7D8: end a background fade: fade_active := 0.
ROUTINE(func_C7D8) {
    lda_imm(0);
    sta_zp(fade_active);
    return rts();
}

// $C7DC: the RTS that ends the background step.
ROUTINE(func_C7DC) {
    return rts();
}
