// Timed child chain with palette flash (8 KB bank 29, $A83F-$A8EB): every 11 frames a child
// of type $19 at the offsets of the current step, with sound $27 and the step's four colours
// in background palette 3; the fourth launch frees the object.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t chain_palette_table = 0xA8BC;  // four colours per step
constexpr uint16_t chain_y_offsets = 0xA8DC;      // by step
constexpr uint16_t chain_x_offsets = 0xA8E4;      // by step
constexpr uint16_t kFlashedColour = 0x0C;         // background palette 3, colour 0
constexpr uint8_t kPeriod = 0x0A;                 // frames counted between launches
constexpr uint8_t kLaunchSound = 0x27;
constexpr uint8_t kChildAnim = 0x71;
constexpr uint8_t kChildType = 0x19;
constexpr uint8_t kColours = 4;
constexpr uint8_t kStepsPerObject = 0x03;         // obj_work_c AND 3 back at 0 ends the object
}  // namespace

// $A83F: counts obj_work_b down; at 0 reloads it with 10 and, with a free slot, launches a
// child (sound $27, animation $71, type $19, harmless, obj_work_a 0, the object's screen
// byte; $A868 from that store, A = the screen byte, Y = the child) at y + chain_y_offsets[s]
// and x + chain_x_offsets[s] (8-bit adds; s = obj_work_c, held on the stack from $A87A to
// $A88E; $A885 from the x add, X = s), copies the four colours of step s into both palette
// copies ($A894: the copy loop, X = table index, Y = colour) and asks for the upload. The
// step that makes obj_work_c a multiple of 4 frees the slot. X kept.
BODY(func_A83F_b14_body) {
    switch (entry) {
    case 1: goto l_A868;
    case 2: goto l_A885;
    case 3: goto l_A894;
    default: break;
    }
    lda_absx(obj_work_b);
    if (bne()) goto l_A8B8;
    lda_imm(kPeriod);
    sta_absx(obj_work_b);
    if (!jsr(0xA849, func_FC53)) return;
    if (bcs()) goto l_A8BB;
    lda_imm(kLaunchSound);
    if (!jsr(0xA850, func_F89A)) return;
    lda_imm(kChildAnim);
    if (!jsr(0xA855, func_F846)) return;
    lda_imm(kChildType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    sta_absy(obj_work_a);
    lda_absx(obj_x_screen);
l_A868:
    sta_absy(obj_x_screen);
    stx_zp(tmp_00);
    lda_absx(obj_y);
    sta_zp(tmp_01);
    lda_absx(obj_x);
    sta_zp(tmp_02);
    lda_absx(obj_work_c);
    pha();
    tax();
    lda_zp(tmp_01);
    clc();
    adc_absx(chain_y_offsets);
    sta_absy(obj_y);
l_A885:
    lda_zp(tmp_02);
    clc();
    adc_absx(chain_x_offsets);
    sta_absy(obj_x);
    pla();
    asl_a();
    asl_a();
    tax();
    ldy_imm(0x00);
l_A894:
    lda_absx(chain_palette_table);
    sta_absy(palette_buffer + kFlashedColour);
    sta_absy(palette_base + kFlashedColour);
    inx();
    iny();
    cpy_imm(kColours);
    if (bne_back()) goto l_A894;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_zp(tmp_00);
    inc_absx(obj_work_c);
    lda_absx(obj_work_c);
    and_imm(kStepsPerObject);
    if (bne()) goto l_A8BB;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A8B8:
    dec_absx(obj_work_b);
l_A8BB:
    return rts();
}
ENTRY(func_A83F_b14, func_A83F_b14_body, 0);
ENTRY(func_A868_b14, func_A83F_b14_body, 1);
ENTRY(func_A885_b14, func_A83F_b14_body, 2);
ENTRY(func_A894_b14, func_A83F_b14_body, 3);
