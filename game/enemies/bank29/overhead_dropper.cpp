// Overhead dropper (8 KB bank 29, $A66B-$A697 and $A6BD-$A730): travels with wall collision;
// the first time it passes within 8 px of the player it stops, plays animation $33 through
// and releases a child 16 px above itself, then speeds on at 4 px per frame. Once a wall has
// stopped it, it sinks 0.5 px per frame for good.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t child_x_offset_table = 0xA731;  // 16-bit x offsets by obj_dir AND 2
}  // namespace

// $A66B: state 0: sink speed $00:$80 and state 1, then in the same frame ($A67D) a state with
// bit 1 clear travels along obj_dir bit 0 with wall probe set $14 (right) or $15 ($A693,
// left) into the tail at $A698. $A6BD: the drop state: once animation $33 has run through,
// animation $32, x speed $04:$00, back to travelling, and one child (type $29 from a parent
// of type $28, $A726; else $45) ahead by child_x_offset_table and $10 lines above, with
// animation $34, 0 hit points and hit attributes $C0 ($A72B). $A730: the RTS. X kept.
BODY(func_A66B_b14_body) {
    switch (entry) {
    case 1: goto l_A67D;
    case 2: goto l_A693;
    case 3: goto l_A6BD;
    case 4: goto l_A726;
    case 5: goto l_A72B;
    case 6: goto l_A730;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A67D;
    sta_absx(obj_yspeed);  // A = 0 here
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    inc_absx(obj_flags);
l_A67D:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A6BD;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A693;
    ldy_imm(0x14);
    if (!jsr(0xA68D, func_F580)) return;
    return jmp(func_A698_b14);
l_A693:
    ldy_imm(0x15);
    if (!jsr(0xA695, func_F5C4)) return;
    return tail(func_A698_b14);  // layout: 37 bytes, runs on into $A698; its code up to $A6BC
l_A6BD:
    lda_absx(obj_anim);
    cmp_imm(0x33);
    if (bne()) goto l_A730;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_A730;
    lda_imm(0x32);
    if (!jsr(0xA6CE, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_xspeed);
    dec_absx(obj_flags);
    if (!jsr(0xA6DE, func_FC53)) return;
    if (bcs()) goto l_A730;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(child_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x10);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x34);
    if (!jsr(0xA715, func_F846)) return;
    lda_absx(obj_type);
    cmp_imm(0x28);
    if (beq()) goto l_A726;
    lda_imm(0x45);
    sta_absy(obj_type);
    if (bne()) goto l_A72B;  // A = $45: always taken
l_A726:
    lda_imm(0x29);
    sta_absy(obj_type);
l_A72B:
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
l_A730:
    return rts();
}
ENTRY(func_A66B_b14, func_A66B_b14_body, 0);
ENTRY(func_A67D_b14, func_A66B_b14_body, 1);
ENTRY(func_A693_b14, func_A66B_b14_body, 2);
ENTRY(func_A6BD_b14, func_A66B_b14_body, 3);
ENTRY(func_A726_b14, func_A66B_b14_body, 4);
ENTRY(func_A72B_b14, func_A66B_b14_body, 5);
ENTRY(func_A730_b14, func_A66B_b14_body, 6);
