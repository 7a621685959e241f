// Walker and hopper boss pair, types $52/$53 (8 KB bank 28 $9FF7 on into bank 29 $A000-$A17F
// and $A293-$A2EB): the head behind the entrance wait, the drop-in, the walk with its
// ground step (edge turns, wall jumps), the hop that fires a shot at each rise, and the shot.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// By variant (obj_work_a, 0 or 1), except the first (by obj_type - $52).
constexpr uint16_t walker_variant_table = 0xA176;
constexpr uint16_t walker_intro_anim_table = 0xA178;
constexpr uint16_t walker_air_anim_table = 0xA17A;
constexpr uint16_t walker_ground_anim_table = 0xA17C;
constexpr uint16_t walker_rise_anim_table = 0xA17E;
// Shot x offset pairs (x, then x_screen with the carry) by obj_dir AND 2.
constexpr uint16_t walker_shot_offset_table = 0xA2E8;

constexpr uint8_t kDeathAnim = 0x99;
constexpr uint8_t kRightEdge = 0xD6;  // heading right at or past it: turn
constexpr uint8_t kLeftEdge = 0x2A;   // heading left below it: turn
constexpr uint8_t kNearPlayer = 0x60;
}  // namespace

// $A293: shot of the boss into a free slot 31..16 (none: RTS $A2E7); $A29A from the
// direction copy (child in Y and tmp_00); $A2A2 the offset index from the caller's A: x
// plus walker_shot_offset_table with the carry into x_screen, y, hp 0, x speed $04:$00,
// animation $73 for an odd boss type ($A2D8) or $18, $A2DA activation with the caller's A,
// hit $8B, type $1B. X kept.
BODY(func_A293_b14_body) {
    switch (entry) {
    case 1: goto l_A29A;
    case 2: goto l_A2A2;
    case 3: goto l_A2D8;
    case 4: goto l_A2DA;
    case 5: goto l_A2E7;
    default: break;
    }
    if (!jsr(0xA293, func_FC53)) return;
    if (bcs()) goto l_A2E7;
    sty_zp(tmp_00);
l_A29A:
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
l_A2A2:
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(walker_shot_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(walker_shot_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    lda_absx(obj_type);
    and_imm(0x01);
    if (bne()) goto l_A2D8;
    lda_imm(0x18);
    if (bne()) goto l_A2DA;
l_A2D8:
    lda_imm(0x73);
l_A2DA:
    if (!jsr(0xA2DA, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x1B);
    sta_absy(obj_type);
l_A2E7:
    return rts();
}
ENTRY(func_A293_b14, func_A293_b14_body, 0);
ENTRY(func_A29A_b14, func_A293_b14_body, 1);
ENTRY(func_A2A2_b14, func_A293_b14_body, 2);
ENTRY(func_A2D8_b14, func_A293_b14_body, 3);
ENTRY(func_A2DA_b14, func_A293_b14_body, 4);
ENTRY(func_A2E7_b14, func_A293_b14_body, 5);

// $A0D3: hop (state 2): a ground pause in obj_work_c counts down at $A13A (RTS $A139);
// else a wall move ($A0E7 left), $A0EC edge turns ($A0FD left; $A104 the turn) and $A10C
// the fall: landed pauses 4 frames with the ground animation and the next hop's $05:$A8,
// and walks again ($FF:$AB) when the player is $60 or more away; $A13E falling shows the
// air animation; $A14D rising the rise animation, and $A163 its frame 1 fires a shot and
// restarts it. X kept.
BODY(func_A0D3_b14_body) {
    switch (entry) {
    case 1: goto l_A0E7;
    case 2: goto l_A0EC;
    case 3: goto l_A0FD;
    case 4: goto l_A104;
    case 5: goto l_A10C;
    case 6: goto l_A139;
    case 7: goto l_A13A;
    case 8: goto l_A13E;
    case 9: goto l_A14D;
    case 10: goto l_A163;
    default: break;
    }
    lda_absx(obj_work_c);
    if (bne()) goto l_A13A;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A0E7;
    ldy_imm(0x00);
    if (!jsr(0xA0E1, func_F580)) return;
    jmp_label();
    goto l_A0EC;
l_A0E7:
    ldy_imm(0x01);
    if (!jsr(0xA0E9, func_F5C4)) return;
l_A0EC:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A0FD;
    lda_absx(obj_x);
    cmp_imm(kRightEdge);
    if (bcs()) goto l_A104;
    jmp_label();
    goto l_A10C;
l_A0FD:
    lda_absx(obj_x);
    cmp_imm(kLeftEdge);
    if (bcs()) goto l_A10C;
l_A104:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A10C:
    ldy_imm(0x00);
    if (!jsr(0xA10E, func_F67C)) return;
    if (bcc()) goto l_A13E;
    lda_imm(0x04);
    sta_absx(obj_work_c);
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_ground_anim_table);
    if (!jsr(0xA11F, func_F835)) return;
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    lda_imm(0xA8);
    sta_absx(obj_yspeed_sub);
    if (!jsr(0xA12C, func_F8C2)) return;
    cmp_imm(kNearPlayer);
    if (bcc()) goto l_A139;
    dec_absx(obj_flags);
    return jmp(func_F81B);
l_A139:
    return rts();
l_A13A:
    dec_absx(obj_work_c);
    return rts();
l_A13E:
    lda_absx(obj_yspeed);
    if (bpl()) goto l_A14D;
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_air_anim_table);
    return jmp(func_F835);
l_A14D:
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_rise_anim_table);
    cmp_absx(obj_anim);
    if (beq()) goto l_A163;
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_rise_anim_table);
    if (!jsr(0xA160, func_F835)) return;
l_A163:
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A175;
    if (!jsr(0xA16A, func_A293_b14)) return;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
l_A175:
    return rts();
}
ENTRY(func_A0D3_b14, func_A0D3_b14_body, 0);
ENTRY(func_A0E7_b14, func_A0D3_b14_body, 1);
ENTRY(func_A0EC_b14, func_A0D3_b14_body, 2);
ENTRY(func_A0FD_b14, func_A0D3_b14_body, 3);
ENTRY(func_A104_b14, func_A0D3_b14_body, 4);
ENTRY(func_A10C_b14, func_A0D3_b14_body, 5);
ENTRY(func_A139_b14, func_A0D3_b14_body, 6);
ENTRY(func_A13A_b14, func_A0D3_b14_body, 7);
ENTRY(func_A13E_b14, func_A0D3_b14_body, 8);
ENTRY(func_A14D_b14, func_A0D3_b14_body, 9);
ENTRY(func_A163_b14, func_A0D3_b14_body, 10);

// $A007: boss body by state: 0 drops in (no collision above line $90; $A018 the jump to the
// gravity step, $A01B the floor fall, $A020 the landing test on C, $A026 the variant from
// the type with the caller's C); $A032 holds the walk until the $99 intro animation shows
// frame 4 ($A039/$A03C); $A04A state bit 1 hops ($A051); $A054 the player nearer than $60
// ($A057: compare of the caller's A) starts hopping, else $A05F the walk step (floor fall
// into tmp_0f bit 0, a wall move, $A075 leftward) and $A07A its ground step: in the air
// nothing; $A085 (Z = left) / $A091 edge turns through $A098 (obj_dir EOR 3, RTS $A0A0);
// $A0A1 a wall met jumps off it ($05:$A8, air animation); $A0BC else the ground animation
// unless showing (RTS $A0D2). X kept.
BODY_AT(func_A003_b14_body, 0xA007) {
    switch (entry) {
    case 1: goto l_A00A;
    case 2: goto l_A00C;
    case 3: goto l_A018;
    case 4: goto l_A01B;
    case 5: goto l_A020;
    case 6: goto l_A026;
    case 7: goto l_A032;
    case 8: goto l_A039;
    case 9: goto l_A03C;
    case 10: goto l_A04A;
    case 11: goto l_A051;
    case 12: goto l_A054;
    case 13: goto l_A057;
    case 14: goto l_A05F;
    case 15: goto l_A075;
    case 16: goto l_A07A;
    case 17: goto l_A085;
    case 18: goto l_A091;
    case 19: goto l_A098;
    case 20: goto l_A0A0;
    case 21: goto l_A0A1;
    case 22: goto l_A0BC;
    case 23: goto l_A0D2;
    default: break;
    }
    lda_absx(obj_flags);
l_A00A:
    and_imm(0x0F);
l_A00C:
    if (bne()) goto l_A032;
    sta_absx(obj_anim_timer);  // A = state 0
    lda_absx(obj_y);
    cmp_imm(0x90);
    if (bcs()) goto l_A01B;
l_A018:
    return jmp(func_F797);
l_A01B:
    ldy_imm(0x00);
    if (!jsr(0xA01D, func_F67C)) return;
l_A020:
    if (bcc()) goto l_A05F;
    lda_absx(obj_type);
    sec();
l_A026:
    sbc_imm(0x52);
    tay();
    lda_absy(walker_variant_table);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_A032:
    lda_absx(obj_anim);
    cmp_imm(kDeathAnim);
    if (bne()) goto l_A04A;
l_A039:
    lda_absx(obj_anim_frame);
l_A03C:
    cmp_imm(0x04);
    if (bne()) goto l_A05F;
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_intro_anim_table);
    if (!jsr(0xA047, func_F835)) return;
l_A04A:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (beq()) goto l_A054;
l_A051:
    return jmp(func_A0D3_b14);
l_A054:
    if (!jsr(0xA054, func_F8C2)) return;
l_A057:
    cmp_imm(kNearPlayer);
    if (bcs()) goto l_A05F;
    inc_absx(obj_flags);
    return rts();
l_A05F:
    ldy_imm(0x00);
    if (!jsr(0xA061, func_F67C)) return;
    rol_zp(tmp_0f);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A075;
    ldy_imm(0x00);
    if (!jsr(0xA06F, func_F580)) return;
    jmp_label();
    goto l_A07A;
l_A075:
    ldy_imm(0x01);
    if (!jsr(0xA077, func_F5C4)) return;
l_A07A:
    lda_zp(tmp_0f);
    and_imm(0x01);
    if (beq()) goto l_A0A0;
    lda_absx(obj_dir);
    and_imm(0x01);
l_A085:
    if (beq()) goto l_A091;
    lda_absx(obj_x);
    cmp_imm(kRightEdge);
    if (bcs()) goto l_A098;
    jmp_label();
    goto l_A0A1;
l_A091:
    lda_absx(obj_x);
    cmp_imm(kLeftEdge);
    if (bcs()) goto l_A0A1;
l_A098:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A0A0:
    return rts();
l_A0A1:
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_A0BC;
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_air_anim_table);
    if (!jsr(0xA0AE, func_F835)) return;
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    lda_imm(0xA8);
    sta_absx(obj_yspeed_sub);
    return rts();
l_A0BC:
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_ground_anim_table);
    cmp_absx(obj_anim);
    if (beq()) goto l_A0D2;
    lda_absx(obj_work_a);
    tay();
    lda_absy(walker_ground_anim_table);
    if (!jsr(0xA0CF, func_F835)) return;
l_A0D2:
    return rts();
}
ENTRY(func_A007_b14, func_A003_b14_body, 0);
ENTRY(func_A00A_b14, func_A003_b14_body, 1);
ENTRY(func_A00C_b14, func_A003_b14_body, 2);
ENTRY(func_A018_b14, func_A003_b14_body, 3);
ENTRY(func_A01B_b14, func_A003_b14_body, 4);
ENTRY(func_A020_b14, func_A003_b14_body, 5);
ENTRY(func_A026_b14, func_A003_b14_body, 6);
ENTRY(func_A032_b14, func_A003_b14_body, 7);
ENTRY(func_A039_b14, func_A003_b14_body, 8);
ENTRY(func_A03C_b14, func_A003_b14_body, 9);
ENTRY(func_A04A_b14, func_A003_b14_body, 10);
ENTRY(func_A051_b14, func_A003_b14_body, 11);
ENTRY(func_A054_b14, func_A003_b14_body, 12);
ENTRY(func_A057_b14, func_A003_b14_body, 13);
ENTRY(func_A05F_b14, func_A003_b14_body, 14);
ENTRY(func_A075_b14, func_A003_b14_body, 15);
ENTRY(func_A07A_b14, func_A003_b14_body, 16);
ENTRY(func_A085_b14, func_A003_b14_body, 17);
ENTRY(func_A091_b14, func_A003_b14_body, 18);
ENTRY(func_A098_b14, func_A003_b14_body, 19);
ENTRY(func_A0A0_b14, func_A003_b14_body, 20);
ENTRY(func_A0A1_b14, func_A003_b14_body, 21);
ENTRY(func_A0BC_b14, func_A003_b14_body, 22);
ENTRY(func_A0D2_b14, func_A003_b14_body, 23);

// $9FF7: boss head: the entrance wait; not over returns through $9FE2 (bank 28); hp 0
// jumps to the death exit $A180; otherwise runs on at $A007. The LDA at $9FFF takes its
// operand from $A000-$A001, so the code from $A002 on is bank 29's.
ROUTINE(func_9FF7_b14) {
    if (!jsr(0x9FF7, func_A249_b14)) return;
    lda_absx(obj_work_d);
    if (beq_back()) return tail_addr(0x9FE2);
    lda_absx(obj_hp);
    if (bne()) return tail(func_A007_b14);
    return jmp(func_A180_b14);
}
