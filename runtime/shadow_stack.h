// Shadow stack of translated routine names, and the trace of JSRs whose callee left S changed.
#pragma once
#include <cstdint>

constexpr int kTrelkStackSize = 16;

extern const char* g_trelk_stack[kTrelkStackSize];
extern int g_trelk_stack_top;           // shown depth, 0-16
extern const char* g_last_trelk_func;   // "(none)" when the stack is empty

struct BailTraceEntry {
    uint64_t frame;
    uint16_t caller_pc;
    uint8_t expected_s;
    uint8_t actual_s;
    int32_t stack_top;
    const char* fn0;
    const char* fn1;
};
extern BailTraceEntry g_bail_trace[32];
extern int g_bail_trace_idx, g_bail_trace_count;

// The true nesting depth; names are kept only for the first 16 levels.
extern int g_trelk_true_depth;
// Empty stack, no routine entered yet.
void shadow_stack_reset();
// Back to `depth` names, as when every routine above them has returned.
void shadow_stack_truncate(int depth);

inline const char* trelk_stack_push(const char* name) {
    if (g_trelk_true_depth < kTrelkStackSize) g_trelk_stack[g_trelk_true_depth] = name;
    g_trelk_true_depth += 1;
    g_trelk_stack_top = g_trelk_true_depth < kTrelkStackSize ? g_trelk_true_depth : kTrelkStackSize;
    g_last_trelk_func = name;
    return name;
}

template <typename T>
inline T trelk_stack_pop(T value) {
    if (g_trelk_true_depth <= 0) {
        g_last_trelk_func = "(none)";
        return value;
    }
    g_trelk_true_depth -= 1;
    int d = g_trelk_true_depth;
    g_trelk_stack_top = d < kTrelkStackSize ? d : kTrelkStackSize;
    if (d == 0) g_last_trelk_func = "(none)";
    else if (d <= kTrelkStackSize) g_last_trelk_func = g_trelk_stack[d - 1];
    // Deeper than the names kept: the last known name stays.
    return value;
}
inline void trelk_stack_pop() { trelk_stack_pop(0); }

// Name at shadow-stack position `below` under the top (0 = top), or "(none)".
const char* trelk_stack_name(int below);

void bail_trace(uint16_t jsr_addr, uint8_t expected_s);

// Pushes a routine's name on entry and pops it on every way out of the routine.
struct RoutineScope {
    explicit RoutineScope(const char* name) { trelk_stack_push(name); }
    ~RoutineScope() { trelk_stack_pop(); }
    RoutineScope(const RoutineScope&) = delete;
    RoutineScope& operator=(const RoutineScope&) = delete;
};
