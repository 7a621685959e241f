// Object services other subsystems call by name: the layout of the 32-slot object table
// ($0300-$05FF) with its host view, drawing the objects and setting an animation.
#pragma once
#include <cstdint>

#include "game/ram.h"

// ---- the object table ($0300-$05FF) --------------------------------------------------
// 24 byte arrays of 32 entries, one per attribute, back to back at a stride of $20:
// attribute k of slot s is the byte at object_table + $20 * k + s. Translated code reads
// and writes them through the bus by the obj_* names of game/ram.h; ObjectSlot is the
// host view of one slot (the byte of that slot in each array, in address order), for
// tools and tests.
constexpr int kObjectSlots = 32;
constexpr int kObjectAttributes = 24;
constexpr uint16_t kObjectStride = 0x20;
constexpr int kFirstEnemySlot = 16;  // slots 16-31: enemies, items, bosses, stage objects

struct ObjectSlot {
    uint8_t flags;         // bit 7 in use, bit 6 boss, bits 0-3 behaviour state
    uint8_t type;          // behaviour id
    uint8_t x_sub;         // x = x_screen:x:x_sub
    uint8_t x;
    uint8_t x_screen;
    uint8_t y_sub;         // y = y_screen:y:y_sub, y in $00-$EF, y_screen signed
    uint8_t y;
    uint8_t y_screen;
    uint8_t xspeed_sub;    // 8.8 magnitude
    uint8_t xspeed;
    uint8_t yspeed_sub;    // 8.8, magnitude or signed (positive = up)
    uint8_t yspeed;
    uint8_t hit_attr;      // bit 7 contact, 6 takes damage, 5 deflects, 0-4 box index
    uint8_t dir;           // 1 right, 2 left, 4 down, 8 up (or a 16-step heading)
    uint8_t spawn_id;      // placement-list entry, $FF none
    uint8_t hp;            // bits 0-4 hit points, 5-7 hit-flash timer
    uint8_t work_a;
    uint8_t work_b;
    uint8_t work_c;
    uint8_t work_d;
    uint8_t sprite_flags;  // bit 7 on screen, 6 flip, 5 behind, 4 camera relative, ...
    uint8_t anim_frame;
    uint8_t anim;
    uint8_t anim_timer;    // bits 0-6 frames shown, bit 7 blink
};
static_assert(sizeof(ObjectSlot) == kObjectAttributes, "one byte per attribute array");
static_assert(object_table + kObjectStride * (kObjectAttributes - 1) == obj_anim_timer,
              "the last attribute array ends the table");

// Host access to one slot in g_ram (no cycles, no bus side effects).
ObjectSlot object_slot_get(int slot);
void object_slot_set(int slot, const ObjectSlot& s);

// $F034: draw all objects into oam_buffer.
void func_F034();
// $F835: set an object's animation.
void func_F835();
