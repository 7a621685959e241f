// Walker that stops near the player and drops a child (8 KB bank 28, $8B58-$8BDD): walks,
// turning at walls, until the player is within 3 px horizontally, then plays animation
// $23, drops one child (type 4, animation $25) 17 px below itself at that animation's
// frame 6 and shows animation $24 from then on.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_8BA9_b14();

namespace {
// Entry labels of the two bodies, by selector.
constexpr uint16_t k8B58Labels[2] = {0x8B58, 0x8B6E};
constexpr uint16_t k8B73Labels[5] = {0x8B73, 0x8B7D, 0x8B92, 0x8BA5, 0x8BA8};

// The walker's frame from `at` on. $8B58: animation $23 skips the walk and reaches the turn
// with the carry of its comparison set (obj_dir reversed every such frame); otherwise the
// walk by obj_dir bit 0 (right with wall set 8, left at $8B6E with set 9). $8B73: carry set
// (blocked) turns obj_dir back. $8B7D: state 0 triggers when the player is less than 4 px
// away (state 1, animation $23); $8B92: state 1 drops the child at frame 6 of the
// animation and shows $24 ($8BA5: F835 with A); $8BA8: the RTS. X kept.
template <uint16_t kStart>
void walker_code(uint16_t at) {
    switch (at) {
    case 0x8B58: goto l_8B58;
    case 0x8B6E: goto l_8B6E;
    case 0x8B73: goto l_8B73;
    case 0x8B7D: goto l_8B7D;
    case 0x8B92: goto l_8B92;
    case 0x8BA5: goto l_8BA5;
    case 0x8BA8: goto l_8BA8;
    default: break;
    }
l_8B58:
    lda_absx(obj_anim);
    cmp_imm(0x23);
    if (beq()) goto l_8B73;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8B6E;
    ldy_imm(0x08);
    if (!jsr(0x8B68, func_F580)) return;
    jmp_label();
    goto l_8B73;
l_8B6E:
    ldy_imm(0x09);
    if (!jsr(0x8B70, func_F5C4)) return;
l_8B73:
    if (bcc()) goto l_8B7D;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_8B7D:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8B92;
    if (!jsr(0x8B84, func_F8C2)) return;
    cmp_imm(0x04);
    if (bcs()) goto l_8BA8;
    inc_absx(obj_flags);
    lda_imm(0x23);
    if (bne()) goto l_8BA5;  // always taken
l_8B92:
    lda_absx(obj_anim);
    cmp_imm(0x24);
    if (beq()) goto l_8BA8;
    lda_absx(obj_anim_frame);
    cmp_imm(0x06);
    if (bne()) goto l_8BA8;
    if (!jsr(0x8BA0, func_8BA9_b14)) return;
    lda_imm(0x24);
l_8BA5:
    if (!jsr(0x8BA5, func_F835)) return;
l_8BA8:
    return rts();
}
}  // namespace

// $8B58: walker step; the second body $8B73 enters the same code at the turn test.
BODY(func_8B58_b14_body) { walker_code<0x8B58>(label_of(k8B58Labels, 2, entry)); }
ENTRY(func_8B58_b14, func_8B58_b14_body, 0);
ENTRY(func_8B6E_b14, func_8B58_b14_body, 1);
BODY(func_8B73_b14_body) { walker_code<0x8B73>(label_of(k8B73Labels, 5, entry)); }
ENTRY(func_8B73_b14, func_8B73_b14_body, 0);
ENTRY(func_8B7D_b14, func_8B73_b14_body, 1);
ENTRY(func_8B92_b14, func_8B73_b14_body, 2);
ENTRY(func_8BA5_b14, func_8B73_b14_body, 3);
ENTRY(func_8BA8_b14, func_8B73_b14_body, 4);

// $8BA9: the drop: a child in the highest free slot of 31..16 (none: nothing) at the
// parent's x and y + $11 (8-bit), its direction copied, 1 hit point, animation $25, type
// 4, hit attributes $C0. $8BDD: the RTS. X kept; Y = the child's slot (15 when none).
BODY(func_8BA9_b14_body) {
    switch (entry) { case 1: goto l_8BDD; default: break; }
    if (!jsr(0x8BA9, func_FC53)) return;
    if (bcs()) goto l_8BDD;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    clc();
    adc_imm(0x11);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x25);
    if (!jsr(0x8BD0, func_F846)) return;
    lda_imm(0x04);
    sta_absy(obj_type);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
l_8BDD:
    return rts();
}
ENTRY(func_8BA9_b14, func_8BA9_b14_body, 0);
ENTRY(func_8BDD_b14, func_8BA9_b14_body, 1);
