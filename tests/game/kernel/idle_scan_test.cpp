// The scheduler's idle scan taken in whole passes: a run of the small stage from power-on,
// through the front end and into the stage with the player walking, jumping and shooting,
// leaves every frame exactly as the same run with every pass executed instruction by
// instruction: RAM, the registers and flags the frame callback interrupts, the clock's frame
// count, call count and cycle total.
#include <gtest/gtest.h>

#include "game/kernel/kernel.h"
#include "tests/game/enemies/stage_run.h"

namespace {

TEST(IdleScan, WholePassesLeaveEveryFrameAsThePlainScanDoes) {
    const CartridgeBuilder cart = stage_run::cart(stage_run::Plan{});
    const uint64_t skipped_before = scheduler_idle_passes_skipped();
    const stage_run::Result fast = stage_run::run(cart, 300);
    const uint64_t skipped = scheduler_idle_passes_skipped() - skipped_before;
    scheduler_set_idle_skip(false);
    const stage_run::Result plain = stage_run::run(cart, 300);
    scheduler_set_idle_skip(true);
    EXPECT_EQ(scheduler_idle_passes_skipped() - skipped_before, skipped) << "the plain run took a shortcut";

    ASSERT_EQ(fast.stage_frames, 300) << "the stage was not reached";
    EXPECT_GT(skipped, static_cast<uint64_t>(fast.total_frames)) << "the idle passes were not taken whole";
    ASSERT_EQ(fast.frame_prints.size(), plain.frame_prints.size());
    for (size_t f = 0; f < fast.frame_prints.size(); ++f)
        ASSERT_EQ(fast.frame_prints[f], plain.frame_prints[f]) << "frame " << f;
    EXPECT_EQ(fast.types_run, plain.types_run);
}

}  // namespace
