// Terrain-descending walker (8 KB bank 28, $90E2-$9164): walks and turns at walls; at
// terrain type $40 ahead it sinks through it at 1.5 px/frame until a solid floor.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $90E2: state 0 resets the y speed and becomes 1 ($90EF on). Animation $4E walks: fall
// step (landed into tmp_00 bit 7); landed or over terrain $40, the probe point on the
// walking side ($9107, left point $9116) of type $40 starts the descent ($911C), else the
// walk ($9142, left $9151; $9156 turns when the mover met a solid tile, tmp_10 bit 4).
// Any other animation descends ($912C): down by the y speed onto a floor, then state 0,
// facing the player, animation $4E. $9141 and $9164: RTS.
BODY(func_90E2_b14_body) {
    switch (entry) {
    case 1: goto l_90EF;
    case 2: goto l_9107;
    case 3: goto l_9116;
    case 4: goto l_911C;
    case 5: goto l_912C;
    case 6: goto l_9141;
    case 7: goto l_9142;
    case 8: goto l_9151;
    case 9: goto l_9156;
    case 10: goto l_9164;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_90EF;
    if (!jsr(0x90E9, func_F81B)) return;
    inc_absx(obj_flags);
l_90EF:
    lda_absx(obj_anim);
    cmp_imm(0x4E);
    if (bne()) goto l_912C;
    ldy_imm(0x08);
    if (!jsr(0x90F8, func_F67C)) return;
    ror_zp(tmp_00);
    lda_zp(probe_max_type);
    cmp_imm(0x40);
    if (beq()) goto l_9107;
    bit_zp(tmp_00);
    if (bpl()) goto l_9141;
l_9107:
    lda_absx(obj_dir);
    lsr_a();
    if (bcc()) goto l_9116;
    lda_zp(probe_types + 1);
    cmp_imm(0x40);
    if (beq()) goto l_911C;
    jmp_label();
    goto l_9142;
l_9116:
    lda_zp(probe_types);
    cmp_imm(0x40);
    if (bne()) goto l_9142;
l_911C:
    lda_imm(0x4F);
    if (!jsr(0x911E, func_F835)) return;
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_yspeed);
    return rts();
l_912C:
    ldy_imm(0x0C);
    if (!jsr(0x912E, func_F606)) return;
    if (bcc()) goto l_9141;
    dec_absx(obj_flags);
    if (!jsr(0x9136, func_F869)) return;
    if (!jsr(0x9139, func_F81B)) return;
    lda_imm(0x4E);
    if (!jsr(0x913E, func_F835)) return;
l_9141:
    return rts();
l_9142:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_9151;
    ldy_imm(0x08);
    if (!jsr(0x914B, func_F580)) return;
    jmp_label();
    goto l_9156;
l_9151:
    ldy_imm(0x09);
    if (!jsr(0x9153, func_F5C4)) return;
l_9156:
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_9164;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_9164:
    return rts();
}
ENTRY(func_90E2_b14, func_90E2_b14_body, 0);
ENTRY(func_90EF_b14, func_90E2_b14_body, 1);
ENTRY(func_9107_b14, func_90E2_b14_body, 2);
ENTRY(func_9116_b14, func_90E2_b14_body, 3);
ENTRY(func_911C_b14, func_90E2_b14_body, 4);
ENTRY(func_912C_b14, func_90E2_b14_body, 5);
ENTRY(func_9141_b14, func_90E2_b14_body, 6);
ENTRY(func_9142_b14, func_90E2_b14_body, 7);
ENTRY(func_9151_b14, func_90E2_b14_body, 8);
ENTRY(func_9156_b14, func_90E2_b14_body, 9);
ENTRY(func_9164_b14, func_90E2_b14_body, 10);
