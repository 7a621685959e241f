// The real program on the small-stage cartridge: an input script in turbo walks the player
// (by writing its position, as the player's own code would move it) through room 0, across
// the horizontal link into room 1 and down the vertical link into room 2, taking screenshots
// at fixed points; two runs give the same pictures. Smoke mode started twice from a save
// state taken inside the stage gives the same hashes. Needs an X server (the test command
// provides one); skipped without.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/host/process_util.h"
#include "tests/support/stage_cartridge.h"

namespace {

// Player slot 0's x pixel and screen, y pixel; the room, camera and state bytes.
constexpr const char* kObjX = "360";
constexpr const char* kObjXScreen = "380";
constexpr const char* kObjY = "3C0";

std::string hex2(int v) {
    static const char* digits = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

// Moves the player right by 3 pixels a frame from 16-bit position `from` for `frames` frames;
// returns the position reached.
int walk(std::ostringstream& s, int from, int frames) {
    int x = from;
    for (int i = 0; i < frames; ++i) {
        x += 3;
        s << "WRITE_RAM8 " << kObjX << ' ' << hex2(x & 0xFF) << '\n'
          << "WRITE_RAM8 " << kObjXScreen << ' ' << hex2(x >> 8) << '\n'
          << "WAIT 2\n";  // the next command one frame later
    }
    return x;
}

std::string walk_script(const std::string& dir) {
    std::ostringstream s;
    s << "TURBO ON\n"
      << stage_cartridge::kScriptToStage
      << "WAIT_RAM8 030 04\n"  // the life has started (player state 4)
      << "WAIT 20\n"
      << "SCREENSHOT " << dir << "/start.png\n"
      << "SAVE_STATE " << dir << "/inside.sav\n";
    // Room 0: from x $80 on screen 0 to x $E8 on its last screen; the view follows and stops
    // at screen 2, the player then reaches the exit edge and the transition runs.
    int x = walk(s, 0x80, (0x2E8 - 0x80) / 3);
    s << "SCREENSHOT " << dir << "/room0_end.png\n"
      << "WAIT_RAM8 02B 01\n"  // room 1 entered
      << "WAIT 110\n"          // strip redraws and the 64-frame scroll
      << "SCREENSHOT " << dir << "/room1.png\n"
      << "ASSERT_RAM8 0F9 03 camera on room 1's first screen\n";
    // Room 1: the transition leaves the player at x $18 of screen 3; the walk takes the view
    // to the room's last screen (screen 4), where it stops, and the player on to x $DA.
    (void)x;
    walk(s, 0x300 + 0x18, 150);
    s << "WAIT 5\n"
      << "ASSERT_RAM8 0F9 04 camera on room 1's last screen\n"
      << "WRITE_RAM8 " << kObjY << " E8\n"  // at the bottom edge: the downward exit
      << "WAIT_RAM8 02B 02\n"
      << "WAIT 90\n"
      << "SCREENSHOT " << dir << "/room2.png\n"
      << "ASSERT_RAM8 0F9 05 camera on room 2\n"
      << "ASSERT_RAM8 0FA 00 vertical scroll back at 0\n"
      << "EXIT 0\n";
    return s.str();
}

struct WalkRun {
    RunResult result;
    std::vector<std::string> shots;
};

WalkRun run_walk(const ScratchDir& dir, const std::string& cart) {
    write_text(dir / "walk.txt", walk_script(dir.path().string()));
    WalkRun w;
    w.result = run_program(dir.path(), {cart, "--script", "walk.txt"}, {}, 180);
    for (const char* name : {"start.png", "room0_end.png", "room1.png", "room2.png"}) {
        w.shots.push_back(read_text(dir / name));
    }
    return w;
}

std::string smoke_hashes(const ScratchDir& dir, const std::string& cart, const std::string& tag) {
    const std::string out = tag + ".json";
    // Smoke mode counts the frame number the state carries: the state is taken inside the
    // stage, past the front end's opening, so the run goes on to frame 2000.
    RunResult r = run_program(dir.path(),
                              {cart, "--loadstate", "inside.sav", "--smoke", "2000", "--smoke-output", out},
                              {}, 120);
    EXPECT_EQ(r.status, 0) << r.err;
    nlohmann::json j = nlohmann::json::parse(read_text(dir / out), nullptr, false);
    if (j.is_discarded() || !j.contains("frame_hashes") || j["frame_hashes"].empty()) {
        ADD_FAILURE() << "no frame hashes in " << out;
        return "";
    }
    return j["frame_hashes"].dump();
}

TEST(StageScrollE2E, WalkThroughTwoLinksGivesTheSamePicturesTwice) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    ScratchDir a("stage_walk_a"), b("stage_walk_b");
    const std::string cart_a = stage_cartridge::small_stage().write((a / "stage.nes").string());
    const std::string cart_b = stage_cartridge::small_stage().write((b / "stage.nes").string());
    WalkRun first = run_walk(a, cart_a);
    WalkRun second = run_walk(b, cart_b);
    ASSERT_EQ(first.result.status, 0) << first.result.out << first.result.err;
    ASSERT_EQ(second.result.status, 0) << second.result.err;
    EXPECT_EQ(first.result.err.find("ASSERT FAIL"), std::string::npos) << first.result.err;
    EXPECT_EQ(first.result.err.find("TIMEOUT"), std::string::npos) << first.result.err;
    for (size_t i = 0; i < first.shots.size(); ++i) {
        EXPECT_FALSE(first.shots[i].empty()) << "screenshot " << i << " missing";
        EXPECT_TRUE(first.shots[i] == second.shots[i]) << "screenshot " << i << " differs";
    }
    // The view moved: each room shows a picture of its own.
    EXPECT_TRUE(first.shots[0] != first.shots[2]);
    EXPECT_TRUE(first.shots[2] != first.shots[3]);

    // Smoke mode from the state saved inside the stage, twice: the same report.
    const std::string h1 = smoke_hashes(a, cart_a, "smoke1");
    const std::string h2 = smoke_hashes(a, cart_a, "smoke2");
    EXPECT_FALSE(h1.empty());
    EXPECT_EQ(h1, h2);
}

}  // namespace
