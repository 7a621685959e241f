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
// The object engine's weapon-hit entry in bank 28 ($8003): behaviours of other banks reach
// it through the dispatcher while bank 28 is at $8000.
constexpr uint16_t weapon_hit_entry = 0x8003;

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

// Movers without the background (X = slot; X and Y kept, no scratch bytes).
void func_F71D();  // x += x speed
void func_F73B();  // x -= x speed
void func_F759();  // y += y speed (magnitude), down
void func_F779();  // y -= y speed (magnitude), up
void func_F797();  // y by the signed y speed (up positive), then gravity
void func_F7A8();  // the falling half of $F797
void func_F7C8();  // the rising half of $F797
void func_F7E6();  // gravity step with the -7.0 fall limit
void func_F81B();  // landing reset: y speed $FF.C0 (player) or $FF.AB
// $FAE2: contact test of object X with the player, carry clear = contact; $FAF6 the box
// comparison alone.
void func_FAE2();
void func_FAF6();
// $FB7B: which player shot hits object X: carry clear on a hit, tmp_10 = the shot's slot.
void func_FB7B();

// Background probes of object X with probe set Y: tmp_10, probe_max_type, probe_types.
void func_E8D6();  // $E8D6: row probe
void func_E9E3();  // $E9E3: column probe
// $EB6D: clear removed_block_bits in stages 2 and 9.
void func_EB6D();

// Facing, distance and aim against the player (X = slot, kept).
void func_F869();  // obj_dir := 1 (player right) or 2; carry set for 2
void func_F883();  // sprite flip bit := bit 0 of obj_dir
void func_F8B3();  // A := |dy|, carry set when the player is below or level
void func_F8C2();  // A := low byte of |dx|, carry set when the player is right or level
void func_F8D9();  // A := sixteen-step direction to the player
void func_F954();  // turn obj_dir one sixteen-step toward the player
void func_FC63();  // aim: split the speed tmp_03:tmp_02 into x and y speeds
void func_FCEB();  // tmp_02 := tmp_00 / tmp_01, tmp_03 := remainder
void func_FD11();  // tmp_05:tmp_04 := tmp_01:tmp_00 * 256 / tmp_03:tmp_02

// Movement with background collision of object X, probe set Y; carry set when stopped.
void func_F580();  // $F580: move right (faces right), wall on the right
void func_F588();  // $F588: move right, facing kept
void func_F5C4();  // $F5C4: move left (faces left), wall on the left
void func_F5CC();  // $F5CC: move left, facing kept
void func_F606();  // $F606: move down onto a floor
void func_F642();  // $F642: move up under a ceiling
void func_F67C();  // $F67C: vertical step with gravity; floor Y, ceiling Y+1
void func_EE13();  // $EE13: push out up by tmp_11 AND $0F

// $EB0C-$EB23: the probe prologue as a segment of func_DBB3_body (the stage engine's body of
// the fixed-bank code around it enters it there).
void probe_prologue_segment(uint16_t at);

// Free-slot searches and the child set-up, which the stage hooks use too.
// $FC43: X := the highest free slot of 31..16, carry clear; none: carry set, X = 15.
void func_FC43();
// $FC53: the same search in Y, X kept.
void func_FC53();
// $F846: set up slot Y as a child of slot X with animation A.
void func_F846();
