// Surface crawler (8 KB bank 28, $89C2-$8A78, and the move by direction at $8A80): it falls,
// drifting sideways for obj_work_a frames, and once landed crawls at 3 px per frame on each
// axis along floors, up walls it meets, over their tops and down the far side of ledges,
// feeling sideways for a wall in every frame it moves vertically unhindered. A climb into a
// ceiling or a vertical move off the screen frees its slot.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_8A55_b14();
void func_8A80_b14();

namespace {
constexpr uint8_t kFloorSet = 0x12;  // and $13 the ceiling
constexpr uint8_t kCeilingSet = 0x13;
constexpr uint8_t kRightWalls = 0x1E;
constexpr uint8_t kLeftWalls = 0x1F;
constexpr uint8_t kCrawlSpeed = 0x03;
constexpr uint8_t kSideAnim = 0xA5;
constexpr uint8_t kDownAnim = 0xA6;
constexpr uint8_t kUpAnim = 0xA7;
}  // namespace

// $89C2: state 0 falls (floor set $12), drifting along obj_dir while obj_work_a runs down;
// on landing ($89DB) speeds 3.00 both ways, heading down, state 1, and on at once. State 1
// ($89F6): down onto a floor ($A6) or up ($8A0A, $A7) under a ceiling; then ($8A14, carry =
// blocked) off screen frees the slot; blocked ($8A48): a ceiling frees it, a floor starts
// the sideways crawl; unhindered ($8A2E with obj_dir pushed): feel sideways (behind itself
// unless heading up) with obj_dir and obj_anim put back afterwards, and no wall there
// turns it round vertically. $8A47: RTS. $8A55: the sideways crawl ($A5; right with wall
// set $1E, left at $8A69 with $1F); ($8A6E) blocked reverses vertically, the carry kept;
// $8A78: RTS. X kept.
BODY(func_89C2_b14_body) {
    switch (entry) {
    case 1: goto l_89DB;
    case 2: goto l_89F6;
    case 3: goto l_8A0A;
    case 4: goto l_8A14;
    case 5: goto l_8A2E;
    case 6: goto l_8A47;
    case 7: goto l_8A48;
    case 8: goto l_8A55;
    case 9: goto l_8A69;
    case 10: goto l_8A6E;
    case 11: goto l_8A78;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_89F6;
    ldy_imm(kFloorSet);
    if (!jsr(0x89CB, func_F67C)) return;
    if (bcs()) goto l_89DB;
    lda_absx(obj_work_a);
    if (beq()) goto l_8A47;
    dec_absx(obj_work_a);
    return jmp(func_8A80_b14);
l_89DB:
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_imm(kCrawlSpeed);
    sta_absx(obj_xspeed);
    sta_absx(obj_yspeed);
    lda_absx(obj_dir);
    ora_imm(0x04);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
l_89F6:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (bne()) goto l_8A0A;
    ldy_imm(kFloorSet);
    if (!jsr(0x89FF, func_F606)) return;
    lda_imm(kDownAnim);
    sta_absx(obj_anim);
    jmp_label();
    goto l_8A14;
l_8A0A:
    ldy_imm(kCeilingSet);
    if (!jsr(0x8A0C, func_F642)) return;
    lda_imm(kUpAnim);
    sta_absx(obj_anim);
l_8A14:
    lda_absx(obj_y_screen);
    if (bne()) goto l_free;
    if (bcs()) goto l_8A48;
    // Feel for the wall: backward unless heading up (both vertical bits count as down).
    lda_absx(obj_dir);
    pha();
    and_imm(0x0C);
    cmp_imm(0x08);
    if (beq()) goto l_feel;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_feel:
    nop();  // keeps $8A2E, an entry ROM tables may name, at its address
l_8A2E:
    lda_absx(obj_anim);
    pha();
    if (!jsr(0x8A32, func_8A55_b14)) return;
    pla();
    sta_absx(obj_anim);
    pla();
    sta_absx(obj_dir);
    if (bcs()) goto l_8A47;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_8A47:
    return rts();
l_8A48:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_8A55;
l_free:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
l_8A55:
    lda_imm(kSideAnim);
    sta_absx(obj_anim);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8A69;
    ldy_imm(kRightWalls);
    if (!jsr(0x8A63, func_F580)) return;
    jmp_label();
    goto l_8A6E;
l_8A69:
    ldy_imm(kLeftWalls);
    if (!jsr(0x8A6B, func_F5C4)) return;
l_8A6E:
    if (bcc()) goto l_8A78;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_8A78:
    return rts();
}
ENTRY(func_89C2_b14, func_89C2_b14_body, 0);
ENTRY(func_89DB_b14, func_89C2_b14_body, 1);
ENTRY(func_89F6_b14, func_89C2_b14_body, 2);
ENTRY(func_8A0A_b14, func_89C2_b14_body, 3);
ENTRY(func_8A14_b14, func_89C2_b14_body, 4);
ENTRY(func_8A2E_b14, func_89C2_b14_body, 5);
ENTRY(func_8A47_b14, func_89C2_b14_body, 6);
ENTRY(func_8A48_b14, func_89C2_b14_body, 7);
ENTRY(func_8A55_b14, func_89C2_b14_body, 8);
ENTRY(func_8A69_b14, func_89C2_b14_body, 9);
ENTRY(func_8A6E_b14, func_89C2_b14_body, 10);
ENTRY(func_8A78_b14, func_89C2_b14_body, 11);

// $8A80: move by direction without collision: right when obj_dir bit 0 is set, else left.
// The same bytes open the straight mover's move; X kept.
ROUTINE(func_8A80_b14) {
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8A8A;
    return jmp(func_F71D);
l_8A8A:
    return jmp(func_F73B);
}
