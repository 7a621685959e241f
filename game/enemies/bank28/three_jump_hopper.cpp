// Hopper with a three-jump cycle (8 KB bank 28, $8AFB-$8B57): moves sideways with wall
// collision and jumps again on every landing, the jump speeds cycling through three
// entries of hop_yspeed_sub_table ($8B52) and hop_yspeed_table ($8B55); every third
// landing turns it toward the player.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t hop_yspeed_sub_table = 0x8B52;  // by obj_work_a (jump number 0-2)
constexpr uint16_t hop_yspeed_table = 0x8B55;

// Entry labels of the two bodies, by selector.
constexpr uint16_t k8AFBLabels[3] = {0x8AFB, 0x8B0A, 0x8B19};
constexpr uint16_t k8B1ELabels[3] = {0x8B1E, 0x8B42, 0x8B51};

// The hopper's frame from `at` on. $8AFB: state 0 becomes state 1 with three landings to
// the next turn; $8B0A: the sideways move by obj_dir bit 0 (right with wall set $0A, left
// at $8B19 with set $0B; a wall stops it without a turn); $8B1E: the jump step, gravity
// and floor probe set $0A (ceiling $0B); on a landing the next jump speed from the tables
// by obj_work_a, and every third landing F869 faces the player; $8B42: obj_work_a
// advances 0, 1, 2, 0 (3 or more becomes 0); $8B51: the RTS. X kept.
template <uint16_t kStart>
void hopper_code(uint16_t at) {
    switch (at) {
    case 0x8AFB: goto l_8AFB;
    case 0x8B0A: goto l_8B0A;
    case 0x8B19: goto l_8B19;
    case 0x8B1E: goto l_8B1E;
    case 0x8B42: goto l_8B42;
    case 0x8B51: goto l_8B51;
    default: break;
    }
l_8AFB:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8B0A;
    inc_absx(obj_flags);
    lda_imm(0x03);
    sta_absx(obj_work_b);
l_8B0A:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8B19;
    ldy_imm(0x0A);
    if (!jsr(0x8B13, func_F580)) return;
    jmp_label();
    goto l_8B1E;
l_8B19:
    ldy_imm(0x0B);
    if (!jsr(0x8B1B, func_F5C4)) return;
l_8B1E:
    ldy_imm(0x0A);
    if (!jsr(0x8B20, func_F67C)) return;
    if (bcc()) goto l_8B51;
    lda_absx(obj_work_a);
    tay();
    lda_absy(hop_yspeed_sub_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(hop_yspeed_table);
    sta_absx(obj_yspeed);
    dec_absx(obj_work_b);
    if (bne()) goto l_8B42;
    if (!jsr(0x8B3A, func_F869)) return;
    lda_imm(0x03);
    sta_absx(obj_work_b);
l_8B42:
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(0x03);
    if (bcc()) goto l_8B51;
    lda_imm(0x00);
    sta_absx(obj_work_a);
l_8B51:
    return rts();
}
}  // namespace

// $8AFB: hopper step; the second body $8B1E enters the same code at the jump step.
BODY(func_8AFB_b14_body) { hopper_code<0x8AFB>(label_of(k8AFBLabels, 3, entry)); }
ENTRY(func_8AFB_b14, func_8AFB_b14_body, 0);
ENTRY(func_8B0A_b14, func_8AFB_b14_body, 1);
ENTRY(func_8B19_b14, func_8AFB_b14_body, 2);
BODY(func_8B1E_b14_body) { hopper_code<0x8B1E>(label_of(k8B1ELabels, 3, entry)); }
ENTRY(func_8B1E_b14, func_8B1E_b14_body, 0);
ENTRY(func_8B42_b14, func_8B1E_b14_body, 1);
ENTRY(func_8B51_b14, func_8B1E_b14_body, 2);
