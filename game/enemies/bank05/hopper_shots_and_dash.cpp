// Hopping enemy's timed dash state and its three aimed shots (8 KB bank 5, $A462-$A4EC,
// shot_row_offsets $A50B-$A50D): the dash winds up on frame 0 of the current animation,
// then runs along the facing until its count is used up and turns back to the player in
// state 0; the spawner throws three shots of type $B6 aimed above, at and below the player.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t shot_row_offsets = 0xA50B;  // by shot number k = 2, 1, 0: added to the player's y
constexpr uint16_t kPlayerY = obj_y;           // slot 0's obj_y

constexpr uint8_t kAnimRun = 0x05;
constexpr uint8_t kAnimStand = 0x03;
constexpr uint8_t kWindUpFrames = 0x03;  // frame 0 shown this long before the run starts
constexpr uint8_t kShotAnim = 0x0F;
constexpr uint8_t kShotHitAttr = 0x80;
constexpr uint8_t kShotType = 0xB6;
constexpr uint8_t kShotFlight = 0x25;  // frames of straight flight before the shot stops

// Entry labels of the two bodies, by selector.
constexpr uint16_t kA462Labels[2] = {0xA462, 0xA465};
constexpr uint16_t kA498Labels[6] = {0xA498, 0xA49A, 0xA4EA, 0xA4B9, 0xA4D6, 0xA4E2};

// The dash from `at` on. $A462: count used up ($A485): face the player, state 0 (flags
// kept), animation 3. Otherwise the count - 1; animation 5 running ($A46F): one step along
// the facing ($A451, its RTS ends the frame); else hold ($A474) until frame 0 has been
// shown 3 frames, then animation 5 and the first step in this frame. X kept.
template <uint16_t kStart>
void dash_code(uint16_t at) {
    switch (at) {
    case 0xA462: goto l_A462;
    case 0xA465: goto l_A465;
    case 0xA46F: goto l_A46F;
    case 0xA474: goto l_A474;
    default: break;
    }
l_A462:
    lda_absx(obj_work_b);
l_A465:
    if (beq()) goto l_A485;
    dec_absx(obj_work_b);
    lda_absx(obj_anim);
    cmp_imm(kAnimRun);
l_A46F:
    if (beq()) goto l_A482;
    lda_absx(obj_anim_frame);
l_A474:
    if (bne_back()) return tail(func_A43C_b2);
    lda_absx(obj_anim_timer);
    cmp_imm(kWindUpFrames);
    if (bcc_back()) return tail(func_A43C_b2);
    lda_imm(kAnimRun);
    if (!jsr(0xA47F, func_F835)) return;
l_A482:
    return jmp(func_A451_b2);
l_A485:
    if (!jsr(0xA485, func_F869)) return;
    if (!jsr(0xA488, func_F883)) return;
    lda_absx(obj_flags);
    and_imm(0xF0);
    sta_absx(obj_flags);
    lda_imm(kAnimStand);
    return jmp(func_F835);
}

// The spawner from `at` on. $A498: tmp_0e = the spawner, tmp_0f = 2; loop ($A49E): a free
// slot Y (none: the exit $A4EA) gets the spawner's position, flight $25 ($A4B9), stop 0,
// animation $0F, hit $80, type $B6; the player's y is pushed, offset by shot_row_offsets[k]
// ($A4D6: from the CLC on), the shot aimed at it at 4 px per frame and the y pulled back
// ($A4E2: from the PLA on); k - 1 while not negative. Exit: X = tmp_0e.
template <uint16_t kStart>
void spawner_code(uint16_t at) {
    switch (at) {
    case 0xA498: goto l_A498;
    case 0xA49A: goto l_A49A;
    case 0xA49E: goto l_A49E;
    case 0xA4B9: goto l_A4B9;
    case 0xA4D6: goto l_A4D6;
    case 0xA4E2: goto l_A4E2;
    case 0xA4EA: goto l_A4EA;
    default: break;
    }
l_A498:
    stx_zp(tmp_0e);
l_A49A:
    lda_imm(0x02);
    sta_zp(tmp_0f);
l_A49E:
    if (!jsr(0xA49E, func_FC53)) return;
    if (bcs()) goto l_A4EA;
    ldx_zp(tmp_0e);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(kShotFlight);
l_A4B9:
    sta_absy(obj_work_b);
    lda_imm(0x00);
    sta_absy(obj_work_a);
    lda_imm(kShotAnim);
    if (!jsr(0xA4C3, func_F846)) return;
    lda_imm(kShotHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    ldx_zp(tmp_0f);
    lda_abs(kPlayerY);
    pha();
l_A4D6:
    clc();
    adc_absx(shot_row_offsets);
    sta_abs(kPlayerY);
    tya();  // X = the shot (TYA, TAX)
    tax();
    if (!jsr(0xA4DF, func_A518_b2)) return;
l_A4E2:
    pla();
    sta_abs(kPlayerY);
    dec_zp(tmp_0f);
    if (bpl_back()) goto l_A49E;
l_A4EA:
    ldx_zp(tmp_0e);
    return rts();
}
}  // namespace

// $A462: the hopping enemy's timed dash, one frame (see dash_code).
BODY(func_A462_b2_body) { dash_code<0xA462>(label_of(kA462Labels, 2, entry)); }
ENTRY(func_A462_b2, func_A462_b2_body, 0);
ENTRY(func_A465_b2, func_A462_b2_body, 1);
// $A46F: the dash from its animation-5 test's branch on (same code as the body there).
ROUTINE(func_A46F_b2) { dash_code<0xA46F>(0xA46F); }
// $A474: the dash from its frame-0 test's branch on (same code as the body there).
ROUTINE(func_A474_b2) { dash_code<0xA474>(0xA474); }

// $A498: throw three shots aimed at the player's y + shot_row_offsets[k], k = 2, 1, 0, as
// long as free slots last (see spawner_code). X kept; A, Y, tmp_00-tmp_0f clobbered.
BODY(func_A498_b2_body) { spawner_code<0xA498>(label_of(kA498Labels, 6, entry)); }
ENTRY(func_A498_b2, func_A498_b2_body, 0);
ENTRY(func_A49A_b2, func_A498_b2_body, 1);
ENTRY(func_A4B9_b2, func_A498_b2_body, 3);
ENTRY(func_A4D6_b2, func_A498_b2_body, 4);
ENTRY(func_A4E2_b2, func_A498_b2_body, 5);
// $A49E: the spawner from its loop head on (same code as the body there).
ROUTINE(func_A49E_b2) { spawner_code<0xA49E>(0xA49E); }
