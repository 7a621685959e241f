// Every kernel entry the game's code names is registered under its address and bank and is
// what the dispatcher runs for that address with its bank mapped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/harness.h"

namespace {
// Checks the routine registry against a fixed list of names. Each name carries its own expected
// address and, optionally, a bank, which parse extracts, so the list needs no separate table of
// numbers. The first test looks each name up, compares the registered address and bank with the
// parsed ones, then maps the bank if needed and asks the dispatcher to resolve the address. The
// second test ignores the list and compares the registry's entries with one another.
const char* const kKernelEntries[] = {
    "func_A000_b0",
    "func_C000",
    "func_C120",
    "func_C121",
    "func_C140",
    "func_C141",
    "func_C143",
    "func_C18D",
    "func_C1B4",
    "func_C1B9",
    "func_C1BB",
    "func_C1BE",
    "func_C230",
    "func_C265",
    "func_C28F",
    "func_C2CA",
    "func_C2F7",
    "func_C2FA",
    "func_C2FF",
    "func_C326",
    "func_C372",
    "func_C3BF",
    "func_C3C1",
    "func_C3C9",
    "func_C3FE",
    "func_C400",
    "func_C403",
    "func_C405",
    "func_C414",
    "func_C447",
    "func_C4BD",
    "func_C4C2",
    "func_C4C3",
    "func_C4F8",
    "func_C4FC",
    "func_C4FF",
    "func_C519",
    "func_C51C",
    "func_C51F",
    "func_C52B",
    "func_C52D",
    "func_C531",
    "func_C537",
    "func_C53A",
    "func_C53B",
    "func_C545",
    "func_C547",
    "func_C583",
    "func_C599",
    "func_C59D",
    "func_C5E6",
    "func_C5E9",
    "func_C627",
    "func_C628",
    "func_C666",
    "func_C691",
    "func_C6D3",
    "func_C74C",
    "func_C752",
    "func_C755",
    "func_C75D",
    "func_C76A",
    "func_C797",
    "func_C798",
    "func_C7D4",
    "func_C7D8",
    "func_C7DC",
    "func_C7E5",
    "func_C7F0",
    "func_C7FB",
    "func_C811",
    "func_C816",
    "func_C83D",
    "func_C8A0",
    "func_C8B8",
    "func_F898",
    "func_F89A",
    "func_F8AE",
    "func_F8B0",
    "func_FD52",
    "func_FD54",
    "func_FD6E",
    "func_FD80",
    "func_FD8C",
    "func_FDA5",
    "func_FDA6",
    "func_FE00",
    "func_FEAA",
    "func_FEF2",
    "func_FEFD",
    "func_FEFF",
    "func_FF01",
    "func_FF02",
    "func_FF05",
    "func_FF07",
    "func_FF09",
    "func_FF0A",
    "func_FF11",
    "func_FF14",
    "func_FF16",
    "func_FF17",
    "func_FF18",
    "func_FF1A",
    "func_FF20",
    "func_FF21",
    "func_FF25",
    "func_FF34",
    "func_FF35",
    "func_FF37",
    "func_FF39",
    "func_FF3C",
    "func_FF40",
    "func_FF41",
    "func_FF45",
    "func_FF56",
    "func_FF57",
    "func_FF5B",
    "func_FF65",
    "func_FF6A",
    "func_FF6B",
    "func_FF90",
};

struct Named {
    uint16_t addr;
    int bank;
};
// Relies on fixed positions: "func_" fills indexes 0 to 4 and four hex digits fill 5 to 8, so the
// bank suffix is searched for from 9. "func_A000_b0" gives address $A000 and bank 0; "func_C120"
// has no suffix and keeps kFixedBank.
Named parse(const std::string& name) {  // func_XXXX or func_XXXX_bN
    Named n{static_cast<uint16_t>(std::strtoul(name.substr(5, 4).c_str(), nullptr, 16)), kFixedBank};
    size_t b = name.find("_b", 9);
    if (b != std::string::npos) n.bank = std::atoi(name.c_str() + b + 2);
    return n;
}
}  // namespace

TEST(KernelRegistry, EveryEntryIsRegisteredAndReachable) {
    Machine m;
    for (const char* name : kKernelEntries) {
        SCOPED_TRACE(name);
        const RoutineEntry* e = runtime_find_routine(name);
        // Fatal, because e is dereferenced below; a missing name therefore ends the test and later
        // names go unchecked.
        ASSERT_NE(e, nullptr);
        Named n = parse(name);
        EXPECT_EQ(e->addr, n.addr);
        EXPECT_EQ(e->bank, n.bank);
        if (n.bank != kFixedBank) {
            // Map the 8 KB bank the name spells into the window of its address.
            bool low = n.addr < 0xA000;
            // A bank number n covers the 8 KB pages 2n and 2n + 1, the second one for addresses
            // from $A000 up. For "func_A000_b0" this is map_prg(0, 1).
            m.map_prg(low ? n.bank * 2 : 0, low ? 1 : n.bank * 2 + 1);
        }
        EXPECT_EQ(runtime_resolve_address(n.addr), e->fn);
    }
}

TEST(KernelRegistry, NoAddressIsRegisteredTwiceInOneBank) {
    Machine m;
    int n = runtime_routine_count();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const RoutineEntry* a = runtime_routine_at(i);
            const RoutineEntry* b = runtime_routine_at(j);
            // The same address in two different banks is allowed; only a match of both fields
            // fails. Starting j at i + 1 tests each pair once and never an entry against itself.
            EXPECT_FALSE(a->addr == b->addr && a->bank == b->bank) << a->name << " / " << b->name;
        }
}
