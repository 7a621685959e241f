/*
 * Exercises the shadow stack of routine names, which ENTER_ROUTINE fills and a return empties, and
 * the bail trace that records its top two names. The stack is shared by the whole process, so each
 * test pops as many names as it pushes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {
// inner notes what it sees while it is still nested, because by the time the test can check, both
// names are popped.
const char* g_seen_inner = nullptr;
int g_depth_inner = 0;
void inner() {
    ENTER_ROUTINE();
    g_depth_inner = g_trelk_stack_top;
    g_seen_inner = trelk_stack_name(1);
    return rts();
}
// The function's own name is what ENTER_ROUTINE pushes and the test compares, so renaming it means
// changing the expected strings. Back from inner, the depth must be 1 again.
void outer_a() {
    ENTER_ROUTINE();
    if (!jsr(0xC000, inner)) return;
    EXPECT_EQ(g_trelk_stack_top, 1);
    EXPECT_STREQ(g_last_trelk_func, "outer_a");
}
}  // namespace

TEST(ShadowStack, NestingAndReturn) {
    Machine m;
    g_cpu.S = 0xFF;
    m.call(outer_a);
    EXPECT_EQ(g_depth_inner, 2);
    EXPECT_STREQ(g_seen_inner, "outer_a");
    EXPECT_EQ(g_trelk_stack_top, 0);
    EXPECT_STREQ(g_last_trelk_func, "(none)");
}

TEST(ShadowStack, PopOnEmptyStack) {
    Machine m;
    trelk_stack_pop();
    EXPECT_EQ(g_trelk_stack_top, 0);
    EXPECT_STREQ(g_last_trelk_func, "(none)");
    // The form with an argument hands its value back unchanged, even when there is nothing to pop.
    EXPECT_EQ(trelk_stack_pop(7), 7);
}

TEST(ShadowStack, DeepNestingKeepsTheTrueDepth) {
    Machine m;
    static const char* names[20] = {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
                                    "f10", "f11", "f12", "f13", "f14", "f15", "f16", "f17", "f18", "f19"};
    for (const char* n : names) trelk_stack_push(n);
    EXPECT_EQ(g_trelk_stack_top, 16);
    EXPECT_STREQ(g_last_trelk_func, "f19");
    // The visible depth stops at 16, but all 20 pushes are counted. These four pops only undo f16
    // to f19, and the fifth is the first to lower the depth, to 15.
    for (int i = 0; i < 4; ++i) trelk_stack_pop();
    EXPECT_EQ(g_trelk_stack_top, 16);
    EXPECT_STREQ(g_last_trelk_func, "f15");
    trelk_stack_pop();
    EXPECT_EQ(g_trelk_stack_top, 15);
    EXPECT_STREQ(g_last_trelk_func, "f14");
    for (int i = 0; i < 15; ++i) trelk_stack_pop();
    EXPECT_EQ(g_trelk_stack_top, 0);
    EXPECT_STREQ(g_last_trelk_func, "(none)");
}

TEST(ShadowStack, BailRingAndLogFile) {
    Machine m;
    // Read before the call, since bail_trace moves the index on to the next slot.
    int idx = g_bail_trace_idx;
    trelk_stack_push("only_one");
    g_cpu.S = 0xFB;
    bail_trace(0xC123, 0xFD);
    const BailTraceEntry& e = g_bail_trace[idx];
    EXPECT_EQ(e.caller_pc, 0xC123);
    EXPECT_EQ(e.expected_s, 0xFD);
    EXPECT_EQ(e.actual_s, 0xFB);
    EXPECT_EQ(e.stack_top, 1);
    EXPECT_STREQ(e.fn0, "only_one");
    EXPECT_STREQ(e.fn1, "(none)");
    trelk_stack_pop();

    std::ifstream f("bail_trace.log");
    ASSERT_TRUE(f.good());
    std::string header, line, last;
    std::getline(f, header);
    EXPECT_EQ(header, "frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1");
    while (std::getline(f, line)) last = line;
    EXPECT_EQ(last, "0,$C123,$FD,$FB,1,only_one,(none)");

    // Comes last because 40 entries go right round the 32-slot ring and overwrite the one e refers
    // to.
    for (int i = 0; i < 40; ++i) bail_trace(0xC200, 0xFF);
    EXPECT_EQ(g_bail_trace_count, 32);
}
