// Routine sweep: every translated routine in the registry, called as a JSR would call it,
// from seeded random machine states on a task fiber. Each run must return (or yield to the
// scheduler) within a bounded number of frames with S back where the JSR found it, and
// keep the sanitizers quiet. Routines whose stack effect is their contract are on one
// listed set below and are checked for what they do promise instead.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "nes/ppu.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

#if defined(BRIVANTIS_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int kSeeds = 32;
constexpr int kShards = 16;
// CPU frames a run may take before it is cut off; yields end a run at once. The longest
// finite job is a fill of 256 pattern pages ($C59D with Y = 0), about 20 frames.
constexpr int kMaxFrames = 24;
constexpr uint16_t kTrampolineAddr = 0xFFF0;  // no routine of the game lives here
constexpr uint16_t kJsrAddr = 0xFFF0;

enum Outcome : uint8_t {
    kReturned = 1,          // came back to the JSR
    kYielded = 2,           // switched to the scheduler side (a frame wait)
    kEnteredScheduler = 4,  // jumped into the scheduler loop from the task
    kCutOff = 8,            // still running after kMaxFrames frames
};
const char* outcome_name(int o) {
    switch (o) {
    case kReturned: return "returned";
    case kYielded: return "yielded";
    case kEnteredScheduler: return "entered the scheduler loop";
    case kCutOff: return "was cut off after the frame bound";
    }
    return "?";
}

// ---- the listed set: routines whose stack effect is their contract ----------------------
// One row names a routine, or a run of entries first..last of one bank (the entries of one
// body), with the one thing the sweep checks for them instead of a balanced return.
enum Kind {
    // Reset code: falls into the scheduler loop, which drops the task.
    kEntersScheduler,
    // The scheduler loop after its head: it starts and resumes fibers itself, so it runs
    // from the host side as the reset runs it; asked to stop, it returns at its next scan
    // with no task fiber left behind.
    kSchedulerLoop,
    // Frame waits: the task yields to the scheduler (an entry past the wait may return,
    // balanced, when the state says the wait is over).
    kYields,
    // Interrupt handlers: entered with the IRQ entry's (or the NMI's) pushes above the
    // interrupt frame, they return by RTI, S up 3 to 9 from their entry; entries that
    // are plain subroutines of the handler code return by RTS, balanced.
    kEndsWithRti,
    // Entered inside a push/pull window, or with a stack contract of their own: S moves by
    // the same amount on every seed, as the 6502 code from that address does.
    kFixedEffect,
    // Task code that never returns by design: it waits for frames, and leaves only by
    // jumps that change the stack as their target needs.
    kNeverReturns,
    // When they return, balanced; nothing else asked.
    kMayLoop,
    // Push and leave through a vector: their stack effect is the target's. Only the frame
    // bound and the sanitizers apply.
    kHandsOver,
};
struct Listed {
    const char* first;
    const char* last;  // null: the one routine `first`
    Kind kind;
    bool may_loop;     // loops for ever on some states, as the 6502 code does: cut off
    const char* reason;
};
// Seeded states break invariants the game keeps: oam_index is always a multiple of 4 where
// the OAM clear at $C60C runs (it steps X by 4 until it wraps to 0).
const Listed kListed[] = {
    {"func_801A_b1", "func_8078_b1", kFixedEffect, true, "weapon menu past its push of the four sprite banks: the window closing pulls them; its OAM clear loops for ever on an unaligned oam_index"},
    {"func_83A5_b1", "func_8477_b1", kFixedEffect, false, "weapon menu's label redraw: pulls the cursor pushed at $A398"},
    {"func_80E6_b1", nullptr, kFixedEffect, true, "window closing: pulls the four sprite banks the menu or award entry pushed; its OAM clear loops for ever on an unaligned oam_index"},
    {"func_816E_b1", nullptr, kFixedEffect, true, "award fill loop: its closing pulls the banks pushed at $A15B; its OAM clear loops for ever on an unaligned oam_index"},
    {"func_81AA_b1", nullptr, kMayLoop, true, "window opening loop: its OAM clear loops for ever on an unaligned oam_index"},
    {"func_82EA_b1", nullptr, kMayLoop, true, "sub-screen frame: its OAM clear loops for ever on an unaligned oam_index"},
    {"func_80E7_b14", "func_80F9_b14", kFixedEffect, false, "contact damage tails: pull the bank pushed at the routine's start"},
    {"func_817C_b14", nullptr, kFixedEffect, false, "shot hits: branches into the damage code that pulls the bank pushed before it"},
    {"func_81B6_b14", "func_824D_b14", kFixedEffect, false, "shot damage and its exit: pull the bank pushed before them"},
    {"func_8296_b14", nullptr, kFixedEffect, false, "contact attack past its bank push: the damage code pulls it"},
    {"func_8A2E_b14", nullptr, kFixedEffect, false, "surface crawler's wall probe: entered past its push of obj_dir, pulls it"},
    {"func_9286_b14", "func_92AA_b14", kHandsOver, false, "launcher's child count: its loop steps back to $9290 through the dispatcher, which runs what the $8000 window holds there"},
    {"func_945F_b14", "func_9509_b14", kHandsOver, false, "multi-box walker: its contact tests JSR $8097 through the dispatcher, which runs what the $8000 window holds; entries past its push of obj_y pull it at $9509"},
    {"func_995B_b14", "func_9963_b14", kFixedEffect, false, "lobbing turret's speed class: inside the push of its heading, which the offset add pulls"},
    {"func_A805_b14", nullptr, kFixedEffect, false, "tinted shooter past its push of obj_y: pulls it"},
    {"func_A885_b14", nullptr, kFixedEffect, false, "child chain inside the push of its step number: pulls it"},
    {"func_A904_b14", "func_A90A_b14", kFixedEffect, false, "tinted shooter's shot past its push of the low x byte: pulls it"},
    {"func_BDF9_b14", "func_BE25_b14", kHandsOver, false, "item pickup: jumps through the item kind's handler pointer, whatever code the ROM table gives"},
    {"func_BE56_b14", "func_BE8D_b14", kMayLoop, true, "energy refill: ends frames through $FD6E until its units are given; on seeded states that wait spins, as the listed $FD6E does"},
    {"func_8023_b11", nullptr, kHandsOver, false, "sound driver's table jump: pulls its caller's return address and jumps through the table behind that JSR"},
    {"func_820A_b11", nullptr, kFixedEffect, false, "end of the sound driver's channel loop: pulls the channel mask pushed at $81F3"},
    {"func_8099_b11", "func_80A6_b11", kFixedEffect, false, "sound update's channel loop: pulls the channel mask pushed at $8089"},
    {"func_83ED_b11", "func_8409_b11", kFixedEffect, false, "music note decode: pulls the note byte pushed at $83DA"},
    {"func_8580_b11", nullptr, kFixedEffect, false, "end of a music stream: pulls the return address of the stream command's JSR"},
    {"func_A000_b4", "func_A012_b4", kHandsOver, false, "bank 9's entry table: JMPs through the dispatcher to the hook that the $8000 window holds"},
    {"func_8000_b2", "func_8012_b2", kHandsOver, false, "bank 4's entry table: JMPs through the dispatcher by run address to what the $A000 window holds"},
    {"func_8465_b2", nullptr, kHandsOver, false, "swaying faller: JMPs to $A484 through the dispatcher, which runs what the $A000 window holds"},
    {"func_8BD6_b9", nullptr, kHandsOver, false, "meter-filling boss: JSR $A003 (the brick step) through the dispatcher, whatever the $A000 window holds"},
    {"func_8000_b9", "func_801B_b9", kHandsOver, false, "bank 18's entry table: JMPs through the dispatcher by run address to what the $A000 window holds"},
    {"func_8058_b9", nullptr, kHandsOver, false, "bank 18's state dispatch: jumps to the handler its ROM state table names, whatever the $A000 window holds there"},
    {"func_815D_b9", nullptr, kFixedEffect, false, "aimed-shot series: pulls the three bytes its caller pushed before jumping to it, then returns past them"},
    {"func_903B_b9", nullptr, kHandsOver, false, "sliding background boss: JSR $A003 (the brick step) through the dispatcher, whatever the $A000 window holds"},
    {"func_97FF_b9", "func_9830_b9", kHandsOver, false, "climber: JMPs on through the dispatcher by run address to what the $A000 window holds"},
    {"func_A000_b2", "func_A01E_b2", kHandsOver, false, "bank 5's entry table: the behaviours it enters dispatch their states through ROM tables"},
    {"func_A022_b2", nullptr, kHandsOver, false, "thrower: jumps to the handler its ROM state table names"},
    {"func_A039_b2", nullptr, kHandsOver, false, "thrower at rest: JSR $8003 (weapon hit) through the dispatcher, whatever the $8000 window holds"},
    {"func_A299_b2", nullptr, kFixedEffect, false, "leaping shooter past its push of the player's y: pulls it"},
    {"func_A393_b2", "func_A3A3_b2", kHandsOver, false, "hopping enemy: jumps to the handler its ROM state table names"},
    {"func_A4D6_b2", "func_A4E2_b2", kFixedEffect, false, "hopper's shot spawner past its push of the player's y: pulls it"},
    {"func_A8D7_b2", "func_A8DC_b2", kFixedEffect, false, "wall crawler past its push of obj_dir: pulls it back after the walk"},
    {"func_8250_b2", nullptr, kHandsOver, false, "state-table spawner: jumps to the handler its state table names, whatever the $A000 window holds there"},
    {"func_8300_b2", nullptr, kHandsOver, false, "walker: its JMP to $A31A goes through the dispatcher, which runs what the $A000 window holds"},
    {"func_8000_b3", "func_8012_b3", kHandsOver, false, "bank 6's entry table: JMPs through the dispatcher by run address to what the $A000 window holds"},
    {"func_801C_b3", nullptr, kHandsOver, false, "hopping gunner: jumps to the handler its ROM state table names"},
    {"func_8044_b3", nullptr, kHandsOver, false, "gunner's boss initialiser: runs on into $A046 through the dispatcher, which runs what the $A000 window holds"},
    {"func_807D_b3", "func_808D_b3", kHandsOver, false, "gunner's hop preparation: JMPs to $A1A2 through the dispatcher, which runs what the $A000 window holds"},
    {"func_81A2_b3", nullptr, kHandsOver, false, "random hop set-up: runs on into its RTS at $A1C7 through the dispatcher, which runs what the $A000 window holds"},
    {"func_824E_b3", nullptr, kHandsOver, false, "shielded leaper: jumps to the handler its ROM state table names"},
    {"func_84B3_b3", nullptr, kHandsOver, false, "triple-shot launcher: jumps to the handler its ROM state table names, whatever the $A000 window holds there"},
    {"func_862B_b3", nullptr, kHandsOver, false, "homing shot: JMPs to $A642 and $A68B through the dispatcher, which runs what the $A000 window holds"},
    {"func_8698_b3", nullptr, kHandsOver, false, "hopping walker: jumps to the handler its ROM state table names, whatever the $A000 window holds there"},
    {"func_86D9_b3", nullptr, kHandsOver, false, "hopping walker's walk: JMPs to $A6EF through the dispatcher, which runs what the $A000 window holds"},
    {"func_A000_b3", "func_A00C_b3", kHandsOver, false, "bank 7's entry table: JMPs to behaviours that jump to the handlers their ROM state tables name, or JSR through the dispatcher"},
    {"func_A019_b3", "func_A029_b3", kHandsOver, false, "leaping boss: jumps to the handler its ROM state table names"},
    {"func_A24E_b3", nullptr, kFixedEffect, false, "leaping boss's shot spawner past its push of the shot's low x byte: pulls it"},
    {"func_A319_b3", "func_A355_b3", kHandsOver, false, "hopping boss's hop phase: branches to the RTS at $A301 (and, attacking, $A3E6) through the dispatcher, which runs what the $A000 window holds"},
    {"func_A36C_b3", "func_A3D2_b3", kHandsOver, false, "hopping boss's hop frame: a landing that does not turn branches to the RTS at $A3E6 through the dispatcher, whatever the $A000 window holds"},
    {"func_A3E7_b3", "func_A423_b3", kHandsOver, false, "hopping boss's attack phase: branches to the RTS at $A3E6 through the dispatcher, whatever the $A000 window holds"},
    {"func_A688_b3", "func_A698_b3", kFixedEffect, false, "waypoint jumper's shot offset past its push of obj_dir: pulls it"},
    {"func_A012_b3", nullptr, kHandsOver, false, "entry JMP to the twin jumpers, whose JSR $8003 runs whatever the $8000 window holds"},
    {"func_A6B2_b3", "func_A6E1_b3", kHandsOver, false, "twin jumpers: JSR $8003 (the engine's shot-hit test) through the dispatcher, whatever the $8000 window holds"},
    {"func_A972_b3", "func_A99C_b3", kHandsOver, false, "second twin: jumps to the twin jumpers, whose JSR $8003 runs whatever the $8000 window holds"},
    {"func_A000_b5", "func_A003_b5", kHandsOver, false, "bank 11's entry table: JMPs through the dispatcher by run address to what the $8000 window holds"},
    {"func_A006_b5", "func_A422_b5", kHandsOver, true, "teleport-out scene: task code that waits for frames; its jumps and calls between its routines go through the dispatcher by run address, whatever the $8000 window holds"},
    {"func_A439_b5", "func_A61B_b5", kHandsOver, true, "fortress map scene and the flight screen's climb and sway steps: task code that waits for frames; its calls and run-ons between its routines go through the dispatcher by run address, whatever the $8000 window holds"},
    {"func_9006_b12", nullptr, kNeverReturns, false, "front end's final-stage entry: jumps into the set-up, which waits for frames and goes on into the start of a life"},
    {"func_9ABC_b12", "func_9ABE_b12", kNeverReturns, false, "final-stage set-up: $9ABC pulls its caller's return address; waits for frames, then jumps to the start of a life"},
    {"func_A765_b1", "func_A885_b1", kHandsOver, true, "password check: leaves by jumps (entry screen, $9212), or drops its caller's return address and jumps to $CBCE; its sprite-hiding loops run for ever from an X that is no multiple of 4"},
    {"func_9C9D_b13", nullptr, kFixedEffect, false, "spawn entered at its used-up test: pulls the entry index pushed before it"},
    {"func_8000_b7", "func_8003_b7", kHandsOver, false, "text engine's jump table: JMPs through the dispatcher by run address to what the $A000 window holds"},
    {"func_805F_b7", nullptr, kYields, false, "text window clear: two frame waits"},
    {"func_A000_b7", "func_A1F7_b7", kNeverReturns, true, "credits roll and end scene: task code that ends frames for ever; its OAM clear loops for ever on an unaligned oam_index"},
    {"func_8000_b6", "func_8367_b6", kNeverReturns, true, "final sequence, opening and gallery: frame waits, leaves only by jumps onward"},
    {"func_836D_b6", "func_8577_b6", kNeverReturns, true, "final sequence, closing scenes: frame waits"},
    {"func_8589_b6", "func_85B3_b6", kHandsOver, false, "closing hand-over: no wait, jumps to $A000 of bank 15 through the dispatcher"},
    {"func_85E5_b6", nullptr, kFixedEffect, false, "strip step entered past its push of block_index: pulls it"},
    {"func_85F3_b6", "func_8617_b6", kMayLoop, true, "record-list copy: runs on for ever through a list without its end byte"},
    {"func_C000", "func_C120", kEndsWithRti, false, "NMI handler: pulls Y, X, A, P and returns by RTI"},
    {"func_C121", "func_C141", kFixedEffect, false, "post-NMI routine: entered by RTI, builds its own return address"},
    {"func_C143", "func_C146", kHandsOver, false, "IRQ entry: pushes the registers, jumps through irq_vector"},
    {"func_C152", "func_C4C3", kEndsWithRti, false, "raster IRQ handlers: pull what the IRQ entry pushed, RTI"},
    {"func_C4F8", "func_C519", kMayLoop, true, "PPU update list: loops for ever without its end marker"},
    {"func_C5E9", "func_C613", kMayLoop, true, "OAM clear: loops for ever on an unaligned oam_index"},
    {"func_C7E5", "func_C7F0", kFixedEffect, false, "table jump: pulls the table's high byte the caller pushed"},
    {"func_C848", "func_C878", kFixedEffect, false, "inside the push/pull of the room's sprite set"},
    {"func_C8A8", "func_C8B4", kFixedEffect, false, "inside the push/pull of the caller's X and Y"},
    {"func_C8D0", "func_CB94", kNeverReturns, true, "game flow: task 0's loop, never returns"},
    {"func_CBA7", "func_CBA9", kHandsOver, false, "game flow's exit: jumps to the front end's stage start"},
    {"func_CBB1", "func_CC03", kNeverReturns, true, "game flow: task 0's loop, never returns"},
    {"func_CD34", "func_CD8D", kHandsOver, false, "player update: jumps to the handler that player_state_table names"},
    {"func_CDF0", "func_CE1B", kFixedEffect, false, "platform carry past its pushes: pulls the speed and facing pushed at its head"},
    {"func_CE36", "func_CEA0", kHandsOver, false, "ground handler: jumps through support_handler_table; fires through the weapon's fire routine"},
    {"func_CEAD", "func_CEEB", kHandsOver, false, "jump start and walking phase: air control or the shoot tail fire through the weapon's fire routine"},
    {"func_CF0A", "func_CF2F", kHandsOver, false, "walking start: the shoot tail fires through the weapon's fire routine"},
    {"func_CF4B", "func_CF59", kHandsOver, false, "standing and the shoot tail: fire through the weapon's fire routine"},
    {"func_CF7B", "func_CFDF", kHandsOver, false, "flight handler: jumps to the jump start, fires through the weapon's fire routine; entries past its push pull the held bits"},
    {"func_D007", "func_D0D1", kHandsOver, false, "vertical step: air control fires through the weapon's fire routine; entries past its PHP pull a caller byte"},
    {"func_D0DA", "func_D0F9", kHandsOver, false, "weapon fire: jumps to the routine the weapon's fire table names"},
    {"func_D371", nullptr, kFixedEffect, false, "pose raise past its push of A: pulls the caller's byte"},
    {"func_D380", "func_D385", kFixedEffect, false, "pose lower past its push of A: pulls the caller's byte"},
    {"func_D49F", "func_D4A3", kFixedEffect, false, "ladder grab: inside its PHP/PLP window, pulls the caller's byte"},
    {"func_D4D1", "func_D4D5", kFixedEffect, false, "ladder grab from above: inside its PHP/PLP window, pulls the caller's byte"},
    {"func_D522", "func_D52C", kFixedEffect, false, "climb: inside its PHA/PLA window, pulls the caller's byte"},
    {"func_D613", "func_D69D", kHandsOver, false, "held state: jumps to the jump start and the steering tail, which fire through the weapon's fire routine; entries past the y-speed pushes pull them"},
    {"func_D732", nullptr, kFixedEffect, false, "hurt tail: pulls the sprite flags pushed before the jump to it"},
    {"func_D858", "func_D917", kHandsOver, false, "carrier form: fires through the weapon's fire routine; $D917 pulls the animation pushed before it"},
    {"func_D991", "func_D9AD", kHandsOver, false, "push-back: pushes the facing and runs on into its restore, which pulls it; entries past the push pull it"},
    {"func_DBB3", nullptr, kHandsOver, false, "the operand byte read as a BMI aimed inside an instruction at $DC15: a miss that ends the routine without RTS"},
    {"func_DDCC", nullptr, kYields, true, "stage entry: frame waits; its OAM clear loops for ever on an unaligned oam_index"},
    {"func_EE16", "func_EE2D", kFixedEffect, false, "push out up past its push of tmp_11: pulls it"},
    {"func_EE34", nullptr, kFixedEffect, false, "strip redraw far call past its push of prg_r6: pulls it"},
    {"func_EE47", "func_EE51", kFixedEffect, false, "strip redraw far call past its push of prg_r6: pulls it"},
    {"func_F2DB", "func_F30A", kMayLoop, true, "meter sprite loop: loops for ever on an unaligned OAM offset when y misses $10"},
    {"func_F8D0", nullptr, kFixedEffect, false, "horizontal distance: pulls the low byte pushed before it"},
    {"func_FA61", nullptr, kFixedEffect, false, "inside the push/pull of the x distance's low byte: pulls it"},
    {"func_FD5D", "func_FD70", kYields, true, "end of frame keeping the caller's banks"},
    {"func_FD77", "func_FD78", kFixedEffect, false, "after the frame wait: pulls the caller's banks"},
    {"func_FD80", "func_FD86", kYields, true, "end of frame keeping the caller's banks"},
    {"func_FD9D", nullptr, kFixedEffect, false, "pulls the caller's bank pushed before it"},
    {"func_FDAB", nullptr, kFixedEffect, false, "past the push of the caller's bank it pulls later"},
    {"func_FE00", "func_FEAA", kEntersScheduler, true, "reset: ends in the scheduler loop; its OAM clear loops on an unaligned oam_index"},
    {"func_FEAF", "func_FEF1", kSchedulerLoop, false, "scheduler loop: switches fibers, never returns"},
    {"func_FF0A", "func_FF11", kEntersScheduler, false, "end of task: jumps into the scheduler loop"},
    {"func_FF1A", "func_FF1E", kYields, false, "wait X frames: a loop of yields"},
    {"func_FF21", "func_FF39", kYields, false, "yield and its tails: the scheduler pulls X, Y and the return"},
    {"func_FF57", "func_FF65", kYields, true, "end of frame: OAM clear, then waits for the NMI"},
    {"func_FFB1", "func_FFBB", kFixedEffect, false, "inside the push/pull of a sound request"},
};

struct Range {
    uint16_t lo, hi;
    int bank;
};
// The addresses a row covers, from its names in the registry; false when one is missing.
bool row_range(const Listed& l, Range& r) {
    const RoutineEntry* a = runtime_find_routine(l.first);
    const RoutineEntry* b = runtime_find_routine(l.last ? l.last : l.first);
    if (!a || !b || a->bank != b->bank || a->addr > b->addr) return false;
    r = Range{a->addr, b->addr, a->bank};
    return true;
}
// Every row's range, looked up once per process: a lookup walks the whole registry, and the
// rows' names keep their addresses while the sweep runs (stand-ins keep the names).
struct RowRange {
    const Listed* row;
    Range range;
};
const std::vector<RowRange>& row_ranges() {
    static const std::vector<RowRange> ranges = [] {
        std::vector<RowRange> v;
        for (const Listed& l : kListed) {
            Range r;
            if (row_range(l, r)) v.push_back(RowRange{&l, r});
        }
        return v;
    }();
    return ranges;
}
const Listed* listed(const RoutineEntry& e) {
    for (const RowRange& rr : row_ranges()) {
        const Range& r = rr.range;
        if (e.bank == r.bank && e.addr >= r.lo && e.addr <= r.hi) return rr.row;
    }
    return nullptr;
}

// ---- one run --------------------------------------------------------------------------------
RoutineFn g_target;
uint8_t g_s_before;
uint8_t g_s_after;
bool g_returned;
bool g_left_transfer;
bool g_rti;
bool g_cut_off;
int g_frames;
volatile sig_atomic_t g_in_run;
// What was running, for a sanitizer report or a crash.
const char* g_current_name = "";
int g_current_seed = -1;

// The JSR into the routine under test, from the fixed bank. It serves run after run on one
// fiber: after each return it parks in a yield, and the next run resumes it (a fiber is
// started afresh only after a run that did not come back). Random pointer tables may send
// a routine to this address too: there it stands as a placeholder.
bool g_in_trampoline;
bool g_parked;
void sweep_trampoline() {
    if (g_in_trampoline) return kit_placeholder(0);
    for (;;) {
        g_in_trampoline = true;
        g_s_before = g_cpu.S;
        g_rti_target = 0;
        bool balanced = jsr(kJsrAddr, g_target);
        (void)balanced;  // judged from S itself
        g_s_after = g_cpu.S;
        g_rti = g_rti_target != 0;
        g_left_transfer = g_tail.pending;
        g_tail.pending = 0;  // the sweep's own caller has nowhere to go
        g_returned = true;
        g_in_trampoline = false;
        g_in_run = 0;
        coroutine_yield();
    }
}

// Drops the sweep's fiber, parked or not: the start at $0000 misses and ends at once.
void drop_fiber() {
    coroutine_start(0, 0x0000);
    g_parked = false;
}

// Counts CPU frames; past the bound the run is abandoned by switching back to the
// scheduler side, which drops the fiber (and every host frame on it) on the next start.
void count_frame() {
    if (!g_in_run) return;
    if (++g_frames > kMaxFrames) {
        g_cut_off = true;
        g_in_run = 0;
        coroutine_yield();
    }
}

// A routine that turns the NMI off and loops would never see a frame end reach the frame
// callback: the watchdog turns it back on every few milliseconds while a run is going.
void watchdog(int) {
    if (g_in_run) g_ppuctrl |= 0x80;
}

void report_death() {
    char line[200];
    int n = std::snprintf(line, sizeof line, "\n[sweep] died in %s, seed %d\n", g_current_name,
                          g_current_seed);
    if (n > 0) (void)!write(2, line, static_cast<size_t>(n));
}
void on_fatal_signal(int sig) {
    report_death();
    signal(sig, SIG_DFL);
    raise(sig);
}

uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t name_hash(const char* s) {
    uint64_t h = 0xCBF29CE484222325ull;
    while (*s) h = (h ^ static_cast<uint8_t>(*s++)) * 0x100000001B3ull;
    return h;
}

CartridgeBuilder random_cartridge() {
    CartridgeBuilder cart;
    uint64_t s = 0x5EED;
    for (uint8_t& b : cart.prg()) b = static_cast<uint8_t>(splitmix(s));
    // Every ROM's player state table names handlers: here all 22 are the update's closing
    // RTS ($CE35), so the stage loop's player pass returns instead of jumping at random.
    cart.put(30, 0xCD9A, std::vector<uint8_t>(22, 0x35)).put(30, 0xCDB0, std::vector<uint8_t>(22, 0xCE));
    // Likewise the weapons' fire-routine table ($D303 low bytes, $D30F high bytes, 12 weapons).
    cart.put(30, 0xD303, std::vector<uint8_t>(12, 0x35)).put(30, 0xD30F, std::vector<uint8_t>(12, 0xCE));
    return cart;
}

struct RunResult {
    int outcome;
    int entry_delta;  // S after minus S at entry, when returned
    bool left_transfer;
    bool rti;
};

// The machine of the current run; it outlives the run, since the mapper reads its image.
std::optional<Machine> g_machine;

// Puts the machine in the state of `seed` for routine `e`: random RAM, registers, flags
// and S, banks mapped through the mapper, the NMI on.
void seed_machine(const CartridgeBuilder& cart, const RoutineEntry& e, int seed) {
    if (g_machine) harness_reset_runtime();
    else g_machine.emplace(cart);
    runtime_reset_miss_state();
    nes_set_dispatch_miss_policy(0);
    nes_set_brk_policy(0);
    Machine::set_frame_callback(count_frame);
    uint64_t s = name_hash(e.name) ^ static_cast<uint64_t>(seed) * 0x100000001ull;
    for (uint8_t& b : g_ram) b = static_cast<uint8_t>(splitmix(s));
    g_ram[weapon] %= 12;  // the game keeps the selected weapon in 0-11
    // Half the runs have the routine's own 16 KB bank mapped.
    uint64_t r = splitmix(s);
    if (e.bank >= 0 && seed % 2 == 0) g_machine->map_prg(e.bank * 2, e.bank * 2 + 1);
    else g_machine->map_prg(static_cast<int>(r & 31), static_cast<int>(r >> 8 & 31));
    nes_write(0x2000, 0x80);
    r = splitmix(s);
    g_cpu.A = static_cast<uint8_t>(r);
    g_cpu.X = static_cast<uint8_t>(r >> 8);
    g_cpu.Y = static_cast<uint8_t>(r >> 16);
    g_cpu.S = static_cast<uint8_t>(r >> 24);
    g_cpu.N = r >> 32 & 1;
    g_cpu.V = r >> 33 & 1;
    g_cpu.D = r >> 34 & 1;
    g_cpu.I = r >> 35 & 1;
    g_cpu.Z = r >> 36 & 1;
    g_cpu.C = r >> 37 & 1;
    g_current_name = e.name;
    g_current_seed = seed;
}

// Calls the routine as a JSR would, on a task fiber.
RunResult run_on_fiber(const CartridgeBuilder& cart, const RoutineEntry& e, RoutineFn fn,
                       int seed) {
    seed_machine(cart, e, seed);
    g_target = fn;
    g_returned = g_cut_off = g_left_transfer = g_rti = false;
    g_frames = 0;
    g_in_trampoline = false;  // a run cut off inside it never came back out
    g_in_run = 1;
    if (g_parked) {
        g_parked = false;
        coroutine_resume(0);
    } else {
        coroutine_start(0, kTrampolineAddr);
    }
    g_in_run = 0;

    RunResult res{};
    if (g_cut_off) {
        res.outcome = kCutOff;
    } else if (coroutine_restart_requested()) {
        res.outcome = kEnteredScheduler;
        coroutine_scheduler_setjmp();  // frees the fibers and clears the request
    } else if (g_returned) {
        res.outcome = kReturned;
        res.entry_delta = static_cast<uint8_t>(g_s_after - (g_s_before - 2));
        res.left_transfer = g_left_transfer;
        res.rti = g_rti;
        g_parked = true;
    } else {
        res.outcome = kYielded;  // the fiber stays, waiting for a resume that never comes
    }
    return res;
}

// Runs a scheduler-loop entry from the host side, as the reset does, with the channel
// table emptied so that no task starts, and the loop asked to stop at its next scan.
// Returns S afterwards.
uint8_t run_scheduler_entry(const CartridgeBuilder& cart, const RoutineEntry& e, RoutineFn fn,
                            int seed) {
    seed_machine(cart, e, seed);
    drop_fiber();  // no task fiber may be live when the loop runs
    for (int ch = 0; ch < 4; ++ch) g_ram[channel_table + 4 * ch + task_state] = 0;
    g_ram[current_channel] = 0;
    g_ram[sched_arg] = g_ram[sched_arg + 1] = 0;  // a start there misses and ends at once
    g_cpu.A = 0;
    g_cpu.X = static_cast<uint8_t>(4 * (g_cpu.X & 3));  // scan positions of real channels
    // The scan counts Y down from 4; past it, Y is the channel's position from the top.
    g_cpu.Y = static_cast<uint8_t>((g_cpu.Y & 3) + (e.addr <= 0xFEC3 ? 1 : 0));
    scheduler_request_stop();
    g_machine->call(fn);
    return g_cpu.S;
}

// Sends standard output (the runtime's miss and trace lines) nowhere while alive.
class QuietStdout {
public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

// The verdict on one routine from all its seeded runs: "" when it keeps its promise, else
// what went wrong and on which seed.
struct Verdict {
    std::string problem;
    void fail(int seed, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
        if (!problem.empty()) return;
        char msg[300];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(msg, sizeof msg, fmt, ap);
        va_end(ap);
        problem = std::string(msg) + ", seed " + std::to_string(seed);
    }
};

Verdict sweep_routine(const CartridgeBuilder& cart, const RoutineEntry& e, RoutineFn fn,
                      const Listed* l, int only_seed) {
    Verdict v;
    const int first = only_seed >= 0 ? only_seed : 0;
    const int end = only_seed >= 0 ? only_seed + 1 : kSeeds;
    if (l && l->kind == kSchedulerLoop) {
        for (int seed = first; seed < end; ++seed) {
            run_scheduler_entry(cart, e, fn, seed);
            if (coroutine_has_context(0)) v.fail(seed, "left a task fiber behind");
        }
        return v;
    }
    int waited = 0;          // runs that yielded or reached the scheduler
    int fixed_delta = -1;    // kFixedEffect: the S effect of the first returning run
    for (int seed = first; seed < end && v.problem.empty(); ++seed) {
        RunResult r = run_on_fiber(cart, e, fn, seed);
        if (r.outcome == kYielded || r.outcome == kEnteredScheduler) waited += 1;
        const int extra = static_cast<int8_t>(r.entry_delta - 2);  // vs. S before the JSR
        const char* pending = r.left_transfer ? " and a jump pending past its caller" : "";
        const bool balanced = r.outcome == kReturned && extra == 0 && !r.left_transfer;
        if (r.outcome == kCutOff && !(l && l->may_loop)) {
            v.fail(seed, "%s (%d frames)", outcome_name(r.outcome), kMaxFrames);
            continue;
        }
        const Kind kind = l ? l->kind : kMayLoop;
        switch (kind) {
        case kEntersScheduler:
            if (r.outcome == kReturned || r.outcome == kYielded)
                v.fail(seed, "%s", outcome_name(r.outcome));
            break;
        case kYields:
            if (r.outcome == kReturned && !balanced)
                v.fail(seed, "returned with S %+d from the S before its JSR%s", extra, pending);
            break;
        case kEndsWithRti:
            if (r.outcome != kReturned)
                v.fail(seed, "%s", outcome_name(r.outcome));
            else if (r.rti && (r.entry_delta < 3 || r.entry_delta > 9 || r.left_transfer))
                v.fail(seed, "returned by RTI with S %+d from its entry%s", r.entry_delta, pending);
            else if (!r.rti && !balanced)
                v.fail(seed, "returned by RTS with S %+d from the S before its JSR%s", extra, pending);
            break;
        case kFixedEffect:
            if (r.outcome != kReturned) break;
            if (fixed_delta < 0) fixed_delta = r.entry_delta;
            else if (r.entry_delta != fixed_delta)
                v.fail(seed, "moved S by %+d from its entry, another seed by %+d",
                       static_cast<int8_t>(r.entry_delta), static_cast<int8_t>(fixed_delta));
            break;
        case kNeverReturns:
        case kHandsOver:
            break;
        case kMayLoop:
        case kSchedulerLoop:
            if (r.outcome == kReturned && !balanced)
                v.fail(seed, "came back with S %+d from the S before its JSR%s", extra, pending);
            break;
        }
    }
    if (v.problem.empty() && only_seed < 0 && l &&
        (l->kind == kYields || l->kind == kEntersScheduler || l->kind == kNeverReturns) &&
        waited == 0)
        v.fail(0, "never yielded nor reached the scheduler on any of its %d seeds", kSeeds);
    return v;
}

// While the sweep runs, the listed routines are placeholders to the dispatcher: random
// pointer tables then cannot carry a routine into code whose stack effect is a contract
// (the scheduler loop, a handler's RTI). Each is still swept itself, by its own function.
void listed_stand_in() { kit_placeholder(0); }
class ListedStandIns {
public:
    ListedStandIns() {
        for (int i = 0; i < runtime_routine_count(); ++i) {
            const RoutineEntry* e = runtime_routine_at(i);
            if (e->placeholder || !listed(*e)) continue;
            saved_.push_back(Saved{e->addr, e->bank, e->fn, e->name});
        }
        for (const Saved& s : saved_) runtime_register_routine(s.addr, s.bank, listed_stand_in, s.name);
    }
    ~ListedStandIns() {
        for (const Saved& s : saved_) runtime_register_routine(s.addr, s.bank, s.fn, s.name);
    }
    // The routine's own function, behind its stand-in.
    RoutineFn own(const RoutineEntry& e) const {
        for (const Saved& s : saved_)
            if (s.addr == e.addr && s.bank == e.bank) return s.fn;
        return e.fn;
    }

private:
    struct Saved {
        uint16_t addr;
        int bank;
        RoutineFn fn;
        const char* name;
    };
    std::vector<Saved> saved_;
};

struct Sweep : ::testing::TestWithParam<int> {
    static void SetUpTestSuite() {
#if defined(BRIVANTIS_ASAN)
        __sanitizer_set_death_callback(report_death);
#endif
        for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE}) signal(sig, on_fatal_signal);
        signal(SIGALRM, watchdog);
        itimerval every{{0, 10000}, {0, 10000}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    static void TearDownTestSuite() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        signal(SIGALRM, SIG_DFL);
    }
};

}  // namespace

// Shard `GetParam()` of the registry: every kShards-th entry, so ctest runs shards side by
// side. Each translated routine runs from kSeeds states; a failure names routine and seed.
// BRIVANTIS_SWEEP_ONLY=func_XXXX[:seed] runs one routine (one seed) with its output shown.
TEST_P(Sweep, EveryTranslatedRoutineFinishesWithItsStackBalanced) {
    const char* only = std::getenv("BRIVANTIS_SWEEP_ONLY");
    std::string only_name = only ? only : "";
    int only_seed = -1;
    if (size_t colon = only_name.find(':'); colon != std::string::npos) {
        only_seed = std::atoi(only_name.c_str() + colon + 1);
        only_name.resize(colon);
    }
    const CartridgeBuilder cart = random_cartridge();
    ScopedRoutine trampoline(kTrampolineAddr, kFixedBank, sweep_trampoline, "sweep_trampoline");
    coroutine_scheduler_setjmp();  // the scheduler side exists: yields switch back to it
    std::vector<std::string> problems;
    int swept = 0;
    {
        std::optional<QuietStdout> quiet;
        if (!only) quiet.emplace();
        ListedStandIns stand_ins;
        const int count = runtime_routine_count();
        for (int i = GetParam(); i < count; i += kShards) {
            const RoutineEntry* e = runtime_routine_at(i);
            if (e->placeholder || e->fn == sweep_trampoline) continue;
            if (only && only_name != e->name) continue;
            const Listed* l = listed(*e);
            Verdict v = sweep_routine(cart, *e, stand_ins.own(*e), l, only_seed);
            if (!v.problem.empty())
                problems.push_back(std::string(e->name) + (l ? " (listed: " : "") +
                                   (l ? l->reason : "") + (l ? ") " : " ") + v.problem);
            swept += 1;
        }
        drop_fiber();
        g_machine.reset();
    }
    for (const std::string& p : problems) ADD_FAILURE() << p;
    if (!only) {
        EXPECT_GT(swept, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Shards, Sweep, ::testing::Range(0, kShards));

// Every row of the listed set names registered entries of one bank, in address order.
TEST(SweepListedSet, RowsNameRegisteredRoutines) {
    for (const Listed& l : kListed) {
        Range r;
        EXPECT_TRUE(row_range(l, r)) << l.first << ".." << (l.last ? l.last : l.first);
    }
}

namespace {
void keeps_balance() {
    ENTER_ROUTINE();
    pha();
    pla();
    return rts();
}
void leaves_a_push() {
    ENTER_ROUTINE();
    pha();
    return rts();
}
void spins_for_ever() {
    ENTER_ROUTINE();
    for (;;) nop();
}
void waits_for_a_frame() {
    ENTER_ROUTINE();
    coroutine_yield();
    return rts();
}
}  // namespace

// The sweep's own verdicts, on routines made to pass or fail.
TEST(SweepVerdicts, BalancedAndWaitingPassUnbalancedAndEndlessFail) {
    struct Case {
        RoutineFn fn;
        const char* name;
        const char* problem;  // "" when it must pass
    } cases[] = {
        {keeps_balance, "keeps_balance", ""},
        {waits_for_a_frame, "waits_for_a_frame", ""},
        {leaves_a_push, "leaves_a_push", "came back with S -1 from the S before its JSR, seed 0"},
        {spins_for_ever, "spins_for_ever", "was cut off after the frame bound (24 frames), seed 0"},
    };
    const CartridgeBuilder cart = random_cartridge();
    ScopedRoutine trampoline(kTrampolineAddr, kFixedBank, sweep_trampoline, "sweep_trampoline");
    coroutine_scheduler_setjmp();
    for (const Case& c : cases) {
        RoutineEntry e{0x8000, 3, c.fn, c.name, false};
        Verdict v;
        {
            QuietStdout quiet;
            v = sweep_routine(cart, e, c.fn, nullptr, -1);
        }
        EXPECT_EQ(v.problem, c.problem) << c.name;
    }
    {
        QuietStdout quiet;
        drop_fiber();
        g_machine.reset();
    }
}
