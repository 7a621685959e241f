// Contact damage from an enemy-side object to the player (8 KB bank 28, $8097-$8101) and
// the contact box test of an object against the player (fixed bank, $FAE2-$FB3A).
#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "runtime/kit.h"

namespace {
// Life units the player loses per touching type, 8 KB bank 10 mapped at $A000.
constexpr uint16_t contact_damage_table = 0xA000;
// Half-height and half-width of the contact box, indexed by obj_hit_attr & $1F.
constexpr uint16_t contact_box_height = 0xFB3B;
constexpr uint16_t contact_box_width = 0xFB5B;

constexpr uint8_t kDamageBank = 10;
constexpr uint8_t kAnimImmune = 0xA4;
constexpr uint8_t kAnimLow = 0x10;
constexpr uint8_t kStateHit = 0x06;
constexpr uint8_t kStateVictory = 0x0C;
constexpr uint8_t kStateDying = 0x0E;
constexpr uint8_t kStateNoContact = 0x04;
constexpr uint8_t kSoundHit = 0x16;
constexpr uint8_t kSoundDeath = 0x17;
constexpr uint8_t kMusicDeath = 0xF2;
// Entry labels of func_FAE2_body, by selector.
constexpr uint16_t kFAE2Labels[13] = {0xFAE2, 0xFB20, 0xFAE6, 0xFB29, 0xFAF0, 0xFB30, 0xFAFF,
                                      0xFAF9, 0xFB08, 0xFB0A, 0xFAE4, 0xFB01, 0xFB2C};
}  // namespace

// $8097: contact damage from object X: hit state, sound and life units off the player;
// death when the units run out. X kept; A, Y, tmp_00, tmp_0f clobbered; prg_r7 as on entry.
BODY(func_8097_b14_body) {
    switch (entry) {
    case 1: goto l_80E7;
    case 2: goto l_80F9;
    default: break;
    }
    lda_abs(obj_anim);
    cmp_imm(kAnimImmune);
    if (beq_back()) return tail(func_8096_b14);  // the object engine's RTS: nothing changed
    stx_zp(tmp_0f);
    lda_zp(prg_r7);
    pha();
    lda_imm(kDamageBank);
    sta_zp(prg_r7);
    if (!jsr(0x80A7, func_FF6B)) return;
    ldx_zp(tmp_0f);
    lda_zp(invuln_timer);
    if (bne()) goto l_80F9;
    lda_zp(player_state);
    cmp_imm(kStateHit);
    if (beq()) goto l_80F9;
    cmp_imm(kStateDying);
    if (beq()) goto l_80F9;
    cmp_imm(kStateVictory);
    if (beq()) goto l_80F9;
    if (!jsr(0x80BE, func_FAE2)) return;
    if (bcs()) goto l_80F9;
    lda_imm(kStateHit);
    sta_zp(player_state);
    lda_imm(kSoundHit);
    if (!jsr(0x80C9, func_F89A)) return;
    // No units left: the hit state stands, nothing is taken.
    lda_zp(weapon_energy);
    and_imm(0x1F);
    if (bne()) goto l_80D5;
    jmp_label();
    goto l_80F9;
l_80D5:
    ldy_absx(obj_type);
    sec();
    sbc_absy(contact_damage_table);
    if (bcc()) goto l_80E7;
    if (beq()) goto l_80E7;
    ora_imm(0x80);
    sta_zp(weapon_energy);
    jmp_label();
    goto l_80F9;
l_80E7:
    // The player dies: meter empty, dying state, death music and sound.
    lda_imm(0x80);
    sta_zp(weapon_energy);
    lda_imm(kStateDying);
    sta_zp(player_state);
    lda_imm(kMusicDeath);
    if (!jsr(0x80F1, func_F89A)) return;
    lda_imm(kSoundDeath);
    if (!jsr(0x80F6, func_F89A)) return;
l_80F9:
    pla();
    sta_zp(prg_r7);
    if (!jsr(0x80FC, func_FF6B)) return;
    ldx_zp(tmp_0f);
    return rts();
}
ENTRY(func_8097_b14, func_8097_b14_body, 0);
ENTRY(func_80E7_b14, func_8097_b14_body, 1);
ENTRY(func_80F9_b14, func_8097_b14_body, 2);

// $FAE2: contact test of object X with the player: carry clear = contact; Y = box index
// once the box was looked at. The x test uses the low byte of the 16-bit difference only
// and the vertical screens are not compared. A, tmp_00 clobbered; X kept.
namespace {
template <uint16_t kStart>
void contact_box_code(uint16_t at) {
    if (at < kStart) at = kStart;
    switch (at) {
    case 0xFAE2: goto l_FAE2;
    case 0xFAE4: goto l_FAE4;
    case 0xFAE6: goto l_FAE6;
    case 0xFAF0: goto l_FAF0;
    case 0xFAF6: goto l_FAF6;
    case 0xFAF9: goto l_FAF9;
    case 0xFAFF: goto l_FAFF;
    case 0xFB01: goto l_FB01;
    case 0xFB08: goto l_FB08;
    case 0xFB0A: goto l_FB0A;
    case 0xFB20: goto l_FB20;
    case 0xFB29: goto l_FB29;
    case 0xFB2C: goto l_FB2C;
    case 0xFB30: goto l_FB30;
    default: break;
    }
    if constexpr (kStart == 0xFAF6) goto l_FAF6;
l_FAE2:
    lda_zp(player_state);
l_FAE4:
    cmp_imm(kStateDying);
l_FAE6:
    if (beq()) goto l_FAEC;
    cmp_imm(kStateNoContact);
    if (bne()) goto l_FAED;
l_FAEC:
    return rts();  // carry set by the equal compare
l_FAED:
    lda_absx(obj_sprite_flags);
l_FAF0:
    if (bpl()) goto l_FB39;
    and_imm(0x04);
    if (bne()) goto l_FB39;
l_FAF6:
    lda_absx(obj_hit_attr);
l_FAF9:
    and_imm(0x1F);
    tay();
    lda_absy(contact_box_height);
l_FAFF:
    sta_zp(tmp_00);
l_FB01:
    lda_abs(obj_anim);
    cmp_imm(kAnimLow);
    if (bne()) goto l_FB0F;
l_FB08:
    lda_zp(tmp_00);
l_FB0A:
    sec();
    sbc_imm(0x08);  // wraps for a height below 8
    sta_zp(tmp_00);
l_FB0F:
    lda_abs(obj_x);
    sec();
    sbc_absx(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absx(obj_x_screen);
    pla();
    if (bcs()) goto l_FB24;
l_FB20:
    eor_imm(0xFF);
    adc_imm(0x01);
l_FB24:
    cmp_absy(contact_box_width);
    if (bcs()) goto l_FB38;
l_FB29:
    lda_abs(obj_y);
l_FB2C:
    sec();
    sbc_absx(obj_y);
l_FB30:
    if (bcs()) goto l_FB36;
    eor_imm(0xFF);
    adc_imm(0x01);
l_FB36:
    cmp_zp(tmp_00);
l_FB38:
    return rts();
l_FB39:
    sec();
    return rts();
}
}  // namespace

BODY(func_FAE2_body) { contact_box_code<0xFAE2>(label_of(kFAE2Labels, 13, entry)); }
ENTRY(func_FAE2, func_FAE2_body, 0);
ENTRY(func_FB20, func_FAE2_body, 1);
ENTRY(func_FAE6, func_FAE2_body, 2);
ENTRY(func_FB29, func_FAE2_body, 3);
ENTRY(func_FAF0, func_FAE2_body, 4);
ENTRY(func_FB30, func_FAE2_body, 5);
ENTRY(func_FAFF, func_FAE2_body, 6);
ENTRY(func_FAF9, func_FAE2_body, 7);
ENTRY(func_FB08, func_FAE2_body, 8);
ENTRY(func_FB0A, func_FAE2_body, 9);
ENTRY(func_FAE4, func_FAE2_body, 10);
ENTRY(func_FB01, func_FAE2_body, 11);
ENTRY(func_FB2C, func_FAE2_body, 12);
// $FAF6: the same box comparison without the state and sprite-flag tests.
ROUTINE(func_FAF6) { contact_box_code<0xFAF6>(0xFAF6); }
