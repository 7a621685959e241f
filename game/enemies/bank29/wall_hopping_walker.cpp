// Wall-hopping walker (8 KB bank 29, $B4C4-$B4FF): falls and walks by its x speed into the
// wall-jump tail at $B500; a player shot that touches it is taken away and the walker turns
// into type $39 with animation $71.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $B4C4: fall step (probe sets $1A/$1B), landing rotated into tmp_0f bit 0; a shot hit
// (tmp_10 = the shot's slot) plays sound $18, frees the shot, sets animation $71,
// obj_work_a 0 and type $39. $B4EC: wall-checked step along obj_dir bit 0 (set $1C right,
// $1D left at $B4FB) into $B500 with tmp_10 = the probe's terrain bits. X kept.
BODY(func_B4C4_b14_body) {
    switch (entry) { case 1: goto l_B4EC; case 2: goto l_B4FB; default: break; }
    ldy_imm(0x1A);
    if (!jsr(0xB4C6, func_F67C)) return;
    rol_zp(tmp_0f);
    if (!jsr(0xB4CB, func_FB7B)) return;  // which player shot touches it
    if (bcs()) goto l_B4EC;
    lda_imm(0x18);
    if (!jsr(0xB4D2, func_F89A)) return;
    ldy_zp(tmp_10);
    lda_imm(0x00);
    sta_absy(obj_flags);
    lda_imm(0x71);
    if (!jsr(0xB4DE, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(0x39);
    sta_absx(obj_type);
    return rts();
l_B4EC:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_B4FB;
    ldy_imm(0x1C);
    if (!jsr(0xB4F5, func_F580)) return;
    return jmp(func_B500_b14);
l_B4FB:
    ldy_imm(0x1D);
    if (!jsr(0xB4FD, func_F5C4)) return;
    return tail(func_B500_b14);  // runs on
}
ENTRY(func_B4C4_b14, func_B4C4_b14_body, 0);
ENTRY(func_B4EC_b14, func_B4C4_b14_body, 1);
ENTRY(func_B4FB_b14, func_B4C4_b14_body, 2);
