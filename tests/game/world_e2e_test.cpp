// The real program on the world cartridge from power-on, driven by input scripts in turbo:
// through the first menu and the stage-select grid into a stage, the player walking (its
// position written as its own walk would move it) through the scrolling first room, across
// the horizontal link, down through the gaps into room 2 and the boss room while the placed
// objects spawn; in stage 0 a life lost, the restart at the room's restart point, the last
// life lost, the game-over screen and its continue; the stage ended for the fortress into
// the map scene, and with six fortress stages cleared into the final sequence's gallery and
// the credits; a password entered, accepted, and its phase's stage started; stage 1's boss
// destroyed by the player's shots, the stage clear, the weapon award, the stage-clear screen,
// the password display and the grid into the next stage. The script dumps RAM
// at marked points (its DUMP_RAM lines) and the test reads the dumps back from the
// program's output. No run may hit a dispatch miss: the program prints each new one and
// appends it to dispatch_misses.log in its working directory. Needs an X server (the test
// command provides one); skipped without.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ram.h"
#include "tests/host/process_util.h"
#include "tests/support/scene_cartridge.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_scripts.h"

namespace wc = world_cartridge;
using namespace world_scripts;

namespace {

struct WorldRun {
    RunResult result;
    std::string misses_log;  // dispatch_misses.log, empty when none was written
    std::vector<Snap> snaps;
    // The first snap of that name; nullptr when none.
    const Snap* find(const std::string& name) const {
        for (const Snap& s : snaps)
            if (s.name == name) return &s;
        return nullptr;
    }
    // What went wrong in the script (failed assertions, waits never met among them) and
    // every dispatch miss.
    std::string faults() const { return script_faults(result.err + result.out) + misses_log; }
};

// Runs the program on the world cartridge with the script `body` in turbo ("@DIR@" stands for
// the scratch directory); the script's end ends the program. `after`, when given, runs
// while the scratch directory and the cartridge file still exist.
WorldRun run_world(const std::string& tag, std::string body, double seconds,
                   const std::function<void(const ScratchDir&, const std::string&)>& after = nullptr) {
    static const CartridgeBuilder cart = wc::make();
    ScratchDir dir(tag);
    const std::string cart_path = cart.write((dir / "world.nes").string());
    for (size_t at; (at = body.find("@DIR@")) != std::string::npos;) body.replace(at, 5, dir.path().string());
    write_text(dir / "script.txt", "TURBO ON\n" + body + "EXIT 0\n");
    WorldRun r;
    r.result = run_program(dir.path(), {cart_path, "--script", "script.txt"}, {"SDL_AUDIODRIVER=dummy"}, seconds);
    r.misses_log = read_text(dir / "dispatch_misses.log");
    r.snaps = parse_snaps(r.result.out);
    if (after) after(dir, cart_path);
    return r;
}

// The object types in enemy slots (16-31) in use at any "objects" sample.
std::set<int> types_seen(const WorldRun& r, size_t from = 0, size_t to = SIZE_MAX) {
    std::set<int> seen;
    for (size_t i = from; i < r.snaps.size() && i < to; ++i) {
        const Snap& s = r.snaps[i];
        for (int slot = 16; slot < 32; ++slot)
            if (s[static_cast<uint16_t>(obj_flags + slot)] >= 0x80)
                seen.insert(s[static_cast<uint16_t>(obj_type + slot)]);
    }
    return seen;
}

size_t index_of(const WorldRun& r, const std::string& name) {
    for (size_t i = 0; i < r.snaps.size(); ++i)
        if (r.snaps[i].name == name) return i;
    return SIZE_MAX;
}

std::string listed(const std::set<int>& types) {
    std::string s;
    for (int t : types) s += " $" + hex2(static_cast<unsigned>(t));
    return s;
}

// ---- stage 0 through its rooms ------------------------------------------------------------

class WorldRooms : public ::testing::TestWithParam<int> {};

TEST_P(WorldRooms, FromPowerOnThroughEveryRoomSpawnsEveryPlacedTypeWithoutAMiss) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const int target = GetParam();
    const WorldRun r = run_world("world_rooms", rooms_script(target), 120);
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");

    const Snap* start = r.find("start");
    const Snap* room1 = r.find("room1");
    const Snap* room1_walk = r.find("room1_walk");
    const Snap* room2 = r.find("room2");
    const Snap* boss = r.find("boss_room");
    const Snap* end = r.find("end");
    ASSERT_TRUE(start && room1 && room1_walk && room2 && boss && end) << r.result.err.substr(0, 3000);

    // The stage of the grid's position, its own music, the life started in room 0.
    EXPECT_EQ((*start)[stage], target);
    EXPECT_EQ((*start)[music_id], wc::stage_music(target));
    EXPECT_EQ((*start)[room_index], 0);
    EXPECT_EQ((*start)[camera_screen], 0);
    // Room 0 scrolled to its last screen before the link; room 1 shown from its first screen,
    // scrolled on to its last; rooms 2 and 3 one screen each, reached downwards.
    EXPECT_EQ((*room1)[room_index], 1);
    EXPECT_EQ((*room1_walk)[camera_screen], wc::kRoom1FirstScreen);
    EXPECT_EQ((*room2)[room_index], 2);
    EXPECT_EQ((*room2)[camera_screen], wc::kRoom2Screen);
    EXPECT_EQ((*boss)[room_index], wc::kBossRoom);
    EXPECT_EQ((*boss)[camera_screen], wc::kBossScreen);
    EXPECT_EQ((*end)[scroll_y], 0) << "the downward scroll ends on the room";
    // The same stage and life all the way.
    EXPECT_EQ((*end)[stage], target);
    EXPECT_EQ((*end)[room_index], wc::kBossRoom);
    EXPECT_EQ((*end)[death_done], 0);
    EXPECT_EQ((*end)[lives], (*start)[lives]);

    // Every type placed on screens 1-6 ran in an enemy slot on the way, the boss in its room.
    const std::set<int> before_boss = types_seen(r, 0, index_of(r, "boss_room"));
    const std::set<int> in_boss_room = types_seen(r, index_of(r, "boss_room"));
    for (const wc::Placement& p : wc::placements(target)) {
        if (p.screen == wc::kBossScreen)
            EXPECT_TRUE(in_boss_room.count(p.type)) << "boss $" << hex2(p.type) << "; seen:" << listed(in_boss_room);
        else
            EXPECT_TRUE(before_boss.count(p.type)) << "type $" << hex2(p.type) << " of screen " << int(p.screen)
                                                   << "; seen:" << listed(before_boss);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, WorldRooms, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Stage" + std::to_string(i.param); });

// ---- lives: a lost life, the last one, the continue --------------------------------------

TEST(WorldE2E, LostLifeRestartsAtTheRestartPointAndTheLastOneEndsInGameOverAndAContinue) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const WorldRun r = run_world("world_lives", lives_script(), 120);
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    const Snap* first = r.find("first_life");
    const Snap* dying = r.find("dying");
    const Snap* restarted = r.find("restarted");
    const Snap* over = r.find("game_over");
    const Snap* continued = r.find("continued");
    ASSERT_TRUE(first && dying && restarted && over && continued) << r.result.err.substr(0, 3000);

    // Walked on into screen 1 of room 0, then killed there by the object's touch.
    EXPECT_EQ((*first)[obj_x_screen], 1);
    const int lives0 = (*first)[lives];
    ASSERT_GT(lives0, 0);
    EXPECT_EQ((*dying)[player_state], 0x0E);
    EXPECT_EQ((*dying)[weapon_energy], 0x80) << "the object's touch took the last unit";
    // One life off; the new life starts at room 0's restart point (screen 0) with a full meter.
    EXPECT_EQ((*restarted)[lives], lives0 - 1);
    EXPECT_EQ((*restarted)[stage], 0);
    EXPECT_EQ((*restarted)[room_index], 0);
    EXPECT_EQ((*restarted)[camera_screen], 0);
    EXPECT_EQ((*restarted)[weapon_energy], 0x9C);
    EXPECT_EQ((*restarted)[death_done], 0);
    // None left: the game-over screen; its continue starts stage 0 again with two lives.
    EXPECT_EQ((*over)[0x200], 0xB7) << "the game-over screen's cursor on its upper item";
    EXPECT_EQ((*continued)[lives], 2);
    EXPECT_EQ((*continued)[stage], 0);
    EXPECT_EQ((*continued)[room_index], 0);
    EXPECT_EQ((*continued)[weapon_energy], 0x9C);
}

// ---- after the stage: the fortress map, the final sequence and the credits -----------------

TEST(WorldE2E, StageEndedForTheFortressShowsTheMapWithTheClearedSegments) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    constexpr int kProgress = 3;
    // The map's stage drawn, its marker object up after the fade-in, a few frames of the map.
    static_assert(kProgress == 3, "to_fortress_map clears three fortress stages");
    const std::string s = to_fortress_map() + "WAIT 68\n" + mark("map");
    const WorldRun r = run_world("world_map", s, 120);
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    const Snap* in_stage = r.find("stage");
    const Snap* map = r.find("map");
    ASSERT_TRUE(in_stage && map) << r.result.err.substr(0, 3000);
    EXPECT_EQ((*in_stage)[stage], 0);
    EXPECT_EQ((*map)[stage], 0x16) << "the map scene's stage";
    EXPECT_EQ((*map)[stage_exit_reason], 0) << "the exit reason consumed";
    EXPECT_EQ((*map)[fortress_progress], kProgress);
    EXPECT_EQ((*map)[obj_work_a], kProgress) << "the covered segments counted";
    EXPECT_EQ((*map)[obj_anim], 0x7B);
    EXPECT_GE((*map)[oam_index], 0xC8) << "the objects are drawn after the map's sprites";
}

// Smoke mode from a save state: `frames` frames (counted on from the frame the state carries)
// with no input; the report's dispatch misses and frame hashes.
nlohmann::json smoke_from(const ScratchDir& dir, const std::string& cart, const std::string& state, int frames,
                          const std::string& out) {
    const std::vector<std::string> args = {cart, "--loadstate", state, "--smoke", std::to_string(frames),
                                           "--smoke-output", out};
    const RunResult r = run_program(dir.path(), args, {"SDL_AUDIODRIVER=dummy"}, 120);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
    return nlohmann::json::parse(read_text(dir / out), nullptr, false);
}

TEST(WorldE2E, SixFortressStagesClearedPlayTheFinalSequenceIntoTheCredits) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    // The gallery's raster effect with its first picture up, then the credits' bank applied
    // and six of their lines written. A save state as the stage ends for the final sequence.
    const std::string s = to_final_gallery("SAVE_STATE @DIR@/final.sav\n") + "WAIT 30\n" + mark("gallery") +
                          gallery_to_credits() + "WAIT 40\n" + mark("credits");
    // Smoke mode from the save state, twice: no misses, the same hashes. (A state holds the
    // machine, not the task fibers: the load puts it under the fibers of the power-on.)
    nlohmann::json smoke1, smoke2;
    const WorldRun r = run_world("world_final", s, 180, [&](const ScratchDir& dir, const std::string& cart) {
        smoke1 = smoke_from(dir, cart, "final.sav", 9000, "smoke1.json");
        smoke2 = smoke_from(dir, cart, "final.sav", 9000, "smoke2.json");
    });
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    const Snap* gallery = r.find("gallery");
    const Snap* credits = r.find("credits");
    ASSERT_TRUE(gallery && credits) << r.result.err.substr(0, 3000);
    EXPECT_EQ((*gallery)[screen_mode], 0x0F);
    EXPECT_EQ((*gallery)[irq_scanline], 0x40);
    EXPECT_GT((*gallery)[obj_work_a], 0);
    EXPECT_LT((*gallery)[obj_work_a], 0xA0) << "a picture up";
    EXPECT_EQ((*credits)[prg_r7], 0x0F) << "the credits' bank";
    EXPECT_GE((*credits)[text_index], 6) << "lines written";
    EXPECT_GE((*credits)[oam_index], 0x30) << "the drifting sprites drawn";

    ASSERT_FALSE(smoke1.is_discarded() || smoke2.is_discarded()) << "no smoke report";
    EXPECT_EQ(smoke1["dispatch_miss_count"], 0) << smoke1["dispatch_misses"].dump();
    ASSERT_TRUE(smoke1.contains("frame_hashes"));
    EXPECT_GE(smoke1["frame_hashes"].size(), 20u);
    EXPECT_EQ(smoke1["frame_hashes"], smoke2["frame_hashes"]);
}

// ---- a save state loaded at start-up -----------------------------------------------------

// A state saved mid-stage (in stage 0's first room, objects about) and named with --loadstate
// to a fresh program: the power-on's tasks are dropped and the stage loop goes on from its
// frame wait, so the game runs on exactly as the program that saved it did.
TEST(WorldE2E, StateLoadedAtStartUpGoesOnAsTheRunThatSavedIt) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    std::string samples;
    for (int n = 0; n < 24; ++n) samples += "WAIT 10\n" + mark("s" + std::to_string(n));
    const std::string saver = to_stage() + walk(0x080, 0x1A0) + "SAVE_STATE @DIR@/mid.sav\n" + samples;
    WorldRun loaded;
    std::string loaded_misses;
    const WorldRun r = run_world("world_loadstate", saver, 120, [&](const ScratchDir& dir, const std::string& cart) {
        write_text(dir / "b.txt", "TURBO ON\n" + samples + "EXIT 0\n");
        loaded.result = run_program(dir.path(), {cart, "--loadstate", "mid.sav", "--script", "b.txt"},
                                    {"SDL_AUDIODRIVER=dummy"}, 120);
        loaded.snaps = parse_snaps(loaded.result.out);
        loaded_misses = read_text(dir / "dispatch_misses.log");
    });
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    ASSERT_EQ(loaded.result.status, 0) << loaded.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    EXPECT_EQ(loaded_misses, "");
    ASSERT_EQ(loaded.snaps.size(), 24u) << loaded.result.err.substr(0, 3000);
    const Snap* first = r.find("s0");
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)[room_index], 0);
    EXPECT_EQ((*first)[obj_x_screen], 1) << "saved on the walk through room 0";
    std::set<int> slots_used;
    for (int n = 0; n < 24; ++n) {
        const std::string name = "s" + std::to_string(n);
        const Snap* a = r.find(name);
        const Snap* b = loaded.find(name);
        ASSERT_TRUE(a && b) << name;
        for (int addr = 0; addr < 0x800; ++addr) {
            if ((*a)[static_cast<uint16_t>(addr)] < 0) continue;
            ASSERT_EQ((*a)[static_cast<uint16_t>(addr)], (*b)[static_cast<uint16_t>(addr)])
                << name << " differs at $" << hex3(static_cast<unsigned>(addr));
        }
        for (int slot = 16; slot < 32; ++slot)
            if ((*a)[static_cast<uint16_t>(obj_flags + slot)] >= 0x80) slots_used.insert(slot);
    }
    EXPECT_FALSE(slots_used.empty()) << "objects ran in the compared frames";
    EXPECT_NE((*r.find("s0"))[frame_counter], (*r.find("s23"))[frame_counter]) << "the stage went on";
}

// ---- a password ---------------------------------------------------------------------------

TEST(WorldE2E, PasswordEnteredIsAcceptedAndItsPhaseStartsItsStage) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    const WorldRun r = run_world("world_password", password_script(), 120);
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    const Snap* entered = r.find("entered");
    const Snap* accepted = r.find("accepted");
    const Snap* in_stage = r.find("stage");
    ASSERT_TRUE(entered && accepted && in_stage) << r.result.err.substr(0, 3000);
    // The grid as entered: the five cells marked with kind 1, no other.
    for (int c = 0; c < 36; ++c) {
        const bool marked = c == 2 || c == 9 || c == 12 || c == 15 || c == 23;
        EXPECT_EQ((*entered)[static_cast<uint16_t>(password_grid + c)], marked ? 0xF1 : 0x00) << "cell " << c;
    }
    // Phase 9 from progress $3A, two tanks, weapons 1-10 filled, 11 not.
    EXPECT_EQ((*accepted)[progress_flags], 9);
    EXPECT_EQ((*accepted)[progress_count], 0x3A);
    EXPECT_EQ((*accepted)[energy_tanks], 2);
    for (int w = 1; w <= 10; ++w) EXPECT_EQ((*accepted)[static_cast<uint16_t>(weapon_energy + w)], 0x9C) << w;
    EXPECT_NE((*accepted)[static_cast<uint16_t>(weapon_energy + 11)], 0x9C);
    // The stage of the phase's top-left position runs with the password's state.
    EXPECT_EQ((*in_stage)[stage], 9);
    EXPECT_EQ((*in_stage)[progress_flags], 9);
    EXPECT_EQ((*in_stage)[progress_count], 0x3A);
    EXPECT_EQ((*in_stage)[energy_tanks], 2);
    EXPECT_EQ((*in_stage)[room_index], 0);
}

// ---- the boss fight: stage clear, the weapon award and on to the next stage -----------------

TEST(WorldE2E, BossDestroyedByShotsClearsTheStageAwardsTheWeaponAndTheGridStartsTheNextStage) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    constexpr uint16_t kBossSlot = 31;  // where the boss room's placement spawns
    const WorldRun r = run_world("world_boss", boss_fight_script(), 180);
    ASSERT_EQ(r.result.status, 0) << r.result.err.substr(0, 3000);
    EXPECT_EQ(r.faults(), "");
    const Snap* fight = r.find("fight");
    const Snap* clear = r.find("clear");
    const Snap* award = r.find("award");
    const Snap* after = r.find("after_award");
    const Snap* clear_screen = r.find("clear_screen");
    const Snap* password = r.find("password");
    const Snap* grid = r.find("grid");
    const Snap* next = r.find("next_stage");
    ASSERT_TRUE(fight && clear && award && after && clear_screen && password && grid && next)
        << r.result.err.substr(0, 3000);
    // The entrance became the hopping boss with the boss bit, its 28 hit points on the meter.
    EXPECT_EQ((*fight)[room_index], wc::kBossRoom);
    EXPECT_EQ((*fight)[static_cast<uint16_t>(obj_type + kBossSlot)], 0xD2) << "the hopping boss in its slot";
    EXPECT_EQ((*fight)[static_cast<uint16_t>(obj_flags + kBossSlot)] & 0xC0, 0xC0);
    EXPECT_EQ((*fight)[boss_energy], 0x9C);
    // Destroyed by the shots: the stage-clear state, the boss meter empty.
    EXPECT_EQ((*clear)[player_state], 0x0C);
    EXPECT_EQ((*clear)[boss_energy], 0x80);
    // The stage-clear music, the three bursts done and the award reached; after it the
    // player teleports out with stage 1's weapon (cursor + page of the award tables) owned.
    EXPECT_EQ((*award)[music_id], 0x38);
    EXPECT_EQ((*award)[obj_work_a], 0x04);
    EXPECT_EQ((*after)[player_state], 0x0D);
    EXPECT_EQ((*after)[stage], 1);
    EXPECT_EQ((*after)[death_done], 0);
    const uint16_t awarded = static_cast<uint16_t>(weapon_energy + (*award)[menu_cursor] + (*award)[menu_page]);
    EXPECT_EQ((*after)[awarded], 0x9C);
    // The rise cleared the stage: its progress bit, the stage-clear screen's music; the
    // password display and the grid after it; Start on the grid's centre plays stage 0.
    EXPECT_EQ((*clear_screen)[progress_count] & 0x02, 0x02) << "stage 1's bit";
    EXPECT_EQ((*clear_screen)[zp_59], 0) << "the front end's state clear";
    EXPECT_EQ((*password)[prg_r7], 0x03);
    EXPECT_EQ((*grid)[screen_mode], 0x07);
    EXPECT_EQ((*grid)[tmp_12] + (*grid)[tmp_13], 4) << "the cursor on the centre";
    EXPECT_EQ((*next)[stage], 0);
    EXPECT_EQ((*next)[room_index], 0);
    EXPECT_EQ((*next)[weapon_energy], 0x9C);
    EXPECT_EQ((*next)[progress_count], (*clear_screen)[progress_count]);
}

}  // namespace
