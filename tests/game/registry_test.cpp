// Every registered routine, translated or placeholder, is reached by the dispatcher at the
// address its name spells when its own bank is mapped in that window; plus the key kinds
// the finished game relies on.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "game/ram.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {
// Parses "func_XXXX" / "func_XXXX_bN" at run time the way the kit does at compile time.
bool parse_name(const char* s, kit::RoutineName& out) {
    std::string n(s);
    if (n.size() < 9 || n.compare(0, 5, "func_") != 0) return false;
    for (int i = 5; i < 9; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(n[i])) || std::islower(static_cast<unsigned char>(n[i])))
            return false;
    out.addr = static_cast<uint16_t>(std::stoul(n.substr(5, 4), nullptr, 16));
    out.bank = kFixedBank;
    out.body = false;
    if (n.size() == 9) return out.ok = out.addr >= 0x8000;
    if (n.compare(9, 2, "_b") != 0 || n.size() == 11) return false;
    for (size_t i = 11; i < n.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(n[i]))) return false;
    int bank = std::stoi(n.substr(11));
    if (bank > 15 || out.addr < 0x8000 || out.addr >= 0xC000) return false;
    out.bank = static_cast<int8_t>(bank);
    return out.ok = true;
}

int count_at(uint16_t addr) {
    int n = 0;
    for (int i = 0; i < runtime_routine_count(); ++i)
        if (runtime_routine_at(i)->addr == addr) ++n;
    return n;
}
}  // namespace

TEST(Registry, WholeGameIsRegistered) {
    // A broken source glob would drop whole folders; the game names well over 3,000 entries.
    EXPECT_GT(runtime_routine_count(), 3000);
}

TEST(Registry, EveryRoutineIsTranslated) {
    // No stand-in is left: every registered name runs translated code.
    std::string left;
    for (int i = 0; i < runtime_routine_count(); ++i)
        if (runtime_routine_at(i)->placeholder) left += std::string(" ") + runtime_routine_at(i)->name;
    EXPECT_TRUE(left.empty()) << "placeholders:" << left;
}

TEST(Registry, NamesAreUniqueParseAndMatchTheirEntry) {
    std::set<std::string> seen;
    for (int i = 0; i < runtime_routine_count(); ++i) {
        const RoutineEntry* e = runtime_routine_at(i);
        EXPECT_TRUE(seen.insert(e->name).second) << "registered twice: " << e->name;
        kit::RoutineName n{};
        ASSERT_TRUE(parse_name(e->name, n)) << e->name;
        EXPECT_EQ(n.bank, e->bank) << e->name;
        // Only a few names do not spell their start address; they start a few bytes later.
        if (n.addr != e->addr) {
            EXPECT_TRUE(e->addr > n.addr && e->addr - n.addr < 8) << e->name;
        }
    }
}

TEST(Registry, NoTwoEntriesShareAddressAndBank) {
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < runtime_routine_count(); ++i) {
        const RoutineEntry* e = runtime_routine_at(i);
        EXPECT_TRUE(seen.insert({e->addr, e->bank}).second)
            << e->name << " shares its address and bank";
    }
}

TEST(Registry, EveryEntryResolvesToItselfWithItsBankMapped) {
    Machine m;
    int failures = 0;
    for (int i = 0; i < runtime_routine_count(); ++i) {
        const RoutineEntry* e = runtime_routine_at(i);
        if (e->bank == kFixedBank) {
            m.map_prg(0, 1);
        } else if (e->addr < 0xA000) {
            m.map_prg(2 * e->bank, 1);
        } else {
            m.map_prg(0, 2 * e->bank + 1);
        }
        RoutineFn got = runtime_resolve_address(e->addr);
        if (got != e->fn && ++failures <= 20)
            ADD_FAILURE() << e->name << (e->placeholder ? " (placeholder)" : "")
                          << " does not resolve to itself with its bank mapped";
    }
    EXPECT_EQ(failures, 0);
}

TEST(Registry, StageLoopHookWithBank9ReachesTheBank9Entry) {
    // The stage loop's hook call $8000 with 8 KB bank 9 at $8000 looks up key $A000 in
    // 16 KB bank 4: the bank-9 entry-table wrapper, never the sprite-set loader of bank 1
    // that shares the key. While that wrapper is untranslated the call is a logged miss.
    Machine m;
    m.map_prg(9, 1);
    const RoutineEntry* loader = runtime_find_routine("func_A000_b0");
    const RoutineEntry* hook = runtime_find_routine("func_A000_b4");
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(hook, nullptr);
    RoutineFn got = runtime_resolve_address(0x8000);
    EXPECT_NE(got, loader->fn);
    EXPECT_EQ(got, hook->fn);
    if (hook->placeholder) {
        uint64_t before = g_dispatch_miss_count;
        EXPECT_EQ(call_by_address(0x8000), 0);
        EXPECT_EQ(g_dispatch_miss_count, before + 1);
        EXPECT_EQ(g_miss_last_addr, 0xA000);
    }
}

TEST(Registry, KeyWithoutAMemberForTheMappedBankIsALoggedMiss) {
    // $A000 is a chain; a bank that names no routine there has no member and misses.
    Machine m;
    m.map_prg(0, 21);  // 8 KB bank 21: sound data, no code named at $A000
    EXPECT_EQ(runtime_resolve_address(0xA000), nullptr);
    uint64_t before = g_dispatch_miss_count;
    EXPECT_EQ(call_by_address(0xA000), 0);
    EXPECT_EQ(g_dispatch_miss_count, before + 1);
}

TEST(Registry, PasswordDisplayIsReachedWithBank3) {
    Machine m;
    m.map_prg(0, 3);
    const RoutineEntry* display = runtime_find_routine("func_A8DD_b1");
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(count_at(0xA8DD), 1);  // a single key: run whatever bank is mapped
    EXPECT_EQ(runtime_resolve_address(0xA8DD), display->fn);
}

TEST(Registry, SingleAndChainKeys) {
    Machine m;
    const RoutineEntry* c121 = runtime_find_routine("func_C121");
    ASSERT_NE(c121, nullptr);
    EXPECT_EQ(count_at(0xC121), 1);
    for (int r6 : {0, 9, 28}) {
        m.map_prg(r6, 29);
        EXPECT_EQ(runtime_resolve_address(0xC121), c121->fn) << "R6 " << r6;
    }
    // $8000 is named in several banks: each bank reaches its own member.
    EXPECT_GT(count_at(0x8000), 1);
    for (const char* name : {"func_8000_b1", "func_8000_b2", "func_8000_b7", "func_8000_b8"}) {
        const RoutineEntry* e = runtime_find_routine(name);
        ASSERT_NE(e, nullptr) << name;
        m.map_prg(2 * e->bank, 1);
        EXPECT_EQ(runtime_resolve_address(0x8000), e->fn) << name;
    }
    EXPECT_GT(count_at(0xA000), 1);  // and $A000 too, named in many banks
}

TEST(Resume, EveryResumeEntryIsFoundWithItsBankMappedAndOnlyThere) {
    // A waiting task's return address is found with the bank that holds its code mapped
    // in the window of that address, and never with another bank there.
    EXPECT_GT(runtime_resume_count(), 200);
    Machine m;
    int failures = 0;
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < runtime_resume_count(); ++i) {
        const ResumeEntry* e = runtime_resume_at(i);
        EXPECT_TRUE(seen.insert({e->addr, e->bank8}).second) << e->name << " $" << std::hex << e->addr
                                                             << " registered twice";
        const bool low = e->addr < 0xA000;
        if (e->bank8 == kFixedBank) {
            EXPECT_GE(e->addr, 0xC000) << e->name;
            m.map_prg(0, 1);
        } else if (low) {
            m.map_prg(e->bank8, 1);
        } else {
            m.map_prg(0, e->bank8);
        }
        if (runtime_find_resume(e->addr) != e && ++failures <= 20)
            ADD_FAILURE() << e->name << " $" << std::hex << e->addr << " not found with its bank mapped";
        if (e->bank8 != kFixedBank) {
            const int other = e->bank8 == 30 ? 29 : 30;
            if (low) m.map_prg(other, 1);
            else m.map_prg(0, other);
            if (runtime_find_resume(e->addr) == e && ++failures <= 20)
                ADD_FAILURE() << e->name << " $" << std::hex << e->addr << " found with bank " << other;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Resume, EntryGoesOnFromItsAddressUntilItsRoutineReturns) {
    // $FF68 follows the end-of-frame routine's frame wait: INC frame_busy, RTS.
    Machine m;
    m.map_prg(0, 1);
    g_ram[frame_busy] = 0;
    g_cpu.S = 0xB0;
    g_ram[0x1B1] = 0x3C;  // the caller's return address $CB3C (+1 = $CB3D)
    g_ram[0x1B2] = 0xCB;
    ASSERT_NE(runtime_find_resume(0xFF68), nullptr);
    EXPECT_EQ(kit_run_resume(0xFF68), 1);
    EXPECT_EQ(g_ram[frame_busy], 1);
    EXPECT_EQ(g_cpu.S, 0xB2);
}

TEST(Resume, AddressWithoutEntryOrRoutineIsAMiss) {
    Machine m;
    m.map_prg(0, 1);
    const uint64_t before = g_dispatch_miss_count;
    EXPECT_EQ(runtime_find_resume(0xFF69), nullptr);
    EXPECT_EQ(kit_run_resume(0xFF69), 0);
    EXPECT_EQ(g_dispatch_miss_count, before + 1);
}

TEST(Resume, NameSpaceReturnAddressIsFoundWithItsBankInTheOtherWindow) {
    // The weapon window's code (8 KB bank 2) runs at $A000 and pushes the return addresses
    // its names spell ($8307 after its frame wait): found with bank 2 at $A000 whatever the
    // $8000 window holds, and not without it.
    Machine m;
    m.map_prg(26, 2);
    const ResumeEntry* e = runtime_find_resume(0x8307);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "func_82EA_b1_body");
    m.map_prg(26, 3);
    EXPECT_EQ(runtime_find_resume(0x8307), nullptr);
}
