// The entry table of bank 5: entering a slot does exactly what entering its behaviour does,
// after the slot's JMP charged 3 and then 2 cycles; the engine's pointer table may name the
// slot or the behaviour alike.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_A000_b2();
void func_A003_b2();
void func_A006_b2();
void func_A009_b2();
void func_A01B_b2();
void func_A01E_b2();
void func_A1DD_b2();
void func_A022_b2();
void func_A393_b2();
void func_A561_b2();
void func_A7BE_b2();
void func_A87D_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;

CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{0xB0, 0xA000}, {0xB1, 0xA1DD}});
    c.put(5, 0xA035, {0x39, 0xAF, 0xA0, 0xA0});                    // the thrower's state table
    c.put(5, 0xA4ED, {0xA6, 0xBE, 0x62, 0xA3, 0xA3, 0xA4});  // the hopping enemy's
    return c;
}

struct EntryRig : Rig {
    EntryRig() : Rig(cart()) {
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x00C0, 0x80);
        place(kSlot, 0xB0, 0x0040, 0x40);
        g_ram[obj_anim + kSlot] = 0x01;
        g_ram[obj_xspeed + kSlot] = 0x01;
        g_ram[obj_yspeed + kSlot] = 0x01;
        g_ram[rng_state] = 0x35;
        g_ram[rng_state + 2] = 0x47;
    }
};

using Outcome = behaviour_rig::CallOutcome;

Outcome run(RoutineFn fn) {
    EntryRig rig;
    const std::array<uint8_t, 0x800> before = [] {
        std::array<uint8_t, 0x800> r;
        std::memcpy(r.data(), g_ram, r.size());
        return r;
    }();
    const Outcome r = behaviour_rig::call_outcome(rig, kSlot, fn);
    // Something changed besides the stack page.
    EXPECT_TRUE(std::memcmp(r.ram.data(), before.data(), 0x100) != 0 ||
                std::memcmp(r.ram.data() + 0x200, before.data() + 0x200, 0x600) != 0);
    return r;
}

TEST(B05EntryTable, EachSlotRunsItsBehaviourAfterTheJmpsThreeAndTwoCycles) {
    struct Case {
        const char* slot;
        RoutineFn entry, behaviour;
    } cases[] = {
        {"$A000 leaping shooter", func_A000_b2, func_A1DD_b2},
        {"$A003 three-shot thrower", func_A003_b2, func_A022_b2},
        {"$A006 hopping enemy", func_A006_b2, func_A393_b2},
        {"$A009 burst cannon", func_A009_b2, func_A561_b2},
        {"$A01B bouncing wanderer", func_A01B_b2, func_A7BE_b2},
        {"$A01E wall crawler", func_A01E_b2, func_A87D_b2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const Outcome via = run(c.entry);
        const Outcome direct = run(c.behaviour);
        behaviour_rig::expect_same_outcome(via, direct);
        EXPECT_EQ(via.cycles - direct.cycles, 5u);
        EXPECT_EQ(via.instrs - direct.instrs, 2u) << "one JMP counted as 3, then 2";
    }
}

// The JMP's charge comes in two parts: a frame that ends with its first 3 cycles leaves
// the 2 to be counted in the next frame, with everything the behaviour does.
TEST(B05EntryTable, TheJmpChargesThreeCyclesThenTwo) {
    const uint32_t behaviour = run(func_A1DD_b2).cycles;  // its JSR, its code and its RTS
    EntryRig rig;
    g_clock.frame_cycles = kFrameCycles - 6 - 3;  // the engine's JSR, then the JMP's 3
    ASSERT_TRUE(rig.call(kSlot, func_A000_b2));
    EXPECT_EQ(static_cast<uint32_t>(g_clock.frame_cycles), 2u + behaviour - 6u);
}

TEST(B05EntryTable, TheEngineReachesABehaviourThroughItsSlotOrItsOwnAddress) {
    uint8_t after[2];
    for (int i = 0; i < 2; ++i) {
        EntryRig rig;
        g_ram[obj_type + kSlot] = static_cast<uint8_t>(0xB0 + i);
        g_ram[obj_dir + kSlot] = 0x02;
        ASSERT_TRUE(rig.pass());
        after[i] = g_ram[obj_dir + kSlot];
        EXPECT_EQ(rig.misses(), 0u);
    }
    EXPECT_EQ(after[0], 0x01) << "the leaping shooter turned to the player";
    EXPECT_EQ(after[1], after[0]);
}

}  // namespace
