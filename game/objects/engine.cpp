// The object engine at the start of 8 KB bank 28 (run at $8000): once per stage-loop pass
// it runs slots 1-31 in order, maps each object's behaviour bank at $A000 by its type,
// jumps to the behaviour through the type-indexed pointer tables with its own return
// address pushed, and then puts slots 16-31 through the shot-hit and contact tests.
// Objects held by a catching shot skip their behaviour and are only tested.
#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "runtime/kit.h"

namespace {
// Behaviour routine addresses, indexed by obj_type: low bytes and high bytes (bank 28).
constexpr uint16_t ai_pointer_lo = 0x83C7;
constexpr uint16_t ai_pointer_hi = 0x84C7;
// The hold marker of shot slot s (1-3) is the byte at hold_markers + s.
constexpr uint16_t hold_markers = shot_hold_slots - 1;

constexpr uint8_t kPassGravity = 0x55;
constexpr uint8_t kDefaultBank = 29;     // types $00-$9F
constexpr uint8_t kHighTypeBank = 18;     // types $E0-$FF
constexpr uint16_t kBehaviourJmp = 0x8074;  // JMP ($0000); $8076 is pushed before it

}  // namespace

// $8000-$800B: the bank's jump table.
ROUTINE(func_8000_b14) {
    return jmp(func_800C_b14);
}
ROUTINE(func_8003_b14) {
    return jmp(func_8109_b14);
}
ROUTINE(func_8006_b14) {
    return jmp(func_82B8_b14);
}
ROUTINE(func_8009_b14) {
    return jmp(func_8097_b14);
}

// $800C: one engine pass. The loop counter lives in engine_slot, reloaded into X after
// every object, since behaviours may use every register. Returns with X = 32 and the last
// behaviour bank still mapped at $A000.
BODY(func_800C_b14_body) {
    switch (entry) {
    case 1: goto l_8014;
    case 2: goto l_8096;
    case 3: goto l_8012;
    case 4: goto l_808D;
    case 5: goto l_807B;
    case 0x8077: goto l_8077;
    case 0x808B: goto l_808B;
    default: break;
    }
    lda_imm(kPassGravity);
    sta_zp(gravity);
    ldx_imm(0x01);
l_8012:
    stx_zp(engine_slot);
l_8014:
    // Held by a catching shot? Marker of shot slot 1, then of shot slot 2.
    ldy_imm(0x01);
    cpx_zp(shot_hold_slots);
    if (beq()) goto l_801F;
    iny();
    cpx_zp(shot_hold_slots + 1);
    if (bne()) goto l_8037;
l_801F:
    // Held: clear the marker; if a shot is still on the object, that shot's marker holds
    // it for another frame and its animation stands still. No behaviour this frame.
    lda_imm(0x00);
    sta_absy(hold_markers);
    if (!jsr(0x8024, func_FB7B)) return;
    if (bcs()) goto l_8083;
    ldy_zp(tmp_10);
    txa();
    sta_absy(hold_markers);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    jmp_label();
    goto l_8083;
l_8037:
    lda_absx(obj_flags);
    if (bpl()) goto l_808B;
    // Behaviour bank: 29 below $A0, (type >> 4) - 6 for $A0-$DF, 18 from $E0.
    ldy_imm(kDefaultBank);
    lda_absx(obj_type);
    cmp_imm(0xE0);
    if (bcc()) goto l_8049;
    ldy_imm(kHighTypeBank);
    if (bne()) goto l_8054;
l_8049:
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    cmp_imm(0x0A);
    if (bcc()) goto l_8054;
    sbc_imm(0x06);
    tay();
l_8054:
    cpy_zp(prg_r7);
    if (beq()) goto l_8061;
    sty_zp(prg_r7);
    txa();
    pha();
    if (!jsr(0x805C, func_FF6B)) return;
    pla();
    tax();
l_8061:
    // Dispatch with X = slot, Y = type, A = $76 and tmp_00/tmp_01 = the routine's address.
    ldy_absx(obj_type);
    lda_absy(ai_pointer_lo);
    sta_zp(tmp_00);
    lda_absy(ai_pointer_hi);
    sta_zp(tmp_01);
    {
        uint8_t s_before_push = g_cpu.S;
        lda_imm(0x80);
        pha();
        lda_imm(0x76);
        pha();
        if (!jmp_ind_call_miss_returns(kBehaviourJmp, tmp_00, s_before_push)) return;  // RTS resumes at $8077; reaches: banks 28 29 4 5 6 7 18
    }
l_8077:
    // $8077: the behaviour has returned with X = its slot.
    cpx_imm(kFirstEnemySlot);
    if (bcc()) goto l_808B;
l_807B:
    // Type 0 gets neither test; the type is the one the behaviour left.
    lda_absx(obj_type);
    if (beq()) goto l_808B;
    if (!jsr(0x8080, func_8102_b14)) return;
l_8083:
    lda_absx(obj_hit_attr);
    if (bpl()) goto l_808B;
    if (!jsr(0x8088, func_8097_b14)) return;
l_808B:
    inc_zp(engine_slot);
l_808D:
    ldx_zp(engine_slot);
    cpx_imm(kObjectSlots);
    if (beq()) goto l_8096;
    jmp_label();
    goto l_8014;
l_8096:
    return rts();
}
ENTRY(func_800C_b14, func_800C_b14_body, 0);
ENTRY(func_8014_b14, func_800C_b14_body, 1);
ENTRY(func_8012_b14, func_800C_b14_body, 3);
ENTRY(func_808D_b14, func_800C_b14_body, 4);
ENTRY(func_807B_b14, func_800C_b14_body, 5);

// $8096: the engine's final RTS, also the way out of the contact routine's early return.
ENTRY(func_8096_b14, func_800C_b14_body, 2);
RESUME(func_800C_b14_body, 0x8077);
RESUME(func_800C_b14_body, 0x808B);
