// Slot-31 launcher step (8 KB bank 18, $A9B5-$AB01): every 64 frames it reads the lower
// split's scroll and leaves a command for slot 30; while slot 30 is in use and visible it
// launches aimed objects, while slot 30 is free it lobs objects toward the player.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t launcher_wait_table = 0xADCE;    // by slot 30's obj_work_a (0-5)
constexpr uint16_t launcher_offset_table = 0xADD4;  // by slot 30's obj_work_a, 8-bit x add
constexpr int kPartner = 30;
constexpr uint8_t kLauncherSlot = 0x1F;
constexpr uint8_t kTickFrames = 0x40;
constexpr uint8_t kCommandLeft = 0x08;
constexpr uint8_t kMinDistance = 0x48;
constexpr uint8_t kLaunchWait = 0xB4;
constexpr uint8_t kLaunchAnim = 0x61;
constexpr uint8_t kLaunchType = 0xE4;
constexpr uint8_t kLaunchY = 0xA8;
constexpr uint8_t kLobAnim = 0x58;
constexpr uint8_t kLobType = 0xE6;
constexpr uint8_t kLobPositions = 6;
constexpr uint8_t kLobDivisor = 0x24;  // the distance covered in 36 frames
}  // namespace

// $A9B5: X = the launcher (slot 31). Every 64 frames the command cycle value (obj_work_a)
// steps; at 0 or 4 it is set from the 9-bit split position ($00C0 gives 0, $0140 keeps 4,
// others 4) and left as slot 30's command (obj_work_b) when slot 30 is free (the value then
// 8). Slot 30 in use and visible: after obj_work_c frames, with the player $48 px away or
// more, one object $E4 aimed at 1 px per frame and a wait of $B4. Slot 30 free: after
// obj_work_c frames, one object $E6 in slots 22-16 lobbed from the next of six offsets,
// reaching the player's distance in 36 frames; ends with X = 31.
ROUTINE(func_89B5_b9) {
    dec_absx(obj_work_b);
    if (bne()) goto l_AA02;
    lda_imm(kTickFrames);
    sta_absx(obj_work_b);
    lda_absx(obj_work_a);
    clc();
    adc_imm(0x01);
    and_imm(0x07);
    sta_absx(obj_work_a);
    if (beq()) goto l_A9E1;
    cmp_imm(0x04);
    if (bne()) goto l_AA02;
    lda_zp(split2_nametable);
    and_imm(0x01);
    if (beq()) goto l_A9DC;
    lda_zp(split2_scroll_x);
    cmp_imm(0x40);
    if (beq()) goto l_A9F2;
l_A9DC:
    lda_imm(0x00);
    sta_absx(obj_work_a);
l_A9E1:
    lda_zp(split2_nametable);
    and_imm(0x01);
    if (bne()) goto l_A9ED;
    lda_zp(split2_scroll_x);
    cmp_imm(0xC0);
    if (beq()) goto l_A9F2;
l_A9ED:
    lda_imm(0x04);
    sta_absx(obj_work_a);
l_A9F2:
    lda_abs(obj_flags + kPartner);
    if (bmi()) goto l_AA02;
    lda_absx(obj_work_a);
    sta_abs(obj_work_b + kPartner);
    lda_imm(kCommandLeft);
    sta_absx(obj_work_a);
l_AA02:
    lda_abs(obj_flags + kPartner);
    if (bpl()) goto l_AA7B;
    lda_abs(obj_sprite_flags + kPartner);
    and_imm(0x04);
    if (bne()) goto l_AA7A;
    lda_absx(obj_work_c);
    if (beq()) goto l_AA17;
    dec_absx(obj_work_c);
    return rts();
l_AA17:
    if (!jsr(0xAA17, func_F8C2)) return;
    cmp_imm(kMinDistance);
    if (bcc()) goto l_AA7A;
    if (!jsr(0xAA1E, func_FC53)) return;
    if (bcs()) goto l_AA7A;
    lda_imm(kLaunchWait);
    sta_absx(obj_work_c);
    lda_imm(kLaunchAnim);
    if (!jsr(0xAA2A, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen);
    lda_imm(kLaunchY);
    sta_absy(obj_y);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_imm(kLaunchType);
    sta_absy(obj_type);
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absy(obj_work_a);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xAA63, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    lda_imm(0x02);
    sta_absy(obj_work_b);
    sta_absy(obj_work_c);
    dec_absx(obj_work_c);
l_AA7A:
    return rts();
l_AA7B:
    lda_absx(obj_work_c);
    if (beq()) goto l_AA84;
    dec_absx(obj_work_c);
    return rts();
l_AA84:
    ldy_imm(0x16);
l_AA86:
    lda_absy(obj_flags);
    if (bpl()) goto l_AA91;
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_AA86;
    return rts();
l_AA91:
    lda_imm(kLobAnim);
    if (!jsr(0xAA93, func_F846)) return;
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    lda_imm(kLobType);
    sta_absy(obj_type);
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_absx(obj_y);
    clc();
    adc_imm(0x0C);
    sta_absy(obj_y);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen);
    sty_zp(tmp_0f);
    ldy_abs(obj_work_a + kPartner);
    lda_absy(launcher_wait_table);
    sta_absx(obj_work_c);
    lda_absy(launcher_offset_table);
    clc();
    adc_absx(obj_x);
    ldy_zp(tmp_0f);
    sta_absy(obj_x);
    ldx_zp(tmp_0f);
    if (!jsr(0xAAD1, func_F869)) return;
    if (!jsr(0xAAD4, func_F8C2)) return;
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
    sta_zp(tmp_02);
    lda_imm(kLobDivisor);
    sta_zp(tmp_03);
    if (!jsr(0xAAE3, func_FD11)) return;
    lda_zp(tmp_04);
    sta_absx(obj_xspeed_sub);
    lda_zp(tmp_05);
    sta_absx(obj_xspeed);
    ldx_imm(kLauncherSlot);
    inc_abs(obj_work_a + kPartner);
    lda_abs(obj_work_a + kPartner);
    cmp_imm(kLobPositions);
    if (bne()) goto l_AB01;
    lda_imm(0x00);
    sta_abs(obj_work_a + kPartner);
l_AB01:
    return rts();
}
