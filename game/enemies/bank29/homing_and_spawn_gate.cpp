// Homing step and child-spawn gate (8 KB bank 29, $ABEA-$AC81): the tail that moves an
// object one step toward the player on both axes, and the test a spawner makes before it
// launches a child (carry clear with a free slot below its own in Y).
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kGateDistance = 0x44;  // the player this far or more: refuse, stay
constexpr uint8_t kCountedType = 0x30;

constexpr uint16_t kABEALabels[3] = {0xABEA, 0xAC0B, 0xAC21};
constexpr uint16_t kAC27Labels[6] = {0xAC27, 0xAC62, 0xAC6F, 0xAC79, 0xAC7E, 0xAC80};

// The homing step from `at` on. $ABEA: the 16-bit x difference to the player (the low byte
// pulled back last, so Z = low byte 0 and C = player right or level); low byte 0 moves
// nothing sideways, else one x step by the speed with the facing bit. $AC0B: the leftward
// half. $AC16: the y difference in pixel lines only; 0 returns through $ABE9, else $AC21
// JMPs down (player below) or $AC24 up by the y speed. X kept.
template <uint16_t kStart>
void homing_code(uint16_t at) {
    switch (at) {
    case 0xABEA: goto l_ABEA;
    case 0xAC0B: goto l_AC0B;
    case 0xAC16: goto l_AC16;
    case 0xAC21: goto l_AC21;
    case 0xAC24: goto l_AC24;
    default: break;
    }
l_ABEA:
    sec();
    lda_abs(obj_x);
    sbc_absx(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absx(obj_x_screen);
    pla();
    if (beq()) goto l_AC16;
    if (bcc()) goto l_AC0B;
    if (!jsr(0xABFD, func_F71D)) return;
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
    jmp_label();
    goto l_AC16;
l_AC0B:
    if (!jsr(0xAC0B, func_F73B)) return;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
l_AC16:
    sec();
    lda_abs(obj_y);
    sbc_absx(obj_y);
    if (beq_back()) return tail(func_ABE9_b14);
    if (bcc()) goto l_AC24;
l_AC21:
    return jmp(func_F759);
l_AC24:
    return jmp(func_F779);
}

// The spawn gate from `at` on. $AC27: the player $44 px or more away refuses (C = 1, the
// spawner stays); else a spawner left of the camera or at camera-relative x below $80 is
// freed. $AC4B: counts, for Y down to 16, the other on-screen in-use objects of type $30
// (own slot in tmp_00, count in tmp_01; $AC62 is the loop's tail); exactly 3 frees the
// spawner. $AC6F: searches from Y down to 16 for a free slot: found, C = 0 with that Y
// ($AC80); none frees the spawner ($AC79, C = 1). $AC7E: C = 1. X kept.
template <uint16_t kStart>
void gate_code(uint16_t at) {
    switch (at) {
    case 0xAC27: goto l_AC27;
    case 0xAC4B: goto l_AC4B;
    case 0xAC62: goto l_AC62;
    case 0xAC6F: goto l_AC6F;
    case 0xAC79: goto l_AC79;
    case 0xAC7E: goto l_AC7E;
    case 0xAC80: goto l_AC80;
    default: break;
    }
l_AC27:
    if (!jsr(0xAC27, func_F8C2)) return;
    cmp_imm(kGateDistance);
    if (bcs()) goto l_AC7E;
    lda_absx(obj_x);
    sec();
    sbc_zp(scroll_x);
    sta_zp(tmp_00);
    lda_absx(obj_x_screen);
    sbc_zp(camera_screen);
    if (bcc()) goto l_AC79;
    lda_zp(tmp_00);
    cmp_imm(0x80);
    if (bcc()) goto l_AC79;
    lda_imm(0x00);
    sta_zp(tmp_01);
    stx_zp(tmp_00);
    ldy_imm(0x1F);
l_AC4B:
    cpy_zp(tmp_00);
    if (beq()) goto l_AC62;
    lda_absy(obj_flags);
    if (bpl()) goto l_AC62;
    lda_absy(obj_sprite_flags);
    if (bpl()) goto l_AC62;
    lda_absy(obj_type);
    cmp_imm(kCountedType);
    if (bne()) goto l_AC62;
    inc_zp(tmp_01);
l_AC62:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_AC4B;
    lda_zp(tmp_01);
    cmp_imm(0x03);
    if (beq()) goto l_AC79;
    ldy_zp(tmp_00);
l_AC6F:
    lda_absy(obj_flags);
    if (bpl()) goto l_AC80;
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_AC6F;
l_AC79:
    lda_imm(0x00);
    sta_absx(obj_flags);
l_AC7E:
    sec();
    return rts();
l_AC80:
    clc();
    return rts();
}
}  // namespace

// $ABEA: homing step toward the player at the object's own speeds, facing it; ends with the
// mover's RTS (or $ABE9's). X kept.
BODY(func_ABEA_b14_body) { homing_code<0xABEA>(label_of(kABEALabels, 3, entry)); }
ENTRY(func_ABEA_b14, func_ABEA_b14_body, 0);
ENTRY(func_AC0B_b14, func_ABEA_b14_body, 1);
ENTRY(func_AC21_b14, func_ABEA_b14_body, 2);
// $AC16: the homing step's vertical half alone. X kept.
ROUTINE(func_AC16_b14) { homing_code<0xAC16>(0xAC16); }
// $AC24: move up by the y speed (JMP F779). X kept.
ROUTINE(func_AC24_b14) { homing_code<0xAC24>(0xAC24); }

// $AC27: spawn gate: C = 0 with Y = a free slot below X; C = 1 refused (the spawner freed
// itself unless the player was $44 px or more away). X kept.
BODY(func_AC27_b14_body) { gate_code<0xAC27>(label_of(kAC27Labels, 6, entry)); }
ENTRY(func_AC27_b14, func_AC27_b14_body, 0);
ENTRY(func_AC62_b14, func_AC27_b14_body, 1);
ENTRY(func_AC6F_b14, func_AC27_b14_body, 2);
// $AC4B: the gate's count loop from the caller's Y, tmp_00 (own slot) and tmp_01 (count),
// then its limit test and slot search. X kept.
ROUTINE(func_AC4B_b14) { gate_code<0xAC4B>(0xAC4B); }
// $AC79: obj_flags,X = 0 (slot freed), C = 1.
ROUTINE(func_AC79_b14) { gate_code<0xAC79>(0xAC79); }
// $AC7E: C = 1.
ROUTINE(func_AC7E_b14) { gate_code<0xAC7E>(0xAC7E); }
// $AC80: C = 0.
ROUTINE(func_AC80_b14) { gate_code<0xAC80>(0xAC80); }
