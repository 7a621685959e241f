// Test fixture for the player's vertical step and ground handlers: a level in a stage's data
// bank with a floor under the player, probe sets in the fixed bank (floor, ceiling, the
// water row and the two walls) and a rig that runs a routine with a JSR, X = 0. The object
// services, the sound queue and the pose routines the handlers call are the real ones.
#pragma once
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"

namespace ground_rig {

using namespace probe_level;

// Row set 0 (floor): x-8 and x+8 at y+16; set 1 (ceiling): the same at y-16; set 6 (water):
// x-8 and x+8 at y. Column set 0 (right wall): x+8 at y-8 and y+8; set 1 (left wall): x-8.
inline Sets ground_sets() {
    Sets s;
    s.rows = {{1, 0x10, 0xF8, 16}, {1, 0xF0, 0xF8, 16}, {0, 0, 0}, {0, 0, 0},
              {0, 0, 0},           {0, 0, 0},           {1, 0x00, 0xF8, 16}};
    s.columns = {{1, 0x08, 0xF8, 16}, {1, 0xF8, 0xF8, 16}};
    return s;
}

constexpr uint8_t kX = 0x88;       // the player's points are at x $80 and $90
constexpr uint8_t kFloorY = 0x60;  // standing on the floor metatiles at line $70

// A floor under the player, with extra terrain from the test.
inline Level floor_level() {
    Level level;
    level.at(0, 0x80, 0x70, 0x10).at(0, 0x90, 0x70, 0x10);
    return level;
}

struct GroundRig : Rig {
    explicit GroundRig(const Level& level) : GroundRig(level, CartridgeBuilder()) {}
    GroundRig(const Level& level, const CartridgeBuilder& base) : Rig(build(level, base)) {
        g_ram[stage] = 3;
        for (int s = 0; s < 32; ++s) g_ram[obj_flags + s] = 0;
        g_ram[obj_flags] = 0x80;
        g_ram[gravity] = 0x40;
        g_ram[gravity_delay] = 0;
        g_ram[water_flag] = 0;
        g_ram[jump_cut_lock] = 0;
        g_ram[player_state] = 0;
        g_ram[shoot_timer] = 0;
        g_ram[weapon] = 0;
        g_ram[joy1_held] = 0;
        g_ram[joy1_pressed] = 0;
        g_ram[joy2_held] = 0;
        g_ram[platform_slot] = 0;
        g_ram[sequence_flag] = 0;
        g_ram[obj_xspeed] = 1;
        g_ram[obj_xspeed_sub] = 0;
        g_ram[sound_queue_write] = 0;
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        stand();
    }
    static CartridgeBuilder build(const Level& level, CartridgeBuilder cart) {
        for (int b = 0; b < 30; ++b) cart.put(b, 0xA000, {static_cast<uint8_t>(b)});
        level.put(cart, 3);
        ground_sets().put(cart);
        cart.put(kFixedBank8k, 0xEB82, {1, 2, 4, 8, 16, 32, 64, 128});
        put_stage_bank_table(cart, {});
        return cart;
    }
    // On the floor, sinking a quarter line as a standing player does each frame.
    void stand() {
        place(0, 0, kX, 0, kFloorY);
        g_ram[obj_y_sub] = 0;
        speed(0xFF, 0xC0);
    }
    void speed(uint8_t whole, uint8_t sub) {
        g_ram[obj_yspeed] = whole;
        g_ram[obj_yspeed_sub] = sub;
    }
    uint16_t yspeed() const { return static_cast<uint16_t>(g_ram[obj_yspeed] << 8 | g_ram[obj_yspeed_sub]); }
    // One JSR to the routine with X = 0; true when it came back with S balanced.
    bool run(RoutineFn fn) {
        g_cpu.X = 0;
        g_cpu.S = kStackTop;
        return jsr(0xC000, fn);
    }
};

}  // namespace ground_rig
