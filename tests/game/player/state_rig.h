// Rig for the player-state handlers: the real movers and probes on a synthetic level
// (probe_level.h), the player in slot 0 standing on a floor, handlers called as the
// player's update calls them (X = 0).
#pragma once
#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"

namespace state_rig {

using namespace probe_level;

// Row set 0 (floor): x-8 and x+8 at y+16; set 1 (ceiling): the same at y-16. Column set 0
// (right wall): x+8 at y-8 and y+8; set 1 (left wall): x-8.
const Sets kPlayerSets{{{1, 0x10, 0xF8, 16}, {1, 0xF0, 0xF8, 16}},
                       {{1, 0x08, 0xF8, 16}, {1, 0xF8, 0xF8, 16}}};

// A floor of type $10 under x $60-$9F on line $70 (a player standing there has y $60).
inline Level floor_level() {
    Level l;
    for (int x = 0x60; x < 0xA0; x += 0x10) l.at(0, x, 0x70, 0x10);
    return l;
}

struct StateRig : Rig {
    explicit StateRig(const CartridgeBuilder& cart) : Rig(cart) {
        g_ram[stage] = 3;
        for (int s = 0; s < 32; ++s) g_ram[obj_flags + s] = 0;
        g_ram[obj_flags] = 0x80;
        g_ram[gravity] = 0x40;
        g_ram[gravity_delay] = 0;
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[sound_queue_write] = 0;
        g_ram[sound_queue_read] = 0;
        place(0, 0, 0x80, 0, 0x60);
        g_ram[obj_sprite_flags] = 0x90;
    }
    // One frame of a handler, entered as the update enters it; true when S came back.
    bool frame(RoutineFn fn) {
        g_cpu.X = 0;
        g_cpu.Y = 0;
        return jsr(0xC000, fn);
    }
    static bool sound_queued(uint8_t id) {
        for (int i = 0; i < 8; ++i)
            if (g_ram[sound_queue + i] == id) return true;
        return false;
    }
    static int sounds_queued(uint8_t id) {
        int n = 0;
        for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
        return n;
    }
};

// A cartridge with the level in the stage's data bank (stage 3) and the player's probe sets.
inline CartridgeBuilder state_cart(const Level& level = floor_level()) {
    return cart_with(level, kPlayerSets, 3);
}

}  // namespace state_rig
