#include <gtest/gtest.h>

#include "nes/ppu.h"
#include "runtime/clock.h"
#include "tests/support/harness.h"

namespace {
struct ClockFixture : ::testing::Test {
    Machine m;
    int calls = 0;
    std::vector<int> depths;
    void SetUp() override {
        Machine::set_frame_callback([this] {
            calls += 1;
            depths.push_back(runtime_get_vblank_depth());
        });
        g_ppuctrl = 0x80;
        g_ppustatus = 0;
    }
    void TearDown() override { g_ppuctrl = 0; }
};
}  // namespace

TEST_F(ClockFixture, ZeroAndOneCycleCallsCountOne) {
    for (int n : {0, 1, 2}) maybe_trigger_vblank(n);
    EXPECT_EQ(g_clock.frame_cycles, 4);
    EXPECT_EQ(g_clock.instr_count, 3u);
}

TEST_F(ClockFixture, ThresholdFiresAndDropsTheExcess) {
    g_clock.frame_cycles = 29779;
    g_ppuscroll_x = 7;
    maybe_trigger_vblank(4);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(depths[0], 1);
    EXPECT_EQ(g_clock.frame_cycles, 0);
    EXPECT_EQ(g_clock.vblank_depth, 0);
    EXPECT_EQ(g_ppustatus & 0x80, 0x80);
    EXPECT_EQ(g_ppuscroll_x, 0);
}

TEST_F(ClockFixture, JustBelowThresholdDoesNothing) {
    g_clock.frame_cycles = 29778;
    maybe_trigger_vblank(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_clock.frame_cycles, 29780);
}

TEST_F(ClockFixture, NmiDisabledSetsStatusWithoutCallback) {
    g_ppuctrl = 0x00;
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_ppustatus & 0x80, 0x80);
    EXPECT_EQ(g_clock.frame_cycles, 0);
}

TEST_F(ClockFixture, VblankEffectsClearSplitAndHudCopies) {
    g_ppustatus = 0x40 | 0x1F;
    g_spr0_split_active = 1;
    g_spr0_reads_ctr_legacy = 3;
    g_ppuctrl = 0x80 | 0x38 | 0x03;
    g_ppuscroll_y_hud = 9;
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(g_ppustatus, 0x80 | 0x1F);
    EXPECT_EQ(g_spr0_split_active, 0);
    EXPECT_EQ(g_spr0_reads_ctr_legacy, 0);
    EXPECT_EQ(g_ppuscroll_y_hud, 0);
    EXPECT_EQ(g_ppuctrl_hud, 0x38);
}

TEST_F(ClockFixture, HeldBackInsideCallbackThenTakenAfterIt) {
    g_clock.vblank_depth = 1;
    g_clock.frame_cycles = 30000;
    maybe_trigger_vblank(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_clock.vblank_pending, 1);
    g_clock.vblank_depth = 0;  // the callback has returned
    maybe_trigger_vblank(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_clock.frame_cycles, 0);
}

TEST_F(ClockFixture, ForcedVblankNestsOneDeeperThenReturns) {
    for (int depth : {1, 2}) {
        depths.clear();
        g_clock.vblank_depth = depth;
        g_clock.frame_cycles = kForcedCycles - 1;
        maybe_trigger_vblank(1);
        ASSERT_EQ(depths.size(), 1u);
        EXPECT_EQ(depths[0], depth + 1);
        EXPECT_EQ(g_clock.vblank_depth, depth);
        EXPECT_EQ(g_clock.frame_cycles, 0);
        EXPECT_EQ(g_clock.vblank_pending, 0);
    }
    EXPECT_EQ(g_clock.forced_vblank_count, 2u);
}

TEST_F(ClockFixture, ForcedVblankWithNmiOffOnlyFlagsColumnUpdate) {
    g_ppuctrl = 0;
    g_clock.vblank_depth = 1;
    g_clock.frame_cycles = kForcedCycles;
    maybe_trigger_vblank(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_ram[0x1A], 1);
    EXPECT_EQ(g_clock.forced_nmi_off_count, 1u);
}

TEST_F(ClockFixture, PostNmiWindowSuppressesEveryVblank) {
    g_clock.vblank_depth = 2;
    runtime_begin_post_nmi();
    EXPECT_EQ(g_clock.vblank_depth, 3);
    g_clock.frame_cycles = 50000;
    for (int i = 0; i < 3; ++i) maybe_trigger_vblank(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g_clock.suppressed_vblank_count, 3u);
    EXPECT_EQ(g_clock.frame_cycles, 50006);
    runtime_end_post_nmi();
    EXPECT_EQ(g_clock.vblank_depth, 2);
}

TEST_F(ClockFixture, VblankFiringNeverGoesBelowZero) {
    runtime_set_vblank_firing(0);
    EXPECT_EQ(runtime_get_vblank_depth(), 0);
    runtime_set_vblank_firing(1);
    EXPECT_EQ(runtime_get_vblank_depth(), 1);
}

TEST_F(ClockFixture, PopCountersReturnAndClear) {
    maybe_trigger_vblank(3);
    maybe_trigger_vblank(4);
    EXPECT_EQ(runtime_pop_cycle_budget_used(), 7u);
    EXPECT_EQ(runtime_pop_instrs_ticked(), 2u);
    EXPECT_EQ(runtime_pop_cycle_budget_used(), 0u);
    g_clock.suppressed_vblank_count = 300;
    g_clock.forced_vblank_count = 2;
    g_clock.forced_nmi_off_count = 1;
    EXPECT_EQ(runtime_pop_forced_caps(), (1u << 24) | (255u << 16) | 2u);
    EXPECT_EQ(runtime_pop_forced_caps(), 0u);
}
