// Walker with a 300-frame life (8 KB bank 29, $B156-$B18D): walks at 2 px/frame on the
// ground, falls off ledges and hands over to the turn-and-lifetime tail at $B18E.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B156: state 0 sets up (x speed $02:$00, lifetime $F0, reload mark 0, y speed reset) and
// goes on at $B173: fall step (probe sets 8/9); in the air the tail's count at $B198, on the
// ground a wall-checked step along obj_dir bit 0 (set 8 right, 9 left) into $B18E with C =
// blocked. X kept.
BODY(func_B156_b14_body) {
    switch (entry) { case 1: goto l_B173; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B173;
    sta_absx(obj_work_b);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_xspeed);
    inc_absx(obj_flags);
    lda_imm(0xF0);
    sta_absx(obj_work_a);
    if (!jsr(0xB170, func_F81B)) return;
l_B173:
    ldy_imm(0x08);
    if (!jsr(0xB175, func_F67C)) return;
    if (bcc()) return tail(func_B198_b14);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B189;
    ldy_imm(0x08);
    if (!jsr(0xB183, func_F580)) return;
    return jmp(func_B18E_b14);
l_B189:
    ldy_imm(0x09);
    if (!jsr(0xB18B, func_F5C4)) return;
    return tail(func_B18E_b14);  // runs on
}
ENTRY(func_B156_b14, func_B156_b14_body, 0);
ENTRY(func_B173_b14, func_B156_b14_body, 1);
