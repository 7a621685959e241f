// Rig for object behaviour routines of banks 28 and 29, run as the game runs them.
//
// How to use it:
//   CartridgeBuilder cart = behaviour_rig::cart({{0x21, 0x8600}});  // type $21 -> $8600
//   cart.put(28, 0x8650, {...});        // tables behind the routine, at their addresses
//   behaviour_rig::Rig rig(cart);       // banks 28/29 mapped, S = kStackTop, free queue
//   rig.player(0x0080, 0x80);           // slot 0 in use at x $0080, y $80
//   rig.place(31, 0x21, 0x00A0, 0x60);  // an object as the spawner leaves it
//   g_ram[obj_work_a + 31] = 3;         // any other field: poke it by its ram.h name
//   ASSERT_TRUE(rig.frames(4));         // four object-engine passes, S balanced each
//   ASSERT_TRUE(rig.call(31, func_8600_b14));  // or one direct entry: X = 31, Y = type,
//   EXPECT_EQ(g_cpu.X, 31);                    // A = $76 and the engine's pushed return
//
// - Engine passes go through the real engine (JSR $8000 as the stage loop makes it), so the
//   behaviour is reached by call_by_address through ai_pointer_table and slots 16-31 then
//   get the engine's shot-hit and contact tests. The sprite renderer does not run: set
//   obj_sprite_flags bit 7 (on screen) and the animation fields yourself.
// - Dispatch misses (placeholders, untranslated code) log and return; misses() counts them
//   since the rig was made, missed() lists their addresses (oldest first, last 16).
// - Terrain: build a level with tests/game/objects/probe_level.h (Level, Sets) into the
//   cartridge, call put_stage_bank_table(cart, {}) and set g_ram[stage] to the level's bank.
//   Probe set records: rows {points - 1, dy, dx, x steps...}, columns {points - 1, dx, dy,
//   y steps...}; the fixed stage tables already hold the block bit masks at $EB82.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "runtime/dispatch.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace behaviour_rig {

constexpr uint8_t kStackTop = 0xBF;
constexpr uint16_t kEngineReturn = 0x8076;  // the address the engine pushes (RTS lands +1)

// Object-table fields in g_ram by their ram.h names (obj_flags, obj_x, ...) and slot. A test
// declares the pair once with the slot it mostly works on and names any other slot last:
//   constexpr behaviour_rig::SlotReader<kSlot> at;    at(obj_flags), at(obj_flags, 0)
//   constexpr behaviour_rig::SlotWriter<kSlot> set;   set(obj_dir, 2), set(obj_dir, 2, 0)
// Declared without a slot (SlotReader<> at) every call names its own.
constexpr int kNoSlot = -1;
template <int kDefaultSlot = kNoSlot>
struct SlotReader {
    uint8_t operator()(uint16_t field, int slot) const { return g_ram[field + slot]; }
    uint8_t operator()(uint16_t field) const
        requires(kDefaultSlot != kNoSlot)
    {
        return g_ram[field + kDefaultSlot];
    }
};
template <int kDefaultSlot = kNoSlot>
struct SlotWriter {
    void operator()(uint16_t field, uint8_t v, int slot) const { g_ram[field + slot] = v; }
    void operator()(uint16_t field, uint8_t v) const
        requires(kDefaultSlot != kNoSlot)
    {
        g_ram[field + kDefaultSlot] = v;
    }
};

// A cartridge with the fixed-bank stage tables (put_fixed_stage_tables) and the
// ai_pointer_table entries (bank 28, $83C7 + type low, $84C7 + type high) for the pairs
// (type, routine address) given.
CartridgeBuilder cart(std::initializer_list<std::pair<uint8_t, uint16_t>> pointers = {});
// One more ai_pointer_table entry.
void put_pointer(CartridgeBuilder& cart, uint8_t type, uint16_t addr);

class Rig {
public:
    explicit Rig(const CartridgeBuilder& cart);

    // Slot 0 in use (state 0 handler not run) at 16-bit x and y, player_state 0.
    void player(uint16_t x, uint8_t y);
    // An object as the enemy spawner leaves it: flags $80 (state 0), type, x_screen:x, y
    // (y_screen 0, subpixels 0), work bytes 0, y speed $FF:$AB, x speed 0, dir toward the
    // player (1 right, 2 left or level), sprite flags $80 (on screen), hit_attr 0, hp 1,
    // spawn id $FF, animation 0 with frame and timer 0.
    void place(int slot, uint8_t type, uint16_t x, uint8_t y);

    // One object-engine pass; true when it returned with S = kStackTop.
    bool pass();
    // n passes; stops at the first that does not return.
    bool frames(int n);
    // One direct behaviour entry as the engine makes it: X = slot, Y = obj_type of the slot,
    // A = $76, engine_slot = slot, gravity = $55 and the engine's return pushed. True when
    // the routine returned by one RTS (S back at its value before the call).
    bool call(int slot, RoutineFn fn);
    bool call_addr(int slot, uint16_t addr);

    uint32_t misses() const;              // dispatch misses since the rig was made
    std::vector<uint16_t> missed() const;  // their addresses, oldest first (last 16)

    Machine m;
};

// What one direct call left behind: all of RAM, the registers and flags, the clock's
// advance and the dispatch misses. Entry-table tests run an entry and its target on two
// fresh rigs and compare the two with expect_same_outcome.
struct CallOutcome {
    std::array<uint8_t, 0x800> ram;
    uint8_t a, x, y, s, c, z, n;
    uint64_t cycles, instrs;
    uint32_t misses;
    bool returned;
};
CallOutcome call_outcome(Rig& rig, int slot, RoutineFn fn);
// Same RAM, registers, flags and misses (the clock is the caller's to compare).
void expect_same_outcome(const CallOutcome& via, const CallOutcome& direct);

}  // namespace behaviour_rig
