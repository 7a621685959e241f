// Jumping dropper (8 KB bank 4, run at $A6E5-$A849): waits on frame 1 of its animation,
// hops at a player who comes within $28 px, or after 180 frames (or on a newly pressed B)
// makes a high jump of random height dropping type $A8 children while it falls; the random
// jump set-up with its tables ($A83E y fraction, $A842 y whole, $A846 drop interval).
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_879B_b2();

namespace {
constexpr uint16_t jump_yspeed_sub_table = 0xA83E;  // by a random value AND 3
constexpr uint16_t jump_yspeed_table = 0xA842;
constexpr uint16_t drop_interval_table = 0xA846;
}  // namespace

// $A6E5: jumping dropper, one frame. State 0: obj_work_a = $B4, obj_work_d = 7, the first
// jump set-up (with the entry carry), state 1 and on. State 1 (waiting, frame 1 held): the
// player within $28 px starts a hop (y speed $08:$2A, state 3); else the count in obj_work_a
// or a newly pressed B starts the high jump (state 2). State 2: the high jump, hanging
// obj_work_d frames after each drop, landing back to state 1 with the next jump prepared;
// falling frames count obj_work_b down to a drop (animation 4). State 3: the hop's move by
// obj_dir bit 0, no collision, then the step at $A79B. X kept.
ROUTINE(func_86E5_b2) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A6FC;
    lda_imm(0xB4);
    sta_absx(obj_work_a);
    lda_imm(0x07);
    sta_absx(obj_work_d);
    if (!jsr_addr(0xA6F6, 0xA81F)) return;
    inc_absx(obj_flags);
l_A6FC:
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x02);
    if (beq()) goto l_A73C;
    cmp_imm(0x03);
    if (beq()) goto l_A77E;
    if (!jsr_addr(0xA709, 0xA377)) return;
    if (!jsr(0xA70C, func_F8C2)) return;
    cmp_imm(0x28);
    if (bcs()) goto l_A724;
    lda_imm(0x2A);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x08);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    inc_absx(obj_flags);
    return rts();
l_A724:
    dec_absx(obj_work_a);
    if (bne()) goto l_A732;
    lda_imm(0xB4);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
    return rts();
l_A732:
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_A73B;
    inc_absx(obj_flags);
l_A73B:
    return rts();
l_A73C:
    lda_absx(obj_anim);
    cmp_imm(0x04);
    if (bne()) goto l_A748;
    dec_absx(obj_work_d);
    if (bne()) goto l_A75A;
l_A748:
    ldy_imm(0x1E);
    if (!jsr(0xA74A, func_F67C)) return;
    if (bcc()) goto l_A75B;
    if (!jsr_addr(0xA74F, 0xA81F)) return;
    lda_imm(0x1D);
    if (!jsr(0xA754, func_F835)) return;
    dec_absx(obj_flags);
l_A75A:
    return rts();
l_A75B:
    lda_imm(0x03);
    if (!jsr(0xA75D, func_F835)) return;
    lda_absx(obj_yspeed);
    if (bpl()) goto l_A77D;
    dec_absx(obj_work_b);
    if (bne()) goto l_A77D;
    lda_absx(obj_work_c);
    sta_absx(obj_work_b);
    if (!jsr_addr(0xA770, 0xA84A)) return;
    lda_imm(0x04);
    if (!jsr(0xA775, func_F835)) return;
    lda_imm(0x07);
    sta_absx(obj_work_d);
l_A77D:
    return rts();
l_A77E:
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_A78B;
    lda_imm(0x03);
    if (!jsr(0xA788, func_F835)) return;
l_A78B:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A798;
    if (!jsr(0xA792, func_F71D)) return;
    return jmp_addr(0xA79B);
l_A798:
    if (!jsr(0xA798, func_F73B)) return;
    return tail(func_879B_b2);
}

// $A79B: the hop's vertical step (probe set $1E). Landed: animation $1D, the facing bit from
// obj_dir, obj_dir reversed, state 1, the next jump prepared, obj_work_d = 7. Falling with
// obj_work_c not 0: one type $A8 child toward the player (obj_dir kept), animation 4,
// obj_work_c = 0. The facing bit: bit 6 set for obj_dir bit 0 clear, cleared for it set,
// unless that leaves obj_sprite_flags 0. X kept.
ROUTINE(func_879B_b2) {
    ldy_imm(0x1E);
    if (!jsr(0xA79D, func_F67C)) return;
    if (bcc()) goto l_A7D7;
    lda_imm(0x1D);
    if (!jsr(0xA7A4, func_F835)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A7B8;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (bne()) goto l_A7C0;
l_A7B8:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A7C0:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    dec_absx(obj_flags);
    dec_absx(obj_flags);
    if (!jsr_addr(0xA7CE, 0xA81F)) return;
    lda_imm(0x07);
    sta_absx(obj_work_d);
    return rts();
l_A7D7:
    lda_absx(obj_yspeed);
    if (bpl()) goto l_A814;
    lda_absx(obj_work_c);
    if (beq()) goto l_A814;
    lda_absx(obj_dir);
    sta_zp(tmp_0f);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A7F7;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (bne()) goto l_A7FF;
l_A7F7:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A7FF:
    if (!jsr(0xA7FF, func_F869)) return;
    if (!jsr_addr(0xA802, 0xA84A)) return;
    lda_imm(0x04);
    if (!jsr(0xA807, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_c);
    lda_zp(tmp_0f);
    sta_absx(obj_dir);
l_A814:
    return rts();
}

// $A81F: next high jump: rng_state[1] = rng_state[0] + rng_state[1] + the incoming carry;
// by that AND 3 the y speed from the jump tables and obj_work_b = obj_work_c = the drop
// interval. X kept.
ROUTINE(func_881F_b2) {
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x03);
    tay();
    lda_absy(jump_yspeed_sub_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(jump_yspeed_table);
    sta_absx(obj_yspeed);
    lda_absy(drop_interval_table);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    return rts();
}
