// Shot hits on enemy-side objects and weapon damage (8 KB bank 28, $8102-$83AE) and the
// shot tests of the fixed bank ($FB7B-$FC02): which player shot hits an object and the
// point-in-box test behind it.
#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
// Damage table addresses by weapon (bank 28): low bytes, high bytes. Entry 0 doubles as
// the contact attack's energy cost table, entry 5 as its damage table.
constexpr uint16_t weapon_damage_lo = 0x83AF;
constexpr uint16_t weapon_damage_hi = 0x83BB;
// Half-height and half-width of an object's box for shots, by obj_hit_attr & $1F.
constexpr uint16_t shot_box_height = 0xFC03;
constexpr uint16_t shot_box_width = 0xFC23;
// The hold marker of shot slot s (1-3) is the byte at hold_markers + s.
constexpr uint8_t hold_markers = 0x5A;

constexpr uint8_t kDamageBank = 10;
constexpr uint8_t kAnimContactAttack = 0xA3;
constexpr uint8_t kAnimCatch = 0x9D;
constexpr uint8_t kTypeTurnedBack = 0x0F;
constexpr uint8_t kWeaponCatch = 8;
constexpr uint8_t kCatchValue = 0x58;
constexpr uint8_t kSoundDamage = 0x18;
constexpr uint8_t kSoundTurnBack = 0x19;
constexpr uint8_t kSoundDefeat = 0x17;
constexpr uint8_t kMusicDefeat = 0xF2;
constexpr uint8_t kAnimDeath = 0x71;
constexpr uint8_t kAnimDeathSequence = 0x59;
constexpr uint8_t kAnimDebrisSequence = 0x5B;
constexpr uint8_t kAnimLastBoss = 0xF9;
constexpr uint8_t kTypeDying = 0x7A;
constexpr uint8_t kTypeDebris = 0x10;
constexpr uint8_t kTypeLastBoss = 0x64;
constexpr uint8_t kStateContactAttack = 0x0A;
constexpr uint8_t kStateVictory = 0x0C;
constexpr uint8_t kStateDying = 0x0E;
// Debris speeds by piece n = 0-15 (fixed bank): x fraction, x whole, y fraction, y whole.
constexpr uint16_t burst_xspeed_sub = 0xD7F1;
constexpr uint16_t burst_xspeed = 0xD801;
constexpr uint16_t burst_yspeed_sub = 0xD811;
constexpr uint16_t burst_yspeed = 0xD821;

// Entry labels of func_81B6_b14_body, by selector.
constexpr uint16_t k81B6Labels[17] = {0x81B6, 0x825E, 0x824D, 0x822F, 0x825D, 0x82B8,
                                      0x81BD, 0x81FB, 0x82AD, 0x8296, 0x82CC, 0x82CE,
                                      0x831E, 0x835E, 0x8360, 0x836A, 0x83AD};
// Entry labels of func_FB7B_body, by selector (2 and 3 are not used).
constexpr uint16_t kFB7BLabels[16] = {0xFB7B, 0xFBBD, 0xFB7B, 0xFB7B, 0xFBA1, 0xFBAB,
                                      0xFBCC, 0xFBA3, 0xFB89, 0xFB9F, 0xFBC7, 0xFBB6,
                                      0xFB7D, 0xFBA9, 0xFB83, 0xFB7F};
}  // namespace

// $8102: shot hits on object X: carry clear = hit (damage, kill, catch, zero-damage turn
// back, contact attack); carry set = none, passed or deflected. X kept; A, Y, tmp_00,
// tmp_01, tmp_0f, tmp_10 clobbered; prg_r7 as on entry.
BODY(func_8102_b14_body) {
    switch (entry) {
    case 1: goto l_8109;
    case 2: goto l_811F;
    case 3: goto l_817C;
    default: break;
    }
    lda_absx(obj_hit_attr);
    and_imm(0x60);
    if (beq()) goto l_8142;
l_8109:
    lda_abs(obj_anim);
    cmp_imm(kAnimContactAttack);
    if (bne()) goto l_8113;
    return jmp(func_825E_b14);
l_8113:
    if (!jsr(0x8113, func_FB7B)) return;
    if (bcs()) goto l_8142;
    lda_absx(obj_hit_attr);
    and_imm(0x20);
    if (beq()) goto l_8144;
l_811F:
    // Turn shot tmp_10 back: reversed, thrown upward, harmless, skipped by the shot test.
    lda_imm(kSoundTurnBack);
    if (!jsr(0x8121, func_F89A)) return;
    ldy_zp(tmp_10);
    lda_absy(obj_dir);
    eor_imm(0x03);
    sta_absy(obj_dir);
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0xFC);
    sta_absy(obj_yspeed);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    lda_imm(kTypeTurnedBack);
    sta_absy(obj_type);
l_8142:
    sec();
    return rts();
l_8144:
    lda_imm(kSoundDamage);
    if (!jsr(0x8146, func_F89A)) return;
    lda_zp(prg_r7);
    pha();
    stx_zp(tmp_0f);
    lda_imm(kDamageBank);
    sta_zp(prg_r7);
    if (!jsr(0x8152, func_FF6B)) return;
    ldx_zp(tmp_0f);
    ldy_zp(weapon);
    lda_absy(weapon_damage_lo);
    sta_zp(tmp_00);
    lda_absy(weapon_damage_hi);
    sta_zp(tmp_01);
    ldy_absx(obj_type);
    lda_indy(tmp_00);
    if (bne()) goto l_8170;
    if (!jsr(0x816A, func_811F_b14)) return;
    return jmp(func_824D_b14);
l_8170:
    lda_zp(weapon);
    cmp_imm(kWeaponCatch);
    if (bne()) return tail(func_81B6_b14);
    lda_indy(tmp_00);
    cmp_imm(kCatchValue);
    if (beq()) goto l_817E;
l_817C:
    if (bne()) return tail(func_81B6_b14);
l_817E:
    // Catch: the shot holds object X and shows $9D from where the object is.
    ldy_zp(tmp_10);
    stx_zpy(hold_markers);
    lda_absy(obj_flags);
    ora_imm(0x01);
    sta_absy(obj_flags);
    lda_absy(obj_anim);
    cmp_imm(kAnimCatch);
    if (beq()) goto l_81B3;
    lda_imm(kAnimCatch);
    sta_absy(obj_anim);
    lda_imm(0x00);
    sta_absy(obj_anim_frame);
    sta_absy(obj_anim_timer);
    sta_absy(obj_work_a);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
l_81B3:
    return jmp(func_824D_b14);
}
ENTRY(func_8102_b14, func_8102_b14_body, 0);
ENTRY(func_8109_b14, func_8102_b14_body, 1);
ENTRY(func_811F_b14, func_8102_b14_body, 2);
ENTRY(func_817C_b14, func_8102_b14_body, 3);

// $81B6: damage application on object X with tmp_00/tmp_01 = the damage table (bank 10 at
// $A000) and tmp_10 = the hitting shot, then the shot removal and the common exit (which
// pulls the caller's prg_r7 pushed before $81B6), the contact attack ($825E) and the boss
// defeat ($82B8). All return with carry clear except the contact attack without contact.
namespace {
template <uint16_t kStart>
void shot_damage_code(uint16_t at) {
    if (at < kStart) at = kStart;
    switch (at) {
    case 0x81B6: goto l_81B6;
    case 0x81BD: goto l_81BD;
    case 0x81FB: goto l_81FB;
    case 0x822F: goto l_822F;
    case 0x824D: goto l_824D;
    case 0x825D: goto l_825D;
    case 0x825E: goto l_825E;
    case 0x8296: goto l_8296;
    case 0x82AD: goto l_82AD;
    case 0x82B8: goto l_82B8;
    case 0x82C4: goto l_82C4;
    case 0x82CC: goto l_82CC;
    case 0x82CE: goto l_82CE;
    case 0x831E: goto l_831E;
    case 0x835E: goto l_835E;
    case 0x8360: goto l_8360;
    case 0x836A: goto l_836A;
    case 0x83AD: goto l_83AD;
    default: break;
    }
l_81B6:
    // No damage while the hit flash runs.
    lda_absx(obj_hp);
    and_imm(0xE0);
    if (bne()) goto l_822F;
l_81BD:
    ldy_absx(obj_type);
    lda_absx(obj_hp);
    sec();
    sbc_indy(tmp_00);
    if (bcs()) goto l_81CA;
    lda_imm(0x00);
l_81CA:
    sta_absx(obj_hp);
    if (bne()) goto l_8207;
    // Out of hit points: types $52 and $53 stay as they are; the rest start dying.
    lda_absx(obj_type);
    cmp_imm(0x52);
    if (beq()) goto l_8207;
    cmp_imm(0x53);
    if (beq()) goto l_8207;
    lda_imm(kAnimDeath);
    ldy_zp(sequence_flag);
    if (bpl()) goto l_81E2;
    lda_imm(kAnimDeathSequence);
l_81E2:
    if (!jsr(0x81E2, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_hit_attr);
    lda_absx(obj_type);
    cmp_imm(0x30);
    if (bne()) goto l_81F6;
    lda_imm(0x00);
    jmp_label();
    goto l_81F8;
l_81F6:
    lda_imm(kTypeDying);
l_81F8:
    sta_absx(obj_type);
l_81FB:
    lda_imm(0x90);
    sta_absx(obj_sprite_flags);
    lda_imm(0x00);
    sta_absx(obj_hp);
    if (beq()) goto l_822F;
l_8207:
    // Still alive: hit flash, $20 for an ordinary object, $E0 for a boss outside stages
    // 12-14 (whose bosses get none and can be hit on consecutive frames).
    lda_absx(obj_hp);
    if (beq()) goto l_822F;
    lda_absx(obj_flags);
    and_imm(0x40);
    if (bne()) goto l_821D;
    lda_absx(obj_hp);
    ora_imm(0x20);
    sta_absx(obj_hp);
    if (bne()) goto l_822F;
l_821D:
    lda_zp(stage);
    cmp_imm(0x0F);
    if (beq()) goto l_8227;
    cmp_imm(0x0C);
    if (bcs()) goto l_822F;
l_8227:
    lda_absx(obj_hp);
    ora_imm(0xE0);
    sta_absx(obj_hp);
l_822F:
    // Shot removal: weapon 5 keeps its shot; weapon 1 frees all three shot slots. The slot
    // is tmp_10 as found: the contact attack never sets it.
    lda_zp(weapon);
    cmp_imm(0x05);
    if (beq()) goto l_824D;
    ldy_zp(tmp_10);
    lda_imm(0x00);
    sta_absy(obj_flags);
    lda_zp(weapon);
    cmp_imm(0x01);
    if (bne()) goto l_824D;
    lda_imm(0x00);
    sta_abs(obj_flags + 1);
    sta_abs(obj_flags + 2);
    sta_abs(obj_flags + 3);
l_824D:
    pla();
    sta_zp(prg_r7);
    if (!jsr(0x8250, func_FF6B)) return;
    ldx_zp(tmp_0f);
    clc();
    lda_absx(obj_flags);
    and_imm(0x40);
    if (bne()) goto l_82AA;
l_825D:
    return rts();
l_825E:
    // Contact attack: the player's body hits object X with the damage of weapon 5 and
    // pays for it from weapon 5's energy. A deflecting object returns the carry as found:
    // set by the $A3 compare when reached from $8109. No contact: carry set.
    lda_absx(obj_hit_attr);
    and_imm(0x20);
    if (bne_back()) goto l_825D;
    if (!jsr(0x8265, func_FAE2)) return;
    if (bcs_back()) goto l_825D;
    stx_zp(tmp_0f);
    lda_zp(prg_r7);
    pha();
    lda_imm(kDamageBank);
    sta_zp(prg_r7);
    if (!jsr(0x8273, func_FF6B)) return;
    ldx_zp(tmp_0f);
    ldy_absx(obj_type);
    lda_abs(weapon_damage_lo);
    sta_zp(tmp_00);
    lda_abs(weapon_damage_hi);
    sta_zp(tmp_01);
    lda_zp(weapon_energy + 5);
    and_imm(0x1F);
    sec();
    sbc_indy(tmp_00);
    if (bcs()) goto l_8290;
    lda_imm(0x00);
l_8290:
    ora_imm(0x80);
    sta_zp(weapon_energy + 5);
    lda_imm(kStateContactAttack);
l_8296:
    sta_zp(player_state);
    lda_imm(0x08);
    sta_abs(obj_work_a);
    lda_abs(weapon_damage_lo + 5);
    sta_zp(tmp_00);
    lda_abs(weapon_damage_hi + 5);
    sta_zp(tmp_01);
    jmp_label();
    goto l_81B6;
l_82AA:
    // A boss: its meter shows its hit points; none left starts the defeat.
    lda_absx(obj_hp);
l_82AD:
    and_imm(0x1F);
    ora_imm(0x80);
    sta_zp(boss_energy);
    and_imm(0x1F);
    if (beq()) goto l_82B8;
    return rts();
l_82B8:
    lda_imm(kMusicDefeat);
    if (!jsr(0x82BA, func_F898)) return;
    lda_imm(kSoundDefeat);
    if (!jsr(0x82BF, func_F89A)) return;
    // Slots 31 down to 16 become debris at the boss's position, each with its own speed.
    ldy_imm(kObjectSlots - 1);
l_82C4:
    lda_zp(sequence_flag);
    if (bmi()) goto l_82CC;
    lda_imm(kTypeDying);
    if (bne()) goto l_82CE;
l_82CC:
    lda_imm(kAnimDebrisSequence);
l_82CE:
    if (!jsr(0x82CE, func_F846)) return;
    lda_imm(0x80);
    sta_absy(obj_flags);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    lda_imm(kTypeDebris);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absy(burst_xspeed_sub - kFirstEnemySlot);
    sta_absy(obj_xspeed_sub);
    lda_absy(burst_xspeed - kFirstEnemySlot);
    sta_absy(obj_xspeed);
    lda_absy(burst_yspeed_sub - kFirstEnemySlot);
    sta_absy(obj_yspeed_sub);
    lda_absy(burst_yspeed - kFirstEnemySlot);
    sta_absy(obj_yspeed);
    dey();
    cpy_imm(kFirstEnemySlot);
    if (bcs_back()) goto l_82C4;
    lda_zp(stage);
    cmp_imm(0x03);
    if (bne()) goto l_831E;
    lda_imm(0x00);
    sta_zp(scroll_y);
l_831E:
    lda_imm(0x00);
    sta_abs(obj_flags + 1);
    sta_abs(obj_flags + 2);
    sta_abs(obj_flags + 3);
    sta_abs(obj_work_b);
    lda_zp(stage);
    cmp_imm(0x0F);
    if (beq()) goto l_8360;
    // Other stages: the player stops and waits for the stage exit, unless already dying.
    lda_zp(player_state);
    cmp_imm(kStateDying);
    if (beq()) goto l_835E;
    lda_imm(kStateVictory);
    sta_zp(player_state);
    lda_imm(0x00);
    sta_zp(shoot_timer);
    sta_abs(obj_work_a);
    sta_abs(obj_flags + 1);
    sta_abs(obj_flags + 2);
    sta_abs(obj_flags + 3);
    ldy_abs(obj_anim);
    cpy_imm(0x01);
    if (beq()) goto l_835E;
    ldy_imm(0x01);
    sty_abs(obj_anim);
    sta_abs(obj_anim_frame);
    sta_abs(obj_anim_timer);
l_835E:
    clc();
    return rts();
l_8360:
    // Stage 15: slot 15 becomes the object left by the last boss, the special object
    // of slot 14 is placed at the entry point.
    lda_zp(player_state);
    cmp_imm(0x0F);
    if (bne()) goto l_836A;
    lda_imm(0x00);
    sta_zp(player_state);
l_836A:
    lda_imm(0x80);
    sta_abs(obj_flags + 15);
    lda_imm(0x90);
    sta_abs(obj_sprite_flags + 15);
    lda_absx(obj_x);
    sta_abs(obj_x + 15);
    lda_absx(obj_x_screen);
    sta_abs(obj_x_screen + 15);
    lda_absx(obj_y);
    sta_abs(obj_y + 15);
    lda_imm(0x00);
    sta_abs(obj_y_screen + 15);
    sta_abs(obj_anim_timer + 15);
    sta_abs(obj_anim_frame + 15);
    sta_abs(obj_hit_attr + 15);
    sta_abs(obj_hp + 15);
    sta_abs(obj_yspeed_sub + 15);
    sta_abs(obj_yspeed + 15);
    sta_abs(obj_work_a + 15);
    lda_imm(kAnimLastBoss);
    sta_abs(obj_anim + 15);
    lda_imm(kTypeLastBoss);
    sta_abs(obj_type + 15);
    if (!jsr(0x83AA, func_E11A)) return;  // special object of slot 14 at the entry point
l_83AD:
    clc();
    return rts();
}
}  // namespace

BODY(func_81B6_b14_body) { shot_damage_code<0x81B6>(label_of(k81B6Labels, 17, entry)); }
ENTRY(func_81B6_b14, func_81B6_b14_body, 0);
ENTRY(func_825E_b14, func_81B6_b14_body, 1);
ENTRY(func_824D_b14, func_81B6_b14_body, 2);
ENTRY(func_822F_b14, func_81B6_b14_body, 3);
ENTRY(func_82B8_b14, func_81B6_b14_body, 5);
ENTRY(func_81BD_b14, func_81B6_b14_body, 6);
ENTRY(func_81FB_b14, func_81B6_b14_body, 7);
ENTRY(func_82AD_b14, func_81B6_b14_body, 8);
ENTRY(func_8296_b14, func_81B6_b14_body, 9);
ENTRY(func_82CC_b14, func_81B6_b14_body, 10);
ENTRY(func_82CE_b14, func_81B6_b14_body, 11);
ENTRY(func_831E_b14, func_81B6_b14_body, 12);
ENTRY(func_8360_b14, func_81B6_b14_body, 14);
ENTRY(func_836A_b14, func_81B6_b14_body, 15);
// $825D, $835E, $83AD: the body's returns (the last two with carry clear), alone.
ROUTINE(func_825D_b14) { return rts(); }
ROUTINE(func_835E_b14) {
    clc();
    return rts();
}
ROUTINE(func_83AD_b14) {
    clc();
    return rts();
}
// $82C4: the boss defeat from the debris loop head on (Y = the next debris slot).
ROUTINE(func_82C4_b14) { shot_damage_code<0x82C4>(0x82C4); }

// $FB7B: which shot hits object X: carry clear, tmp_10 = the shot slot (3, 2, 1 tested in
// that order) and Y = the object's box index; none: carry set. X kept; A, Y, tmp_00-tmp_02
// and tmp_10 clobbered.
namespace {
template <uint16_t kStart>
void shot_search_code(uint16_t at) {
    if (at < kStart) at = kStart;
    switch (at) {
    case 0xFB7B: goto l_FB7B;
    case 0xFB7D: goto l_FB7D;
    case 0xFB7F: goto l_FB7F;
    case 0xFB83: goto l_FB83;
    case 0xFB89: goto l_FB89;
    case 0xFB9F: goto l_FB9F;
    case 0xFBA1: goto l_FBA1;
    case 0xFBA3: goto l_FBA3;
    case 0xFBA9: goto l_FBA9;
    case 0xFBAB: goto l_FBAB;
    case 0xFBB6: goto l_FBB6;
    case 0xFBBD: goto l_FBBD;
    case 0xFBC0: goto l_FBC0;
    case 0xFBC7: goto l_FBC7;
    case 0xFBCC: goto l_FBCC;
    default: break;
    }
l_FB7B:
    lda_zp(player_state);
l_FB7D:
    cmp_imm(0x0E);
l_FB7F:
    if (beq()) goto l_FBD0;
    cmp_imm(0x04);
l_FB83:
    if (beq()) goto l_FBD0;
    lda_imm(0x03);
    sta_zp(tmp_10);
l_FB89:
    ldy_zp(tmp_10);
    lda_absy(obj_flags);
    if (bpl()) goto l_FBCC;
    lda_absy(obj_sprite_flags);
    if (bpl()) goto l_FBCC;
    lda_absy(obj_type);
    cmp_imm(kTypeTurnedBack);
    if (beq()) goto l_FBCC;
    lda_absy(obj_anim);
l_FB9F:
    cmp_imm(0x13);
l_FBA1:
    if (beq()) goto l_FBCC;
l_FBA3:
    cmp_imm(0xD7);
    if (beq()) goto l_FBCC;
    cmp_imm(0xD8);
l_FBA9:
    if (beq()) goto l_FBCC;
l_FBAB:
    cmp_imm(0xD9);
    if (beq()) goto l_FBCC;
    lda_absx(obj_sprite_flags);
    if (bpl()) goto l_FBCC;
    and_imm(0x04);
l_FBB6:
    if (bne()) goto l_FBCC;
    lda_absy(obj_x);
    sta_zp(tmp_00);
l_FBBD:
    lda_absy(obj_x_screen);
l_FBC0:
    sta_zp(tmp_01);
    lda_absy(obj_y);
    sta_zp(tmp_02);
l_FBC7:
    if (!jsr(0xFBC7, func_FBD2)) return;
    if (bcc()) goto l_FBD1;
l_FBCC:
    dec_zp(tmp_10);
    if constexpr (kStart > 0xFB89) {
        if (bne_back()) return tail_addr(0xFB89);
    } else {
        if (bne_back()) goto l_FB89;
    }
l_FBD0:
    sec();
l_FBD1:
    return rts();
}
}  // namespace

BODY(func_FB7B_body) { shot_search_code<0xFB7B>(label_of(kFB7BLabels, 16, entry)); }
ENTRY(func_FB7B, func_FB7B_body, 0);
ENTRY(func_FBBD, func_FB7B_body, 1);
ENTRY(func_FBA1, func_FB7B_body, 4);
ENTRY(func_FBAB, func_FB7B_body, 5);
ENTRY(func_FBCC, func_FB7B_body, 6);
ENTRY(func_FBA3, func_FB7B_body, 7);
ENTRY(func_FB89, func_FB7B_body, 8);
ENTRY(func_FB9F, func_FB7B_body, 9);
ENTRY(func_FBC7, func_FB7B_body, 10);
ENTRY(func_FBB6, func_FB7B_body, 11);
ENTRY(func_FB7D, func_FB7B_body, 12);
ENTRY(func_FBA9, func_FB7B_body, 13);
ENTRY(func_FB83, func_FB7B_body, 14);
ENTRY(func_FB7F, func_FB7B_body, 15);
// $FBC0: the same from the store of the shot's x screen on.
ROUTINE(func_FBC0) { shot_search_code<0xFBC0>(0xFBC0); }
// $FBD0: set carry and return; $FBD1: return.
ROUTINE(func_FBD0) {
    sec();
    return rts();
}
ROUTINE(func_FBD1) { return rts(); }

// $FBD2: point tmp_01:tmp_00 (x) / tmp_02 (y) in the shot box of object X: carry clear =
// inside; Y = the box index. Only the low byte of the x difference counts and the vertical
// screens are not compared. A clobbered, X kept.
BODY(func_FBD2_body) {
    switch (entry) {
    case 2: goto l_FBF1;
    case 3: goto l_FBD3;
    case 4: goto l_FBEF;
    case 5: goto l_FBF9;
    case 6: goto l_FBF7;
    case 7: goto l_FBD9;
    case 8: goto l_FBFB;
    default: break;
    }
    sec();
l_FBD3:
    lda_absx(obj_hit_attr);
    and_imm(0x1F);
    tay();
l_FBD9:
    lda_zp(tmp_00);
    sbc_absx(obj_x);
    pha();
    lda_zp(tmp_01);
    sbc_absx(obj_x_screen);
    pla();
    if (bcs()) goto l_FBEC;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
l_FBEC:
    cmp_absy(shot_box_width);
l_FBEF:
    if (bcs()) goto l_FC00;
l_FBF1:
    lda_zp(tmp_02);
    sec();
    sbc_absx(obj_y);
l_FBF7:
    if (bcs()) goto l_FBFD;
l_FBF9:
    eor_imm(0xFF);
l_FBFB:
    adc_imm(0x01);
l_FBFD:
    cmp_absy(shot_box_height);
l_FC00:
    return rts();
}
ENTRY(func_FBD2, func_FBD2_body, 0);
ENTRY(func_FBF1, func_FBD2_body, 2);
ENTRY(func_FBD3, func_FBD2_body, 3);
ENTRY(func_FBEF, func_FBD2_body, 4);
ENTRY(func_FBF9, func_FBD2_body, 5);
ENTRY(func_FBF7, func_FBD2_body, 6);
ENTRY(func_FBD9, func_FBD2_body, 7);
// $FBFB: the last three instructions: negation's add, the height compare, return.
ROUTINE(func_FBFB) {
    adc_imm(0x01);
    cmp_absy(shot_box_height);
    return rts();
}
