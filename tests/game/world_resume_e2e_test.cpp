// Save states of the real program on the world cartridge, taken at a point of each kind a
// player reaches (the menus, the password entry, the grid, the entrance, a stage from its
// landing to a death and the game-over screen, a boss's entrance, the stage clear and its
// screen, the fortress map, the final gallery and the credits), continue wherever they are
// loaded. Each state is saved by a script (SAVE_STATE, taken at the first frame end at which
// every task waits), which then samples RAM every 10 frames for 240 frames without input;
// the state is then loaded at start-up (--loadstate) and, by another script, into a program
// that stands on another screen (LOAD_STATE), and both must sample the same RAM at the same
// frames, with no dispatch miss. Needs an X server (the test command provides one); skipped
// without.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/ram.h"
#include "tests/host/process_util.h"
#include "tests/support/scene_cartridge.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_scripts.h"

namespace {

namespace wc = world_cartridge;
using namespace world_scripts;

constexpr int kSamples = 24;  // every 10 frames: 240 frames after the state's frame

std::string title() { return "WAIT_RAM8 200 97\nWAIT 30\n"; }
std::string second_menu() { return title() + press("DOWN") + press("START") + "WAIT_RAM8 200 B7\nWAIT 30\n"; }
std::string password_entry() {
    return title() + press("DOWN") + press("START") + "WAIT_RAM8 200 B7\nWAIT 5\n" + press("DOWN") + press("START") +
           "WAIT 20\n" + press("RIGHT") + press("A") + press("RIGHT") + press("A") + "WAIT 10\n";
}
std::string grid() { return title() + press("START") + "WAIT_RAM8 0F8 07\nWAIT 60\n"; }
std::string entrance() { return grid() + press("START") + "WAIT 40\n"; }
std::string landing() { return grid() + press("START") + wait_ram(player_state, 0x04, 3600) + "WAIT 2\n"; }
std::string mid_stage() { return to_stage() + walk(0x080, 0x1A0); }
std::string shots() {
    std::string s = to_stage() + walk(0x080, 0x130);
    for (int n = 0; n < 3; ++n) s += "HOLD B\nWAIT 2\nRELEASE B\nWAIT 4\n";
    return s;
}
std::string death() { return to_stage() + killed_on_screen_1("dead") + "WAIT 10\n"; }
std::string game_over() {
    return to_stage() + write_ram(lives, 0) + killed_on_screen_1("last") + wait_ram(0x200, 0xB7, 3600) + "WAIT 5\n";
}
std::string boss_entrance() { return rooms_script(1, 20); }
std::string stage_clear() { return boss_fight_to_clear() + "WAIT 20\n"; }
std::string stage_clear_screen() {
    return boss_fight_to_clear() + wait_ram(music_id, 0x35, 3600) + "WAIT 30\n";
}
std::string fortress_map() { return to_fortress_map() + "WAIT 30\n"; }
std::string final_gallery() { return to_final_gallery() + "WAIT 30\n"; }
std::string credits() { return final_gallery() + gallery_to_credits() + "WAIT 40\n"; }

struct Point {
    const char* name;
    std::string (*reach)();
};
const Point kPoints[] = {
    {"title", title},
    {"second_menu", second_menu},
    {"password_entry", password_entry},
    {"grid", grid},
    {"entrance", entrance},
    {"landing", landing},
    {"mid_stage", mid_stage},
    {"shots", shots},
    {"death", death},
    {"game_over", game_over},
    {"boss_entrance", boss_entrance},
    {"stage_clear", stage_clear},
    {"stage_clear_screen", stage_clear_screen},
    {"fortress_map", fortress_map},
    {"final_gallery", final_gallery},
    {"credits", credits},
};

// The samples: `first_wait` frames, then every 10 frames a mark ("s0", "s1", ...).
std::string samples(int first_wait) {
    std::string s;
    for (int n = 0; n < kSamples; ++n)
        s += "WAIT " + std::to_string(n == 0 ? first_wait : 10) + "\n" + mark("s" + std::to_string(n));
    return s;
}

long long frame_after(const std::string& out, const std::string& what) {
    const size_t at = out.find(what);
    if (at == std::string::npos) return -1;
    return std::atoll(out.c_str() + at + what.size());
}

struct ProgramRun {
    std::unique_ptr<Child> child;
    RunResult result;
    std::vector<Snap> snaps;
    std::string misses;
};

void start(ProgramRun& r, const std::filesystem::path& dir, const std::vector<std::string>& args) {
    r.child = std::make_unique<Child>(dir, args, std::vector<std::string>{"SDL_AUDIODRIVER=dummy"});
}

void finish(ProgramRun& r, const std::filesystem::path& dir, double seconds) {
    r.result = r.child->finish(seconds);
    // The samples only (the walks' own object samples left out).
    for (Snap& snap : parse_snaps(r.result.out))
        if (snap.name.size() > 1 && snap.name[0] == 's' && std::isdigit(static_cast<unsigned char>(snap.name[1])))
            r.snaps.push_back(std::move(snap));
    r.misses = read_text(dir / "dispatch_misses.log");
}

// The first sample that differs from the saving run's, as text; empty when all agree.
std::string compare(const ProgramRun& saver, const ProgramRun& loader) {
    if (loader.snaps.size() != static_cast<size_t>(kSamples))
        return "took " + std::to_string(loader.snaps.size()) + " samples of " + std::to_string(kSamples);
    for (int n = 0; n < kSamples; ++n) {
        const Snap& a = saver.snaps[static_cast<size_t>(n)];
        const Snap& b = loader.snaps[static_cast<size_t>(n)];
        for (int addr = 0; addr < 0x800; ++addr) {
            if (a.ram[static_cast<size_t>(addr)] == b.ram[static_cast<size_t>(addr)]) continue;
            char text[96];
            std::snprintf(text, sizeof text, "sample %d (frame +%d): $%03X is %02X, saved run %02X", n, 9 + 10 * n,
                          addr, b.ram[static_cast<size_t>(addr)] & 0xFF, a.ram[static_cast<size_t>(addr)] & 0xFF);
            return text;
        }
    }
    return "";
}

TEST(WorldResumeE2E, StatesSavedAtEveryKindOfPointContinueWhenLoadedAtStartUpAndIntoAnotherScreen) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    static const CartridgeBuilder cart = wc::make();
    ScratchDir dir("world_resume");
    const std::string cart_path = cart.write((dir / "world.nes").string());
    constexpr size_t kPoints_n = sizeof kPoints / sizeof kPoints[0];
    constexpr size_t kAtOnce = 4;

    // The saving runs, a few at a time (the debug port is only bound by the first; no test
    // here talks to it).
    std::vector<ProgramRun> savers(kPoints_n);
    for (size_t first = 0; first < kPoints_n; first += kAtOnce) {
        for (size_t i = first; i < first + kAtOnce && i < kPoints_n; ++i) {
            const std::filesystem::path sub = dir / kPoints[i].name;
            std::filesystem::create_directories(sub);
            write_text(sub / "save.txt", "TURBO ON\n" + kPoints[i].reach() + "SAVE_STATE state.sav\n" + samples(10) +
                                             "EXIT 0\n");
            start(savers[i], sub, {cart_path, "--script", "save.txt"});
        }
        for (size_t i = first; i < first + kAtOnce && i < kPoints_n; ++i)
            finish(savers[i], dir / kPoints[i].name, 300);
    }

    // The loading runs: at start-up, and by a script on the title screen (the grid for the
    // title's own state). A save taken d frames after its command is loaded d frames later:
    // the samples wait d frames less.
    std::vector<ProgramRun> at_start(kPoints_n), into_other(kPoints_n);
    std::vector<int> delay(kPoints_n, -1);
    for (size_t first = 0; first < kPoints_n; first += kAtOnce) {
        for (size_t i = first; i < first + kAtOnce && i < kPoints_n; ++i) {
            const std::filesystem::path sub = dir / kPoints[i].name;
            const std::string& out = savers[i].result.out;
            const long long asked = frame_after(out, "[Script] SAVE_STATE state.sav at frame ");
            const long long taken = frame_after(out, "[SaveState] Saved to state.sav (frame ");
            if (asked < 0 || taken < asked || taken - asked > 9) continue;
            delay[i] = static_cast<int>(taken - asked);
            const std::string rest = samples(10 - delay[i]) + "EXIT 0\n";
            std::filesystem::create_directories(sub / "a");
            std::filesystem::create_directories(sub / "b");
            std::filesystem::copy_file(sub / "state.sav", sub / "a" / "state.sav");
            std::filesystem::copy_file(sub / "state.sav", sub / "b" / "state.sav");
            write_text(sub / "a" / "load.txt", "TURBO ON\n" + rest);
            const std::string elsewhere = i == 0 ? grid() : title();
            write_text(sub / "b" / "load.txt", "TURBO ON\n" + elsewhere + "LOAD_STATE state.sav\n" + rest);
            start(at_start[i], sub / "a", {cart_path, "--loadstate", "state.sav", "--script", "load.txt"});
            start(into_other[i], sub / "b", {cart_path, "--script", "load.txt"});
        }
        for (size_t i = first; i < first + kAtOnce && i < kPoints_n; ++i) {
            if (delay[i] < 0) continue;
            finish(at_start[i], dir / kPoints[i].name / "a", 120);
            finish(into_other[i], dir / kPoints[i].name / "b", 120);
        }
    }

    for (size_t i = 0; i < kPoints_n; ++i) {
        SCOPED_TRACE(kPoints[i].name);
        const ProgramRun& s = savers[i];
        ASSERT_EQ(s.snaps.size(), static_cast<size_t>(kSamples)) << "the saving run did not reach its samples\n"
                                                                 << s.result.err.substr(0, 2000);
        EXPECT_EQ(s.misses, "");
        EXPECT_EQ(script_faults(s.result.err + s.result.out), "") << "the saving run missed its point";
        EXPECT_GE(delay[i], 0) << "no save within 9 frames of SAVE_STATE:\n" << s.result.out.substr(0, 400);
        if (delay[i] < 0) continue;
        for (const ProgramRun* r : {&at_start[i], &into_other[i]}) {
            const char* how = r == &at_start[i] ? "loaded at start-up" : "loaded into another screen";
            EXPECT_NE(r->result.out.find("[SaveState] Loaded from state.sav"), std::string::npos) << how;
            EXPECT_EQ(r->misses, "") << how;
            EXPECT_EQ(compare(s, *r), "") << how;
        }
    }
}

}  // namespace
