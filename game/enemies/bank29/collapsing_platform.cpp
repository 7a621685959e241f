// Collapsing platform (8 KB bank 29, $B931-$B9AB): waits with frame 0 held until the player
// stands close above it, stops being a platform 12 frames later, plays its animation to
// frame 4, holds it 20 frames and becomes a platform again.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kNearY = 0x15;  // vertical distance this far or more: no trigger
constexpr uint8_t kNearX = 0x18;  // horizontal distance this far or more: no trigger
constexpr uint8_t kDelay = 0x0C;
constexpr uint8_t kHold = 0x14;
constexpr uint8_t kHoldFrame = 0x04;
}  // namespace

// $B931: state 0 holds frame 0 and waits for the player (state 0) within $14 lines above or
// level and $17 px sideways: 12 frames of delay, state 1 ($B963 returns). $B964: after the
// delay the sprite flags keep bits 7 and 4 only (no platform). $B979: state 1 waits for frame
// 4 ($B985 branches on Z), then state 2 with 20 frames; $B98F: frame 4 held; at the end
// sprite flags bit 0 flips and obj_flags = $80 (state 0). X kept.
BODY(func_B931_b14_body) {
    switch (entry) {
    case 1: goto l_B985;
    case 2: goto l_B963;
    case 3: goto l_B964;
    case 4: goto l_B979;
    case 5: goto l_B98F;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B964;
    sta_absx(obj_anim_frame);  // A = 0 in state 0
    sta_absx(obj_anim_timer);
    sta_absx(obj_work_b);
    if (!jsr(0xB941, func_F8B3)) return;
    cmp_imm(kNearY);
    if (bcs()) goto l_B963;
    lda_zp(player_state);
    if (bne()) goto l_B963;
    lda_absx(obj_y);
    cmp_abs(obj_y);
    if (bcc()) goto l_B963;
    if (!jsr(0xB954, func_F8C2)) return;
    cmp_imm(kNearX);
    if (bcs()) goto l_B963;
    lda_imm(kDelay);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_B963:
    return rts();
l_B964:
    lda_absx(obj_work_b);
    if (bne()) goto l_B979;
    dec_absx(obj_work_a);
    if (bne_back()) goto l_B963;
    inc_absx(obj_work_b);
    lda_absx(obj_sprite_flags);
    and_imm(0x90);
    sta_absx(obj_sprite_flags);
l_B979:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_B98F;
    lda_absx(obj_anim_frame);
    cmp_imm(kHoldFrame);
l_B985:
    if (bne_back()) goto l_B963;
    inc_absx(obj_flags);
    lda_imm(kHold);
    sta_absx(obj_work_a);
l_B98F:
    lda_imm(kHoldFrame);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    dec_absx(obj_work_a);
    if (bne()) goto l_B9AB;
    lda_absx(obj_sprite_flags);
    eor_imm(0x01);
    sta_absx(obj_sprite_flags);
    lda_imm(0x80);
    sta_absx(obj_flags);
l_B9AB:
    return rts();
}
ENTRY(func_B931_b14, func_B931_b14_body, 0);
ENTRY(func_B985_b14, func_B931_b14_body, 1);
ENTRY(func_B963_b14, func_B931_b14_body, 2);
ENTRY(func_B964_b14, func_B931_b14_body, 3);
ENTRY(func_B979_b14, func_B931_b14_body, 4);
ENTRY(func_B98F_b14, func_B931_b14_body, 5);
