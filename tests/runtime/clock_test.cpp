#include <gtest/gtest.h>

#include <vector>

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

// The cycle total is kept as the cycles before the current frame plus the frame count. A
// seeded run of clock calls crossing frame ends, nested callbacks that run instructions of
// their own, forced vblanks, the post-NMI window, state writes of the debug server and pops
// must read the same total as a plain sum of every call's counted cycles.
TEST(ClockTotal, DerivedTotalEqualsThePlainSumOnASeededRun) {
    Machine m;
    uint32_t plain = 0;   // the straightforward count: one addition per call
    uint32_t instrs = 0;
    auto tick = [&](int n) {
        maybe_trigger_vblank(n);
        plain += static_cast<uint32_t>(n > 1 ? n : 1);
        instrs += 1;
    };
    uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0x7FFF);
    };
    int frames = 0;
    // The callback runs the NMI's instructions at depth 2, now and then long enough to force
    // a nested vblank, and now and then through the post-NMI window.
    Machine::set_frame_callback([&] {
        frames += 1;
        runtime_set_vblank_firing(1);
        const int len = next() % 8 == 0 ? 16000 : 300;
        for (int i = 0; i < len; ++i) tick(next() % 8 - 1);
        if (next() % 4 == 0) {
            runtime_begin_post_nmi();
            for (int i = 0; i < 50; ++i) tick(7);
            runtime_end_post_nmi();
        }
        runtime_set_vblank_firing(0);
    });
    g_ppuctrl = 0x80;
    for (int step = 0; step < 400000; ++step) {
        const int r = next();
        if (r % 5000 == 0) {  // the debug server restores a frame's count and depth
            int depth = 0;
            runtime_get_vblank_state(nullptr, &depth);
            runtime_set_vblank_state(next() % kFrameCycles, depth);  // moves the count, not the total
        } else if (r % 7001 == 0) {
            ASSERT_EQ(runtime_pop_cycle_budget_used(), plain);
            plain = 0;
        } else {
            tick(r % 9 - 1);
        }
        ASSERT_EQ(runtime_cycle_total(), plain) << "step " << step;
    }
    EXPECT_EQ(g_clock.instr_count, instrs);
    EXPECT_GT(frames, 30);
    EXPECT_GT(g_clock.forced_vblank_count, 0u);
    EXPECT_EQ(runtime_pop_cycle_budget_used(), plain);
    EXPECT_EQ(runtime_cycle_total(), 0u);
    g_ppuctrl = 0;
}

namespace {
int s_default_calls = 0;
std::vector<int> s_end_depths;
}  // namespace

// With no callback installed the clock calls the default one, which the host registers at
// start; setting null puts the default back; with neither a vblank passes without a call.
TEST_F(ClockFixture, WithoutAnInstalledCallbackTheDefaultRuns) {
    s_default_calls = 0;
    runtime_set_default_vblank_callback([] { s_default_calls += 1; });
    runtime_set_vblank_callback(nullptr);
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(s_default_calls, 1);
    EXPECT_EQ(calls, 0);

    runtime_set_default_vblank_callback(nullptr);
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(s_default_calls, 1);
    EXPECT_EQ(g_clock.vblank_depth, 0);
    EXPECT_EQ(g_clock.nmi_fire_count, 2u);
}

// The end-of-vblank step runs after a vblank that leaves the depth at 0, not after one held
// back while the callback still runs.
TEST_F(ClockFixture, EndHookRunsOnceTheDepthIsBackToZero) {
    s_end_depths.clear();
    runtime_set_vblank_end_hook([] { s_end_depths.push_back(runtime_get_vblank_depth()); });
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(s_end_depths, (std::vector<int>{0}));

    g_clock.vblank_depth = 1;  // inside a callback: the vblank is held back
    g_clock.frame_cycles = 29780;
    maybe_trigger_vblank(2);
    EXPECT_EQ(g_clock.vblank_pending, 1);
    EXPECT_EQ(s_end_depths.size(), 1u);
    g_clock.vblank_depth = 0;
    maybe_fire_pending_vblank();  // taken at depth 0: the step runs
    EXPECT_EQ(s_end_depths, (std::vector<int>{0, 0}));
    runtime_set_vblank_end_hook(nullptr);
}
