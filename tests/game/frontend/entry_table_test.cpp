// The front end's entry table: each entry is a jump to its screen in the same bank, reached
// through the dispatcher with bank 24 at $8000; and the final-stage set-up entered again
// and again, by the stage loop's jump to $9006 and by a JSR whose return address $9ABC
// drops, keeps the 6502 stack, the host stack and the shadow stack where they were.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/frontend/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/game/frontend/entry_task_rig.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace {

using namespace entry_rig;

TEST(FrontEndEntryTable, EachEntryJumpsToItsScreen) {
    struct Case {
        uint16_t addr;
        const char* name;
        RoutineFn target;
    };
    const Case cases[] = {
        {0x9000, "func_9000_b12", func_9410_b12},  // stage-clear screen
        {0x9003, "func_9003_b12", func_985D_b12},  // game-over screen
        {0x9006, "func_9006_b12", func_9ABE_b12},  // final-stage set-up past its two PLA
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RoutineEntry* e = runtime_find_routine(c.name);
        ASSERT_NE(e, nullptr);
        ASSERT_FALSE(e->placeholder);
        const RoutineFn entry = e->fn;
        Machine m;
        m.map_prg(0x18, 0x10);
        // The stage engine's dispatcher call finds the entry in bank 24 ...
        EXPECT_EQ(runtime_resolve_address(c.addr), entry);
        g_cpu.S = 0xBF;
        const int depth = g_trelk_true_depth;
        entry();
        // ... which leaves by a jump: nothing pushed, the target pending for the call site.
        EXPECT_EQ(g_cpu.S, 0xBF);
        EXPECT_EQ(g_trelk_true_depth, depth);
        ASSERT_TRUE(g_tail.pending);
        EXPECT_EQ(g_tail.fn, c.target);
        runtime_transfer_reset();
    }
}

// ---- the final stage entered again and again -------------------------------------------------
// The start of a life ($C9B3) is a stand-in: it measures the stacks, then sends the game
// back into the final-stage set-up, alternately as the stage loop does after a lost life
// (its real code at $CBA7: bank 24 mapped, JMP $9006) and as the grid does on the centre
// position (a JSR $9009 from the game flow, whose stand-in jumps to $9ABC).
constexpr int kLoops = 240;
int g_starts = 0;
uintptr_t g_host_min = 0, g_host_max = 0;
int g_shadow_min = 0, g_shadow_max = 0;
uint8_t g_s_min = 0xFF, g_s_max = 0;
int g_wrong_stage = 0;

void start_of_life_again() {
    volatile char here = 0;
    const uintptr_t d = reinterpret_cast<uintptr_t>(&here);
    if (g_starts == 0 || d < g_host_min) g_host_min = d;
    if (g_starts == 0 || d > g_host_max) g_host_max = d;
    if (g_starts == 0 || g_trelk_true_depth < g_shadow_min) g_shadow_min = g_trelk_true_depth;
    if (g_starts == 0 || g_trelk_true_depth > g_shadow_max) g_shadow_max = g_trelk_true_depth;
    if (g_cpu.S < g_s_min) g_s_min = g_cpu.S;
    if (g_cpu.S > g_s_max) g_s_max = g_cpu.S;
    if (g_ram[stage] != 3 || g_ram[room_index] != 0x0D) g_wrong_stage += 1;
    g_starts += 1;
    if (g_starts == kLoops) {
        scheduler_request_stop();
        return;
    }
    g_ram[stage] = 0;
    g_ram[room_index] = 0;
    if (g_starts % 2) return jmp_addr(0xCBA7);  // lost life in the final phase
    if (!jsr_addr(0xC8F1, 0x9009)) return;      // the game flow's call of the title and grid
    return rts();
}
void grid_takes_the_centre() { return jmp(func_9ABC_b12); }
void enter_by_lost_life() { return jmp_addr(0xCBA7); }

TEST(FrontEndEntryTable, RepeatedFinalStageEntriesKeepEveryStackFlat) {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    put_stage_bank_table(cart, {});   // every stage's data in the bank of its number
    StageDataBuilder().put(cart, 3);  // stage 3's level data, streamed from room $0D on
    Machine m(cart);
    reset_rig(kLoops * 70);
    kernel_ready();
    g_ram[progress_flags] = 0x12;
    g_starts = 0;
    g_s_min = 0xFF;
    g_s_max = 0;
    g_wrong_stage = 0;
    ScopedRoutine start(kStartOfLife, kFixedBank, start_of_life_again, "start_of_life_again");
    ScopedRoutine grid(0x9009, 12, grid_takes_the_centre, "grid_takes_the_centre");
    run_task(m, enter_by_lost_life, false);
    ASSERT_FALSE(g_runaway) << g_starts << " starts in " << g_frames << " frames";
    EXPECT_EQ(g_starts, kLoops);
    EXPECT_EQ(g_frames, kLoops * 67);
    EXPECT_EQ(g_wrong_stage, 0);
    EXPECT_EQ(g_s_min, 0xBF);
    EXPECT_EQ(g_s_max, 0xBF);
    EXPECT_EQ(g_shadow_min, g_shadow_max);
    EXPECT_EQ(g_host_min, g_host_max) << "host stack moved by " << (g_host_max - g_host_min);
}

}  // namespace
