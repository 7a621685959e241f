// Every behaviour of bank 28 in a running stage: the small stage's cartridge with the real
// player, an ai_pointer_table giving each behaviour routine the object engine enters a type
// of its own, and the heads run in groups, a stage each, placed side by side on the first
// screen. From power-on on the real scheduler the front end is passed, then the player walks
// right (jumping and shooting now and then) for 3,000 frames. Every head must run in an
// enemy slot, no dispatch miss may happen, and two runs from power-on give the same RAM at
// frames 1,000, 2,000 and 3,000 of the stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/stage_run.h"

namespace {

using stage_run::hex4;

// The behaviour routines the object engine enters, one object type each (types below $A0,
// so bank 29 stays at $A000; none of them a type the behaviours give their children).
constexpr uint16_t kHeads[] = {
    0x85C7, 0x85C8, 0x85C9, 0x86A4, 0x871E, 0x8796, 0x87DD, 0x8888, 0x8947, 0x89C2, 0x8A79,
    0x8AAC, 0x8AFB, 0x8B1E, 0x8B58, 0x8B73, 0x8BDE, 0x8BFD, 0x8CD3, 0x8D03, 0x8DC8, 0x8DCB,
    0x8DFD, 0x8E14, 0x8F8A, 0x8FFC, 0x9096, 0x90E2, 0x9165, 0x9194, 0x92B6, 0x9409, 0x945F,
    0x952F, 0x95E4, 0x96C5, 0x9783, 0x9885, 0x98B3, 0x999B, 0x99C3, 0x9ABB, 0x9B44, 0x9C19,
    0x9C55, 0x9C56, 0x9D31, 0x9D84, 0x9DB3, 0x9DB4, 0x9F12, 0x9F49,
};
constexpr int kHeadCount = static_cast<int>(sizeof kHeads / sizeof kHeads[0]);

uint8_t head_type(int i) { return static_cast<uint8_t>(i < 48 ? 0x30 + i : 0x64 + (i - 48)); }

// The types the behaviours give their children, with a routine each: the shots and pieces
// move by the signed-velocity projectile ($9409, freed on contact or off the screen), the
// chain's successor runs the chain, the breaking-off flyer the pattern flyer; leftovers
// (types 0, $27, $81) and every other type the null handler.
stage_run::Plan run_plan(int first, int last) {
    stage_run::Plan plan;
    plan.children = {
        {0x0A, 0x8E14}, {0x0B, 0x9409}, {0x0C, 0x9409}, {0x0F, 0x999B}, {0x13, 0x9409},
        {0x14, 0x8F8A}, {0x18, 0x9409}, {0x1B, 0x9409}, {0x24, 0x9409}, {0x2D, 0x9409},
        {0x60, 0x9409}, {0x62, 0x9409}, {0x75, 0x9409}, {0x8F, 0x9409},
    };
    plan.other = 0x85C7;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(head_type(i), kHeads[i]);
    return plan;
}

constexpr int kStageFrames = 3000;
// Children and long-lived objects keep the enemy slots busy, so one stage holding every head
// leaves placements unmade: the heads run in groups of seven, a stage each.
const std::vector<int> kGroupEnds = {7, 14, 21, 28, 35, 42, 49, kHeadCount};

TEST(Bank28StageRun, EveryBank28TypeInAStageRunsThreeThousandFramesWithoutAMissTwiceAlike) {
    std::vector<std::pair<uint8_t, uint16_t>> heads;
    for (int i = 0; i < kHeadCount; ++i) heads.emplace_back(head_type(i), kHeads[i]);
    const std::vector<uint16_t> missing = stage_run::run_in_groups(
        heads, kGroupEnds, [](int first, int last) { return stage_run::cart(run_plan(first, last)); },
        kStageFrames);
    std::string listed;
    for (uint16_t a : missing) listed += " " + hex4(a);
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << listed;
}

}  // namespace
