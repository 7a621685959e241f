// Ambusher with a vertical phase (8 KB bank 29, $AD09-$ADC1): waits until the player is
// within 40 px, then toggles its hidden bit, jumps sideways by ambush_jump_offsets ($ADD5)
// and turns to the player; flies on without collision, and once, 80 px or more from the
// player, hovers 48 frames up and down before it drops a child and flies on for good. The
// distance test ($AD65), the hover timer ($ADC2) and the drop ($ADD9) are the swooper
// tails it runs on into.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Two 16-bit x offsets (low, high) by obj_dir AND 2, added to x at the ambush.
constexpr uint16_t ambush_jump_offsets = 0xADD5;

constexpr uint8_t kSpringDistance = 0x28;
constexpr uint8_t kReverseTime = 0x1E;
constexpr uint8_t kHoverTime = 0x30;
constexpr uint8_t kAnimTurn = 0x3A;
}  // namespace

// $AD09: state 0 waits for the player within $28 px, then state 1, obj_work_a = 30,
// obj_work_c = 48, hidden bit toggled, x += the jump offset, toward the player. $AD4B:
// state bit 1 clear flies along obj_dir bit 0 ($AD62 the left move) into $AD65; set
// ($AD9A) counts the hover down: at 0 back to flying, turned round, animation $3A and the
// drop ($ADD9); before that ($ADB2) up or down by obj_dir bit 0 ($ADBF down) into $ADC2.
// $AD4A: the RTS. X kept.
BODY(func_AD09_b14_body) {
    switch (entry) {
    case 1: goto l_AD4A;
    case 2: goto l_AD4B;
    case 3: goto l_AD62;
    case 4: goto l_AD9A;
    case 5: goto l_ADB2;
    case 6: goto l_ADBF;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_AD4B;
    if (!jsr(0xAD10, func_F8C2)) return;
    cmp_imm(kSpringDistance);
    if (bcs()) goto l_AD4A;
    inc_absx(obj_flags);
    lda_imm(kReverseTime);
    sta_absx(obj_work_a);
    lda_imm(kHoverTime);
    sta_absx(obj_work_c);
    lda_absx(obj_sprite_flags);
    eor_imm(0x04);
    sta_absx(obj_sprite_flags);
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(ambush_jump_offsets);
    sta_absx(obj_x);
    iny();
    lda_absx(obj_x_screen);
    adc_absy(ambush_jump_offsets);
    sta_absx(obj_x_screen);
    if (!jsr(0xAD46, func_F869)) return;
    return rts();
l_AD4A:
    return rts();
l_AD4B:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_AD9A;
    if (!jsr(0xAD52, func_F883)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AD62;
    if (!jsr(0xAD5C, func_F71D)) return;
    return jmp(func_AD65_b14);
l_AD62:
    if (!jsr(0xAD62, func_F73B)) return;
    return tail(func_AD65_b14);
    static_cast<void>(0);  // layout: 53 bytes: $AD65-$AD99 are the distance test's code
l_AD9A:
    dec_absx(obj_work_c);
    if (bne()) goto l_ADB2;
    dec_absx(obj_flags);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_imm(kAnimTurn);
    if (!jsr(0xADAC, func_F835)) return;
    return jmp(func_ADD9_b14);
l_ADB2:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_ADBF;
    if (!jsr(0xADB9, func_F779)) return;
    return jmp(func_ADC2_b14);
l_ADBF:
    if (!jsr(0xADBF, func_F759)) return;
    return tail(func_ADC2_b14);
}
ENTRY(func_AD09_b14, func_AD09_b14_body, 0);
ENTRY(func_AD4A_b14, func_AD09_b14_body, 1);
ENTRY(func_AD4B_b14, func_AD09_b14_body, 2);
ENTRY(func_AD62_b14, func_AD09_b14_body, 3);
ENTRY(func_AD9A_b14, func_AD09_b14_body, 4);
ENTRY(func_ADB2_b14, func_AD09_b14_body, 5);
ENTRY(func_ADBF_b14, func_AD09_b14_body, 6);
