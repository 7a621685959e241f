#include <gtest/gtest.h>

#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {
int g_steps;

void yields_twice() {
    ENTER_ROUTINE();
    g_steps += 1;
    coroutine_yield();
    g_steps += 1;
    coroutine_yield();
    g_steps += 1;
}

void restarts_scheduler() {
    ENTER_ROUTINE();
    g_steps += 1;
    coroutine_scheduler_setjmp();  // the task jumped back into the scheduler loop
    g_steps += 100;                // never reached
}

// Writes every 64th byte of a 48 KB buffer on its fiber's stack, then waits a frame.
constexpr size_t kDeepBuffer = 48 * 1024;
void deep_task() {
    ENTER_ROUTINE();
    volatile uint8_t buffer[kDeepBuffer];
    for (size_t i = 0; i < kDeepBuffer; i += 64) buffer[i] = 1;
    coroutine_yield();
    g_steps += buffer[0];
}

struct Fibers : ::testing::Test {
    Machine m;
    void SetUp() override {
        g_steps = 0;
        coroutine_scheduler_setjmp();  // host side: marks the scheduler active
    }
};
}  // namespace

TEST_F(Fibers, StartYieldResumeEnd) {
    ScopedRoutine r(0xC8E0, kFixedBank, yields_twice, "yields_twice");
    g_cpu.S = 0xB0;
    coroutine_start(0, 0xC8E0);
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(coroutine_has_context(0), 1);
    EXPECT_EQ(coroutine_get_current_channel(), 0);

    g_cpu.S = 0xB4;  // the scheduler restores S and pulls X, Y and the return address
    testing::internal::CaptureStdout();
    coroutine_resume(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_steps, 2);

    g_cpu.S = 0xB2;  // two short of what the yield expects
    testing::internal::CaptureStdout();
    coroutine_resume(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[coroutine] YIELD S MISMATCH: before=$B4 after=$B2 expected=$B8 f=0\n");
    EXPECT_EQ(g_steps, 3);
    EXPECT_EQ(coroutine_has_context(0), 0);

    coroutine_resume(0);  // the task has ended: nothing runs
    EXPECT_EQ(g_steps, 3);
}

TEST_F(Fibers, BadChannelsAreReported) {
    int starts;
    coroutine_get_debug_counters(nullptr, nullptr, &starts, nullptr, nullptr);
    testing::internal::CaptureStderr();
    coroutine_start(4, 0xC8E0);
    coroutine_resume(-1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[coroutine] start: bad channel 4\n[coroutine] resume: bad channel -1\n");
    int starts_after;
    coroutine_get_debug_counters(nullptr, nullptr, &starts_after, nullptr, nullptr);
    EXPECT_EQ(starts_after, starts);
    EXPECT_EQ(coroutine_has_context(4), 0);
}

TEST_F(Fibers, StartingALiveChannelReplacesItsFiber) {
    ScopedRoutine r(0xC8E0, kFixedBank, yields_twice, "yields_twice");
    coroutine_start(1, 0xC8E0);
    coroutine_start(1, 0xC8E0);
    EXPECT_EQ(g_steps, 2);
    EXPECT_EQ(coroutine_has_context(1), 1);
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 4);
    coroutine_resume(1);
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 4);
    coroutine_resume(1);
    EXPECT_EQ(g_steps, 4);
    EXPECT_EQ(coroutine_has_context(1), 0);
}

TEST_F(Fibers, RestartFromInsideATaskFreesEveryFiber) {
    ScopedRoutine y(0xC8E0, kFixedBank, yields_twice, "yields_twice");
    ScopedRoutine r(0xC8F0, kFixedBank, restarts_scheduler, "restarts_scheduler");
    coroutine_start(2, 0xC8E0);
    ASSERT_EQ(coroutine_has_context(2), 1);
    g_clock.vblank_depth = 2;
    g_clock.vblank_pending = 1;
    coroutine_start(0, 0xC8F0);
    EXPECT_EQ(g_steps, 2);
    EXPECT_EQ(coroutine_restart_requested(), 1);
    EXPECT_EQ(coroutine_has_context(0), 1);  // abandoned, not yet freed

    coroutine_scheduler_setjmp();  // the loop head on the host side
    EXPECT_EQ(coroutine_restart_requested(), 0);
    EXPECT_EQ(coroutine_has_context(0), 0);
    EXPECT_EQ(coroutine_has_context(2), 0);
    EXPECT_EQ(coroutine_get_current_channel(), -1);
    EXPECT_EQ(g_clock.vblank_depth, 0);
    EXPECT_EQ(g_clock.vblank_pending, 0);

    int count, head;
    coroutine_get_sched_trace(&count, &head);
    const SchedTraceEntry& last = coroutine_get_sched_trace_buf()[(head + 63) % 64];
    EXPECT_EQ(last.address, 0xFEAA);
    EXPECT_EQ(last.event, 2);
}

TEST_F(Fibers, TraceRingOverwritesTheOldest) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 70; ++i) coroutine_resume(3);  // no fiber: nothing traced
    testing::internal::GetCapturedStderr();
    ScopedRoutine y(0xC8E0, kFixedBank, yields_twice, "yields_twice");
    int count0, head0;
    coroutine_get_sched_trace(&count0, &head0);
    for (int i = 0; i < 65; ++i) {
        g_frame_count = 1000 + i;
        coroutine_start(3, 0xC8E0);  // START and YIELD: two records each
    }
    int count, head;
    coroutine_get_sched_trace(&count, &head);
    EXPECT_EQ(count, 64);
    EXPECT_EQ(head, (head0 + 130) % 64);
    const SchedTraceEntry& newest = coroutine_get_sched_trace_buf()[(head + 63) % 64];
    EXPECT_EQ(newest.frame, 1064u);
    EXPECT_EQ(newest.event, 2);
}

namespace {
void returns_by_rts() {
    ENTER_ROUTINE();
    g_steps += 1;
    return rts();
}
void ends_the_task() {
    ENTER_ROUTINE();
    g_steps += 10;
}
}  // namespace

// After coroutine_drop_tasks a task without its fiber goes on from the return address the
// scheduler's RTS pulled, and after each RTS from the next one on the 6502 stack.
TEST_F(Fibers, ADroppedTaskGoesOnFromTheReturnAddressesOnItsStack) {
    ScopedRoutine first(0xC8F0, kFixedBank, returns_by_rts, "returns_by_rts");
    ScopedRoutine second(0xC900, kFixedBank, ends_the_task, "ends_the_task");
    coroutine_drop_tasks();
    coroutine_take_dropped_tasks();  // on the scheduler side: no fiber to leave
    EXPECT_EQ(coroutine_has_context(2), 0);
    // The yield's return address ($C8EF, pulled) and the caller's ($C8FF) above it.
    g_ram[0x1B1] = 0xEF;
    g_ram[0x1B2] = 0xC8;
    g_ram[0x1B3] = 0xFF;
    g_ram[0x1B4] = 0xC8;
    g_cpu.S = 0xB2;
    coroutine_resume(2);
    EXPECT_EQ(g_steps, 11);
    EXPECT_EQ(g_cpu.S, 0xB4);
    EXPECT_EQ(coroutine_has_context(2), 0) << "the task ended";
    // Resumed or started once, a channel is no longer taken for a dropped one.
    g_cpu.S = 0xB2;
    coroutine_resume(2);
    EXPECT_EQ(g_steps, 11);
    for (int ch : {0, 1, 3}) coroutine_start(ch, 0xC900);  // the other channels' marks taken
}

namespace {
// PLA, PLA, RTS: drops its caller's return address and returns to the caller's caller.
void returns_past_its_caller() {
    ENTER_ROUTINE();
    g_steps += 100;
    pla();
    pla();
    return rts();
}
}  // namespace

// A dropped task whose resumed code returns past its caller (the game's non-local returns)
// goes on after the JSR whose return address its RTS pulled last.
TEST_F(Fibers, ADroppedTaskGoesOnPastACallerItsCodeReturnsOver) {
    ScopedRoutine first(0xC8F0, kFixedBank, returns_past_its_caller, "returns_past_its_caller");
    ScopedRoutine skipped(0xC900, kFixedBank, returns_by_rts, "returns_by_rts");
    ScopedRoutine last(0xC930, kFixedBank, ends_the_task, "ends_the_task");
    ASSERT_EQ(runtime_find_resume(0xC930), nullptr);  // no game code is entered there
    coroutine_drop_tasks();
    coroutine_take_dropped_tasks();
    // The yield's return address ($C8EF), the caller's ($C8FF, dropped) and its caller's ($C92F).
    const uint8_t stack[6] = {0xEF, 0xC8, 0xFF, 0xC8, 0x2F, 0xC9};
    for (int i = 0; i < 6; ++i) g_ram[0x1B1 + i] = stack[i];
    g_cpu.S = 0xB2;
    coroutine_resume(1);
    EXPECT_EQ(g_steps, 110) << "the skipped caller's code ran";
    EXPECT_EQ(g_cpu.S, 0xB6);
    for (int ch : {0, 2, 3}) coroutine_start(ch, 0xC930);  // the other channels' marks taken
}

// With measuring on, the peak is how far a task's frames reached on its fiber, kept when the
// fiber is freed and not lowered by a shallower task; stacks made with it off are not counted.
TEST_F(Fibers, StackPeakIsHowFarATaskReachedOnItsFiber) {
    ScopedRoutine deep(0xC8E0, kFixedBank, deep_task, "deep_task");
    ScopedRoutine shallow(0xC8F0, kFixedBank, yields_twice, "yields_twice");
    coroutine_measure_stacks(true);
    EXPECT_EQ(coroutine_stack_peak(), 0u);
    coroutine_start(0, 0xC8E0);
    const size_t waiting = coroutine_stack_peak();
    EXPECT_GE(waiting, kDeepBuffer);
    EXPECT_LT(waiting, kDeepBuffer + 32 * 1024);
    EXPECT_EQ(coroutine_stack_in_use(), 0u) << "off the fiber nothing is in use";

    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 4);
    coroutine_resume(0);  // the task ends, its fiber is freed
    EXPECT_EQ(g_steps, 1);
    ASSERT_EQ(coroutine_has_context(0), 0);
    const size_t peak = coroutine_stack_peak();
    EXPECT_GE(peak, waiting);
    EXPECT_LT(peak, kDeepBuffer + 32 * 1024);
    coroutine_start(1, 0xC8F0);
    EXPECT_EQ(coroutine_stack_peak(), peak) << "a shallower task keeps the peak";

    coroutine_measure_stacks(false);
    EXPECT_EQ(coroutine_stack_peak(), 0u);
    coroutine_start(2, 0xC8E0);
    EXPECT_EQ(coroutine_stack_peak(), 0u);
    coroutine_start(1, 0xC8F0);  // the measured stack freed: still nothing counted
    EXPECT_EQ(coroutine_stack_peak(), 0u);
}
