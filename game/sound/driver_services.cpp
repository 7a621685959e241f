// Sound driver services (8 KB bank 22 at $8000, $8006-$80FD and $8386-$8392): the 8 x 8
// multiply, the jump-table routine, the sound-data reader (bank 24 through the $A000
// window for one read), the channel silencer, the APU register writer and the reader of
// the next effect byte.
#include "game/hw.h"
#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kApuBase = 0x4000;       // pulse 1's register 0; channel ch at + 4 * (3 - ch)
constexpr uint8_t kWindowA000 = 7;          // MMC3 R7: the $A000 window
constexpr uint8_t kBank23 = 0x17;
constexpr uint8_t kBank24 = 0x18;
}  // namespace

// $8006: $C1:$C2 := $C1 * sound_temp (high byte in $C1), shift and add over eight bits.
// A clobbered, Y = 0. $8012 adds sound_temp once and $801F counts one bit, on their own.
BODY(func_8006_b11_body) {
    switch (entry) {
    case 1: goto l_8012;
    case 2: goto l_801F;
    default: break;
    }
    lda_imm(0);
    sta_zp(sound_data_ptr + 1);
    ldy_imm(8);
l_800C:
    asl_zp(sound_data_ptr + 1);
    rol_zp(sound_data_ptr);
    if (bcc()) goto l_801F;
l_8012:
    lda_zp(sound_data_ptr + 1);
    clc();
    adc_zp(sound_temp);
    sta_zp(sound_data_ptr + 1);
    lda_zp(sound_data_ptr);
    adc_imm(0);
    sta_zp(sound_data_ptr);
l_801F:
    dey();
    if (bne_back()) goto l_800C;
    return rts();
}
ENTRY(func_8006_b11, func_8006_b11_body, 0);
ENTRY(func_8012_b11, func_8006_b11_body, 1);
ENTRY(func_801F_b11, func_8006_b11_body, 2);

// $8023: jump to entry A of the address table behind the caller's JSR, Y = 2A + 2, the
// entry in sound_data_ptr, A = its low byte. The caller's return address is consumed: the
// handler returns to the caller's caller. (The driver's own callers make this choice
// inline; the routine stands for code that a stray jump may still reach.)
ROUTINE(func_8023_b11) {
    asl_a();
    tay();
    iny();
    pla();
    sta_zp(sound_data_ptr);
    pla();
    sta_zp(sound_data_ptr + 1);
    lda_indy(sound_data_ptr);
    pha();
    iny();
    lda_indy(sound_data_ptr);
    sta_zp(sound_data_ptr + 1);
    pla();
    sta_zp(sound_data_ptr);
    return jmp_ind(sound_data_ptr);  // the driver's handlers lie in its bank; reaches: banks 22
}

// $803A: A := the sound-data byte at A:Y (high, low), N/Z from it; Y = 0, sound_data_ptr =
// the address. $C000-$DFFF is 8 KB bank 24, read through the $A000 window, after which bank
// 23 is put back there (the bank-select register is left at R7).
ROUTINE(func_803A_b11) {
    sty_zp(sound_data_ptr);
    ldy_imm(0);
    cmp_imm(0xC0);
    if (bcs()) goto l_8047;
    sta_zp(sound_data_ptr + 1);
    lda_indy(sound_data_ptr);
    return rts();
l_8047:
    sec();
    sbc_imm(0x20);
    sta_zp(sound_data_ptr + 1);
    lda_imm(kWindowA000);
    sta_abs(MMC3_BANK_SELECT);
    lda_imm(kBank24);
    sta_abs(MMC3_BANK_DATA);
    lda_indy(sound_data_ptr);
    pha();
    lda_imm(kWindowA000);
    sta_abs(MMC3_BANK_SELECT);
    lda_imm(kBank23);
    sta_abs(MMC3_BANK_DATA);
    lda_zp(sound_data_ptr + 1);
    clc();
    adc_imm(0x20);
    sta_zp(sound_data_ptr + 1);
    pla();
    return rts();
}

// $80D8: silence the channel of voice X: register 0 := $30 (constant volume 0, length
// halted), the triangle's $4008 := 0. A, Y (the register offset) clobbered.
// $80E8: $4000 + Y := A, its last store, on its own.
BODY(func_80D8_b11_body) {
    switch (entry) {
    case 1: goto l_80E8;
    default: break;
    }
    txa();
    and_imm(3);
    eor_imm(3);
    asl_a();
    asl_a();
    tay();
    lda_imm(0x30);
    cpy_imm(8);
    if (bne()) goto l_80E8;
    lda_imm(0);
l_80E8:
    sta_absy(kApuBase);
    return rts();
}
ENTRY(func_80D8_b11, func_80D8_b11_body, 0);
ENTRY(func_80E8_b11, func_80D8_b11_body, 1);

// $80EC: register Y (0-3) of the channel of voice X := A. Y = the register offset,
// sound_temp = the register number; A kept.
ROUTINE(func_80EC_b11) {
    pha();
    sty_zp(sound_temp);
    txa();
    and_imm(3);
    eor_imm(3);
    asl_a();
    asl_a();
    ora_zp(sound_temp);
    tay();
    pla();
    sta_absy(kApuBase);
    return rts();
}

// $8386: A := the effect byte at effect_ptr (through the reader), effect_ptr + 1; Y = 0.
// $8390: its jump into the reader.
BODY(func_8386_b11_body) {
    switch (entry) {
    case 1: goto l_8390;
    default: break;
    }
    ldy_zp(effect_ptr);
    lda_zp(effect_ptr + 1);
    inc_zp(effect_ptr);
    if (bne()) goto l_8390;
    inc_zp(effect_ptr + 1);
l_8390:
    return jmp(func_803A_b11);
}
ENTRY(func_8386_b11, func_8386_b11_body, 0);
ENTRY(func_8390_b11, func_8386_b11_body, 1);
