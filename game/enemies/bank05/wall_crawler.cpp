// Wall crawler (8 KB bank 5, $A87D-$A92B): drops until it lands, turns toward the player
// and then follows the outline of the background: along floors, up the walls that block
// it, over their tops and down their far sides; climbing into a ceiling ends it as type 0.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A908_b2();

namespace {
constexpr uint8_t kFloor = 0x12;      // floor probe set (the ceiling set is $13)
constexpr uint8_t kCeiling = 0x13;
constexpr uint8_t kWallRight = 0x1E;  // wall probe sets
constexpr uint8_t kWallLeft = 0x1F;
constexpr uint8_t kCrawlSpeed = 0x02;  // 2.0 px per frame on both axes once landed
constexpr uint8_t kAnimWalk = 0x52;
constexpr uint8_t kAnimDown = 0x53;
constexpr uint8_t kAnimUp = 0x54;
constexpr uint8_t kAnimEnd = 0x59;

// Entry labels by selector (selectors 1 and 8 name no code).
constexpr uint16_t kA87DLabels[11] = {0xA87D, 0xA87D, 0xA8A1, 0xA886, 0xA8A9, 0xA8AE,
                                      0xA8BD, 0xA8DC, 0xA87D, 0xA8F6, 0xA91C};

// $A87D: state 0 falls (probe sets $12/$13, JSR $A886; not landed: RTS $A8F5); the landing
// sets both speeds to 2.0, faces the player, adds obj_dir bit 2 ($A8A1) and goes to state 1.
// $A8A9: vertical step: up on obj_dir bit 3 ($A8BD: ceiling move, animation $54), else down
// ($A8AE: floor move, animation $53). $A8C7: blocked goes to $A8F6; else obj_dir is saved
// and, unless the step went up only (bits 2/3 = 8), reversed horizontally ($A8D7) to feel
// for the wall it clings to; $A8DC: one walk step with obj_anim saved, both restored; a
// wall still there ends the frame, none reverses obj_dir bits 2/3. $A8F6: a ceiling ends
// the crawler (animation $59, obj_type 0); a floor walks ($A908). $A908: walk: animation
// $52, a wall move right on obj_dir bit 0 (probe set $1E), else left ($A91C, set $1F);
// $A921: blocked reverses obj_dir bits 2/3; RTS with C = blocked.
template <uint16_t kStart>
void crawler_code(uint16_t at) {
    switch (at) {
    case 0xA87D: goto l_A87D;
    case 0xA886: goto l_A886;
    case 0xA8A1: goto l_A8A1;
    case 0xA8A9: goto l_A8A9;
    case 0xA8AE: goto l_A8AE;
    case 0xA8BD: goto l_A8BD;
    case 0xA8C7: goto l_A8C7;
    case 0xA8D7: goto l_A8D7;
    case 0xA8DC: goto l_A8DC;
    case 0xA8F6: goto l_A8F6;
    case 0xA908: goto l_A908;
    case 0xA91C: goto l_A91C;
    case 0xA921: goto l_A921;
    default: break;
    }
l_A87D:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A8A9;
    ldy_imm(kFloor);
l_A886:
    if (!jsr(0xA886, func_F67C)) return;
    if (bcc()) goto l_A8F5;
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_imm(kCrawlSpeed);
    sta_absx(obj_xspeed);
    sta_absx(obj_yspeed);
    if (!jsr(0xA89B, func_F869)) return;
    lda_absx(obj_dir);
l_A8A1:
    ora_imm(0x04);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
l_A8A9:
    lda_absx(obj_dir);
    and_imm(0x08);
l_A8AE:
    if (bne()) goto l_A8BD;
    ldy_imm(kFloor);
    if (!jsr(0xA8B2, func_F606)) return;
    lda_imm(kAnimDown);
    sta_absx(obj_anim);
    jmp_label();
    goto l_A8C7;
l_A8BD:
    ldy_imm(kCeiling);
    if (!jsr(0xA8BF, func_F642)) return;
    lda_imm(kAnimUp);
    sta_absx(obj_anim);
l_A8C7:
    if (bcs()) goto l_A8F6;
    // The vertical bits go to Y so that the saved obj_dir is the one in A (this lands the
    // EOR on $A8D7 and the walk's JSR on $A8E0).
    lda_absx(obj_dir);
    and_imm(0x0C);
    tay();
    lda_absx(obj_dir);
    pha();
    cpy_imm(0x08);
    if (beq()) goto l_A8DC;
l_A8D7:
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A8DC:
    lda_absx(obj_anim);
    pha();
    if (!jsr(0xA8E0, func_A908_b2)) return;
    pla();
    sta_absx(obj_anim);
    pla();
    sta_absx(obj_dir);
    if (bcs()) goto l_A8F5;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_A8F5:
    return rts();
l_A8F6:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_A908;
    lda_imm(kAnimEnd);
    if (!jsr(0xA8FF, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_type);
    return rts();
l_A908:
    lda_imm(kAnimWalk);
    sta_absx(obj_anim);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A91C;
    ldy_imm(kWallRight);
    if (!jsr(0xA916, func_F580)) return;
    jmp_label();
    goto l_A921;
l_A91C:
    ldy_imm(kWallLeft);
    if (!jsr(0xA91E, func_F5C4)) return;
l_A921:
    if (bcc()) goto l_A92B;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_A92B:
    return rts();
}
}  // namespace

// $A87D: one frame of the wall crawler (see crawler_code); $A886 the fall's JSR on Y, $A8A1
// the landing's bit 2 on A, $A8A9 / $A8AE / $A8BD the vertical step, $A8DC the sideways
// test on the saved obj_dir, $A8F6 the blocked step, $A91C the walk's left move. X kept.
BODY(func_A87D_b2_body) { crawler_code<0xA87D>(label_of(kA87DLabels, 11, entry)); }
ENTRY(func_A87D_b2, func_A87D_b2_body, 0);
ENTRY(func_A8A1_b2, func_A87D_b2_body, 2);
ENTRY(func_A886_b2, func_A87D_b2_body, 3);
ENTRY(func_A8A9_b2, func_A87D_b2_body, 4);
ENTRY(func_A8AE_b2, func_A87D_b2_body, 5);
ENTRY(func_A8BD_b2, func_A87D_b2_body, 6);
ENTRY(func_A8DC_b2, func_A87D_b2_body, 7);
ENTRY(func_A8F6_b2, func_A87D_b2_body, 9);
ENTRY(func_A91C_b2, func_A87D_b2_body, 10);

// $A8C7: after the vertical step: C = blocked goes on at the floor/ceiling test, else the
// sideways test for the wall. X kept.
ROUTINE(func_A8C7_b2) { crawler_code<0xA8C7>(0xA8C7); }

// $A8D7: obj_dir = A EOR 3, then the sideways walk test (the saved obj_dir on the stack).
ROUTINE(func_A8D7_b2) { crawler_code<0xA8D7>(0xA8D7); }

// $A8F5: the RTS of the main routine.
ROUTINE(func_A8F5_b2) { return rts(); }

// $A908: walk one step along obj_dir bit 0 with wall collision; blocked: C = 1 and obj_dir
// bits 2/3 reversed. A, Y and the probe scratch bytes clobbered; X kept.
ROUTINE(func_A908_b2) { crawler_code<0xA908>(0xA908); }

// $A921: the walk's bounce: C set reverses obj_dir bits 2/3; RTS with C kept.
ROUTINE(func_A921_b2) { crawler_code<0xA921>(0xA921); }

// $A92B: the RTS of the walk.
ROUTINE(func_A92B_b2) { return rts(); }
