// Bank 6's frame (bank 28 at $8000, bank 6 at $A000): each entry JMP lands on its behaviour
// in bank 6 after 3 + 2 cycles; the lone-RTS entries return at once with nothing changed;
// a handler reached through a state dispatch starts with A = its high byte, Z clear, N set.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::kStackTop;
using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0xC0;

struct BankRig : Rig {
    explicit BankRig(const CartridgeBuilder& c) : Rig(c) {
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(0x0100, 0x80);
        place(kSlot, kType, 0x0140, 0x60);
    }
};

// Stand-in routine: records where it was entered and with which registers.
struct Landing {
    int count;
    uint32_t cycles, instrs;
    uint8_t a, x, y, z, n;
};
Landing s_landing;
void stand_in() {
    s_landing.count += 1;
    s_landing.cycles = runtime_cycle_total();
    s_landing.instrs = g_clock.instr_count;
    s_landing.a = g_cpu.A;
    s_landing.x = g_cpu.X;
    s_landing.y = g_cpu.Y;
    s_landing.z = g_cpu.Z;
    s_landing.n = g_cpu.N;
    rts();
}

// Puts the stand-in under the bank-6 name of run address `run` while it lives.
struct StandIn {
    uint16_t name_addr;
    const char* name;
    RoutineFn old;
    StandIn(uint16_t run, const char* n) : name_addr(static_cast<uint16_t>(run - 0x2000)), name(n) {
        s_landing = Landing{};
        old = runtime_register_routine(name_addr, 3, stand_in, "stand_in");
    }
    ~StandIn() { runtime_register_routine(name_addr, 3, old, name); }
};

TEST(B06EntryTable, EachEntryJumpsToItsBankSixBehaviourAfterThreeAndTwoCycles) {
    struct Case {
        uint16_t entry, target;
        const char* name;
    };
    const Case cases[] = {{0xA000, 0xA01C, "func_801C_b3"}, {0xA003, 0xA24E, "func_824E_b3"},
                          {0xA006, 0xA4B3, "func_84B3_b3"}, {0xA009, 0xA698, "func_8698_b3"},
                          {0xA00C, 0xA472, "func_8472_b3"}, {0xA00F, 0xA62B, "func_862B_b3"},
                          {0xA012, 0xA8E0, "func_88E0_b3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry $" << std::hex << c.entry);
        BankRig rig(behaviour_rig::cart());
        StandIn s(c.target, c.name);
        ASSERT_NE(s.old, nullptr);  // the behaviour is registered under its bank-6 name
        const uint32_t cycles0 = runtime_cycle_total(), instrs0 = g_clock.instr_count;
        ASSERT_TRUE(rig.call_addr(kSlot, c.entry));
        EXPECT_EQ(s_landing.count, 1);
        EXPECT_EQ(s_landing.x, kSlot);
        // The engine's JSR (6), then the entry's JMP as 3 and 2.
        EXPECT_EQ(s_landing.cycles - cycles0, 6u + 3u + 2u);
        EXPECT_EQ(s_landing.instrs - instrs0, 3u);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06EntryTable, LoneReturnsComeBackAtOnceWithNothingChanged) {
    for (uint16_t addr : {0xA1C7, 0xA539, 0xA576, 0xA5BB}) {
        SCOPED_TRACE(testing::Message() << "$" << std::hex << addr);
        BankRig rig(behaviour_rig::cart());
        g_ram[engine_slot] = kSlot;  // what call_addr sets, so the snapshot holds it
        g_ram[gravity] = 0x55;
        std::vector<uint8_t> ram0(g_ram, g_ram + 0x100);
        std::vector<uint8_t> objects0(g_ram + 0x200, g_ram + 0x800);
        g_cpu.C = 1;
        const uint32_t cycles0 = runtime_cycle_total();
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(runtime_cycle_total() - cycles0, 6u + 6u);  // JSR and RTS only
        EXPECT_EQ(g_cpu.A, 0x76);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_cpu.Y, kType);
        EXPECT_EQ(g_cpu.C, 1);
        EXPECT_EQ(std::vector<uint8_t>(g_ram, g_ram + 0x100), ram0);
        EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x200, g_ram + 0x800), objects0);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Handlers in two pages, reached by the hopping gunner's dispatch from an engine pass.
TEST(B06EntryTable, StateDispatchEntersWithTheHandlersHighByteZeroClearNegativeSet) {
    struct Case {
        uint8_t state;
        uint16_t handler;
        const char* name;
    };
    const Case cases[] = {{0, 0xA0A6, "func_80A6_b3"}, {3, 0xA348, "func_8348_b3"}, {4, 0xA3E0, "func_83E0_b3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << int(c.state));
        CartridgeBuilder cart = behaviour_rig::cart({{kType, 0xA000}});
        cart.put(6, static_cast<uint16_t>(0xA02F + c.state), {static_cast<uint8_t>(c.handler)});
        cart.put(6, static_cast<uint16_t>(0xA034 + c.state), {static_cast<uint8_t>(c.handler >> 8)});
        BankRig rig(cart);
        g_ram[obj_flags + kSlot] = static_cast<uint8_t>(0x80 | c.state);
        StandIn s(c.handler, c.name);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(s_landing.count, 1);
        EXPECT_EQ(s_landing.a, c.handler >> 8);
        EXPECT_EQ(s_landing.z, 0);
        EXPECT_EQ(s_landing.n, 1);
        EXPECT_EQ(s_landing.x, kSlot);
        EXPECT_EQ(s_landing.y, c.state);
        EXPECT_EQ(g_ram[tmp_00], static_cast<uint8_t>(c.handler));
        EXPECT_EQ(g_ram[tmp_01], c.handler >> 8);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// A state whose entry names bytes no routine holds is a dispatch miss (logged under the name
// address); the object keeps its state and position. Whether the engine's call then comes
// back balanced is the dispatcher's matter.
TEST(B06EntryTable, AStateNamingNoRoutineMissesAndLeavesTheObject) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, 0xA000}});
    cart.put(6, 0xA02F + 2, {0xEE});
    cart.put(6, 0xA034 + 2, {0xA0});
    BankRig rig(cart);
    g_ram[obj_flags + kSlot] = 0x82;
    rig.pass();
    EXPECT_EQ(rig.misses(), 1u);
    EXPECT_EQ(rig.missed(), std::vector<uint16_t>{0x80EE});
    EXPECT_EQ(g_ram[obj_flags + kSlot], 0x82);
    EXPECT_EQ(g_ram[obj_x + kSlot], 0x40);
    EXPECT_EQ(g_ram[obj_x_screen + kSlot], 0x01);
    EXPECT_EQ(g_ram[obj_y + kSlot], 0x60);
}

}  // namespace
