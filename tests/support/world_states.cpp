/*
 * Plays the cartridge from reset to the boss room inside a frame callback, which is installed
 * before the reset routine is called. Each frame shows the caller the state, runs the NMI, then
 * lets world_walk choose the pad or move the player. Failure, the frame limit and success all end
 * in a stop request, and the result is judged once the reset call returns.
 */
#include "tests/support/world_states.h"

#include <cstdio>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace world_states {

namespace {
constexpr int kFrameLimit = 12000;
}  // namespace

bool walk_stage(const CartridgeBuilder& cart, int target_stage, int boss_room_frames,
                const std::function<bool(const Frame&)>& at_top) {
    world_walk::Walk walk;
    walk.target_stage = target_stage;
    int frames = 0, stage_frames = 0, boss_frames = 0, start_stage = -1;
    bool failed = false;
    Machine m(cart);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    const uint32_t misses_at_start = g_miss_count_any;
    Machine::set_frame_callback([&] {
        // After one failure `at_top` is not called again.
        if (!failed && !at_top(Frame{walk, frames, stage_frames, boss_frames})) failed = true;
        frame_run_nmi();
        frames += 1;
        g_frame_count = static_cast<uint64_t>(frames);  // as the program counts, for the states
        uint8_t pad = 0;
        if (walk.phase < 4) {
            pad = world_walk::front_end_pad(walk);
            // Taken as the life starts, so that a later change of stage counts as a failure, like
            // a death.
            if (walk.phase == 4) start_stage = g_ram[stage];
        } else {
            stage_frames += 1;
            // In the stage: the walk through the rooms, with a full life.
            g_ram[weapon_energy] = 0x9C;
            if (g_ram[stage] != start_stage || g_ram[death_done] != 0 || g_ram[player_state] == 0x0E) failed = true;
            if (world_walk::step_rooms(walk)) boss_frames += 1;
        }
        // Set after the NMI has run, so the game sees this pad from the next frame on; in the
        // stage it stays 0.
        g_controller1_buttons = pad;
        if (g_miss_count_any != misses_at_start) failed = true;
        if (boss_frames >= boss_room_frames || frames >= kFrameLimit || failed) scheduler_request_stop();
    });
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    if (failed || boss_frames < boss_room_frames)
        std::fprintf(stderr, "world walk: stage %d's walk stopped at frame %d (room %d)\n", target_stage, frames,
                     walk.room);
    return !failed && boss_frames >= boss_room_frames;
}

}  // namespace world_states
