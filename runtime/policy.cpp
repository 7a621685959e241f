/*
 * Records dispatch misses and BRKs, then applies the policy chosen for them: carry on, exit, or
 * ask for a pause. A dispatch miss first passes the registered override, then is classified by its
 * target bytes, printed, stored in the last-miss globals and the ring, and listed if its address
 * is new. Inline misses and BRKs take a shorter path of counters and a console line. The policy
 * comes last on each path, so the records are complete before a pause or an exit. Policies and
 * hooks are globals that can be changed between events.
 */
#include "runtime/policy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/devices.h"
#include "runtime/shadow_stack.h"
#include "util/safe_file.h"

int g_dispatch_miss_policy = 0;
int g_brk_policy = 0;
uint64_t g_dispatch_miss_count = 0;
uint64_t g_inline_dispatch_miss_count = 0;
uint32_t g_miss_count_any = 0;
uint64_t g_brk_count = 0;

uint16_t g_miss_last_addr = 0;
uint64_t g_miss_last_frame = 0;
int32_t g_miss_last_bank = 0;
uint8_t g_miss_last_sp = 0;
char g_miss_last_caller[64] = "(none)";
char g_miss_last_stack2[64] = "(none)";
uint8_t g_miss_last_stack_bytes[16];

MissRecord g_miss_ring[16];
int g_miss_ring_head = 0, g_miss_ring_count = 0;
uint16_t g_miss_unique_addrs[12];
int g_miss_unique_count = 0;
char g_exe_dir[512] = "";

uint32_t g_watchdog_triggered = 0;
uint32_t g_watchdog_frame = 0;
const char* g_watchdog_stack_dump = nullptr;

namespace {
// Key of the last site printed for each kind of event. Only back-to-back repeats are silenced:
// sites A, A, B, A print three lines, while the counters still rise by four.
int64_t s_last_miss_key = -1;
int64_t s_last_inline_key = -1;
int64_t s_last_brk_key = -1;

const char* const kClassNames[] = {"ZERO_FILLED", "RTS_STUB", "CODE"};

// Returns the matching position in names, so the order of that array must agree with the numeric
// policy codes. An unset or empty variable keeps the current value, including one set earlier
// through a setter.
int read_policy(const char* var, const char* const names[3], const char* expected,
                int current) {
    const char* v = std::getenv(var);
    if (!v || !*v) return current;
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(v, names[i]) == 0) return i;
    std::fprintf(stderr, "[runtime] %s='%s' not recognized (expected %s); using %s\n", var, v,
                 expected, names[0]);
    return current;
}

// Cuts names to 63 characters plus the terminator, so dst must have room for 64 bytes.
void copy_name(char* dst, const char* src) {
    std::snprintf(dst, 64, "%s", src ? src : "(none)");
}

// Reads the two bytes just above S, low byte first, without popping them. The cast wraps the
// offset inside page 1: with S=$FF the bytes come from $0100 and $0101. The result is a return
// address only if the code has pushed nothing since its JSR, and a JSR pushes the address of its
// own last byte.
uint16_t stack_call_site() {
    return static_cast<uint16_t>(g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 1)] |
                                 g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 2)] << 8);
}

[[noreturn]] void fatal_exit() {
    std::fflush(stderr);
    std::fflush(stdout);
    std::exit(1);
}
}  // namespace

void runtime_read_policies() {
    static const char* const miss_names[3] = {"log-return", "fatal", "trap"};
    static const char* const brk_names[3] = {"diag", "fatal", "trap"};
    g_dispatch_miss_policy = read_policy("KESTRIN_DISPATCH_MISS", miss_names,
                                         "log-return|fatal|trap", g_dispatch_miss_policy);
    g_brk_policy = read_policy("KESTRIN_BRK", brk_names, "diag|fatal|trap", g_brk_policy);
}

void runtime_reset_miss_state() {
    g_dispatch_miss_count = g_inline_dispatch_miss_count = g_brk_count = 0;
    g_miss_count_any = 0;
    g_miss_ring_head = g_miss_ring_count = 0;
    g_miss_unique_count = 0;
    s_last_miss_key = s_last_inline_key = s_last_brk_key = -1;
    std::snprintf(g_miss_last_caller, 64, "(none)");
    std::snprintf(g_miss_last_stack2, 64, "(none)");
}

namespace {
DispatchOverride s_dispatch_override = nullptr;
PauseRequest s_pause_request = nullptr;

// The callers build reason in a local buffer, so a handler that needs the text after it returns
// must copy it.
void request_pause(const char* reason) {
    if (s_pause_request) s_pause_request(reason);
}
}  // namespace

void runtime_set_dispatch_override(DispatchOverride fn) { s_dispatch_override = fn; }
void runtime_set_pause_request(PauseRequest fn) { s_pause_request = fn; }

void nes_set_dispatch_miss_policy(int policy) { g_dispatch_miss_policy = policy; }
void nes_set_brk_policy(int policy) { g_brk_policy = policy; }

// Policy 1 does not return to the caller. Policy 2 only requests the pause and then returns, so
// the current code keeps running; values other than 1 and 2 do nothing here.
void apply_dispatch_miss_policy(const char* kind, uint16_t addr, int bank, const char* cls,
                                uint16_t ctx) {
    if (g_dispatch_miss_policy == 2) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "%s miss at $%04X (bank=%d, class=%s, ctx=$%04X)",
                      kind, addr, bank, cls, ctx);
        request_pause(reason);
    } else if (g_dispatch_miss_policy == 1) {
        std::fprintf(stderr,
                     "[runtime] FATAL: %s miss at $%04X (bank=%d, class=%s, ctx=$%04X, "
                     "frame=%llu). Policy=fatal.\n",
                     kind, addr, bank, cls, ctx, static_cast<unsigned long long>(g_frame_count));
        fatal_exit();
    }
}

void nes_log_dispatch_miss(uint16_t a) {
    // A non-zero answer ends the call before any counter, ring or log is touched, so a silenced
    // target leaves no trace here.
    if (s_dispatch_override && s_dispatch_override(a)) return;
    int bank = g_current_bank;
    uint8_t bytes[8];
    // The cast wraps the address at 16 bits: a=$FFFC peeks $FFFC-$FFFF and then $0000-$0003.
    for (int i = 0; i < 8; ++i) bytes[i] = mapper_peek_prg(static_cast<uint16_t>(a + i));
    int cls = 2;
    // $60 is the RTS opcode, so a target starting with it returns at once. A leading zero counts
    // as ZERO_FILLED only if all eight bytes are zero: 00 00 00 00 00 00 00 4C is still CODE.
    if (bytes[0] == 0x60) {
        cls = 1;
    } else if (bytes[0] == 0) {
        cls = 0;
        for (uint8_t b : bytes)
            if (b) cls = 2;
    }
    uint16_t call_site = stack_call_site();

    // The bank sits above the 16 address bits, so one address in two banks gives two keys: $8123
    // in bank 3 becomes $38123.
    int64_t key = static_cast<int64_t>(a) | static_cast<int64_t>(bank) << 16;
    if (key != s_last_miss_key) {
        std::printf(
            "[Dispatch] MISS: no func for $%04X bank=%d target=%s A=%02X X=%02X Y=%02X "
            "call_site=$%04X\n",
            a, bank, kClassNames[cls], g_cpu.A, g_cpu.X, g_cpu.Y, call_site);
        s_last_miss_key = key;
    }

    g_miss_count_any += 1;
    g_miss_last_addr = a;
    g_miss_last_frame = g_frame_count;
    g_miss_last_bank = bank;
    copy_name(g_miss_last_caller, g_trelk_stack_top > 0 ? trelk_stack_name(0) : g_last_trelk_func);
    copy_name(g_miss_last_stack2, g_trelk_stack_top >= 2 ? trelk_stack_name(1) : "(none)");
    g_miss_last_sp = g_cpu.S;
    // Copies upward from the top of the stack, wrapping within page 1: with S=$F8, entries 0-6
    // come from $01F9-$01FF and entry 7 from $0100.
    for (int i = 0; i < 16; ++i)
        g_miss_last_stack_bytes[i] = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + 1 + i)];

    // The head is the next slot to fill. Once 16 records are held, it points at the oldest, which
    // is overwritten; the newest is at (head + 15) % 16.
    MissRecord& r = g_miss_ring[g_miss_ring_head];
    r.address = a;
    r.bank = bank;
    r.frame = g_frame_count;
    r.a = g_cpu.A;
    r.x = g_cpu.X;
    r.y = g_cpu.Y;
    r.p = g_cpu.P;
    r.s = g_cpu.S;
    r.call_site = call_site;
    std::memcpy(r.target_bytes, bytes, 8);
    r.target_class = static_cast<uint8_t>(cls);
    std::memcpy(r.caller, g_miss_last_caller, 64);
    std::memcpy(r.caller2, g_miss_last_stack2, 64);
    std::memcpy(r.stack, g_miss_last_stack_bytes, 16);
    g_miss_ring_head = (g_miss_ring_head + 1) % 16;
    if (g_miss_ring_count < 16) g_miss_ring_count += 1;

    bool known = false;
    for (int i = 0; i < g_miss_unique_count; ++i)
        if (g_miss_unique_addrs[i] == a) known = true;
    // Addresses are compared without their bank. After 12 distinct ones the list is full, and
    // later misses reach only the counters, ring and console.
    if (!known && g_miss_unique_count < 12) {
        g_miss_unique_addrs[g_miss_unique_count++] = a;
        // Append mode keeps lines from earlier runs. If the file can't be opened, the address
        // still counts as known and is not tried again until the list is reset.
        if (FILE* f = safe_file_open(g_exe_dir[0] ? g_exe_dir : ".", "dispatch_misses.log", SafeOpen::kAppend,
                                     "[Dispatch]")) {
            std::fprintf(f, "extra_func %d 0x%04X  # target=%s A=%02X X=%02X Y=%02X call_site=$%04X\n",
                         bank, a, kClassNames[cls], g_cpu.A, g_cpu.X, g_cpu.Y, call_site);
            std::fclose(f);
        }
        std::printf("[Dispatch] NEW miss logged: extra_func %d 0x%04X (frame %llu) target=%s\n",
                    bank, a, static_cast<unsigned long long>(g_frame_count), kClassNames[cls]);
        std::fflush(stdout);
    }

    g_dispatch_miss_count += 1;
    apply_dispatch_miss_policy("dispatch", a, g_current_bank, kClassNames[cls], call_site);
}

void nes_log_inline_miss(uint16_t j, uint8_t index) {
    // The index fills the low 8 bits, so each index at one site has its own key: $8123 with index
    // 5 gives $812305.
    int64_t key = static_cast<int64_t>(j) << 8 | index;
    if (key != s_last_inline_key) {
        std::printf("[Dispatch] INLINE MISS @$%04X A=%d (0x%02X)\n", j, index, index);
        s_last_inline_key = key;
    }
    g_miss_count_any += 1;
    g_inline_dispatch_miss_count += 1;
    // The index is passed as ctx, so index 5 appears as ctx=$0005 in the policy's message.
    apply_dispatch_miss_policy("inline_dispatch", j, g_current_bank, "INLINE", index);
}

void nes_brk_executed(uint16_t k) {
    g_brk_count += 1;
    int64_t key = static_cast<int64_t>(k) | static_cast<int64_t>(g_current_bank) << 16;
    if (key != s_last_brk_key) {
        std::printf(
            "[BRK] executed at $%04X bank=%d (frame %llu) — BRK is silently skipped under DIAG; "
            "consider real implementation if this site matters.\n",
            k, g_current_bank, static_cast<unsigned long long>(g_frame_count));
        std::fflush(stdout);
        s_last_brk_key = key;
    }
    if (g_brk_policy == 2) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "BRK at $%04X (bank=%d)", k, g_current_bank);
        request_pause(reason);
    } else if (g_brk_policy == 1) {
        std::fprintf(stderr, "[runtime] FATAL: BRK at $%04X (bank=%d, frame=%llu). Policy=fatal.\n",
                     k, g_current_bank, static_cast<unsigned long long>(g_frame_count));
        fatal_exit();
    }
}
