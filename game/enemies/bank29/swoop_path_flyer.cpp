// Swooping flyer with a six-segment path (8 KB bank 29, $A498-$A560 and $A5BC-$A5FD, path and
// speed tables $A56E-$A5BB): flies at its spawn speed until the player is under 64 px away,
// then follows six 13-frame path segments dropping a child every 27 or 17 frames, then
// climbs away for good.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t swoop_path_table = 0xA56E;    // speed-pair number by segment 0-5
constexpr uint16_t swoop_yspeed_table = 0xA57C;  // 16 (fraction, whole) pairs, signed
constexpr uint16_t swoop_xspeed_table = 0xA59C;  // 16 (fraction, whole) pairs, signed
constexpr uint16_t child_x_offset_table = 0xA731;  // 16-bit x offsets by obj_dir AND 2

// Entry labels of the two bodies, by selector.
constexpr uint16_t kA498Labels[6] = {0xA498, 0xA4A9, 0xA4AC, 0xA4BA, 0xA4C4, 0xA4E6};
constexpr uint16_t kA503Labels[9] = {0xA503, 0xA515, 0xA51A, 0xA53E, 0xA541,
                                     0xA557, 0xA559, 0xA55D, 0xA560};
}  // namespace

// $A5BC: one child (type $26, animation $81, hit attributes $93, 0 hit points) into a free
// slot 31..16, $10 lines below the parent and ahead of it by child_x_offset_table (16-bit,
// by obj_dir AND 2); none free: nothing. $A5C9: from the x sum on, with tmp_00 = the child
// and Y = the offset index. $A5FD: the RTS. X kept; tmp_00 = the child.
BODY(func_A5BC_b14_body) {
    switch (entry) { case 1: goto l_A5C9; case 2: goto l_A5FD; default: break; }
    if (!jsr(0xA5BC, func_FC53)) return;
    if (bcs()) goto l_A5FD;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
l_A5C9:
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
    clc();
    adc_imm(0x10);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_imm(0x81);
    if (!jsr(0xA5F0, func_F846)) return;
    lda_imm(0x26);
    sta_absy(obj_type);
    lda_imm(0x93);
    sta_absy(obj_hit_attr);
l_A5FD:
    return rts();
}
ENTRY(func_A5BC_b14, func_A5BC_b14_body, 0);
ENTRY(func_A5C9_b14, func_A5BC_b14_body, 1);
ENTRY(func_A5FD_b14, func_A5BC_b14_body, 2);

namespace {

// The flyer's frame from `at` on.
// $A498: state 0, the approach: a move along obj_dir bit 0 by the spawn speed ($A4AC: left),
// then the distance test at $A4AF ($A4A9 is its JMP). $A4BA: a state with bit 1 set climbs
// ($A561). $A4C4: the path: when obj_work_a is 0 the next segment's speeds from the tables
// ($A4E6 stores the x speed's whole part), a negative x speed taken as its magnitude;
// $A503: the segment count, the sixth segment gives the climb state; $A515: 13 frames.
// $A51A: one segment frame: obj_y_sub:obj_y += the signed y speed (no screen change), a move
// along obj_dir bit 1 ($A53E: left). $A541: the fire timer: at 0 a child, then 16 frames
// after the second child, else 26 ($A557; $A559 stores A); $A55D counts it. $A560: returns.
// X kept.
template <uint16_t kStart>
void swoop_code(uint16_t at) {
    switch (at) {
    case 0xA498: goto l_A498;
    case 0xA4A9: goto l_A4A9;
    case 0xA4AC: goto l_A4AC;
    case 0xA4BA: goto l_A4BA;
    case 0xA4C4: goto l_A4C4;
    case 0xA4E6: goto l_A4E6;
    case 0xA503: goto l_A503;
    case 0xA515: goto l_A515;
    case 0xA51A: goto l_A51A;
    case 0xA53E: goto l_A53E;
    case 0xA541: goto l_A541;
    case 0xA557: goto l_A557;
    case 0xA559: goto l_A559;
    case 0xA55D: goto l_A55D;
    case 0xA560: goto l_A560;
    default: break;
    }
l_A498:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A4BA;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A4AC;
    if (!jsr(0xA4A6, func_F71D)) return;
l_A4A9:
    return jmp(func_A4AF_b14);
l_A4AC:
    if (!jsr(0xA4AC, func_F73B)) return;
    return tail(func_A4AF_b14);  // layout: 11 bytes, runs on into $A4AF; its code up to $A4B9
l_A4BA:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (beq()) goto l_A4C4;
    return jmp(func_A561_b14);
l_A4C4:
    lda_absx(obj_work_a);
    if (bne()) goto l_A51A;
    ldy_absx(obj_work_b);
    lda_absy(swoop_path_table);
    asl_a();
    tay();
    lda_absy(swoop_yspeed_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(swoop_yspeed_table + 1);
    sta_absx(obj_yspeed);
    lda_absy(swoop_xspeed_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(swoop_xspeed_table + 1);
l_A4E6:
    sta_absx(obj_xspeed);
    lda_absx(obj_xspeed);
    if (bpl()) goto l_A503;
    lda_absx(obj_xspeed_sub);
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
    eor_imm(0xFF);
    adc_imm(0x00);
    sta_absx(obj_xspeed);
l_A503:
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(0x06);
    if (bne()) goto l_A515;
    lda_absx(obj_flags);
    adc_imm(0x00);  // the equal compare left C set: obj_flags + 1
    sta_absx(obj_flags);
l_A515:
    lda_imm(0x0D);
    sta_absx(obj_work_a);
l_A51A:
    dec_absx(obj_work_a);
    lda_absx(obj_y_sub);
    clc();
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_dir);
    lsr_a();
    and_imm(0x01);
    if (bne()) goto l_A53E;
    if (!jsr(0xA538, func_F71D)) return;
    jmp_label();
    goto l_A541;
l_A53E:
    if (!jsr(0xA53E, func_F73B)) return;
l_A541:
    lda_absx(obj_work_d);
    if (bne()) goto l_A55D;
    if (!jsr(0xA546, func_A5BC_b14)) return;
    inc_absx(obj_work_c);
    lda_absx(obj_work_c);
    cmp_imm(0x02);
    if (bne()) goto l_A557;
    lda_imm(0x10);
    if (bne()) goto l_A559;
l_A557:
    lda_imm(0x1A);
l_A559:
    sta_absx(obj_work_d);
    return rts();
l_A55D:
    dec_absx(obj_work_d);
l_A560:
    return rts();
}

}  // namespace

// $A498: swooping flyer's frame; the second body $A503 enters the same code at the segment
// count.
BODY(func_A498_b14_body) { swoop_code<0xA498>(label_of(kA498Labels, 6, entry)); }
ENTRY(func_A498_b14, func_A498_b14_body, 0);
ENTRY(func_A4A9_b14, func_A498_b14_body, 1);
ENTRY(func_A4AC_b14, func_A498_b14_body, 2);
ENTRY(func_A4BA_b14, func_A498_b14_body, 3);
ENTRY(func_A4C4_b14, func_A498_b14_body, 4);
ENTRY(func_A4E6_b14, func_A498_b14_body, 5);
BODY(func_A503_b14_body) { swoop_code<0xA503>(label_of(kA503Labels, 9, entry)); }
ENTRY(func_A503_b14, func_A503_b14_body, 0);
ENTRY(func_A515_b14, func_A503_b14_body, 1);
ENTRY(func_A51A_b14, func_A503_b14_body, 2);
ENTRY(func_A53E_b14, func_A503_b14_body, 3);
ENTRY(func_A541_b14, func_A503_b14_body, 4);
ENTRY(func_A557_b14, func_A503_b14_body, 5);
ENTRY(func_A559_b14, func_A503_b14_body, 6);
ENTRY(func_A55D_b14, func_A503_b14_body, 7);
ENTRY(func_A560_b14, func_A503_b14_body, 8);
