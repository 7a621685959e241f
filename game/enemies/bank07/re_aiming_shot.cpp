// Re-aiming shot (8 KB bank 7, $A277-$A318): aims at the player, flies straight, stops 12
// frames after coming within 12 px of the player horizontally, plays its second animation
// once, aims again and flies on; freed when it leaves the screen vertically.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kAnimFly = 0x2D, kAnimStop = 0x2E;
constexpr uint8_t kNear = 0x0C;       // horizontal distance that starts the countdown
constexpr uint8_t kStopFrames = 0x0C;
constexpr uint8_t kAimSpeed = 0x03, kAimSpeedSub = 0x4C;
}  // namespace

// $A277: re-aiming shot, one frame. State 0 clears the work bytes, sets the countdown and
// aims (state 1), then the same frame goes on ($A28F). State 2 waits ($A2EE) for animation
// $2E to wrap, then animation $2D, a new aim and state 1. Flying: up ($A299: the test on
// A = obj_dir bit 3) or down ($A2A8) by the y speed, freed ($A302) when obj_y_screen is not
// 0 ($A2A3: the test on A); facing and a move right ($A2BA) or left ($A2C0) by obj_dir
// bit 0 ($A2B0); the approach flag within 12 px ($A2C3); once near and not yet re-aimed,
// the countdown ($A2D3) to the stop ($A2E2: from the obj_work_b increment, $A2E7: the
// animation change with A = $2E), state 2. $A2D2 and $A301: RTS. X kept.
BODY(func_A277_b3_body) {
    switch (entry) {
    case 1: goto l_A28F;
    case 2: goto l_A299;
    case 3: goto l_A2A3;
    case 4: goto l_A2A8;
    case 5: goto l_A2B0;
    case 6: goto l_A2BA;
    case 7: goto l_A2C0;
    case 8: goto l_A2C3;
    case 9: goto l_A2D2;
    case 10: goto l_A2D3;
    case 11: goto l_A2E2;
    case 12: goto l_A2E7;
    case 13: goto l_A2EE;
    case 14: goto l_A301;
    case 15: goto l_A302;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A28F;
    sta_absx(obj_work_a);  // A = 0 from the state test
    sta_absx(obj_work_b);
    lda_imm(kStopFrames);
    sta_absx(obj_work_c);
    if (!jsr(0xA289, func_A308_b3)) return;
    inc_absx(obj_flags);
l_A28F:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A2EE;
    lda_absx(obj_dir);
l_A299:
    and_imm(0x08);
    if (beq()) goto l_A2A8;
    if (!jsr(0xA29D, func_F779)) return;
    lda_absx(obj_y_screen);
l_A2A3:
    if (bne()) goto l_A302;
    jmp_label();
    goto l_A2B0;
l_A2A8:
    if (!jsr(0xA2A8, func_F759)) return;
    lda_absx(obj_y_screen);
    if (bne()) goto l_A302;
l_A2B0:
    if (!jsr(0xA2B0, func_F883)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A2C0;
l_A2BA:
    if (!jsr(0xA2BA, func_F71D)) return;
    jmp_label();
    goto l_A2C3;
l_A2C0:
    if (!jsr(0xA2C0, func_F73B)) return;
l_A2C3:
    lda_absx(obj_work_a);
    if (bne()) goto l_A2D3;
    if (!jsr(0xA2C8, func_F8C2)) return;
    cmp_imm(kNear);
    if (bcs()) goto l_A2D2;
    inc_absx(obj_work_a);
l_A2D2:
    return rts();
l_A2D3:
    lda_absx(obj_work_b);
    if (bne()) goto l_A301;
    dec_absx(obj_work_c);
    if (bne()) goto l_A301;
    lda_imm(kStopFrames);
    sta_absx(obj_work_c);
l_A2E2:
    inc_absx(obj_work_b);
    lda_imm(kAnimStop);
l_A2E7:
    if (!jsr(0xA2E7, func_F835)) return;
    inc_absx(obj_flags);
    return rts();
l_A2EE:
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_A301;
    lda_imm(kAnimFly);
    if (!jsr(0xA2F8, func_F835)) return;
    if (!jsr(0xA2FB, func_A308_b3)) return;
    dec_absx(obj_flags);
l_A301:
    return rts();
l_A302:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
}
ENTRY(func_A277_b3, func_A277_b3_body, 0);
ENTRY(func_A28F_b3, func_A277_b3_body, 1);
ENTRY(func_A299_b3, func_A277_b3_body, 2);
ENTRY(func_A2A3_b3, func_A277_b3_body, 3);
ENTRY(func_A2A8_b3, func_A277_b3_body, 4);
ENTRY(func_A2B0_b3, func_A277_b3_body, 5);
ENTRY(func_A2BA_b3, func_A277_b3_body, 6);
ENTRY(func_A2C0_b3, func_A277_b3_body, 7);
ENTRY(func_A2C3_b3, func_A277_b3_body, 8);
ENTRY(func_A2D2_b3, func_A277_b3_body, 9);
ENTRY(func_A2D3_b3, func_A277_b3_body, 10);
ENTRY(func_A2E2_b3, func_A277_b3_body, 11);
ENTRY(func_A2E7_b3, func_A277_b3_body, 12);
ENTRY(func_A2EE_b3, func_A277_b3_body, 13);
ENTRY(func_A301_b3, func_A277_b3_body, 14);
ENTRY(func_A302_b3, func_A277_b3_body, 15);

// $A308: aim object X at the player at $03:$4C px per frame: speed magnitudes and
// obj_dir := the direction bits. X kept; Y and tmp_00-tmp_07, tmp_09-tmp_0C clobbered.
ROUTINE(func_A308_b3) {
    lda_imm(kAimSpeedSub);
    sta_zp(tmp_02);
    lda_imm(kAimSpeed);
    sta_zp(tmp_03);
    if (!jsr(0xA310, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    return rts();
}
