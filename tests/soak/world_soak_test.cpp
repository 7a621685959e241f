// The soak: the world cartridge on the real scheduler from power-on for 100,000 frames of
// seeded random play. From power-on the front end's presses lead to the grid; there, and
// whenever the game comes back to it, a stage held by the cartridge (0-2, at random; a
// cleared one is made acceptable to the grid again) is started. In the stage loop the pad is random, held for a
// random number of frames, but biased toward each room's way on (right through rooms 0 and
// 1, left across room 2, toward the boss in the boss room), with jumps and shots, so that
// the player walks through the rooms, meets the objects, is hurt and dies, restarts at the
// restart points and reaches the boss; a player kept in one room for long is carried on by
// position as the world walk moves it, and a life that lasts long in a boss room is ended.
// On the game-over screen either item is taken at random (the stage goes on, or the grid);
// in the weapon menu a few cursor moves, then Start; anywhere else (stage clear, scenes,
// password display) the pad is random with Start pressed now and then.
//
// Checked: no dispatch miss in a stage the cartridge holds (misses in any other are listed,
// not failed: their level data is whatever the bank of that number holds), the host stack on
// the scheduler side and on the task fibers (their stacks painted, so the real peak: the
// frame callback nearly always comes while the scheduler waits, off the fibers) within a
// bound, the shadow stack's depth, the resident memory's growth from frame 10,000 to the end;
// and that the soak played: a share of the frames in the stage loop, rooms entered, deaths,
// restarts and boss fights. Every 16th frame is also drawn.
//
// BRIVANTIS_SOAK_SEED and BRIVANTIS_SOAK_FRAMES change the seed and the length (the checks
// of play scale with the length and apply from 50,000 frames on); BRIVANTIS_SOAK_TRACE=1
// prints each change of place with the frame and what was met so far.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

namespace wc = world_cartridge;
using world_walk::Place;

constexpr int kDefaultFrames = 100000;
constexpr uint32_t kDefaultSeed = 0x5EED;
constexpr int kFirstMemorySample = 10000;
// Bounds far above what a healthy run uses (a few KB of host stack, a nesting of a few dozen
// routines) and far below what a leak per frame or per task start would reach.
constexpr size_t kStackBound = 256 * 1024;
constexpr int kShadowBound = 64;
constexpr long kGrowthBoundKb = 4 * 1024;
// Frames of play in one room after which the player is carried on by position, and in a boss
// room after which its life is ended (stage 2's clone boss takes itself out of the fight at
// its first vanish, as its spawn index is not the one the boss keeps, and the room then
// holds nothing that can end the life).
constexpr int kRoomPatience = 2400;
constexpr int kBossRoomPatience = 3600;
// The checks that the soak played apply to runs of this length or more.
constexpr int kPlayCheckedFrom = 50000;

constexpr uint8_t kA = 0x80, kB = 0x40, kStart = 0x10, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;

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

// What the soak met.
struct Met {
    std::map<int, int> stage_frames;  // frames in the stage loop, by stage
    std::set<int> rooms;              // stage << 8 | room, each entered
    int room_entries = 0;             // room changes in the stage loop
    int deaths = 0;
    int restarts = 0;                 // lives started again after a death
    int game_overs = 0;
    int continues = 0;                // the game-over screen's lower item: the stage again
    int stage_starts = 0;             // stages started from the grid
    int boss_rooms = 0;               // boss rooms entered
    int boss_fights = 0;              // boss meters filled
    int bosses_beaten = 0;            // stage clears
    int carried = 0;                  // rooms left by position after kRoomPatience frames
    int lives_ended = 0;              // lives ended after kBossRoomPatience frames in a boss room
    int clears_forgotten = 0;         // cleared stages the grid was made to accept again
    int grid_frames = 0, game_over_frames = 0, weapon_menu_frames = 0, elsewhere_frames = 0;
    int weapon_menus = 0;
};

struct Soak {
    int frames_wanted = kDefaultFrames;
    bool trace = false;
    std::mt19937 rng;
    int frames = 0;
    uintptr_t host_base = 0;
    size_t fiber_peak = 0;         // the task fibers' stack use (painted stacks)
    size_t fiber_at_nmi = 0;       // the most in use on a fiber when a frame callback came there
    int nmi_on_fiber = 0;          // frame callbacks that came while a task ran (long frames)
    size_t max_host_stack = 0;     // the scheduler side's host stack
    int max_shadow = 0;
    long rss_first = 0, rss_last = 0;
    uint32_t misses_read = 0, lost_misses = 0;
    std::map<std::pair<uint16_t, int>, MissSeen> misses;  // (address, bank), in the stages held
    std::map<std::pair<uint16_t, int>, MissSeen> foreign_misses;  // in stages without level data
    Met met;

    // The driver's state.
    world_walk::Walk walk;  // the front end from power-on, and the carry by position
    bool front_end_done = false;
    Place place = Place::kElsewhere;
    int place_frames = 0;  // frames in the current place, from 1
    uint8_t pad = 0;
    int hold = 0;
    bool shooting = false;
    int grid_position = -1;
    bool go_on = false;      // the game-over screen's choice
    int menu_moves = 0, menu_pick = 0;  // the weapon menu's cursor moves
    int room = -1;           // the room of the last stage-loop frame
    int room_frames = 0;     // stage-loop frames in it
    bool dead = false, death_pending = false, game_over_seen = false, grid_seen = false;
    bool boss_meter_full = false, clearing = false;
};
Soak* g_soak = nullptr;
uint32_t g_picture[512 * 240];

int percent(Soak& s) { return std::uniform_int_distribution<int>(0, 99)(s.rng); }

// The way on in the current room: right through rooms 0 and 1, left across room 2; in the
// boss room toward the boss (the object with the boss bit), or either way while there is none.
uint8_t way_on(Soak& s) {
    const int room = g_ram[room_index];
    if (room == 0 || room == 1) return kRight;
    if (room == 2) return kLeft;
    for (int slot = 16; slot < 32; ++slot) {
        if ((g_ram[obj_flags + slot] & 0xC0) != 0xC0) continue;
        const int x = g_ram[obj_x_screen + slot] << 8 | g_ram[obj_x + slot];
        return x < world_walk::player_x() ? kLeft : kRight;
    }
    return percent(s) < 50 ? kLeft : kRight;
}

// A pad for the stage loop: mostly the way on, sometimes back, up or down (ladders, the
// slide) or still; jumps; Start (the weapon menu) rarely. Whether to shoot is drawn with it
// (more often in the boss room); the shots themselves are B pressed every eighth frame.
uint8_t stage_pad(Soak& s) {
    const uint8_t on = way_on(s);
    const int d = percent(s);
    uint8_t pad = d < 60 ? on : d < 72 ? static_cast<uint8_t>(on ^ (kLeft | kRight)) : d < 82 ? 0 : d < 91 ? kUp : kDown;
    if (percent(s) < 35) pad |= kA;
    if (percent(s) < 1) pad |= kStart;
    s.shooting = percent(s) < (g_ram[room_index] == wc::kBossRoom ? 80 : 50);
    return pad;
}

// A pad for anywhere else: random directions, A and B, and Start for three frames every 64.
uint8_t elsewhere_pad(Soak& s) {
    if (s.place_frames % 64 >= 40 && s.place_frames % 64 < 43) return kStart;
    if (s.hold-- <= 0) {
        static constexpr uint8_t kDirections[] = {0, kUp, kDown, kLeft, kRight};
        s.pad = kDirections[std::uniform_int_distribution<int>(0, 4)(s.rng)];
        if (percent(s) < 40) s.pad |= kA;
        if (percent(s) < 40) s.pad |= kB;
        s.hold = std::uniform_int_distribution<int>(1, 20)(s.rng);
    }
    return s.pad;
}

void sample_stacks_and_misses(Soak& s) {
    const size_t fiber = coroutine_stack_in_use();
    if (fiber > 0) s.nmi_on_fiber += 1;
    if (fiber > s.fiber_at_nmi) s.fiber_at_nmi = fiber;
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
        const bool held = g_ram[stage] < wc::kStageCount;
        MissSeen& seen = (held ? s.misses : s.foreign_misses)[{m.address, m.bank}];
        if (seen.count++ == 0) seen.first_frame = s.frames;
    }
}

const char* place_name(Place p) {
    switch (p) {
    case Place::kStageLoop: return "stage loop";
    case Place::kGrid: return "grid";
    case Place::kGameOver: return "game over";
    case Place::kWeaponMenu: return "weapon menu";
    default: return "elsewhere";
    }
}

// What this frame shows of the game: deaths, lives started, rooms, bosses.
void count_what_was_met(Soak& s, Place now) {
    Met& m = s.met;
    const bool dead = g_ram[death_done] != 0 || g_ram[player_state] == 0x0E;
    if (dead && !s.dead) {
        m.deaths += 1;
        s.death_pending = true;
    }
    s.dead = dead;

    if (now != s.place) {
        // The game-over screen comes from the stage loop (the entrance after its grid runs
        // under the screen's routine too).
        if (now == Place::kGameOver && s.place == Place::kStageLoop) {
            m.game_overs += 1;
            s.game_over_seen = true;
        }
        if (now == Place::kGrid) s.grid_seen = true;
        if (now == Place::kWeaponMenu) m.weapon_menus += 1;
        if (now == Place::kStageLoop) {
            // Back in play: after the grid a new stage, after the game-over screen the same
            // stage again, after a death alone a restart.
            if (s.grid_seen) m.stage_starts += 1;
            else if (s.game_over_seen) m.continues += 1;
            else if (s.death_pending) m.restarts += 1;
            if (s.grid_seen || s.game_over_seen || s.death_pending) s.room = -1;
            s.grid_seen = s.game_over_seen = s.death_pending = false;
        }
    }
    if (now == Place::kStageLoop) {
        const int st = g_ram[stage];
        m.stage_frames[st] += 1;
        const int room = g_ram[room_index];
        if (room != s.room) {
            if (s.room >= 0) m.room_entries += 1;
            if (room == wc::kBossRoom) m.boss_rooms += 1;
            m.rooms.insert(st << 8 | room);
            s.room = room;
            s.room_frames = 0;
            s.boss_meter_full = false;
        }
        s.room_frames += 1;
        const bool full = room == wc::kBossRoom && g_ram[boss_energy] == 0x9C;
        if (full && !s.boss_meter_full) m.boss_fights += 1;
        s.boss_meter_full = s.boss_meter_full || full;
        const bool clearing = g_ram[player_state] == 0x0C;
        if (clearing && !s.clearing) m.bosses_beaten += 1;
        s.clearing = clearing;
    }
    switch (now) {
    case Place::kGrid: m.grid_frames += 1; break;
    case Place::kGameOver: m.game_over_frames += 1; break;
    case Place::kWeaponMenu: m.weapon_menu_frames += 1; break;
    case Place::kElsewhere: m.elsewhere_frames += 1; break;
    default: break;
    }
}

void frame_step() {
    Soak& s = *g_soak;
    frame_run_nmi();
    s.frames += 1;
    sample_stacks_and_misses(s);
    if (s.frames % 16 == 0) ppu_render_frame(g_picture);

    // A frame callback that came while the task ran (a long frame) shows the task's work
    // under way, not where it waits: the place stays the one of the frame before.
    const Place now = coroutine_stack_in_use() > 0 ? s.place : world_walk::place();
    count_what_was_met(s, now);
    if (now != s.place) {
        if (s.trace) {
            const Met& m = s.met;
            std::printf("frame %d: %s -> %s (stage %d room %d lives %02X; deaths %d restarts %d game overs %d "
                        "boss rooms %d) %s < %s < %s < %s\n",
                        s.frames, place_name(s.place), place_name(now), g_ram[stage], g_ram[room_index], g_ram[lives],
                        m.deaths, m.restarts, m.game_overs, m.boss_rooms, trelk_stack_name(0), trelk_stack_name(1),
                        trelk_stack_name(2), trelk_stack_name(3));
        }
        s.place = now;
        s.place_frames = 0;
        s.hold = 0;
        s.grid_position = -1;
        s.go_on = percent(s) < 50;
        s.menu_moves = std::uniform_int_distribution<int>(0, 3)(s.rng);
        s.menu_pick = std::uniform_int_distribution<int>(0, 2)(s.rng);
    }
    s.place_frames += 1;

    uint8_t pad = 0;
    if (!s.front_end_done) {
        // From power-on through the first menu to the grid.
        pad = world_walk::front_end_pad(s.walk);
        s.front_end_done = s.walk.phase >= 2;
    }
    if (s.front_end_done) {
        switch (now) {
        case Place::kGrid:
            if (s.grid_position < 0) {
                // A stage the cartridge holds, at random; one cleared before is forgotten, so
                // that all three stay in play (the grid refuses a cleared position).
                const int target = wc::kStages[std::uniform_int_distribution<size_t>(0, wc::kStageCount - 1)(s.rng)];
                s.grid_position = world_walk::grid_position(target);
                if (s.grid_position >= 0 && world_walk::grid_cleared(s.grid_position)) {
                    world_walk::forget_cleared(s.grid_position);
                    s.met.clears_forgotten += 1;
                }
            }
            pad = s.grid_position >= 0 ? world_walk::grid_pad(s.grid_position, s.place_frames) : 0;
            break;
        case Place::kGameOver: pad = world_walk::game_over_pad(s.go_on, s.place_frames); break;
        case Place::kWeaponMenu: pad = world_walk::weapon_menu_pad(s.menu_moves, s.menu_pick, s.place_frames); break;
        case Place::kStageLoop:
            if (s.hold-- <= 0) {
                s.pad = stage_pad(s);
                s.hold = std::uniform_int_distribution<int>(4, 40)(s.rng);
            }
            pad = s.pad;
            if (s.shooting && s.frames % 8 < 4) pad |= kB;
            if (g_ram[room_index] == wc::kBossRoom) {
                const uint8_t st = g_ram[player_state];
                if (s.room_frames > kBossRoomPatience && st != 0x0C && st != 0x0D && st != 0x0E) {
                    g_ram[weapon_energy] = 0x80;
                    g_ram[player_state] = 0x0E;  // the death, as a fall below the screen starts it
                    s.met.lives_ended += 1;
                }
            } else if (s.room_frames > kRoomPatience && g_ram[stage] < wc::kStageCount) {
                // Kept in one room for long (stuck behind something, or walking to and fro):
                // carried on by position to the room's way out.
                if (s.walk.room != g_ram[room_index]) s.met.carried += 1;
                s.walk.hold = 0;
                world_walk::step_rooms(s.walk, 1);
            } else {
                s.walk.room = -1;
            }
            break;
        default: pad = elsewhere_pad(s); break;
        }
    }
    g_controller1_buttons = pad;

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

TEST(WorldSoak, RandomPlayFromPowerOnRunsWithoutAMissAndWithBoundedStacksAndMemory) {
    Soak s;
    s.frames_wanted = static_cast<int>(env_or("BRIVANTIS_SOAK_FRAMES", kDefaultFrames));
    const auto seed = static_cast<uint32_t>(env_or("BRIVANTIS_SOAK_SEED", kDefaultSeed));
    s.trace = env_or("BRIVANTIS_SOAK_TRACE", 0) != 0;
    s.rng.seed(seed);
    s.host_base = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    g_soak = &s;
    {
        Machine m(wc::make());
        Machine::set_frame_callback(frame_step);
        nes_set_dispatch_miss_policy(0);
        runtime_reset_miss_state();
        s.misses_read = g_miss_count_any;
        coroutine_measure_stacks(true);
        m.call(runtime_find_routine("func_FE00")->fn);  // the reset
        s.fiber_peak = coroutine_stack_peak();
        coroutine_measure_stacks(false);
    }
    g_soak = nullptr;

    const Met& m = s.met;
    int held_frames = 0;
    std::string played;
    for (const auto& [st, n] : m.stage_frames) {
        played += " " + std::to_string(st) + ":" + std::to_string(n);
        if (st < wc::kStageCount) held_frames += n;
    }
    std::printf("seed %u, %d frames: in the stage loop (by stage)%s, %d%% in the stages held; grid %d, game over %d, "
                "weapon menu %d (%d times), elsewhere %d\n",
                seed, s.frames, played.c_str(), s.frames > 0 ? 100 * held_frames / s.frames : 0, m.grid_frames,
                m.game_over_frames, m.weapon_menu_frames, m.weapon_menus, m.elsewhere_frames);
    std::printf("met: stages started %d (%d of them cleared before), rooms %zu distinct, %d entered (%d carried on), "
                "deaths %d (%d of them lives ended in a boss room), restarts %d, game overs %d, continues %d, "
                "boss rooms %d, boss fights %d, bosses beaten %d\n",
                m.stage_starts, m.clears_forgotten, m.rooms.size(), m.room_entries, m.carried, m.deaths,
                m.lives_ended, m.restarts, m.game_overs, m.continues, m.boss_rooms, m.boss_fights, m.bosses_beaten);
    std::printf("host stack: fibers %zu bytes (at a frame callback on a fiber %zu, %d times), scheduler %zu bytes; "
                "shadow stack %d; resident %ld KB at frame %d, %ld KB at the end; misses %zu\n",
                s.fiber_peak, s.fiber_at_nmi, s.nmi_on_fiber, s.max_host_stack, s.max_shadow, s.rss_first,
                kFirstMemorySample, s.rss_last, s.misses.size());
    for (const auto& [where, seen] : s.foreign_misses)
        std::printf("miss in a stage without level data: %s bank %d x%d from frame %d\n",
                    hex(where.first).c_str(), where.second, seen.count, seen.first_frame);

    ASSERT_EQ(s.frames, s.frames_wanted) << "the scheduler returned early";
    EXPECT_GT(s.fiber_peak, 0u) << "the task's fiber stack was not measured";
    EXPECT_GE(s.fiber_peak, s.fiber_at_nmi);
    EXPECT_LT(s.fiber_peak, kStackBound);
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

    // The soak played: most frames in the stages held, through their rooms, with deaths (by
    // the game, not ended by the soak), restarts and boss fights: for every 50,000 frames at
    // least one of each and eight rooms entered, and all four rooms of a stage reached.
    if (s.frames_wanted >= kPlayCheckedFrom) {
        const int per = s.frames_wanted / kPlayCheckedFrom;
        EXPECT_GE(held_frames, s.frames_wanted / 10 * 6) << "the wander hardly played a stage";
        EXPECT_GE(m.stage_starts, 1);
        int most_rooms_of_a_stage = 0;
        for (int st = 0; st < 256; ++st) {
            const auto first = m.rooms.lower_bound(st << 8), last = m.rooms.lower_bound((st + 1) << 8);
            most_rooms_of_a_stage = std::max(most_rooms_of_a_stage, static_cast<int>(std::distance(first, last)));
        }
        EXPECT_GE(most_rooms_of_a_stage, 4) << "no stage was played through its four rooms";
        EXPECT_GE(m.room_entries, 8 * per);
        EXPECT_GE(m.deaths - m.lives_ended, per);
        EXPECT_GE(m.restarts, per);
        EXPECT_GE(m.boss_fights, per);
    }
}

}  // namespace
