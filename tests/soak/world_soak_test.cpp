// The soak: the world cartridge on the real scheduler from power-on for 100,000 frames of
// seeded random pad input (held for a random number of frames each), so that the game
// wanders through its menus, stages, deaths and game overs. Two things are steered: on the
// stage-select grid the pad moves to one of stages 0-2 (chosen at random; the cartridge holds
// level data for those alone) and presses Start; in a stage the player's position is moved
// through the rooms as tests/game/world_cartridge_test.cpp moves it (the pad alone leaves the
// player standing at the start), so that the run meets every room, the boss and deaths. Each frame samples the host stack in
// use, the shadow stack's depth and the dispatch misses; the resident memory is read at
// frame 10,000 and at the end. None of them may grow without bound, and no dispatch may
// miss in a stage the cartridge holds (misses in any other are listed, not failed: their
// level data is whatever the bank of that number holds). Every 16th frame is also drawn.
//
// BRIVANTIS_SOAK_SEED and BRIVANTIS_SOAK_FRAMES change the seed and the length.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/ppu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_walk.h"

namespace {

constexpr int kDefaultFrames = 100000;
constexpr int kFirstMemorySample = 10000;
// Bounds far above what a healthy run uses (a few KB of host stack, a nesting of a few dozen
// routines) and far below what a leak per frame or per task start would reach.
constexpr size_t kStackBound = 256 * 1024;
constexpr int kShadowBound = 64;
constexpr long kGrowthBoundKb = 4 * 1024;

long env_or(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 0) : fallback;
}

long resident_kb() {
    std::ifstream f("/proc/self/statm");
    long size = 0, resident = 0;
    f >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct MissSeen {
    int count = 0;
    int first_frame = 0;
};

struct Soak {
    int frames_wanted = kDefaultFrames;
    std::mt19937 rng;
    int frames = 0;
    uint8_t pad = 0;
    int hold = 0;
    uintptr_t host_base = 0;
    size_t max_fiber_stack = 0, max_host_stack = 0;
    int max_shadow = 0;
    long rss_first = 0, rss_last = 0;
    uint32_t misses_read = 0, lost_misses = 0;
    std::map<std::pair<uint16_t, int>, MissSeen> misses;  // (address, bank), in the stages held
    std::map<std::pair<uint16_t, int>, MissSeen> foreign_misses;  // in stages without level data
    std::set<int> rooms, screen_modes;
    std::map<int, int> stage_frames;  // frames of play in each stage
    int grid_frames = 0, grid_target = 0;
    world_walk::Walk walk;  // the room walk, one pixel a frame
    bool in_stage = false;
    int deaths = 0;
    bool dead = false;
};
Soak* g_soak = nullptr;
uint32_t g_picture[512 * 240];

// A direction (or none; right more often, so that the player gets through the rooms) and
// the other four buttons, Start and Select more rarely, held for 1-40 frames.
uint8_t next_pad(Soak& s) {
    static constexpr uint8_t kDirections[] = {0, 0x08, 0x04, 0x02, 0x01, 0x09, 0x0A, 0x05, 0x06, 0x01, 0x01, 0x01};
    std::uniform_int_distribution<int> direction(0, 11), percent(0, 99);
    uint8_t pad = kDirections[direction(s.rng)];
    if (percent(s.rng) < 50) pad |= 0x80;  // A
    if (percent(s.rng) < 40) pad |= 0x40;  // B
    if (percent(s.rng) < 1) pad |= 0x10;   // Start
    if (percent(s.rng) < 0) pad |= 0x20;   // Select
    return pad;
}

void sample(Soak& s) {
    const size_t fiber = coroutine_stack_in_use();
    if (fiber > s.max_fiber_stack) s.max_fiber_stack = fiber;
    if (fiber == 0) {
        const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        const size_t host = s.host_base > here ? s.host_base - here : 0;
        if (host > s.max_host_stack) s.max_host_stack = host;
    }
    if (g_trelk_true_depth > s.max_shadow) s.max_shadow = g_trelk_true_depth;

    if (g_miss_count_any - s.misses_read > 16) {
        s.lost_misses += g_miss_count_any - s.misses_read - 16;
        s.misses_read = g_miss_count_any - 16;
    }
    for (; s.misses_read < g_miss_count_any; ++s.misses_read) {
        const MissRecord& m = g_miss_ring[s.misses_read % 16];
        const bool held = g_ram[stage] < world_cartridge::kStageCount;
        MissSeen& seen = (held ? s.misses : s.foreign_misses)[{m.address, m.bank}];
        if (seen.count++ == 0) seen.first_frame = s.frames;
    }

    s.screen_modes.insert(g_ram[screen_mode]);
    // A stage is on from the player's entrance (its state 4) until the screen mode changes.
    if (g_ram[player_state] == 0x04) s.in_stage = true;
    if (g_ram[screen_mode] != 0x00) s.in_stage = false;
    if (s.in_stage) {
        s.stage_frames[g_ram[stage]] += 1;
        s.rooms.insert(g_ram[stage] << 8 | g_ram[room_index]);
    }
    const bool dead = g_ram[death_done] != 0 || g_ram[player_state] == 0x0E;
    if (dead && !s.dead) s.deaths += 1;
    s.dead = dead;
}

// The stage-select grid's loop is running.
bool on_grid() {
    for (int i = 0; i < kTrelkStackSize; ++i)
        if (std::strcmp(trelk_stack_name(i), "func_9258_b12") == 0) return true;
    return false;
}

void frame_step() {
    Soak& s = *g_soak;
    frame_run_nmi();
    s.frames += 1;
    sample(s);
    if (s.frames % 16 == 0) ppu_render_frame(g_picture);
    if (s.hold-- <= 0) {
        s.pad = next_pad(s);
        s.hold = std::uniform_int_distribution<int>(1, 40)(s.rng);
    }
    g_controller1_buttons = s.pad;
    // The grid: from its centre (stage 0), up for stage 2, up and left for stage 1.
    if (on_grid()) {
        if (s.grid_frames++ == 0) s.grid_target = std::uniform_int_distribution<int>(0, 2)(s.rng);
        const int f = s.grid_frames;
        uint8_t pad = 0;
        if (s.grid_target != 0 && f > 40 && f < 44) pad = 0x08;
        if (s.grid_target == 1 && f > 50 && f < 54) pad = 0x02;
        if (f > 60 && f < 64) pad = 0x10;
        g_controller1_buttons = pad;
    } else {
        s.grid_frames = 0;
        if (s.in_stage && g_ram[stage] < world_cartridge::kStageCount) world_walk::step_rooms(s.walk, 1);
        if (!s.in_stage) s.walk.room = -1;
    }
    if (s.frames == kFirstMemorySample) s.rss_first = resident_kb();
    if (s.frames >= s.frames_wanted) {
        s.rss_last = resident_kb();
        scheduler_request_stop();
    }
}

std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04X", v);
    return buf;
}

TEST(WorldSoak, RandomInputFromPowerOnRunsWithoutAMissAndWithBoundedStacksAndMemory) {
    Soak s;
    s.frames_wanted = static_cast<int>(env_or("BRIVANTIS_SOAK_FRAMES", kDefaultFrames));
    const auto seed = static_cast<uint32_t>(env_or("BRIVANTIS_SOAK_SEED", 0x5EED));
    s.rng.seed(seed);
    s.host_base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    g_soak = &s;
    {
        Machine m(world_cartridge::make());
        Machine::set_frame_callback(frame_step);
        nes_set_dispatch_miss_policy(0);
        runtime_reset_miss_state();
        s.misses_read = g_miss_count_any;
        m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    }
    g_soak = nullptr;

    std::string played;
    for (const auto& [st, n] : s.stage_frames) played += " " + std::to_string(st) + ":" + std::to_string(n);
    std::printf("seed %u: %d frames; frames of play by stage:%s; stage rooms %zu, screen modes %zu, "
                "deaths %d\nhost stack: fibers %zu bytes, scheduler %zu bytes; shadow stack %d; "
                "resident %ld KB at frame %d, %ld KB at the end\n",
                seed, s.frames, played.c_str(), s.rooms.size(), s.screen_modes.size(), s.deaths,
                s.max_fiber_stack, s.max_host_stack, s.max_shadow, s.rss_first, kFirstMemorySample, s.rss_last);
    for (const auto& [where, seen] : s.foreign_misses)
        std::printf("miss in a stage without level data: %s bank %d x%d from frame %d\n",
                    hex(where.first).c_str(), where.second, seen.count, seen.first_frame);

    ASSERT_EQ(s.frames, s.frames_wanted) << "the scheduler returned early";
    // The wander must have reached play, or the bounds below say little.
    int held_frames = 0;
    for (int st = 0; st < world_cartridge::kStageCount; ++st)
        held_frames += s.stage_frames.count(st) ? s.stage_frames.at(st) : 0;
    EXPECT_GE(held_frames, s.frames_wanted / 10) << "the wander hardly played a stage";
    EXPECT_LT(s.max_fiber_stack, kStackBound);
    EXPECT_LT(s.max_host_stack, kStackBound);
    EXPECT_LT(s.max_shadow, kShadowBound);
    if (s.frames_wanted > kFirstMemorySample) {
        EXPECT_LT(s.rss_last - s.rss_first, kGrowthBoundKb) << "resident memory grew";
    }
    EXPECT_EQ(s.lost_misses, 0u) << "more than 16 misses in one frame";
    std::string listed;
    for (const auto& [where, seen] : s.misses)
        listed += " " + hex(where.first) + " bank " + std::to_string(where.second) + " x" +
                  std::to_string(seen.count) + " from frame " + std::to_string(seen.first_frame);
    EXPECT_TRUE(s.misses.empty()) << "dispatch misses:" << listed;
}

}  // namespace
