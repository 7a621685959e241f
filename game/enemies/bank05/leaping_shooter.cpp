// Leaping shooter (8 KB bank 5, $A1DD-$A34B, shooter tables $A34C-$A35F): standing, it faces
// the player and fires short bursts when the player is close enough vertically, then leaps
// toward the player's x up to line $50 and drops back; in the air it fires longer bursts of
// shots placed ahead of it.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Tables by the state (0 standing, 1 in the air).
constexpr uint16_t kShotYSpeedSub = 0xA34C;
constexpr uint16_t kShotYSpeed = 0xA34E;
constexpr uint16_t kShotXSpeedSub = 0xA350;
constexpr uint16_t kShotXSpeed = 0xA352;
constexpr uint16_t kShotGap = 0xA354;     // frames between two shots of a burst
constexpr uint16_t kShotType = 0xA356;
constexpr uint16_t kShotAnim = 0xA358;
constexpr uint16_t kBurstRange = 0xA35A;  // vertical distance below which a burst starts
// 16-bit x offsets of an airborne shot by obj_dir AND 2: low byte $A35C + i, high $A35D + i.
constexpr uint16_t kAirShotXLo = 0xA35C;
constexpr uint16_t kAirShotXHi = 0xA35D;

constexpr uint16_t kRngC = rng_state + 2;  // $E6
constexpr uint16_t kRngD = rng_state + 3;  // $E7
constexpr uint16_t kPlayerY = obj_y;       // slot 0
constexpr uint8_t kLeapTopY = 0x50;
constexpr uint8_t kLeapAnim = 0x1C;
constexpr uint8_t kAirBurst = 5;           // four shots

// Entry labels by selector.
constexpr uint16_t kA1DDLabels[5] = {0xA1DD, 0xA1F8, 0xA21B, 0xA23C, 0xA24D};
constexpr uint16_t kA252Labels[18] = {0xA252, 0xA299, 0xA31A, 0xA340, 0xA30F, 0xA262,
                                      0xA26B, 0xA28D, 0xA2B1, 0xA2B6, 0xA2C5, 0xA2D9,
                                      0xA2DC, 0xA2DD, 0xA2E0, 0xA2EA, 0xA343, 0xA349};

// The behaviour from `at` on. $A1DD: state 0 with animation 1 goes on in the shooting
// subroutine; with another animation it waits for frame 2, then sets animation 1 and jumps
// there (A = 1 is loaded once for the compare and kept for $F835: the bytes to $A1F8 allow
// no second load). $A1F8: state 1 shoots (JSR), then rises while obj_y >= $50 ($A23C: up
// with ceiling set $1F, then sideways along obj_work_d bit 0 with wall set $20 right
// ($A24D) or $21 left, facing kept) until the top turns it to the falling phase (y speed
// 1.0, obj_work_d bit 4); $A21B: falls with floor set $1E and, landed, goes back to state 0
// with animation 1 or 2 started at frame 1. X kept.
template <uint16_t kStart>
void leaper_code(uint16_t at) {
    switch (at) {
    case 0xA1DD: goto l_A1DD;
    case 0xA1F8: goto l_A1F8;
    case 0xA21B: goto l_A21B;
    case 0xA23C: goto l_A23C;
    case 0xA24D: goto l_A24D;
    default: break;
    }
l_A1DD:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A1F8;
    lda_imm(0x01);
    cmp_absx(obj_anim);
    if (beq()) return tail(func_A252_b2);
    ldy_absx(obj_anim_frame);
    cpy_imm(0x02);
    if (bne_back()) return tail(func_A1DC_b2);
    if (!jsr(0xA1F2, func_F835)) return;
    return jmp(func_A252_b2);
l_A1F8:
    if (!jsr(0xA1F8, func_A252_b2)) return;
    lda_absx(obj_work_d);
    and_imm(0xF0);
    if (bne()) goto l_A21B;
    lda_absx(obj_y);
    cmp_imm(kLeapTopY);
    if (bcs()) goto l_A23C;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_yspeed);
    lda_absx(obj_work_d);
    ora_imm(0x10);
    sta_absx(obj_work_d);
l_A21B:
    ldy_imm(0x1E);
    if (!jsr(0xA21D, func_F606)) return;
    if (bcc()) goto l_A23B;
    dec_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    lda_absx(obj_anim_frame);
    and_imm(0x01);
    clc();
    adc_imm(0x01);
    if (!jsr(0xA235, func_F835)) return;
    inc_absx(obj_anim_frame);
l_A23B:
    return rts();
l_A23C:
    ldy_imm(0x1F);
    if (!jsr(0xA23E, func_F642)) return;
    lda_absx(obj_work_d);
    and_imm(0x01);
    if (bne()) goto l_A24D;
    ldy_imm(0x21);
    return jmp(func_F5CC);
l_A24D:
    ldy_imm(0x20);
    return jmp(func_F588);
}

// The shooting subroutine from `at` on (S = the state). $A252: face the player, hold
// frame 0; $A262: the gap count obj_work_b runs down first; $A26B: Y = S; a running burst
// ($A276) counts obj_work_c down and fires one shot ($A2DD) with the gap $A354[S] in the
// shooting pose; its end in state 0 ($A28D) starts the leap: state 1, speeds aimed at the
// player's x and line $50 at 1 + $60/256 px per frame (the player's obj_y is $50 only
// for the aim, kept on the stack; $A299 the store of $50), obj_work_d = obj_dir, and
// ($A2B1) animation $1C by a JMP to $F835. No burst ($A2B6): one starts when the player is
// less than $A35A[S] lines away: 5 in state 1, in state 0 ($A2C5) 2 + the random sum
// rng_state[2] + rng_state[3] (carry clear from the range test, stored back to $E6) mod 3;
// $A2D9: obj_work_c = A. A shot ($A2DD): a free slot (none: the RTS at $A2DC) set up from
// the tables by S ($A2E0 the no-slot test, $A2EA the store of S in tmp_01, $A30F the JSR
// to $F846, $A31A the x copy), with the shooter's position and facing; in state 1 the 16-bit
// offset by obj_dir AND 2 is added to the shot's x (A = obj_dir is left from the facing
// copy; $A340 the high byte, $A343 its add). $A349: X = tmp_00, RTS.
template <uint16_t kStart>
void shooter_code(uint16_t at) {
    switch (at) {
    case 0xA252: goto l_A252;
    case 0xA262: goto l_A262;
    case 0xA26B: goto l_A26B;
    case 0xA28D: goto l_A28D;
    case 0xA299: goto l_A299;
    case 0xA2B1: goto l_A2B1;
    case 0xA2B6: goto l_A2B6;
    case 0xA2C5: goto l_A2C5;
    case 0xA2D9: goto l_A2D9;
    case 0xA2DC: goto l_A2DC;
    case 0xA2DD: goto l_A2DD;
    case 0xA2E0: goto l_A2E0;
    case 0xA2EA: goto l_A2EA;
    case 0xA30F: goto l_A30F;
    case 0xA31A: goto l_A31A;
    case 0xA340: goto l_A340;
    case 0xA343: goto l_A343;
    case 0xA349: goto l_A349;
    default: break;
    }
l_A252:
    if (!jsr(0xA252, func_F869)) return;
    if (!jsr(0xA255, func_F883)) return;
    lda_absx(obj_anim_frame);
    if (bne()) goto l_A262;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_A262:
    lda_absx(obj_work_b);
    if (beq()) goto l_A26B;
    dec_absx(obj_work_b);
    return rts();
l_A26B:
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absx(obj_work_c);
    if (beq()) goto l_A2B6;
    dec_absx(obj_work_c);
    if (beq()) goto l_A28D;
    lda_absy(kShotGap);
    sta_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    if (bne()) goto l_A2DD;
l_A28D:
    tya();
    if (bne()) goto l_A2DC;
    inc_absx(obj_flags);
    lda_abs(kPlayerY);
    pha();
    lda_imm(kLeapTopY);
l_A299:
    sta_abs(kPlayerY);
    lda_imm(0x60);
    sta_zp(tmp_02);
    lda_imm(0x01);
    sta_zp(tmp_03);
    if (!jsr(0xA2A4, func_FC63)) return;
    lda_absx(obj_dir);
    sta_absx(obj_work_d);
    pla();
    sta_abs(kPlayerY);
l_A2B1:
    lda_imm(kLeapAnim);
    return jmp(func_F835);
l_A2B6:
    if (!jsr(0xA2B6, func_F8B3)) return;
    cmp_absy(kBurstRange);
    if (bcs()) goto l_A2DC;
    tya();
    if (beq()) goto l_A2C5;
    lda_imm(kAirBurst);
    if (bne()) goto l_A2D9;
l_A2C5:
    lda_zp(kRngC);
    adc_zp(kRngD);
    sta_zp(kRngC);
    sta_zp(tmp_00);
    lda_imm(0x03);
    sta_zp(tmp_01);
    if (!jsr(0xA2D1, func_FCEB)) return;
    lda_zp(tmp_03);
    clc();
    adc_imm(0x02);
l_A2D9:
    sta_absx(obj_work_c);
l_A2DC:
    return rts();
l_A2DD:
    if (!jsr(0xA2DD, func_FC53)) return;
l_A2E0:
    if (bcs_back()) goto l_A2DC;
    stx_zp(tmp_00);
    lda_absx(obj_flags);
    and_imm(0x0F);
    tax();
l_A2EA:
    stx_zp(tmp_01);
    lda_absx(kShotYSpeedSub);
    sta_absy(obj_yspeed_sub);
    lda_absx(kShotYSpeed);
    sta_absy(obj_yspeed);
    lda_absx(kShotXSpeedSub);
    sta_absy(obj_xspeed_sub);
    lda_absx(kShotXSpeed);
    sta_absy(obj_xspeed);
    lda_absx(kShotType);
    sta_absy(obj_type);
    lda_absx(kShotAnim);
    ldx_zp(tmp_00);
l_A30F:
    if (!jsr(0xA30F, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_absx(obj_x);
l_A31A:
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    ldx_zp(tmp_01);
    if (beq()) goto l_A349;
    and_imm(0x02);
    tax();
    clc();
    lda_absy(obj_x);
    adc_absx(kAirShotXLo);
    sta_absy(obj_x);
l_A340:
    lda_absy(obj_x_screen);
l_A343:
    adc_absx(kAirShotXHi);
    sta_absy(obj_x_screen);
l_A349:
    ldx_zp(tmp_00);
    return rts();
}
}  // namespace

// $A1DD: leaping shooter, one frame: bursts while standing, a leap toward the player after
// each, longer bursts in the air; back to standing on landing. X kept.
BODY(func_A1DD_b2_body) { leaper_code<0xA1DD>(label_of(kA1DDLabels, 5, entry)); }
ENTRY(func_A1DD_b2, func_A1DD_b2_body, 0);
ENTRY(func_A1F8_b2, func_A1DD_b2_body, 1);
ENTRY(func_A21B_b2, func_A1DD_b2_body, 2);
ENTRY(func_A23C_b2, func_A1DD_b2_body, 3);

// $A24D: Y = $20, JMP $F588: one step right with wall collision, facing kept.
ROUTINE(func_A24D_b2) { leaper_code<0xA24D>(0xA24D); }

// $A252: shooting subroutine: faces the player, counts the gap and the burst, fires shots
// of the state's kind and, when a standing burst ends, starts the leap. X kept (returns
// with X = tmp_00 after a shot); A, Y and tmp_00-tmp_07 clobbered.
BODY(func_A252_b2_body) { shooter_code<0xA252>(label_of(kA252Labels, 18, entry)); }
ENTRY(func_A252_b2, func_A252_b2_body, 0);
ENTRY(func_A299_b2, func_A252_b2_body, 1);
ENTRY(func_A31A_b2, func_A252_b2_body, 2);
ENTRY(func_A340_b2, func_A252_b2_body, 3);
ENTRY(func_A30F_b2, func_A252_b2_body, 4);
ENTRY(func_A262_b2, func_A252_b2_body, 5);
ENTRY(func_A26B_b2, func_A252_b2_body, 6);
ENTRY(func_A28D_b2, func_A252_b2_body, 7);
ENTRY(func_A2B6_b2, func_A252_b2_body, 9);
ENTRY(func_A2C5_b2, func_A252_b2_body, 10);
ENTRY(func_A2DD_b2, func_A252_b2_body, 13);
ENTRY(func_A2E0_b2, func_A252_b2_body, 14);
ENTRY(func_A2EA_b2, func_A252_b2_body, 15);
ENTRY(func_A343_b2, func_A252_b2_body, 16);

// $A2B1: animation $1C by a JMP to $F835 (its RTS ends the caller).
ROUTINE(func_A2B1_b2) { shooter_code<0xA2B1>(0xA2B1); }
// $A2D9: obj_work_c,X = A, RTS.
ROUTINE(func_A2D9_b2) { shooter_code<0xA2D9>(0xA2D9); }
// $A2DC: the RTS that ends a shooting frame without a shot.
ROUTINE(func_A2DC_b2) { shooter_code<0xA2DC>(0xA2DC); }
// $A349: X = tmp_00, RTS.
ROUTINE(func_A349_b2) { shooter_code<0xA349>(0xA349); }
