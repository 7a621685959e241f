// PPU record-list copier of the final sequence (8 KB bank 12 at $8000, $85F3-$8625): copies
// one record list from the ROM into the PPU update buffer for the next NMI.
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kListLow = 0x8903;   // record list X: address low bytes
constexpr uint16_t kListHigh = 0x8918;  //                address high bytes
}  // namespace

// $85F3: copy record list X into ppu_update_buffer with tmp_10 ORed into every address high
// byte (and into the end byte); sets ppu_update_flag to the end byte. The list is copied
// through the bus whatever its length, so a list longer than the buffer runs on into the
// RAM after it. Keeps X; clobbers A, Y, tmp_00, tmp_02, tmp_03. Does not wait.
BODY(func_85F3_b6_body) {
    switch (entry) {
    case 1: goto l_85F8;
    case 2: goto l_85FD;
    case 3: goto l_8617;
    default: break;
    }
    lda_absx(kListLow);
    sta_zp(tmp_02);
l_85F8:
    lda_absx(kListHigh);
    sta_zp(tmp_03);
l_85FD:
    ldy_imm(0x00);
l_85FF:
    lda_indy(tmp_02);
    ora_zp(tmp_10);
    sta_absy(ppu_update_buffer);
    if (bmi()) goto l_8623;
    iny();
    lda_indy(tmp_02);  // address low
    sta_absy(ppu_update_buffer);
    iny();
    lda_indy(tmp_02);  // count minus one
    sta_zp(tmp_00);
    sta_absy(ppu_update_buffer);
    iny();
l_8617:
    lda_indy(tmp_02);
    sta_absy(ppu_update_buffer);
    iny();
    dec_zp(tmp_00);
    if (bpl_back()) goto l_8617;
    if (bmi_back()) goto l_85FF;  // always: the count has run out below 0
l_8623:
    sta_zp(ppu_update_flag);
    return rts();
}
ENTRY(func_85F3_b6, func_85F3_b6_body, 0);
ENTRY(func_85F8_b6, func_85F3_b6_body, 1);
ENTRY(func_85FD_b6, func_85F3_b6_body, 2);
ENTRY(func_8617_b6, func_85F3_b6_body, 3);
