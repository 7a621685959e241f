// Dormant chaser and its edge runner (8 KB bank 29, $AB5B-$ABE9 and $AC82-$AD08): the
// chaser waits until the player is near, then sends a runner in from the left edge of the
// screen and blinks until it arrives; the runner creeps the last 8 px and wakes it, and from
// then on the chaser homes on the player.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_ACB8_b14();

namespace {
constexpr uint8_t kWokenAnim = 0x2F;
constexpr uint8_t kRunnerAnim = 0x2E;
constexpr uint8_t kRunnerType = 0x31;
constexpr uint8_t kHomingSpeedSub = 0x66;
constexpr uint8_t kRunnerSpeed = 0x04;
constexpr uint8_t kEdgeInset = 0x04;  // the runner starts this far right of the screen's edge
constexpr uint8_t kStopShort = 0x08;  // and stops this far left of the chaser
constexpr uint8_t kCreepSteps = 0x08;
constexpr uint8_t kHidden = 0x04;     // obj_sprite_flags: hidden and intangible
constexpr uint8_t kBlinkBit = 0x04;   // nmi_counter bit that hides the blinking chaser
constexpr uint8_t kArrivalSound = 0x25;
constexpr uint8_t kWokenHitAttr = 0xC0;
}  // namespace

// $AB5B: woken (animation $2F): the homing step ($AB60: the branch on that compare). $AB65:
// waiting (state 0): the activation test, which may free the slot; passed, the chaser shows
// itself, takes state 1 and y speed $00:$66 and makes the runner in the slot the test gave
// (type $31, animation $2E, at the chaser's y and scroll_x + 4 on the camera's screen, x
// speed $04:$00, target = the chaser's x - 8 in obj_work_c:obj_work_a; $ABC0: its
// obj_work_b = the chaser's slot and obj_hit_attr 0, Y = the runner). $ABC9: summoned:
// shown, and while obj_work_a is 0 its animation is held and it hides on frames with
// nmi_counter bit 2. $ABE9: returns. X kept (unless the test freed the slot, X kept too).
BODY(func_AB5B_b14_body) {
    switch (entry) {
    case 1: goto l_AB60;
    case 2: goto l_AB65;
    case 3: goto l_ABC0;
    case 4: goto l_ABC9;
    case 5: goto l_ABE9;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kWokenAnim);
l_AB60:
    if (bne()) goto l_AB65;
    return jmp(func_ABEA_b14);
l_AB65:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_ABC9;
    if (!jsr(0xAB6C, func_AC27_b14)) return;
    if (bcs()) goto l_ABE9;
    lda_absx(obj_sprite_flags);
    and_imm(static_cast<uint8_t>(~kHidden));
    sta_absx(obj_sprite_flags);
    inc_absx(obj_flags);
    lda_imm(kHomingSpeedSub);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    lda_imm(kRunnerAnim);
    if (!jsr(0xAB88, func_F846)) return;
    lda_imm(kRunnerType);
    sta_absy(obj_type);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_zp(scroll_x);
    clc();
    adc_imm(kEdgeInset);
    sta_absy(obj_x);
    lda_zp(camera_screen);
    adc_imm(0x00);
    sta_absy(obj_x_screen);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    lda_imm(kRunnerSpeed);
    sta_absy(obj_xspeed);
    lda_absx(obj_x);
    sec();
    sbc_imm(kStopShort);
    sta_absy(obj_work_a);
    lda_absx(obj_x_screen);
    sbc_imm(0x00);
    sta_absy(obj_work_c);
l_ABC0:
    txa();
    sta_absy(obj_work_b);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
l_ABC9:
    lda_absx(obj_sprite_flags);
    and_imm(static_cast<uint8_t>(~kHidden));
    sta_absx(obj_sprite_flags);
    lda_absx(obj_work_a);
    if (bne()) goto l_ABE9;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_zp(nmi_counter);
    and_imm(kBlinkBit);
    if (beq()) goto l_ABE9;
    lda_absx(obj_sprite_flags);
    ora_imm(kHidden);
    sta_absx(obj_sprite_flags);
l_ABE9:
    return rts();
}
ENTRY(func_AB5B_b14, func_AB5B_b14_body, 0);
ENTRY(func_AB60_b14, func_AB5B_b14_body, 1);
ENTRY(func_AB65_b14, func_AB5B_b14_body, 2);
ENTRY(func_ABC0_b14, func_AB5B_b14_body, 3);
ENTRY(func_ABC9_b14, func_AB5B_b14_body, 4);
ENTRY(func_ABE9_b14, func_AB5B_b14_body, 5);

// $AC82: running (state 0): sound mark cleared, one step right; past its target the runner
// is put onto it, takes state 1 and 8 creep steps, and so does the chaser's obj_work_a; then
// $ACB8 holds its animation frame. $ACBE: creeping: sound $25 once, frame_counter 1, one
// pixel right at the start of each animation frame; after the eighth, on frame 0 of both
// animations, it frees its slot and wakes the chaser (animation $2F stored directly,
// obj_hit_attr $C0, hp 1, obj_work_a 0). X kept.
BODY(func_AC82_b14_body) {
    switch (entry) {
    case 1: goto l_ACBE;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_ACBE;
    sta_absx(obj_work_d);
    if (!jsr(0xAC8C, func_F71D)) return;
    sec();
    lda_absx(obj_work_a);
    sbc_absx(obj_x);
    lda_absx(obj_work_c);
    sbc_absx(obj_x_screen);
    if (bcs()) return tail(func_ACB8_b14);
    lda_absx(obj_work_a);
    sta_absx(obj_x);
    lda_absx(obj_work_c);
    sta_absx(obj_x_screen);
    inc_absx(obj_flags);
    ldy_absx(obj_work_b);
    lda_imm(kCreepSteps);
    sta_absy(obj_work_a);
    sta_absx(obj_work_a);
    // $ACB8-$ACBD hold the end of the run, a routine of its own.
    return tail(func_ACB8_b14);  // layout: 6 bytes, runs on into $ACB8; its code up to $ACBD
l_ACBE:
    lda_absx(obj_work_d);
    if (bne()) goto l_ACCB;
    lda_imm(kArrivalSound);
    if (!jsr(0xACC5, func_F89A)) return;
    inc_absx(obj_work_d);
l_ACCB:
    lda_imm(0x01);
    sta_zp(frame_counter);
    lda_absx(obj_work_a);
    if (beq()) goto l_ACE0;
    lda_absx(obj_anim_timer);
    if (bne()) goto l_ACDF;
    dec_absx(obj_work_a);
    inc_absx(obj_x);
l_ACDF:
    return rts();
l_ACE0:
    lda_absx(obj_anim_frame);
    if (bne()) goto l_AD08;
    sta_absx(obj_anim_timer);
    ldy_absx(obj_work_b);
    lda_absy(obj_anim_frame);
    if (bne()) goto l_AD08;
    sta_absy(obj_anim_timer);
    sta_absy(obj_work_a);
    sta_absx(obj_flags);
    lda_imm(kWokenAnim);
    sta_absy(obj_anim);
    lda_imm(kWokenHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
l_AD08:
    return rts();
}
ENTRY(func_AC82_b14, func_AC82_b14_body, 0);
ENTRY(func_ACBE_b14, func_AC82_b14_body, 1);

// $ACB8: the runner's animation frame is held (obj_anim_timer 0); returns. X kept.
ROUTINE(func_ACB8_b14) {
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
