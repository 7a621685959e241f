#include "runtime/fiber.h"

#include <ucontext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/shadow_stack.h"

#if defined(BRIVANTIS_ASAN)
#include <sanitizer/asan_interface.h>
#endif

// Host context switches. On x86-64 a switch saves the callee-saved registers and the
// floating-point control words on the stack it leaves and takes the other stack's: unlike
// swapcontext, it makes no system call for the signal mask, which nothing here changes.
// Elsewhere, and for fibers started while the plain switch is asked for (tests compare the
// two), contexts are ucontexts switched by swapcontext.
#if defined(__x86_64__)
#define BRIVANTIS_DIRECT_SWITCH 1
extern "C" void brivantis_switch_stack(void** save_sp, void* load_sp);
extern "C" void brivantis_fiber_trampoline();
asm(R"(
    .text
    .globl brivantis_switch_stack
    .hidden brivantis_switch_stack
    .type brivantis_switch_stack, @function
brivantis_switch_stack:
    .cfi_startproc
    pushq %rbp
    pushq %rbx
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
    stmxcsr (%rsp)
    fnstcw 4(%rsp)
    movq %rsp, (%rdi)
    movq %rsi, %rsp
    ldmxcsr (%rsp)
    fldcw 4(%rsp)
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbx
    popq %rbp
    ret
    .cfi_endproc
    .size brivantis_switch_stack, .-brivantis_switch_stack

    .globl brivantis_fiber_trampoline
    .hidden brivantis_fiber_trampoline
    .type brivantis_fiber_trampoline, @function
brivantis_fiber_trampoline:
    .cfi_startproc
    .cfi_undefined rip
    callq *%rbx
    ud2
    .cfi_endproc
    .size brivantis_fiber_trampoline, .-brivantis_fiber_trampoline
)");
#endif

SchedulerMark g_scheduler_mark;
sigjmp_buf g_scheduler_landing;

namespace {
// A host context: a saved stack pointer for the direct switch, or a ucontext.
struct HostContext {
    ucontext_t uc;
    void* sp = nullptr;
    bool direct = false;  // switched by brivantis_switch_stack
};
HostContext s_coroutine_ctx[4];
HostContext sched_ctx;
bool s_plain_switch = false;

// From `from` to `to`, between the scheduler side and `fiber`, by the fiber's kind of switch.
void host_switch(HostContext& from, HostContext& to, const HostContext& fiber) {
#if defined(BRIVANTIS_DIRECT_SWITCH)
    if (fiber.direct) {
        brivantis_switch_stack(&from.sp, to.sp);
        return;
    }
#endif
    swapcontext(&from.uc, &to.uc);
}

// A context that starts `entry` on the stack [stack, stack + size).
void make_context(HostContext& c, uint8_t* stack, size_t size, void (*entry)()) {
#if defined(BRIVANTIS_DIRECT_SWITCH)
    if (!s_plain_switch) {
        // What brivantis_switch_stack pops on its way in: the control words (MXCSR and the
        // x87 word as the host has them), r15 to r12, rbx (the entry, which the trampoline
        // calls), rbp, and the trampoline as the return address; the trampoline's call
        // then finds the stack 16-byte aligned, as a call must.
        auto top = reinterpret_cast<uintptr_t>(stack + size) & ~uintptr_t{15};
        auto* frame = reinterpret_cast<uint64_t*>(top) - 10;
        uint32_t mxcsr = 0;
        uint16_t fpu_cw = 0;
        asm volatile("stmxcsr %0" : "=m"(mxcsr));
        asm volatile("fnstcw %0" : "=m"(fpu_cw));
        frame[0] = mxcsr | static_cast<uint64_t>(fpu_cw) << 32;
        for (int k = 1; k <= 4; ++k) frame[k] = 0;  // r15-r12
        frame[5] = reinterpret_cast<uint64_t>(entry);  // rbx
        frame[6] = 0;                                  // rbp
        frame[7] = reinterpret_cast<uint64_t>(&brivantis_fiber_trampoline);
        frame[8] = frame[9] = 0;
        c.sp = frame;
        c.direct = true;
        return;
    }
#endif
    c.direct = false;
    getcontext(&c.uc);
    c.uc.uc_stack.ss_sp = stack;
    c.uc.uc_stack.ss_size = size;
    c.uc.uc_link = nullptr;
    makecontext(&c.uc, entry, 0);
}
uint8_t* fiber_stack[4];
int32_t fiber_live[4];
int32_t fiber_channel = -1;
int32_t finished_channel = -1;
uint16_t fiber_entry_addr = 0;
uint8_t coroutine_active = 0;
uint8_t in_fiber = 0;
uint8_t restart_requested = 0;
// Set by coroutine_drop_tasks; carried out by coroutine_take_dropped_tasks.
uint8_t drop_pending = 0;
// Where the scheduler goes on after the drop, and whether it is yet to land there.
SchedulerPlace landing_place;
uint8_t landing = 0;
// The scheduler's loop on the host stack: held while its routine runs there, armed once it
// has set its landing point, and the shadow-stack depth of its routine.
int loop_held = 0;
bool loop_armed = false;
int loop_shadow_depth = 0;
// Channels whose fiber was dropped under a loaded machine: resumed, they go on from the
// return address their 6502 stack holds.
uint8_t continue_from_stack[4] = {};
bool fiber_continues = false;  // the fiber being started runs continue_from_stack_at
int32_t yield_count = 0, resume_count = 0, start_count = 0;
uint8_t last_yield_s = 0, last_resume_s = 0;
SchedTraceEntry sched_trace[64];
int sched_trace_count = 0, sched_trace_head = 0;
// Stack measuring: a stack made while it is on is filled with kStackPaint; the deepest byte
// that no longer holds it is as far as the task's host frames have reached.
constexpr uint8_t kStackPaint = 0xA5;
bool measure_stacks = false;
bool fiber_painted[4] = {};
size_t freed_stack_peak = 0;  // the deepest reach of the painted stacks freed so far

#if defined(BRIVANTIS_ASAN)
// The scheduler side runs on the host's own stack; remember its bounds for ASan.
const void* s_host_stack_bottom = nullptr;
size_t s_host_stack_size = 0;
#endif

void trace(int ch, uint16_t addr, uint8_t event) {
    sched_trace[sched_trace_head] = SchedTraceEntry{g_frame_count, ch, addr, g_cpu.S, event};
    sched_trace_head = (sched_trace_head + 1) % 64;
    if (sched_trace_count < 64) sched_trace_count += 1;
}

// Bytes of channel ch's painted stack written, from its top down to the deepest write. The
// frames of a suspended fiber keep ASan's poisoned redzones, so this reads unchecked.
#if defined(BRIVANTIS_ASAN)
__attribute__((no_sanitize("address")))
#endif
size_t stack_reached(int ch) {
    const uint8_t* p = fiber_stack[ch];
    size_t untouched = 0;
    while (untouched < static_cast<size_t>(kFiberStackSize) && p[untouched] == kStackPaint) ++untouched;
    return static_cast<size_t>(kFiberStackSize) - untouched;
}

void free_fiber(int ch) {
    if (fiber_painted[ch] && fiber_stack[ch]) {
        const size_t reached = stack_reached(ch);
        if (reached > freed_stack_peak) freed_stack_peak = reached;
    }
    fiber_painted[ch] = false;
#if defined(BRIVANTIS_ASAN)
    // An abandoned fiber leaves the poisoning of its live frames behind.
    if (fiber_stack[ch]) __asan_unpoison_memory_region(fiber_stack[ch], kFiberStackSize);
#endif
    std::free(fiber_stack[ch]);
    fiber_stack[ch] = nullptr;
    fiber_live[ch] = 0;
}

// Context switches, announced to AddressSanitizer so it follows the stack change.
void switch_to_fiber(int ch) {
#if defined(BRIVANTIS_ASAN)
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, fiber_stack[ch], kFiberStackSize);
    host_switch(sched_ctx, s_coroutine_ctx[ch], s_coroutine_ctx[ch]);
    __sanitizer_finish_switch_fiber(fake, &s_host_stack_bottom, &s_host_stack_size);
#else
    host_switch(sched_ctx, s_coroutine_ctx[ch], s_coroutine_ctx[ch]);
#endif
}

// From a fiber to the scheduler side. `leaving` says the fiber will never run again.
void switch_to_scheduler(int ch, bool leaving) {
#if defined(BRIVANTIS_ASAN)
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(leaving ? nullptr : &fake, s_host_stack_bottom,
                                   s_host_stack_size);
    host_switch(s_coroutine_ctx[ch], sched_ctx, s_coroutine_ctx[ch]);
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#else
    (void)leaving;
    host_switch(s_coroutine_ctx[ch], sched_ctx, s_coroutine_ctx[ch]);
#endif
}

void fiber_started() {
#if defined(BRIVANTIS_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &s_host_stack_bottom, &s_host_stack_size);
#endif
}

void back_on_scheduler(int ch) {
    in_fiber = 0;
    if (finished_channel == ch) {
        free_fiber(ch);
        finished_channel = -1;
    }
}

// From inside a task, back to the scheduler for good: it restarts its scan and drops every
// fiber (coroutine_scheduler_setjmp), this one never continued.
void leave_fiber_for_restart() {
    restart_requested = 1;
    const int ch = fiber_channel;
    trace(ch, 0xFEAA, 2);
    in_fiber = 0;
    switch_to_scheduler(ch, true);
}

// A task resumed without its fiber: runs the code at `addr`, and each time that code returns
// by RTS, the code after the JSR whose return address the RTS pulled, as the task's own
// host frames would have (a return that pulled more than its own address, the game's
// non-local returns, goes on after the JSR whose address it pulled last). It ends at a
// miss or at a return that is no RTS.
void continue_from_stack_at(uint16_t addr) {
    for (;;) {
        const uint8_t s0 = g_cpu.S;
        if (!kit_run_resume(addr)) return;
        const uint8_t pulled = static_cast<uint8_t>(g_cpu.S - s0);
        if (pulled < 2 || pulled >= 0x80) return;
        addr = static_cast<uint16_t>((g_ram[0x100 + static_cast<uint8_t>(g_cpu.S - 1)] |
                                      g_ram[0x100 + g_cpu.S] << 8) + 1);
    }
}

// Back on the scheduler's side after a task's fiber was left for good: every fiber goes.
void drop_left_fiber() {
    if (!restart_requested) return;
    restart_requested = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (fiber_live[ch]) free_fiber(ch);
    fiber_channel = -1;
    runtime_reset_vblank_depth();
}

void coroutine_entry() {
    fiber_started();
    int ch = fiber_channel;
    if (fiber_continues) continue_from_stack_at(fiber_entry_addr);
    else kit_run_addr(fiber_entry_addr);
    for (;;) {
        finished_channel = ch;
        in_fiber = 0;
        switch_to_scheduler(ch, true);
    }
}
}  // namespace

void coroutine_start(int ch, uint16_t addr) {
    if (ch < 0 || ch > 3) {
        std::fprintf(stderr, "[coroutine] start: bad channel %d\n", ch);
        return;
    }
    if (fiber_live[ch]) free_fiber(ch);
    continue_from_stack[ch] = 0;
    start_count += 1;
    fiber_channel = ch;
    trace(ch, addr, 0);
    fiber_entry_addr = addr;

    fiber_stack[ch] = static_cast<uint8_t*>(std::malloc(kFiberStackSize));
    if (!fiber_stack[ch]) {
        std::fprintf(stderr, "[coroutine] cannot allocate a %d-byte stack for channel %d\n",
                     kFiberStackSize, ch);
        std::exit(1);
    }
    fiber_painted[ch] = measure_stacks;
    if (measure_stacks) std::memset(fiber_stack[ch], kStackPaint, kFiberStackSize);
    make_context(s_coroutine_ctx[ch], fiber_stack[ch], kFiberStackSize, coroutine_entry);
    fiber_live[ch] = 1;

    finished_channel = -1;
    in_fiber = 1;
    switch_to_fiber(ch);
    back_on_scheduler(ch);
}

void coroutine_resume(int ch) {
    if (ch < 0 || ch > 3) {
        std::fprintf(stderr, "[coroutine] resume: bad channel %d\n", ch);
        return;
    }
    if (!fiber_live[ch]) {
        if (!continue_from_stack[ch]) return;
        // The scheduler's RTS has just pulled the return address of the task's yield.
        const uint16_t ret = static_cast<uint16_t>(g_ram[0x100 + static_cast<uint8_t>(g_cpu.S - 1)] |
                                                   g_ram[0x100 + g_cpu.S] << 8);
        fiber_continues = true;
        coroutine_start(ch, static_cast<uint16_t>(ret + 1));
        fiber_continues = false;
        return;
    }
    fiber_channel = ch;
    resume_count += 1;
    trace(ch, 0, 1);
    last_resume_s = g_cpu.S;
    finished_channel = -1;
    in_fiber = 1;
    switch_to_fiber(ch);
    back_on_scheduler(ch);
}

void coroutine_yield() {
    if (!coroutine_active) {
        std::fprintf(stderr, "[coroutine] yield: no active scheduler\n");
        return;
    }
    yield_count += 1;
    uint8_t y = g_cpu.S;
    int ch = fiber_channel;
    trace(ch, 0, 2);
    last_yield_s = y;
    in_fiber = 0;
    switch_to_scheduler(ch, false);
    in_fiber = 1;
    uint8_t expected = static_cast<uint8_t>(y + 4);
    if (g_cpu.S != expected) {
        std::printf("[coroutine] YIELD S MISMATCH: before=$%02X after=$%02X expected=$%02X f=%llu\n",
                    y, g_cpu.S, expected, static_cast<unsigned long long>(g_frame_count));
        std::fflush(stdout);
    }
}

void coroutine_scheduler_setjmp() {
    coroutine_active = 1;
    if (in_fiber) {
        // The game's own code jumped back into the scheduler loop from inside a task.
        leave_fiber_for_restart();
        return;  // never reached: that fiber is not continued
    }
    landing = 0;  // the loop is back at its top: a landing not taken is over
    drop_left_fiber();
    // Its landing point is set right after this, at the top of the loop (see SchedulerLoop).
    if (loop_held > 0) loop_armed = true;
}

void coroutine_drop_tasks(SchedulerPlace place) {
    drop_pending = 1;
    landing_place = place;
    runtime_set_vblank_end_hook(coroutine_take_dropped_tasks);
}

void coroutine_forget_dropped_tasks() {
    drop_pending = 0;
    for (uint8_t& mark : continue_from_stack) mark = 0;
    landing = 0;
    landing_place = {};
    g_scheduler_mark = {};
}

void coroutine_take_dropped_tasks() {
    if (!drop_pending) return;
    drop_pending = 0;
    for (int ch = 0; ch < 4; ++ch) continue_from_stack[ch] = 1;
    // Neither the interrupted task nor the interrupted scheduler goes on from where it
    // stood: the scheduler's loop goes on from the loaded machine's place.
    landing = loop_held > 0 ? 1 : 0;
    if (in_fiber) {
        // Leave the running task's fiber for good, as a jump back into the scheduler loop
        // does; the loop sees the landing where its fiber switch returns.
        leave_fiber_for_restart();
        return;  // never reached
    }
    for (int ch = 0; ch < 4; ++ch)
        if (fiber_live[ch]) free_fiber(ch);
    // The frame ended in the scheduler's own code (or in what it called): back to its
    // landing point. The host frames left behind hold nothing of the game's.
    if (landing && loop_armed) siglongjmp(g_scheduler_landing, 1);
    landing = 0;  // no scheduler loop to land in (a routine run on its own)
}

FrameEnd coroutine_frame_end() {
    if (drop_pending) return FrameEnd{0, landing_place};  // a load's machine: it waited
    if (in_fiber) return FrameEnd{1, {}};
    if (g_scheduler_mark.addr == 0) return {};
    // No instruction counts more than 7 cycles in one go; anything else is a mark left from
    // before the frame.
    const int32_t taken = g_clock.frame_end_cycles - g_scheduler_mark.cycles;
    if (taken <= 0 || taken > 7) return {};
    return FrameEnd{0, SchedulerPlace{g_scheduler_mark.addr, static_cast<uint8_t>(taken)}};
}

SchedulerLoop::SchedulerLoop() : held_(in_fiber == 0) {
    if (!held_) return;
    if (loop_held++ == 0) loop_shadow_depth = g_trelk_true_depth;
}

SchedulerLoop::~SchedulerLoop() {
    if (!held_) return;
    // Its landing point goes with it; a loop still running below arms its own again.
    loop_armed = false;
    if (--loop_held == 0) landing = 0;
}

int coroutine_scheduler_landing() { return landing; }

uint16_t coroutine_scheduler_land() {
    landing = 0;
    drop_left_fiber();
    // The routine names of the code left behind go with it.
    shadow_stack_truncate(loop_shadow_depth);
    // The instruction goes on from its start: the cycles it had counted are counted again.
    runtime_set_frame_cycles(g_clock.frame_cycles - landing_place.taken);
    const uint16_t at = landing_place.addr;
    landing_place = {};
    return at;
}

namespace {
TasksWaitingFn s_tasks_waiting = nullptr;
SchedulerPlaceFn s_place_finder = nullptr;
}  // namespace

void coroutine_set_tasks_waiting_check(TasksWaitingFn fn) { s_tasks_waiting = fn; }
void coroutine_set_scheduler_place_finder(SchedulerPlaceFn fn) { s_place_finder = fn; }
SchedulerPlace coroutine_find_scheduler_place(const Cpu6502& cpu, const uint8_t* ram) {
    return s_place_finder ? s_place_finder(cpu, ram) : SchedulerPlace{};
}
int coroutine_tasks_waiting(const uint8_t* ram) { return s_tasks_waiting ? s_tasks_waiting(ram) : 1; }
int coroutine_in_task() { return in_fiber; }
int coroutine_at_save_point() {
    return !runtime_in_nested_frame() && !coroutine_frame_end().in_task && coroutine_tasks_waiting(g_ram);
}

int coroutine_is_active() { return coroutine_active; }
int coroutine_has_context(int ch) { return ch >= 0 && ch <= 3 ? fiber_live[ch] : 0; }
int coroutine_get_current_channel() { return fiber_channel; }
size_t coroutine_stack_in_use() {
    if (!in_fiber || fiber_channel < 0 || !fiber_stack[fiber_channel]) return 0;
    const auto top = reinterpret_cast<uintptr_t>(fiber_stack[fiber_channel]) + kFiberStackSize;
    return top - reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}
void coroutine_measure_stacks(bool on) {
    measure_stacks = on;
    freed_stack_peak = 0;
    for (bool& painted : fiber_painted) painted = false;
}
size_t coroutine_stack_peak() {
    size_t peak = freed_stack_peak;
    for (int ch = 0; ch < 4; ++ch)
        if (fiber_painted[ch] && fiber_stack[ch] && stack_reached(ch) > peak) peak = stack_reached(ch);
    return peak;
}
void coroutine_get_debug_counters(int* yields, int* resumes, int* starts, uint8_t* ys,
                                  uint8_t* rs) {
    if (yields) *yields = yield_count;
    if (resumes) *resumes = resume_count;
    if (starts) *starts = start_count;
    if (ys) *ys = last_yield_s;
    if (rs) *rs = last_resume_s;
}
void coroutine_get_sched_trace(int* count, int* head) {
    if (count) *count = sched_trace_count;
    if (head) *head = sched_trace_head;
}
const SchedTraceEntry* coroutine_get_sched_trace_buf() { return sched_trace; }
int coroutine_restart_requested() { return restart_requested; }
void coroutine_set_channel(int ch) { fiber_channel = ch; }
void coroutine_set_plain_switch(int on) { s_plain_switch = on != 0; }
