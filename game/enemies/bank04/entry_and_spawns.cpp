// Bank 4's entry table and shared routines (8 KB bank 4, run at $A000-$A014, $A0A6,
// $A0F5-$A13B, $A2FC, $A377-$A381, $A387-$A44C, $A503, $A5E3-$A632, $A84A-$A886): the
// seven entry JMPs, the child spawns with the front offset table ($A13A), the row spawner
// with its x table ($A449), the frame-1 hold and the single-RTS ends other code branches to.
// layout: runs at $A000
#include "game/enemies/bank04/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t child_x_offset_table = 0xA13A;  // by obj_dir AND 1: left, right
constexpr uint16_t child_row_x_table = 0xA449;     // obj_x of row children 0-3
}  // namespace

// The entry table: one JMP per behaviour, through the dispatcher at its run address.
// $A000: ground boss ($A030).
ROUTINE(func_8000_b2) { return jmp_addr(0xA030); }
// $A003: state-table spawner ($A250).
ROUTINE(func_8003_b2) { return jmp_addr(0xA250); }
// $A006: patrolling hopper ($A49A).
ROUTINE(func_8006_b2) { return jmp_addr(0xA49A); }
// $A009: jumping dropper ($A6E5).
ROUTINE(func_8009_b2) { return jmp_addr(0xA6E5); }
// $A00C: aiming flyer ($A13C).
ROUTINE(func_800C_b2) { return jmp_addr(0xA13C); }
// $A00F: rising object ($A44D).
ROUTINE(func_800F_b2) { return jmp_addr(0xA44D); }
// $A012: swaying faller ($A465).
ROUTINE(func_8012_b2) { return jmp_addr(0xA465); }

// $A0A6: the RTS that closes the ground boss's ground step.
ROUTINE(func_80A6_b2) { return rts(); }

// $A0F5: type $A4 shot in front of X (x + offset by obj_dir AND 1, no screen carry), 8 px
// per frame, animation $58, hit attributes $8B; no free slot: nothing. X kept, Y = child.
ROUTINE(func_80F5_b2) {
    if (!jsr(0xA0F5, func_FC53)) return;
    if (bcs()) goto l_A139;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x01);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    ldy_zp(tmp_00);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x08);
    sta_absy(obj_xspeed);
    lda_imm(0x58);
    if (!jsr(0xA12C, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0xA4);
    sta_absy(obj_type);
l_A139:
    return rts();
}

// $A2FC: the RTS in front of the state-table walker handler.
ROUTINE(func_82FC_b2) { return rts(); }

// $A377: hold the animation on frame 1 (obj_anim_frame 1, obj_anim_timer 0 with its blink
// bit); A = 0. X kept. Runs on into its RTS at $A381.
ROUTINE(func_8377_b2) {
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return tail(func_8381_b2);
}

// $A381: the RTS that ends the frame-1 hold.
ROUTINE(func_8381_b2) { return rts(); }

// $A387: child in slot Y (found by the caller): type $A9 on the parent, facing as it,
// 4 px per frame, tag $80 in obj_spawn_id, animation $1B, hit attributes $AD. X kept.
ROUTINE(func_8387_b2) {
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x80);
    sta_absy(obj_spawn_id);
    lda_imm(0xA9);
    sta_absy(obj_type);
    lda_imm(0x1B);
    if (!jsr(0xA3B3, func_F846)) return;
    lda_imm(0xAD);
    sta_absy(obj_hit_attr);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    return rts();
}

// $A3C1: type $A5 child on the parent, facing as it, y speed $04:$00, animation $12, hit
// attributes $8B; no free slot: nothing. X kept, Y = child. Runs on into its RTS at $A3FA.
ROUTINE(func_83C1_b2) {
    if (!jsr(0xA3C1, func_FC53)) return;
    if (bcs()) return tail(func_83FA_b2);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x12);
    if (!jsr(0xA3E8, func_F846)) return;
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0xA5);
    sta_absy(obj_type);
    return tail(func_83FA_b2);
}

// $A3FA: the RTS that ends the spawn at the parent; the row spawner's exit too.
ROUTINE(func_83FA_b2) { return rts(); }

// $A3F8 (selector 0, entered by no routine): the bytes there, the operand of the store in
// front and the RTS, read as JSR $6003. $A3FB: row spawner: type $A6 children number
// tmp_00 to 3, one per free slot, at row $20 and x from child_row_x_table, moving left
// and down at $01:$62; stops when no slot is free. $A40D: the child's obj_y store with A
// and Y as the caller leaves them. X kept.
BODY(func_83F8_b2_body) {
    switch (entry) {
    case 1: goto l_A3FB;
    case 2: goto l_A40D;
    default: break;
    }
    if (!jsr_addr(0xA3F8, 0x6003)) return;
l_A3FB:
    if (!jsr(0xA3FB, func_FC53)) return;
    if (bcs_back()) return tail(func_83FA_b2);
    lda_imm(0x02);
    sta_absy(obj_dir);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_imm(0x20);
l_A40D:
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x12);
    if (!jsr(0xA417, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x62);
    sta_absy(obj_xspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    sta_absy(obj_yspeed);
    lda_imm(0xA6);
    sta_absy(obj_type);
    stx_zp(tmp_01);
    ldx_zp(tmp_00);
    lda_absx(child_row_x_table);
    sta_absy(obj_x);
    ldx_zp(tmp_01);
    inc_zp(tmp_00);
    lda_zp(tmp_00);
    cmp_imm(0x04);
    if (bcc_back()) goto l_A3FB;
    return rts();
}
ENTRY(func_83FB_b2, func_83F8_b2_body, 1);
ENTRY(func_840D_b2, func_83F8_b2_body, 2);

// $A503: the RTS after the patrolling hopper's first hop.
ROUTINE(func_8503_b2) { return rts(); }

// $A5E3: one type $A7 child in front of X (tag $80, animation $0B, hit attributes $80),
// unless some slot 31..16 still carries the tag $80 (in use or not) or none is free.
// $A5F8: from the obj_dir copy on (Y = tmp_00 = child); $A60D: from the obj_x_screen copy
// on (Y = child). X kept.
BODY(func_85E3_b2_body) {
    switch (entry) {
    case 1: goto l_A5F8;
    case 2: goto l_A60D;
    default: break;
    }
    ldy_imm(0x1F);
l_A5E5:
    lda_absy(obj_spawn_id);
    cmp_imm(0x80);
    if (beq()) goto l_A632;
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_A5E5;
    if (!jsr(0xA5F1, func_FC53)) return;
    if (bcs()) goto l_A632;
    sty_zp(tmp_00);
l_A5F8:
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x01);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    ldy_zp(tmp_00);
    sta_absy(obj_x);
l_A60D:
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x80);
    sta_absy(obj_spawn_id);
    lda_imm(0x0B);
    if (!jsr(0xA625, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(0xA7);
    sta_absy(obj_type);
l_A632:
    return rts();
}
ENTRY(func_85E3_b2, func_85E3_b2_body, 0);
ENTRY(func_85F8_b2, func_85E3_b2_body, 1);
ENTRY(func_860D_b2, func_85E3_b2_body, 2);

// $A84A: type $A8 child in front of X (x + offset by obj_dir AND 1, no screen carry),
// animation $0E, hit attributes $80, speeds left as they were; no free slot: nothing.
// X kept, Y = child.
ROUTINE(func_884A_b2) {
    if (!jsr(0xA84A, func_FC53)) return;
    if (bcs()) goto l_A886;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x01);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    ldy_zp(tmp_00);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x0E);
    if (!jsr(0xA879, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(0xA8);
    sta_absy(obj_type);
l_A886:
    return rts();
}
