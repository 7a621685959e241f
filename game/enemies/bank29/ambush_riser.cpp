// Ambush riser (8 KB bank 29, $AFD7-$B07E): waits hidden until the player is within 24 px
// both ways, shows itself 33 frames later, rises 3 px a frame for 6 frames (sound $22),
// sinks 2 px a frame for 16 frames and hides again at its starting height.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kTriggerDistance = 0x18;
constexpr uint8_t kHiddenTime = 0x21;
constexpr uint8_t kRiseFrames = 6;
constexpr uint8_t kSinkFrames = 0x10;
constexpr uint8_t kHitShown = 0xA3;
constexpr uint8_t kHitHidden = 0x83;
constexpr uint8_t kSoundRise = 0x22;
}  // namespace

// $AFD7: state 0 sets the sink speed $02:$00 and waits for the player within $18 px in y
// and x; then state 1, obj_work_a = 33, obj_work_b = 6 and ($B001) obj_work_c = obj_y,
// obj_work_d = 16. $B00C: the RTS. $B00D: while hidden ($B012 on the Z of the hidden-bit
// test) obj_work_a counts down, at 0 it shows itself with hit $A3. Then state bit 1 clear:
// frame 0 held, obj_y -= 3, obj_work_b counts the rise, at 0 state 2 and sound $22.
// Set: frame 1 held, down by the y speed, obj_work_d counts the sink; at 0 frame 0, obj_y
// back to obj_work_c, sprite flags |= $94 and ($B071, with the caller's A as the sprite
// flags) obj_flags = $80, hit $83. X kept.
BODY(func_AFD7_b14_body) {
    switch (entry) {
    case 1: goto l_B001;
    case 2: goto l_B00C;
    case 3: goto l_B012;
    case 4: goto l_B071;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B00D;
    sta_absx(obj_yspeed_sub);  // A = 0 here
    lda_imm(0x02);
    sta_absx(obj_yspeed);
    if (!jsr(0xAFE6, func_F8B3)) return;
    cmp_imm(kTriggerDistance);
    if (bcs()) goto l_B00C;
    if (!jsr(0xAFED, func_F8C2)) return;
    cmp_imm(kTriggerDistance);
    if (bcs()) goto l_B00C;
    inc_absx(obj_flags);
    lda_imm(kHiddenTime);
    sta_absx(obj_work_a);
    lda_imm(kRiseFrames);
    sta_absx(obj_work_b);
l_B001:
    lda_absx(obj_y);
    sta_absx(obj_work_c);
    lda_imm(kSinkFrames);
    sta_absx(obj_work_d);
l_B00C:
    return rts();
l_B00D:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
l_B012:
    if (beq()) goto l_B026;
    dec_absx(obj_work_a);
    if (bne_back()) goto l_B00C;
    lda_absx(obj_sprite_flags);
    eor_imm(0x04);
    sta_absx(obj_sprite_flags);
    lda_imm(kHitShown);
    sta_absx(obj_hit_attr);
l_B026:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_B04C;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    dec_absx(obj_y);
    dec_absx(obj_y);
    dec_absx(obj_y);
    dec_absx(obj_work_b);
    if (bne()) goto l_B04B;
    inc_absx(obj_flags);
    lda_imm(kSoundRise);
    if (!jsr(0xB048, func_F89A)) return;
l_B04B:
    return rts();
l_B04C:
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    if (!jsr(0xB056, func_F759)) return;
    dec_absx(obj_work_d);
    if (bne_back()) goto l_B04B;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    lda_absx(obj_work_c);
    sta_absx(obj_y);
    lda_absx(obj_sprite_flags);
    ora_imm(0x94);
l_B071:
    sta_absx(obj_sprite_flags);
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(kHitHidden);
    sta_absx(obj_hit_attr);
    return rts();
}
ENTRY(func_AFD7_b14, func_AFD7_b14_body, 0);
ENTRY(func_B001_b14, func_AFD7_b14_body, 1);
ENTRY(func_B00C_b14, func_AFD7_b14_body, 2);
ENTRY(func_B012_b14, func_AFD7_b14_body, 3);
ENTRY(func_B071_b14, func_AFD7_b14_body, 4);
