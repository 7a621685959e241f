/*
 * Keeps a stack of function names beside the emulated one, and a trace of bails that quotes it.
 * The true depth may exceed the table's capacity, while g_trelk_stack_top stops at
 * kTrelkStackSize. bail_trace snapshots both stacks into a 32-entry ring and adds the same row to
 * a CSV log.
 */
#include "runtime/shadow_stack.h"

#include <cstdio>

#include "runtime/cpu.h"
#include "util/safe_file.h"

const char* g_trelk_stack[kTrelkStackSize];
int g_trelk_stack_top = 0;
int g_trelk_true_depth = 0;
const char* g_last_trelk_func = "(none)";

void shadow_stack_reset() {
    g_trelk_true_depth = 0;
    g_trelk_stack_top = 0;
    g_last_trelk_func = "(none)";
}

// Can only shrink the stack: a depth above the true one is lowered to it, and a negative one
// becomes 0.
void shadow_stack_truncate(int depth) {
    if (depth < 0) depth = 0;
    if (depth > g_trelk_true_depth) depth = g_trelk_true_depth;
    g_trelk_true_depth = depth;
    g_trelk_stack_top = depth < kTrelkStackSize ? depth : kTrelkStackSize;
    // Beyond the table's capacity no name is stored for this depth, so the last function is left
    // as it was.
    if (depth == 0) g_last_trelk_func = "(none)";
    else if (depth <= kTrelkStackSize) g_last_trelk_func = g_trelk_stack[depth - 1];
}

BailTraceEntry g_bail_trace[32];
int g_bail_trace_idx = 0;
int g_bail_trace_count = 0;

namespace {
bool s_bail_log_tried = false;
FILE* s_bail_log = nullptr;
}  // namespace

const char* trelk_stack_name(int below) {
    // Counts down from the top: with three names held, below=1 reads slot 1.
    int idx = g_trelk_stack_top - 1 - below;
    if (idx < 0 || below < 0) return "(none)";
    const char* n = g_trelk_stack[idx];
    return n ? n : "(none)";
}

void bail_trace(uint16_t jsr_addr, uint8_t expected_s) {
    BailTraceEntry& e = g_bail_trace[g_bail_trace_idx];
    e.frame = g_frame_count;
    e.caller_pc = jsr_addr;
    e.expected_s = expected_s;
    e.actual_s = g_cpu.S;
    e.stack_top = g_trelk_stack_top;
    e.fn0 = g_trelk_stack_top >= 1 ? trelk_stack_name(0) : "(none)";
    e.fn1 = g_trelk_stack_top >= 2 ? trelk_stack_name(1) : "(none)";
    g_bail_trace_idx = (g_bail_trace_idx + 1) % 32;
    if (g_bail_trace_count < 32) g_bail_trace_count += 1;

    if (!s_bail_log_tried) {
        // Set before opening, so a failed open is not retried on later bails.
        s_bail_log_tried = true;
        s_bail_log = safe_file_open(".", "bail_trace.log", SafeOpen::kTruncate, "[runtime]");
        if (s_bail_log) {
            std::fputs("frame,caller_pc,exp_sp,act_sp,stk_top,fn0,fn1\n", s_bail_log);
            std::fflush(s_bail_log);
        }
    }
    if (s_bail_log) {
        std::fprintf(s_bail_log, "%llu,$%04X,$%02X,$%02X,%d,%s,%s\n",
                     static_cast<unsigned long long>(e.frame), e.caller_pc, e.expected_s,
                     e.actual_s, e.stack_top, e.fn0 ? e.fn0 : "?", e.fn1 ? e.fn1 : "?");
        // Flushing each row keeps it on file if the program then ends abruptly.
        std::fflush(s_bail_log);
    }
}
