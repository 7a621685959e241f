// Dive bomber (8 KB bank 28, $99C3-$9ABA): waits for the player within 96 px, takes off,
// rises 73 px from the player's height, crosses over, drops three type-$0F children, hovers,
// sinks to the player's height and flies off; its child tables follow at $9AAC.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t drop_xspeed_sub = 0x9AAC;  // drop_child_tables, by child 2, 1, 0
constexpr uint16_t drop_xspeed = 0x9AAF;
constexpr uint16_t drop_yspeed_sub = 0x9AB2;
constexpr uint16_t drop_yspeed = 0x9AB5;
constexpr uint16_t drop_dir = 0x9AB8;
}  // namespace

// $99C3: by state: 3 flies off along obj_dir ($9776); 0 and others ($99D7) face the player,
// then rising (animation $1F, $9A0E) 2 px a frame until 73 px from the player's height
// (state 1); else on frame 5 ($99FB) the take-off speed $02:$00 and animation $1F; on frame
// 0 the wait holds the frame ($9A18) while the player is 97 px or more away, else hit $C3
// and frame 1. $9A1E: state 1 crosses along obj_dir ($9A2D right) until the player is
// behind, then the drop ($9A4F): for child i = 2, 1, 0 ($9A55) a free slot (none: the rest
// are not made) takes speeds and obj_dir from drop_child_tables[i], animation $73 (set up
// with X = i, so its facing bit comes from slot i), hit $8B, type $0F and the bomber's
// position; then ($9AA1) state 2 and a 60-frame hover. $9A32: state 2 faces the player,
// hovers, then sinks 2 px a frame ($9A41) until within 4 px of the player's height.
// $9A4B: the next state. $9A1D: returns.
BODY(func_99C3_b14_body) {
    switch (entry) {
    case 1: goto l_99D7;
    case 2: goto l_99FB;
    case 3: goto l_9A0E;
    case 4: goto l_9A18;
    case 5: goto l_9A1D;
    case 6: goto l_9A1E;
    case 7: goto l_9A2D;
    case 8: goto l_9A32;
    case 9: goto l_9A41;
    case 10: goto l_9A4B;
    case 11: goto l_9A4F;
    case 12: goto l_9A55;
    case 13: goto l_9AA1;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x01);
    if (beq()) goto l_9A1E;
    cmp_imm(0x02);
    if (beq()) goto l_9A32;
    cmp_imm(0x03);
    if (bne()) goto l_99D7;
    return jmp(func_9776_b14);
l_99D7:
    if (!jsr(0x99D7, func_F869)) return;
    if (!jsr(0x99DA, func_F883)) return;
    lda_absx(obj_anim);
    cmp_imm(0x1F);
    if (beq()) goto l_9A0E;
    lda_absx(obj_anim_frame);
    if (bne()) goto l_99FB;
    if (!jsr(0x99E9, func_F8C2)) return;
    cmp_imm(0x61);
    if (bcs()) goto l_9A18;
    lda_imm(0xC3);
    sta_absx(obj_hit_attr);
    inc_absx(obj_anim_frame);
    lda_absx(obj_anim_frame);
l_99FB:
    cmp_imm(0x05);
    if (bne()) goto l_9A1D;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_yspeed);
    lda_imm(0x1F);
    return jmp(func_F835);
l_9A0E:
    if (!jsr(0x9A0E, func_F8B3)) return;
    cmp_imm(0x49);
    if (bcs()) goto l_9A4B;
    return jmp(func_F779);
l_9A18:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_9A1D:
    return rts();
l_9A1E:
    if (!jsr(0x9A1E, func_F8C2)) return;
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_9A2D;
    if (bcs()) goto l_9A4F;
    return jmp(func_9776_b14);
l_9A2D:
    if (bcc()) goto l_9A4F;
    return jmp(func_9776_b14);
l_9A32:
    if (!jsr(0x9A32, func_F869)) return;
    if (!jsr(0x9A35, func_F883)) return;
    lda_absx(obj_work_a);
    if (beq()) goto l_9A41;
    dec_absx(obj_work_a);
    return rts();
l_9A41:
    if (!jsr(0x9A41, func_F8B3)) return;
    cmp_imm(0x04);
    if (bcc()) goto l_9A4B;
    return jmp(func_F759);
l_9A4B:
    inc_absx(obj_flags);
    return rts();
l_9A4F:
    stx_zp(tmp_00);
    lda_imm(0x02);
    sta_zp(tmp_01);
l_9A55:
    if (!jsr(0x9A55, func_FC53)) return;
    if (bcs()) goto l_9AA1;
    ldx_zp(tmp_01);
    lda_absx(drop_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(drop_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(drop_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(drop_yspeed);
    sta_absy(obj_yspeed);
    lda_absx(drop_dir);
    sta_absy(obj_dir);
    lda_imm(0x73);
    if (!jsr(0x9A7C, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    ldx_zp(tmp_00);
    lda_imm(0x0F);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_9A55;
l_9AA1:
    ldx_zp(tmp_00);
    inc_absx(obj_flags);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
    return rts();
}
ENTRY(func_99C3_b14, func_99C3_b14_body, 0);
ENTRY(func_99D7_b14, func_99C3_b14_body, 1);
ENTRY(func_99FB_b14, func_99C3_b14_body, 2);
ENTRY(func_9A0E_b14, func_99C3_b14_body, 3);
ENTRY(func_9A18_b14, func_99C3_b14_body, 4);
ENTRY(func_9A1D_b14, func_99C3_b14_body, 5);
ENTRY(func_9A1E_b14, func_99C3_b14_body, 6);
ENTRY(func_9A2D_b14, func_99C3_b14_body, 7);
ENTRY(func_9A32_b14, func_99C3_b14_body, 8);
ENTRY(func_9A41_b14, func_99C3_b14_body, 9);
ENTRY(func_9A4B_b14, func_99C3_b14_body, 10);
ENTRY(func_9A4F_b14, func_99C3_b14_body, 11);
ENTRY(func_9A55_b14, func_99C3_b14_body, 12);
ENTRY(func_9AA1_b14, func_99C3_b14_body, 13);
