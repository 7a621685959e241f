// Every behaviour of bank 29 in a running stage: the small stage's cartridge with the real
// player, one object type for each routine of bank 29 the object engine enters, and the
// types the behaviours give their children mapped to routines that move them. The heads run
// in groups, a stage each, placed side by side on the first screen: from power-on on the
// real scheduler the front end is passed, then the player walks right (jumping and shooting
// now and then) for 3,000 frames. Every head must run in an enemy slot; no dispatch miss may
// fall in $A000-$BFFF while bank 29 is mapped there; two runs from power-on give the same
// RAM at frames 1,000, 2,000 and 3,000 of the stage.
//
// The boss entrances (which hold the player in state 9 until the player's handler has filled
// the boss meter), the boss pair's head and the landing-and-departing object (which holds the
// player in state $0F, and after its departure raises bg_change and clears every enemy slot)
// end an encounter, so each runs in a stage of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/stage_run.h"
#include "tests/support/bank29_tables.h"

namespace {

using stage_run::hex4;

using bank29_tables::Head;
using bank29_tables::kHeads;
constexpr int kHeadCount = static_cast<int>(sizeof kHeads / sizeof kHeads[0]);

// Boss types the entrances turn into (ROM tables below), run as the bouncer and the jumper.
constexpr uint8_t kBossA = 0x9E, kBossB = 0x9F;

// The heads of one run: [first, last).
stage_run::Plan run_plan(int first, int last) {
    stage_run::Plan plan;
    for (int i = first; i < last; ++i) plan.heads.emplace_back(kHeads[i].type, kHeads[i].routine);
    // The children: the edge runner, the entrance's marker and the turret's shots run their
    // routines of this bank; the dropper's risers the ceiling riser; the debris parents the
    // debris burst; the dropped bombs the landing bomb; items from containers the item
    // behaviour; shots and pieces the signed-velocity projectile of bank 28 ($9409, freed on
    // contact or off the screen); leftovers ($19, $3A, $63, ...) the null handler.
    plan.children = {
        {0x31, 0xAC82}, {0x61, 0xB7C9}, {0x8F, 0xBB34}, {0x29, 0xA735}, {0x45, 0xA735},
        {0x39, 0xA960}, {0x56, 0xA960}, {0x2F, 0xA5FE}, {0x66, 0xBDF9}, {0x67, 0xBDF9},
        {0x68, 0xBDFD}, {0x69, 0xBDFD}, {0x0F, 0x9409}, {0x1B, 0x9409}, {0x1D, 0x9409},
        {0x26, 0x9409}, {0x36, 0x9409}, {0x3B, 0x9409}, {0x42, 0x9409}, {0x46, 0x9409},
        {0x54, 0x9409}, {0x55, 0x9409}, {0x8D, 0x9409}, {0x8E, 0x9409}, {kBossA, 0xBD65},
        {kBossB, 0xBD95},
    };
    plan.other = 0x85C7;
    return plan;
}

CartridgeBuilder run_cart(int first, int last) {
    CartridgeBuilder cart = stage_run::cart(run_plan(first, last));
    bank29_tables::put(cart, kBossA, kBossB);
    return cart;
}

constexpr int kStageFrames = 3000;
// Children and long-lived objects keep the enemy slots busy, so one stage holding every head
// leaves many placements unmade. The heads run in groups of seven, a stage each; each of the
// last four heads, which hold the player in an encounter, runs in a stage of its own.
constexpr int kGroupEnds[] = {7, 14, 21, 28, 35, 42, 43, 44, 45, kHeadCount};

TEST(Bank29StageRun, EveryBank29TypeInAStageRunsThreeThousandFramesWithoutAMissTwiceAlike) {
    std::vector<std::pair<uint8_t, uint16_t>> heads;
    for (const Head& h : kHeads) heads.emplace_back(h.type, h.routine);
    const std::vector<uint16_t> missing = stage_run::run_in_groups(
        heads, {std::begin(kGroupEnds), std::end(kGroupEnds)}, run_cart, kStageFrames);
    std::string listed;
    for (uint16_t a : missing) listed += " " + hex4(a);
    EXPECT_TRUE(missing.empty()) << "heads that never ran:" << listed;
}

}  // namespace
