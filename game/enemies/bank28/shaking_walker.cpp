// Shaking walker with a raised weak point (8 KB bank 28, $9C56-$9D30): walks along floors
// for a random time, turning at walls and ledges, then shakes for 30 frames; shots hurt it
// only 23 px above its position. Its tables sit at $9D1C and $9D2D.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_9D20_b14();

namespace {
constexpr uint16_t shake_offset_table = 0x9D1C;  // two 16-bit x offsets by (obj_work_d AND 1) * 2
constexpr uint16_t walk_time_table = 0x9D2D;     // four walking times
}  // namespace

// $9C56: state 0: fall speed $04:$00, a random walking time, 30 shaking frames, state 1.
// $9C73: the weak point: the engine's shot test with hit $C3 at y - 23; destroyed: return
// ($9CA5), else hit $AC. Shaking (state bit 1): $9CD6. Walking counts obj_work_a down (state
// 2 at 0). $9CA6: down onto the floor (probe set $2A), then along obj_dir bit 0: a ledge
// under probe point 0 (right) or 2 (left; $9CC0) or a wall (sets $10/$11, $9CCB the blocked
// test) turns it round ($9CCD). $9CD6: 30 shaking frames, then the counters reset, a new
// walking time (its stir taking the shot test's carry) and state 1. $9CF0: every third
// frame ($9D18 counts) x += shake_offset_table[(obj_work_d AND 1) * 2] ($9D00 the add,
// $9D03 the store) and obj_work_d += 1. $9CD5: returns.
BODY(func_9C56_b14_body) {
    switch (entry) {
    case 1: goto l_9D00;
    case 2: goto l_9D03;
    case 3: goto l_9C73;
    case 4: goto l_9CA5;
    case 5: goto l_9CA6;
    case 6: goto l_9CC0;
    case 7: goto l_9CD6;
    case 8: goto l_9CF0;
    case 9: goto l_9D18;
    case 10: goto l_9CCB;
    case 11: goto l_9CCD;
    case 12: goto l_9CD5;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9C73;
    sta_absx(obj_yspeed_sub);  // A = 0 from the state test
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    if (!jsr(0x9C65, func_9D20_b14)) return;
    sta_absx(obj_work_a);
    lda_imm(0x1E);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_9C73:
    lda_absx(obj_y);
    pha();
    sec();
    sbc_imm(0x17);
    sta_absx(obj_y);
    lda_imm(0xC3);
    sta_absx(obj_hit_attr);
    if (!jsr_addr(0x9C82, weapon_hit_entry)) return;
    pla();
    sta_absx(obj_y);
    lda_absx(obj_hp);
    if (beq()) goto l_9CA5;
    lda_imm(0xAC);
    sta_absx(obj_hit_attr);
    lda_absx(obj_flags);
    and_imm(0x02);
    eor_imm(0x02);
    if (beq()) goto l_9CD6;  // shaking, with A = 0 for the counters
    dec_absx(obj_work_a);
    if (bne()) goto l_9CA6;
    inc_absx(obj_flags);
    return rts();
l_9CA5:
    return rts();
l_9CA6:
    ldy_imm(0x2A);
    if (!jsr(0x9CA8, func_F606)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9CC0;
    lda_zp(probe_types + 0);
    and_imm(0x10);
    if (beq()) goto l_9CCD;
    ldy_imm(0x10);
    if (!jsr(0x9CBA, func_F580)) return;
    jmp_label();
    goto l_9CCB;
l_9CC0:
    lda_zp(probe_types + 2);
    and_imm(0x10);
    if (beq()) goto l_9CCD;
    ldy_imm(0x11);
    if (!jsr(0x9CC8, func_F5C4)) return;
l_9CCB:
    if (bcc()) goto l_9CD5;
l_9CCD:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_9CD5:
    return rts();
l_9CD6:
    dec_absx(obj_work_b);
    if (bne()) goto l_9CF0;
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    lda_imm(0x1E);
    sta_absx(obj_work_b);
    if (!jsr(0x9CE6, func_9D20_b14)) return;
    sta_absx(obj_work_a);
    dec_absx(obj_flags);
    return rts();
l_9CF0:
    lda_absx(obj_work_c);
    if (bne()) goto l_9D18;
    lda_absx(obj_work_d);
    and_imm(0x01);
    asl_a();
    tay();
    lda_absx(obj_x);
    clc();
l_9D00:
    adc_absy(shake_offset_table);
l_9D03:
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_absy(shake_offset_table + 1);
    sta_absx(obj_x_screen);
    lda_imm(0x02);
    sta_absx(obj_work_c);
    inc_absx(obj_work_d);
    return rts();
l_9D18:
    dec_absx(obj_work_c);
    return rts();
}
ENTRY(func_9C56_b14, func_9C56_b14_body, 0);
ENTRY(func_9C73_b14, func_9C56_b14_body, 3);
ENTRY(func_9CA5_b14, func_9C56_b14_body, 4);
ENTRY(func_9CA6_b14, func_9C56_b14_body, 5);
ENTRY(func_9CC0_b14, func_9C56_b14_body, 6);
ENTRY(func_9CCB_b14, func_9C56_b14_body, 10);
ENTRY(func_9CCD_b14, func_9C56_b14_body, 11);
ENTRY(func_9CD5_b14, func_9C56_b14_body, 12);
ENTRY(func_9CD6_b14, func_9C56_b14_body, 7);
ENTRY(func_9CF0_b14, func_9C56_b14_body, 8);
ENTRY(func_9D00_b14, func_9C56_b14_body, 1);
ENTRY(func_9D03_b14, func_9C56_b14_body, 2);
ENTRY(func_9D18_b14, func_9C56_b14_body, 9);

// $9D20: A = walk_time_table[rng_state[0] AND 3] after rng_state[0] += rng_state[1] + the
// caller's carry; Y = the index.
ROUTINE(func_9D20_b14) {
    lda_zp(rng_state + 0);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 0);
    and_imm(0x03);
    tay();
    lda_absy(walk_time_table);
    return rts();
}
