// Homing shot, aim subroutine and straight movers (8 KB bank 5, $A50D-$A560): a shot that
// flies, stops, turns toward the player once and flies on; the aim at 4 px per frame; the
// four-way mover with its off-screen release and the horizontal mover the bank jumps to.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kStopFrames = 0x1F;  // the homing shot's pause before it re-aims
constexpr uint8_t kAimSpeed = 0x04;    // 4.0 px per frame

// Entry labels by selector.
constexpr uint16_t kA50DLabels[6] = {0xA50D, 0xA53C, 0xA50E, 0xA529, 0xA539, 0xA546};
constexpr uint16_t kA549Labels[3] = {0xA549, 0xA553, 0xA55E};

// $A50D: the table byte in front of the shot ($18) runs as CLC. $A50E: homing shot: while
// obj_work_a counts the stop nothing moves; the count's last frame runs on into the aim
// ($A518: speeds toward the player at 4.0, obj_dir = the aim's direction bits, RTS). $A529:
// the flight count obj_work_b; its last frame starts the 31-frame stop. $A539: four-way
// mover: up by the y speed on obj_dir bit 3, else down ($A546); $A549: an object not drawn
// last frame is freed (RTS $A553); $A554: x -= x speed on obj_dir bit 1, else x += ($A55E).
template <uint16_t kStart>
void shot_code(uint16_t at) {
    switch (at) {
    case 0xA50D: goto l_A50D;
    case 0xA50E: goto l_A50E;
    case 0xA518: goto l_A518;
    case 0xA529: goto l_A529;
    case 0xA539: goto l_A539;
    case 0xA53C: goto l_A53C;
    case 0xA546: goto l_A546;
    case 0xA549: goto l_A549;
    case 0xA553: goto l_A553;
    case 0xA554: goto l_A554;
    case 0xA55E: goto l_A55E;
    default: break;
    }
l_A50D:
    clc();
l_A50E:
    lda_absx(obj_work_a);
    if (beq()) goto l_A529;
    dec_absx(obj_work_a);
    if (bne()) goto l_A553;
l_A518:
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(kAimSpeed);
    sta_zp(tmp_03);
    if (!jsr(0xA520, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    return rts();
l_A529:
    lda_absx(obj_work_b);
    if (beq()) goto l_A539;
    dec_absx(obj_work_b);
    if (bne()) goto l_A539;
    lda_imm(kStopFrames);
    sta_absx(obj_work_a);
    return rts();
l_A539:
    lda_absx(obj_dir);
l_A53C:
    and_imm(0x08);
    if (beq()) goto l_A546;
    if (!jsr(0xA540, func_F779)) return;
    jmp_label();
    goto l_A549;
l_A546:
    if (!jsr(0xA546, func_F759)) return;
l_A549:
    lda_absx(obj_sprite_flags);
    if (bmi()) goto l_A554;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A553:
    return rts();
l_A554:
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A55E;
    return jmp(func_F73B);
l_A55E:
    return jmp(func_F71D);
}
}  // namespace

// $A50D: homing shot and four-way mover (see shot_code): $A50D CLC then the shot, $A50E the
// shot, $A529 its flight count, $A539 the mover, $A53C the mover's bit-3 test on A, $A546
// the downward step. X kept.
BODY(func_A50D_b2_body) { shot_code<0xA50D>(label_of(kA50DLabels, 6, entry)); }
ENTRY(func_A50D_b2, func_A50D_b2_body, 0);
ENTRY(func_A53C_b2, func_A50D_b2_body, 1);
ENTRY(func_A50E_b2, func_A50D_b2_body, 2);
ENTRY(func_A529_b2, func_A50D_b2_body, 3);
ENTRY(func_A539_b2, func_A50D_b2_body, 4);
ENTRY(func_A546_b2, func_A50D_b2_body, 5);

// $A518: aim X at the player at 4.0 px per frame: speeds as magnitudes, obj_dir = direction
// bits toward the player; A, Y, tmp_00-tmp_0c clobbered. X kept.
ROUTINE(func_A518_b2) { shot_code<0xA518>(0xA518); }

// $A549: free X when it was not drawn last frame, else one horizontal step ($A554). X kept.
BODY(func_A549_b2_body) { shot_code<0xA549>(label_of(kA549Labels, 3, entry)); }
ENTRY(func_A549_b2, func_A549_b2_body, 0);

// $A553: the RTS of the off-screen branch.
ROUTINE(func_A553_b2) { return rts(); }

// $A554: x -= x speed when obj_dir bit 1 is set, else x += x speed; no collision. X kept.
ROUTINE(func_A554_b2) { shot_code<0xA554>(0xA554); }

// $A55E: x += x speed (its RTS ends the caller).
ROUTINE(func_A55E_b2) { return jmp(func_F71D); }
