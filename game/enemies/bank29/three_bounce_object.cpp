// Three-bounce object (8 KB bank 29, $AAE0-$AB08 and $AB09-$AB4E): falls and bounces three
// times with the speeds of its table for each landing, rests 30 frames, then shows the
// explosion and becomes type $39.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_AB09_b14();
void func_AB39_b14();

namespace {
// Three landings: y speed fractions at +0, y wholes at +3, x fractions at +6, x wholes at +9.
constexpr uint16_t bounce_speed_tables = 0xAB4F;
constexpr uint8_t kLandings = 3;
constexpr uint8_t kRest = 0x1E;
constexpr uint8_t kFloorSet = 0x08;
constexpr uint8_t kExplosionAnim = 0x71;
constexpr uint8_t kRestedType = 0x39;
}  // namespace

// $AAE0: state 0 clears the landing count, sets the 30-frame rest and goes on. $AAF2: while
// bouncing (state bit 1 clear) one x step by the speed along obj_dir bit 0, no collision
// (right: JMP, left: runs on), then the landing step at $AB09. Resting ($AB3A): after the
// 30th frame animation $71, obj_work_a 0 and type $39. X kept.
BODY(func_AAE0_b14_body) {
    switch (entry) {
    case 1: goto l_AAF2;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_AAF2;
    sta_absx(obj_work_a);
    lda_imm(kRest);
    sta_absx(obj_work_b);
    inc_absx(obj_flags);
l_AAF2:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_AB3A;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AB06;
    if (!jsr(0xAB00, func_F71D)) return;
    return jmp(func_AB09_b14);
l_AB06:
    if (!jsr(0xAB06, func_F73B)) return;
    // $AB09-$AB39 hold the landing step, a routine of its own.
    return tail(func_AB09_b14);  // layout: 49 bytes, runs on into $AB09; its code up to $AB39
l_AB3A:
    dec_absx(obj_work_b);
    if (bne_back()) return tail(func_AB39_b14);
    lda_imm(kExplosionAnim);
    if (!jsr(0xAB41, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(kRestedType);
    sta_absx(obj_type);
    return rts();
}
ENTRY(func_AAE0_b14, func_AAE0_b14_body, 0);
ENTRY(func_AAF2_b14, func_AAE0_b14_body, 1);

// $AB09: fall step on floor set 8; a landing takes the speeds of landing obj_work_a from
// bounce_speed_tables, counts it, and the third takes the resting state. $AB39: returns.
// X kept.
BODY(func_AB09_b14_body) {
    switch (entry) {
    case 1: goto l_AB39;
    default: break;
    }
    ldy_imm(kFloorSet);
    if (!jsr(0xAB0B, func_F67C)) return;
    if (bcc()) goto l_AB39;
    lda_absx(obj_work_a);
    tay();
    lda_absy(bounce_speed_tables);
    sta_absx(obj_yspeed_sub);
    lda_absy(bounce_speed_tables + kLandings);
    sta_absx(obj_yspeed);
    lda_absy(bounce_speed_tables + 2 * kLandings);
    sta_absx(obj_xspeed_sub);
    lda_absy(bounce_speed_tables + 3 * kLandings);
    sta_absx(obj_xspeed);
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    cmp_imm(kLandings);
    if (bcc()) goto l_AB39;
    inc_absx(obj_flags);
l_AB39:
    return rts();
}
ENTRY(func_AB09_b14, func_AB09_b14_body, 0);
ENTRY(func_AB39_b14, func_AB09_b14_body, 1);
