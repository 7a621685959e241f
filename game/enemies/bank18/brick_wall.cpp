// Brick spawner and flying bricks (8 KB bank 18, runs at $A088-$A13D and $A364-$A423;
// tables $A59B-$A6C0 and $A75A): the spawner makes one brick object (type $E1) per expired
// delay from a list of up to 24; each brick flies at 4 px per frame to its target x, lands
// and queues its 16 x 16 metatile into the name table, the 24th revealing slot 31.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t brick_anim_by_dir_table = 0xA59B;  // by obj_dir AND 1 of slot 31
constexpr uint16_t brick_start_y_table = 0xA59D;      // by brick number k
constexpr uint16_t brick_target_x_table = 0xA5B5;     // by set base + k
constexpr uint16_t brick_start_x_table = 0xA5E5;      // by k, list variant 1
constexpr uint16_t brick_set_base_table = 0xA5FD;     // by obj_dir AND 2 (every other byte)
constexpr uint16_t brick_delay_table = 0xA601;        // by k (+ $18 in variant 1); 0 ends
constexpr uint16_t brick_metatile_table = 0xA631;     // by set base + k
constexpr uint16_t brick_ppu_lo_table = 0xA661;       // by set base + k
constexpr uint16_t brick_ppu_hi_table = 0xA691;       // by set base + k
constexpr uint16_t brick_tiles_table = 0xA75A;        // 4 tiles per metatile, by 4m

constexpr uint8_t kAppearing = 0x71, kFlying = 0x7E, kLanding = 0x7F;
constexpr uint8_t kBrickType = 0xE1;
constexpr uint8_t kLastBrick = 0x17;

constexpr uint16_t kSlot31SpriteFlags = obj_sprite_flags + 31;
constexpr uint16_t kSlot31WorkA = obj_work_a + 31;
constexpr uint16_t kSlot31Dir = obj_dir + 31;
constexpr uint16_t kSlot31Anim = obj_anim + 31;
}  // namespace

// $A088: brick spawner, the state-0 handler of the $A000 object: state 1, obj_dir = 2,
// count $FF, variant 1 (tmp_10 = 1), then the count test ($A099): a count not yet 0 is
// decremented and ends the frame. At 0 (and a free slot) brick k = obj_work_b flies from
// the list (variant 1: table x and animation $71, else x 4 and $7E; $A0EB: from the
// animation timer store on), obj_work_a = its delay, k + 1; a zero delay ends the list:
// obj_dir reversed, state 2 with a count of $78 and obj_work_b = 3. X = the spawner.
// $A090 enters at the count store, $A0EB with X = k, Y = the brick, A = 0 and tmp_00 =
// the spawner. Layout: the variant test is AND #1/BEQ, the delay test LDA/BNE back to
// the count's RTS, so that $A099, $A0A2, $A0EB and the RTS at $A13D fall in place.
BODY(func_8088_b9_body) {
    switch (entry) {
    case 1: goto l_A090;
    case 2: goto l_A099;
    case 3: goto l_A0EB;
    default: break;
    }
    inc_absx(obj_flags);
    lda_imm(0x02);
    sta_absx(obj_dir);
l_A090:
    lda_imm(0xFF);
    sta_absx(obj_work_a);
    lda_imm(0x01);
    sta_zp(tmp_10);
l_A099:
    lda_absx(obj_work_a);
    if (beq()) goto l_A0A2;
    dec_absx(obj_work_a);
l_A0A1:
    return rts();
l_A0A2:
    if (!jsr(0xA0A2, func_FC53)) return;
    if (bcs_back()) goto l_A0A1;
    stx_zp(tmp_00);
    lda_absx(obj_work_b);
    sta_absy(obj_work_a);
    tax();
    lda_absx(brick_start_y_table);
    sta_absy(obj_y);
    lda_zp(tmp_10);
    and_imm(0x01);
    if (beq()) goto l_A0C6;
    lda_absx(brick_start_x_table);
    sta_absy(obj_x);
    lda_imm(kAppearing);
    if (bne()) goto l_A0CD;
l_A0C6:
    lda_imm(0x04);
    sta_absy(obj_x);
    lda_imm(kFlying);
l_A0CD:
    sta_zp(tmp_01);
    lda_imm(0x80);
    sta_absy(obj_flags);
    sta_absy(obj_hit_attr);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_zp(tmp_01);
    sta_absy(obj_anim);
    lda_zp(tmp_10);
    sta_absy(obj_dir);
    lda_imm(0x00);
    sta_absy(obj_y_screen);
l_A0EB:
    sta_absy(obj_anim_timer);
    sta_absy(obj_anim_frame);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen);
    lda_imm(kBrickType);
    sta_absy(obj_type);
    lda_zp(tmp_10);
    and_imm(0x01);
    if (beq()) goto l_A10E;
    txa();
    clc();
    adc_imm(0x18);
    tax();
l_A10E:
    lda_absx(brick_delay_table);
    ldx_zp(tmp_00);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
    lda_absx(obj_work_a);
    if (bne_back()) goto l_A0A1;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_imm(0x82);
    sta_absx(obj_flags);
    lda_imm(0x78);
    sta_absx(obj_work_a);
    lda_imm(0x03);
    sta_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    return rts();
}
ENTRY(func_8088_b9, func_8088_b9_body, 0);
ENTRY(func_8090_b9, func_8088_b9_body, 1);
ENTRY(func_8099_b9, func_8088_b9_body, 2);
ENTRY(func_80EB_b9, func_8088_b9_body, 3);

// $A364: brick step on object X. Appearing ($71): turns to $7E at frame 2. Y = set base
// (by obj_dir AND 2) + k. State 0 flies right (obj_dir bit 0) or left by the x speed and
// ($A39D) lands when obj_x equals the target x exactly: state 1, animation $7F. Landing:
// at frame 3, while ppu_update_flag is 0, the brick ends and queues its metatile as two
// records at $0780 ($FF after, flag $FF); brick 23 reveals slot 31 with the animation of
// its obj_dir AND 1; a pending update shows frame 3 again instead. X kept.
// Layout: the target and frame tests branch over an RTS of their own and a pending update
// branches to the closing timer reset, so that $A39D and the RTS at $A423 fall in place.
BODY(func_8364_b9_body) {
    switch (entry) {
    case 1: goto l_A39D;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kAppearing);
    if (bne()) goto l_A378;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_A377;
    lda_imm(kFlying);
    if (!jsr(0xA374, func_F835)) return;
l_A377:
    return rts();
l_A378:
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
    lda_absy(brick_set_base_table);
    clc();
    adc_absx(obj_work_a);
    tay();
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A3AE;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A39A;
    if (!jsr(0xA394, func_F71D)) return;
    jmp_label();
    goto l_A39D;
l_A39A:
    if (!jsr(0xA39A, func_F73B)) return;
l_A39D:
    lda_absx(obj_x);
    cmp_absy(brick_target_x_table);
    if (beq()) goto l_A3A6;
    return rts();
l_A3A6:
    inc_absx(obj_flags);
    lda_imm(kLanding);
    if (!jsr(0xA3AB, func_F835)) return;
l_A3AE:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (beq()) goto l_A3B6;
    return rts();
l_A3B6:
    lda_zp(ppu_update_flag);
    if (bne()) goto l_A41E;
    sta_absx(obj_flags);  // A = 0
    lda_absy(brick_ppu_hi_table);
    sta_abs(ppu_update_buffer + 0);
    sta_abs(ppu_update_buffer + 5);
    lda_absy(brick_ppu_lo_table);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 6);
    lda_imm(0x01);
    sta_abs(ppu_update_buffer + 2);
    sta_abs(ppu_update_buffer + 7);
    lda_absy(brick_metatile_table);
    asl_a();
    asl_a();
    tay();
    lda_absy(brick_tiles_table + 0);
    sta_abs(ppu_update_buffer + 3);
    lda_absy(brick_tiles_table + 1);
    sta_abs(ppu_update_buffer + 4);
    lda_absy(brick_tiles_table + 2);
    sta_abs(ppu_update_buffer + 8);
    lda_absy(brick_tiles_table + 3);
    sta_abs(ppu_update_buffer + 9);
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 10);
    sta_zp(ppu_update_flag);
    lda_absx(obj_work_a);
    cmp_imm(kLastBrick);
    if (bne()) goto l_A41E;
    lda_abs(kSlot31SpriteFlags);
    and_imm(0xFB);
    sta_abs(kSlot31SpriteFlags);
    lda_imm(0x00);
    sta_abs(kSlot31WorkA);
    lda_abs(kSlot31Dir);
    and_imm(0x01);
    tay();
    lda_absy(brick_anim_by_dir_table);
    sta_abs(kSlot31Anim);
l_A41E:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
ENTRY(func_8364_b9, func_8364_b9_body, 0);
ENTRY(func_839D_b9, func_8364_b9_body, 1);

// $A423: the brick step's closing RTS; the column object's branches end a frame here.
ROUTINE(func_8423_b9) { return rts(); }
