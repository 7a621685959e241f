// Aimed burst turret and straight mover (8 KB bank 29, $BA6C-$BB00, $BB16-$BB26 and
// $BB34-$BB54): a stationary shooter that rests 120 frames and then fires a burst of shots
// aimed at the player 19 frames apart, every frame ending in the destruction tail at $BB01;
// and the mover that steps its object by its speeds along obj_dir without collision.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kBurstSizes = 0xBB51;  // 4 entries by a random value AND 3
constexpr uint16_t kRngC = rng_state + 2;  // $E6
constexpr uint8_t kRestFrames = 0x78;
constexpr uint8_t kShotGap = 0x12;         // count-down frames between two shots
constexpr uint8_t kShotAnim = 0xBA;
constexpr uint8_t kShotType = 0x8F;
constexpr uint8_t kShotHitAttr = 0x80;
constexpr uint8_t kShotSpeed = 0x04;       // 4.0 px per frame along the aim
constexpr uint16_t kEnemyFlags = obj_flags + 0x10;  // slot 16 + Y
constexpr uint16_t kEnemyY = obj_y + 0x10;
}  // namespace

// $BA6C: burst turret. State 0: state 1, a burst size from $BB51[(rng_state[0] + rng_state[2]
// + the entry carry) AND 3] (the sum stored back to rng_state[0]), 120 frames of rest.
// State 1 ($BA8C): the rest counts down ($BAFE); then frame bit 0 is set and, when the gap
// count obj_work_c is 0, one shot (type $8F, animation $BA) is aimed at the player at 4 px
// per frame from the turret's position: no free slot, no shot and nothing counted; the last
// shot of the burst ($BAEE) clears the frame and goes back to state 0, any other sets a gap
// of 18 count-down frames ($BAF8). Every frame ends in the tail at $BB01. X kept.
BODY(func_BA6C_b14_body) {
    switch (entry) {
    case 2: goto l_BA8C;
    case 3: goto l_BAEE;
    case 4: goto l_BAF8;
    case 5: goto l_BAFE;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_BA8C;
    inc_absx(obj_flags);
    lda_zp(rng_state);
    adc_zp(kRngC);
    sta_zp(rng_state);
    and_imm(0x03);
    tay();
    lda_absy(kBurstSizes);
    sta_absx(obj_work_b);
    lda_imm(kRestFrames);
    sta_absx(obj_work_a);
    if (bne()) return tail(func_BB01_b14);
l_BA8C:
    lda_absx(obj_work_a);
    if (bne()) goto l_BAFE;
    lda_absx(obj_anim_frame);
    ora_imm(0x01);
    sta_absx(obj_anim_frame);
    lda_absx(obj_work_c);
    if (bne()) goto l_BAF8;
    if (!jsr(0xBA9E, func_FC53)) return;
    if (bcs()) return tail(func_BB01_b14);
    lda_imm(kShotAnim);
    if (!jsr(0xBAA5, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);  // $BAB5 is this instruction's operand byte: see func_BAB5_b14
    sta_absy(obj_y);
    lda_imm(kShotHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(kShotSpeed);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xBAD8, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    sta_absy(obj_dir);  // the aim's direction bits, A = tmp_0c
    dec_absx(obj_work_b);
    if (beq()) goto l_BAEE;
    lda_imm(kShotGap);
    sta_absx(obj_work_c);
    if (bne()) return tail(func_BB01_b14);
l_BAEE:
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    dec_absx(obj_flags);
    if (bne()) return tail(func_BB01_b14);
l_BAF8:
    dec_absx(obj_work_c);
    return jmp(func_BB01_b14);
l_BAFE:
    dec_absx(obj_work_a);
    return tail(func_BB01_b14);
}
ENTRY(func_BA6C_b14, func_BA6C_b14_body, 0);
ENTRY(func_BA8C_b14, func_BA6C_b14_body, 2);
ENTRY(func_BAEE_b14, func_BA6C_b14_body, 3);
ENTRY(func_BAFE_b14, func_BA6C_b14_body, 5);

// $BAB5: the operand byte of the turret's LDA obj_y,X at $BAB4: entered here the CPU runs
// $C0 $03 as CPY #$03 and then the shot's set-up from the obj_y store at $BAB7 on (A = y,
// Y = the shot's slot). A copy of the body's code, since no label of it can lie here.
ROUTINE(func_BAB5_b14) {
    cpy_imm(0x03);
    sta_absy(obj_y);
    lda_imm(kShotHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(kShotSpeed);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xBAD8, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    sta_absy(obj_dir);
    dec_absx(obj_work_b);
    if (beq()) return tail(func_BAEE_b14);
    lda_imm(kShotGap);
    sta_absx(obj_work_c);
    if (bne()) return tail(func_BB01_b14);
    return tail(func_BAEE_b14);
}

// $BAF8: the gap count obj_work_c - 1, then the tail at $BB01.
ROUTINE(func_BAF8_b14) {
    dec_absx(obj_work_c);
    return jmp(func_BB01_b14);
}

// $BB16: the destruction tail's sweep from slot 16 + Y down: an in-use slot whose obj_y is
// below $80 is freed; the loop and the rest of the tail go on at $BB27.
ROUTINE(func_BB16_b14) {
    lda_absy(kEnemyFlags);
    if (bpl()) return tail(func_BB27_b14);
    lda_absy(kEnemyY);
    cmp_imm(0x80);
    if (bcs()) return tail(func_BB27_b14);
    lda_imm(0x00);
    sta_absy(kEnemyFlags);
    return tail(func_BB27_b14);
}

void func_BB44_b14();

// $BB34: straight mover: x by the x speed, right when obj_dir bit 0 is set, else left
// ($BB41); then the vertical move at $BB44. X kept.
BODY(func_BB34_b14_body) {
    switch (entry) {
    case 1: goto l_BB41;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_BB41;
    if (!jsr(0xBB3B, func_F71D)) return;
    return jmp(func_BB44_b14);
l_BB41:
    if (!jsr(0xBB41, func_F73B)) return;
    return tail(func_BB44_b14);
}
ENTRY(func_BB34_b14, func_BB34_b14_body, 0);
ENTRY(func_BB41_b14, func_BB34_b14_body, 1);

// $BB44: y by the y speed, up when obj_dir bit 3 is set, else down ($BB4E); the mover's RTS
// ends the caller. X kept.
BODY(func_BB44_b14_body) {
    switch (entry) {
    case 1: goto l_BB4E;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_BB4E;
    return jmp(func_F779);
l_BB4E:
    return jmp(func_F759);
}
ENTRY(func_BB44_b14, func_BB44_b14_body, 0);

// $BB4E: move down by the y speed (its RTS ends the caller).
ROUTINE(func_BB4E_b14) { return jmp(func_F759); }
