#include "runtime/dispatch.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/devices.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"

TailTransfer g_tail;
uint8_t g_kit_missed = 0;

namespace {
// The whole game has about 3,600 entries and placeholders; room for twice that.
constexpr int kMaxRoutines = 8192;
constexpr int kChainBanks = 32;
constexpr int kMaxChains = 4096;

// Zero-initialised before any static constructor runs, so registrars may fill it.
std::array<RoutineEntry, kMaxRoutines> s_routines;
int s_routine_count = 0;

// Direct index by key $8000-$FFFF: a single routine, or a chain of one routine per bank.
struct DispatchSlot {
    RoutineFn single;
    int16_t chain;  // index into s_chains + 1, 0 when none
};
std::array<DispatchSlot, 0x8000> s_table;
std::array<std::array<RoutineFn, kChainBanks>, kMaxChains> s_chains;
int s_chain_count = 0;
bool s_built = false;

[[gnu::cold, gnu::noinline]] void build_table() {
    s_table.fill(DispatchSlot{nullptr, 0});
    s_chain_count = 0;
    // First pass: count members per key, to tell singles from chains.
    static std::array<uint8_t, 0x8000> members;
    members.fill(0);
    for (int i = 0; i < s_routine_count; ++i) {
        uint16_t a = s_routines[i].addr;
        if (a >= 0x8000 && members[a - 0x8000] < 255) members[a - 0x8000] += 1;
    }
    for (int i = 0; i < s_routine_count; ++i) {
        const RoutineEntry& e = s_routines[i];
        if (e.addr < 0x8000) continue;
        DispatchSlot& slot = s_table[e.addr - 0x8000];
        if (members[e.addr - 0x8000] == 1) {
            slot.single = e.fn;
            continue;
        }
        if (e.bank < 0 || e.bank >= kChainBanks) {
            std::fprintf(stderr, "[Dispatch] %s: bank %d cannot share its address\n", e.name,
                         e.bank);
            continue;
        }
        if (slot.chain == 0) {
            if (s_chain_count >= kMaxChains) {
                std::fprintf(stderr, "[Dispatch] FATAL: bank chains full (%d) at %s\n",
                             kMaxChains, e.name);
                std::abort();
            }
            s_chains[s_chain_count].fill(nullptr);
            slot.chain = static_cast<int16_t>(++s_chain_count);
        }
        RoutineFn& member = s_chains[slot.chain - 1][e.bank];
        if (member) std::fprintf(stderr, "[Dispatch] %s: registered twice\n", e.name);
        else member = e.fn;
    }
    s_built = true;
}

RoutineFn chain_member(int chain, int bank) {
    if (bank < 0 || bank >= kChainBanks) return nullptr;
    return s_chains[chain - 1][bank];
}

// A key shared by several banks: the lookup bank's member, else the retry bank's.
[[gnu::noinline]] RoutineFn chain_lookup(int chain, int bank, int retry_bank) {
    RoutineFn fn = chain_member(chain, bank);
    if (!fn && retry_bank >= 0) fn = chain_member(chain, retry_bank);
    return fn;
}
}  // namespace

RoutineRegistrar::RoutineRegistrar(uint16_t addr, int bank, RoutineFn fn, const char* name,
                                   bool placeholder) {
    if (s_routine_count >= kMaxRoutines) {
        std::fprintf(stderr, "[Dispatch] FATAL: routine registry full (%d) at %s\n", kMaxRoutines,
                     name);
        std::abort();
    }
    s_routines[s_routine_count++] = RoutineEntry{addr, static_cast<int8_t>(bank), fn, name, placeholder};
    s_built = false;
}

int runtime_routine_count() { return s_routine_count; }

const RoutineEntry* runtime_routine_at(int index) {
    if (index < 0 || index >= s_routine_count) return nullptr;
    return &s_routines[index];
}

const RoutineEntry* runtime_find_routine(const char* name) {
    for (int i = 0; i < s_routine_count; ++i)
        if (std::strcmp(s_routines[i].name, name) == 0) return &s_routines[i];
    return nullptr;
}

RoutineFn runtime_register_routine(uint16_t addr, int bank, RoutineFn fn, const char* name) {
    for (int i = 0; i < s_routine_count; ++i) {
        RoutineEntry& e = s_routines[i];
        if (e.addr == addr && e.bank == bank) {
            RoutineFn old = e.fn;
            e.fn = fn;
            e.name = name;
            s_built = false;
            return old;
        }
    }
    RoutineRegistrar(addr, bank, fn, name);
    return nullptr;
}

void runtime_truncate_routines(int count) {
    if (count >= 0 && count < s_routine_count) {
        s_routine_count = count;
        s_built = false;
    }
}

namespace {
inline RoutineFn resolve(uint16_t addr, uint16_t& key) {
    key = addr;
    RoutineFn fn = nullptr;
    if (addr >= 0x8000) {
        if (!s_built) build_table();
        int bank = g_current_bank;
        int retry_bank = -1;
        if (addr < 0xA000) {
            if (g_mmc3_r6_odd) key = static_cast<uint16_t>(addr + 0x2000);
        } else if (addr < 0xC000) {
            bank = g_mmc3_bank_a000;
            if (g_mmc3_r7_even) key = static_cast<uint16_t>(addr - 0x2000);
            // The $8000 window's bank is tried for a name the $A000 window's bank lacks.
            if (g_mmc3_r6_odd && g_current_bank != g_mmc3_bank_a000) retry_bank = g_current_bank;
        }
        const DispatchSlot& slot = s_table[key - 0x8000];
        fn = slot.single;
        if (!fn && slot.chain) fn = chain_lookup(slot.chain, bank, retry_bank);
    }
    return fn;
}
}  // namespace

RoutineFn runtime_resolve_address(uint16_t addr, uint16_t* key_out) {
    uint16_t key;
    RoutineFn fn = resolve(addr, key);
    if (key_out) *key_out = key;
    return fn;
}

int call_by_address(uint16_t addr) {
    uint16_t key;
    RoutineFn fn = resolve(addr, key);
    if (!fn) [[unlikely]] {
        nes_log_dispatch_miss(key);
        return 0;
    }
    return kit_invoke(fn);
}

namespace {
// Runs the pending transfer. `pops`: a placeholder at the target returns by RTS into the
// site's JSR, pulling its return address.
void run_transfer(bool pops) {
    g_tail.pending = 0;
    RoutineFn fn = g_tail.fn;
    if (!fn) {
        uint16_t key;
        fn = resolve(g_tail.addr, key);
        if (!fn) {
            nes_log_dispatch_miss(key);
            return;
        }
    }
    if (!kit_invoke(fn) && pops) g_cpu.S = static_cast<uint8_t>(g_cpu.S + 2);
}
}  // namespace

int kit_run_tail(int s0) {
    while (g_tail.pending) {
        if (s0 >= 0) {
            // Distance from S down to the pushed return address; a callee that pulled it
            // (distance below 2, or S above s0) has left this call site for good.
            uint8_t d = static_cast<uint8_t>(s0 - g_cpu.S);
            if (d < 2 || d >= 0x80) return 0;
        }
        run_transfer(s0 >= 0);
    }
    return 1;
}

void kit_run_tail_task() {
    while (g_tail.pending) run_transfer(true);
}

void runtime_transfer_reset() {
    g_tail = TailTransfer{};
    g_kit_missed = 0;
}

int kit_run(RoutineFn fn) {
    int ran = kit_invoke(fn);
    kit_run_tail(-1);
    return ran;
}

int kit_run_addr(uint16_t addr) {
    int ran = call_by_address(addr);
    kit_run_tail(-1);
    return ran;
}

namespace {
std::array<ResumeEntry, 1024> s_resumes;
int s_resume_count = 0;

// 8 KB bank mapped at a run address; kFixedBank above $BFFF.
int mapped_bank8(uint16_t addr) {
    if (addr >= 0xC000) return kFixedBank;
    if (addr < 0xA000) return 2 * g_current_bank + (g_mmc3_r6_odd ? 1 : 0);
    return 2 * g_mmc3_bank_a000 + (g_mmc3_r7_even ? 0 : 1);
}
}  // namespace

ResumeRegistrar::ResumeRegistrar(uint16_t addr, int bank8, BodyFn body, const char* name) {
    if (s_resume_count >= static_cast<int>(s_resumes.size())) {
        std::fprintf(stderr, "[Dispatch] FATAL: resume registry full at %s $%04X\n", name, addr);
        std::abort();
    }
    s_resumes[s_resume_count++] = ResumeEntry{addr, static_cast<int8_t>(bank8), body, name};
}

int runtime_resume_count() { return s_resume_count; }

const ResumeEntry* runtime_resume_at(int index) {
    if (index < 0 || index >= s_resume_count) return nullptr;
    return &s_resumes[index];
}

const ResumeEntry* runtime_find_resume(uint16_t addr) {
    if (addr < 0x8000) return nullptr;
    auto with_bank = [addr](int bank8) -> const ResumeEntry* {
        for (int i = 0; i < s_resume_count; ++i)
            if (s_resumes[i].addr == addr && s_resumes[i].bank8 == bank8) return &s_resumes[i];
        return nullptr;
    };
    if (const ResumeEntry* e = with_bank(mapped_bank8(addr))) return e;
    // Code that runs in the other window but pushes the return addresses its names spell
    // (as its calls are resolved by name, the dispatcher's retry): its bank mapped there.
    if (addr >= 0xC000) return nullptr;
    return with_bank(mapped_bank8(static_cast<uint16_t>(addr ^ 0x2000)));
}

int kit_run_resume(uint16_t addr) {
    const ResumeEntry* e = runtime_find_resume(addr);
    if (!e) return kit_run_addr(addr);
    {
        RoutineScope scope(e->name);
        e->body(e->addr);
    }
    kit_run_tail(-1);
    return 1;
}

int kit_run_interrupt(RoutineFn fn) {
    const uint8_t s_before = g_cpu.S;
    const uint8_t outer_taken = g_rti_taken;  // an interrupt inside a handler keeps its own
    g_rti_taken = 0;
    cpu_push_interrupt_frame();
    const int ran = kit_run(fn);
    if (!g_rti_taken) g_cpu.S = s_before;
    g_rti_taken = outer_taken;
    return ran;
}

void kit_placeholder(uint16_t addr) {
    nes_log_dispatch_miss(addr);
    g_kit_missed = 1;
}

void segment_miss(uint16_t at) {
    std::fprintf(stderr, "segment entered at $%04X, which is no label of it\n", at);
    std::abort();
}
