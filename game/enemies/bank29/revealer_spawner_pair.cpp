// Revealer and alternating spawner pair (8 KB bank 29, $BB55-$BD58): the revealer that
// lands on its floor line and then recolours the background and uncovers the hidden enemies;
// spawner A (takes hits, two children of type $8D per turn) and spawner B (three children of
// type $8E per turn from its spread loop at $BCF6), taking turns through attack_turn.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kRevealFloor = 0xBBBC;      // 2 obj_y lines: screen $0B, any other
constexpr uint16_t kEnemyFlags = obj_flags + 0x10;  // slot 16 + Y
// Spawner B's child speeds by child number 2..0.
constexpr uint16_t kSpreadYSub = 0xBD59;
constexpr uint16_t kSpreadY = 0xBD5C;
constexpr uint16_t kSpreadXSub = 0xBD5F;
constexpr uint16_t kSpreadX = 0xBD62;
constexpr uint8_t kRevealScreen = 0x0B;
constexpr uint8_t kChildAnimA = 0xCF;
constexpr uint8_t kChildAnimB = 0xD0;
constexpr uint8_t kChildTypeA = 0x8D;
constexpr uint8_t kChildTypeB = 0x8E;
constexpr uint8_t kDefeatedType = 0x63;
constexpr uint8_t kPause = 0x3C;

constexpr uint16_t kBB55Labels[4] = {0xBB55, 0xBBB5, 0xBB69, 0xBBB6};
constexpr uint16_t kBBA3Labels[2] = {0xBBA3, 0xBBB0};
constexpr uint16_t kBBBELabels[7] = {0xBBBE, 0xBBE9, 0xBBF5, 0xBC1E, 0xBC3E, 0xBC44, 0xBC52};
constexpr uint16_t kBC01Labels[3] = {0xBC01, 0xBC11, 0xBC1D};
constexpr uint16_t kBCA8Labels[3] = {0xBCA8, 0xBCD8, 0xBCE3};
constexpr uint16_t kBCBBLabels[3] = {0xBCBB, 0xBCCB, 0xBCD7};
}  // namespace

void func_BBBB_b14();
void func_BCA7_b14();
void func_BCF6_b14();

namespace {
// The revealer from `at` on. $BB55: nothing while obj_anim is 0; else the fall step with
// gravity, attack_turn = 0, and ($BB69) the floor line of entry Y (0 on screen $0B, else
// 1): above it ($BBB6) the animation is held; on it the object stays on the line, and at
// the first frame of animation frame 2 shown for 2 frames, background palette 3 becomes
// $20 $37 $17, the animation is cleared and ($BBA3, $BBB0: slots Y down to 16) every
// in-use slot loses its hidden bit 2. X kept.
template <uint16_t kStart>
void revealer_code(uint16_t at) {
    switch (at) {
    case 0xBB55: goto l_BB55;
    case 0xBB69: goto l_BB69;
    case 0xBBA3: goto l_BBA3;
    case 0xBBB0: goto l_BBB0;
    case 0xBBB5: goto l_BBB5;
    case 0xBBB6: goto l_BBB6;
    default: break;
    }
l_BB55:
    lda_absx(obj_anim);
    if (beq()) goto l_BBB5;
    if (!jsr(0xBB5A, func_F797)) return;
    ldy_imm(0x00);
    sty_zp(attack_turn);
    lda_absx(obj_x_screen);
    cmp_imm(kRevealScreen);
    if (beq()) goto l_BB69;
    iny();
l_BB69:
    lda_absy(kRevealFloor);
    cmp_absx(obj_y);
    if (bcs()) goto l_BBB6;
    sta_absx(obj_y);
    lda_absx(obj_anim_timer);
    cmp_imm(0x02);
    if (bne()) goto l_BBB5;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_BBB5;
    lda_imm(0x20);
    sta_abs(palette_buffer + 0x0D);
    sta_abs(palette_base + 0x0D);
    lda_imm(0x37);
    sta_abs(palette_buffer + 0x0E);
    sta_abs(palette_base + 0x0E);
    lda_imm(0x17);
    sta_abs(palette_buffer + 0x0F);
    sta_abs(palette_base + 0x0F);
    sta_zp(palette_upload_flag);
    lda_imm(0x00);
    sta_absx(obj_anim);
    ldy_imm(0x1F);
l_BBA3:
    lda_absy(obj_flags);
    if (bpl()) goto l_BBB0;
    lda_absy(obj_sprite_flags);
    and_imm(0xFB);
    sta_absy(obj_sprite_flags);
l_BBB0:
    dey();
    cpy_imm(0x10);
    if (bcs_back()) goto l_BBA3;
l_BBB5:
    return rts();
l_BBB6:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}

// Spawner A from `at` on. $BBBE: nothing while hidden (the RTS at $BBBB); the weapon-hit
// entry with obj_anim kept; at 0 hit points it turns into type $63 (obj_work_b 0, hit attr
// 0, obj_work_c 4) and ($BBE9) frees slots 16 + Y down to 16, its own slot back in use.
// $BBF5 state 0: animation held; ($BC01, $BC11: slots Y down to 16) any $CF or $D0 object
// waits, else on its turn (attack_turn 0) state 1. $BC1E state 1: at the animation's start
// a cycle is counted; the second ends the turn (state 0, attack_turn + 1), the first starts
// a 60-frame pause held at the start ($BC3E, $BC44); $BC52 at the first frame of frame 2 a
// child of type $8D at the spawner, which faces the player and gives the child its
// direction. X kept.
template <uint16_t kStart>
void spawner_a_code(uint16_t at) {
    switch (at) {
    case 0xBBBE: goto l_BBBE;
    case 0xBBE9: goto l_BBE9;
    case 0xBBF5: goto l_BBF5;
    case 0xBC01: goto l_BC01;
    case 0xBC11: goto l_BC11;
    case 0xBC1D: goto l_BC1D;
    case 0xBC1E: goto l_BC1E;
    case 0xBC3E: goto l_BC3E;
    case 0xBC44: goto l_BC44;
    case 0xBC52: goto l_BC52;
    default: break;
    }
l_BBBE:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (bne_back()) return tail(func_BBBB_b14);
    lda_absx(obj_anim);
    pha();
    if (!jsr_addr(0xBBC9, weapon_hit_entry)) return;
    pla();
    sta_absx(obj_anim);
    lda_absx(obj_hp);
    if (bne()) goto l_BBF5;
    sta_absx(obj_work_b);  // A = 0 here
    sta_absx(obj_hit_attr);
    lda_imm(0x04);
    sta_absx(obj_work_c);
    lda_imm(kDefeatedType);
    sta_absx(obj_type);
    ldy_imm(0x0F);
    lda_imm(0x00);
l_BBE9:
    sta_absy(kEnemyFlags);
    dey();
    if (bpl_back()) goto l_BBE9;
    lda_imm(0x80);
    sta_absx(obj_flags);
    return rts();
l_BBF5:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_BC1E;
    sta_absx(obj_anim_timer);  // A = 0 here
    ldy_imm(0x1F);
l_BC01:
    lda_absy(obj_flags);
    if (bpl()) goto l_BC11;
    lda_absy(obj_anim);
    cmp_imm(kChildAnimA);
    if (beq()) goto l_BC1D;
    cmp_imm(kChildAnimB);
    if (beq()) goto l_BC1D;
l_BC11:
    dey();
    cpy_imm(0x10);
    if (bcs_back()) goto l_BC01;
    lda_zp(attack_turn);
    if (bne()) goto l_BC1D;
    inc_absx(obj_flags);
l_BC1D:
    return rts();
l_BC1E:
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_BC44;
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(0x02);
    if (bne()) goto l_BC3E;
    dec_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    inc_zp(attack_turn);
    return rts();
l_BC3E:
    lda_imm(kPause);
    sta_absx(obj_work_a);
    return rts();
l_BC44:
    lda_absx(obj_work_a);
    if (beq()) goto l_BC52;
    dec_absx(obj_work_a);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_BC52:
    lda_absx(obj_anim_timer);
    if (bne()) goto l_BCA6;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_BCA6;
    if (!jsr(0xBC5E, func_FC53)) return;
    if (bcs()) goto l_BCA6;
    lda_imm(kChildAnimA);
    if (!jsr(0xBC65, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x08);
    sta_absy(obj_hp);
    lda_imm(kChildTypeA);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    if (!jsr(0xBC9D, func_F869)) return;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
l_BCA6:
    return rts();
}

// Spawner B from `at` on. $BCA8: nothing while hidden (the RTS at $BCA7). State 0: animation
// held; ($BCBB, $BCCB: slots Y down to 16) any $CF or $D0 object waits, else when the turn
// is B's (attack_turn nonzero) state 1. $BCD8 state 1: back at the animation's start it
// returns to state 0; $BCE3 at the first frame of frame 2 it faces the player and runs on
// into the spread loop with tmp_10 = 2. X kept.
template <uint16_t kStart>
void spawner_b_code(uint16_t at) {
    switch (at) {
    case 0xBCA8: goto l_BCA8;
    case 0xBCBB: goto l_BCBB;
    case 0xBCCB: goto l_BCCB;
    case 0xBCD7: goto l_BCD7;
    case 0xBCD8: goto l_BCD8;
    case 0xBCE3: goto l_BCE3;
    default: break;
    }
l_BCA8:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (bne_back()) return tail(func_BCA7_b14);
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_BCD8;
    sta_absx(obj_anim_timer);  // A = 0 here
    ldy_imm(0x1F);
l_BCBB:
    lda_absy(obj_flags);
    if (bpl()) goto l_BCCB;
    lda_absy(obj_anim);
    cmp_imm(kChildAnimA);
    if (beq()) goto l_BCD7;
    cmp_imm(kChildAnimB);
    if (beq()) goto l_BCD7;
l_BCCB:
    dey();
    cpy_imm(0x10);
    if (bcs_back()) goto l_BCBB;
    lda_zp(attack_turn);
    if (beq()) goto l_BCD7;
    inc_absx(obj_flags);
l_BCD7:
    return rts();
l_BCD8:
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_BCE3;
    dec_absx(obj_flags);
l_BCE3:
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne_back()) goto l_BCD7;
    lda_absx(obj_anim_timer);
    if (bne_back()) goto l_BCD7;
    lda_imm(0x02);
    sta_zp(tmp_10);
    if (!jsr(0xBCF3, func_F869)) return;
    return tail(func_BCF6_b14);
}
}  // namespace

// $BB55: revealer (see revealer_code).
BODY(func_BB55_b14_body) { revealer_code<0xBB55>(label_of(kBB55Labels, 4, entry)); }
ENTRY(func_BB55_b14, func_BB55_b14_body, 0);
ENTRY(func_BB69_b14, func_BB55_b14_body, 2);
// $BBA3: uncover the in-use slots from Y down to 16 ($BBB0: from the next slot down).
BODY(func_BBA3_b14_body) { revealer_code<0xBBA3>(label_of(kBBA3Labels, 2, entry)); }
ENTRY(func_BBA3_b14, func_BBA3_b14_body, 0);
ENTRY(func_BBB0_b14, func_BBA3_b14_body, 1);
// $BBB6: obj_anim_timer,X = 0 (the revealer's animation held while it falls).
ROUTINE(func_BBB6_b14) { revealer_code<0xBBB6>(0xBBB6); }
// $BBBB: the RTS after $BBB6 (spawner A's hidden exit); its name leaves the shadow stack twice.
ROUTINE(func_BBBB_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}

// $BBBE: spawner A (see spawner_a_code).
BODY(func_BBBE_b14_body) { spawner_a_code<0xBBBE>(label_of(kBBBELabels, 7, entry)); }
ENTRY(func_BBBE_b14, func_BBBE_b14_body, 0);
ENTRY(func_BBE9_b14, func_BBBE_b14_body, 1);
ENTRY(func_BBF5_b14, func_BBBE_b14_body, 2);
ENTRY(func_BC1E_b14, func_BBBE_b14_body, 3);
ENTRY(func_BC44_b14, func_BBBE_b14_body, 5);
ENTRY(func_BC52_b14, func_BBBE_b14_body, 6);
// $BC01: spawner A's state-0 search from slot Y ($BC11: from the next slot down).
BODY(func_BC01_b14_body) { spawner_a_code<0xBC01>(label_of(kBC01Labels, 3, entry)); }
ENTRY(func_BC01_b14, func_BC01_b14_body, 0);
ENTRY(func_BC11_b14, func_BC01_b14_body, 1);
// $BC1D: state 0's RTS; its name leaves the shadow stack twice.
ROUTINE(func_BC1D_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}
// $BC3E: obj_work_a,X = $3C (the pause after the first cycle).
ROUTINE(func_BC3E_b14) { spawner_a_code<0xBC3E>(0xBC3E); }
// $BCA6: spawner A's last RTS; its name leaves the shadow stack twice.
ROUTINE(func_BCA6_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}
// $BCA7: the RTS in front of spawner B (its hidden exit).
ROUTINE(func_BCA7_b14) { return rts(); }

// $BCA8: spawner B (see spawner_b_code).
BODY(func_BCA8_b14_body) { spawner_b_code<0xBCA8>(label_of(kBCA8Labels, 3, entry)); }
ENTRY(func_BCA8_b14, func_BCA8_b14_body, 0);
ENTRY(func_BCD8_b14, func_BCA8_b14_body, 1);
ENTRY(func_BCE3_b14, func_BCA8_b14_body, 2);
// $BCBB: spawner B's state-0 search from slot Y ($BCCB: from the next slot down).
BODY(func_BCBB_b14_body) { spawner_b_code<0xBCBB>(label_of(kBCBBLabels, 3, entry)); }
ENTRY(func_BCBB_b14, func_BCBB_b14_body, 0);
ENTRY(func_BCCB_b14, func_BCBB_b14_body, 1);
// $BCD7: spawner B's state-0 RTS; its name leaves the shadow stack twice.
ROUTINE(func_BCD7_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}

// $BCF6: spread loop: children tmp_10 down to 0 (type $8E, animation $D0 from frame 1, hp 1,
// hit attr $CB) on the parent's position and direction, speeds from $BD59/$BD5C/$BD5F/$BD62
// by child number, obj_work_a = obj_work_b = $1E; then zp_54 = 0. No free slot ends the loop
// at once with zp_54 kept. $BD05: from the hit points (A), $BD1E: from obj_y, $BD2A: from the
// speeds; $BD58: the RTS. X kept.
BODY(func_BCF6_b14_body) {
    switch (entry) {
    case 1: goto l_BD05;
    case 2: goto l_BD1E;
    case 3: goto l_BD2A;
    case 4: goto l_BD58;
    default: break;
    }
l_BCF6:
    if (!jsr(0xBCF6, func_FC53)) return;
    if (bcs()) goto l_BD58;
    lda_imm(kChildAnimB);
    if (!jsr(0xBCFD, func_F846)) return;
    lda_imm(0x01);
    sta_absy(obj_anim_frame);
l_BD05:
    sta_absy(obj_hp);
    lda_imm(0xCB);
    sta_absy(obj_hit_attr);
    lda_imm(kChildTypeB);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
l_BD1E:
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
l_BD2A:
    stx_zp(tmp_00);
    ldx_zp(tmp_10);
    lda_absx(kSpreadYSub);
    sta_absy(obj_yspeed_sub);
    lda_absx(kSpreadY);
    sta_absy(obj_yspeed);
    lda_absx(kSpreadXSub);
    sta_absy(obj_xspeed_sub);
    lda_absx(kSpreadX);
    sta_absy(obj_xspeed);
    lda_imm(0x1E);
    sta_absy(obj_work_a);
    sta_absy(obj_work_b);
    ldx_zp(tmp_00);
    dec_zp(tmp_10);
    if (bpl_back()) goto l_BCF6;
    lda_imm(0x00);
    sta_zp(zp_54);
l_BD58:
    return rts();
}
ENTRY(func_BCF6_b14, func_BCF6_b14_body, 0);
ENTRY(func_BD05_b14, func_BCF6_b14_body, 1);
ENTRY(func_BD1E_b14, func_BCF6_b14_body, 2);
ENTRY(func_BD2A_b14, func_BCF6_b14_body, 3);
ENTRY(func_BD58_b14, func_BCF6_b14_body, 4);
