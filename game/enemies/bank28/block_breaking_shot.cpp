// Null handlers and the block-breaking shot (8 KB bank 28, $85C7-$86A3): a shot that flies
// straight along obj_dir and, in slots 1-15, breaks the removable block it meets: the block
// is erased from the name table, its bit set in removed_block_bits, and a type-$27 leftover
// with animation $71 stays in its place (the shot itself turns into a type-0 leftover when
// three of them are out already or no slot is free).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kRemovableBlock = 0x70;
constexpr uint8_t kLeftoverType = 0x27;
constexpr uint8_t kLeftoverAnim = 0x71;
constexpr uint8_t kMaxLeftovers = 3;
constexpr uint16_t block_bit_masks = 0xEB82;  // fixed bank: one bit per metatile of a byte
}  // namespace

// $85C7: null handler, returns at once.
ROUTINE(func_85C7_b14) {
    return rts();
}
// $85C8: null handler, returns at once.
ROUTINE(func_85C8_b14) {
    return rts();
}

// $85C9: the shot's frame: move right when obj_dir bit 0 is set ($85D0), else left ($85D6);
// then ($85D9) the block test of a player-side shot (slots 1-15; others return): a
// removable block under row probe set 6, inside screen columns $10-$EF, erased when the
// PPU buffer is free (busy: carry set at $85F9, retried next frame); then a type-$27
// leftover in a free slot ($8628, counting the ones out from $8630) with the shot freed,
// or the shot itself made the leftover ($8600); both mark the block ($867C: the bit of the
// block the last row probe found, block_index / screen tmp_13 / quadrant tmp_03, in
// removed_block_bits). X kept; tmp_00, tmp_01 clobbered.
BODY(func_85C9_b14_body) {
    switch (entry) {
    case 1: goto l_85D0;
    case 2: goto l_85D6;
    case 3: goto l_85D9;
    case 4: goto l_85F9;
    case 5: goto l_8600;
    case 6: goto l_8627;
    case 7: goto l_8628;
    case 8: goto l_8630;
    case 9: goto l_863E;
    case 10: goto l_867C;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_85D6;
l_85D0:
    if (!jsr(0x85D0, func_F71D)) return;
    jmp_label();
    goto l_85D9;
l_85D6:
    if (!jsr(0x85D6, func_F73B)) return;
l_85D9:
    cpx_imm(kFirstEnemySlot);
    if (bcs()) goto l_8627;
    ldy_imm(0x06);
    if (!jsr(0x85DF, func_E8D6)) return;
    lda_zp(probe_max_type);
    cmp_imm(kRemovableBlock);
    if (bne()) goto l_8627;
    lda_absx(obj_x);
    sec();
    sbc_zp(scroll_x);
    cmp_imm(0x10);
    if (bcc()) goto l_8627;
    cmp_imm(0xF0);
    if (bcs()) goto l_8627;
    if (!jsr(0x85F6, func_EE57)) return;
l_85F9:
    if (bcs()) goto l_8627;
    if (!jsr(0x85FB, func_FC53)) return;
    if (bcc()) goto l_8628;
l_8600:
    // The shot becomes the leftover, centred in its 16-px block; it keeps its slot.
    lda_imm(kLeftoverAnim);
    if (!jsr(0x8602, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_type);
    lda_absx(obj_x);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);  // written back unchanged
    sta_absx(obj_x_screen);
    lda_absx(obj_y);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(obj_y);
    jmp_label();
    goto l_867C;
l_8627:
    return rts();
l_8628:
    // Count the leftovers out in slots 31-16; exactly three: no fourth.
    sty_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
    ldy_imm(0x1F);
l_8630:
    lda_absy(obj_flags);
    if (bpl()) goto l_863E;
    lda_absy(obj_type);
    cmp_imm(kLeftoverType);
    if (bne()) goto l_863E;
    inc_zp(tmp_00);
l_863E:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_8630;
    ldy_zp(tmp_01);
    lda_zp(tmp_00);
    cmp_imm(kMaxLeftovers);
    if (beq_back()) goto l_8600;
    lda_imm(kLeftoverAnim);
    if (!jsr(0x864D, func_F846)) return;
    lda_imm(kLeftoverType);
    sta_absy(obj_type);
    lda_absx(obj_x);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    sta_absx(obj_flags);
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
l_867C:
    stx_zp(tmp_00);
    lda_zp(tmp_13);
    and_imm(0x01);
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    asl_a();
    sta_zp(tmp_01);
    lda_zp(block_index);
    lsr_a();
    ora_zp(tmp_01);
    tay();
    lda_zp(block_index);
    and_imm(0x01);
    asl_a();
    asl_a();
    ora_zp(tmp_03);
    tax();
    lda_absy(removed_block_bits);
    ora_absx(block_bit_masks);
    sta_absy(removed_block_bits);
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_85C9_b14, func_85C9_b14_body, 0);
ENTRY(func_85D0_b14, func_85C9_b14_body, 1);
ENTRY(func_85D6_b14, func_85C9_b14_body, 2);
ENTRY(func_85D9_b14, func_85C9_b14_body, 3);
ENTRY(func_85F9_b14, func_85C9_b14_body, 4);
ENTRY(func_8600_b14, func_85C9_b14_body, 5);
ENTRY(func_8627_b14, func_85C9_b14_body, 6);
ENTRY(func_8628_b14, func_85C9_b14_body, 7);
ENTRY(func_8630_b14, func_85C9_b14_body, 8);
ENTRY(func_863E_b14, func_85C9_b14_body, 9);
ENTRY(func_867C_b14, func_85C9_b14_body, 10);
