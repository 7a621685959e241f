// States of the world cartridge taken on the real scheduler: a stage's walk from power-on
// through the front end and the stage's rooms into its boss room, with a look at the top of
// every frame, where the program takes its saves (before the game's NMI).
#pragma once

#include <functional>

#include "tests/support/cartridge.h"
#include "tests/support/world_walk.h"

namespace world_states {

// The walk at the top of a frame.
struct Frame {
    const world_walk::Walk& walk;
    int frames;        // frames since power-on
    int stage_frames;  // frames since the first life started (0 before)
    int boss_frames;   // frames in the boss room
};

// Walks stage `target_stage` (see world_walk) from power-on until `boss_room_frames` frames
// into its boss room, with a full life (the walk does not dodge), calling `at_top` at the
// top of each frame; false (with a line on standard error) when the walk did not reach the
// boss room cleanly, or `at_top` answered false.
bool walk_stage(const CartridgeBuilder& cart, int target_stage, int boss_room_frames,
                const std::function<bool(const Frame&)>& at_top);

}  // namespace world_states
