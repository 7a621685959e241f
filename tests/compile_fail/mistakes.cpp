// Mistakes in translated code that must not compile; each is chosen by one macro.
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// With no macro defined, routine only returns; each macro adds one statement, either a call whose
// result is dropped or a zero-page operand that is not a constant up to $FF.
void callee() { return rts(); }

void routine() {
#if defined(IGNORED_JSR)
    jsr(0x8000, callee);
#elif defined(IGNORED_JSR_ADDR)
    jsr_addr(0x8000, 0xC000);
#elif defined(IGNORED_JMP_IND_CALL)
    jmp_ind_call(0x8000, 0x0010, 0xFF);
#elif defined(ZP_LOAD_ABOVE_FF)
    lda_zp(0x100);
#elif defined(ZP_STORE_RAM_NAME_ABOVE_FF)
    sta_zp(oam_buffer);
#elif defined(ZPX_ABOVE_FF)
    ldy_zpx(0x1FF);
#elif defined(ZPY_ABOVE_FF)
    stx_zpy(0x0300);
#elif defined(INDX_ABOVE_FF)
    lda_indx(0x0123);
#elif defined(INDY_ABOVE_FF)
    sta_indy(object_table);
#elif defined(RMW_ZP_ABOVE_FF)
    inc_zp(0x0700);
#elif defined(ZP_OPERAND_KNOWN_ONLY_AT_RUN_TIME)
    // A uint8_t cannot exceed $FF, so only its being unknown at compile time is at fault.
    uint8_t where = g_cpu.X;
    lda_zp(where);
#endif
    return rts();
}
}  // namespace

void (*const keep)() = routine;
