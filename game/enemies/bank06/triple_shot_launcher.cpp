// Triple-shot launcher (8 KB bank 6, run at $A4B3-$A5BA and $A5BC-$A624, state table
// $A4C6-$A4CD, per-shot tables $A625/$A628): three shots wait as type $00 objects tagged
// $10 until the launcher's animation releases them as type $C5; a countdown between
// volleys and a reverse that turns the launcher round and steps its state back.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kStateLo = 0xA4C6;  // handler low bytes by the state (four states)
constexpr uint16_t kStateHi = 0xA4CA;
constexpr uint16_t kShotWorkA = 0xA625;  // child obj_work_a by the shot index 0-2
constexpr uint16_t kShotWorkB = 0xA628;  // child obj_work_b by the shot index 0-2
constexpr uint8_t kShotTag = 0x10;       // obj_spawn_id of a waiting shot
constexpr uint8_t kReleasedType = 0xC5;
}  // namespace

// $A4B3: launcher, one frame: jumps to the handler of its state (obj_flags AND $0F) from
// the tables at $A4C6 (low) and $A4CA (high); the handler sees A = its high byte, Z = 0.
ROUTINE(func_84B3_b3) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    tay();
    lda_absy(kStateLo);
    sta_zp(tmp_00);
    lda_absy(kStateHi);
    sta_zp(tmp_01);
    return jmp_ind(0x0000);  // the state handlers lie in this bank; reaches: banks 6
}

// $A500: release step: with A = 3 (Z set by the compare) and bit 3 of obj_anim_timer set,
// every object of slots 31..16 tagged $10 becomes type $C5; then, on animation frame 5 with
// a running timer, the next state and animation $44. $A502: the same from the Z test
// (entered through the state dispatch Z is clear: no scan). $A50F: the scan's top with Y
// and A (the tag) as the caller leaves them; $A520: its next slot after a match. $A52C:
// the timer test alone. The scan stops once Y is below 16 taken as a signed compare, so
// an entry with Y in 0-15 (or Y = 0 at $A520, which wraps to $FF) ends it at once. X kept.
BODY(func_8500_b3_body) {
    switch (entry) {
    case 1: goto l_A502;
    case 2: goto l_A50F;
    case 3: goto l_A520;
    case 4: goto l_A52C;
    default: break;
    }
    cmp_imm(0x03);
l_A502:
    if (bne()) goto l_A525;
    lda_absx(obj_anim_timer);
    and_imm(0x08);
    if (beq()) goto l_A525;
    ldy_imm(0x1F);
    lda_imm(kShotTag);
l_A50F:
    cpy_imm(0x10);
    if (bmi()) goto l_A525;
    cmp_absy(obj_spawn_id);
    if (beq()) goto l_A51B;
    dey();
    if (bpl_back()) goto l_A50F;  // Y is 15 or more here: always taken
l_A51B:
    lda_imm(kReleasedType);
    sta_absy(obj_type);
l_A520:
    dey();
    lda_imm(kShotTag);
    if (bne_back()) goto l_A50F;
l_A525:
    lda_absx(obj_anim_frame);
    cmp_imm(0x05);
    if (bne()) return tail_addr(0xA539);
l_A52C:
    lda_absx(obj_anim_timer);
    if (beq()) return tail_addr(0xA539);
    inc_absx(obj_flags);
    lda_imm(0x44);
    if (!jsr(0xA536, func_F835)) return;
    return fall_into(0xA539);  // runs on into the RTS at $A539
}
ENTRY(func_8500_b3, func_8500_b3_body, 0);
ENTRY(func_8502_b3, func_8500_b3_body, 1);
ENTRY(func_850F_b3, func_8500_b3_body, 2);
ENTRY(func_8520_b3, func_8500_b3_body, 3);
ENTRY(func_852C_b3, func_8500_b3_body, 4);

// $A55A: volley countdown: with Z set on entry, animation $48 and obj_work_c - 1; then
// obj_work_b - 1, and at 0 the next state with obj_work_a = obj_work_b = $78. $A571:
// obj_work_b := A and return. X kept.
BODY(func_855A_b3_body) {
    switch (entry) {
    case 1: goto l_A571;
    default: break;
    }
    if (bne()) goto l_A564;
    lda_imm(0x48);
    if (!jsr(0xA55E, func_F835)) return;
    dec_absx(obj_work_c);
l_A564:
    dec_absx(obj_work_b);
    if (bne_back()) return tail_addr(0xA539);
    inc_absx(obj_flags);
    lda_imm(0x78);
    sta_absx(obj_work_a);
l_A571:
    sta_absx(obj_work_b);
    return rts();
}
ENTRY(func_855A_b3, func_855A_b3_body, 0);
ENTRY(func_8571_b3, func_855A_b3_body, 1);

// $A584: reverse: carry clear, nothing (a JMP to the RTS at $A5BB); carry set: obj_work_d
// bit 0 toggled, obj_dir XOR 3, sprite mirrored, animation $49, back two states and
// obj_work_c = 0. $A5B3: back one state and obj_work_c = 0. X kept.
BODY(func_8584_b3_body) {
    switch (entry) {
    case 1: goto l_A5B3;
    default: break;
    }
    if (bcs()) goto l_A589;
    return jmp_addr(0xA5BB);
l_A589:
    lda_absx(obj_work_d);
    eor_imm(0x01);
    sta_absx(obj_work_d);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
    lda_imm(0x49);
    if (!jsr(0xA5A3, func_F835)) return;
    dec_absx(obj_flags);
    dec_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_c);
    if (beq()) return tail_addr(0xA5BB);  // A = 0: always taken
l_A5B3:
    dec_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_c);
    return fall_into(0xA5BB);  // runs on into the RTS at $A5BB
}
ENTRY(func_8584_b3, func_8584_b3_body, 0);
ENTRY(func_85B3_b3, func_8584_b3_body, 1);

// $A5BC: spawn shots tmp_01 to 2, one per free slot of 31..16 (none free: return at once):
// facing and x as the launcher, y 14 above (no borrow into the screen byte), hit points,
// type and x speed fraction 0, speeds $04:$00 on both axes, animation $46 (in use, state
// 0), hit attributes $8B, tag $10, work bytes from $A625/$A628 by the shot index. The
// later entries start the same pass further on with the registers the caller leaves:
// $A5DA the y, $A5EE the y speed fraction (A), $A5F9 the child set-up, $A600 the hit
// attributes (A), $A605 the tag (A); each loops back to $A5BC while tmp_01 is below 3.
// X kept (through tmp_03), Y = the last child.
BODY(func_85BC_b3_body) {
    switch (entry) {
    case 1: goto l_A5DA;
    case 2: goto l_A5EE;
    case 3: goto l_A5F9;
    case 4: goto l_A600;
    case 5: goto l_A605;
    default: break;
    }
l_A5BC:
    if (!jsr(0xA5BC, func_FC53)) return;
    // The bytes to $A5DA hold a JMP to the shared RTS and a reload of the child slot
    if (bcc()) goto l_A5C4;
    return jmp_addr(0xA5BB);
l_A5C4:
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    ldy_zp(tmp_00);
l_A5DA:
    lda_absx(obj_y);
    sec();
    sbc_imm(0x0E);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_hp);
    sta_absy(obj_type);
    sta_absy(obj_xspeed_sub);
l_A5EE:
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    sta_absy(obj_yspeed);
l_A5F9:
    lda_imm(0x46);
    if (!jsr(0xA5FB, func_F846)) return;
    lda_imm(0x8B);
l_A600:
    sta_absy(obj_hit_attr);
    lda_imm(kShotTag);
l_A605:
    sta_absy(obj_spawn_id);
    stx_zp(tmp_03);
    ldx_zp(tmp_01);
    lda_absx(kShotWorkA);
    sta_absy(obj_work_a);
    lda_absx(kShotWorkB);
    sta_absy(obj_work_b);
    inx();
    stx_zp(tmp_01);
    cpx_imm(0x03);
    ldx_zp(tmp_03);  // the carry of the compare survives the reload
    if (bcs()) goto l_A624;
    jmp_label();
    goto l_A5BC;
l_A624:
    return rts();
}
ENTRY(func_85BC_b3, func_85BC_b3_body, 0);
ENTRY(func_85DA_b3, func_85BC_b3_body, 1);
ENTRY(func_85EE_b3, func_85BC_b3_body, 2);
ENTRY(func_85F9_b3, func_85BC_b3_body, 3);
ENTRY(func_8600_b3, func_85BC_b3_body, 4);
ENTRY(func_8605_b3, func_85BC_b3_body, 5);
