// Task fibers: each task channel of the game's scheduler runs on its own host context.
#pragma once
#include <setjmp.h>

#include <cstddef>
#include <cstdint>

#include "runtime/clock.h"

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

// Where the scheduler's own code stood as a frame ended: the instruction of its scan that the
// frame end interrupted and the cycles that instruction had counted by then. A machine is
// only continued exactly from there; addr 0 stands for the top of the scheduler's loop.
struct SchedulerPlace {
    uint16_t addr = 0;
    uint8_t taken = 0;
    bool operator==(const SchedulerPlace&) const = default;
};

// The scheduler marks each instruction of its scan before it runs it, with the count the
// instruction starts from (a store, no call: the scan runs every frame).
struct SchedulerMark {
    uint16_t addr;
    int32_t cycles;
};
extern SchedulerMark g_scheduler_mark;
inline void coroutine_scheduler_at(uint16_t addr) { g_scheduler_mark = {addr, g_clock.frame_cycles}; }

// Where the code stood as the frame that has just ended ended (asked in its frame callback):
// whether a task's own code was interrupted, and where the scheduler's scan stood ({0, 0}
// when it stood elsewhere). After a load or a rewind in this frame, the loaded machine's own:
// the interrupted code is left, and the machine goes on from where its frame ended.
struct FrameEnd {
    uint8_t in_task = 0;
    SchedulerPlace place;
};
FrameEnd coroutine_frame_end();

// After a machine state has been loaded under running tasks: every task fiber is dropped at
// the end of the current vblank (coroutine_take_dropped_tasks, run by the clock), the
// running one for good; a channel resumed after that goes on from the return address its
// 6502 stack holds, through the translated entries at the return sites. Whatever code the
// frame interrupted is left too: the scheduler's loop goes on at `place` (see
// coroutine_scheduler_land), as the loaded machine's own scheduler did.
void coroutine_drop_tasks(SchedulerPlace place = {});
void coroutine_take_dropped_tasks();
// A fresh machine: no drop pending, no channel marked to go on from its stack, no landing.
void coroutine_forget_dropped_tasks();

// The scheduler's loop, for loads to land in. Its routine holds a SchedulerLoop while it
// runs on the host stack (nothing on a fiber); at the top of its loop it calls
// coroutine_scheduler_setjmp() and then, on a line of its own,
//     if (sigsetjmp(g_scheduler_landing, 0) != 0) goto land;
// A load whose frame ended in the scheduler's code comes back to that point; one whose frame
// ended in a task leaves the task's fiber, and the loop sees coroutine_scheduler_landing()
// where the fiber switch returns. At `land` it goes on at the scan instruction that
// coroutine_scheduler_land() names (0: the top of the loop).
class SchedulerLoop {
public:
    SchedulerLoop();
    ~SchedulerLoop();
    SchedulerLoop(const SchedulerLoop&) = delete;
    SchedulerLoop& operator=(const SchedulerLoop&) = delete;

private:
    bool held_;
};
extern sigjmp_buf g_scheduler_landing;
int coroutine_scheduler_landing();
uint16_t coroutine_scheduler_land();

// The place a loaded machine's scheduler stood, told by the game from the machine itself (a
// save-state file holds no place); registered like the waiting check. Without one: {0, 0}.
struct Cpu6502;
using SchedulerPlaceFn = SchedulerPlace (*)(const Cpu6502& cpu, const uint8_t* ram);
void coroutine_set_scheduler_place_finder(SchedulerPlaceFn fn);
SchedulerPlace coroutine_find_scheduler_place(const Cpu6502& cpu, const uint8_t* ram);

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
// nested frame interrupted the NMI), no task's own code was interrupted (coroutine_frame_end),
// and every task waits.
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
