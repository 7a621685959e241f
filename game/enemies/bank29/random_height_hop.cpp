// Landing tail of the pausing hopper and its random jump speed (8 KB bank 29, $B1D8-$B239,
// jump_speed_table $B23A-$B23D behind it): falls onto a floor with the airborne look; on
// landing it takes one of two jump speeds by a random bit, steps the state and shows the
// take-off look.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_B224_b14();

namespace {
// Jump speeds by a random bit j: fractions at $B23A + j, whole parts at $B23C + j.
constexpr uint16_t jump_speed_sub_table = 0xB23A;
constexpr uint16_t jump_speed_table = 0xB23C;

constexpr uint8_t kFloorSet = 0x18;
constexpr uint8_t kHitAirborne = 0xC3;
constexpr uint8_t kHitTakeOff = 0xCB;
constexpr uint8_t kAnimAirborne = 0x2A;
constexpr uint8_t kAnimTakeOff = 0x2B;

// Entry labels of func_B1D8_b14_body, by selector.
constexpr uint16_t kB1D8Labels[3] = {0xB1D8, 0xB1EE, 0xB1F5};

// $B1D8: the vertical step with floor set $18 (ceiling $19). Not landed ($B1EE): hit $C3,
// animation $2A. Landed: a new jump speed ($B224, carry set), state + 1, hit $CB,
// animation $2B. $B1F5: JMP $F835 with the caller's A. X kept.
template <uint16_t kStart>
void landing_code(uint16_t at) {
    switch (at) {
    case 0xB1D8: goto l_B1D8;
    case 0xB1EE: goto l_B1EE;
    case 0xB1F5: goto l_B1F5;
    default: break;
    }
l_B1D8:
    ldy_imm(kFloorSet);
    if (!jsr(0xB1DA, func_F67C)) return;
    if (bcc()) goto l_B1EE;
    if (!jsr(0xB1DF, func_B224_b14)) return;
    inc_absx(obj_flags);
    lda_imm(kHitTakeOff);
    sta_absx(obj_hit_attr);
    lda_imm(kAnimTakeOff);
    if (bne()) goto l_B1F5;
l_B1EE:
    lda_imm(kHitAirborne);
    sta_absx(obj_hit_attr);
    lda_imm(kAnimAirborne);
l_B1F5:
    return jmp(func_F835);
}
}  // namespace

// $B1D8: the pausing hopper's fall and landing.
BODY(func_B1D8_b14_body) { landing_code<0xB1D8>(label_of(kB1D8Labels, 3, entry)); }
ENTRY(func_B1D8_b14, func_B1D8_b14_body, 0);
// $B1EE: the airborne look: hit $C3, animation $2A (the same code as selector 1).
ROUTINE(func_B1EE_b14) { landing_code<0xB1EE>(0xB1EE); }
// $B1F5: JMP $F835 with the caller's A (the same code as selector 2).
ROUTINE(func_B1F5_b14) { landing_code<0xB1F5>(0xB1F5); }

// $B224: rng_state[1] = rng_state[0] + rng_state[1] + the incoming carry; j = its bit 0;
// y speed = jump_speed_table[j]:jump_speed_sub_table[j]. Returns A = the whole part, Y = j.
// X kept.
ROUTINE(func_B224_b14) {
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x01);
    tay();
    lda_absy(jump_speed_sub_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(jump_speed_table);
    sta_absx(obj_yspeed);
    return rts();
}
