// Multi-box walker (8 KB bank 28, $945F-$9526, tables $9527-$952E for types $78/$79): two
// stacked contact boxes and a third one while open; walks, turning at walls and ledges.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Indexed by obj_type: for types $78 and $79 the bytes behind the RTS at $9526.
constexpr uint16_t walker_box1_offset = 0x94AF;  // added to obj_y for the first box
constexpr uint16_t walker_box2_offset = 0x94B1;  // added on top for the second box
constexpr uint16_t walker_open_anim = 0x94B3;    // the open animation A
constexpr uint16_t walker_open_box = 0x94B5;     // box number of the open box
constexpr uint16_t contact_test = 0x8097;        // the object engine's contact damage
}  // namespace

// $945F: state 0 becomes 1 with obj_work_a = $3C. $946E: box bits cleared, obj_y pushed,
// the first box's contact test, then the wall move along obj_dir bit 0 (left, probe set 9,
// at $9496) into $949B.
// $949B (the saved obj_y on the stack, the walk's carry): sprite never mirrored; blocked:
// turn and go to the animation cycle. $94AF: the second box's contact test and the fall
// step with both offsets; terrain type 0 at probe point obj_dir - 1 (a ledge) turns. $94D4:
// the cycle A - 2 (60 frames, $94F9), A - 1, A, each advance at $94FE restarting at $9501.
// $9509: obj_y pulled back; while A shows, the open box's contact test. $9526: the RTS.
BODY(func_945F_b14_body) {
    switch (entry) {
    case 1: goto l_946E;
    case 2: goto l_9496;
    case 3: goto l_949B;
    case 4: goto l_94AF;
    case 5: goto l_94D4;
    case 6: goto l_94F9;
    case 7: goto l_94FE;
    case 8: goto l_9501;
    case 9: goto l_9509;
    case 10: goto l_9526;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_946E;
    inc_absx(obj_flags);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
l_946E:
    lda_absx(obj_hit_attr);
    and_imm(0xE0);
    sta_absx(obj_hit_attr);
    lda_absx(obj_y);
    pha();
    ldy_absx(obj_type);
    clc();
    adc_absy(walker_box1_offset);
    sta_absx(obj_y);
    if (!jsr_addr(0x9484, contact_test)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9496;
    ldy_imm(0x08);
    if (!jsr(0x9490, func_F580)) return;
    jmp_label();
    goto l_949B;
l_9496:
    ldy_imm(0x09);
    if (!jsr(0x9498, func_F5C4)) return;
l_949B:
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    if (bcc()) goto l_94AF;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    if (bcs()) goto l_94D4;  // always: the carry is still the blocked walk's
l_94AF:
    ldy_absx(obj_type);
    lda_absx(obj_y);
    clc();
    adc_absy(walker_box2_offset);
    sta_absx(obj_y);
    if (!jsr_addr(0x94BC, contact_test)) return;
    ldy_imm(0x08);
    if (!jsr(0x94C1, func_F67C)) return;
    ldy_absx(obj_dir);
    lda_absy(probe_max_type);
    if (bne()) goto l_94D4;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_94D4:
    lda_absx(obj_work_a);
    if (bne()) goto l_94F9;
    lda_absx(obj_anim_frame);
    ora_absx(obj_anim_timer);
    if (bne()) goto l_9509;
    ldy_absx(obj_type);
    lda_absy(walker_open_anim);
    cmp_absx(obj_anim);
    if (bne()) goto l_94FE;
    sec();
    sbc_imm(0x02);
    sta_absx(obj_anim);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
    if (bne()) goto l_9501;
l_94F9:
    dec_absx(obj_work_a);
    if (bne()) goto l_9509;
l_94FE:
    inc_absx(obj_anim);
l_9501:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
l_9509:
    pla();
    sta_absx(obj_y);
    ldy_absx(obj_type);
    lda_absy(walker_open_anim);
    cmp_absx(obj_anim);
    if (bne()) goto l_9526;
    lda_absx(obj_hit_attr);
    and_imm(0xE0);
    ora_absy(walker_open_box);
    sta_absx(obj_hit_attr);
    if (!jsr_addr(0x9523, contact_test)) return;
l_9526:
    return rts();
}
ENTRY(func_945F_b14, func_945F_b14_body, 0);
ENTRY(func_946E_b14, func_945F_b14_body, 1);
ENTRY(func_9496_b14, func_945F_b14_body, 2);
ENTRY(func_949B_b14, func_945F_b14_body, 3);
ENTRY(func_94AF_b14, func_945F_b14_body, 4);
ENTRY(func_94D4_b14, func_945F_b14_body, 5);
ENTRY(func_94F9_b14, func_945F_b14_body, 6);
ENTRY(func_94FE_b14, func_945F_b14_body, 7);
ENTRY(func_9501_b14, func_945F_b14_body, 8);
ENTRY(func_9509_b14, func_945F_b14_body, 9);
ENTRY(func_9526_b14, func_945F_b14_body, 10);
