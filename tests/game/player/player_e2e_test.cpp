// The real program on the small-stage cartridge with the real player: an input script in
// turbo walks the player right over the steps of two screens, jumps, shoots, slides and walks
// back, taking screenshots at fixed points; two runs give the same pictures, and the frame
// history read back over the debug port shows the player following the held buttons. Needs
// an X server (the test command provides one); skipped without.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/host/debug_client.h"
#include "tests/host/process_util.h"
#include "tests/support/player_tables.h"
#include "tests/support/stage_cartridge.h"

using nlohmann::json;

namespace {

// The game's own button bits in joy1_held.
constexpr int kA = 0x80, kB = 0x40, kDown = 0x04, kLeft = 0x02, kRight = 0x01;
const char* const kShots[] = {"landed.png", "walked.png", "screen2.png", "back.png"};

std::string player_script(const std::string& dir) {
    std::ostringstream s;
    s << "TURBO ON\n"
      << stage_cartridge::kScriptToStage
      << "WAIT_RAM8 030 04\n"  // teleport-in
      << "WAIT_RAM8 030 00\n"  // landed: the player has control
      << "WAIT 10\n"
      << "SCREENSHOT " << dir << "/landed.png\n"
      << "HOLD RIGHT\n"
      << "WAIT 40\n"
      << "SCREENSHOT " << dir << "/walked.png\n";
    // Right on over the steps: a jump every 40 frames, a shot between.
    for (int i = 0; i < 8; ++i) {
        s << "HOLD A\nWAIT 24\nRELEASE A\nWAIT 8\n"
          << "HOLD B\nWAIT 2\nRELEASE B\nWAIT 6\n";
    }
    s << "RELEASE RIGHT\nWAIT 10\n"
      << "SCREENSHOT " << dir << "/screen2.png\n"
      // A slide to the right, then a walk back left.
      << "HOLD DOWN\nHOLD A\nWAIT 3\nRELEASE A\nRELEASE DOWN\nWAIT 30\n"
      << "HOLD LEFT\nWAIT 30\nRELEASE LEFT\nWAIT 10\n"
      << "SCREENSHOT " << dir << "/back.png\n"
      << "TURBO OFF\n"
      << "WAIT 1000000\n";  // the program stays until the test quits it (a finished script ends it)
    return s.str();
}

// One frame of the history: the held buttons, the player's state and position.
struct Sample {
    long long frame;
    int held, state, x16, y, slot_flags[4];
};

// The frames of the history from `from` on, read in batches of pipelined requests.
std::vector<Sample> read_history(DebugClient& c, long long from, long long to) {
    std::vector<Sample> out;
    for (long long f0 = from; f0 <= to; f0 += 32) {
        const long long f1 = std::min(to, f0 + 31);
        std::string batch;
        for (long long f = f0; f <= f1; ++f) {
            const std::string fs = std::to_string(f);
            batch += R"({"cmd":"read_frame_ram","id":1,"frame":)" + fs + R"(,"addr":"0x0000","len":256})" "\n";
            batch += R"({"cmd":"read_frame_ram","id":2,"frame":)" + fs + R"(,"addr":"0x0300","len":256})" "\n";
        }
        if (!c.send_text(batch)) return out;
        for (long long f = f0; f <= f1; ++f) {
            json zp = c.next(), obj = c.next();
            if (zp.is_discarded() || obj.is_discarded() || zp["ok"] != true || obj["ok"] != true) return out;
            const std::string z = zp["hex"], o = obj["hex"];
            auto byte = [](const std::string& hex, int i) { return std::stoi(hex.substr(2 * i, 2), nullptr, 16); };
            Sample s{f, byte(z, 0x16), byte(z, 0x30), byte(o, 0x80) * 256 + byte(o, 0x60), byte(o, 0xC0), {}};
            for (int k = 0; k < 4; ++k) s.slot_flags[k] = byte(o, k);
            out.push_back(s);
        }
    }
    return out;
}

struct PlayerRun {
    std::vector<std::string> shots;
    std::vector<Sample> history;
    std::string err;
};

PlayerRun run_player(const ScratchDir& dir, bool read_back) {
    PlayerRun r;
    const std::string cart_path = (dir / "stage.nes").string();
    CartridgeBuilder cart = stage_cartridge::small_stage();
    player_tables::put_all(cart);
    cart.write(cart_path);
    write_text(dir / "player.txt", player_script(dir.path().string()));
    DebugProgram p;
    const bool on_port = p.start(dir.path(), {cart_path, "--script", "player.txt"});
    wait_for_file(*p.child, dir / kShots[3], 120);
    if (on_port && p.connect() && read_back) {
        json h = p.c.ask(R"({"cmd":"history","id":9})");
        if (!h.is_discarded() && h["ok"] == true)
            r.history = read_history(p.c, h["oldest"].get<long long>(), h["newest"].get<long long>());
    }
    RunResult done = p.quit(30);
    r.err = done.err;
    for (const char* name : kShots) r.shots.push_back(read_text(dir / name));
    return r;
}

// Consecutive frames whose held buttons are exactly `held`, with the player in `state`.
std::vector<std::pair<const Sample*, const Sample*>> steps_while(const std::vector<Sample>& h, int held, int state) {
    std::vector<std::pair<const Sample*, const Sample*>> out;
    for (size_t i = 1; i < h.size(); ++i)
        if (h[i - 1].held == held && h[i].held == held && h[i - 1].state == state && h[i].state == state)
            out.emplace_back(&h[i - 1], &h[i]);
    return out;
}

TEST(PlayerE2E, ScriptedWalkJumpShootSlideGivesTheSamePicturesAndFollowsTheButtons) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    ScratchDir a("player_a"), b("player_b");
    PlayerRun first = run_player(a, true);
    PlayerRun second = run_player(b, false);
    for (size_t i = 0; i < first.shots.size(); ++i) {
        EXPECT_FALSE(first.shots[i].empty()) << kShots[i] << " missing\n" << first.err.substr(0, 3000);
        EXPECT_TRUE(first.shots[i] == second.shots[i]) << kShots[i] << " differs";
    }
    EXPECT_TRUE(first.shots[0] != first.shots[2]) << "the view moved";

    const std::vector<Sample>& h = first.history;
    ASSERT_GT(h.size(), 300u) << "history not read back\n" << first.err.substr(0, 4000);
    // Walking right on the ground: x never falls and grows by about a pixel a frame.
    auto right = steps_while(h, kRight, 0);
    ASSERT_GT(right.size(), 30u);
    int gained = 0;
    for (auto [p, n] : right) {
        EXPECT_GE(n->x16, p->x16) << "frame " << n->frame;
        gained += n->x16 - p->x16;
    }
    EXPECT_GT(gained, static_cast<int>(right.size()) / 2);
    // Walking left: x never grows.
    auto left = steps_while(h, kLeft, 0);
    ASSERT_GT(left.size(), 10u);
    for (auto [p, n] : left) EXPECT_LE(n->x16, p->x16) << "frame " << n->frame;
    // Through two screens: the player reaches screen 2.
    int furthest = 0;
    for (const Sample& s : h) furthest = std::max(furthest, s.x16);
    EXPECT_GE(furthest >> 8, 2) << "furthest x " << furthest;
    // Each A press on the ground leaves it upward (state 1, y falling) within a few frames.
    int jumps = 0;
    for (size_t i = 1; i + 4 < h.size(); ++i) {
        if ((h[i].held & kA) && !(h[i - 1].held & kA) && !(h[i].held & kDown) && h[i - 1].state == 0) {
            bool rose = false;
            for (size_t k = i; k < i + 4; ++k) rose = rose || (h[k].state == 1 && h[k].y < h[i - 1].y);
            EXPECT_TRUE(rose) << "jump at frame " << h[i].frame;
            ++jumps;
        }
    }
    EXPECT_GE(jumps, 4);
    // A B press puts a shot into slots 1-3 within a few frames.
    int shots = 0;
    for (size_t i = 1; i + 4 < h.size(); ++i) {
        if ((h[i].held & kB) && !(h[i - 1].held & kB)) {
            bool shot = false;
            for (size_t k = i; k < i + 4; ++k)
                for (int s = 1; s < 4; ++s) shot = shot || (h[k].slot_flags[s] & 0x80);
            shots += shot;
        }
    }
    EXPECT_GE(shots, 4);
    // Down + A on the ground slides (state 2).
    bool slid = false;
    for (const Sample& s : h) slid = slid || s.state == 2;
    EXPECT_TRUE(slid);
}

}  // namespace
