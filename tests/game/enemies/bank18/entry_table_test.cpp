// Bank 18's entry table and its two state dispatchers, with bank 18 at $A000 as the object
// engine maps it: each entry JMPs to its routine (3 cycles, then 2) with X kept, the bytes
// $A015-$A01A are no entry, the $A000 object jumps to its state's handler, and the $A009
// object runs its handler under a pushed $AB03 and still leaves S balanced, also when the
// handler's address names no routine. The RTS-only functions change nothing but S.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_8423_b9();
void func_84CF_b9();
void func_8BD5_b9();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kStateObject = 0xE0;   // the engine enters it at $A000
constexpr uint8_t kPushedObject = 0xE3;  // the engine enters it at $A009

// What a stand-in handler saw when it ran.
struct Seen {
    int calls;
    uint8_t a, x, y, s;
    uint32_t cycles;       // runtime_cycle_total() on entry
    uint8_t stack[4];      // the four bytes above S
};
Seen g_seen;

void recorder() {
    ++g_seen.calls;
    g_seen.a = g_cpu.A;
    g_seen.x = g_cpu.X;
    g_seen.y = g_cpu.Y;
    g_seen.s = g_cpu.S;
    g_seen.cycles = runtime_cycle_total();
    for (int i = 0; i < 4; ++i) g_seen.stack[i] = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 1 + i)];
    return rts();
}

// A recording routine at one run address of bank 18 for the life of the object; the
// routine registered there before (if any) comes back afterwards.
class StandIn {
public:
    explicit StandIn(uint16_t run) : name_(static_cast<uint16_t>(run - 0x2000)) {
        for (int i = 0; i < runtime_routine_count(); ++i) {
            const RoutineEntry* e = runtime_routine_at(i);
            if (e->addr == name_ && e->bank == 9) old_name_ = e->name;
        }
        count_ = runtime_routine_count();
        prev_ = runtime_register_routine(name_, 9, recorder, "stand_in");
        g_seen = {};
    }
    ~StandIn() {
        if (prev_) runtime_register_routine(name_, 9, prev_, old_name_);
        else runtime_truncate_routines(count_);
    }

private:
    uint16_t name_;
    const char* old_name_ = "";
    int count_;
    RoutineFn prev_;
};

CartridgeBuilder dispatch_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kStateObject, 0xA000}, {kPushedObject, 0xA009}});
    // $A000 object: states 0, 1, 3, 4 name $A040 (no routine there), state 2 names $A050.
    c.put(18, 0xA35A, {0x40, 0x40, 0x50, 0x40, 0x40});
    c.put(18, 0xA35F, {0xA0, 0xA0, 0xA0, 0xA0, 0xA0});
    // $A009 object: state 0 names $A800, state 1 $A812 (no routine there).
    c.put(18, 0xAD35, {0x00, 0x12});
    c.put(18, 0xAD37, {0xA8, 0xA8});
    return c;
}

struct Bank18Rig : Rig {
    Bank18Rig() : Rig(dispatch_cart()) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        player(0x0080, 0x80);
        place(kSlot, kStateObject, 0x0040, 0x60);
    }
};

TEST(B18EntryTable, EachEntryJumpsToItsRoutineWithXAfterThreeAndTwoCycles) {
    struct Case {
        uint16_t entry, target;
    } const cases[] = {{0xA000, 0xA058}, {0xA003, 0xA364}, {0xA006, 0xA424}, {0xA009, 0xA7BA},
                       {0xA00C, 0xAC97}, {0xA00F, 0xABD6}, {0xA012, 0xAD25}, {0xA01B, 0xB03B}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "entry $" << c.entry);
        Bank18Rig rig;
        StandIn routine(c.target);
        const uint32_t c0 = runtime_cycle_total();
        ASSERT_TRUE(rig.call_addr(kSlot, c.entry));
        EXPECT_EQ(g_seen.calls, 1);
        EXPECT_EQ(g_seen.x, kSlot);
        EXPECT_EQ(g_seen.s, behaviour_rig::kStackTop - 2) << "only the engine's return pushed";
        EXPECT_EQ(g_seen.cycles - c0, 6u + 3u + 2u) << "the engine's JSR, then the JMP";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B18EntryTable, TheBytesBetweenTheEntriesHoldNoEntry) {
    Bank18Rig rig;
    for (int i = 0; i < runtime_routine_count(); ++i) {
        const RoutineEntry* e = runtime_routine_at(i);
        const bool between = e->addr >= 0x8015 && e->addr <= 0x801A;
        EXPECT_FALSE(e->bank == 9 && between) << e->name;
    }
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA015));
    EXPECT_EQ(rig.misses(), 1u);
    EXPECT_EQ(rig.missed().back(), 0x8015) << "looked up under its name address";
}

TEST(B18StateDispatch, TheA000ObjectJumpsToItsStatesHandlerAndKeepsItsState) {
    Bank18Rig rig;
    StandIn handler(0xA050);
    g_ram[obj_flags + kSlot] = 0xC2;  // state 2, bit 6 set as well
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.x, kSlot);
    EXPECT_EQ(g_seen.y, 2) << "Y = the state";
    EXPECT_EQ(g_seen.a, 0xA0) << "A = the handler's high byte";
    EXPECT_EQ(g_seen.s, behaviour_rig::kStackTop - 2 - 2) << "the stage loop's and the engine's returns";
    EXPECT_EQ(g_ram[obj_flags + kSlot], 0xC2);
    EXPECT_EQ(g_ram[tmp_00], 0x50);
    EXPECT_EQ(g_ram[tmp_01], 0xA0);
    EXPECT_EQ(rig.misses(), 0u);
}

// The jump to a handler address with no routine is the runtime's dispatch miss: counted,
// and the frame ends there (no handler runs; the JMP has no return of its own to make).
TEST(B18StateDispatch, AStateWhoseHandlerIsNoRoutineIsADispatchMiss) {
    Bank18Rig rig;
    StandIn handler(0xA050);
    g_ram[obj_flags + kSlot] = 0x81;
    (void)rig.call_addr(kSlot, 0xA000);
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(rig.misses(), 1u);
    EXPECT_EQ(rig.missed().back(), 0x8040);
    EXPECT_EQ(g_ram[obj_flags + kSlot], 0x81);
}

TEST(B18StateDispatch, TheA009ObjectsHandlerReturnsThroughAB03AndSIsBalanced) {
    Bank18Rig rig;
    StandIn handler(0xA800);
    g_ram[obj_type + kSlot] = kPushedObject;
    g_ram[obj_flags + kSlot] = 0x80;
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA009)) << "S back where it was before the engine's JSR";
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.x, kSlot);
    EXPECT_EQ(g_seen.s, behaviour_rig::kStackTop - 4);
    // $AB03 on top (its RTS resumes at $AB04), the engine's $8076 under it.
    EXPECT_EQ(g_seen.stack[0], 0x03);
    EXPECT_EQ(g_seen.stack[1], 0xAB);
    EXPECT_EQ(g_seen.stack[2], 0x76);
    EXPECT_EQ(g_seen.stack[3], 0x80);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B18StateDispatch, TheA009ObjectLeavesSBalancedWhenItsHandlerIsNoRoutine) {
    Bank18Rig rig;
    StandIn handler(0xA800);
    ASSERT_EQ(runtime_resolve_address(0xA812), nullptr);
    g_ram[obj_type + kSlot] = kPushedObject;
    g_ram[obj_flags + kSlot] = 0x81;
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA009));
    EXPECT_EQ(g_seen.calls, 0);
    EXPECT_EQ(rig.misses(), 1u);
    EXPECT_EQ(rig.missed().back(), 0x8812);
    // Through the engine as well: a whole pass comes back to the stage loop balanced.
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(rig.misses(), 4u);
}

TEST(B18StateDispatch, TheEngineRunsTheA009ObjectsHandlerEveryFrame) {
    Bank18Rig rig;
    StandIn handler(0xA800);
    g_ram[obj_type + kSlot] = kPushedObject;
    g_ram[obj_flags + kSlot] = 0x80;
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(g_seen.calls, 5);
    EXPECT_EQ(g_seen.stack[0], 0x03);
    EXPECT_EQ(g_seen.stack[1], 0xAB);
}

TEST(B18ReturnOnly, TheSharedReturnsChangeNothingButS) {
    const RoutineFn returns[] = {func_8423_b9, func_84CF_b9, func_8BD5_b9};
    for (RoutineFn fn : returns) {
        Bank18Rig rig;
        g_ram[engine_slot] = kSlot;  // what the call itself sets
        g_ram[gravity] = 0x55;
        std::array<uint8_t, 0x800> before;
        std::memcpy(before.data(), g_ram, before.size());
        const uint32_t c0 = runtime_cycle_total();
        ASSERT_TRUE(rig.call(kSlot, fn));
        EXPECT_EQ(runtime_cycle_total() - c0, 6u + 6u) << "the JSR and the RTS";
        EXPECT_EQ(std::memcmp(before.data(), g_ram, 0x100), 0);
        EXPECT_EQ(std::memcmp(before.data() + 0x200, g_ram + 0x200, 0x600), 0);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
