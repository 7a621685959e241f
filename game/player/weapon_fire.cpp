// Weapon fire and the common shot spawn ($D0DA-$D1A5): the B-press check of energy and a
// free shot slot, the jump to the weapon's fire routine, and the set-up of one shot object
// in the highest free slot the weapon allows.
#include "game/kernel/kernel.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Per weapon (index = weapon): fire routine address low / high byte.
constexpr uint16_t fire_routine_lo = 0xD303;
constexpr uint16_t fire_routine_hi = 0xD30F;
// Shot x offset from the player, (pixel, screen) pairs: +0 facing right, +2 facing left.
constexpr uint16_t shot_x_offset = 0xD31B;
// Per weapon: shot animation, shot object type, highest shot slot, fire sound.
constexpr uint16_t shot_anim = 0xD323;
constexpr uint16_t shot_type = 0xD32F;
constexpr uint16_t shot_highest_slot = 0xD33D;
constexpr uint16_t fire_sound = 0xD349;
}  // namespace

// $D0DA: fire the selected weapon (X = 0): nothing without energy units or a free shot slot;
// otherwise count the shot against the energy and jump to the weapon's fire routine with
// Y = weapon. $D0DC-$D0F9: later steps with the registers they name.
BODY(func_D0DA_body) {
    switch (entry) {
    case 1: goto l_D0DC;
    case 2: goto l_D0DF;
    case 3: goto l_D0E6;
    case 4: goto l_D0E7;
    case 5: goto l_D0F6;
    case 6: goto l_D0F9;
    default: break;
    }
    ldy_zp(weapon);
l_D0DC:
    lda_absy(weapon_energy);
l_D0DF:
    and_imm(0x1F);
    if (beq()) goto l_D0EF;
    lda_absy(shot_highest_slot);
l_D0E6:
    tay();
l_D0E7:
    lda_absy(obj_flags);
    if (bpl()) goto l_D0F0;
    dey();
    if (bne_back()) goto l_D0E7;
l_D0EF:
    return rts();
l_D0F0:
    lda_zp(weapon);
    tay();
    if (!jsr(0xD0F3, func_DECE)) return;
l_D0F6:
    lda_absy(fire_routine_lo);
l_D0F9:
    sta_zp(tmp_00);
    lda_absy(fire_routine_hi);
    sta_zp(tmp_01);
    return jmp_ind(tmp_00);  // the fire routines; reaches: func_D103 func_D1A6 func_D1FB func_D212
                             // func_D24D func_D29F func_D2B4 func_D2D3
}
ENTRY(func_D0DA, func_D0DA_body, 0);
ENTRY(func_D0DC, func_D0DA_body, 1);
ENTRY(func_D0DF, func_D0DA_body, 2);
ENTRY(func_D0E6, func_D0DA_body, 3);
ENTRY(func_D0E7, func_D0DA_body, 4);
ENTRY(func_D0F6, func_D0DA_body, 5);
ENTRY(func_D0F9, func_D0DA_body, 6);

// $D103: spawn one shot of the current weapon (X = 0): raise the shooting pose unless it is
// up, restart the pose animation (not in animations 5, $0E, $0F), shoot_timer = 16, then the
// highest free slot of the weapon's. Carry set, Y = the shot, X = 0; none free: carry clear.
// $D135: set up slot Y as a shot of the current weapon without testing it (carry set, X = 0).
// $D105-$D189: later steps with the registers they name.
BODY(func_D103_body) {
    switch (entry) {
    case 1: goto l_D105;
    case 2: goto l_D111;
    case 3: goto l_D121;
    case 4: goto l_D135;
    case 5: goto l_D13D;
    case 6: goto l_D155;
    case 7: goto l_D186;
    case 8: goto l_D189;
    default: break;
    }
    lda_zp(shoot_timer);
l_D105:
    if (bne()) goto l_D10A;
    if (!jsr(0xD107, func_D370)) return;
l_D10A:
    lda_abs(obj_anim);
    cmp_imm(0x05);
    if (beq()) goto l_D121;
l_D111:
    cmp_imm(0x0E);
    if (beq()) goto l_D121;
    cmp_imm(0x0F);
    if (beq()) goto l_D121;
    lda_imm(0x00);  // the pose animation restarts (the blink bit goes with the timer)
    sta_abs(obj_anim_frame);
    sta_abs(obj_anim_timer);
l_D121:
    lda_imm(0x10);
    sta_zp(shoot_timer);
    ldy_zp(weapon);
    lda_absy(shot_highest_slot);
    tay();
l_D12B:
    lda_absy(obj_flags);
    if (bpl()) goto l_D135;
    dey();
    if (bne_back()) goto l_D12B;
    clc();
    return rts();
l_D135:
    ldx_zp(weapon);
    lda_absx(fire_sound);
    if (!jsr(0xD13A, func_F89A)) return;
l_D13D:
    lda_imm(0x80);
    sta_absy(obj_flags);
    ldx_imm(0x90);
    lda_zp(game_mode);
    and_imm(0x01);
    if (beq()) goto l_D14C;
    ldx_imm(0xD0);  // facing right: horizontal flip
l_D14C:
    txa();
    sta_absy(obj_sprite_flags);
    lda_zp(game_mode);
    sta_absy(obj_dir);
l_D155:
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    lda_zp(game_mode);
    and_imm(0x02);  // Left and Right both held (mode 3) takes the left offset
    tax();
    lda_abs(obj_x);
    clc();
    adc_absx(shot_x_offset);
    sta_absy(obj_x);
    lda_abs(obj_x_screen);
    adc_absx(static_cast<uint16_t>(shot_x_offset + 1));
    sta_absy(obj_x_screen);
    lda_abs(obj_y);
    sta_absy(obj_y);
    lda_abs(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_absy(obj_hit_attr);
l_D186:
    sta_absy(obj_anim_frame);
l_D189:
    sta_absy(obj_anim_timer);
    sta_absy(obj_x_sub);
    sta_absy(obj_work_a);
    ldx_zp(weapon);
    lda_absx(shot_anim);
    sta_absy(obj_anim);
    lda_absx(shot_type);
    sta_absy(obj_type);
    inc_zp(shot_counter);
    ldx_imm(0x00);
    sec();
    return rts();
}
ENTRY(func_D103, func_D103_body, 0);
ENTRY(func_D105, func_D103_body, 1);
ENTRY(func_D111, func_D103_body, 2);
ENTRY(func_D121, func_D103_body, 3);
ENTRY(func_D135, func_D103_body, 4);
ENTRY(func_D13D, func_D103_body, 5);
ENTRY(func_D155, func_D103_body, 6);
ENTRY(func_D186, func_D103_body, 7);
ENTRY(func_D189, func_D103_body, 8);
