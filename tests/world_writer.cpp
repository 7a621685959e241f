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

#include "game/ram.h"
#include "runtime/fiber.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_states.h"
#include "tools/savestate.h"

namespace {

namespace wc = world_cartridge;

constexpr int kBossStateFrame = 300;  // frames into the boss room when boss.sav is taken
constexpr int kBossRoomFrames = 400;  // the walk stops this long into the boss room

int g_busiest = 0;  // the most objects in enemy slots seen so far, over every stage

int objects_in_enemy_slots() {
    int n = 0;
    for (int s = 16; s < 32; ++s) n += (g_ram[obj_flags + s] & 0x80) ? 1 : 0;
    return n;
}

// One stage's walk from power-on, taking the states where the program's script takes them:
// at the top of the frame, before the game's NMI; false when it did not reach the boss room
// cleanly.
bool walk_stage(const CartridgeBuilder& cart, int target_stage, const std::string& busy_path,
                const std::string& boss_path) {
    return world_states::walk_stage(cart, target_stage, kBossRoomFrames, [&](const world_states::Frame& f) {
        if (f.walk.phase != 4) return true;
        const int busy = objects_in_enemy_slots();
        // Only a save point is saved: a frame end at which a task runs is passed by quietly.
        if (busy > g_busiest && coroutine_at_save_point() && savestate_save(busy_path.c_str())) g_busiest = busy;
        return boss_path.empty() || f.boss_frames != kBossStateFrame || savestate_save(boss_path.c_str()) == 1;
    });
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
