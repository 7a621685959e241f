// The player's weapon-energy use ($DECE-$DF1A, code of func_DBB3_body): each use of a weapon
// is counted and every few uses the weapon loses energy units. Its use tables follow at $DF1B.
// The player's own routines enter this code at $DECE, $DED0 and $DED8; the body is entered at
// $DEDC and $DF0C. The player's per-shot routine (func_DECE_body, with its labels $DED0 and
// $DED8) is this segment: its entries are selectors of func_DBB3_body.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t weapon_units_per_drain = 0xDF1B;  // per weapon: units taken by one drain
constexpr uint16_t weapon_uses_per_drain = 0xDF27;   // per weapon: uses counted per drain
}  // namespace

// $DECE: one shot of `weapon`; weapons 7, 9 and 11 are drained by their own actions and are
// skipped. $DED0: the same from the weapon test, A = the weapon. $DED8: count one use of
// `weapon`; on the count per drain take the drain's units (floored at 0, owned bit set); an
// emptied weapon 11 or 9 loses its support object (9: normal sprite bank, animation 1 on
// object X, state 0). Y = weapon on return, X kept.
SEGMENT(weapon_energy_segment, 0xDECE) {
    switch (at) {
    case 0xDECE: goto l_DECE;
    case 0xDED0: goto l_DED0;
    case 0xDED8: goto l_DED8;
    case 0xDEDC: goto l_DEDC;
    case 0xDF0C: goto l_DF0C;
    default: return segment_miss(at);
    }
l_DECE:
    lda_zp(weapon);
l_DED0:
    cmp_imm(0x06);
    if (bcc()) goto l_DED8;
    and_imm(0x01);
    if (bne()) goto l_DF1A;
l_DED8:
    ldy_zp(weapon);
    inc_zp(weapon_use_count);
l_DEDC:
    lda_zp(weapon_use_count);
    cmp_absy(weapon_uses_per_drain);
    if (bne()) goto l_DF1A;
    lda_imm(0x00);
    sta_zp(weapon_use_count);
    lda_absy(weapon_energy);
    and_imm(0x1F);
    sec();
    sbc_absy(weapon_units_per_drain);
    if (bcs()) goto l_DEF4;
    lda_imm(0x00);
l_DEF4:
    ora_imm(0x80);
    sta_absy(weapon_energy);
    and_imm(0x1F);
    if (bne()) goto l_DF1A;
    cpy_imm(0x0B);
    if (beq()) goto l_DF15;
    cpy_imm(0x09);
    if (bne()) goto l_DF1A;
    lda_imm(0x02);
    sta_zp(chr_bank_shadow + 3);
    if (!jsr(0xDF09, func_FF3C)) return;
l_DF0C:
    lda_imm(0x01);
    if (!jsr(0xDF0E, func_F835)) return;
    lda_imm(0x00);
    sta_zp(player_state);
l_DF15:
    lda_imm(0x00);
    sta_abs(obj_flags + 1);  // the support object disappears
l_DF1A:
    return rts();
}
ENTRY(func_DECE, func_DBB3_body, 236);
ENTRY(func_DED0, func_DBB3_body, 237);
ENTRY(func_DED8, func_DBB3_body, 238);
ENTRY(func_DEDC, func_DBB3_body, 251);
ENTRY(func_DF0C, func_DBB3_body, 244);
