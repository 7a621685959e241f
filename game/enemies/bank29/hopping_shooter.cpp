// Hopping shooter (8 KB bank 29, $AA0A-$AA54 and $AA72-$AA99): hops along its heading with
// wall collision, rests on the ground between hops, turns to the player before each new hop
// and fires forward whenever its random fire timer runs out. The fall-and-land step between
// its two stretches ($AA55) and the shot ($AA9A) are routines of their own.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kHopSpeed = 0x03, kHopSpeedSub = 0x44;
constexpr uint8_t kFirstRest = 0x1E;
constexpr uint8_t kRest = 0x3C;
constexpr uint8_t kRightWallSet = 0x0A, kLeftWallSet = 0x0B;
constexpr uint8_t kRestAnim = 0x3B;
}  // namespace

// $AA0A: state 0 sets the hop speed $03:$44, a 30-frame first rest, the sprite facing and a
// random fire timer, and goes on. $AA2C: the fire timer; at 0 a shot and a new random wait.
// $AA3A: in the air (state bit 1 clear) one sideways move with wall collision (right: set
// $0A, JMP; $AA50 left: set $0B, runs on) into the fall-and-land step at $AA55. $AA72: on
// the ground, once the landing animation has played animation $3B; $AA86: the rest counts
// down, then the object faces the player, takes the air state again and a 60-frame rest.
// $AA99: returns. X kept.
BODY(func_AA0A_b14_body) {
    switch (entry) {
    case 1: goto l_AA2C;
    case 2: goto l_AA3A;
    case 3: goto l_AA50;
    case 4: goto l_AA72;
    case 5: goto l_AA86;
    case 6: goto l_AA99;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_AA2C;
    lda_imm(kHopSpeedSub);
    sta_absx(obj_yspeed_sub);
    lda_imm(kHopSpeed);
    sta_absx(obj_yspeed);
    lda_imm(kFirstRest);
    sta_absx(obj_work_a);
    if (!jsr(0xAA20, func_F883)) return;
    if (!jsr(0xAA23, func_A82E_b14)) return;
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_AA2C:
    dec_absx(obj_work_b);
    if (bne()) goto l_AA3A;
    if (!jsr(0xAA31, func_AA9A_b14)) return;
    if (!jsr(0xAA34, func_A82E_b14)) return;
    sta_absx(obj_work_b);
l_AA3A:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_AA72;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AA50;
    ldy_imm(kRightWallSet);
    if (!jsr(0xAA4A, func_F580)) return;
    return jmp(func_AA55_b14);
l_AA50:
    ldy_imm(kLeftWallSet);
    if (!jsr(0xAA52, func_F5C4)) return;
    // $AA55-$AA71 hold the fall-and-land step, a routine of its own.
    return tail(func_AA55_b14);  // layout: 29 bytes, runs on into $AA55; its code up to $AA71
l_AA72:
    lda_absx(obj_anim);
    cmp_imm(kRestAnim);
    if (beq()) goto l_AA86;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_AA99;
    lda_imm(kRestAnim);
    if (!jsr(0xAA83, func_F835)) return;
l_AA86:
    dec_absx(obj_work_a);
    if (bne()) goto l_AA99;
    if (!jsr(0xAA8B, func_F869)) return;
    if (!jsr(0xAA8E, func_F883)) return;
    dec_absx(obj_flags);
    lda_imm(kRest);
    sta_absx(obj_work_a);
l_AA99:
    return rts();
}
ENTRY(func_AA0A_b14, func_AA0A_b14_body, 0);
ENTRY(func_AA2C_b14, func_AA0A_b14_body, 1);
ENTRY(func_AA3A_b14, func_AA0A_b14_body, 2);
ENTRY(func_AA50_b14, func_AA0A_b14_body, 3);
ENTRY(func_AA72_b14, func_AA0A_b14_body, 4);
ENTRY(func_AA86_b14, func_AA0A_b14_body, 5);
ENTRY(func_AA99_b14, func_AA0A_b14_body, 6);
