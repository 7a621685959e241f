// The world cartridge on the real scheduler from power-on: the first menu comes up, the
// stage-select grid starts the chosen stage (the centre for stage 0, the position above it
// for stage 2, above and left for stage 1), and in each stage the player goes through every
// room: walking right through rooms 0 and 1 (its position written each frame, as its own
// walk would move it), dropping through the gap at the end of room 1 into room 2, walking
// left to the gap there and dropping into the boss room, where the boss fight then runs.
// Its life is kept full, standing in for a player who dodges. Every placed object must run
// in an enemy slot for at least a second, no dispatch miss may happen anywhere, the player
// must not die, the stage's music must be the one asked for, and at the end of the boss
// room's 600 frames the player must have control (the boss's entrance over). On the way a
// player shot is put on an object of each placed type once: objects of every behaviour
// bank the stage places must take damage from it. With the pad alone, nothing written, the
// player walks and shoots into room 1, each hit it takes ending.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_walk.h"

namespace {

namespace wc = world_cartridge;

constexpr int kBossRoomFrames = 600;  // frames of the boss fight before the run stops
constexpr int kFrameLimit = 12000;

struct WorldRun {
    // What it saw.
    int stage_at_start = -1, music_at_start = -1;
    int frames = 0, stage_frames = 0, boss_frames = 0;
    int boss_room_state = -1;  // the player's state at the last frame in the boss room
    std::set<int> rooms;
    std::map<uint8_t, int> type_frames;  // frames objects spawned as each type spent in a slot
    std::vector<std::string> misses;
    uint32_t lost_misses = 0;
    bool died = false, stage_changed = false;
    // Shots put at objects: the slot and type under test, its hit points before, and what
    // the shots did to each placed type ("damaged" or "deflected").
    int shot_target = -1, shot_type = -1, shot_hp = 0, shot_wait = 0;
    std::map<uint8_t, std::string> shot_outcome;
    std::set<uint8_t> placed;
    // The driver's state.
    world_walk::Walk walk;
    std::array<int, 32> slot_owner{};  // type of the object in each slot when it came into use
    uint32_t misses_read = 0;
};
WorldRun* g_run = nullptr;

std::string hex(unsigned v, int digits) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%0*X", digits, v);
    return buf;
}

void drain_misses(WorldRun& run) {
    if (g_miss_count_any - run.misses_read > 16) {
        run.lost_misses += g_miss_count_any - run.misses_read - 16;
        run.misses_read = g_miss_count_any - 16;
    }
    for (; run.misses_read < g_miss_count_any; ++run.misses_read) {
        const MissRecord& m = g_miss_ring[run.misses_read % 16];
        run.misses.push_back(hex(m.address, 4) + " bank " + std::to_string(m.bank) + " frame " +
                             std::to_string(run.frames));
    }
}

// A player shot (slot 1: weapon 0's type $60, standing still) put on an object of each placed
// type that takes or turns back shots, once per type; the frame after shows what it did.
void shoot_at_objects(WorldRun& run) {
    constexpr int kShot = 1;
    if (run.shot_target >= 0) {
        const int t = run.shot_target;
        const bool damaged = (g_ram[obj_hp + t] & 0x1F) < run.shot_hp || (g_ram[obj_hp + t] & 0xE0) != 0 ||
                             g_ram[obj_type + t] == 0x7A || !(g_ram[obj_flags + t] & 0x80);
        const bool deflected = g_ram[obj_type + kShot] == 0x0F;
        if (damaged || deflected || --run.shot_wait == 0) {
            if (damaged || deflected) run.shot_outcome[static_cast<uint8_t>(run.shot_type)] = damaged ? "damaged" : "deflected";
            g_ram[obj_flags + kShot] = 0;
            run.shot_target = -1;
        }
        return;
    }
    // The shot test finds no shot while the player lands (4) or dies ($0E).
    if (g_ram[player_state] == 4 || g_ram[player_state] == 0x0E || (g_ram[obj_flags + kShot] & 0x80)) return;
    for (int s = 16; s < 32; ++s) {
        if (run.slot_owner[s] < 0) continue;
        const uint8_t type = static_cast<uint8_t>(run.slot_owner[s]);  // as placed, whatever it became
        if (!(g_ram[obj_flags + s] & 0x80) || !run.placed.count(type) || run.shot_outcome.count(type)) continue;
        if ((g_ram[obj_sprite_flags + s] & 0x84) != 0x80 || !(g_ram[obj_hit_attr + s] & 0x60)) continue;
        if (g_ram[obj_hp + s] & 0xE0) continue;  // a hit flash running: no damage now
        g_ram[obj_flags + kShot] = 0x80;
        g_ram[obj_type + kShot] = 0x60;
        g_ram[obj_anim + kShot] = 0x40;
        g_ram[obj_sprite_flags + kShot] = 0x90;
        g_ram[obj_hit_attr + kShot] = 0;
        g_ram[obj_dir + kShot] = 1;
        g_ram[obj_xspeed + kShot] = 0;
        g_ram[obj_xspeed_sub + kShot] = 0;
        g_ram[obj_x + kShot] = g_ram[obj_x + s];
        g_ram[obj_x_screen + kShot] = g_ram[obj_x_screen + s];
        g_ram[obj_y + kShot] = g_ram[obj_y + s];
        g_ram[obj_y_screen + kShot] = 0;
        run.shot_target = s;
        run.shot_type = type;
        run.shot_hp = g_ram[obj_hp + s] & 0x1F;
        run.shot_wait = 3;
        return;
    }
}

// In the stage: the walk through the rooms by position (see the file's head).
void stage_step(WorldRun& run) {
    g_ram[weapon_energy] = 0x9C;
    run.stage_frames += 1;
    if (g_ram[stage] != run.stage_at_start) run.stage_changed = true;
    if (g_ram[death_done] != 0 || g_ram[player_state] == 0x0E) run.died = true;
    // Frames of each object, counted for the type it had when its slot came into use (an
    // object may change its type as it goes on).
    for (int s = 16; s < 32; ++s) {
        const bool in_use = g_ram[obj_flags + s] & 0x80;
        if (in_use && run.slot_owner[s] < 0) run.slot_owner[s] = g_ram[obj_type + s];
        if (!in_use) run.slot_owner[s] = -1;
        if (in_use) run.type_frames[static_cast<uint8_t>(run.slot_owner[s])] += 1;
    }

    shoot_at_objects(run);
    run.rooms.insert(g_ram[room_index]);
    if (world_walk::step_rooms(run.walk)) {
        run.boss_frames += 1;
        run.boss_room_state = g_ram[player_state];
    }
}

void frame_step() {
    WorldRun& run = *g_run;
    frame_run_nmi();
    drain_misses(run);
    run.frames += 1;
    uint8_t pad = 0;
    if (run.walk.phase < 4) {
        pad = world_walk::front_end_pad(run.walk);
        if (run.walk.phase == 4) {
            run.stage_at_start = g_ram[stage];
            run.music_at_start = g_ram[music_id];
        }
    } else {
        stage_step(run);
    }
    g_controller1_buttons = pad;
    if (run.boss_frames >= kBossRoomFrames || run.frames >= kFrameLimit || run.died || run.stage_changed)
        scheduler_request_stop();
}

WorldRun run_stage(const CartridgeBuilder& cart, int target_stage) {
    WorldRun run;
    run.walk.target_stage = target_stage;
    run.slot_owner.fill(-1);
    for (const wc::Placement& p : wc::placements(target_stage)) run.placed.insert(p.type);
    g_run = &run;
    Machine m(cart);
    Machine::set_frame_callback(frame_step);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    run.misses_read = g_miss_count_any;
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    g_run = nullptr;
    return run;
}

std::string listed(const std::map<uint8_t, int>& frames) {
    std::string s;
    for (const auto& [type, n] : frames) s += " " + hex(type, 2) + ":" + std::to_string(n);
    return s;
}

class WorldStage : public ::testing::TestWithParam<int> {};

TEST_P(WorldStage, FromPowerOnThroughEveryRoomEveryPlacedTypeRunsWithoutAMiss) {
    const int index = GetParam();
    const int target = wc::kStages[static_cast<size_t>(index)];
    static const CartridgeBuilder cart = wc::make();
    const WorldRun run = run_stage(cart, target);

    ASSERT_TRUE(run.walk.menu_seen) << "the first menu's cursor never came up";
    ASSERT_EQ(run.walk.phase, 4) << "the stage never started; front-end step " << run.walk.phase << " after "
                            << run.frames << " frames";
    EXPECT_EQ(run.stage_at_start, target);
    EXPECT_EQ(run.music_at_start, wc::stage_music(target));
    EXPECT_FALSE(run.died) << "the player died at frame " << run.frames;
    EXPECT_FALSE(run.stage_changed) << "the stage left at frame " << run.frames;
    EXPECT_EQ(run.rooms, (std::set<int>{0, 1, 2, 3})) << "rooms reached by frame " << run.frames;
    EXPECT_EQ(run.boss_frames, kBossRoomFrames) << "the boss room's fight was cut short";
    EXPECT_EQ(run.boss_room_state, 0) << "the player has no control in the boss fight";
    EXPECT_EQ(run.lost_misses, 0u) << "more than 16 misses in one frame";
    std::string misses;
    for (const std::string& s : run.misses) misses += " " + s;
    EXPECT_TRUE(run.misses.empty()) << "dispatch misses:" << misses.substr(0, 2000);

    // Every placed type ran in an enemy slot for a while: at least a second.
    for (const wc::Placement& p : wc::placements(index)) {
        const auto it = run.type_frames.find(p.type);
        const int frames = it == run.type_frames.end() ? 0 : it->second;
        EXPECT_GE(frames, 60) << "type " << hex(p.type, 2) << " placed on screen " << int{p.screen}
                              << "; types seen (frames):" << listed(run.type_frames);
    }
}

// Fights: a shot put on an object of each placed type (see shoot_at_objects) damages
// objects of every behaviour bank the stage places (types below $A0 run banks 28 and 29,
// $Ax bank 4, $Bx 5, $Cx 6, $Dx 7, $Ex 18; the boss's screen aside).
TEST_P(WorldStage, ShotsDamageObjectsOfEveryBankTheStagePlaces) {
    const int index = GetParam();
    static const CartridgeBuilder cart = wc::make();
    const WorldRun run = run_stage(cart, wc::kStages[static_cast<size_t>(index)]);
    ASSERT_EQ(run.walk.phase, 4) << "the stage never started";
    const auto bank_of = [](int type) { return type < 0xA0 ? 0x9 : type >> 4; };
    std::set<int> placed_banks, damaged_banks;
    std::string outcomes;
    for (const wc::Placement& p : wc::placements(index))
        if (p.screen != wc::kBossScreen) placed_banks.insert(bank_of(p.type));
    for (const auto& [type, outcome] : run.shot_outcome) {
        outcomes += " " + hex(type, 2) + ":" + outcome;
        if (outcome == "damaged") damaged_banks.insert(bank_of(type));
    }
    for (int bank : placed_banks)
        EXPECT_TRUE(damaged_banks.count(bank)) << "no object of group " << hex(static_cast<unsigned>(bank), 1)
                                               << " damaged; outcomes:" << outcomes;
    EXPECT_TRUE(run.misses.empty());
}

// The pad alone: from the stage's start Right held, B pressed every eighth frame and A every
// 64th, nothing written into RAM. The player walks through room 0 into room 1, taking hits on
// the way: each hit (the hurt state) ends and the walk goes on, the player's object stays in
// use on every frame, and the life falls by the hits alone (2 units each), not by the shots.
struct PadWalk {
    world_walk::Walk walk;
    int frames = 0, stage_frames = 0, hits = 0, hurt_ended = 0, shot_frames = 0;
    int life_at_start = -1, life = -1, room = -1, player_lost_at = -1;
    bool hurt = false;
};
PadWalk* g_pad_walk = nullptr;

void pad_walk_step() {
    PadWalk& w = *g_pad_walk;
    frame_run_nmi();
    w.frames += 1;
    uint8_t pad = 0;
    if (w.walk.phase < 4) {
        pad = world_walk::front_end_pad(w.walk);
    } else {
        w.stage_frames += 1;
        if (w.life_at_start < 0) w.life_at_start = g_ram[weapon_energy];
        const bool hurt = g_ram[player_state] == 0x06;
        if (hurt && !w.hurt) w.hits += 1;
        if (!hurt && w.hurt) w.hurt_ended += 1;
        w.hurt = hurt;
        if (!(g_ram[obj_flags] & 0x80) && w.player_lost_at < 0) w.player_lost_at = w.stage_frames;
        if ((g_ram[obj_flags + 1] & 0x80) && g_ram[obj_type + 1] == 0x60) w.shot_frames += 1;  // a shot flies
        w.life = g_ram[weapon_energy];
        w.room = g_ram[room_index];
        pad = 0x01;                                 // Right
        if (w.stage_frames % 8 < 4) pad |= 0x40;    // B
        if (w.stage_frames % 64 < 8) pad |= 0x80;   // A
    }
    g_controller1_buttons = pad;
    if (w.room == 1 || w.frames >= kFrameLimit || g_ram[player_state] == 0x0E) scheduler_request_stop();
}

TEST_P(WorldStage, PadAloneWalksIntoRoomOneWithHitsThatEnd) {
    const int target = wc::kStages[static_cast<size_t>(GetParam())];
    static const CartridgeBuilder cart = wc::make();
    PadWalk w;
    w.walk.target_stage = target;
    g_pad_walk = &w;
    {
        Machine m(cart);
        Machine::set_frame_callback(pad_walk_step);
        nes_set_dispatch_miss_policy(0);
        m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    }
    g_pad_walk = nullptr;
    ASSERT_EQ(w.walk.phase, 4) << "the stage never started";
    EXPECT_EQ(w.room, 1) << "room 1 not reached in " << w.stage_frames << " stage frames; hits " << w.hits
                         << ", player state " << int{g_ram[player_state]};
    EXPECT_EQ(w.player_lost_at, -1) << "the player's object ended at stage frame " << w.player_lost_at;
    EXPECT_GE(w.hits, 1) << "no hit on the way";
    EXPECT_GE(w.hurt_ended, w.hits - 1) << "a hurt state that never ended";
    EXPECT_GT(w.shot_frames, 0) << "no shot fired";
    EXPECT_EQ(w.life_at_start - w.life, 2 * w.hits) << "the life fell by more than the hits";
}

INSTANTIATE_TEST_SUITE_P(Stages, WorldStage, ::testing::Range(0, wc::kStageCount),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Stage" + std::to_string(wc::kStages[static_cast<size_t>(i.param)]);
                         });

}  // namespace
