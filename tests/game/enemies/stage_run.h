// Behaviour banks in a running stage: the small stage's cartridge with the real player, an
// ai_pointer_table giving each behaviour routine the object engine enters ("head") a type of
// its own, and a spawn list placing one object of each head type across the first screens.
// run() goes from power-on on the real scheduler through the front end, then the player
// walks right (jumping and shooting now and then) through the stage, and the run's dispatch
// misses, RAM samples and the types that ran are collected.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cartridge.h"

namespace stage_run {

struct Plan {
    std::vector<std::pair<uint8_t, uint16_t>> heads;  // (type, routine), in placement order
    std::map<uint8_t, uint16_t> children;             // types the behaviours give their children
    uint16_t other = 0x85C7;                          // every other type: a null handler
};

// The cartridge: stage 0 with the player's tables, the pointers of `plan` and a spawn list
// placing head i (kind i) on screen 1 + i / 18, column i % 18, 14 px apart, rows of y
// alternating between the air ($60) and just above the floor ($90). Kind i: on screen, type
// of head i, hit attribute 3, animation $30, 4 hit points, speed 1.00 px/frame.
CartridgeBuilder cart(const Plan& plan);

struct Result {
    std::vector<uint64_t> hashes;  // RAM at every 1,000th frame of the stage
    int stage_frames = 0;
    int total_frames = 0;
    int front_end_step = 0;                  // 0-3 the front end's steps, 4 the stage
    std::vector<std::string> bank28_misses;  // "$8xxx frame f", banks 28/29 mapped
    std::map<uint16_t, int> bank29_misses;   // $A000-$BFFF with bank 29 mapped: count
    std::vector<std::string> other_misses;   // "$xxxx bank b frame f"
    std::vector<uint16_t> other_miss_keys;   // the address of each of other_misses
    uint32_t lost_misses = 0;                // ring overruns within one frame
    std::set<uint8_t> types_run;             // types seen in use in slots 16-31
    // Per frame, as the frame callback finds the interrupted machine: a hash of RAM, the
    // registers and flags, and the clock's frame count, call count and cycle total.
    std::vector<uint64_t> frame_prints;
};

// Power-on to `stage_frames` frames of the stage (or 20,000 frames in all).
Result run(const CartridgeBuilder& cart, int stage_frames);

std::string hex4(unsigned v);

// Runs `heads` in groups, a stage each: group g holds heads [end of g-1, end of g) and its
// cartridge is cart_of(first, last). Each run is checked with gtest expectations: the stage
// reached and going on, no dispatch miss anywhere (but outside banks 28/29 at the keys of
// `allowed`: handlers the game's tables name where no routine is given), a second run from
// power-on alike. Returns the routines of the heads that never ran in an enemy slot.
std::vector<uint16_t> run_in_groups(const std::vector<std::pair<uint8_t, uint16_t>>& heads,
                                    const std::vector<int>& group_ends,
                                    const std::function<CartridgeBuilder(int, int)>& cart_of,
                                    int stage_frames, const std::set<uint16_t>& allowed = {});
// " $A123 x4 $B000 x1" (or " none").
std::string listed(const std::map<uint16_t, int>& misses);

}  // namespace stage_run
