// Boss entrances (8 KB bank 29, $B6E8-$B8F6): the fight start, the entrance that sends a
// marker down to its line and waits for the full meter, and the entrance that drops in,
// lands and holds a frame while the meter fills; both then become the boss of the variant
// obj_type AND 7 from the tables behind them.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Marker entrance tables by variant v (the palette pairs and quads by 2v and 4v).
constexpr uint16_t marker_anim_table = 0xB7F3;
constexpr uint16_t marker_boss_type_table = 0xB7FB;
constexpr uint16_t marker_chr_table = 0xB803;
constexpr uint16_t marker_colour2_table = 0xB80B;
constexpr uint16_t marker_colour3_table = 0xB80C;
constexpr uint16_t fight_chr_table = 0xB81B;
constexpr uint16_t fight_palette_table = 0xB823;
constexpr uint16_t marker_boss_xspeed_sub_table = 0xB843;
constexpr uint16_t marker_boss_xspeed_table = 0xB84B;
// Drop-in entrance tables by variant v.
constexpr uint16_t dropin_boss_type_table = 0xB8C7;
constexpr uint16_t dropin_xspeed_sub_table = 0xB8CF;
constexpr uint16_t dropin_xspeed_table = 0xB8D7;
constexpr uint16_t dropin_boss_anim_table = 0xB8DF;
constexpr uint16_t dropin_hold_frame_table = 0xB8E7;
constexpr uint16_t dropin_probe_set_table = 0xB8EF;

constexpr uint8_t kMeterEmpty = 0x80;
constexpr uint8_t kMeterFull = 0x9C;
constexpr uint8_t kBossHp = 0x1C;
constexpr uint8_t kMarkerType = 0x61;
constexpr uint16_t sprite_palette3 = palette_buffer + 0x1C;  // $061C-$061F
constexpr uint16_t sprite_palette3_base = palette_base + 0x1C;  // $063C-$063F
constexpr uint16_t chr_bank_r5 = chr_bank_shadow + 5;
}  // namespace

// $B7DF: boss fight start: player_state 9, boss_energy and sequence_flag $80, the third
// meter ($B3 = $8E) shows the boss meter, music $0C. X and Y kept.
ROUTINE(func_B7DF_b14) {
    lda_imm(0x09);
    sta_zp(player_state);
    lda_imm(kMeterEmpty);
    sta_zp(boss_energy);
    sta_zp(sequence_flag);
    lda_imm(0x8E);
    sta_zp(meter_slots + 2);
    lda_imm(0x0C);
    if (!jsr(0xB7EF, func_F898)) return;
    return rts();
}

// $B6E8: marker entrance (timer held every frame). State 0 ($B752): fight start, state 1,
// a marker (type $61, hit $80, from line $10 down at $00:$80 to this object's line in its
// obj_work_b, animation from its table) in a free slot if any, the marker CHR bank and the
// dark sprite palette 3, then CHR applied by a JMP. State 1 waits (RTS $B751) for the full
// meter and then becomes the boss: flags $C0, its type, hit $CA, 28 hp, x speed, y speed
// reset, CHR bank, and ($B73C: X = colour 0-3, Y = 4v + X) its sprite palette 3. X kept.
BODY(func_B6E8_b14_body) {
    switch (entry) {
    case 1: goto l_B73C;
    case 2: goto l_B751;
    case 3: goto l_B752;
    default: break;
    }
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (beq()) goto l_B752;
    lda_zp(boss_energy);
    cmp_imm(kMeterFull);
    if (bne()) goto l_B751;
    lda_absx(obj_flags);
    ora_imm(0x40);
    sta_absx(obj_flags);
    stx_zp(tmp_00);
    lda_absx(obj_type);
    and_imm(0x07);
    tay();
    lda_absy(marker_boss_type_table);
    sta_absx(obj_type);
    lda_imm(0xCA);
    sta_absx(obj_hit_attr);
    lda_imm(kBossHp);
    sta_absx(obj_hp);
    lda_absy(marker_boss_xspeed_sub_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(marker_boss_xspeed_table);
    sta_absx(obj_xspeed);
    if (!jsr(0xB726, func_F81B)) return;
    lda_absy(fight_chr_table);
    sta_zp(chr_bank_r5);
    if (!jsr(0xB72E, func_FF3C)) return;
    lda_imm(0xC0);
    sta_absx(obj_flags);
    tya();
    asl_a();
    asl_a();
    tay();
    ldx_imm(0x00);
l_B73C:
    lda_absy(fight_palette_table);
    sta_absx(sprite_palette3);
    sta_absx(sprite_palette3_base);
    iny();
    inx();
    cpx_imm(0x04);
    if (bne_back()) goto l_B73C;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_zp(tmp_00);
l_B751:
    return rts();
l_B752:
    if (!jsr(0xB752, func_B7DF_b14)) return;
    inc_absx(obj_flags);
    if (!jsr(0xB758, func_FC53)) return;
    if (bcs()) goto l_B796;
    lda_imm(kMarkerType);
    sta_absy(obj_type);
    lda_absx(obj_y);
    sta_absy(obj_work_b);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_imm(0x10);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_yspeed_sub);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absy(obj_yspeed);
    stx_zp(tmp_00);
    lda_absx(obj_type);
    and_imm(0x07);
    tax();
    lda_absx(marker_anim_table);
    ldx_zp(tmp_00);
    if (!jsr(0xB793, func_F846)) return;
l_B796:
    lda_absx(obj_type);
    and_imm(0x07);
    tay();
    lda_absy(marker_chr_table);
    sta_zp(chr_bank_r5);
    lda_imm(0x0F);
    sta_abs(sprite_palette3);
    sta_abs(sprite_palette3 + 1);
    sta_abs(sprite_palette3_base);
    sta_abs(sprite_palette3_base + 1);
    tya();
    asl_a();
    tay();
    lda_absy(marker_colour2_table);
    sta_abs(sprite_palette3 + 2);
    sta_abs(sprite_palette3_base + 2);
    lda_absy(marker_colour3_table);
    sta_abs(sprite_palette3 + 3);
    sta_abs(sprite_palette3_base + 3);
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    return jmp(func_FF3C);
}
ENTRY(func_B6E8_b14, func_B6E8_b14_body, 0);
ENTRY(func_B73C_b14, func_B6E8_b14_body, 1);
ENTRY(func_B751_b14, func_B6E8_b14_body, 2);
ENTRY(func_B752_b14, func_B6E8_b14_body, 3);

// $B7C9: marker: down by its y speed; on its target line (obj_work_b) it frees its slot
// ($B7D9), else it keeps the boss meter empty. X kept.
BODY(func_B7C9_b14_body) {
    switch (entry) {
    case 1: goto l_B7D9;
    default: break;
    }
    if (!jsr(0xB7C9, func_F759)) return;
    lda_absx(obj_y);
    cmp_absx(obj_work_b);
    if (beq()) goto l_B7D9;
    lda_imm(kMeterEmpty);
    sta_zp(boss_energy);
    return rts();
l_B7D9:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
}
ENTRY(func_B7C9_b14, func_B7C9_b14_body, 0);
ENTRY(func_B7D9_b14, func_B7C9_b14_body, 1);

// $B8C6: the RTS that ends the drop-in entrance's waiting frames.
ROUTINE(func_B8C6_b14) { return rts(); }

// $B8C2: boss meter back to empty, then the RTS $B8C6.
ROUTINE(func_B8C2_b14) {
    lda_imm(kMeterEmpty);
    sta_zp(boss_energy);
    return tail(func_B8C6_b14);
}

// $B8BD: animation frame held, then as $B8C2.
ROUTINE(func_B8BD_b14) {
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return tail(func_B8C2_b14);
}

// $B853: drop-in entrance. State 0 goes to 1 and starts the fight; $B860 above line $80 a
// gravity step without collision, ($B86D) else a fall onto the floor with the variant's
// probe set; in the air, and until its landing animation shows the variant's frame, the
// meter is held empty ($B8BD, $B8C2); on that frame the timer is held and a full meter makes
// it the boss (flags $C0, 28 hp, type, x speed, animation restarted by a JMP). X kept.
BODY(func_B853_b14_body) {
    switch (entry) {
    case 1: goto l_B860;
    case 2: goto l_B86D;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B860;
    inc_absx(obj_flags);
    if (!jsr(0xB85D, func_B7DF_b14)) return;
l_B860:
    lda_absx(obj_y);
    cmp_imm(0x80);
    if (bcs()) goto l_B86D;
    if (!jsr(0xB867, func_F797)) return;
    return jmp(func_B8BD_b14);
l_B86D:
    lda_absx(obj_type);
    and_imm(0x07);
    tay();
    lda_absy(dropin_probe_set_table);
    tay();
    if (!jsr(0xB877, func_F67C)) return;
    if (bcc()) return tail(func_B8BD_b14);
    lda_absx(obj_type);
    and_imm(0x07);
    tay();
    lda_absy(dropin_hold_frame_table);
    cmp_absx(obj_anim_frame);
    if (bne()) return tail(func_B8C2_b14);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_zp(boss_energy);
    cmp_imm(kMeterFull);
    if (bne()) return tail(func_B8C6_b14);
    lda_absx(obj_type);
    and_imm(0x07);
    tay();
    lda_imm(0xC0);
    sta_absx(obj_flags);
    lda_imm(kBossHp);
    sta_absx(obj_hp);
    lda_absy(dropin_boss_type_table);
    sta_absx(obj_type);
    lda_absy(dropin_xspeed_sub_table);
    sta_absx(obj_xspeed_sub);
    lda_absy(dropin_xspeed_table);
    sta_absx(obj_xspeed);
    lda_absy(dropin_boss_anim_table);
    return jmp(func_F835);
}
ENTRY(func_B853_b14, func_B853_b14_body, 0);
ENTRY(func_B860_b14, func_B853_b14_body, 1);
ENTRY(func_B86D_b14, func_B853_b14_body, 2);
