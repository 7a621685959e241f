// The world cartridge: the front-end cartridge (front end, real player) grown into a small
// game of three stages with their objects, bosses and music, for runs of the whole program
// from power-on. world_cartridge.md beside this file describes what it holds.
//
// Stages 0, 1 and 2 keep their level data in 8 KB banks 0, 1 and 2 (the stage number is the
// bank the stage engine maps; only $AA00-$BFFF of banks 1 and 2 is level data, their lower
// part keeps the sprite sets and the weapon window tables). Each stage has the same room
// plan, told apart by its layouts, palettes, placements and music:
// - room 0: screens 0-3, scrolls horizontally; room 1: screens 4-5, a horizontal link from
//   room 0; room 2: screen 6, reached downwards through the gap in screen 5's floor; room 3:
//   screen 7, the boss room, reached downwards through the gap in screen 6's floor;
// - restart points at screens 0, 4 and 7 (the boss room);
// - placements on screens 1-6 (objects of several behaviour banks) and the boss on screen 7.
// Every other stage number plays stage 0's level data.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace world_cartridge {

constexpr std::array<uint8_t, 3> kStages = {0, 1, 2};
constexpr int kStageCount = 3;

// Rooms and screens, alike in every stage.
constexpr int kRoom0LastScreen = 3;
constexpr int kRoom1FirstScreen = 4;
constexpr int kRoom1LastScreen = 5;
constexpr int kRoom2Screen = 6;
constexpr int kBossScreen = 7;
constexpr int kBossRoom = 3;

// One placement of a stage: where, and the object type it spawns.
struct Placement {
    uint8_t screen, x, y, type;
};
// Stage s's placements (index into kStages) in list order; the last one is the boss.
const std::vector<Placement>& placements(int stage_index);
// Music id each stage requests when it starts (its stage_music_table entry).
uint8_t stage_music(int stage);

// The cartridge.
CartridgeBuilder make();

}  // namespace world_cartridge
