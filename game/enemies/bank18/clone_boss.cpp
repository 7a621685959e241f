// Clone-making boss (8 KB bank 18, $BC94-$BDDD and $BE6C-$BE9F): waits for a full meter,
// then appears, walks legs to and fro with aimed shots, vanishes, and comes back at a random
// height with two walking clones (type $F5) that run the same states.
// layout: runs at $A000
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t clone_fire_delay_table = 0xBDDE;        // 4, by a random value AND 3
constexpr uint16_t reposition_y_table = 0xBEA0;            // 8, by a random value AND 7
constexpr uint16_t reposition_dir_table = 0xBEA8;
constexpr uint16_t reposition_clone_index_table = 0xBEB0;

constexpr uint8_t kBossMusic = 0x0D;
constexpr uint8_t kMeterFull = 0x9C;
constexpr uint8_t kBossFlag = 0x40;
constexpr uint8_t kAppearFrames = 0x3C;
constexpr uint8_t kShotWait = 0x3C;
constexpr uint8_t kFirstLeg = 0x36;
constexpr uint8_t kLaterLeg = 0x6C;
constexpr uint8_t kAnimStand = 0x01;
constexpr uint8_t kAnimWalk = 0x04;
constexpr uint8_t kAnimShoot = 0x05;
constexpr uint8_t kAnimVanish = 0x13;
constexpr uint8_t kVanishWait = 0x1E;
constexpr uint8_t kHiddenWait = 0x3C;
constexpr uint8_t kDeflectingHitAttr = 0xA1;
constexpr uint8_t kDamageableHitAttr = 0xC1;
constexpr uint8_t kHiddenSpriteFlags = 0x94;
constexpr uint8_t kReturnFlags = 0xC1;  // in use, boss, state 1
constexpr uint8_t kBossSpawnId = 0x2C;
}  // namespace

// $BC94: music $0D each frame; nothing more until boss_energy is $9C; then the boss flag,
// two clones from table entries 0 and 1, the appearing state (60 hidden frames, walking
// right) and at once the state code ($BCC2): state 2 walks, 3 vanishes ($BD82), others
// appear (shown after obj_work_a hidden frames, walking from animation frame 4). A walk
// ($BD1B after the move) turns after $36 and then every $6C frames, shoots at the player
// when obj_work_a runs out (the next wait from the fire-delay table by a random stir) and
// vanishes 54 frames into the third leg. The vanish waits 30 frames of animation 1, runs
// animation $13 to frame 4, repositions and hides, waits 60 frames and appears again.
// The code between the fixed labels is laid out to put each on its address: the meter test
// branches to the appearing part's RTS, and the walk's animation tests return in line.
BODY(func_9C94_b9_body) {
    switch (entry) {
    case 1: goto l_BCC2;
    case 2: goto l_BD1B;
    case 3: goto l_BD82;
    default: break;
    }
    lda_imm(kBossMusic);
    if (!jsr(0xBC96, func_F898)) return;
    lda_zp(boss_energy);
    cmp_imm(kMeterFull);
    if (bne()) goto l_BCFA;
    lda_absx(obj_flags);
    ora_imm(kBossFlag);
    sta_absx(obj_flags);
    lda_imm(0x00);
    sta_zp(tmp_01);
    sta_zp(tmp_02);
    if (!jsr_addr(0xBCAD, 0xBDE2)) return;
    lda_imm(kAppearFrames);
    sta_absx(obj_work_a);
    lda_imm(kFirstLeg);
    sta_absx(obj_work_b);
    lda_imm(0x01);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
l_BCC2:
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x02);
    if (beq()) goto l_BCFB;
    cmp_imm(0x03);
    if (bne()) goto l_BCD2;
    jmp_label();
    goto l_BD82;
    // appearing
l_BCD2:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (beq()) goto l_BCE6;
    dec_absx(obj_work_a);
    if (bne()) goto l_BCFA;
    lda_absx(obj_sprite_flags);
    eor_imm(0x04);
    sta_absx(obj_sprite_flags);
l_BCE6:
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_BCFA;
    lda_imm(kAnimWalk);
    if (!jsr(0xBCEF, func_F835)) return;
    lda_imm(kShotWait);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_BCFA:
    return rts();
    // walking
l_BCFB:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_BD10;
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
    if (!jsr(0xBD0A, func_F71D)) return;
    jmp_label();
    goto l_BD1B;
l_BD10:
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (!jsr(0xBD18, func_F73B)) return;
l_BD1B:
    dec_absx(obj_work_b);
    if (bne()) goto l_BD30;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_imm(kLaterLeg);
    sta_absx(obj_work_b);
    inc_absx(obj_work_c);
l_BD30:
    lda_absx(obj_work_c);
    cmp_imm(0x02);
    if (bcc()) goto l_BD3E;
    lda_absx(obj_work_b);
    cmp_imm(kFirstLeg);
    if (bcc()) goto l_BD70;
l_BD3E:
    dec_absx(obj_work_a);
    if (bne()) goto l_BD5A;
    lda_imm(kAnimShoot);
    if (!jsr(0xBD45, func_F835)) return;
    if (!jsr_addr(0xBD48, 0xBEB8)) return;
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state);
    and_imm(0x03);
    tay();
    lda_absy(clone_fire_delay_table);
    sta_absx(obj_work_a);
l_BD5A:
    lda_absx(obj_anim);
    cmp_imm(kAnimWalk);
    if (bne()) goto l_BD62;
    return rts();
l_BD62:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (beq()) goto l_BD6A;
    return rts();
l_BD6A:
    lda_imm(kAnimWalk);
    if (!jsr(0xBD6C, func_F835)) return;
    return rts();
    // start of the vanish
l_BD70:
    inc_absx(obj_flags);
    lda_imm(kVanishWait);
    sta_absx(obj_work_d);
    lda_imm(kDeflectingHitAttr);
    sta_absx(obj_hit_attr);
    lda_imm(kAnimStand);
    return jmp(func_F835);
    // vanishing
l_BD82:
    lda_absx(obj_anim);
    cmp_imm(kAnimVanish);
    if (beq()) goto l_BD99;
    dec_absx(obj_work_d);
    if (bne()) goto l_BD98;
    lda_imm(kAnimVanish);
    if (!jsr(0xBD90, func_F835)) return;
    lda_imm(kHiddenWait);
    sta_absx(obj_work_d);
l_BD98:
    return rts();
l_BD99:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (bne()) goto l_BDB2;
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_BDDD;
    if (!jsr_addr(0xBDA7, 0xBE6C)) return;
    lda_absx(obj_sprite_flags);
    eor_imm(0x04);
    sta_absx(obj_sprite_flags);
l_BDB2:
    dec_absx(obj_work_d);
    if (bne()) goto l_BDDD;
    lda_imm(0x06);
    sta_absx(obj_work_a);
    lda_imm(kFirstLeg);
    sta_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    lda_imm(kAnimVanish);
    if (!jsr(0xBDCB, func_F835)) return;
    lda_imm(kHiddenSpriteFlags);
    sta_absx(obj_sprite_flags);
    lda_imm(0x80);
    sta_absx(obj_x);
    lda_imm(kReturnFlags);
    sta_absx(obj_flags);
l_BDDD:
    return rts();
}
ENTRY(func_9C94_b9, func_9C94_b9_body, 0);
// $BCC2: the state code alone, the entry for the clones and for the boss past state 0.
ENTRY(func_9CC2_b9, func_9C94_b9_body, 1);
ENTRY(func_9D1B_b9, func_9C94_b9_body, 2);
ENTRY(func_9D82_b9, func_9C94_b9_body, 3);

// $BE6C: a clone (obj_spawn_id not $2C) frees its slot; the boss takes a random row r of
// its tables (rng_state[0] += [1] + 1): new y and direction, damageable ($C1), and two
// clones from clone table index r's entry on.
ROUTINE(func_9E6C_b9) {
    lda_absx(obj_spawn_id);
    cmp_imm(kBossSpawnId);
    if (beq()) goto l_BE79;
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
l_BE79:
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state);
    and_imm(0x07);
    tay();
    lda_absy(reposition_y_table);
    sta_absx(obj_y);
    lda_absy(reposition_dir_table);
    sta_absx(obj_dir);
    lda_imm(kDamageableHitAttr);
    sta_absx(obj_hit_attr);
    lda_absy(reposition_clone_index_table);
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_02);
    if (!jsr_addr(0xBE9C, 0xBDE2)) return;
    return rts();
}
