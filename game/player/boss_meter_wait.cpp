// Waiting for the boss meter ($D929-$D990): the handler of player_state $0F, which lands the
// player, in stage 16 first draws a screen into the second name table, then fills
// boss_energy one unit every four frames and gives control back when it is full.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

// $D929: per-frame handler of player_state $0F (X = 0): vertical step; in the air nothing
// else. Landed: animation 1 (written directly) unless already set. $D942, after the landing:
// stage 16 draws screen $1A into name table 4 one step per frame first (started once, marked
// by menu_nt_hi = $26); then boss_energy $9C ends the state (player_state 0), else on every
// fourth frame boss_energy += 1 with sound $1C for every unit past $81. X = 0 on return.
BODY(func_D929_body) {
    switch (entry) {
    case 1: goto l_D942;
    default: break;
    }
    ldy_imm(0x00);
    if (!jsr(0xD92B, func_F67C)) return;
    if (bcc()) goto l_D97D;
    lda_imm(0x01);
    cmp_absx(obj_anim);
    if (beq()) goto l_D942;
    sta_absx(obj_anim);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
l_D942:
    ldy_zp(stage);
    cpy_imm(0x10);
    if (bne()) goto l_D973;
    lda_zp(menu_nt_hi);
    cmp_imm(0x26);
    if (beq()) goto l_D96F;
    lda_imm(0x26);
    sta_zp(menu_nt_hi);
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);
    sta_zp(screen_draw_done);
    sta_zp(block_index);
l_D95B:
    // One draw step; the stage's own bank holds the screen.
    sty_zp(prg_r7);
    if (!jsr(0xD95D, func_FF6B)) return;
    lda_imm(0x1A);
    if (!jsr(0xD962, func_E8B4)) return;
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0xD969, func_EF8C)) return;
    ldx_imm(0x00);
    return rts();
l_D96F:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_D95B;
l_D973:
    lda_zp(boss_energy);
    cmp_imm(0x9C);
    if (bne()) goto l_D97E;
    lda_imm(0x00);
    sta_zp(player_state);
l_D97D:
    return rts();
l_D97E:
    lda_zp(frame_counter);
    and_imm(0x03);
    if (bne_back()) goto l_D97D;
    inc_zp(boss_energy);
    lda_zp(boss_energy);
    cmp_imm(0x81);
    if (beq_back()) goto l_D97D;
    lda_imm(0x1C);
    return jmp(func_F89A);
}
ENTRY(func_D929, func_D929_body, 0);
ENTRY(func_D942, func_D929_body, 1);
