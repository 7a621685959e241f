// Shot-hit step with an upper-half sweep (8 KB bank 29, $BB01-$BB33): the last step of a
// behaviour's frame. It lets the engine's weapon-hit entry ($8003 of bank 28) act on the
// object without keeping the animation the hit chose; a defeat frees the object and every
// in-use enemy-side object (slots 16-31) above line $80, and asks the stage hook to end
// the fight.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kFightOver = 0x80;

// Entry labels of func_BB01_b14_body, by selector.
constexpr uint16_t kBB01Labels[3] = {0xBB01, 0xBB27, 0xBB2E};

// $BB01: hit step with obj_anim pushed around it; obj_hp 0: obj_flags,X = 0, then the sweep
// over slots 16 + Y for Y = 15..0 ($BB27: the loop step, Y -= 1) frees those in use with
// obj_y < $80, and stage_hook_state = $80; $BB2E: obj_anim_timer,X = 0, RTS. X kept.
template <uint16_t kStart>
void sweep_code(uint16_t at) {
    switch (at) {
    case 0xBB01: goto l_BB01;
    case 0xBB27: goto l_BB27;
    case 0xBB2E: goto l_BB2E;
    default: break;
    }
l_BB01:
    lda_absx(obj_anim);
    pha();
    if (!jsr_addr(0xBB05, weapon_hit_entry)) return;
    pla();
    sta_absx(obj_anim);
    lda_absx(obj_hp);
    if (bne()) goto l_BB2E;
    sta_absx(obj_flags);  // A = 0 here
    ldy_imm(0x0F);
l_BB16:
    lda_absy(obj_flags + 16);
    if (bpl()) goto l_BB27;
    lda_absy(obj_y + 16);
    cmp_imm(0x80);
    if (bcs()) goto l_BB27;
    lda_imm(0x00);
    sta_absy(obj_flags + 16);
l_BB27:
    dey();
    if (bpl_back()) goto l_BB16;
    lda_imm(kFightOver);
    sta_zp(stage_hook_state);
l_BB2E:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
}  // namespace

// $BB01: the shot-hit step and the sweep (a separate translation holds $BB2E alone).
BODY(func_BB01_b14_body) { sweep_code<0xBB01>(label_of(kBB01Labels, 3, entry)); }
ENTRY(func_BB01_b14, func_BB01_b14_body, 0);
ENTRY(func_BB27_b14, func_BB01_b14_body, 1);
// $BB2E: obj_anim_timer,X = 0, RTS.
ROUTINE(func_BB2E_b14) { sweep_code<0xBB2E>(0xBB2E); }
