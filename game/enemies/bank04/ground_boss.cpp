// Ground boss with the freezing overlay (8 KB bank 4, run at $A030-$A0F4 and $A1B4-$A1E3):
// walks with wall probes, jumps toward the player at a wall, and after $60 landed frames
// copies a 27-sprite picture (overlay_sprite_table, $A1E4) over OAM, holds the player in
// state 7 and fires six type $A4 shots 8 frames apart before it walks again.
// layout: runs at $A000
#include "game/enemies/bank04/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_806E_b2();

namespace {
constexpr uint16_t overlay_sprite_table = 0xA1E4;  // 27 sprites of 4 bytes in OAM order
constexpr uint8_t kWalkAnim = 0x05;
constexpr uint8_t kJumpAnim = 0x03;
constexpr uint8_t kWindUpAnim = 0x06;
constexpr uint8_t kAttackAnim = 0x02;
constexpr uint8_t kGroundFrames = 0x60;
constexpr uint8_t kShotGap = 0x08;
constexpr uint8_t kLosingLife = 0x0E;
constexpr uint8_t kHeldState = 0x07;

// Entry labels of the ground step by selector ($A0A6, selector 3, is its closing RTS).
constexpr uint16_t k806ELabels[5] = {0xA06E, 0xA09D, 0xA09F, 0xA0A6, 0xA072};

// The boss's code from `at` on. $A030: set-up (boss flag, state 1, timers) and the walk:
// fall step with floor set $1E, the landing shifted into tmp_0f, a wall-probed move along
// obj_dir bit 0 (sets $20/$21); the walk then goes on in the ground step $A06E, a routine
// of its own: on a landed frame the ground count (state 2 with animation 6 at 0), a jump
// at $04:$9E toward the player when a wall was met, else animation 5. $A0A7: the attack:
// once animation 6 has played, the picture and the player hold, then a shot every 8
// frames; after the sixth, state 1 with animation 5 and the player released. X kept.
template <uint16_t kStart>
void ground_boss_code(uint16_t at) {
    switch (at) {
    case 0xA030: goto l_A030;
    case 0xA06E: goto l_A06E;
    case 0xA072: goto l_A072;
    case 0xA09D: goto l_A09D;
    case 0xA09F: goto l_A09F;
    case 0xA0A6: goto l_A0A6;
    default: break;
    }
l_A030:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A04C;
    lda_absx(obj_flags);
    ora_imm(0x40);
    sta_absx(obj_flags);
    inc_absx(obj_flags);
    lda_imm(kGroundFrames);
    sta_absx(obj_work_a);
    lda_imm(kShotGap);
    sta_absx(obj_work_b);
l_A04C:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A0A7;
    ldy_imm(0x1E);
    if (!jsr(0xA055, func_F67C)) return;
    rol_zp(tmp_0f);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A069;
    ldy_imm(0x20);
    if (!jsr(0xA063, func_F580)) return;
    return jmp_addr(0xA06E);
l_A069:
    ldy_imm(0x21);
    if (!jsr(0xA06B, func_F5C4)) return;
    return tail(func_806E_b2);
l_A06E:
    lda_zp(tmp_0f);
    and_imm(0x01);
l_A072:
    if (beq()) return tail(func_80A6_b2);
    dec_absx(obj_work_a);
    if (bne()) goto l_A082;
    lda_imm(kWindUpAnim);
    if (!jsr(0xA07B, func_F835)) return;
    inc_absx(obj_flags);
    return rts();
l_A082:
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_A09A;
    lda_imm(kJumpAnim);
    if (!jsr(0xA08A, func_F835)) return;
    lda_imm(0x9E);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    return jmp(func_F869);
l_A09A:
    lda_absx(obj_anim);
l_A09D:
    cmp_imm(kWalkAnim);
l_A09F:
    if (beq()) return tail(func_80A6_b2);
    lda_imm(kWalkAnim);
    if (!jsr(0xA0A3, func_F835)) return;
l_A0A6:
    return rts();
l_A0A7:
    lda_absx(obj_anim);
    cmp_imm(kWindUpAnim);
    if (bne()) goto l_A0C5;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_A0C4;
    if (!jsr_addr(0xA0B6, 0xA1B4)) return;
    lda_imm(kAttackAnim);
    if (!jsr(0xA0BB, func_F835)) return;
    if (!jsr(0xA0BE, func_F869)) return;
    if (!jsr(0xA0C1, func_F883)) return;
l_A0C4:
    return rts();
l_A0C5:
    // The countdown ends the frame with an RTS of its own (one byte that lands the shot
    // spawn at $A0F5 after the attack's end).
    dec_absx(obj_work_b);
    if (beq()) goto l_A0CB;
    return rts();
l_A0CB:
    lda_imm(kShotGap);
    sta_absx(obj_work_b);
    if (!jsr_addr(0xA0D0, 0xA0F5)) return;
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(0x06);
    if (bcc()) goto l_A0F4;
    lda_imm(kWalkAnim);
    if (!jsr(0xA0DF, func_F835)) return;
    lda_imm(kGroundFrames);
    sta_absx(obj_work_a);
    dec_absx(obj_flags);
    lda_zp(player_state);
    cmp_imm(kLosingLife);
    if (beq()) goto l_A0F4;
    lda_imm(0x00);
    sta_zp(player_state);
l_A0F4:
    return rts();
}
}  // namespace

// $A030: the ground boss, one frame (walk, ground step, attack). X kept.
ROUTINE(func_8030_b2) { ground_boss_code<0xA030>(0xA030); }

// $A06E: the ground step on a landed frame (tmp_0f bit 0): ground count, wall jump, walk
// animation. $A072: the landing branch on Z; $A09D: the compare of A with animation 5;
// $A09F: the branch on that compare. X kept.
BODY(func_806E_b2_body) { ground_boss_code<0xA06E>(label_of(k806ELabels, 5, entry)); }
ENTRY(func_806E_b2, func_806E_b2_body, 0);
ENTRY(func_809D_b2, func_806E_b2_body, 1);
ENTRY(func_809F_b2, func_806E_b2_body, 2);
ENTRY(func_8072_b2, func_806E_b2_body, 4);

// $A1B4: copy overlay_sprite_table into oam_buffer $0200-$026B (Y = $68 down to 0 by 4),
// then, unless the player is losing a life, player state 7 with slot 0's obj_work_a $1E.
// $A1B6: the copy loop from the Y the caller leaves. X kept.
BODY(func_81B4_b2_body) {
    switch (entry) {
    case 1: goto l_A1B6;
    default: break;
    }
    ldy_imm(0x68);
l_A1B6:
    lda_absy(overlay_sprite_table);
    sta_absy(oam_buffer);
    lda_absy(overlay_sprite_table + 1);
    sta_absy(oam_buffer + 1);
    lda_absy(overlay_sprite_table + 2);
    sta_absy(oam_buffer + 2);
    lda_absy(overlay_sprite_table + 3);
    sta_absy(oam_buffer + 3);
    dey();
    dey();
    dey();
    dey();
    if (bpl_back()) goto l_A1B6;
    lda_zp(player_state);
    cmp_imm(kLosingLife);
    if (beq()) goto l_A1E3;
    lda_imm(kHeldState);
    sta_zp(player_state);
    lda_imm(0x1E);
    sta_abs(obj_work_a);
l_A1E3:
    return rts();
}
ENTRY(func_81B4_b2, func_81B4_b2_body, 0);
ENTRY(func_81B6_b2, func_81B4_b2_body, 1);
