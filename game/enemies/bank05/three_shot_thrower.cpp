// Three-shot thrower (8 KB bank 5, $A022-$A1A5, state table $A035-$A038 and thrower tables
// $A1A6-$A1B3): it faces the player and, whenever none of its shots is out, throws three
// aimed arcing shots; a hit that empties its hit points sends it, after a random wait, to
// the x the player had and back to rest.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A0AE_b2();
void func_A12C_b2();

namespace {
constexpr uint16_t kStateLo = 0xA035;  // handler addresses by the state (two states)
constexpr uint16_t kStateHi = 0xA037;
constexpr uint16_t kWaitFrames = 0xA1A6;   // 3 entries by a random value mod 3
constexpr uint16_t kStepAnims = 0xA1A9;    // by obj_work_c: 1 starts the walk, 0 ends it
constexpr uint16_t kShotYSpeedSub = 0xA1AB;  // by the shot number 2, 1, 0
constexpr uint16_t kShotYSpeed = 0xA1AE;
constexpr uint16_t kShotFlightTime = 0xA1B1;  // divisor of the shot's x speed

constexpr uint16_t kRngA = rng_state;      // $E4
constexpr uint16_t kRngB = rng_state + 1;  // $E5
constexpr uint16_t kPlayerX = obj_x;       // slot 0
constexpr uint8_t kHitAnim = 0x07;
constexpr uint8_t kThrowAnim = 0x02;
constexpr uint8_t kRestAnim = 0x01;
constexpr uint8_t kStepAnim = 0x08;
constexpr uint8_t kWalkAnim = 0x09;
constexpr uint8_t kShotAnim = 0x0A;
constexpr uint8_t kShotType = 0xB4;

// Entry labels by selector (an unused selector names the start).
constexpr uint16_t kA038Labels[2] = {0xA04C, 0xA04C};
constexpr uint16_t kA06ELabels[9] = {0xA06E, 0xA081, 0xA09D, 0xA078, 0xA084,
                                     0xA06E, 0xA091, 0xA0A4, 0xA0A7};
constexpr uint16_t kA0AFLabels[3] = {0xA0AF, 0xA0C0, 0xA0C5};
constexpr uint16_t kA0F9Labels[5] = {0xA0F9, 0xA120, 0xA0FF, 0xA113, 0xA11E};
constexpr uint16_t kA12CLabels[6] = {0xA12C, 0xA15B, 0xA161, 0xA16E, 0xA182, 0xA1A1};

// The resting handler from `at` on. $A039: faces the player and takes the weapon-hit test;
// a hit leaving hit points ends the frame; one that empties them ($A04C) gives state 1,
// animation 7, obj_hit_attr $AA and a wait from $A1A6 by (rng_state[1] + rng_state[0],
// carry clear from the hit, stored back to $E4) mod 3. No hit ($A06E): in animation 2, on
// the first timer frame of each animation frame, frame 1 throws ($A081) and frame 3
// ($A084) sets animation 1 (RTS $A090); in another animation ($A091) the frame is held and
// slots $1F-$10 are scanned ($A098, $A09D the animation test, $A0A4/$A0A7 the step): an
// object in use with animation $0A ends the frame, none starts animation 2 (RTS $A0AE).
template <uint16_t kStart>
void rest_code(uint16_t at) {
    switch (at) {
    case 0xA039: goto l_A039;
    case 0xA04C: goto l_A04C;
    case 0xA06E: goto l_A06E;
    case 0xA078: goto l_A078;
    case 0xA081: goto l_A081;
    case 0xA084: goto l_A084;
    case 0xA090: goto l_A090;
    case 0xA091: goto l_A091;
    case 0xA098: goto l_A098;
    case 0xA09D: goto l_A09D;
    case 0xA0A4: goto l_A0A4;
    case 0xA0A7: goto l_A0A7;
    case 0xA0AE: goto l_A0AE;
    default: break;
    }
l_A039:
    if (!jsr(0xA039, func_F869)) return;
    if (!jsr(0xA03C, func_F883)) return;
    if (!jsr_addr(0xA03F, weapon_hit_entry)) return;
    if (bcs()) goto l_A06E;
    lda_absx(obj_hp);
    if (bne()) goto l_A090;
    inc_absx(obj_flags);
l_A04C:
    lda_imm(kHitAnim);
    if (!jsr(0xA04E, func_F835)) return;
    lda_imm(0xAA);
    sta_absx(obj_hit_attr);
    lda_zp(kRngB);
    adc_zp(kRngA);
    sta_zp(kRngA);
    sta_zp(tmp_00);
    lda_imm(0x03);
    sta_zp(tmp_01);
    if (!jsr(0xA062, func_FCEB)) return;
    ldy_zp(tmp_03);
    lda_absy(kWaitFrames);
    sta_absx(obj_work_a);
    return rts();
l_A06E:
    lda_absx(obj_anim);
    cmp_imm(kThrowAnim);
    if (bne()) goto l_A091;
    lda_absx(obj_anim_timer);
l_A078:
    if (bne()) goto l_A090;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A084;
l_A081:
    if (!jsr(0xA081, func_A12C_b2)) return;
l_A084:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne()) goto l_A090;
    lda_imm(kRestAnim);
    if (!jsr(0xA08D, func_F835)) return;
l_A090:
    return rts();
l_A091:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    ldy_imm(0x1F);
l_A098:
    lda_absy(obj_flags);
    if (bpl()) goto l_A0A4;
l_A09D:
    lda_absy(obj_anim);
    cmp_imm(kShotAnim);
    if (beq()) goto l_A0AE;
l_A0A4:
    dey();
    cpy_imm(0x0F);
l_A0A7:
    if (bne_back()) goto l_A098;
    lda_imm(kThrowAnim);
    if (!jsr(0xA0AB, func_F835)) return;
l_A0AE:
    return rts();
}

// The walking handler from `at` on. $A0AF: the wait obj_work_a runs down (the frame ends
// on the RTS at $A0AE in front); at 0: obj_hit_attr $80, animation 8 ($A0C0 the JSR),
// obj_work_c = 1 ($A0C5 its store). $A0C8: in animation 9 it walks ($A0FF); otherwise, on
// timer 6 of frame obj_work_c, the animation $A1A9[obj_work_c] starts (obj_work_c is read
// twice: the bytes to the RTS at $A0F5 call for LDA/TAY), and with obj_work_c = 0 the
// state goes back to 0 with obj_hit_attr $CA; with 1 the walk target is the player's x
// ($A0F9 its store) and it faces the player. $A0FF: left (bit 1 of obj_dir) while obj_x >=
// the target, right ($A113) while below it (pixel bytes only); arrived ($A11E): animation 8
// ($A120 the JSR) one frame on, obj_work_c = 0. $A12B: the RTS. X kept.
template <uint16_t kStart>
void walk_code(uint16_t at) {
    switch (at) {
    case 0xA0AF: goto l_A0AF;
    case 0xA0C0: goto l_A0C0;
    case 0xA0C5: goto l_A0C5;
    case 0xA0F9: goto l_A0F9;
    case 0xA0FF: goto l_A0FF;
    case 0xA113: goto l_A113;
    case 0xA11E: goto l_A11E;
    case 0xA120: goto l_A120;
    case 0xA12B: goto l_A12B;
    default: break;
    }
l_A0AF:
    lda_absx(obj_work_a);
    if (beq()) goto l_A0C8;
    dec_absx(obj_work_a);
    if (bne_back()) return tail(func_A0AE_b2);
    lda_imm(0x80);
    sta_absx(obj_hit_attr);
    lda_imm(kStepAnim);
l_A0C0:
    if (!jsr(0xA0C0, func_F835)) return;
    lda_imm(0x01);
l_A0C5:
    sta_absx(obj_work_c);
l_A0C8:
    lda_absx(obj_anim);
    cmp_imm(kWalkAnim);
    if (beq()) goto l_A0FF;
    lda_absx(obj_anim_timer);
    cmp_imm(0x06);
    if (bne()) goto l_A0F5;
    lda_absx(obj_anim_frame);
    cmp_absx(obj_work_c);
    if (bne()) goto l_A0F5;
    lda_absx(obj_work_c);
    tay();
    lda_absy(kStepAnims);
    if (!jsr(0xA0E5, func_F835)) return;
    lda_absx(obj_work_c);
    if (bne()) goto l_A0F6;
    dec_absx(obj_flags);
    lda_imm(0xCA);
    sta_absx(obj_hit_attr);
l_A0F5:
    return rts();
l_A0F6:
    lda_abs(kPlayerX);
l_A0F9:
    sta_absx(obj_work_b);
    if (!jsr(0xA0FC, func_F869)) return;
l_A0FF:
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A113;
    if (!jsr(0xA106, func_F73B)) return;
    lda_absx(obj_x);
    cmp_absx(obj_work_b);
    if (bcs()) goto l_A12B;
    if (bcc()) goto l_A11E;
l_A113:
    if (!jsr(0xA113, func_F71D)) return;
    lda_absx(obj_x);
    cmp_absx(obj_work_b);
    if (bcc()) goto l_A12B;
l_A11E:
    lda_imm(kStepAnim);
l_A120:
    if (!jsr(0xA120, func_F835)) return;
    inc_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_work_c);
l_A12B:
    return rts();
}

// The shot spawner from `at` on. $A12C: the distance term tmp_0c = |dx| + $40 (mod 256),
// tmp_0e = X, tmp_0f = 2; $A13A, the loop: a free slot (none: $A1A3) gets the y speed of
// shot tmp_0f and the x speed tmp_0c * 256 / $A1B1[k] with tmp_0c - $20 (floored at 0,
// $A15B the SBC, $A161 the store) as each shot's term; $A16E the x speed's store; type
// $B4, animation $0A, obj_hit_attr $80 ($A182 the type) and the thrower's position and
// facing; $A1A1 loops while tmp_0f stays >= 0. $A1A3: X = tmp_0e, RTS.
template <uint16_t kStart>
void spawner_code(uint16_t at) {
    switch (at) {
    case 0xA12C: goto l_A12C;
    case 0xA13A: goto l_A13A;
    case 0xA15B: goto l_A15B;
    case 0xA161: goto l_A161;
    case 0xA16E: goto l_A16E;
    case 0xA182: goto l_A182;
    case 0xA1A1: goto l_A1A1;
    case 0xA1A3: goto l_A1A3;
    default: break;
    }
l_A12C:
    if (!jsr(0xA12C, func_F8C2)) return;
    clc();
    adc_imm(0x40);
    sta_zp(tmp_0c);
    stx_zp(tmp_0e);
    lda_imm(0x02);
    sta_zp(tmp_0f);
l_A13A:
    if (!jsr(0xA13A, func_FC53)) return;
    if (bcs()) goto l_A1A3;
    ldx_zp(tmp_0f);
    lda_absx(kShotYSpeedSub);
    sta_absy(obj_yspeed_sub);
    lda_absx(kShotYSpeed);
    sta_absy(obj_yspeed);
    lda_absx(kShotFlightTime);
    sta_zp(tmp_03);
    lda_imm(0x00);
    sta_zp(tmp_02);
    sta_zp(tmp_00);
    lda_zp(tmp_0c);
    sec();
l_A15B:
    sbc_imm(0x20);
    if (bcs()) goto l_A161;
    lda_imm(0x00);
l_A161:
    sta_zp(tmp_01);
    sta_zp(tmp_0c);
    sty_zp(tmp_0d);
    if (!jsr(0xA167, func_FD11)) return;
    ldy_zp(tmp_0d);
    lda_zp(tmp_04);
l_A16E:
    sta_absy(obj_xspeed_sub);
    lda_zp(tmp_05);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_0e);
    lda_imm(kShotAnim);
    if (!jsr(0xA17A, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
l_A182:
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    dec_zp(tmp_0f);
l_A1A1:
    if (bpl_back()) goto l_A13A;
l_A1A3:
    ldx_zp(tmp_0e);
    return rts();
}
}  // namespace

// $A022: three-shot thrower: the state's handler from $A035/$A037 by JMP ($0000) (state 0
// rests and throws at $A039, state 1 walks at $A0AF). The body is named after $A01A, two
// bytes into the bank's entry table; its code starts at the dispatcher.
BODY_AT(func_A01A_b2_body, 0xA022) {
    switch (entry) { default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(kStateLo);
    sta_zp(tmp_00);
    lda_absy(kStateHi);
    sta_zp(tmp_01);
    return jmp_ind(tmp_00);  // the state handlers lie in this bank; reaches: banks 5
}
ENTRY(func_A022_b2, func_A01A_b2_body, 2);

// $A039: resting handler (state 0): faces the player; a hit that empties the hit points
// starts state 1; otherwise throws three shots on frame 1 of animation 2 and rests in
// animation 1 until no shot of animation $0A is left. X kept.
ROUTINE(func_A039_b2) { rest_code<0xA039>(0xA039); }

// $A04C: the resting handler's hit-out step from animation 7 on (obj_hit_attr $AA, the
// random wait). The body is named after $A038, the last byte of the state table in front.
BODY_AT(func_A038_b2_body, 0xA04C) { rest_code<0xA04C>(label_of(kA038Labels, 2, entry)); }
ENTRY(func_A04C_b2, func_A038_b2_body, 1);

// $A06E: the resting handler from the no-hit branch on: the throw in animation 2, else the
// scan for shots still out. X kept.
BODY(func_A06E_b2_body) { rest_code<0xA06E>(label_of(kA06ELabels, 9, entry)); }
ENTRY(func_A06E_b2, func_A06E_b2_body, 0);
ENTRY(func_A081_b2, func_A06E_b2_body, 1);
ENTRY(func_A09D_b2, func_A06E_b2_body, 2);
ENTRY(func_A078_b2, func_A06E_b2_body, 3);
ENTRY(func_A084_b2, func_A06E_b2_body, 4);
ENTRY(func_A091_b2, func_A06E_b2_body, 6);
ENTRY(func_A0A4_b2, func_A06E_b2_body, 7);
ENTRY(func_A0A7_b2, func_A06E_b2_body, 8);

// $A098: the scan for shots still out, from its loop head (Y = the slot to test).
ROUTINE(func_A098_b2) { rest_code<0xA098>(0xA098); }
// $A090: the RTS after the throw's animation step.
ROUTINE(func_A090_b2) { rest_code<0xA090>(0xA090); }
// $A0AE: the RTS that ends the resting handler; the walking wait ends its frames here.
ROUTINE(func_A0AE_b2) { rest_code<0xA0AE>(0xA0AE); }

// $A0AF: walking handler (state 1): waits obj_work_a frames, then in animation 8 and 9
// walks to the player's x it took at the start, and returns to state 0. X kept.
BODY(func_A0AF_b2_body) { walk_code<0xA0AF>(label_of(kA0AFLabels, 3, entry)); }
ENTRY(func_A0AF_b2, func_A0AF_b2_body, 0);
ENTRY(func_A0C0_b2, func_A0AF_b2_body, 1);
ENTRY(func_A0C5_b2, func_A0AF_b2_body, 2);

// $A0F9: the walking handler from the target's store (A = the target x) on. X kept.
BODY(func_A0F9_b2_body) { walk_code<0xA0F9>(label_of(kA0F9Labels, 5, entry)); }
ENTRY(func_A0F9_b2, func_A0F9_b2_body, 0);
ENTRY(func_A120_b2, func_A0F9_b2_body, 1);
ENTRY(func_A0FF_b2, func_A0F9_b2_body, 2);
ENTRY(func_A113_b2, func_A0F9_b2_body, 3);
ENTRY(func_A11E_b2, func_A0F9_b2_body, 4);

// $A12B: the RTS that ends the walking handler.
ROUTINE(func_A12B_b2) { walk_code<0xA12B>(0xA12B); }

// $A12C: shot spawner: three shots of type $B4 aimed in an arc at the player, x speeds
// (|dx| + $20, + 0, - $20) * 256 / the flight time from $A1B1; stops early without a free
// slot. X kept (from tmp_0e); A, Y, tmp_00-tmp_05 and tmp_0c-tmp_0f clobbered.
BODY(func_A12C_b2_body) { spawner_code<0xA12C>(label_of(kA12CLabels, 6, entry)); }
ENTRY(func_A12C_b2, func_A12C_b2_body, 0);
ENTRY(func_A15B_b2, func_A12C_b2_body, 1);
ENTRY(func_A161_b2, func_A12C_b2_body, 2);
ENTRY(func_A16E_b2, func_A12C_b2_body, 3);
ENTRY(func_A182_b2, func_A12C_b2_body, 4);
ENTRY(func_A1A1_b2, func_A12C_b2_body, 5);

// $A13A: the shot spawner from its loop head (tmp_0c, tmp_0e, tmp_0f as it left them).
ROUTINE(func_A13A_b2) { spawner_code<0xA13A>(0xA13A); }
// $A1A3: X = tmp_0e, RTS.
ROUTINE(func_A1A3_b2) { spawner_code<0xA1A3>(0xA1A3); }
