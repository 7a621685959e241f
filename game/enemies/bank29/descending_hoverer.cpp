// Descending hoverer with eight-way burst (8 KB bank 29, $B352-$B44B, tables $B44C-$B47B):
// shows itself near the player, drops to line $78, then flies sideways bobbing in four
// phases and, the first time it has passed the player, bursts into eight type-$0F children.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t hover_bob_table = 0xB44C;        // fraction[4], then whole[4]
constexpr uint16_t eight_way_burst_table = 0xB454;  // x sub, x, y sub, y, dir: 8 each
}  // namespace

// $B352: state 0 hidden: shown (and faced by obj_dir) once the player is under $61 px away,
// else nothing ($B34B). $B372 (state 0 shown): gravity drop; from obj_y $78 on: bob count
// $11, phase 3, state 1. $B389: the first frame of animation $56 freezes it, later ones
// switch to $55. $B39A: bob count; $B3AA: obj_y_sub:obj_y += the phase's signed step (no
// screen carry); then the sideways step along obj_dir bit 1 ($B3DA right, $B3D7 / $B3E4 the
// moves), or, before the burst and with the player no longer ahead, the burst at $B3E7:
// sound $26, animation $56 and children n = 7..0 ($B3F7, tmp_00 = parent, tmp_01 = n) while
// slots are free; $B446: X = tmp_00, burst done. X kept.
BODY(func_B352_b14_body) {
    switch (entry) {
    case 1: goto l_B372;
    case 2: goto l_B389;
    case 3: goto l_B39A;
    case 4: goto l_B3AA;
    case 5: goto l_B3D7;
    case 6: goto l_B3DA;
    case 7: goto l_B3E4;
    case 8: goto l_B3E7;
    case 9: goto l_B3F7;
    case 10: goto l_B446;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B389;
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (beq()) goto l_B372;
    if (!jsr(0xB360, func_F8C2)) return;
    cmp_imm(0x61);
    if (bcs_back()) return tail(func_B34B_b14);
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
    return jmp(func_F883);
l_B372:
    if (!jsr(0xB372, func_F797)) return;
    lda_absx(obj_y);
    cmp_imm(0x78);
    if (bcc_back()) return tail(func_B34B_b14);
    lda_imm(0x11);
    sta_absx(obj_work_a);
    lda_imm(0x03);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_B389:
    lda_absx(obj_anim);
    cmp_imm(0x56);
    if (bne()) goto l_B39A;
    lda_absx(obj_anim_timer);
    if (bne_back()) return tail(func_B34B_b14);
    lda_imm(0x55);
    if (!jsr(0xB397, func_F835)) return;
l_B39A:
    dec_absx(obj_work_a);
    lda_absx(obj_work_a);
    if (bne()) goto l_B3AA;
    lda_imm(0x11);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
l_B3AA:
    lda_absx(obj_work_b);
    and_imm(0x03);
    sta_absx(obj_work_b);
    tay();
    lda_absx(obj_y_sub);
    clc();
    adc_absy(hover_bob_table);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absy(hover_bob_table + 4);
    sta_absx(obj_y);
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_B3DA;
    lda_absx(obj_work_c);
    if (bne()) goto l_B3D7;
    if (!jsr(0xB3D2, func_F8C2)) return;
    if (bcs()) goto l_B3E7;
l_B3D7:
    return jmp(func_F73B);
l_B3DA:
    lda_absx(obj_work_c);
    if (bne()) goto l_B3E4;
    if (!jsr(0xB3DF, func_F8C2)) return;
    if (bcc()) goto l_B3E7;
l_B3E4:
    return jmp(func_F71D);
l_B3E7:
    lda_imm(0x26);
    if (!jsr(0xB3E9, func_F89A)) return;
    lda_imm(0x56);
    if (!jsr(0xB3EE, func_F835)) return;
    stx_zp(tmp_00);
    lda_imm(0x07);
    sta_zp(tmp_01);
l_B3F7:
    if (!jsr(0xB3F7, func_FC53)) return;
    if (bcs()) goto l_B446;
    ldx_zp(tmp_01);
    lda_absx(eight_way_burst_table);
    sta_absy(obj_xspeed_sub);
    lda_absx(eight_way_burst_table + 8);
    sta_absy(obj_xspeed);
    lda_absx(eight_way_burst_table + 16);
    sta_absy(obj_yspeed_sub);
    lda_absx(eight_way_burst_table + 24);
    sta_absy(obj_yspeed);
    lda_absx(eight_way_burst_table + 32);
    sta_absy(obj_dir);
    ldx_zp(tmp_00);
    lda_imm(0x57);
    if (!jsr(0xB420, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(0x0F);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x0C);
    sta_absy(obj_y);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_B3F7;
l_B446:
    ldx_zp(tmp_00);
    inc_absx(obj_work_c);
    return rts();
}
ENTRY(func_B352_b14, func_B352_b14_body, 0);
ENTRY(func_B372_b14, func_B352_b14_body, 1);
ENTRY(func_B389_b14, func_B352_b14_body, 2);
ENTRY(func_B39A_b14, func_B352_b14_body, 3);
ENTRY(func_B3AA_b14, func_B352_b14_body, 4);
ENTRY(func_B3D7_b14, func_B352_b14_body, 5);
ENTRY(func_B3DA_b14, func_B352_b14_body, 6);
ENTRY(func_B3E4_b14, func_B352_b14_body, 7);
ENTRY(func_B3E7_b14, func_B352_b14_body, 8);
ENTRY(func_B3F7_b14, func_B352_b14_body, 9);
ENTRY(func_B446_b14, func_B352_b14_body, 10);
