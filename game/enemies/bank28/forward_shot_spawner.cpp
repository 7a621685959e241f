// Forward shot spawner (8 KB bank 28, $8C80-$8CCE): one shot object (type $2D) launched
// ahead of the object in slot X, 6 px above it, at 3.20 px/frame in the parent's direction.
// The two 16-bit x offsets of shot_x_offset_table ($8CCF-$8CD2) follow its RTS.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t shot_x_offset_table = 0x8CCF;  // (low, high) pairs by obj_dir AND 2
}

// $8C80: shot ahead of slot X into the highest free slot of 31..16 (none: nothing written).
// X kept; Y = the shot's slot (15 when none); tmp_00 = the shot's slot. $8CCE: its RTS.
BODY(func_8C80_b14_body) {
    switch (entry) { case 1: goto l_8CCE; default: break; }
    if (!jsr(0x8C80, func_FC53)) return;
    if (bcs()) goto l_8CCE;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(shot_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(shot_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x06);
    sta_absy(obj_y);
    lda_imm(0x33);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x03);
    sta_absy(obj_xspeed);
    lda_imm(0x28);
    if (!jsr(0x8CBC, func_F846)) return;
    lda_imm(0x2D);
    sta_absy(obj_type);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
l_8CCE:
    return rts();
}
ENTRY(func_8C80_b14, func_8C80_b14_body, 0);
ENTRY(func_8CCE_b14, func_8C80_b14_body, 1);
