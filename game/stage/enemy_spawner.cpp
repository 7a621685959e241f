// Enemy spawner (8 KB bank 26, $9C00-$9D2B): the two placement cursors that bracket the view
// and the spawning of one placement entry into a free enemy slot.
// The stage data's placement list is sorted by screen and x. Each frame the cursors follow
// the view: entries that come in on the side the view moves to are spawned, entries that
// leave on the other side are only passed. A spawned entry takes its properties from the
// enemy property tables of 8 KB bank 0, which the spawn maps at $A000 for the copy.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {
// enemy_placement_table of the stage data bank at $A000: entry i in four arrays of 256.
constexpr uint16_t kPlaceScreen = 0xAB00;
constexpr uint16_t kPlaceX = 0xAC00;
constexpr uint16_t kPlaceY = 0xAD00;
constexpr uint16_t kPlaceKind = 0xAE00;

// Enemy property tables of 8 KB bank 0 at $A000, by kind (the speeds by speed index).
constexpr uint16_t kKindSpriteFlags = 0xA000;
constexpr uint16_t kKindType = 0xA100;
constexpr uint16_t kKindHitAttr = 0xA200;
constexpr uint16_t kKindAnimation = 0xA300;
constexpr uint16_t kKindHp = 0xA400;
constexpr uint16_t kKindSpeedIndex = 0xA500;
constexpr uint16_t kSpeedSub = 0xA600;
constexpr uint16_t kSpeedWhole = 0xA700;

constexpr uint16_t kSpawnBitMasks = 0xDEC2;  // fixed bank: the mask of bit i AND 7
}  // namespace

// $9C7F: the RTS that ends the spawner, where the spawn's early returns go.
ROUTINE(func_9C7F_b13) {
    return rts();
}

// $9C80: spawn placement entry Y into the highest free enemy slot, unless a slot 31-16
// already holds Y in obj_spawn_id (free or not), no slot is free, or the entry is used up
// (then the free slot keeps Y in obj_spawn_id); every early return branches to $9C7F.
// Ends with prg_r7 = stage applied. $9C9D: the used-up test, A = the mask, the entry index
// on the stack, X = the slot. A, X, Y, tmp_04 and tmp_05 clobbered.
BODY(func_9C80_b13_body) {
    switch (entry) {
    case 1: goto l_9C9D;
    default: break;
    }
    tya();
    ldx_imm(0x1F);
l_9C83:
    cmp_absx(obj_spawn_id);
    if (beq_back()) return tail(func_9C7F_b13);
    dex();
    cpx_imm(0x0F);
    if (bne_back()) goto l_9C83;
    if (!jsr(0x9C8D, func_FC43)) return;
    if (bcs_back()) return tail(func_9C7F_b13);
    tya();
    sta_absx(obj_spawn_id);
    pha();
    and_imm(0x07);
    tay();
    lda_absy(kSpawnBitMasks);
l_9C9D:
    sta_zp(tmp_04);
    pla();
    pha();
    lsr_a();
    lsr_a();
    lsr_a();
    tay();
    lda_absy(spawn_done_bits);
    and_zp(tmp_04);
    sta_zp(tmp_04);
    pla();
    tay();
    lda_zp(tmp_04);
    if (bne_back()) return tail(func_9C7F_b13);
    // Position from the list; the kind waits on the stack across the bank switch.
    lda_absy(kPlaceScreen);
    sta_absx(obj_x_screen);
    lda_absy(kPlaceX);
    sta_absx(obj_x);
    lda_absy(kPlaceY);
    sta_absx(obj_y);
    lda_absy(kPlaceKind);
    pha();
    stx_zp(tmp_05);
    lda_imm(0x00);
    sta_zp(prg_r7);
    if (!jsr(0x9CCE, func_FF6B)) return;
    ldx_zp(tmp_05);
    pla();
    tay();
    // The kind's properties: state 0, facing the player, its animation and speed.
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_absy(kKindSpriteFlags);
    sta_absx(obj_sprite_flags);
    lda_absy(kKindType);
    sta_absx(obj_type);
    lda_absy(kKindHitAttr);
    sta_absx(obj_hit_attr);
    lda_absy(kKindAnimation);
    if (!jsr(0x9CEF, func_F835)) return;
    if (!jsr(0x9CF2, func_F869)) return;
    lda_absy(kKindHp);
    sta_absx(obj_hp);
    lda_absy(kKindSpeedIndex);
    tay();
    lda_absy(kSpeedSub);
    sta_absx(obj_xspeed_sub);
    lda_absy(kSpeedWhole);
    sta_absx(obj_xspeed);
    if (!jsr(0x9D0B, func_F81B)) return;
    lda_imm(0x00);
    sta_absx(obj_y_screen);
    sta_absx(obj_x_sub);
    sta_absx(obj_y_sub);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    lda_zp(stage);
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}
ENTRY(func_9C80_b13, func_9C80_b13_body, 0);
ENTRY(func_9C9D_b13, func_9C80_b13_body, 1);

// $9C00: once a frame: move the placement cursors with the view (tmp_01:tmp_00 its left
// edge, tmp_03:tmp_02 = left edge + 255 its right edge) in the direction of scroll_dir,
// spawning each entry that comes into view. A, X, Y and tmp_00-tmp_05 clobbered.
ROUTINE(func_9C00_b13) {
    lda_zp(scroll_x);
    sta_zp(tmp_00);
    lda_zp(camera_screen);
    sta_zp(tmp_01);
    lda_zp(tmp_00);
    clc();
    adc_imm(0xFF);
    sta_zp(tmp_02);
    lda_zp(tmp_01);
    adc_imm(0x00);
    sta_zp(tmp_03);
    lda_zp(scroll_dir);
    lsr_a();
    if (bcc()) goto l_9C4A;
l_9C1A:
    // Moving right: spawn what lies at or left of the right edge ...
    ldy_zp(spawn_index_right);
    lda_absy(kPlaceScreen);
    cmp_zp(tmp_03);
    if (bcc()) goto l_9C2C;
    if (bne()) goto l_9C33;
    lda_zp(tmp_02);
    cmp_absy(kPlaceX);
    if (bcc()) goto l_9C33;
l_9C2C:
    if (!jsr(0x9C2C, func_9C80_b13)) return;
    inc_zp(spawn_index_right);
    if (bne_back()) goto l_9C1A;
l_9C33:
    // ... and pass what lies at or left of the left edge.
    ldy_zp(spawn_index_left);
    lda_absy(kPlaceScreen);
    cmp_zp(tmp_01);
    if (bcc()) goto l_9C45;
    if (bne()) goto l_9C49;
    lda_zp(tmp_00);
    cmp_absy(kPlaceX);
    if (bcc()) goto l_9C49;
l_9C45:
    inc_zp(spawn_index_left);
    if (bne_back()) goto l_9C33;
l_9C49:
    return rts();
l_9C4A:
    // Moving left: spawn the entry before the left cursor while it lies at or right of
    // the left edge ...
    ldy_zp(spawn_index_left);
    if (beq()) goto l_9C66;
    dey();
    lda_absy(kPlaceScreen);
    cmp_zp(tmp_01);
    if (bcc()) goto l_9C66;
    if (bne()) goto l_9C5F;
    lda_absy(kPlaceX);
    cmp_zp(tmp_00);
    if (bcc()) goto l_9C66;
l_9C5F:
    if (!jsr(0x9C5F, func_9C80_b13)) return;
    dec_zp(spawn_index_left);
    if (bne_back()) goto l_9C4A;
l_9C66:
    // ... and pass back the entry before the right cursor while it lies at or right of
    // the right edge.
    ldy_zp(spawn_index_right);
    if (beq()) goto l_9C7F;
    dey();
    lda_absy(kPlaceScreen);
    cmp_zp(tmp_03);
    if (bcc()) goto l_9C7F;
    if (bne()) goto l_9C7B;
    lda_absy(kPlaceX);
    cmp_zp(tmp_02);
    if (bcc()) goto l_9C7F;
l_9C7B:
    dec_zp(spawn_index_right);
    if (bne_back()) goto l_9C66;
l_9C7F:
    return rts();
}
