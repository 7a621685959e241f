// What happens on a dispatch miss, an unknown inlined jump-table index and a BRK.
#pragma once
#include <cstdint>

struct MissRecord {
    uint16_t address;
    int32_t bank;
    uint64_t frame;
    uint8_t a, x, y, p, s;
    uint16_t call_site;
    uint8_t target_bytes[8];
    uint8_t target_class;  // 0 ZERO_FILLED, 1 RTS_STUB, 2 CODE
    char caller[64];
    char caller2[64];
    uint8_t stack[16];
};

extern int g_dispatch_miss_policy;  // 0 log-return, 1 fatal, 2 trap
extern int g_brk_policy;            // 0 diag, 1 fatal, 2 trap
extern uint64_t g_dispatch_miss_count;
extern uint64_t g_inline_dispatch_miss_count;
extern uint32_t g_miss_count_any;
extern uint64_t g_brk_count;

extern uint16_t g_miss_last_addr;
extern uint64_t g_miss_last_frame;
extern int32_t g_miss_last_bank;
extern uint8_t g_miss_last_sp;
extern char g_miss_last_caller[64];
extern char g_miss_last_stack2[64];
extern uint8_t g_miss_last_stack_bytes[16];

extern MissRecord g_miss_ring[16];
extern int g_miss_ring_head, g_miss_ring_count;
extern uint16_t g_miss_unique_addrs[12];
extern int g_miss_unique_count;
extern char g_exe_dir[512];

// Watchdog report read by the debug server; nothing in this system sets it.
extern uint32_t g_watchdog_triggered;
extern uint32_t g_watchdog_frame;
extern const char* g_watchdog_stack_dump;

// What the policies reach of the program around them, registered at start (none: every
// miss is logged, and the trap policies set no pause).
// Non-zero when a missed dispatcher target is silent (the game's own rule).
using DispatchOverride = int (*)(uint16_t addr);
void runtime_set_dispatch_override(DispatchOverride fn);
// Asks the debug server to pause before the next frame, with the reason it reports.
using PauseRequest = void (*)(const char* reason);
void runtime_set_pause_request(PauseRequest fn);

void runtime_read_policies();
// Counters, rings, the unique list and the last printed sites back to their start values.
void runtime_reset_miss_state();  // from KESTRIN_DISPATCH_MISS and KESTRIN_BRK
void nes_set_dispatch_miss_policy(int policy);
void nes_set_brk_policy(int policy);
void nes_log_dispatch_miss(uint16_t addr);
void nes_log_inline_miss(uint16_t jsr_addr, uint8_t index);
void nes_brk_executed(uint16_t addr);
void apply_dispatch_miss_policy(const char* kind, uint16_t addr, int bank, const char* cls,
                                uint16_t ctx);
