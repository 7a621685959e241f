// Pad-steered flyer (8 KB bank 28, $8947-$89C1): after a waiting and an opening animation
// it flies along obj_dir, speeding up by $0020 per frame to 3 px per frame, bobs a pixel
// up and down on alternate frames and moves up or down while Up or Down is held on pad 1;
// a vertical move off the screen frees its slot. The phase is the animation alone.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kOpenAnim = 0x71;
constexpr uint8_t kWaitAnimA = 0xAC;
constexpr uint8_t kWaitAnimB = 0xAE;
constexpr uint8_t kFlyAnim = 0xAF;
constexpr uint8_t kTopSpeed = 0x03;
constexpr uint8_t kAccelSub = 0x20;
constexpr uint8_t kPadUpDown = 0x0C;
constexpr uint8_t kPadUp = 0x08;
}  // namespace

// $8947: by obj_anim: waiting ($AC/$AE, $8956) turns to the opening $71 on a timer of 0;
// opening ($8961) turns to flying ($AF) on frame 4 and flies in that frame; flying ($896D)
// accelerates unless the whole x speed is 3, moves along obj_dir bit 0 ($8985; left at
// $8992), bobs ($8995: +1 on odd frame_counter, $89A1 -1 on even, pixel byte only), moves
// by the y speed while Up ($89A4, up wins) or Down ($89B4) is held, and ($89B7) frees the
// slot off the screen vertically. $89C1: RTS. X kept.
BODY(func_8947_b14_body) {
    switch (entry) {
    case 1: goto l_8956;
    case 2: goto l_8961;
    case 3: goto l_896D;
    case 4: goto l_8985;
    case 5: goto l_8992;
    case 6: goto l_8995;
    case 7: goto l_89A1;
    case 8: goto l_89A4;
    case 9: goto l_89B4;
    case 10: goto l_89B7;
    case 11: goto l_89C1;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kOpenAnim);
    if (beq()) goto l_8961;
    cmp_imm(kWaitAnimA);
    if (beq()) goto l_8956;
    cmp_imm(kWaitAnimB);
    if (bne()) goto l_896D;
l_8956:
    lda_absx(obj_anim_timer);
    if (bne()) goto l_wait;
    lda_imm(kOpenAnim);
    sta_absx(obj_anim);
l_wait:
    return rts();
l_8961:
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne_back()) goto l_wait;
    lda_imm(kFlyAnim);
    if (!jsr(0x896A, func_F835)) return;
l_896D:
    lda_absx(obj_xspeed);
    cmp_imm(kTopSpeed);
    if (beq()) goto l_8985;
    lda_absx(obj_xspeed_sub);
    clc();
    adc_imm(kAccelSub);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
    adc_imm(0x00);
    sta_absx(obj_xspeed);
l_8985:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8992;
    if (!jsr(0x898C, func_F71D)) return;
    jmp_label();
    goto l_8995;
l_8992:
    if (!jsr(0x8992, func_F73B)) return;
l_8995:
    lda_zp(frame_counter);
    and_imm(0x01);
    if (beq()) goto l_89A1;
    inc_absx(obj_y);
    jmp_label();
    goto l_89A4;
l_89A1:
    dec_absx(obj_y);
l_89A4:
    lda_zp(joy1_held);
    and_imm(kPadUpDown);
    if (beq()) goto l_89C1;
    and_imm(kPadUp);
    if (beq()) goto l_89B4;
    if (!jsr(0x89AE, func_F779)) return;
    jmp_label();
    goto l_89B7;
l_89B4:
    if (!jsr(0x89B4, func_F759)) return;
l_89B7:
    lda_absx(obj_y_screen);
    if (beq()) goto l_89C1;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_89C1:
    return rts();
}
ENTRY(func_8947_b14, func_8947_b14_body, 0);
ENTRY(func_8956_b14, func_8947_b14_body, 1);
ENTRY(func_8961_b14, func_8947_b14_body, 2);
ENTRY(func_896D_b14, func_8947_b14_body, 3);
ENTRY(func_8985_b14, func_8947_b14_body, 4);
ENTRY(func_8992_b14, func_8947_b14_body, 5);
ENTRY(func_8995_b14, func_8947_b14_body, 6);
ENTRY(func_89A1_b14, func_8947_b14_body, 7);
ENTRY(func_89A4_b14, func_8947_b14_body, 8);
ENTRY(func_89B4_b14, func_8947_b14_body, 9);
ENTRY(func_89B7_b14, func_8947_b14_body, 10);
ENTRY(func_89C1_b14, func_8947_b14_body, 11);
