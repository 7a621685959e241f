// Landing object that turns into type $81 (8 KB bank 28, $86A4-$871D): it drops through
// everything until it is about level with the player, then falls onto the floor, and on
// animation frame 4 on the ground becomes type $81, resting or as a platform with an
// animation chosen by the selected weapon (item_anim_by_weapon_table at $8718).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kNewType = 0x81;
constexpr uint16_t item_anim_by_weapon_table = 0x8718;  // by (weapon - 6) >> 1
}  // namespace

// $86A4: state 0 drops with no collision (animation held) until obj_y + 16 reaches the
// player's obj_y, then state 1 ($86BC) falls with floor set 0; landed on frame 4 it turns
// into type $81: resting ($86E4: state 1, no y speed) when row set 3 finds a solid tile or
// weapon 9 finds no water, else state 0 as a platform (sprite flags bit 0) with the
// weapon's animation. X kept.
BODY(func_86A4_b14_body) {
    switch (entry) {
    case 1: goto l_86BC;
    case 2: goto l_86E4;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_86BC;
    if (!jsr(0x86AB, func_F797)) return;
    lda_absx(obj_y);
    clc();
    adc_imm(0x10);
    cmp_abs(obj_y);  // the player's
    if (bcc()) goto l_hold;
    inc_absx(obj_flags);
l_86BC:
    ldy_imm(0x00);
    if (!jsr(0x86BE, func_F67C)) return;
    if (bcc()) goto l_hold;
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_return;
    lda_imm(kNewType);
    sta_absx(obj_type);
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    ldy_imm(0x03);
    if (!jsr(0x86DB, func_E8D6)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_weapon;
l_86E4:
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_yspeed);
    return rts();
l_weapon:
    lda_zp(weapon);
    cmp_imm(0x09);
    if (bne()) goto l_platform;
    lda_zp(probe_max_type);
    cmp_imm(0x80);
    if (bne_back()) goto l_86E4;
l_platform:
    lda_absx(obj_sprite_flags);
    ora_imm(0x01);
    sta_absx(obj_sprite_flags);
    lda_zp(weapon);
    sec();
    sbc_imm(0x06);
    lsr_a();
    tay();
    lda_absy(item_anim_by_weapon_table);
    return jmp(func_F835);
l_hold:
    // In the air the animation holds its frame (timer 0, blink bit cleared).
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_return:
    return rts();
}
ENTRY(func_86A4_b14, func_86A4_b14_body, 0);
ENTRY(func_86BC_b14, func_86A4_b14_body, 1);
ENTRY(func_86E4_b14, func_86A4_b14_body, 2);
