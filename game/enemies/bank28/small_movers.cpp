// Small movers (8 KB bank 28, $8A79-$8AFA and $8BDE-$8BFC): the straight mover (moves
// sideways in state 0, a countdown to its own end in any later state), the out-and-back
// mover (flies obj_work_a frames, reverses, flies 20 frames back, then frees its slot) and
// the settling faller (falls onto a floor and becomes a type-0 leftover there).
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Entry labels of func_8AAC_b14_body, by selector.
constexpr uint16_t k8AACLabels[2] = {0x8AAC, 0x8AB7};
}  // namespace

// $8A79: straight mover. State 0: one x step without collision, right when obj_dir bit 0
// is set ($8A85: the branch on Z, set = left). Later states: obj_work_a -= 1, at 0 the slot
// is freed. The move at $8A80 is also the crawler's own routine func_8A80_b14. X kept.
BODY(func_8A79_b14_body) {
    switch (entry) { case 1: goto l_8A85; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8A8D;
    lda_absx(obj_dir);
    and_imm(0x01);
l_8A85:
    if (beq()) goto l_8A8A;
    return jmp(func_F71D);
l_8A8A:
    return jmp(func_F73B);
l_8A8D:
    dec_absx(obj_work_a);
    if (bne()) goto l_8A97;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_8A97:
    return rts();
}
ENTRY(func_8A79_b14, func_8A79_b14_body, 0);
ENTRY(func_8A85_b14, func_8A79_b14_body, 1);

// Out-and-back mover, one frame: $8A98 the horizontal step (obj_dir bits 0-1: bit 0 right,
// else left; none: no move); $8AAC the vertical step (bits 2-3: bit 3 up at $8AB7, else
// down); $8AC0 the end tests: off the screen vertically (obj_y_screen != 0) frees the slot;
// else obj_work_a -= 1, and at 0 state 0 turns back for 20 frames (both axes reversed, a
// mover without a vertical bit reversed sideways) while a later state frees the slot. The
// three entries run the same code from their own address on. X kept.
namespace {
template <uint16_t kStart>
void out_and_back_code(uint16_t at) {
    switch (at) {
    case 0x8A98: goto l_8A98;
    case 0x8AAC: goto l_8AAC;
    case 0x8AB7: goto l_8AB7;
    case 0x8AC0: goto l_8AC0;
    default: break;
    }
l_8A98:
    lda_absx(obj_dir);
    and_imm(0x03);
    if (beq()) goto l_8AAC;
    and_imm(0x01);
    if (beq()) goto l_8AA9;
    if (!jsr(0x8AA3, func_F71D)) return;
    jmp_label();
    goto l_8AAC;
l_8AA9:
    if (!jsr(0x8AA9, func_F73B)) return;
l_8AAC:
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq()) goto l_8AC0;
    and_imm(0x08);
    if (beq()) goto l_8ABD;
l_8AB7:
    if (!jsr(0x8AB7, func_F779)) return;
    jmp_label();
    goto l_8AC0;
l_8ABD:
    if (!jsr(0x8ABD, func_F759)) return;
l_8AC0:
    lda_absx(obj_y_screen);
    if (bne()) goto l_8AF5;
    dec_absx(obj_work_a);
    if (bne()) goto l_8AF4;
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8AF5;
    inc_absx(obj_flags);
    lda_imm(0x14);
    sta_absx(obj_work_a);
    lda_absx(obj_dir);
    and_imm(0x0C);
    if (beq()) goto l_8AEC;
    lda_absx(obj_dir);
    eor_imm(0x0C);
    sta_absx(obj_dir);
    and_imm(0x03);
    if (beq()) goto l_8AF4;
l_8AEC:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_8AF4:
    return rts();
l_8AF5:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
}
}  // namespace

ROUTINE(func_8A98_b14) { out_and_back_code<0x8A98>(0x8A98); }
BODY(func_8AAC_b14_body) { out_and_back_code<0x8AAC>(label_of(k8AACLabels, 2, entry)); }
ENTRY(func_8AAC_b14, func_8AAC_b14_body, 0);
ENTRY(func_8AB7_b14, func_8AAC_b14_body, 1);
ROUTINE(func_8AC0_b14) { out_and_back_code<0x8AC0>(0x8AC0); }

// $8BDE: settling faller. State 0 starts a slow fall (y speed $FF:$AB) and becomes state 1;
// $8BEB: the fall step with floor probe set 8; on landing it shows animation $71 and turns
// into type 0 (slot kept in use). X kept.
BODY(func_8BDE_b14_body) {
    switch (entry) { case 1: goto l_8BEB; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8BEB;
    if (!jsr(0x8BE5, func_F81B)) return;
    inc_absx(obj_flags);
l_8BEB:
    ldy_imm(0x08);
    if (!jsr(0x8BED, func_F67C)) return;
    if (bcc()) goto l_8BFC;
    lda_imm(0x71);
    if (!jsr(0x8BF4, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_type);
l_8BFC:
    return rts();
}
ENTRY(func_8BDE_b14, func_8BDE_b14_body, 0);
ENTRY(func_8BEB_b14, func_8BDE_b14_body, 1);
