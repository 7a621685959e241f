// A cartridge with the weapon fire tables and the weapon-use tables, and a machine with the
// player in slot 0, every other slot free and an empty sound queue, for the fire tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace weapon_fire_fixture {

constexpr int kFixedLow8k = 30;  // $C000-$DFFF
constexpr std::size_t kWeapons = 12;
constexpr uint16_t kStandIn = 0xC100;  // a stand-in fire routine, where a test wants one

constexpr uint16_t kFireLo = 0xD303;
constexpr uint16_t kFireHi = 0xD30F;
constexpr uint16_t kShotOffsets = 0xD31B;
constexpr uint16_t kSupportOffsets = 0xD31F;
constexpr uint16_t kShotAnims = 0xD323;
constexpr uint16_t kShotTypes = 0xD32F;
constexpr uint16_t kAlternateY = 0xD33B;
constexpr uint16_t kHighestSlots = 0xD33D;
constexpr uint16_t kFireSounds = 0xD349;
constexpr uint16_t kPoseShotAnims = 0xD293;
constexpr uint16_t kUnitsPerDrain = 0xDF1B;
constexpr uint16_t kUsesPerDrain = 0xDF27;

// The player: x $01:$F8, y $00:$90, animation 1, on screen.
constexpr uint8_t kPlayerAnim = 0x01;
constexpr uint8_t kPlayerX = 0xF8, kPlayerXScreen = 0x01;
constexpr uint8_t kPlayerY = 0x90, kPlayerYScreen = 0x00;

inline uint8_t shot_anim_of(int w) { return static_cast<uint8_t>(0x40 + w); }
inline uint8_t shot_type_of(int w) { return static_cast<uint8_t>(0x60 + w); }
inline uint8_t fire_sound_of(int w) { return static_cast<uint8_t>(0x20 + w); }
// Highest shot slot per weapon; 3 (three shots), 4 (pose shot) and up expect slot 1.
inline const std::vector<uint8_t> kHighest{3, 3, 2, 1, 1, 1, 1, 1, 1, 1, 5, 1};
// Fire routine per weapon.
inline const std::vector<uint16_t> kRoutines{0xD103, 0xD1FB, 0xD103, 0xD212, 0xD24D, 0xD29F,
                                             0xD2B4, 0xD1A6, 0xD2D3, 0xD103, 0xD103, 0xD103};
// Pose-shot animations for player_state 0-3; state 1 has none.
inline const std::vector<uint8_t> kPoseAnims{0x30, 0x00, 0x50, 0x60};

inline void put_fire_routines(CartridgeBuilder& cart, const std::vector<uint8_t>& lo,
                              const std::vector<uint8_t>& hi) {
    cart.put(kFixedLow8k, kFireLo, lo);
    cart.put(kFixedLow8k, kFireHi, hi);
}

inline CartridgeBuilder fire_cart() {
    CartridgeBuilder cart;
    std::vector<uint8_t> lo, hi, anims, types, sounds, ones(kWeapons, 1);
    for (std::size_t w = 0; w < kWeapons; ++w) {
        lo.push_back(static_cast<uint8_t>(kRoutines[w]));
        hi.push_back(static_cast<uint8_t>(kRoutines[w] >> 8));
        anims.push_back(shot_anim_of(static_cast<int>(w)));
        types.push_back(shot_type_of(static_cast<int>(w)));
        sounds.push_back(fire_sound_of(static_cast<int>(w)));
    }
    put_fire_routines(cart, lo, hi);
    cart.put(kFixedLow8k, kShotOffsets, {0x10, 0x00, 0xF0, 0xFF});     // +16 / -16
    cart.put(kFixedLow8k, kSupportOffsets, {0x20, 0x00, 0xE0, 0xFF});  // +32 / -32
    cart.put(kFixedLow8k, kShotAnims, anims);
    cart.put(kFixedLow8k, kShotTypes, types);
    cart.put(kFixedLow8k, kAlternateY, {0xFC, 0x05});  // -4 / +5
    cart.put(kFixedLow8k, kHighestSlots, kHighest);
    cart.put(kFixedLow8k, kFireSounds, sounds);
    cart.put(kFixedLow8k, kPoseShotAnims, kPoseAnims);
    // every use drains one unit
    cart.put(kFixedLow8k, kUnitsPerDrain, ones);
    cart.put(kFixedLow8k, kUsesPerDrain, ones);
    return cart;
}

struct FireRig {
    explicit FireRig(const CartridgeBuilder& cart = fire_cart()) : m(cart) {
        for (uint16_t a = 0x0300; a < 0x0600; ++a) g_ram[a] = 0;  // the object table
        g_ram[obj_flags] = 0x80;
        g_ram[obj_anim] = kPlayerAnim;
        g_ram[obj_sprite_flags] = 0xD0;
        g_ram[obj_x] = kPlayerX;
        g_ram[obj_x_screen] = kPlayerXScreen;
        g_ram[obj_y] = kPlayerY;
        g_ram[obj_y_screen] = kPlayerYScreen;
        g_ram[game_mode] = 1;
        g_ram[player_state] = 0;
        g_ram[joy1_held] = 0;
        g_ram[weapon] = 0;
        for (std::size_t w = 0; w < kWeapons; ++w) g_ram[weapon_energy + w] = 0x9C;
        g_ram[weapon_use_count] = 0;
        g_ram[shoot_timer] = 0;
        g_ram[shot_counter] = 0;
        g_ram[invuln_timer] = 0;
        for (uint16_t q = 0; q < 8; ++q) g_ram[sound_queue + q] = 0x88;
        g_ram[sound_queue_write] = 0;
        g_cpu.X = 0;
    }
    // A JSR to the routine; true when it came back with S balanced.
    bool call(RoutineFn fn) { return jsr(0xC000, fn); }

    Machine m;
};

}  // namespace weapon_fire_fixture
