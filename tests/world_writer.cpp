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
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tools/savestate.h"

namespace {

namespace wc = world_cartridge;

constexpr uint8_t kStart = 0x10, kUp = 0x08, kLeft = 0x02;
constexpr int kFrameLimit = 12000;
constexpr int kBossStateFrame = 300;  // frames into the boss room when boss.sav is taken
constexpr int kBossRoomFrames = 400;  // the walk stops this long into the boss room

struct Walk {
    int target_stage = 0;
    std::string busy_path, boss_path;  // boss_path empty: no boss state from this stage
    int phase = 0, phase_frames = 0, frames = 0;
    int room = -1, hold = 0, boss_frames = 0;
    int start_stage = -1;
    uint32_t misses_at_start = 0;
    bool failed = false;
};
Walk* g_walk = nullptr;
int g_busiest = 0;  // the most objects in enemy slots seen so far, over every stage

int player_x() { return g_ram[obj_x_screen] << 8 | g_ram[obj_x]; }
void set_player_x(int x) {
    g_ram[obj_x_screen] = static_cast<uint8_t>(x >> 8);
    g_ram[obj_x] = static_cast<uint8_t>(x);
}

int objects_in_enemy_slots() {
    int n = 0;
    for (int s = 16; s < 32; ++s) n += (g_ram[obj_flags + s] & 0x80) ? 1 : 0;
    return n;
}

// The front end: Start on the first menu, the grid's moves to the stage, Start, then the
// stage's entrance until the player's life starts (its state 4).
uint8_t front_end_pad(Walk& w) {
    const int f = w.phase_frames;
    switch (w.phase) {
    case 0:
        if (f == 1 && g_ram[0x200] != 0x97) w.phase_frames = 0;
        if (f > 20 && f < 24) return kStart;
        if (f >= 24) w.phase = 1, w.phase_frames = 0;
        return 0;
    case 1:
        if (g_ram[screen_mode] == 0x07) w.phase = 2, w.phase_frames = 0;
        return 0;
    case 2:
        if (w.target_stage != 0 && f > 40 && f < 44) return kUp;
        if (w.target_stage == 1 && f > 50 && f < 54) return kLeft;
        if (f > 60 && f < 64) return kStart;
        if (f >= 64) w.phase = 3, w.phase_frames = 0;
        return 0;
    default:
        if (g_ram[player_state] == 0x04) {
            w.phase = 4, w.phase_frames = 0;
            w.start_stage = g_ram[stage];
        }
        return 0;
    }
}

// Right through rooms 0 and 1, left across room 2 to its gap, down into the boss room.
void stage_step(Walk& w) {
    g_ram[weapon_energy] = 0x9C;  // a full life: the walk does not dodge
    if (g_ram[stage] != w.start_stage || g_ram[death_done] != 0 || g_ram[player_state] == 0x0E)
        w.failed = true;
    const int room = g_ram[room_index];
    if (room != w.room) {
        w.hold = w.room < 0 ? 90 : 120;  // the landing, the room's transition
        w.room = room;
    }
    if (room == wc::kBossRoom) {
        w.boss_frames += 1;
        return;
    }
    if (w.hold > 0) {
        w.hold -= 1;
        return;
    }
    const int x = player_x();
    if (room == 0 || room == 1) {
        const int end = room == 0 ? (wc::kRoom0LastScreen << 8 | 0xF8) : (wc::kRoom1LastScreen << 8 | 0xD0);
        if (x < end) set_player_x(x + 2);
    } else if (room == 2) {
        const int end = wc::kRoom2Screen << 8 | 0x10;
        if (x > end) set_player_x(x - 2);
    }
}

// States are taken where the program's script takes them: at the top of the frame, before
// the game's NMI.
void frame_step() {
    Walk& w = *g_walk;
    if (w.phase == 4 && !w.failed) {
        const int busy = objects_in_enemy_slots();
        if (busy > g_busiest && savestate_save(w.busy_path.c_str())) g_busiest = busy;
        if (!w.boss_path.empty() && w.boss_frames == kBossStateFrame && !savestate_save(w.boss_path.c_str()))
            w.failed = true;
    }
    frame_run_nmi();
    w.frames += 1;
    g_frame_count = static_cast<uint64_t>(w.frames);  // as the program counts, for the states
    w.phase_frames += 1;
    uint8_t pad = 0;
    if (w.phase < 4) pad = front_end_pad(w);
    else stage_step(w);
    g_controller1_buttons = pad;
    if (g_miss_count_any != w.misses_at_start) w.failed = true;
    if (w.boss_frames >= kBossRoomFrames || w.frames >= kFrameLimit || w.failed) scheduler_request_stop();
}

// One stage's walk from power-on; false when it did not reach the boss room cleanly.
bool walk_stage(const CartridgeBuilder& cart, int target_stage, const std::string& busy_path,
                const std::string& boss_path) {
    Walk w;
    w.target_stage = target_stage;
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
                     w.frames, w.room);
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
