// Walker tails (8 KB bank 29, $B18E-$B1BC and $B500-$B53F): the wall turn with a 300-frame
// lifetime of one walker, and the wall jumps (three at most, a turn at the fourth contact
// in a row) of another.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kExplosionAnim = 0x71;
constexpr uint8_t kJumpAnim = 0x52;
constexpr uint8_t kWalkAnim = 0x51;

constexpr uint16_t kB18ELabels[4] = {0xB18E, 0xB198, 0xB1A7, 0xB1A8};
constexpr uint16_t kB500Labels[6] = {0xB500, 0xB504, 0xB526, 0xB52E, 0xB53A, 0xB53F};

// $B18E: the carry of the wall move (set = blocked) reverses obj_dir. $B198: obj_work_a
// -= 1; at 0 the object becomes type 0 showing $71 ($B1A7 returns). $B1A8: the one reload
// of obj_work_a from $B4 to $F0 (obj_work_b 0 -> 1). X kept.
template <uint16_t kStart>
void lifetime_code(uint16_t at) {
    switch (at) {
    case 0xB18E: goto l_B18E;
    case 0xB198: goto l_B198;
    case 0xB1A7: goto l_B1A7;
    case 0xB1A8: goto l_B1A8;
    default: break;
    }
l_B18E:
    if (bcc()) goto l_B198;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_B198:
    dec_absx(obj_work_a);
    if (bne()) goto l_B1A8;
    lda_imm(kExplosionAnim);
    if (!jsr(0xB19F, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_type);
l_B1A7:
    return rts();
l_B1A8:
    lda_absx(obj_work_b);
    if (bne()) goto l_B1BC;
    lda_absx(obj_work_a);
    cmp_imm(0xB4);
    if (bne()) goto l_B1BC;
    lda_imm(0xF0);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
l_B1BC:
    return rts();
}

// $B500: not on the ground (tmp_0f bit 0 clear; $B504 branches on Z) returns at $B53F.
// A wall met (tmp_10 bit 4): animation $52 and obj_work_a += 1; below 4 a jump of $05:$29;
// at 4 ($B526) obj_dir reverses. $B52E: the walking animation $51 unless shown already;
// $B53A: obj_work_a = 0. X kept.
template <uint16_t kStart>
void wall_jump_code(uint16_t at) {
    switch (at) {
    case 0xB500: goto l_B500;
    case 0xB504: goto l_B504;
    case 0xB526: goto l_B526;
    case 0xB52E: goto l_B52E;
    case 0xB53A: goto l_B53A;
    case 0xB53F: goto l_B53F;
    default: break;
    }
l_B500:
    lda_zp(tmp_0f);
    and_imm(0x01);
l_B504:
    if (beq()) goto l_B53F;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_B52E;
    lda_imm(kJumpAnim);
    if (!jsr(0xB50E, func_F835)) return;
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(0x04);
    if (beq()) goto l_B526;
    lda_imm(0x29);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    return rts();
l_B526:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_B52E:
    lda_absx(obj_anim);
    cmp_imm(kWalkAnim);
    if (beq()) goto l_B53A;
    lda_imm(kWalkAnim);
    if (!jsr(0xB537, func_F835)) return;
l_B53A:
    lda_imm(0x00);
    sta_absx(obj_work_a);
l_B53F:
    return rts();
}
}  // namespace

// $B18E: walker tail: C = blocked reverses obj_dir, then the lifetime count ($B198): at 0
// type 0 with animation $71; the count is reloaded once at $B4 to $F0 (300 frames). X kept.
BODY(func_B18E_b14_body) { lifetime_code<0xB18E>(label_of(kB18ELabels, 4, entry)); }
ENTRY(func_B18E_b14, func_B18E_b14_body, 0);
ENTRY(func_B198_b14, func_B18E_b14_body, 1);
ENTRY(func_B1A7_b14, func_B18E_b14_body, 2);
ENTRY(func_B1A8_b14, func_B18E_b14_body, 3);

// $B500: walker tail: on the ground (tmp_0f bit 0) against a wall (tmp_10 bit 4) jumps at
// $05:$29, the fourth contact in a row reverses obj_dir instead; else the walking look
// ($51) and the contact count cleared. X kept.
BODY(func_B500_b14_body) { wall_jump_code<0xB500>(label_of(kB500Labels, 6, entry)); }
ENTRY(func_B500_b14, func_B500_b14_body, 0);
ENTRY(func_B504_b14, func_B500_b14_body, 1);
ENTRY(func_B526_b14, func_B500_b14_body, 2);
ENTRY(func_B52E_b14, func_B500_b14_body, 3);
// $B53A: obj_work_a = 0.
ROUTINE(func_B53A_b14) { wall_jump_code<0xB53A>(0xB53A); }
// $B53F: returns.
ROUTINE(func_B53F_b14) { wall_jump_code<0xB53F>(0xB53F); }
