// Entrance wait and the landing-and-departing object (8 KB bank 29, $A1E2-$A292): the
// 180-frame introduction that holds the player in state $0F with music $11, and an object
// that after it falls to line $9C, waits 255 frames, flies off and then empties slots 16-31.
#include "game/enemies/bank29/internal.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kHeldState = 0x0F;  // player_state while the introduction runs
constexpr uint8_t kIntroMusic = 0x11;
constexpr uint8_t kLandingLine = 0x9C;
constexpr uint16_t kEnemyFlags = obj_flags + 16;  // obj_flags of slots 16-31
}  // namespace

// $A1E2: landing-and-departing object. After the entrance wait (not over: the RTS $A1E1)
// the player is held in state $0F; state 0 falls without collision until below line $9C
// (timer held), is put back on $9C and, at animation frame 4, takes animation $88, state 1
// and ($A211) a count of $FF; $A216 the count (timer held) ends in animation $99 from the
// next frame with the y speed 0; $A230 the departure step; once bg_change is set the player
// is released and ($A23D: store A into obj_flags of slot 16+Y, Y down to 0) slots 31..16
// are emptied; $A243 the timer 0, RTS $A248. X kept.
BODY(func_A1E2_b14_body) {
    switch (entry) {
    case 1: goto l_A211;
    case 2: goto l_A216;
    case 3: goto l_A230;
    case 4: goto l_A23D;
    case 5: goto l_A243;
    case 6: goto l_A248;
    default: break;
    }
    if (!jsr(0xA1E2, func_A249_b14)) return;
    lda_absx(obj_work_d);
    if (beq_back()) return tail(func_A1E1_b14);
    lda_imm(kHeldState);
    sta_zp(player_state);
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A216;
    if (!jsr(0xA1F5, func_F797)) return;
    lda_imm(kLandingLine);
    cmp_absx(obj_y);
    if (bcs()) goto l_A243;
    sta_absx(obj_y);
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_A248;
    lda_imm(0x88);
    if (!jsr(0xA20B, func_F835)) return;
    inc_absx(obj_flags);
l_A211:
    lda_imm(0xFF);
    sta_absx(obj_work_a);
l_A216:
    lda_absx(obj_work_a);
    if (beq()) goto l_A230;
    dec_absx(obj_work_a);
    if (bne()) goto l_A243;
    lda_imm(0x99);
    sta_absx(obj_anim);
    inc_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_yspeed);
l_A230:
    if (!jsr(0xA230, func_A1A2_b14)) return;
    lda_zp(bg_change);
    if (beq()) goto l_A248;
    lda_imm(0x00);
    sta_zp(player_state);
    ldy_imm(0x0F);
l_A23D:
    sta_absy(kEnemyFlags);
    dey();
    if (bpl_back()) goto l_A23D;
l_A243:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_A248:
    return rts();
}
ENTRY(func_A1E2_b14, func_A1E2_b14_body, 0);
ENTRY(func_A211_b14, func_A1E2_b14_body, 1);
ENTRY(func_A216_b14, func_A1E2_b14_body, 2);
ENTRY(func_A230_b14, func_A1E2_b14_body, 3);
ENTRY(func_A23D_b14, func_A1E2_b14_body, 4);
ENTRY(func_A243_b14, func_A1E2_b14_body, 5);
ENTRY(func_A248_b14, func_A1E2_b14_body, 6);

// $A249: entrance wait. Over (obj_work_d set): RTS. The player in state 0 showing
// animation $13 delays it a frame; else state 0 becomes ($A259) $0F. $A25D: music $11,
// unless music_id holds it, with a count of $B4; $A26B the count; at 0 the player is
// released, obj_work_d + 1, sprite bit 2 cleared and music $0C for type $53, else ($A28A)
// stage + 1; $A28F requests the caller's A. RTS $A292. X and Y kept.
BODY(func_A249_b14_body) {
    switch (entry) {
    case 1: goto l_A259;
    case 2: goto l_A25D;
    case 3: goto l_A26B;
    case 4: goto l_A28A;
    case 5: goto l_A28F;
    case 6: goto l_A292;
    default: break;
    }
    lda_absx(obj_work_d);
    if (bne()) goto l_A292;
    lda_zp(player_state);
    if (bne()) goto l_A25D;
    lda_abs(obj_anim);  // the player's
    cmp_imm(0x13);
    if (beq()) goto l_A292;
l_A259:
    lda_imm(kHeldState);
    sta_zp(player_state);
l_A25D:
    lda_imm(kIntroMusic);
    cmp_zp(music_id);
    if (beq()) goto l_A26B;
    if (!jsr(0xA263, func_F898)) return;
    lda_imm(0xB4);
    sta_absx(obj_work_a);
l_A26B:
    dec_absx(obj_work_a);
    if (bne()) goto l_A292;
    lda_imm(0x00);
    sta_zp(player_state);
    inc_absx(obj_work_d);
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
    lda_absx(obj_type);
    cmp_imm(0x53);
    if (bne()) goto l_A28A;
    lda_imm(0x0C);
    if (bne()) goto l_A28F;
l_A28A:
    lda_zp(stage);
    clc();
    adc_imm(0x01);
l_A28F:
    if (!jsr(0xA28F, func_F898)) return;
l_A292:
    return rts();
}
ENTRY(func_A249_b14, func_A249_b14_body, 0);
ENTRY(func_A259_b14, func_A249_b14_body, 1);
ENTRY(func_A25D_b14, func_A249_b14_body, 2);
ENTRY(func_A26B_b14, func_A249_b14_body, 3);
ENTRY(func_A28A_b14, func_A249_b14_body, 4);
ENTRY(func_A28F_b14, func_A249_b14_body, 5);
ENTRY(func_A292_b14, func_A249_b14_body, 6);
