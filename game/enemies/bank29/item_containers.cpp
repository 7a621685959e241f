// Item containers and random item drops (8 KB bank 29, $B9AC-$B9E4 and $BED1-$BFA5): the
// shell that only shots of two animations open, the shootable container that rolls an item
// while it opens, and the drop that becomes a rolled item or vanishes.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kShotHitTest = 0xFB7B;    // which player shot hits object X (C clear: hit)
constexpr uint16_t kSpawnBitMasks = 0xDEC2;  // fixed bank: one-bit mask of placement i AND 7
constexpr uint16_t kRngA = rng_state + 1;    // $E5
constexpr uint16_t kRngB = rng_state + 2;    // $E6
constexpr uint16_t kRngC = rng_state + 3;    // $E7
constexpr uint8_t kOpeningAnim = 0x71;
constexpr uint8_t kShellShotA = 0xAC;
constexpr uint8_t kShellShotB = 0xAF;
constexpr uint8_t kOpenedShellType = 0x19;
constexpr uint8_t kHitSound = 0x18;
constexpr uint8_t kRollDivisor = 0x64;       // 100
constexpr uint8_t kItemLifetime = 0xF0;
// Container tables: roll thresholds, item animation, item type (6 entries each).
constexpr uint16_t kContainerThresholds = 0xBF3F;
constexpr uint16_t kContainerAnims = 0xBF45;
constexpr uint16_t kContainerTypes = 0xBF4B;
// Drop tables (5 entries each).
constexpr uint16_t kDropThresholds = 0xBF97;
constexpr uint16_t kDropAnims = 0xBF9C;
constexpr uint16_t kDropTypes = 0xBFA1;
}  // namespace

void func_B9AE_b14();
void func_BED1_b14();

// $B9AC: weapon-opened shell: the slot loop from slot 1.
ROUTINE(func_B9AC_b14) {
    ldy_imm(0x01);
    return tail(func_B9AE_b14);
}

// $B9AE: for slots Y to 2 holding a shot of animation $AC or $AF, the shot-hit test of X
// ($B9BE); a hit requests sound $18, frees the hitting shot and turns X into type $19 with
// animation $71 and obj_work_a 0. $B9DF: the next slot. X kept.
BODY(func_B9AE_b14_body) {
    switch (entry) {
    case 1: goto l_B9BE;
    case 2: goto l_B9DF;
    default: break;
    }
l_B9AE:
    lda_absy(obj_flags);
    if (bpl()) goto l_B9DF;
    lda_absy(obj_anim);
    cmp_imm(kShellShotA);
    if (beq()) goto l_B9BE;
    cmp_imm(kShellShotB);
    if (bne()) goto l_B9DF;
l_B9BE:
    if (!jsr_addr(0xB9BE, kShotHitTest)) return;
    if (bcs()) goto l_B9DF;
    lda_imm(kHitSound);
    if (!jsr(0xB9C5, func_F89A)) return;
    ldy_zp(tmp_10);
    lda_imm(0x00);
    sta_absy(obj_flags);
    lda_imm(kOpeningAnim);
    if (!jsr(0xB9D1, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(kOpenedShellType);
    sta_absx(obj_type);
    return rts();
l_B9DF:
    iny();
    cpy_imm(0x03);
    if (bcc_back()) goto l_B9AE;
    return rts();
}
ENTRY(func_B9AE_b14, func_B9AE_b14_body, 0);
ENTRY(func_B9BE_b14, func_B9AE_b14_body, 1);
ENTRY(func_B9DF_b14, func_B9AE_b14_body, 2);

// $BED1: the RTS in front of the container (also the extra-life award's last instruction).
ROUTINE(func_BED1_b14) { return rts(); }

// $BED2: shootable container. Closed: a shot hit marks its placement used up, frees the shot
// and starts animation $71 (no hit: the RTS at $BED1). Opening ($BF03): at frame 4 a roll
// r = (rng_state[1] + rng_state[2] + 1) mod 100, stored back to rng_state[1]; $BF1D: the
// highest entry 5..1 whose threshold is above r, else 0; $BF25: becomes that item (animation,
// type), no platform bits, lifetime $F0. X kept.
BODY(func_BED2_b14_body) {
    switch (entry) {
    case 1: goto l_BF03;
    case 2: goto l_BF1D;
    case 3: goto l_BF25;
    case 4: goto l_BF3E;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kOpeningAnim);
    if (beq()) goto l_BF03;
    if (!jsr_addr(0xBED9, kShotHitTest)) return;
    if (bcs_back()) return tail(func_BED1_b14);
    lda_absx(obj_spawn_id);  // spawn_done_bits[i >> 3] |= mask[i AND 7]
    pha();
    and_imm(0x07);
    tay();
    lda_absy(kSpawnBitMasks);
    sta_zp(tmp_00);
    pla();
    lsr_a();
    lsr_a();
    lsr_a();
    tay();
    lda_absy(spawn_done_bits);
    ora_zp(tmp_00);
    sta_absy(spawn_done_bits);
    ldy_zp(tmp_10);
    lda_imm(0x00);
    sta_absy(obj_flags);
    lda_imm(kOpeningAnim);
    return jmp(func_F835);
l_BF03:
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_BF3E;
    lda_zp(kRngA);  // the carry is the compare's: set
    adc_zp(kRngB);
    sta_zp(kRngA);
    sta_zp(tmp_00);
    lda_imm(kRollDivisor);
    sta_zp(tmp_01);
    if (!jsr(0xBF16, func_FCEB)) return;
    ldy_imm(0x05);
    lda_zp(tmp_03);
l_BF1D:
    cmp_absy(kContainerThresholds);
    if (bcc()) goto l_BF25;
    dey();
    if (bne_back()) goto l_BF1D;
l_BF25:
    lda_absy(kContainerAnims);
    if (!jsr(0xBF28, func_F835)) return;
    lda_absy(kContainerTypes);
    sta_absx(obj_type);
    lda_absx(obj_sprite_flags);
    and_imm(0xFC);
    sta_absx(obj_sprite_flags);
    lda_imm(kItemLifetime);
    sta_absx(obj_work_a);
l_BF3E:
    return rts();
}
ENTRY(func_BED2_b14, func_BED2_b14_body, 0);
ENTRY(func_BF03_b14, func_BED2_b14_body, 1);
ENTRY(func_BF1D_b14, func_BED2_b14_body, 2);
ENTRY(func_BF25_b14, func_BED2_b14_body, 3);

// $BF3E: the container's RTS; its name leaves the shadow stack twice.
ROUTINE(func_BF3E_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}

// $BF51: random drop: waits for animation frame 4; then during a sequence (sequence_flag bit
// 7) it is freed; otherwise r = (rng_state[2] + rng_state[3] + 1) mod 100, stored back to
// rng_state[3]; $BF6F: the highest entry 4..0 whose threshold is above r becomes the item
// (animation, type, lifetime $F0, y speed 0); none: the slot is freed. X kept.
BODY(func_BF51_b14_body) {
    switch (entry) {
    case 1: goto l_BF6F;
    default: break;
    }
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_BF7C;
    lda_zp(sequence_flag);
    if (bmi()) goto l_BF77;
    lda_zp(kRngB);  // the carry is the compare's: set
    adc_zp(kRngC);
    sta_zp(kRngC);
    sta_zp(tmp_00);
    lda_imm(kRollDivisor);
    sta_zp(tmp_01);
    if (!jsr(0xBF68, func_FCEB)) return;
    ldy_imm(0x04);
    lda_zp(tmp_03);
l_BF6F:
    cmp_absy(kDropThresholds);
    if (bcc()) goto l_BF7D;
    dey();
    if (bpl_back()) goto l_BF6F;
l_BF77:
    lda_imm(0x00);
    sta_absx(obj_flags);
l_BF7C:
    return rts();
l_BF7D:
    lda_absy(kDropAnims);
    if (!jsr(0xBF80, func_F835)) return;
    lda_absy(kDropTypes);
    sta_absx(obj_type);
    lda_imm(kItemLifetime);
    sta_absx(obj_work_a);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_yspeed);
    return rts();
}
ENTRY(func_BF51_b14, func_BF51_b14_body, 0);
ENTRY(func_BF6F_b14, func_BF51_b14_body, 1);
