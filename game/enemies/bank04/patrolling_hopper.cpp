// Patrolling hopper that answers the fire button (8 KB bank 4, run at $A49A-$A5E2): a boss
// that walks between x $34 and $CC, hops at a random sideways speed on a newly pressed B
// (and, after the first hop, every 150 frames), faces the player in the air and throws one
// type $A7 child at the top of each hop; the random hop with its speed tables ($A5B9
// fraction, $A5BD whole) and the turn of the sprite to the player.
// layout: runs at $A000
#include "game/enemies/bank04/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t hop_xspeed_sub_table = 0xA5B9;  // by a random value AND 3
constexpr uint16_t hop_xspeed_table = 0xA5BD;

// The hopper's frame from `at` on. $A49A: set-up on state 0, then the ground patrol or (state
// bit 1) the air code at $A522. $A4EA: the ground's vertical step and the hop decision, with
// the step's landing carry stirred into the random hop. $A53C: the air's vertical step,
// landing, and the throw on the first falling frame.
template <uint16_t kStart>
void hopper_code(uint16_t at) {
    switch (at) {
    case 0xA49A: goto l_A49A;
    case 0xA4EA: goto l_A4EA;
    case 0xA53C: goto l_A53C;
    default: break;
    }
l_A49A:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A4B9;
    if (!jsr(0xA4A1, func_F81B)) return;
    lda_absx(obj_flags);
    ora_imm(0x40);
    sta_absx(obj_flags);
    inc_absx(obj_flags);
    lda_imm(0x05);
    if (!jsr(0xA4B1, func_F835)) return;
    lda_imm(0x96);
    sta_absx(obj_work_b);
l_A4B9:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A522;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A4D6;
    ldy_imm(0x20);
    if (!jsr(0xA4C9, func_F580)) return;
    lda_absx(obj_x);
    cmp_imm(0xCC);
    if (bcs()) goto l_A4E2;  // the reversal the left-hand path runs into
    jmp_label();
    goto l_A4EA;
l_A4D6:
    ldy_imm(0x21);
    if (!jsr(0xA4D8, func_F5C4)) return;
    lda_absx(obj_x);
    cmp_imm(0x34);
    if (bcs()) goto l_A4EA;
l_A4E2:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A4EA:
    ldy_imm(0x1E);
    if (!jsr(0xA4EC, func_F67C)) return;
    lda_absx(obj_work_a);
    if (bne()) goto l_A504;
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) return tail(func_8503_b2);
    inc_absx(obj_flags);
    if (!jsr_addr(0xA4FD, 0xA599)) return;
    inc_absx(obj_work_a);
    return tail(func_8503_b2);  // layout: 1 byte, the RTS func_8503_b2 holds at $A503
l_A504:
    dec_absx(obj_work_b);
    if (bne()) goto l_A515;
    inc_absx(obj_flags);
    if (!jsr_addr(0xA50C, 0xA599)) return;
    lda_imm(0x96);
    sta_absx(obj_work_b);
    return rts();
l_A515:
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_A521;
    inc_absx(obj_flags);
    if (!jsr_addr(0xA51E, 0xA599)) return;
l_A521:
    return rts();
l_A522:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A534;
    ldy_imm(0x20);
    if (!jsr(0xA52B, func_F580)) return;
    if (!jsr_addr(0xA52E, 0xA5C1)) return;
    jmp_label();
    goto l_A53C;
l_A534:
    ldy_imm(0x21);
    if (!jsr(0xA536, func_F5C4)) return;
    if (!jsr_addr(0xA539, 0xA5C1)) return;
l_A53C:
    ldy_imm(0x1E);
    if (!jsr(0xA53E, func_F67C)) return;
    if (bcc()) goto l_A55D;
    dec_absx(obj_flags);
    if (!jsr(0xA546, func_F81B)) return;
    lda_imm(0x4C);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    lda_imm(0x00);
    sta_absx(obj_work_c);
    lda_imm(0x05);
    return jmp(func_F835);
l_A55D:
    lda_absx(obj_anim);
    cmp_imm(0x04);
    if (beq()) goto l_A56E;
    lda_absx(obj_yspeed);
    if (bmi()) goto l_A56F;
    lda_imm(0x03);
    if (!jsr(0xA56B, func_F835)) return;
l_A56E:
    return rts();
l_A56F:
    lda_absx(obj_dir);
    sta_absx(obj_work_c);
    lda_imm(0x04);
    if (!jsr(0xA577, func_F835)) return;
    lda_absx(obj_dir);
    pha();
    if (!jsr(0xA57E, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_A58F;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A58F:
    if (!jsr_addr(0xA58F, 0xA5E3)) return;
    lda_absx(obj_work_c);
    sta_absx(obj_dir);
    return rts();
}
}  // namespace

// $A49A: patrolling hopper, one frame. X kept.
ROUTINE(func_849A_b2) { hopper_code<0xA49A>(0xA49A); }
// $A4EA: the ground's vertical step (probe set $1E) and hop decision: before the first hop
// only a newly pressed B hops; after it the 150-frame timer or B. X kept.
ROUTINE(func_84EA_b2) { hopper_code<0xA4EA>(0xA4EA); }
// $A53C: the air's vertical step (probe set $1E): landing back to the patrol at $01:$4C;
// rising shows animation 3; the first falling frame shows 4, turns to the player and
// throws one type $A7 child toward it. X kept.
ROUTINE(func_853C_b2) { hopper_code<0xA53C>(0xA53C); }

// $A599: hop: y speed $07:$88 up; rng_state[1] = rng_state[0] + rng_state[1] + the
// incoming carry; x speed from the hop tables by that AND 3. X kept.
ROUTINE(func_8599_b2) {
    lda_imm(0x88);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x07);
    sta_absx(obj_yspeed);
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x03);
    tay();
    lda_absy(hop_xspeed_sub_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(hop_xspeed_table);
    sta_absx(obj_xspeed);
    return rts();
}

// $A5C1: turn the sprite (obj_sprite_flags bit 6) to the player, obj_dir kept; obj_work_c
// = obj_dir. X kept.
ROUTINE(func_85C1_b2) {
    lda_absx(obj_dir);
    sta_absx(obj_work_c);
    pha();
    if (!jsr(0xA5C8, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_A5D9;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A5D9:
    lda_absx(obj_work_c);
    sta_absx(obj_dir);
    return rts();
}
