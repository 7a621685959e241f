// Every behaviour of bank 28 in a running stage: the small stage's cartridge with the real
// player, an ai_pointer_table giving each behaviour routine the object engine enters a type
// of its own, and a spawn list placing one object of each of those types across the first
// screens. From power-on on the real scheduler the front end is passed, then the player walks
// right (jumping and shooting now and then) for 3,000 frames. No dispatch miss may fall in
// bank 28; misses into bank 29's placeholders are counted apart. Two runs from power-on give
// the same RAM at frames 1,000, 2,000 and 3,000 of the stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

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
stage_run::Plan run_plan() {
    stage_run::Plan plan;
    plan.children = {
        {0x0A, 0x8E14}, {0x0B, 0x9409}, {0x0C, 0x9409}, {0x0F, 0x999B}, {0x13, 0x9409},
        {0x14, 0x8F8A}, {0x18, 0x9409}, {0x1B, 0x9409}, {0x24, 0x9409}, {0x2D, 0x9409},
        {0x60, 0x9409}, {0x62, 0x9409}, {0x75, 0x9409}, {0x8F, 0x9409},
    };
    plan.other = 0x85C7;
    for (int i = 0; i < kHeadCount; ++i) plan.heads.emplace_back(head_type(i), kHeads[i]);
    return plan;
}

constexpr int kStageFrames = 3000;

TEST(Bank28StageRun, EveryBank28TypeInAStageRunsThreeThousandFramesWithoutAMissTwiceAlike) {
    const CartridgeBuilder cart = stage_run::cart(run_plan());
    const stage_run::Result first = stage_run::run(cart, kStageFrames);
    ASSERT_EQ(first.stage_frames, kStageFrames) << "the stage was reached after " << first.total_frames
                                                << " frames, ran " << first.stage_frames
                                                << "; front-end step " << first.front_end_step;
    ASSERT_EQ(first.hashes.size(), 3u);
    EXPECT_NE(first.hashes[0], first.hashes[1]);  // the stage goes on between the samples
    EXPECT_NE(first.hashes[1], first.hashes[2]);
    EXPECT_EQ(first.lost_misses, 0u) << "more than 16 misses in one frame";
    std::string listed;
    for (const std::string& s : first.bank28_misses) listed += s + "\n";
    EXPECT_TRUE(first.bank28_misses.empty()) << first.bank28_misses.size() << " misses in bank 28:\n" << listed;
    EXPECT_TRUE(first.other_misses.empty()) << first.other_misses.size() << " other misses, first "
                                            << (first.other_misses.empty() ? "" : first.other_misses[0]);
    // Bank 29's routines belong elsewhere: their misses are counted, not failed on.
    const std::string b29 = stage_run::listed(first.bank29_misses);
    RecordProperty("bank29_misses", b29);
    std::printf("bank-29 placeholder misses:%s\n", b29.c_str());

    // Coverage: how many of the head types ran in an enemy slot.
    int covered = 0;
    std::string missing;
    for (int i = 0; i < kHeadCount; ++i) {
        if (first.types_run.count(head_type(i))) covered += 1;
        else missing += " " + hex4(kHeads[i]);
    }
    std::printf("head types run: %d of %d; not reached:%s\n", covered, kHeadCount, missing.c_str());
    EXPECT_GE(covered, kHeadCount * 2 / 3) << "not reached:" << missing;

    const stage_run::Result second = stage_run::run(cart, kStageFrames);
    EXPECT_EQ(second.total_frames, first.total_frames);
    EXPECT_EQ(second.hashes, first.hashes);
    EXPECT_EQ(second.types_run, first.types_run);
    EXPECT_EQ(second.bank29_misses, first.bank29_misses);
}

}  // namespace
