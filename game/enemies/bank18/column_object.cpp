// Column object and dropped bricks (8 KB bank 18, runs at $A424-$A59A; tables $A70A-$A759,
// tiles at $A75A): the column head waits, bounces right along y $98 until it passes its
// settle x, then sinks from y $58 at 4 px per frame dropping a brick every 16 px; fallers
// drop to y $98 and vanish; a dropped brick queues its metatile and ends, brick $14
// revealing slot 31.
// layout: runs at $A000
#include "game/enemies/bank18/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t drop_start_index_table = 0xA70A;  // by (settle x + $60) >> 4
constexpr uint16_t drop_metatile_table = 0xA70F;     // by brick number k; bit 7: nothing
constexpr uint16_t drop_ppu_hi_table = 0xA728;       // by k
constexpr uint16_t drop_ppu_lo_table = 0xA741;       // by k
constexpr uint16_t brick_tiles_table = 0xA75A;       // 4 tiles per metatile, by 4m

constexpr uint8_t kColumn = 0x7E, kDroppedBrick = 0x7F;
constexpr uint8_t kFloorY = 0x98;
constexpr uint8_t kRevealingBrick = 0x14;

constexpr uint16_t kSlot31SpriteFlags = obj_sprite_flags + 31;
constexpr uint16_t kSlot31WorkA = obj_work_a + 31;
constexpr uint16_t kSlot31Anim = obj_anim + 31;

// Entry labels of the column step's two bodies, by selector.
constexpr uint16_t k84DFLabels[3] = {0xA4DF, 0xA503, 0xA500};
constexpr uint16_t k8518Labels[5] = {0xA518, 0xA55A, 0xA56A, 0xA576, 0xA53F};
}  // namespace

// $A424: column object step by animation: $7E runs the column step ($A4BB); appearing
// turns to $7E at frame 2. A dropped brick ($7F) sets slot 31's obj_work_a = $3C every
// frame; at frame 3, while ppu_update_flag is 0, it queues metatile m of its number k as
// two records at $0780 ($FF after, flag $FF) unless m has bit 7 set, brick $14 reveals
// slot 31 with animation $70 ($A4A0: from the AND #$FB, A = the flags), and it ends; a
// pending update shows frame 3 again instead. X kept.
// Layout: the tiles are queued before the addresses (Y = 4m, then Y = k again, so that
// CPY tests the number) and a pending update branches to the timer reset behind the
// routine's end, so that the AND #$FB falls on $A4A0 and the column step on $A4BB.
BODY(func_8424_b9_body) {
    switch (entry) {
    case 1: goto l_A4A0;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kColumn);
    if (bne()) goto l_A42E;
    return jmp_addr(0xA4BB);
l_A42E:
    cmp_imm(kDroppedBrick);
    if (beq()) goto l_A43F;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_A43E;
    lda_imm(kColumn);
    return jmp(func_F835);
l_A43E:
    return rts();
l_A43F:
    lda_imm(0x3C);
    sta_abs(kSlot31WorkA);
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (beq()) goto l_A44C;
    return rts();
l_A44C:
    lda_zp(ppu_update_flag);
    if (bne()) goto l_A4B5;
    ldy_absx(obj_work_a);
    lda_absy(drop_metatile_table);
    if (bmi()) goto l_A4AF;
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
    ldy_absx(obj_work_a);
    lda_absy(drop_ppu_hi_table);
    sta_abs(ppu_update_buffer + 0);
    sta_abs(ppu_update_buffer + 5);
    lda_absy(drop_ppu_lo_table);
    sta_abs(ppu_update_buffer + 1);
    ora_imm(0x20);
    sta_abs(ppu_update_buffer + 6);
    lda_imm(0x01);
    sta_abs(ppu_update_buffer + 2);
    sta_abs(ppu_update_buffer + 7);
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 10);
    sta_zp(ppu_update_flag);
    cpy_imm(kRevealingBrick);
    if (bne()) goto l_A4AF;
    lda_abs(kSlot31SpriteFlags);
l_A4A0:
    and_imm(0xFB);
    sta_abs(kSlot31SpriteFlags);
    lda_imm(0x00);
    sta_abs(kSlot31WorkA);
    lda_imm(0x70);
    sta_abs(kSlot31Anim);
l_A4AF:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
l_A4B5:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
ENTRY(func_8424_b9, func_8424_b9_body, 0);
ENTRY(func_84A0_b9, func_8424_b9_body, 1);

namespace {
// The column step from `at` on (animation $7E). $A4BB: a faller moves down by its y speed
// and ends at y $98. The head counts its wait down; at 0 the bounce counter is 2 and the
// speed choice ($A4DF) runs: counter - 1, negative: fast jump $06:$87 up, $02:$72 right
// ($A500 from the y speed store, $A503 from the x speed), else slow $04:$A3, $01:$BD.
// State 0 bounces: gravity step ($A518 after it); below y $98 it is put on $98 and takes
// the next speed choice; else right by the x speed until past the settle x obj_work_c,
// where it settles: x = obj_work_c, next brick from the start table, y $58 ($A53F), y
// speed 4 down, state 1. State 1 sinks 4 px per frame; at y AND $0F = 8 it drops a brick
// ($A55A: free-slot search, none: the frame ends; $A56A: the child's animation; $A576:
// its x screen) with number obj_work_d (then + 1), and ends itself at y $98. X kept.
template <uint16_t kStart>
void column_code(uint16_t at) {
    switch (at) {
    case 0xA4BB: goto l_A4BB;
    case 0xA4DF: goto l_A4DF;
    case 0xA500: goto l_A500;
    case 0xA503: goto l_A503;
    case 0xA518: goto l_A518;
    case 0xA53F: goto l_A53F;
    case 0xA55A: goto l_A55A;
    case 0xA56A: goto l_A56A;
    case 0xA576: goto l_A576;
    default: break;
    }
l_A4BB:
    lda_absx(obj_work_a);
    if (beq()) goto l_A4D0;
    if (!jsr(0xA4C0, func_F759)) return;
    lda_absx(obj_y);
    cmp_imm(kFloorY);
    if (bne()) goto l_A4CF;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A4CF:
    return rts();
l_A4D0:
    lda_absx(obj_work_b);
    if (beq()) goto l_A50E;
    dec_absx(obj_work_b);
    if (bne_back()) goto l_A4CF;
    lda_imm(0x02);
    sta_absx(obj_work_d);
l_A4DF:
    dec_absx(obj_work_d);
    if (bmi()) goto l_A4F9;
    lda_imm(0xA3);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    lda_imm(0xBD);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    return rts();
l_A4F9:
    lda_imm(0x87);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
l_A500:
    sta_absx(obj_yspeed);
l_A503:
    lda_imm(0x72);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_xspeed);
    return rts();
l_A50E:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A551;
    if (!jsr(0xA515, func_F797)) return;
l_A518:
    lda_imm(kFloorY);
    cmp_absx(obj_y);
    if (bcs()) goto l_A524;
    sta_absx(obj_y);
    if (bcc_back()) return tail(func_84DF_b9);  // carry clear here: always taken
l_A524:
    if (!jsr(0xA524, func_F71D)) return;
    lda_absx(obj_work_c);
    cmp_absx(obj_x);
    if (bcs_back()) return tail(func_84CF_b9);
    sta_absx(obj_x);
    adc_imm(0x60);  // carry clear after the compare
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    tay();
    lda_absy(drop_start_index_table);
    sta_absx(obj_work_d);
l_A53F:
    lda_imm(0x58);
    sta_absx(obj_y);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
l_A551:
    lda_absx(obj_y);
    and_imm(0x0F);
    cmp_imm(0x08);
    if (bne()) goto l_A598;
l_A55A:
    if (!jsr(0xA55A, func_FC53)) return;
    if (bcs()) goto l_A597;
    lda_absx(obj_work_d);
    sta_absy(obj_work_a);
    inc_absx(obj_work_d);
    lda_imm(kDroppedBrick);
l_A56A:
    if (!jsr(0xA56A, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
l_A576:
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_hit_attr);
    sta_absy(obj_hit_attr);
    lda_absx(obj_type);
    sta_absy(obj_type);
    lda_absx(obj_y);
    cmp_imm(kFloorY);
    if (bne()) goto l_A598;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A597:
    return rts();
l_A598:
    return jmp(func_F759);
}
}  // namespace

// $A4BB: the column step (see column_code), reached by JMP from $A424.
ROUTINE(func_84BB_b9) { column_code<0xA4BB>(0xA4BB); }
// $A4CF: the column step's RTS that ends a frame.
ROUTINE(func_84CF_b9) { return rts(); }
// $A4DF: the column step from the speed choice ($A503: the fast x speed tail; $A500: from
// the fast y speed store, A = the value).
BODY(func_84DF_b9_body) { column_code<0xA4DF>(label_of(k84DFLabels, 3, entry)); }
ENTRY(func_84DF_b9, func_84DF_b9_body, 0);
ENTRY(func_8503_b9, func_84DF_b9_body, 1);
ENTRY(func_8500_b9, func_84DF_b9_body, 2);
// $A518: the column step after the gravity step ($A55A: the drop's free-slot search;
// $A56A: its animation call, A = animation, Y = child; $A576: the child's x screen store,
// A = the value; $A53F: the settle from the y $58 store).
BODY(func_8518_b9_body) { column_code<0xA518>(label_of(k8518Labels, 5, entry)); }
ENTRY(func_8518_b9, func_8518_b9_body, 0);
ENTRY(func_855A_b9, func_8518_b9_body, 1);
ENTRY(func_856A_b9, func_8518_b9_body, 2);
ENTRY(func_8576_b9, func_8518_b9_body, 3);
ENTRY(func_853F_b9, func_8518_b9_body, 4);
