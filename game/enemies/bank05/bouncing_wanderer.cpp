// Twin four-way mover and bouncing wanderer (8 KB bank 5, $A796-$A879): the mover steps its
// object along obj_dir and frees it off screen; the wanderer steps diagonally, bouncing off
// walls (then 3.0 px per frame on both axes), floors and ceilings while its counter runs,
// and flies through everything once the counter is out.
#include "game/enemies/bank05/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A80C_b2();
void func_A833_b2();

namespace {
constexpr uint16_t kHoldThresholds = 0xA86A;  // + slot: the counter value the hold ends below
constexpr uint8_t kWallRight = 0x1E;          // wall probe sets
constexpr uint8_t kWallLeft = 0x1F;
constexpr uint8_t kFloor = 0x12;              // floor / ceiling probe sets
constexpr uint8_t kCeiling = 0x13;
constexpr uint8_t kBounceSpeed = 0x03;        // 3.0 px per frame after a wall
constexpr uint8_t kAnimDown = 0x4B;
constexpr uint8_t kAnimUp = 0x4C;

// Entry labels by selector (selectors 0-2 and 5-9 of func_A748_b2_body name no code).
constexpr uint16_t kA748Labels[15] = {0xA796, 0xA796, 0xA796, 0xA796, 0xA7BE,
                                      0xA796, 0xA796, 0xA796, 0xA796, 0xA796,
                                      0xA7CF, 0xA7E3, 0xA7F1, 0xA7FE, 0xA801};
constexpr uint16_t kA7A6Labels[3] = {0xA7A6, 0xA7B1, 0xA7BB};
constexpr uint16_t kA80CLabels[6] = {0xA80C, 0xA81E, 0xA84B, 0xA858, 0xA865, 0xA879};

// $A796: twin four-way mover: up by the y speed on obj_dir bit 3, else down; $A7A6: an
// object not drawn last frame is freed (RTS $A7B0); $A7B1: x -= x speed on obj_dir bit 1,
// else x += ($A7BB). $A7BE: wanderer: a running counter is decremented and holds the object
// while it is at or above $A86A + X (RTS $A7CE); $A7CF: right on obj_dir bit 0, left at
// $A7F1: with the counter running a wall move (probe set $1E / $1F) and the wall bounce,
// without it ($A7E3 / $A7FE, $A801) the facing bit and a free step, then the vertical step.
template <uint16_t kStart>
void wander_code(uint16_t at) {
    switch (at) {
    case 0xA796: goto l_A796;
    case 0xA7A6: goto l_A7A6;
    case 0xA7B1: goto l_A7B1;
    case 0xA7BB: goto l_A7BB;
    case 0xA7BE: goto l_A7BE;
    case 0xA7CF: goto l_A7CF;
    case 0xA7E3: goto l_A7E3;
    case 0xA7F1: goto l_A7F1;
    case 0xA7FE: goto l_A7FE;
    case 0xA801: goto l_A801;
    case 0xA809: goto l_A809;
    default: break;
    }
l_A796:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_A7A3;
    if (!jsr(0xA79D, func_F779)) return;
    jmp_label();
    goto l_A7A6;
l_A7A3:
    if (!jsr(0xA7A3, func_F759)) return;
l_A7A6:
    lda_absx(obj_sprite_flags);
    if (bmi()) goto l_A7B1;
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
l_A7B1:
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A7BB;
    return jmp(func_F73B);
l_A7BB:
    return jmp(func_F71D);
l_A7BE:
    lda_absx(obj_work_a);
    if (beq()) goto l_A7CF;
    dec_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_absx(kHoldThresholds);
    if (bcc()) goto l_A7CF;
    return rts();
l_A7CF:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A7F1;
    lda_absx(obj_work_a);
    if (beq()) goto l_A7E3;
    ldy_imm(kWallRight);
    if (!jsr(0xA7DD, func_F580)) return;
    return jmp(func_A80C_b2);
l_A7E3:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
    if (!jsr(0xA7EB, func_F71D)) return;
    return jmp(func_A833_b2);
l_A7F1:
    lda_absx(obj_work_a);
    if (beq()) goto l_A7FE;
    ldy_imm(kWallLeft);
    if (!jsr(0xA7F8, func_F5C4)) return;
    return jmp(func_A80C_b2);
l_A7FE:
    lda_absx(obj_sprite_flags);
l_A801:
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (!jsr(0xA806, func_F73B)) return;
l_A809:
    return jmp(func_A833_b2);
}

// $A80C: wall bounce on C = blocked: both speeds 3.0, obj_dir EOR 3 ($A81E), and bit 3 (up)
// when no vertical bit is left; not blocked: the vertical step. $A833: vertical step by
// obj_dir bits 2/3 (none: RTS $A879): with the counter out a free step down ($F759, animation
// $4B) or up ($A858: $F779, animation $4C); with it running a floor ($A84B) or ceiling ($A865)
// move that keeps C = blocked past the animation store ($A850), and the vertical bounce at
// $A86F: C set reverses obj_dir bits 2/3.
template <uint16_t kStart>
void bounce_code(uint16_t at) {
    switch (at) {
    case 0xA80C: goto l_A80C;
    case 0xA81E: goto l_A81E;
    case 0xA833: goto l_A833;
    case 0xA84B: goto l_A84B;
    case 0xA850: goto l_A850;
    case 0xA858: goto l_A858;
    case 0xA865: goto l_A865;
    case 0xA86F: goto l_A86F;
    case 0xA879: goto l_A879;
    default: break;
    }
l_A80C:
    if (bcc()) goto l_A833;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_xspeed_sub);
    lda_imm(kBounceSpeed);
    sta_absx(obj_yspeed);
    sta_absx(obj_xspeed);
l_A81E:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    and_imm(0x0C);
    if (bne()) goto l_A832;
    lda_absx(obj_dir);
    ora_imm(0x08);
    sta_absx(obj_dir);
l_A832:
    return rts();
l_A833:
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq()) goto l_A879;
    and_imm(0x04);
    if (beq()) goto l_A858;
    lda_absx(obj_work_a);
    if (bne()) goto l_A84B;
    lda_imm(kAnimDown);
    sta_absx(obj_anim);
    return jmp(func_F759);
l_A84B:
    ldy_imm(kFloor);
    if (!jsr(0xA84D, func_F606)) return;
l_A850:
    lda_imm(kAnimDown);
    sta_absx(obj_anim);
    jmp_label();
    goto l_A86F;
l_A858:
    lda_absx(obj_work_a);
    if (bne()) goto l_A865;
    lda_imm(kAnimUp);
    sta_absx(obj_anim);
    return jmp(func_F779);
l_A865:
    ldy_imm(kCeiling);
    if (!jsr(0xA867, func_F642)) return;
    lda_imm(kAnimUp);
    sta_absx(obj_anim);
l_A86F:
    if (bcc()) goto l_A879;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
l_A879:
    return rts();
}
}  // namespace

// $A748: one body for the code $A796-$A80B (see wander_code): selector 3 the twin mover, 4
// the wanderer, 10 its direction test, 11 / 13 its free steps right / left, 12 its left
// half, 14 the facing bit's AND. X kept.
BODY_AT(func_A748_b2_body, 0xA796) { wander_code<0xA796>(label_of(kA748Labels, 15, entry)); }
ENTRY(func_A796_b2, func_A748_b2_body, 3);
ENTRY(func_A7BE_b2, func_A748_b2_body, 4);
ENTRY(func_A7CF_b2, func_A748_b2_body, 10);
ENTRY(func_A7E3_b2, func_A748_b2_body, 11);
ENTRY(func_A7F1_b2, func_A748_b2_body, 12);
ENTRY(func_A7FE_b2, func_A748_b2_body, 13);
ENTRY(func_A801_b2, func_A748_b2_body, 14);

// $A7A6: free X when it was not drawn last frame, else one horizontal step ($A7B1). X kept.
BODY(func_A7A6_b2_body) { wander_code<0xA7A6>(label_of(kA7A6Labels, 3, entry)); }
ENTRY(func_A7A6_b2, func_A7A6_b2_body, 0);
ENTRY(func_A7B1_b2, func_A7A6_b2_body, 1);

// $A7BB: x += x speed (its RTS ends the caller).
ROUTINE(func_A7BB_b2) { wander_code<0xA7BB>(0xA7BB); }

// $A809: the wanderer's jump to its vertical step.
ROUTINE(func_A809_b2) { wander_code<0xA809>(0xA809); }

// $A80C: wall bounce of the wanderer on C = blocked, else its vertical step (see
// bounce_code); $A81E the reversal, $A84B / $A865 the moves with collision, $A858 upward.
BODY(func_A80C_b2_body) { bounce_code<0xA80C>(label_of(kA80CLabels, 6, entry)); }
ENTRY(func_A80C_b2, func_A80C_b2_body, 0);
ENTRY(func_A81E_b2, func_A80C_b2_body, 1);
ENTRY(func_A84B_b2, func_A80C_b2_body, 2);
ENTRY(func_A858_b2, func_A80C_b2_body, 3);
ENTRY(func_A865_b2, func_A80C_b2_body, 4);

// $A833: vertical step of the wanderer along obj_dir bits 2/3, bouncing while obj_work_a
// runs. X kept.
ROUTINE(func_A833_b2) { bounce_code<0xA833>(0xA833); }

// $A850: animation $4B, then the vertical bounce on C.
ROUTINE(func_A850_b2) { bounce_code<0xA850>(0xA850); }

// $A86F: vertical bounce: C set reverses obj_dir bits 2/3. X kept.
ROUTINE(func_A86F_b2) { bounce_code<0xA86F>(0xA86F); }

// $A879: the wanderer's final RTS.
ROUTINE(func_A879_b2) { return rts(); }
