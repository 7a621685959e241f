// Object table, free-slot searches and child set-up ($F846-$F868, $FC43-$FC55).
// The object table: host access to one slot, the two free-slot searches over the enemy
// half of the table (31 down to 16) and the child set-up that spawning code runs on the
// slot a search handed out. None of them uses a scratch byte.
#include "game/objects/internal.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"

ObjectSlot object_slot_get(int slot) {
    ObjectSlot s;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&s);
    for (int k = 0; k < kObjectAttributes; ++k)
        bytes[k] = g_ram[object_table + kObjectStride * k + (slot & (kObjectSlots - 1))];
    return s;
}

void object_slot_set(int slot, const ObjectSlot& s) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&s);
    for (int k = 0; k < kObjectAttributes; ++k)
        g_ram[object_table + kObjectStride * k + (slot & (kObjectSlots - 1))] = bytes[k];
}

// $FC43: X := 31, then down to 16 until a slot with obj_flags bit 7 clear; carry clear
// with X = that slot, or carry set with X = 15 when all sixteen are taken. Y kept.
BODY(func_FC43_body) {
    switch (entry) {
    case 2: goto l_FC45;
    case 1: goto l_FC4D;
    default: break;
    }
    ldx_imm(0x1F);
l_FC45:
    lda_absx(obj_flags);
    if (bpl()) goto l_FC51;
    dex();
    cpx_imm(0x0F);
l_FC4D:
    if (bne_back()) goto l_FC45;
    sec();
    return rts();
l_FC51:
    clc();
    return rts();
}
ENTRY(func_FC43, func_FC43_body, 0);
ENTRY(func_FC45, func_FC43_body, 2);
ENTRY(func_FC4D, func_FC43_body, 1);

// $FC53: the same search in Y; X kept. A = obj_flags of the last slot tested.
BODY(func_FC53_body) {
    switch (entry) {
    case 1: goto l_FC55;
    default: break;
    }
    ldy_imm(0x1F);
l_FC55:
    lda_absy(obj_flags);
    if (bpl()) goto l_FC61;
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_FC55;
    sec();
    return rts();
l_FC61:
    clc();
    return rts();
}
ENTRY(func_FC53, func_FC53_body, 0);
ENTRY(func_FC55, func_FC53_body, 1);

// $F846: slot Y becomes a child of slot X showing animation A: frame 0, on the visible
// screen, on screen and camera relative with the parent's flip bit, in use at state 0,
// its animation timer cleared but for the blink bit. Everything else is the caller's to
// write. Returns A = the child's obj_anim_timer; X, Y and the carry are kept.
BODY(func_F846_body) {
    switch (entry) {
    case 3: goto l_F858;
    case 1: goto l_F860;
    case 2: goto l_F868;
    default: break;
    }
    sta_absy(obj_anim);
    lda_imm(0x00);
    sta_absy(obj_anim_frame);
    sta_absy(obj_y_screen);
    lda_absx(obj_sprite_flags);
    and_imm(0x40);
    ora_imm(0x90);
l_F858:
    sta_absy(obj_sprite_flags);
    lda_imm(0x80);
    sta_absy(obj_flags);
l_F860:
    lda_absy(obj_anim_timer);
    and_imm(0x80);
    sta_absy(obj_anim_timer);
l_F868:
    return rts();
}
ENTRY(func_F846, func_F846_body, 0);
ENTRY(func_F858, func_F846_body, 3);

// $F860: the child set-up's last step alone: obj_anim_timer,Y keeps only its blink bit.
ENTRY(func_F860, func_F846_body, 1);

// $F868: the RTS that ends the child set-up.
ENTRY(func_F868, func_F846_body, 2);
