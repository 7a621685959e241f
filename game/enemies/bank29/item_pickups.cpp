// Item pickups and their effects (8 KB bank 29, $BDF9-$BED1): the item behaviour (falls,
// is collected on contact, a dropped one runs out of lifetime), the energy refills that end
// frames themselves while they give their units, the energy tank and the extra life.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kSpawnBitMasks = 0xDEC2;   // fixed bank: one-bit mask of placement i AND 7
constexpr uint16_t kHandlerLo = 0xBDE6;       // + obj_type ($64-$69): effect handler, low
constexpr uint16_t kHandlerHi = 0xBDEC;       // + obj_type: high byte
constexpr uint8_t kFullMeter = 0x9C;
constexpr uint8_t kUnitSound = 0x1C;
constexpr uint8_t kAwardSound = 0x14;
constexpr uint8_t kTankLimit = 9;
}  // namespace

void func_BE72_b14();
void func_BE98_b14();

// $BDF9: item, one frame. $BDF9 / $BDFD pick floor probe set $2C / $2D, $BDFF falls with the
// caller's Y; on contact with the player ($BE25) the item is removed and the handler of its
// type runs (a placed item, obj_work_a 0, first marks its placement used up); without
// contact ($BE3A) a nonzero obj_work_a counts down and frees the slot at 0.
BODY(func_BDF9_b14_body) {
    switch (entry) {
    case 1: goto l_BDFD;
    case 2: goto l_BDFF;
    case 3: goto l_BE25;
    case 4: goto l_BE3A;
    case 5: goto l_BE49;
    default: break;
    }
    ldy_imm(0x2C);
    if (bne()) goto l_BDFF;
l_BDFD:
    ldy_imm(0x2D);
l_BDFF:
    if (!jsr(0xBDFF, func_F67C)) return;
    if (!jsr(0xBE02, func_FAE2)) return;
    if (bcs()) goto l_BE3A;
    lda_absx(obj_work_a);
    if (bne()) goto l_BE25;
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
l_BE25:
    lda_imm(0x00);
    sta_absx(obj_flags);
    ldy_absx(obj_type);
    lda_absy(kHandlerLo);
    sta_zp(tmp_00);
    lda_absy(kHandlerHi);
    sta_zp(tmp_01);
    return jmp_ind(tmp_00);  // the refills wait between units; reaches: func_BE56_b14 func_BE5C_b14
                             // func_BE62_b14 func_BE66_b14 func_BE9D_b14 func_BEAB_b14
l_BE3A:
    lda_absx(obj_work_a);
    if (beq()) goto l_BE49;
    dec_absx(obj_work_a);
    if (bne()) goto l_BE49;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_BE49:
    return rts();
}
ENTRY(func_BDF9_b14, func_BDF9_b14_body, 0);
ENTRY(func_BDFD_b14, func_BDF9_b14_body, 1);
ENTRY(func_BDFF_b14, func_BDF9_b14_body, 2);
ENTRY(func_BE25_b14, func_BDF9_b14_body, 3);
ENTRY(func_BE3A_b14, func_BDF9_b14_body, 4);

// $BE49: the item's RTS; its name leaves the shadow stack twice.
ROUTINE(func_BE49_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}

// $BE56: refill handlers. $BE56 / $BE5C: life +10 / +2; $BE62 / $BE66: current weapon +10 /
// +2; $BE68: the current weapon by A units. Weapon 0 gives nothing ($BE98). Otherwise
// zp_58 counts up and the loop at $BE72 runs with tmp_0f = units, tmp_0e = meter index.
BODY(func_BE56_b14_body) {
    switch (entry) {
    case 1: goto l_BE5C;
    case 2: goto l_BE62;
    case 3: goto l_BE66;
    case 4: goto l_BE68;
    default: break;
    }
    lda_imm(0x0A);
    ldy_imm(0x00);
    if (beq()) goto l_BE6C;
l_BE5C:
    lda_imm(0x02);
    ldy_imm(0x00);
    if (beq()) goto l_BE6C;
l_BE62:
    lda_imm(0x0A);
    if (bne()) goto l_BE68;
l_BE66:
    lda_imm(0x02);
l_BE68:
    ldy_zp(weapon);
    if (beq()) return tail(func_BE98_b14);
l_BE6C:
    inc_zp(zp_58);
    sta_zp(tmp_0f);
    sty_zp(tmp_0e);
    return tail(func_BE72_b14);
}
ENTRY(func_BE56_b14, func_BE56_b14_body, 0);
ENTRY(func_BE5C_b14, func_BE56_b14_body, 1);
ENTRY(func_BE62_b14, func_BE56_b14_body, 2);
ENTRY(func_BE66_b14, func_BE56_b14_body, 3);
ENTRY(func_BE68_b14, func_BE56_b14_body, 4);

// $BE72: refill loop: one unit into weapon_energy[tmp_0e] with sound $1C until the meter is
// full or tmp_0f units are given; between units ($BE8D) it ends frames through $FD6E until
// frame_counter is a multiple of 4. Units beyond a full meter are lost. After a frame wait X
// and Y are what the end of frame left.
BODY(func_BE72_b14_body) {
    switch (entry) {
    case 1: goto l_BE8D;
    case 0xBE90: goto l_BE90;
    default: break;
    }
l_BE72:
    ldy_zp(tmp_0e);
    lda_absy(weapon_energy);
    cmp_imm(kFullMeter);
    if (beq()) return tail(func_BE98_b14);
    clc();
    adc_imm(0x01);
    sta_absy(weapon_energy);
    lda_imm(kUnitSound);
    if (!jsr(0xBE83, func_F89A)) return;
    dec_zp(tmp_0f);
    if (bne()) goto l_BE8D;
    return jmp(func_BE98_b14);
l_BE8D:
    if (!jsr(0xBE8D, func_FD6E)) return;
l_BE90:
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne_back()) goto l_BE8D;
    if (beq_back()) goto l_BE72;
}
ENTRY(func_BE72_b14, func_BE72_b14_body, 0);
ENTRY(func_BE8D_b14, func_BE72_b14_body, 1);
RESUME(func_BE72_b14_body, 0xBE90);

// $BE98: end of a refill: zp_58 := 0.
ROUTINE(func_BE98_b14) {
    lda_imm(0x00);
    sta_zp(zp_58);
    return rts();
}

// $BE9D: energy tank: sound $14, then one more tank unless there are 9 already.
BODY(func_BE9D_b14_body) {
    switch (entry) {
    case 1: goto l_BEAA;
    default: break;
    }
    lda_imm(kAwardSound);
    if (!jsr(0xBE9F, func_F89A)) return;
    lda_zp(energy_tanks);
    cmp_imm(kTankLimit);
    if (beq()) goto l_BEAA;
    inc_zp(energy_tanks);
l_BEAA:
    return rts();
}
ENTRY(func_BE9D_b14, func_BE9D_b14_body, 0);

// $BEAA: the energy tank's RTS; its name leaves the shadow stack twice.
ROUTINE(func_BEAA_b14) {
    trelk_stack_pop();  // layout: 0 bytes (the second pop of the shadow stack)
    return rts();
}

// $BEAB: extra life: sound $14, then lives + 1 as two BCD digits, never past $99. $BEBE: the
// units-carry test alone on the caller's Z (clear: return; set: tens digit + 1 from lives).
BODY(func_BEAB_b14_body) {
    switch (entry) {
    case 1: goto l_BEBE;
    default: break;
    }
    lda_imm(kAwardSound);
    if (!jsr(0xBEAD, func_F89A)) return;
    lda_zp(lives);
    cmp_imm(0x99);
    if (beq()) goto l_BED1;
    inc_zp(lives);
    lda_zp(lives);
    and_imm(0x0F);
    cmp_imm(0x0A);
l_BEBE:
    if (bne()) goto l_BED1;
    lda_zp(lives);
    and_imm(0xF0);
    clc();
    adc_imm(0x10);
    sta_zp(lives);
    cmp_imm(0xA0);
    if (bne()) goto l_BED1;
    lda_imm(0x99);
    sta_zp(lives);
l_BED1:
    return rts();
}
ENTRY(func_BEAB_b14, func_BEAB_b14_body, 0);
ENTRY(func_BEBE_b14, func_BEAB_b14_body, 1);
