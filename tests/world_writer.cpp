// Writes the world cartridge (tests/support/world_cartridge.h) to a file, so that the real
// program can be run on it by hand:
//     world_writer world.nes && brivantis world.nes
// and, given a directory, save states of the world taken on the real scheduler by the
// program's own save-state writer:
//     world_writer world.nes states/ && brivantis world.nes --loadstate states/busy.sav
// - busy.sav: the frame with the most objects in enemy slots met on a walk through every
//   room of the three stages (the walk of tests/game/world_cartridge_test.cpp);
// - boss.sav: stage 0's boss fight, 300 frames after the boss room came up.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_walk.h"
#include "tools/savestate.h"

namespace {

namespace wc = world_cartridge;

constexpr int kFrameLimit = 12000;
constexpr int kBossStateFrame = 300;  // frames into the boss room when boss.sav is taken
constexpr int kBossRoomFrames = 400;  // the walk stops this long into the boss room

struct Walk {
    world_walk::Walk walk;
    std::string busy_path, boss_path;  // boss_path empty: no boss state from this stage
    int frames = 0, boss_frames = 0;
    int start_stage = -1;
    uint32_t misses_at_start = 0;
    bool failed = false;
};
Walk* g_walk = nullptr;
int g_busiest = 0;  // the most objects in enemy slots seen so far, over every stage

int objects_in_enemy_slots() {
    int n = 0;
    for (int s = 16; s < 32; ++s) n += (g_ram[obj_flags + s] & 0x80) ? 1 : 0;
    return n;
}

// In the stage: the walk through the rooms, with a full life (the walk does not dodge).
void stage_step(Walk& w) {
    g_ram[weapon_energy] = 0x9C;
    if (g_ram[stage] != w.start_stage || g_ram[death_done] != 0 || g_ram[player_state] == 0x0E)
        w.failed = true;
    if (world_walk::step_rooms(w.walk)) w.boss_frames += 1;
}

// States are taken where the program's script takes them: at the top of the frame, before
// the game's NMI.
void frame_step() {
    Walk& w = *g_walk;
    if (w.walk.phase == 4 && !w.failed) {
        const int busy = objects_in_enemy_slots();
        // Only a save point is saved: a frame end at which a task runs is passed by quietly.
        if (busy > g_busiest && coroutine_at_save_point() && savestate_save(w.busy_path.c_str())) g_busiest = busy;
        if (!w.boss_path.empty() && w.boss_frames == kBossStateFrame && !savestate_save(w.boss_path.c_str()))
            w.failed = true;
    }
    frame_run_nmi();
    w.frames += 1;
    g_frame_count = static_cast<uint64_t>(w.frames);  // as the program counts, for the states
    uint8_t pad = 0;
    if (w.walk.phase < 4) {
        pad = world_walk::front_end_pad(w.walk);
        if (w.walk.phase == 4) w.start_stage = g_ram[stage];
    } else {
        stage_step(w);
    }
    g_controller1_buttons = pad;
    if (g_miss_count_any != w.misses_at_start) w.failed = true;
    if (w.boss_frames >= kBossRoomFrames || w.frames >= kFrameLimit || w.failed) scheduler_request_stop();
}

// One stage's walk from power-on; false when it did not reach the boss room cleanly.
bool walk_stage(const CartridgeBuilder& cart, int target_stage, const std::string& busy_path,
                const std::string& boss_path) {
    Walk w;
    w.walk.target_stage = target_stage;
    w.busy_path = busy_path;
    w.boss_path = boss_path;
    g_walk = &w;
    Machine m(cart);
    Machine::set_frame_callback(frame_step);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    w.misses_at_start = g_miss_count_any;
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    g_walk = nullptr;
    if (w.failed || w.boss_frames < kBossRoomFrames)
        std::fprintf(stderr, "world_writer: stage %d's walk stopped at frame %d (room %d)\n", target_stage,
                     w.frames, w.walk.room);
    return !w.failed && w.boss_frames >= kBossRoomFrames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.nes [STATE_DIR]\n", argv[0]);
        return 2;
    }
    try {
        const CartridgeBuilder cart = world_cartridge::make();
        const std::string path = cart.write(argv[1]);
        std::printf("%s\n", path.c_str());
        if (argc == 3) {
            const std::filesystem::path dir = argv[2];
            std::filesystem::create_directories(dir);
            const std::string busy = (dir / "busy.sav").string(), boss = (dir / "boss.sav").string();
            for (int i = 0; i < wc::kStageCount; ++i) {
                const int target = wc::kStages[static_cast<size_t>(i)];
                if (!walk_stage(cart, target, busy, target == 0 ? boss : std::string())) return 1;
            }
            std::printf("%s (%d objects in enemy slots)\n%s\n", busy.c_str(), g_busiest, boss.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "world_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
