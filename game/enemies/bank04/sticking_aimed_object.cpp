// Aimed object that sticks and changes type (8 KB bank 4, run at $A633-$A6E4): aimed at the
// player once at 4 px per frame from a point beside it (offset table at $A6E3 by obj_dir
// AND 1), it flies with floor, ceiling and wall probes; stopped, it plays $0C then $0D and
// 30 frames after the hit becomes type $48 with animation $59.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t aim_x_offset_table = 0xA6E3;  // by obj_dir AND 1

// Entry labels of func_8689_b2_body, by selector.
constexpr uint16_t k8689Labels[2] = {0xA689, 0xA6BD};

// The object's frame from `at` on. $A633: aim on state 0, then flight or (state bit 1) the
// stuck state at $A6BA. $A689: the vertical move's carry decides a hit; otherwise the
// horizontal move. $A6AF: the horizontal move's carry decides a hit. $A6BD: the stuck
// state from its compare with animation $0C, A as the caller leaves it.
template <uint16_t kStart>
void sticking_code(uint16_t at) {
    switch (at) {
    case 0xA633: goto l_A633;
    case 0xA689: goto l_A689;
    case 0xA6AF: goto l_A6AF;
    case 0xA6BD: goto l_A6BD;
    default: break;
    }
l_A633:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A66E;
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x04);
    sta_zp(tmp_03);
    lda_absx(obj_x);
    sta_absx(obj_work_b);
    lda_absx(obj_dir);
    and_imm(0x01);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(aim_x_offset_table);
    sta_absx(obj_x);
    if (!jsr(0xA65D, func_FC63)) return;
    lda_absx(obj_work_b);
    sta_absx(obj_x);
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
l_A66E:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A6BA;
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_A684;
    ldy_imm(0x13);
    if (!jsr(0xA67E, func_F642)) return;
    jmp_label();
    goto l_A689;
l_A684:
    ldy_imm(0x12);
    if (!jsr(0xA686, func_F606)) return;
l_A689:
    if (bcs()) goto l_A6B1;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A6A2;
    ldy_imm(0x1E);
    if (!jsr(0xA694, func_F580)) return;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    jmp_label();
    goto l_A6AF;
l_A6A2:
    ldy_imm(0x1F);
    if (!jsr(0xA6A4, func_F5C4)) return;
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_A6AF:
    if (bcc()) goto l_A6B9;
l_A6B1:
    lda_imm(0x0C);
    if (!jsr(0xA6B3, func_F835)) return;
    inc_absx(obj_flags);
l_A6B9:
    return rts();
l_A6BA:
    lda_absx(obj_anim);
l_A6BD:
    cmp_imm(0x0C);
    if (bne()) goto l_A6CE;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_A6CE;
    lda_imm(0x0D);
    if (!jsr(0xA6CB, func_F835)) return;
l_A6CE:
    dec_absx(obj_work_a);
    if (bne()) goto l_A6E2;
    lda_imm(0x59);
    if (!jsr(0xA6D5, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(0x48);
    sta_absx(obj_type);
l_A6E2:
    return rts();
}
}  // namespace

// $A633: sticking aimed object, one frame: on state 0 obj_work_a = $1E and the aim (4 px per
// frame from obj_x + the offset; obj_dir = the aim's direction bits). X kept.
ROUTINE(func_8633_b2) { sticking_code<0xA633>(0xA633); }
// $A689: carry set (floor or ceiling met): the hit; else the horizontal move (right: wall
// set $1E, sprite bit 6 cleared; left: $1F, bit 6 set) and its test. $A6BD: the stuck state
// from the compare of A with $0C: $0D once $0C has played, then type $48 with animation $59
// when obj_work_a runs out. X kept.
BODY(func_8689_b2_body) { sticking_code<0xA689>(label_of(k8689Labels, 2, entry)); }
ENTRY(func_8689_b2, func_8689_b2_body, 0);
ENTRY(func_86BD_b2, func_8689_b2_body, 1);
// $A6AF: carry set (wall met): animation $0C and the stuck state; else nothing. X kept.
ROUTINE(func_86AF_b2) { sticking_code<0xA6AF>(0xA6AF); }
