// Landing splitter (8 KB bank 29, $AE28-$AE41): sinks at its own y speed onto a floor; on
// landing it shows the explosion, becomes type $3A and runs on into the row launcher ($AE42)
// from fragment 0, which releases the five type-$3B fragments.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kFloorSet = 0x08;
constexpr uint8_t kAnimExplosion = 0x71;
constexpr uint8_t kTypeAfter = 0x3A;
}  // namespace

// $AE28: down by the y speed with floor set 8; not landed: the RTS at $AE27. Landed:
// animation $71, obj_work_a = 0, obj_type = $3A, tmp_01 = 0 and on into the pieces.
ROUTINE(func_AE28_b14) {
    ldy_imm(kFloorSet);
    if (!jsr(0xAE2A, func_F606)) return;
    if (bcc_back()) return tail(func_AE27_b14);
    lda_imm(kAnimExplosion);
    if (!jsr(0xAE31, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(kTypeAfter);
    sta_absx(obj_type);
    lda_imm(0x00);
    sta_zp(tmp_01);
    return tail(func_AE42_b14);
}
