// Patrolling launcher (8 KB bank 28, $9194-$92B5): patrols and turns at walls, launches a
// type-$75 child every 30 patrol frames while none of its tag is alive, and holds while the
// player is within $30 px.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_9286_b14();

// $9194: fall step (probe sets $1E/$1F). Animation $BC plays until it is back at its start
// (frame and timer 0); then the child count, and with no tagged child alive animation $BB
// (no restart) and a child in the highest free slot, and obj_work_a = 0 ($9203; $9208 the
// RTS). Otherwise the state's step: $9209 patrol (left move $921F) or the hold at $9256.
// $9224: on the walk's carry (blocked) turn; then ($922E) within $30 px of the player: the
// hold (obj_work_b = $3C, state 1, animation $C2); else ($9242) obj_hit_attr = $CA and the
// patrol count, whose 30th frame starts animation $BC. $9256: the hold: obj_hit_attr $CA
// with the player below or level ($925F), $DB above, stored at $9261; obj_work_b counts
// down, then ($926E) at $30 px or more: state 0, animation $BB, facing the player,
// obj_work_a = 0. $9285: the RTS.
BODY(func_9194_b14_body) {
    switch (entry) {
    case 1: goto l_9203;
    case 2: goto l_9208;
    case 3: goto l_9209;
    case 4: goto l_921F;
    case 5: goto l_9224;
    case 6: goto l_922E;
    case 7: goto l_9242;
    case 8: goto l_9256;
    case 9: goto l_925F;
    case 10: goto l_9261;
    case 11: goto l_926E;
    case 12: goto l_9285;
    default: break;
    }
    ldy_imm(0x1E);
    if (!jsr(0x9196, func_F67C)) return;
    lda_absx(obj_anim);
    cmp_imm(0xBC);
    if (bne()) goto l_9209;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_9208;
    if (!jsr(0x91A8, func_9286_b14)) return;
    lda_absx(obj_work_c);
    if (bne()) goto l_9209;
    dec_absx(obj_anim);
    if (!jsr(0x91B3, func_FC53)) return;
    if (bcs()) goto l_9203;
    // Carry clear from the search: the add of $E8 is y - $18.
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    adc_imm(0xE8);
    sta_absy(obj_y);
    lda_imm(0xBD);
    if (!jsr(0x91CE, func_F846)) return;
    lda_imm(0x75);
    sta_absy(obj_type);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x80);
    sta_absy(obj_spawn_id);
    lda_imm(0x00);
    sta_absy(obj_dir);
    sta_absy(obj_xspeed_sub);
    sta_absy(obj_xspeed);
    sta_absy(obj_yspeed_sub);
    sta_absy(obj_work_c);
    lda_imm(0xFE);
    sta_absy(obj_yspeed);
    lda_imm(0x08);
    sta_absy(obj_work_a);
    sta_absy(obj_work_b);
l_9203:
    lda_imm(0x00);
    sta_absx(obj_work_a);
l_9208:
    return rts();
l_9209:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9256;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_921F;
    ldy_imm(0x20);
    if (!jsr(0x9219, func_F580)) return;
    jmp_label();
    goto l_9224;
l_921F:
    ldy_imm(0x21);
    if (!jsr(0x9221, func_F5C4)) return;
l_9224:
    if (bcc()) goto l_922E;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_922E:
    if (!jsr(0x922E, func_F8C2)) return;
    cmp_imm(0x30);
    if (bcs()) goto l_9242;
    lda_imm(0x3C);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
    lda_imm(0xC2);
    return jmp(func_F835);
l_9242:
    lda_imm(0xCA);
    sta_absx(obj_hit_attr);
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(0x1E);
    if (bne()) goto l_9285;
    lda_imm(0xBC);
    return jmp(func_F835);
l_9256:
    if (!jsr(0x9256, func_F8B3)) return;
    if (bcs()) goto l_925F;
    lda_imm(0xDB);
    if (bne()) goto l_9261;
l_925F:
    lda_imm(0xCA);
l_9261:
    sta_absx(obj_hit_attr);
    lda_absx(obj_work_b);
    if (beq()) goto l_926E;
    dec_absx(obj_work_b);
    if (bne()) goto l_9285;
l_926E:
    if (!jsr(0x926E, func_F8C2)) return;
    cmp_imm(0x30);
    if (bcc()) goto l_9285;
    dec_absx(obj_flags);
    lda_imm(0xBB);
    if (!jsr(0x927A, func_F835)) return;
    if (!jsr(0x927D, func_F869)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
l_9285:
    return rts();
}
ENTRY(func_9194_b14, func_9194_b14_body, 0);
ENTRY(func_9203_b14, func_9194_b14_body, 1);
ENTRY(func_9208_b14, func_9194_b14_body, 2);
ENTRY(func_9209_b14, func_9194_b14_body, 3);
ENTRY(func_921F_b14, func_9194_b14_body, 4);
ENTRY(func_9224_b14, func_9194_b14_body, 5);
ENTRY(func_922E_b14, func_9194_b14_body, 6);
ENTRY(func_9242_b14, func_9194_b14_body, 7);
ENTRY(func_9256_b14, func_9194_b14_body, 8);
ENTRY(func_925F_b14, func_9194_b14_body, 9);
ENTRY(func_9261_b14, func_9194_b14_body, 10);
ENTRY(func_926E_b14, func_9194_b14_body, 11);
ENTRY(func_9285_b14, func_9194_b14_body, 12);

// $9286: child count: tmp_00 = the number of slots 31..16 in use with obj_spawn_id = tmp_01
// ($80); obj_work_c,X = $FF when any ($92A4), else 0. $9290 loops from the slot in Y,
// $9295 steps to the next slot (or ends), $92AA compares the tag of slot Y. The step back
// to $9290 leaves through the dispatcher, a transfer made by the caller's JSR site, so the
// 16 turns of the loop never nest host calls.
BODY(func_9286_b14_body) {
    switch (entry) {
    case 1: goto l_9290;
    case 2: goto l_9295;
    case 3: goto l_92A4;
    case 4: goto l_92AA;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_imm(0x80);
    sta_zp(tmp_01);
    ldy_imm(0x1F);
l_9290:
    lda_absy(obj_flags);
    if (bmi()) goto l_92AA;
l_9295:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) return tail_addr(0x9290);
    lda_zp(tmp_00);
    if (bne()) goto l_92A4;
    lda_imm(0x00);
    sta_absx(obj_work_c);
    return rts();
l_92A4:
    lda_imm(0xFF);
    sta_absx(obj_work_c);
    return rts();
l_92AA:
    lda_absy(obj_spawn_id);
    cmp_zp(tmp_01);
    if (bne_back()) goto l_9295;
    inc_zp(tmp_00);
    jmp_label();
    goto l_9295;
}
ENTRY(func_9286_b14, func_9286_b14_body, 0);
ENTRY(func_9290_b14, func_9286_b14_body, 1);
ENTRY(func_9295_b14, func_9286_b14_body, 2);
ENTRY(func_92A4_b14, func_9286_b14_body, 3);
ENTRY(func_92AA_b14, func_9286_b14_body, 4);
