// Hopping enemy (8 KB bank 5, $A393-$A450; its tables lie at $A4ED-$A50A): a random number
// of hops of random height aimed at the player, the shot spawner at the top of one chosen
// hop, then the switch to the timed dash state.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A422_b2();

namespace {
constexpr uint16_t state_handler_lo = 0xA4ED;  // by state 0-2
constexpr uint16_t state_handler_hi = 0xA4F0;
constexpr uint16_t hop_distance_offsets = 0xA4F3;  // by r: signed, added to the distance
constexpr uint16_t hop_yspeed_sub_table = 0xA4F7;  // by r
constexpr uint16_t hop_yspeed_table = 0xA4FB;      // by r
constexpr uint16_t hop_flight_times = 0xA4FF;      // by r: frames the hop's x speed is for
constexpr uint16_t hop_counts = 0xA503;            // by a random 0-3: hops to make
constexpr uint16_t shooting_hops = 0xA507;         // same index: obj_work_a of the shooting hop

constexpr uint8_t kFloorSet = 0x1E;  // ceiling set $1F
constexpr uint8_t kDashSpeed = 0x02;
constexpr uint8_t kDashFrames = 0x3C;
constexpr uint8_t kAnimDash = 0x01;

// Entry labels of the dispatcher, by selector.
constexpr uint16_t kA393Labels[3] = {0xA393, 0xA3A3, 0xA398};

// The state dispatch from `at` on: the handler of state obj_flags AND $0F from the tables
// at $A4ED/$A4F0 into tmp_00/tmp_01 ($A398: from the state in A), JMP ($0000) at $A3A3.
template <uint16_t kStart>
void dispatch_code(uint16_t at) {
    switch (at) {
    case 0xA393: goto l_A393;
    case 0xA398: goto l_A398;
    case 0xA3A3: goto l_A3A3;
    default: break;
    }
l_A393:
    lda_absx(obj_flags);
    and_imm(0x0F);
l_A398:
    tay();
    lda_absy(state_handler_lo);
    sta_zp(tmp_00);
    lda_absy(state_handler_hi);
    sta_zp(tmp_01);
l_A3A3:
    return jmp_ind(tmp_00);  // the state handlers lie in this bank; reaches: banks 5
}
}  // namespace

// $A393: the hopping enemy's state dispatch (see dispatch_code). X kept.
BODY(func_A393_b2_body) { dispatch_code<0xA393>(label_of(kA393Labels, 3, entry)); }
ENTRY(func_A393_b2, func_A393_b2_body, 0);
ENTRY(func_A398_b2, func_A393_b2_body, 2);
// $A3A3: JMP ($0000) (same code as the dispatcher there).
ROUTINE(func_A3A3_b2) { dispatch_code<0xA3A3>(0xA3A3); }

// $A3A6: state 0: hops obj_work_a and shooting hop obj_work_c from $A503/$A507 by
// (rng_state[0] + rng_state[1] + the entry carry, stored in rng_state[2]) AND 3; state 1
// in the same frame. $A3BE: state 1: the vertical step (tmp_0f = the y speed before it).
// Landed: face the player; hops - 1; below 0: the dash ($A422); else a new hop by r =
// (rng_state[0] + rng_state[2] + carry, stored in rng_state[3]) AND 3: y speed from
// $A4F7/$A4FB, x speed = (distance + offset $A4F3[r], the plain distance where that would
// wrap) * 256 / flight time $A4FF[r]. In the air ($A43D): on the shooting hop, passing the
// top of the arc, the shots ($A498); then one step along the facing ($A451), whose RTS ends
// the frame. $A3C1: state 1 with the old y speed in A. X kept.
BODY(func_A3A6_b2_body) {
    switch (entry) {
    case 1: goto l_A3C1;
    case 2: goto l_A3BE;
    default: break;
    }
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 2);
    and_imm(0x03);
    tay();
    lda_absy(hop_counts);
    sta_absx(obj_work_a);
    lda_absy(shooting_hops);
    sta_absx(obj_work_c);
    inc_absx(obj_flags);
l_A3BE:
    lda_absx(obj_yspeed);
l_A3C1:
    sta_zp(tmp_0f);
    ldy_imm(kFloorSet);
    if (!jsr(0xA3C5, func_F67C)) return;
    if (bcc()) goto l_A43D;
    if (!jsr(0xA3CA, func_F869)) return;
    if (!jsr(0xA3CD, func_F883)) return;
    dec_absx(obj_work_a);
    if (bpl()) goto l_A3D8;
    return jmp(func_A422_b2);
l_A3D8:
    lda_zp(rng_state);
    adc_zp(rng_state + 2);
    sta_zp(rng_state + 3);
    and_imm(0x03);
    tay();
    lda_absy(hop_yspeed_sub_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(hop_yspeed_table);
    sta_absx(obj_yspeed);
    lda_absy(hop_flight_times);
    sta_zp(tmp_03);
    lda_imm(0x00);
    sta_zp(tmp_00);
    sta_zp(tmp_02);
    if (!jsr(0xA3F8, func_F8C2)) return;
    sta_zp(tmp_01);
    clc();
    adc_absy(hop_distance_offsets);
    sta_zp(tmp_04);
    // The wrap test in 17 bytes, so that the divide's JSR lands at $A414: a positive offset
    // stores the sum unless it carried and goes on through the BCC at $A40E, which a
    // negative offset reaches directly (it stores the sum only when it carried).
    lda_absy(hop_distance_offsets);
    if (bmi()) goto l_A40E;
    if (bcs()) goto l_A414;
    lda_zp(tmp_04);
    sta_zp(tmp_01);
l_A40E:
    if (bcc()) goto l_A414;
    lda_zp(tmp_04);
    sta_zp(tmp_01);
l_A414:
    if (!jsr(0xA414, func_FD11)) return;
    lda_zp(tmp_04);
    sta_absx(obj_xspeed_sub);
    lda_zp(tmp_05);
    sta_absx(obj_xspeed);
    return rts();
    static_cast<void>(0);  // layout: 27 bytes: $A422-$A43C are the switch to the dash
l_A43D:
    lda_absx(obj_work_a);
    cmp_absx(obj_work_c);
    if (bne()) return tail(func_A451_b2);
    lda_zp(tmp_0f);
    if (bmi()) return tail(func_A451_b2);
    lda_absx(obj_yspeed);
    if (bpl()) return tail(func_A451_b2);
    if (!jsr(0xA44E, func_A498_b2)) return;
    return tail(func_A451_b2);
}
ENTRY(func_A3A6_b2, func_A3A6_b2_body, 0);
ENTRY(func_A3C1_b2, func_A3A6_b2_body, 1);
ENTRY(func_A3BE_b2, func_A3A6_b2_body, 2);

// $A422: hops done: state 2 (the dash), x speed 2.0, obj_work_b = 60 frames, animation 1
// from frame 1. X kept.
BODY(func_A422_b2_body) {
    (void)entry;  // entered at its start only
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    lda_imm(kDashSpeed);
    sta_absx(obj_xspeed);
    lda_imm(kDashFrames);
    sta_absx(obj_work_b);
    lda_imm(kAnimDash);
    if (!jsr(0xA436, func_F835)) return;
    inc_absx(obj_anim_frame);
    return rts();
}
ENTRY(func_A422_b2, func_A422_b2_body, 0);

// $A43C: the RTS that ends the switch to the dash; the dash branches here to end a frame.
ROUTINE(func_A43C_b2) { return rts(); }
