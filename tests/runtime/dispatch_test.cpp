#include <gtest/gtest.h>

#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {
int g_ran = -1;
template <int N>
void mark() {
    g_ran = N;
}

struct Dispatch : ::testing::Test {
    Machine m;
    void SetUp() override {
        g_ran = -1;
        runtime_reset_miss_state();
    }
};
}  // namespace

TEST_F(Dispatch, NormalisationRows) {
    ScopedRoutine a4(0xA123, 4, mark<4>, "func_A123_b4");
    ScopedRoutine a7(0xA123, 7, mark<7>, "func_A123_b7");
    ScopedRoutine c2(0x8123, 2, mark<12>, "func_8123_b2");
    ScopedRoutine c3(0x8123, 3, mark<13>, "func_8123_b3");

    struct Row { int r6, r7; uint16_t addr; int expect; };  // expect -1: a miss
    const Row rows[] = {
        {9, 5, 0x8123, 4},    // odd R6: key $A123 in bank 4
        {9, 5, 0xA123, 4},    // $A000 window's bank 2 has none: retried in bank 4
        {15, 14, 0xA123, -1}, // even R7: key $8123 in bank 7; same bank both windows, no retry
        {8, 4, 0xA123, 12},   // even R7: key $8123 in bank 2
        {6, 7, 0xA123, -1},   // key $A123 in bank 3; R6 even: no retry
    };
    for (const Row& r : rows) {
        g_ran = -1;
        m.map_prg(r.r6, r.r7);
        testing::internal::CaptureStdout();
        int ran = call_by_address(r.addr);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ran, r.expect >= 0 ? 1 : 0) << r.r6 << "/" << r.r7;
        EXPECT_EQ(g_ran, r.expect) << r.r6 << "/" << r.r7;
    }
}

TEST_F(Dispatch, SingleKeyRunsWhateverBankIsMapped) {
    ScopedRoutine s(0xA8DD, 1, mark<1>, "func_A8DD_b1");
    for (int r7 : {3, 5, 9}) {  // odd R7 keeps the $A000 name; bank 1, 2, 4 mapped
        g_ran = -1;
        m.map_prg(0, r7);
        EXPECT_EQ(call_by_address(0xA8DD), 1);
        EXPECT_EQ(g_ran, 1);
    }
    ScopedRoutine f(0xC545, kFixedBank, mark<2>, "func_C545");
    EXPECT_EQ(call_by_address(0xC545), 1);
    EXPECT_EQ(g_ran, 2);
}

TEST_F(Dispatch, BelowRamWindowIsASilentMiss) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_by_address(0x7F9D), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(g_miss_count_any, 0u);
    EXPECT_EQ(g_miss_ring_count, 0);
    EXPECT_EQ(g_dispatch_miss_count, 0u);
}

TEST_F(Dispatch, MissLogsTheKeyNotTheAddress) {
    m.map_prg(9, 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_by_address(0x9FF1), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no func for $BFF1 bank=4"), std::string::npos) << out;
    EXPECT_EQ(g_miss_last_addr, 0xBFF1);
}

TEST_F(Dispatch, RegistryEnumeratesEveryEntry) {
    int before = runtime_routine_count();
    {
        ScopedRoutine s(0xB000, 9, mark<1>, "func_B000_b9");
        ASSERT_EQ(runtime_routine_count(), before + 1);
        const RoutineEntry* e = runtime_find_routine("func_B000_b9");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->addr, 0xB000);
        EXPECT_EQ(e->bank, 9);
        EXPECT_EQ(e->fn, &mark<1>);
    }
    EXPECT_EQ(runtime_routine_count(), before);
    EXPECT_EQ(runtime_find_routine("func_B000_b9"), nullptr);
}

// A routine's address and bank come from its name at compile time.
static_assert(kit::entry_name("func_8AFB_b14").ok);
static_assert(kit::entry_name("func_8AFB_b14").addr == 0x8AFB);
static_assert(kit::entry_name("func_8AFB_b14").bank == 14);
static_assert(kit::entry_name("func_C8D0").bank == kFixedBank);
static_assert(kit::entry_name("func_C8D0").addr == 0xC8D0);
static_assert(kit::body_name("func_A020_b1_body").ok);
static_assert(kit::body_name("func_A020_b1_body").addr == 0xA020);
static_assert(!kit::entry_name("func_A020_b1_body").ok);  // a body is not an entry
static_assert(!kit::body_name("func_A020_b1").ok);
static_assert(!kit::entry_name("func_c8d0").ok);        // lower-case digits
static_assert(!kit::entry_name("func_C8D").ok);         // three digits
static_assert(!kit::entry_name("func_C8D00").ok);       // five digits
static_assert(!kit::entry_name("func_8AFB_b").ok);      // bank without a number
static_assert(!kit::entry_name("func_8AFB_b16").ok);    // only 16 banks of 16 KB
static_assert(!kit::entry_name("func_8AFB_b014").ok);   // leading zero
static_assert(!kit::entry_name("func_C8D0_b3").ok);     // the fixed bank has no suffix
static_assert(!kit::entry_name("func_7FF0").ok);        // below the cartridge
static_assert(!kit::entry_name("func_8AFB_b14x").ok);   // trailing text
static_assert(!kit::entry_name("fun_8AFB").ok);
