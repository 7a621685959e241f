// Task fibers: each task channel of the game's scheduler runs on its own host context.
#pragma once
#include <cstddef>
#include <cstdint>

struct SchedTraceEntry {
    uint64_t frame;
    int32_t channel;
    uint16_t address;  // start address, $FEAA for a restart, 0 otherwise
    uint8_t s;
    uint8_t event;     // 0 START, 1 RESUME, 2 YIELD
};

constexpr int kFiberStackSize = 1 << 20;

void coroutine_scheduler_setjmp();
void coroutine_start(int channel, uint16_t entry_addr);
void coroutine_resume(int channel);
void coroutine_yield();

// After a machine state has been loaded under running tasks: every task fiber is dropped at
// the end of the current vblank (coroutine_take_dropped_tasks, run by the clock), the
// running one for good; a channel resumed after that goes on from the return address its
// 6502 stack holds, through the translated entries at the return sites.
void coroutine_drop_tasks();
void coroutine_take_dropped_tasks();
// A fresh machine: no drop pending, no channel marked to go on from its stack.
void coroutine_forget_dropped_tasks();

// Whether the tasks of a machine (its 2 KB of RAM) can go on from their saved stacks:
// every task waits, none was running when the machine was taken. The game's scheduler
// registers the test of its channel table; without one every machine counts as waiting.
using TasksWaitingFn = int (*)(const uint8_t* ram);
void coroutine_set_tasks_waiting_check(TasksWaitingFn fn);
int coroutine_tasks_waiting(const uint8_t* ram);
// 1 while a task's own code runs on its fiber: a frame end met now interrupted that task,
// whose place no stack holds yet (its frame wait marks the channel sleeping before it
// stores the stack pointer), whatever its channel byte says.
int coroutine_in_task();
// Whether the machine as it stands is a save point: the frame callback is not nested (a
// nested frame interrupted the NMI), no task's own code was interrupted, and every task
// waits.
int coroutine_at_save_point();

int coroutine_is_active();
int coroutine_has_context(int channel);
int coroutine_get_current_channel();
// Bytes of the running fiber's host stack in use down to the caller; 0 off the fibers.
size_t coroutine_stack_in_use();
// Stack measuring, for soaks: while it is on, each fiber stack made is painted, and
// coroutine_stack_peak tells the most bytes any task's fiber has used (fibers already freed
// included). Switching it on or off starts afresh: stacks made before are not counted.
void coroutine_measure_stacks(bool on);
size_t coroutine_stack_peak();
void coroutine_get_debug_counters(int* yields, int* resumes, int* starts, uint8_t* last_yield_s,
                                  uint8_t* last_resume_s);
void coroutine_get_sched_trace(int* count, int* head);
const SchedTraceEntry* coroutine_get_sched_trace_buf();
int coroutine_restart_requested();
void coroutine_set_channel(int channel);
// Fibers started from now on switch through swapcontext (the portable switch, saving the
// signal mask) instead of the direct one; for tests that compare the two.
void coroutine_set_plain_switch(int on);
