// Burst cannon (8 KB bank 5, $A561-$A68D, hop_speed_tables $A6F3-$A6FA and
// burst_pattern_tables $A6FB-$A795 behind it): three volleys of six shots 150 counted
// frames apart, each with one of five random velocity patterns; then two table jumps and a
// reappearance at the other side of the screen, turned round, for the next series.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A632_b2();

namespace {
// Jumps by j = obj_work_b (0, 1).
constexpr uint16_t hop_yspeed_sub_table = 0xA6F3;
constexpr uint16_t hop_yspeed_table = 0xA6F5;
constexpr uint16_t hop_xspeed_sub_table = 0xA6F7;
constexpr uint16_t hop_xspeed_table = 0xA6F9;
// Volleys: shot obj_work_b by pattern p; the rest by 6p + shot i.
constexpr uint16_t burst_shot_work_b = 0xA6FB;
constexpr uint16_t burst_yspeed_sub = 0xA700;
constexpr uint16_t burst_yspeed = 0xA71E;
constexpr uint16_t burst_xspeed_sub = 0xA73C;
constexpr uint16_t burst_xspeed = 0xA75A;
constexpr uint16_t burst_shot_work_a = 0xA778;

constexpr uint16_t kRngC = rng_state + 2;  // $E6
constexpr uint8_t kFiringHold = 0x08;     // frames the firing frame stays shown
constexpr uint8_t kVolleyGap = 0x96;      // counted frames between two volleys
constexpr uint8_t kPlatformStop = 0x1E;   // gap count at which platform_dir is cleared
constexpr uint8_t kVolleys = 0x03;
constexpr uint8_t kPatterns = 0x05;
constexpr uint8_t kShotsLeft = 0x05;      // six shots: 5 down to 0
constexpr uint8_t kShotAnim = 0x10;
constexpr uint8_t kShotHitAttr = 0xA0;
constexpr uint8_t kShotType = 0xB7;
constexpr uint8_t kAnimJump = 0x03;
constexpr uint8_t kAnimStand = 0x01;
constexpr uint8_t kFloorSet = 0x1E;  // ceiling set $1F
constexpr uint8_t kJumps = 0x02;
constexpr uint8_t kLeftX = 0x38;     // where a series starts facing right
constexpr uint8_t kRightX = 0xC8;    // ... and facing left

// Entry labels of the state-0 body, by selector.
constexpr uint16_t kA561Labels[11] = {0xA561, 0xA5C1, 0xA579, 0xA5FD, 0xA56B, 0xA57C,
                                      0xA593, 0xA598, 0xA5A6, 0xA5AB, 0xA62F};

// State 0 from `at` on. $A561: another state: $A632. $A56B: the firing frame shown with a
// timer below 8 ends the frame; else frame 0 with its timer 0 ($A579/$A57C). The gap count
// obj_work_c running: - 1 (at $1E platform_dir = 0), end of frame. $A593: volleys left
// obj_work_b 0: 3 ($A5A6) and fire; else - 1 ($A598): still not 0: fire; 0: animation 3 and
// state 1. Fire ($A5AB): p = (rng_state[0] + rng_state[2] + carry, stored in rng_state[0])
// mod 5, tmp_00 = 6p ($A5C1: from the add of 2p), gap $96, the firing frame; loop ($A5D3)
// of six shots (type $B7) from the pattern tables at 6p + i with the cannon's position and
// obj_dir, as long as free slots last ($A5FD: from the obj_work_a store, $A605: from the
// x store). Exit $A62F: X = tmp_02.
template <uint16_t kStart>
void volley_code(uint16_t at) {
    switch (at) {
    case 0xA561: goto l_A561;
    case 0xA56B: goto l_A56B;
    case 0xA579: goto l_A579;
    case 0xA57C: goto l_A57C;
    case 0xA593: goto l_A593;
    case 0xA598: goto l_A598;
    case 0xA5A6: goto l_A5A6;
    case 0xA5AB: goto l_A5AB;
    case 0xA5C1: goto l_A5C1;
    case 0xA5D3: goto l_A5D3;
    case 0xA5FD: goto l_A5FD;
    case 0xA605: goto l_A605;
    case 0xA62F: goto l_A62F;
    default: break;
    }
l_A561:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (beq()) goto l_A56B;
    return jmp(func_A632_b2);
l_A56B:
    lda_absx(obj_anim_frame);
    if (beq()) goto l_A57C;  // A = 0: the timer store below
    lda_absx(obj_anim_timer);
    cmp_imm(kFiringHold);
    if (bcc_back()) return tail(func_A553_b2);
    lda_imm(0x00);
l_A579:
    sta_absx(obj_anim_frame);
l_A57C:
    sta_absx(obj_anim_timer);
    lda_absx(obj_work_c);
    if (beq()) goto l_A593;
    dec_absx(obj_work_c);
    lda_absx(obj_work_c);
    cmp_imm(kPlatformStop);
    if (bne_back()) return tail(func_A553_b2);
    lda_imm(0x00);
    sta_zp(platform_dir);
    return rts();
l_A593:
    lda_absx(obj_work_b);
    if (beq()) goto l_A5A6;
l_A598:
    dec_absx(obj_work_b);
    if (bne()) goto l_A5AB;
    lda_imm(kAnimJump);
    if (!jsr(0xA59F, func_F835)) return;
    inc_absx(obj_flags);
    return rts();
l_A5A6:
    lda_imm(kVolleys);
    sta_absx(obj_work_b);
l_A5AB:
    lda_zp(rng_state);
    adc_zp(kRngC);
    sta_zp(rng_state);
    sta_zp(tmp_00);
    lda_imm(kPatterns);
    sta_zp(tmp_01);
    if (!jsr(0xA5B7, func_FCEB)) return;
    lda_zp(tmp_03);
    asl_a();
    sta_zp(tmp_00);
    asl_a();
    clc();  // the CLC lands the add on $A5C1
l_A5C1:
    adc_zp(tmp_00);
    sta_zp(tmp_00);
    lda_imm(kVolleyGap);
    sta_absx(obj_work_c);
    inc_absx(obj_anim_frame);
    lda_imm(kShotsLeft);
    sta_zp(tmp_01);
    stx_zp(tmp_02);
l_A5D3:
    if (!jsr(0xA5D3, func_FC53)) return;
    if (bcs()) goto l_A62F;
    ldx_zp(tmp_03);
    lda_absx(burst_shot_work_b);
    sta_absy(obj_work_b);
    ldx_zp(tmp_00);
    lda_absx(burst_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(burst_yspeed);
    sta_absy(obj_yspeed);
    lda_absx(burst_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(burst_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(burst_shot_work_a);
l_A5FD:
    sta_absy(obj_work_a);
    ldx_zp(tmp_02);
    lda_absx(obj_x);
l_A605:
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_imm(kShotAnim);
    if (!jsr(0xA61C, func_F846)) return;
    lda_imm(kShotHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    inc_zp(tmp_00);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_A5D3;
l_A62F:
    ldx_zp(tmp_02);
    return rts();
}
}  // namespace

// $A561: the burst cannon, one frame (see volley_code). X kept.
BODY(func_A561_b2_body) { volley_code<0xA561>(label_of(kA561Labels, 11, entry)); }
ENTRY(func_A561_b2, func_A561_b2_body, 0);
ENTRY(func_A5C1_b2, func_A561_b2_body, 1);
ENTRY(func_A579_b2, func_A561_b2_body, 2);
ENTRY(func_A5FD_b2, func_A561_b2_body, 3);
ENTRY(func_A56B_b2, func_A561_b2_body, 4);
ENTRY(func_A57C_b2, func_A561_b2_body, 5);
ENTRY(func_A593_b2, func_A561_b2_body, 6);
ENTRY(func_A598_b2, func_A561_b2_body, 7);
ENTRY(func_A5A6_b2, func_A561_b2_body, 8);
ENTRY(func_A5AB_b2, func_A561_b2_body, 9);
// $A5D3: the volley loop from its head on (same code as the body there).
ROUTINE(func_A5D3_b2) { volley_code<0xA5D3>(0xA5D3); }
// $A605: the volley loop from the shot's x store on (same code as the body there).
ROUTINE(func_A605_b2) { volley_code<0xA605>(0xA605); }
// $A62F: X = tmp_02, RTS (same code as the body there).
ROUTINE(func_A62F_b2) { volley_code<0xA62F>(0xA62F); }

// $A632: state 1: the vertical step (floor set $1E); in the air one step along obj_dir bit 1
// ($A554). Landed ($A63C): jump j = obj_work_b < 2 with the speeds from $A6F3/$A6F5/$A6F7/
// $A6F9, j + 1; after the second ($A660): state 0, obj_work_b 0, facing and obj_dir
// reversed, x $38 facing right or $C8 facing left ($A680: A = $C8, $A682: x = A),
// animation 1 from frame 1. X kept.
BODY(func_A632_b2_body) {
    switch (entry) {
    case 1: goto l_A63C;
    case 2: goto l_A660;
    case 3: goto l_A680;
    case 4: goto l_A682;
    default: break;
    }
    ldy_imm(kFloorSet);
    if (!jsr(0xA634, func_F67C)) return;
    if (bcs()) goto l_A63C;
    return jmp(func_A554_b2);
l_A63C:
    lda_absx(obj_work_b);
    cmp_imm(kJumps);
    if (beq()) goto l_A660;
    tay();
    lda_absy(hop_yspeed_sub_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(hop_yspeed_table);
    sta_absx(obj_yspeed);
    lda_absy(hop_xspeed_sub_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(hop_xspeed_table);
    sta_absx(obj_xspeed);
    inc_absx(obj_work_b);
    return rts();
l_A660:
    dec_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_b);
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    and_imm(0x02);
    if (bne()) goto l_A680;
    lda_imm(kLeftX);
    if (bne()) goto l_A682;
l_A680:
    lda_imm(kRightX);
l_A682:
    sta_absx(obj_x);
    lda_imm(kAnimStand);
    if (!jsr(0xA687, func_F835)) return;
    inc_absx(obj_anim_frame);
    return rts();
}
ENTRY(func_A632_b2, func_A632_b2_body, 0);
ENTRY(func_A63C_b2, func_A632_b2_body, 1);
ENTRY(func_A660_b2, func_A632_b2_body, 2);
ENTRY(func_A680_b2, func_A632_b2_body, 3);
ENTRY(func_A682_b2, func_A632_b2_body, 4);
