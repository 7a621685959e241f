// Bouncing shot with a start delay by slot (8 KB bank 28, $8888-$8943): obj_work_a is
// counted down once per frame; the shot waits while it is at or above its slot's entry of
// bounce_delay_by_slot_table ($8943), bounces off walls, floors and ceilings while it runs
// down to zero, and at zero flies on through everything in its last direction.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// By slot number; entry 0 is this routine's closing RTS, slots 1-3 the three bytes after
// it, higher slots read the next routine's code.
constexpr uint16_t bounce_delay_by_slot_table = 0x8943;
constexpr uint8_t kRightWalls = 0x1E;
constexpr uint8_t kLeftWalls = 0x1F;
constexpr uint8_t kFloorSet = 0x12;
constexpr uint8_t kCeilingSet = 0x13;
constexpr uint8_t kBounceSpeed = 0x03;
constexpr uint8_t kDownAnim = 0xA0;
constexpr uint8_t kUpAnim = 0xA1;
constexpr uint8_t kFaceRight = 0x40;
}  // namespace

// $8888: the start delay, then ($8899) the sideways move by obj_dir bit 0: with the counter
// running, against walls ($88D6 with the blocked carry: speeds 3.00 both ways, reversed
// sideways from $88E8 and rising when flat, and no vertical move this frame); at zero, free
// ($88AD right, $88BB the left side, $88C8 free left). Then ($88FD) the vertical move by
// bit 2 (down, else up when bit 3): with the counter running against floor / ceiling
// ($892F the colliding move up) and ($8939, carry = blocked) reversed vertically; at zero,
// free ($891A down, $8922 the upward branch). $8943: RTS. X kept.
BODY(func_8888_b14_body) {
    switch (entry) {
    case 1: goto l_8899;
    case 2: goto l_88AD;
    case 3: goto l_88BB;
    case 4: goto l_88C8;
    case 5: goto l_88D6;
    case 6: goto l_88E8;
    case 7: goto l_88FD;
    case 8: goto l_891A;
    case 9: goto l_8922;
    case 10: goto l_892F;
    case 11: goto l_8939;
    case 12: goto l_8943;
    default: break;
    }
    lda_absx(obj_work_a);
    if (beq()) goto l_8899;
    dec_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_absx(bounce_delay_by_slot_table);
    if (bcc()) goto l_8899;
    return rts();
l_8899:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_88BB;
    lda_absx(obj_work_a);
    if (beq()) goto l_88AD;
    ldy_imm(kRightWalls);
    if (!jsr(0x88A7, func_F580)) return;
    jmp_label();
    goto l_88D6;
l_88AD:
    lda_absx(obj_sprite_flags);
    ora_imm(kFaceRight);
    sta_absx(obj_sprite_flags);
    if (!jsr(0x88B5, func_F71D)) return;
    jmp_label();
    goto l_88FD;
l_88BB:
    lda_absx(obj_work_a);
    if (beq()) goto l_88C8;
    ldy_imm(kLeftWalls);
    if (!jsr(0x88C2, func_F5C4)) return;
    jmp_label();
    goto l_88D6;
l_88C8:
    lda_absx(obj_sprite_flags);
    and_imm(0xFF ^ kFaceRight);
    sta_absx(obj_sprite_flags);
    if (!jsr(0x88D0, func_F73B)) return;
    jmp_label();
    goto l_88FD;
l_88D6:
    if (bcc()) goto l_88FD;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_xspeed_sub);
    lda_imm(kBounceSpeed);
    sta_absx(obj_yspeed);
    sta_absx(obj_xspeed);
l_88E8:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    and_imm(0x0C);
    if (bne()) goto l_wall_done;
    lda_absx(obj_dir);
    ora_imm(0x08);
    sta_absx(obj_dir);
l_wall_done:
    return rts();
l_88FD:
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq()) goto l_8943;
    and_imm(0x04);
    if (beq()) goto l_8922;
    lda_absx(obj_work_a);
    if (beq()) goto l_891A;
    ldy_imm(kFloorSet);
    if (!jsr(0x890F, func_F606)) return;
    lda_imm(kDownAnim);
    sta_absx(obj_anim);
    jmp_label();
    goto l_8939;
l_891A:
    lda_imm(kDownAnim);
    sta_absx(obj_anim);
    return jmp(func_F759);
l_8922:
    lda_absx(obj_work_a);
    if (bne()) goto l_892F;
    lda_imm(kUpAnim);
    sta_absx(obj_anim);
    return jmp(func_F779);
l_892F:
    ldy_imm(kCeilingSet);
    if (!jsr(0x8931, func_F642)) return;
    lda_imm(kUpAnim);
    sta_absx(obj_anim);
l_8939:
    if (bcc()) goto l_8943;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_8943:
    return rts();
}
ENTRY(func_8888_b14, func_8888_b14_body, 0);
ENTRY(func_8899_b14, func_8888_b14_body, 1);
ENTRY(func_88AD_b14, func_8888_b14_body, 2);
ENTRY(func_88BB_b14, func_8888_b14_body, 3);
ENTRY(func_88C8_b14, func_8888_b14_body, 4);
ENTRY(func_88D6_b14, func_8888_b14_body, 5);
ENTRY(func_88E8_b14, func_8888_b14_body, 6);
ENTRY(func_88FD_b14, func_8888_b14_body, 7);
ENTRY(func_891A_b14, func_8888_b14_body, 8);
ENTRY(func_8922_b14, func_8888_b14_body, 9);
ENTRY(func_892F_b14, func_8888_b14_body, 10);
ENTRY(func_8939_b14, func_8888_b14_body, 11);
ENTRY(func_8943_b14, func_8888_b14_body, 12);
