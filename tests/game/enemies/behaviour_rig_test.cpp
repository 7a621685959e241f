// The shared behaviour rig: what the object engine hands a behaviour through it, its direct
// entry, and that an unbalanced stack or a dispatch miss shows.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

struct Entry {
    uint8_t x, y, a, s, ret_lo, ret_hi;
};
std::vector<Entry> g_entries;

void stand_in() {
    uint8_t s = g_cpu.S;
    g_entries.push_back({g_cpu.X, g_cpu.Y, g_cpu.A, s, g_ram[0x100 + static_cast<uint8_t>(s + 1)],
                         g_ram[0x100 + static_cast<uint8_t>(s + 2)]});
    g_ram[obj_work_a + g_cpu.X] += 1;
    rts();
}

// Leaves one byte on the stack: not one clean RTS.
void unbalanced() {
    pha();
    rts();
}

TEST(BehaviourRig, EnginePassesReachTheBehaviourWithSlotTypeAndTheEnginesReturn) {
    CartridgeBuilder cart = behaviour_rig::cart({{0x21, 0x9E00}, {0x42, 0x9E00}});
    behaviour_rig::Rig rig(cart);
    ScopedRoutine beh(0x9E00, 14, stand_in, "stand_in_9E00");
    g_entries.clear();
    rig.player(0x0080, 0x80);
    rig.place(17, 0x42, 0x0040, 0x60);
    rig.place(30, 0x21, 0x01A0, 0x60);
    EXPECT_EQ(g_ram[obj_dir + 17], 1);  // player to the right
    EXPECT_EQ(g_ram[obj_dir + 30], 2);
    ASSERT_TRUE(rig.frames(3));
    ASSERT_EQ(g_entries.size(), 6u);
    for (size_t i = 0; i < g_entries.size(); ++i) {
        const Entry& e = g_entries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(e.x, i % 2 ? 30 : 17);  // ascending slot order every pass
        EXPECT_EQ(e.y, i % 2 ? 0x21 : 0x42);
        EXPECT_EQ(e.a, 0x76);
        EXPECT_EQ(e.s, behaviour_rig::kStackTop - 4);  // below the stage loop's return
        EXPECT_EQ(e.ret_lo, 0x76);
        EXPECT_EQ(e.ret_hi, 0x80);
    }
    EXPECT_EQ(g_ram[obj_work_a + 17], 3);
    EXPECT_EQ(g_ram[obj_work_a + 30], 3);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BehaviourRig, DirectCallPushesTheEnginesReturnAndChecksTheStack) {
    behaviour_rig::Rig rig(behaviour_rig::cart());
    rig.place(20, 0x33, 0x0100, 0x40);
    g_entries.clear();
    ASSERT_TRUE(rig.call(20, stand_in));
    ASSERT_EQ(g_entries.size(), 1u);
    EXPECT_EQ(g_entries[0].x, 20);
    EXPECT_EQ(g_entries[0].y, 0x33);
    EXPECT_EQ(g_entries[0].s, behaviour_rig::kStackTop - 2);
    EXPECT_EQ(g_entries[0].ret_lo | g_entries[0].ret_hi << 8, behaviour_rig::kEngineReturn);
    EXPECT_EQ(g_ram[engine_slot], 20);
    EXPECT_FALSE(rig.call(20, unbalanced));
}

TEST(BehaviourRig, MissesAreCountedWithTheirAddresses) {
    // $9E10 has no routine: the engine goes on as if the behaviour had returned.
    behaviour_rig::Rig rig(behaviour_rig::cart({{0x21, 0x9E10}}));
    rig.place(31, 0x21, 0x0100, 0x40);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(rig.misses(), 2u);
    EXPECT_EQ(rig.missed(), (std::vector<uint16_t>{0x9E10, 0x9E10}));
    EXPECT_TRUE(rig.call_addr(31, 0x9E10));
    EXPECT_EQ(rig.misses(), 3u);
}

}  // namespace
