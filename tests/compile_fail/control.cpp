// The same forms written correctly compile: proves the compile-failure checks fail for
// their mistake alone.
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
void callee() { return rts(); }

void routine() {
    if (!jsr(0x8000, callee)) return;
    if (!jsr_addr(0x8003, 0xC000)) return;
    if (!jmp_ind_call(0x8006, 0x0010, 0xFF)) return;
    lda_zp(0xFF);
    sta_zp(tmp_00);
    ldy_zpx(tmp_0f);
    stx_zpy(0x80);
    lda_indx(0x10);
    sta_indy(tmp_02);
    inc_zp(tmp_0e + 1);
    lda_abs(oam_buffer);
    return rts();
}
}  // namespace

[[maybe_unused]] void (*const keep)() = routine;
