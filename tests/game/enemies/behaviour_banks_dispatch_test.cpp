// The behaviour banks 4, 5, 6, 7 and 18 as the object engine maps them (bank 28 at $8000,
// the behaviour bank at $A000): every routine of these banks is reached by the dispatcher
// at its run address, so every JSR and JMP between their routines lands on the intended
// function. Banks 4, 6 and 18 are named $2000 below where they run; the branches of banks
// 4 and 18 to shared RTS-only functions are direct transfers, because a $8xxx name address
// with bank 28 mapped resolves to another bank's routine or misses.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace {

struct BehaviourBank {
    int prg_bank;     // 8 KB bank the engine maps at $A000
    int named_bank;   // 16 KB bank of the names
    uint16_t first;   // name addresses of the bank: [first, first + $2000)
};

constexpr BehaviourBank kBanks[] = {
    {4, 2, 0x8000},
    {5, 2, 0xA000},
    {6, 3, 0x8000},
    {7, 3, 0xA000},
    {18, 9, 0x8000},
};

TEST(BehaviourBanks, EveryRoutineResolvesAtItsRunAddressWithTheEngineMapping) {
    Machine m;
    for (const BehaviourBank& b : kBanks) {
        int seen = 0;
        int placeholders = 0;
        m.map_prg(28, b.prg_bank);
        for (int i = 0; i < runtime_routine_count(); ++i) {
            const RoutineEntry* e = runtime_routine_at(i);
            if (e->bank != b.named_bank || e->addr < b.first || e->addr >= b.first + 0x2000) continue;
            ++seen;
            placeholders += e->placeholder ? 1 : 0;
            const uint16_t run = static_cast<uint16_t>(e->addr - b.first + 0xA000);
            EXPECT_EQ(runtime_resolve_address(run), e->fn)
                << e->name << " is not reached at $" << std::hex << run << " with bank " << std::dec
                << b.prg_bank << " mapped";
        }
        EXPECT_GT(seen, 20) << "bank " << b.prg_bank;
        EXPECT_EQ(placeholders, 0) << "bank " << b.prg_bank << " still has untranslated routines";
    }
}

// Shared RTS-only functions of bank 4 whose name address other banks also name: through the
// dispatcher with bank 28 at $8000 that address does not reach them (the game's code would
// run another bank's routine or miss), so their callers transfer to them by name.
TEST(BehaviourBanks, NameAddressesOfSharedReturnsDoNotReachThemThroughTheDispatcher) {
    Machine m;
    const char* const kReturns[] = {"func_80A6_b2", "func_8503_b2"};
    for (const char* name : kReturns) {
        const RoutineEntry* e = runtime_find_routine(name);
        ASSERT_NE(e, nullptr) << name;
        m.map_prg(28, 4);
        EXPECT_NE(runtime_resolve_address(e->addr), e->fn) << name;
        EXPECT_EQ(runtime_resolve_address(static_cast<uint16_t>(e->addr + 0x2000)), e->fn) << name;
    }
}

}  // namespace
