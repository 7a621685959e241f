// Rising platform chain (8 KB bank 28, $8F8A-$9095): an object that waits hidden until the
// player touches it, then rises from line $E8 at 0.80 px/frame zig-zagging sideways by
// rise_direction_table ($9030-$9033), and 180 frames later starts a successor (type $14,
// a platform the player can stand on) in the same 16-px column; freed off the top.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t rise_direction_table = 0x9030;  // obj_dir by obj_work_b (0-3)
constexpr uint8_t kRevealY = 0xE8;
constexpr uint8_t kRiseSpeedSub = 0xCC;             // 0.80 px/frame up
constexpr uint8_t kSuccessorDelay = 0xB4;           // 180 frames
constexpr uint8_t kSuccessorType = 0x14;

// Entry labels of the two bodies, by selector.
constexpr uint16_t k8F8ALabels[5] = {0x8F8A, 0x8F97, 0x8FCF, 0x8FEC, 0x8FF9};
constexpr uint16_t k8FFCLabels[6] = {0x8FFC, 0x9004, 0x9009, 0x9018, 0x9025, 0x902F};
}  // namespace

void func_9034_b14();

namespace {
// A chain member's frame from `at` on. $8F8A: state 0 waits for the player's box on its
// own; $8F97: the reveal at line $E8 (state 1, speeds, first direction left, 16 frames to
// the first turn, 180 to the successor, the column centre into obj_work_d, visible).
// $8FCF: up by the y speed; while drawn behind the background the row probe set 6 finds
// solid ground: then straight on to $9018, else it comes to the front. $8FEC: the sideways
// step by obj_dir bit 0 (left at $8FF9). $8FFC: every 14 frames (16 the first time) the
// next direction from the table ($9004: obj_work_b masked to 0-3, $9009: stored and
// read). $9018: the successor when obj_work_c runs out. $9025: off the top (obj_y_screen
// != 0) frees the slot. $902F: the RTS. X kept.
template <uint16_t kStart>
void chain_code(uint16_t at) {
    switch (at) {
    case 0x8F8A: goto l_8F8A;
    case 0x8F97: goto l_8F97;
    case 0x8FCF: goto l_8FCF;
    case 0x8FEC: goto l_8FEC;
    case 0x8FF9: goto l_8FF9;
    case 0x8FFC: goto l_8FFC;
    case 0x9004: goto l_9004;
    case 0x9009: goto l_9009;
    case 0x9018: goto l_9018;
    case 0x9025: goto l_9025;
    case 0x902F: goto l_902F;
    default: break;
    }
l_8F8A:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8FCF;
    if (!jsr(0x8F91, func_FAF6)) return;
    if (bcc()) goto l_8F97;
    return rts();
l_8F97:
    inc_absx(obj_flags);
    lda_imm(kRiseSpeedSub);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    lda_imm(0x02);
    sta_absx(obj_dir);
    lda_imm(0x10);
    sta_absx(obj_work_a);
    lda_imm(kSuccessorDelay);
    sta_absx(obj_work_c);
    lda_imm(kRevealY);
    sta_absx(obj_y);
    lda_absx(obj_x);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_absx(obj_work_d);
    lda_imm(0x00);
    sta_absx(obj_x_sub);
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
l_8FCF:
    if (!jsr(0x8FCF, func_F779)) return;
    lda_absx(obj_sprite_flags);
    and_imm(0x20);
    if (beq()) goto l_8FEC;
    ldy_imm(0x06);
    if (!jsr(0x8FDB, func_E8D6)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (bne()) goto l_9018;
    lda_absx(obj_sprite_flags);
    and_imm(0xDF);
    sta_absx(obj_sprite_flags);
l_8FEC:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8FF9;
    if (!jsr(0x8FF3, func_F71D)) return;
    jmp_label();
    goto l_8FFC;
l_8FF9:
    if (!jsr(0x8FF9, func_F73B)) return;
l_8FFC:
    dec_absx(obj_work_a);
    if (bne()) goto l_9018;
    inc_absx(obj_work_b);
l_9004:
    lda_absx(obj_work_b);
    and_imm(0x03);
l_9009:
    sta_absx(obj_work_b);
    tay();
    lda_absy(rise_direction_table);
    sta_absx(obj_dir);
    lda_imm(0x0E);
    sta_absx(obj_work_a);
l_9018:
    lda_absx(obj_work_c);
    if (beq()) goto l_9025;
    dec_absx(obj_work_c);
    if (bne()) goto l_902F;
    if (!jsr(0x9022, func_9034_b14)) return;
l_9025:
    lda_absx(obj_y_screen);
    if (beq()) goto l_902F;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_902F:
    return rts();
}
}  // namespace

// $8F8A: chain member step; the second body $8FFC enters the same code at the turn count.
BODY(func_8F8A_b14_body) { chain_code<0x8F8A>(label_of(k8F8ALabels, 5, entry)); }
ENTRY(func_8F8A_b14, func_8F8A_b14_body, 0);
ENTRY(func_8F97_b14, func_8F8A_b14_body, 1);
ENTRY(func_8FCF_b14, func_8F8A_b14_body, 2);
ENTRY(func_8FEC_b14, func_8F8A_b14_body, 3);
ENTRY(func_8FF9_b14, func_8F8A_b14_body, 4);
BODY(func_8FFC_b14_body) { chain_code<0x8FFC>(label_of(k8FFCLabels, 6, entry)); }
ENTRY(func_8FFC_b14, func_8FFC_b14_body, 0);
ENTRY(func_9004_b14, func_8FFC_b14_body, 1);
ENTRY(func_9009_b14, func_8FFC_b14_body, 2);
ENTRY(func_9018_b14, func_8FFC_b14_body, 3);
ENTRY(func_9025_b14, func_8FFC_b14_body, 4);
ENTRY(func_902F_b14, func_8FFC_b14_body, 5);

// $9034: the successor: in the highest free slot of 31..16 (none: nothing), animation $70,
// type $14 in state 1, drawn behind the background and landable from above, no contact or
// weapon damage (box 15), at the column centre of the parent's obj_work_d and its screen,
// line $E8 rising at 0.80 px/frame, zig-zagging at 0.50 px/frame, first direction left,
// 16 frames to its first turn, 180 to its own successor. $9095: the RTS. X kept; Y = the
// new slot (15 when none); tmp_00 = the new slot.
BODY(func_9034_b14_body) {
    switch (entry) { case 1: goto l_9095; default: break; }
    if (!jsr(0x9034, func_FC53)) return;
    if (bcs()) goto l_9095;
    sty_zp(tmp_00);
    lda_imm(0x70);
    if (!jsr(0x903D, func_F846)) return;
    lda_imm(kSuccessorType);
    sta_absy(obj_type);
    lda_absy(obj_flags);
    ora_imm(0x01);
    sta_absy(obj_flags);
    lda_absy(obj_sprite_flags);
    ora_imm(0x21);
    sta_absy(obj_sprite_flags);
    lda_imm(0x0F);
    sta_absy(obj_hit_attr);
    lda_absx(obj_work_d);
    sta_absy(obj_x);
    sta_absy(obj_work_d);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_imm(0x00);
    sta_absy(obj_work_b);
    sta_absy(obj_y_screen);
    sta_absy(obj_yspeed);
    sta_absy(obj_xspeed);
    lda_imm(kRiseSpeedSub);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x80);
    sta_absy(obj_xspeed_sub);
    lda_imm(kRevealY);
    sta_absy(obj_y);
    lda_imm(0x02);
    sta_absy(obj_dir);
    lda_imm(0x10);
    sta_absy(obj_work_a);
    lda_imm(kSuccessorDelay);
    sta_absy(obj_work_c);
l_9095:
    return rts();
}
ENTRY(func_9034_b14, func_9034_b14_body, 0);
ENTRY(func_9095_b14, func_9034_b14_body, 1);
