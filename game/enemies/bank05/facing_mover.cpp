// Facing-direction mover of 8 KB bank 5 ($A451-$A461): one horizontal step along the way
// the object faces, with wall collision, shared by the hopping enemy and its dash.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kWallRight = 0x20;  // wall probe set facing right
constexpr uint8_t kWallLeft = 0x21;   // wall probe set facing left
}  // namespace

// $A451: move X one step: obj_dir bit 1 set = left (probe set $21, $F5C4), else right
// ($A45D: probe set $20, $F580); the mover's RTS ends the caller with C = blocked. X kept.
BODY(func_A451_b2_body) {
    switch (entry) {
    case 1: goto l_A45D;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A45D;
    ldy_imm(kWallLeft);
    return jmp(func_F5C4);
l_A45D:
    ldy_imm(kWallRight);
    return jmp(func_F580);
}
ENTRY(func_A451_b2, func_A451_b2_body, 0);
ENTRY(func_A45D_b2, func_A451_b2_body, 1);
