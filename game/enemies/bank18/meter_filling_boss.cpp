// Meter-filling boss body (8 KB bank 18, runs at $ABD6-$AC4C; record list at $AD4D): with
// no hit points it fills boss_energy a unit every 4 frames and then reveals slot 31; with
// hit points it runs the brick step on itself and shows them in the meter, and at 0 it
// becomes type $E5, rewrites the name table and bursts into debris.
// layout: runs at $A000
#include "game/enemies/bank18/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// PpuUpdateRecord list written when the boss dies, ended by $FF.
constexpr uint16_t boss_exit_ppu_records = 0xAD4D;
// ppu_update_buffer holds $0780-$07FF: a list without its end byte stops there instead of
// running on through page 0.
constexpr uint8_t kUpdateBufferSize = 0x80;
}  // namespace

// $ABD6: nothing while the third meter is hidden or the player waits in state 9. hp 0:
// every 4th frame of obj_work_a a fill sound and boss_energy + 1; at exactly $9C slot 31
// is shown and made the boss, slot 30 freed. hp > 0: brick step ($A003), boss_energy =
// hp OR $80; hp AND $1F = 0: type $E5, hidden, the record list copied, debris ($AC4F).
ROUTINE(func_8BD6_b9) {
    lda_zp(meter_slots + 2);
    if (bpl_back()) return tail(func_8BD5_b9);
    lda_zp(player_state);
    cmp_imm(0x09);
    if (beq_back()) return tail(func_8BD5_b9);
    lda_absx(obj_hp);
    if (bne()) goto l_AC1B;
    lda_absx(obj_work_a);
    and_imm(0x03);
    if (bne()) goto l_AC17;
    lda_imm(0x1C);
    if (!jsr(0xABEE, func_F89A)) return;
    inc_zp(boss_energy);
    lda_zp(boss_energy);
    cmp_imm(0x9C);
    if (bne()) goto l_AC17;
    lda_abs(obj_sprite_flags + 31);
    and_imm(0xFB);
    sta_abs(obj_sprite_flags + 31);
    lda_imm(0x00);
    sta_abs(obj_flags + 30);
    sta_abs(obj_work_a + 30);
    sta_abs(obj_work_b + 30);
    sta_abs(obj_work_c + 30);
    lda_abs(obj_flags + 31);
    ora_imm(0x40);
    sta_abs(obj_flags + 31);
l_AC17:
    inc_absx(obj_work_a);
l_AC1A:
    return rts();
l_AC1B:
    if (!jsr_addr(0xAC1B, 0xA003)) return;
    lda_absx(obj_hp);
    ora_imm(0x80);
    sta_zp(boss_energy);
    and_imm(0x1F);
    if (bne_back()) goto l_AC1A;
    lda_imm(0xE5);
    sta_absx(obj_type);
    lda_imm(0x94);
    sta_absx(obj_sprite_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_anim);
    ldy_imm(0x00);
l_AC3D:
    lda_absy(boss_exit_ppu_records);
    sta_absy(ppu_update_buffer);
    iny();
    if (g_cpu.Y == kUpdateBufferSize) goto l_AC48;
    cmp_imm(0xFF);
    if (bne_back()) goto l_AC3D;
l_AC48:
    sta_zp(ppu_update_flag);
    return jmp_addr(0xAC4F);
}
