// Three-child launcher (8 KB bank 29, $B07F-$B155): a stationary object that launches a
// type-$42 child (animation $E2) every 70 frames until three are out; from then on it
// counts the live animation-$E2 objects of slots 16-31 every frame and writes one launch
// off whenever that count is not exactly three.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_B11C_b14();

namespace {
constexpr uint8_t kAnimWait = 0xC6;
constexpr uint8_t kAnimLaunch = 0xD6;
constexpr uint8_t kAnimChild = 0xE2;
constexpr uint8_t kTypeChild = 0x42;
constexpr uint8_t kLaunchTime = 0x36;
constexpr uint8_t kAfterCountTime = 0x38;
constexpr uint8_t kPoseTime = 0x10;
constexpr uint8_t kMaxLaunches = 3;

// Entry labels of the two bodies, by selector.
constexpr uint16_t kB07FLabels[10] = {0xB07F, 0xB096, 0xB0AB, 0xB0B5, 0xB0CB,
                                      0xB0E0, 0xB0ED, 0xB0F7, 0xB110, 0xB0EC};
constexpr uint16_t kB0FCLabels[1] = {0xB0FC};

// The launcher's frame from `at` on.
// $B07F: state 0: sprite facing, state 1, obj_work_a = 54, obj_work_b = 16.
// $B096: state bit 1 set -> the pose ($B0CB); animation $D6 -> launch ($B0B5); three
// launches out -> the count ($B0ED); else $B0AB: obj_work_a counts down, at 0 animation $D6.
// $B0B5: frame 0 held, the child ($B11C), obj_work_c + 1 (also when nothing was made),
// obj_work_a = 54, state + 1. $B0CB: frame 0 held while obj_work_b counts the pose down; at
// 0 obj_work_b = 16, state - 1. $B0E0: animation $C6 unless it shows already. $B0EC: RTS.
// $B0ED: tmp_00 = 0, tmp_01 = $E2; Y = 31 down to 16 ($B0F7 the loop head, $B110 the
// animation compare, $B0FC the loop end): tmp_00 += 1 for each in-use slot showing tmp_01;
// a count other than 3 writes one launch off; then ($B10A) obj_work_a = 56. X kept.
template <uint16_t kStart>
void launcher_code(uint16_t at) {
    switch (at) {
    case 0xB07F: goto l_B07F;
    case 0xB096: goto l_B096;
    case 0xB0AB: goto l_B0AB;
    case 0xB0B5: goto l_B0B5;
    case 0xB0CB: goto l_B0CB;
    case 0xB0E0: goto l_B0E0;
    case 0xB0EC: goto l_B0EC;
    case 0xB0ED: goto l_B0ED;
    case 0xB0F7: goto l_B0F7;
    case 0xB0FC: goto l_B0FC;
    case 0xB10A: goto l_B10A;
    case 0xB110: goto l_B110;
    default: break;
    }
l_B07F:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B096;
    if (!jsr(0xB086, func_F883)) return;
    inc_absx(obj_flags);
    lda_imm(kLaunchTime);
    sta_absx(obj_work_a);
    lda_imm(kPoseTime);
    sta_absx(obj_work_b);
l_B096:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_B0CB;
    lda_absx(obj_anim);
    cmp_imm(kAnimLaunch);
    if (beq()) goto l_B0B5;
    lda_absx(obj_work_c);
    cmp_imm(kMaxLaunches);
    if (bcs()) goto l_B0ED;
l_B0AB:
    dec_absx(obj_work_a);
    if (bne()) goto l_B0E0;
    lda_imm(kAnimLaunch);
    if (!jsr(0xB0B2, func_F835)) return;
l_B0B5:
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    sta_absx(obj_anim_timer);
    if (!jsr(0xB0BD, func_B11C_b14)) return;
    inc_absx(obj_work_c);
    lda_imm(kLaunchTime);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_B0CB:
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    sta_absx(obj_anim_timer);
    dec_absx(obj_work_b);
    if (bne()) goto l_B0EC;
    lda_imm(kPoseTime);
    sta_absx(obj_work_b);
    dec_absx(obj_flags);
l_B0E0:
    lda_absx(obj_anim);
    cmp_imm(kAnimWait);
    if (beq()) goto l_B0EC;
    lda_imm(kAnimWait);
    if (!jsr(0xB0E9, func_F835)) return;
l_B0EC:
    return rts();
l_B0ED:
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_imm(kAnimChild);
    sta_zp(tmp_01);
    ldy_imm(0x1F);
l_B0F7:
    lda_absy(obj_flags);
    if (bmi()) goto l_B110;
l_B0FC:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_B0F7;
    lda_zp(tmp_00);
    cmp_imm(kMaxLaunches);
    if (beq()) goto l_B10A;
    dec_absx(obj_work_c);
l_B10A:
    lda_imm(kAfterCountTime);
    sta_absx(obj_work_a);
    return rts();
l_B110:
    lda_absy(obj_anim);
    cmp_zp(tmp_01);
    if (bne_back()) goto l_B0FC;
    inc_zp(tmp_00);
    jmp_label();
    goto l_B0FC;
}
}  // namespace

// $B07F: the launcher's frame.
BODY(func_B07F_b14_body) { launcher_code<0xB07F>(label_of(kB07FLabels, 10, entry)); }
ENTRY(func_B07F_b14, func_B07F_b14_body, 0);
ENTRY(func_B096_b14, func_B07F_b14_body, 1);
ENTRY(func_B0AB_b14, func_B07F_b14_body, 2);
ENTRY(func_B0B5_b14, func_B07F_b14_body, 3);
ENTRY(func_B0CB_b14, func_B07F_b14_body, 4);
ENTRY(func_B0E0_b14, func_B07F_b14_body, 5);
ENTRY(func_B0ED_b14, func_B07F_b14_body, 6);
ENTRY(func_B0F7_b14, func_B07F_b14_body, 7);
ENTRY(func_B110_b14, func_B07F_b14_body, 8);
ENTRY(func_B0EC_b14, func_B07F_b14_body, 9);
// $B0FC: the end of the count loop with the caller's Y and tmp_00/tmp_01 (the same code).
BODY(func_B0FC_b14_body) { launcher_code<0xB0FC>(label_of(kB0FCLabels, 1, entry)); }
ENTRY(func_B0FC_b14, func_B0FC_b14_body, 0);
// $B10A: obj_work_a = 56, RTS (the same code).
ROUTINE(func_B10A_b14) { launcher_code<0xB10A>(0xB10A); }

// $B11C: one child into a free slot 31-16 (none: C = 1, nothing made): obj_dir, x and
// x screen of the parent, obj_y + 4 (8-bit), animation $E2, sprite flags $98, hit $C0,
// type $42, obj_hp 1. $B155: the RTS. X kept.
BODY(func_B11C_b14_body) {
    switch (entry) { case 1: goto l_B155; default: break; }
    if (!jsr(0xB11C, func_FC53)) return;
    if (bcs()) goto l_B155;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    clc();
    adc_imm(0x04);
    sta_absy(obj_y);
    lda_imm(kAnimChild);
    if (!jsr(0xB13E, func_F846)) return;
    lda_imm(0x98);
    sta_absy(obj_sprite_flags);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(kTypeChild);
    sta_absy(obj_type);
    lda_imm(0x01);
    sta_absy(obj_hp);
l_B155:
    return rts();
}
ENTRY(func_B11C_b14, func_B11C_b14_body, 0);
ENTRY(func_B155_b14, func_B11C_b14_body, 1);
