// Dropping crawler (8 KB bank 6, run at $A472-$A4B2): creeps sideways at its x speed until
// the player is less than 6 pixels away (low byte of the distance), then drops with
// animation $51 at its y speed onto the floor (probe set $12) and lands with animation $59
// in state 1 for good.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kDropAnim = 0x51;
constexpr uint8_t kLandedAnim = 0x59;
constexpr uint8_t kFloorProbes = 0x12;
constexpr uint8_t kTriggerDistance = 0x06;
}  // namespace

// $A472: creeping (state 0, animation not $51): move by obj_dir bit 0, then the proximity
// test at $A490; otherwise straight to the fall. $A490: distance low byte below 6: drop
// animation and fall in the same frame; the fall (not once landed) moves down with floor
// probes $12, and a landing sets animation $59 and the next state. X kept.
BODY(func_8472_b3_body) {
    switch (entry) {
    case 1: goto l_A490;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kDropAnim);
    if (beq()) goto l_A49C;
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A49C;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A48D;
    if (!jsr(0xA487, func_F71D)) return;
    jmp_label();
    goto l_A490;
l_A48D:
    if (!jsr(0xA48D, func_F73B)) return;
l_A490:
    if (!jsr(0xA490, func_F8C2)) return;
    cmp_imm(kTriggerDistance);
    if (bcs()) goto l_A4B2;
    lda_imm(kDropAnim);
    if (!jsr(0xA499, func_F835)) return;
l_A49C:
    lda_absx(obj_anim);
    cmp_imm(kLandedAnim);
    if (beq()) goto l_A4B2;
    ldy_imm(kFloorProbes);
    if (!jsr(0xA4A5, func_F606)) return;
    if (bcc()) goto l_A4B2;
    lda_imm(kLandedAnim);
    if (!jsr(0xA4AC, func_F835)) return;
    inc_absx(obj_flags);
l_A4B2:
    return rts();
}
ENTRY(func_8472_b3, func_8472_b3_body, 0);
ENTRY(func_8490_b3, func_8472_b3_body, 1);
