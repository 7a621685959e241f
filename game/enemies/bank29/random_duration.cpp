// Random duration pick (8 KB bank 29, $A82E-$A83A, random_duration_table $A83B-$A83E): one
// stir of rng_state[1] and a pick of one of four fire waits, for the shooters of this bank.
#include "game/enemies/bank29/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t random_duration_table = 0xA83B;  // four frame counts
}  // namespace

// $A82E: rng_state[1] := rng_state[0] + rng_state[1] + C (the caller's carry takes part);
// Y := that AND 3, A := random_duration_table[Y] with N and Z from it, C from the add.
// X and the scratch bytes kept.
ROUTINE(func_A82E_b14) {
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x03);
    tay();
    lda_absy(random_duration_table);
    return rts();
}
