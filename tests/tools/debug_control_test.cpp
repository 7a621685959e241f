// The control debug commands over a real loopback socket: pokes, the player-1 override
// counted in simulated host frames, the pause, step and run-to flags with their event
// lines, screenshots and quitting.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/tools/debug_command_client.h"

namespace fs = std::filesystem;

namespace {

using Keys = std::vector<std::string>;

void expect_error(const ojson& j, int id, const std::string& text) {
    EXPECT_EQ(j, ojson::parse("{\"id\":" + std::to_string(id) + ",\"ok\":false,\"error\":\"" + text + "\"}"))
        << j.dump();
}

class DebugControlTest : public DebugCommandTest {
protected:
    // Sends a request and runs `frames` host frames, the first of which answers it. Returns
    // what the override gave player 1 in each frame. The lines sent go to `lines`: the
    // function waits (bounded) until `want_lines` have come, then a little longer so that an
    // unexpected extra line would show too. Small lines may wait for the client's delayed
    // acknowledgement before the server's socket sends them, so arrival is not tied to the
    // frame; event lines carry their frame number.
    std::vector<int> frames_after(const std::string& text, int frames, std::vector<std::string>* lines = nullptr,
                                  size_t want_lines = 0) {
        send_text(text + "\n");
        usleep(2000);  // let the request reach the server's socket before the first poll
        std::vector<std::string> got;
        std::vector<int> buttons;
        for (int i = 0; i < frames; ++i) {
            buttons.push_back(run_frame());
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
        }
        for (int i = 0; i < 1000 && got.size() < want_lines; ++i) {
            usleep(1000);
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
        }
        if (lines) {
            usleep(100000);
            auto more = take_lines();
            got.insert(got.end(), more.begin(), more.end());
            lines->insert(lines->end(), got.begin(), got.end());
        }
        return buttons;
    }
};

TEST_F(DebugControlTest, WriteRamRoundTripsThroughTheMirrors) {
    struct Case {
        std::string addr, val;
        std::string read_at;  // read back with read_ram here
        std::string want;
    };
    const Case cases[] = {
        {"0x0010", "0x5A", "0x0010", "5a"},
        {"0x1FFF", "0xC3", "0x07FF", "c3"},  // top mirror lands on $07FF
        {"0x0812", "7E", "0x1012", "7e"},    // written through one mirror, read through another
        {"0x6000", "0x99", "0x6000", "99"},  // SRAM offset 0
        {"0x7FFF", "0x1A5", "0x7FFF", "a5"}, // only the low byte of the value
    };
    for (const Case& c : cases) {
        ojson j = request(R"({"cmd":"write_ram","id":21,"addr":")" + c.addr + R"(","val":")" + c.val + "\"}");
        EXPECT_EQ(keys_of(j), (Keys{"id", "ok"})) << c.addr;
        EXPECT_EQ(j["id"], 21);
        EXPECT_EQ(j["ok"], true);
        ojson r = request(R"({"cmd":"read_ram","addr":")" + c.read_at + "\"}");
        EXPECT_EQ(r["hex"], c.want) << c.addr;
    }
    EXPECT_EQ(g_ram[0x7FF], 0xC3);
    EXPECT_EQ(g_sram[0], 0x99);

    // Outside RAM and SRAM: answered ok, nothing written.
    g_ppu_nt[0] = 0x44;
    const uint8_t before = g_ppu_nt[0];
    EXPECT_EQ(request(R"({"cmd":"write_ram","id":2,"addr":"0x2000","val":"0x01"})"),
              ojson::parse(R"({"id":2,"ok":true})"));
    EXPECT_EQ(g_ppu_nt[0], before);
    EXPECT_EQ(request(R"({"cmd":"read_ram","addr":"0x2000"})")["hex"], "44");

    expect_error(request(R"({"cmd":"write_ram","id":3,"val":"1"})"), 3, "missing addr");
    expect_error(request(R"({"cmd":"write_ram","id":4,"addr":"10"})"), 4, "missing val");
}

// A poke of SRAM is in the next frame's record, and the record before it keeps the old byte.
TEST_F(DebugControlTest, SramPokeReachesTheNextRecordOnly) {
    EXPECT_EQ(request(R"({"cmd":"write_ram","id":5,"addr":"0x6123","val":"0x11"})"), ojson::parse(R"({"id":5,"ok":true})"));
    g_frame_count = 500;
    run_frame();  // frame 500
    EXPECT_EQ(request(R"({"cmd":"write_ram","id":6,"addr":"0x6123","val":"0x22"})"), ojson::parse(R"({"id":6,"ok":true})"));
    run_frame();  // frame 501
    EXPECT_EQ(request(R"({"cmd":"read_frame_ram","id":7,"frame":500,"addr":"0x6123"})")["hex"], "11");
    EXPECT_EQ(request(R"({"cmd":"read_frame_ram","id":8,"frame":501,"addr":"0x6123"})")["hex"], "22");
}

TEST_F(DebugControlTest, PressGivesItsButtonsForFramesMinusOneFromTheNextFrame) {
    struct Case {
        std::string args;
        std::vector<int> want;  // override seen by player 1 in the frames from the request on
    };
    const Case cases[] = {
        {R"("buttons":16)", {-1, 16, -1, -1, -1}},             // default 2: exactly one frame
        {R"("buttons":16,"frames":1)", {-1, -1, -1, -1, -1}},  // cleared before it is used
        {R"("buttons":128,"frames":4)", {-1, 128, 128, 128, -1}},
        {R"("buttons":"3","frames":0)", {-1, 3, 3, 3, 3}},     // no count: holds
        {R"("buttons":1,"frames":-2)", {-1, 1, 1, 1, 1}},
    };
    g_frame_count = 100;
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        const uint64_t first = g_frame_count;
        std::vector<int> got = frames_after(R"({"cmd":"press","id":5,)" + c.args + "}", 5, &lines, 1);
        EXPECT_EQ(got, c.want) << c.args;
        ASSERT_EQ(lines.size(), 1u) << c.args;
        EXPECT_EQ(parse(lines[0]), ojson::parse(R"({"id":5,"ok":true})"));
        // The recorded frames carry the same player-1 byte.
        for (size_t k = 0; k < c.want.size(); ++k) {
            FrameRecord r{};
            ASSERT_TRUE(frame_history_read(first + k, &r));
            EXPECT_EQ(r.buttons1, c.want[k] < 0 ? 0 : c.want[k]) << c.args << " frame " << k;
        }
        EXPECT_EQ(request("clear_input"), ojson::parse(R"({"id":0,"ok":true})"));
    }
    expect_error(request(R"({"cmd":"press","id":6})"), 6, "missing buttons");
    expect_error(request(R"({"cmd":"press","id":7,"buttons":-1})"), 7, "missing buttons");
    EXPECT_EQ(g_debug_control.input_override, -1);
}

TEST_F(DebugControlTest, SetInputHoldsUntilCleared) {
    // The value is hexadecimal: "80" is A.
    std::vector<int> got = frames_after(R"({"cmd":"set_input","id":1,"buttons":"80"})", 4);
    EXPECT_EQ(got, (std::vector<int>{-1, 0x80, 0x80, 0x80}));
    got = frames_after(R"({"cmd":"clear_input","id":2})", 3);
    EXPECT_EQ(got, (std::vector<int>{0x80, -1, -1}));
    EXPECT_EQ(g_debug_control.input_frames, 0);

    // set_input cancels the count of an earlier press.
    frames_after(R"({"cmd":"press","buttons":4,"frames":2})", 1);
    got = frames_after(R"({"cmd":"set_input","buttons":"0x10"})", 4);
    EXPECT_EQ(got, (std::vector<int>{4, 0x10, 0x10, 0x10}));

    // A value that reads as a negative 32-bit number is no override.
    got = frames_after(R"({"cmd":"set_input","buttons":"FFFFFFFF"})", 3);
    EXPECT_EQ(got, (std::vector<int>{0x10, -1, -1}));
    expect_error(request(R"({"cmd":"set_input","id":9})"), 9, "missing buttons");
}

TEST_F(DebugControlTest, SetInputEndsWhenTheClientLeaves) {
    frames_after(R"({"cmd":"set_input","buttons":"08"})", 2);
    EXPECT_EQ(run_frame(), 0x08);
    client_.close_client();
    testing::internal::CaptureStderr();
    int got = 0;
    for (int i = 0; i < 200 && debug_server_is_connected(); ++i) {
        got = run_frame();
        usleep(1000);
    }
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(debug_server_is_connected());
    EXPECT_EQ(got, 0x08);        // the frame whose poll noticed the close still had it
    EXPECT_EQ(run_frame(), -1);  // the next one is back to the live input
}

TEST_F(DebugControlTest, PauseAndContinueSetAndClearTheFlags) {
    g_frame_count = 321;
    ojson j = request(R"({"cmd":"pause","id":14})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "paused", "frame"}));
    EXPECT_EQ(j, ojson::parse(R"({"id":14,"ok":true,"paused":true,"frame":321})"));
    EXPECT_EQ(g_debug_pause_flag, 1);
    // The flag does not stop anything: frames go on.
    frames_after("ping", 3);
    EXPECT_EQ(g_frame_count, 324u);

    g_debug_control.step_count = 7;
    g_debug_control.run_to_target = 900;
    j = request(R"({"cmd":"continue","id":15})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "paused"}));
    EXPECT_EQ(j, ojson::parse(R"({"id":15,"ok":true,"paused":false})"));
    EXPECT_EQ(g_debug_pause_flag, 0);
    EXPECT_EQ(g_debug_control.step_count, 0);
    EXPECT_EQ(g_debug_control.run_to_target, 0u);
}

TEST_F(DebugControlTest, StepSendsItsEventWithTheRecordOfTheLastFrame) {
    struct Case {
        std::string args;
        int stepping;
        int done_after;  // frames from the request's frame to the event's frame
    };
    const Case cases[] = {
        {"", 1, 0},                // the record of the same frame completes one step
        {R"(,"count":5)", 5, 4},   // the fifth record, counting that one
        {R"(,"count":0)", 1, 0},   // at least one
        {R"(,"count":-4)", 1, 0},
    };
    g_frame_count = 1000;
    for (const Case& c : cases) {
        g_debug_pause_flag = 1;
        const uint64_t start = g_frame_count;
        std::vector<std::string> lines;
        frames_after(R"({"cmd":"step","id":3)" + c.args + "}", 8, &lines, 2);
        ASSERT_EQ(lines.size(), 2u) << c.args;
        ojson reply = parse(lines[0]);
        EXPECT_EQ(keys_of(reply), (Keys{"id", "ok", "stepping"}));
        EXPECT_EQ(reply["stepping"], c.stepping) << c.args;
        ojson ev = parse(lines[1]);
        EXPECT_EQ(keys_of(ev), (Keys{"event", "frame"}));
        EXPECT_EQ(ev["event"], "step_done");
        EXPECT_EQ(ev["frame"], start + static_cast<uint64_t>(c.done_after)) << c.args;
        EXPECT_EQ(g_debug_pause_flag, 1);  // set again by the completed step
    }
}

TEST_F(DebugControlTest, ContinueCancelsPendingSteps) {
    std::vector<std::string> lines;
    frames_after(R"({"cmd":"step","count":100})", 3, &lines, 1);
    EXPECT_EQ(g_debug_pause_flag, 0);
    frames_after("continue", 150, &lines, 1);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& l : lines) EXPECT_FALSE(parse(l).contains("event")) << l;
    EXPECT_EQ(g_debug_pause_flag, 0);
}

TEST_F(DebugControlTest, RunToFrameStopsAtItsTarget) {
    g_frame_count = 50;
    expect_error(request(R"({"cmd":"run_to_frame","id":4,"frame":50})"), 4, "target frame already passed");
    expect_error(request(R"({"cmd":"run_to_frame","id":5,"frame":12})"), 5, "target frame already passed");
    expect_error(request(R"({"cmd":"run_to_frame","id":6})"), 6, "target frame already passed");  // absent: 0
    EXPECT_EQ(g_debug_control.run_to_target, 0u);

    g_debug_pause_flag = 1;
    std::vector<std::string> lines;
    frames_after(R"({"cmd":"run_to_frame","id":7,"frame":60})", 15, &lines, 2);
    ASSERT_EQ(lines.size(), 2u);
    ojson reply = parse(lines[0]);
    EXPECT_EQ(keys_of(reply), (Keys{"id", "ok", "running_to"}));
    EXPECT_EQ(reply, ojson::parse(R"({"id":7,"ok":true,"running_to":60})"));
    EXPECT_EQ(parse(lines[1]), ojson::parse(R"({"event":"run_to_done","frame":60})"));
    EXPECT_EQ(g_debug_pause_flag, 1);
    EXPECT_EQ(g_debug_control.run_to_target, 0u);
}



// Every test process runs in a scratch working directory of its own: the files land there.
TEST_F(DebugControlTest, ScreenshotWritesThePngOrAnswersAnError) {
    // The game answers this name itself; the built-in handler is called directly.
    ojson j = call(cmd_screenshot, 11, R"({"cmd":"screenshot","id":11,"path":"a b.png"})");
    EXPECT_EQ(keys_of(j), (Keys{"id", "ok", "path"}));
    EXPECT_EQ(j["path"], "a b.png");
    EXPECT_EQ(read_text("a b.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    fs::create_directory("sub");
    j = call(cmd_screenshot, 14, R"({"cmd":"screenshot","id":14,"path":"sub/./x..y.png"})");
    EXPECT_EQ(j["path"], "sub/./x..y.png");
    EXPECT_TRUE(fs::exists("sub/x..y.png"));

    // Without a path: the game's name and the frame number, in the working directory.
    g_frame_count = 42;
    j = call(cmd_screenshot, 12, R"({"cmd":"screenshot","id":12})");
    EXPECT_EQ(j["path"], "Brivantis_shot_0042.png");
    EXPECT_TRUE(fs::exists("Brivantis_shot_0042.png"));

    j = call(cmd_screenshot, 13, R"({"cmd":"screenshot","id":13,"path":"no/such/dir.png"})");
    expect_error(j, 13, "cannot write screenshot");
}

// The debug port is open to every local process: names that could leave the working
// directory are refused before anything is written.
TEST_F(DebugControlTest, ScreenshotRefusesPathsOutsideItsDirectory) {
    fs::create_directory("inner");
    const std::string outside = (fs::current_path() / "outside.png").string();
    const char* const refused[] = {
        "/tmp/x.png", "../x.png", "inner/../../x.png", "inner/..", "..", "C:x.png", "C:/temp/x.png",
        "inner\\x.png", "\\\\server\\x.png", "a:b.png", "inner/../x.png"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        ojson req = {{"cmd", "screenshot"}, {"id", 21}, {"path", name}};
        ojson j = call(cmd_screenshot, 21, req.dump());
        EXPECT_EQ(j["id"], 21);
        EXPECT_EQ(j["ok"], false);
        EXPECT_EQ(j["error"], kDebugShotPathError);
    }
    ojson j = call(cmd_screenshot, 22, R"({"cmd":"screenshot","id":22,"path":")" + outside + "\"}");
    EXPECT_EQ(j["error"], kDebugShotPathError);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists("x.png"));
    EXPECT_FALSE(fs::exists("../x.png"));
}

// Links in the working directory are never written through: a link at the name is
// replaced by the picture, a linked folder that leads elsewhere is refused; only .png
// names are taken, and names over 255 characters are refused rather than cut.
TEST_F(DebugControlTest, ScreenshotNeverWritesThroughLinksNorTakesOtherNames) {
    const fs::path outside = fs::current_path().parent_path() / ("shot_outside_" + std::to_string(getpid()));
    fs::create_directories(outside);
    write_text(outside / "victim.png", "keep");
    fs::create_symlink(outside / "victim.png", "link.png");
    fs::create_symlink(outside, "away");
    write_text("notes.txt", "mine");

    ojson j = call(cmd_screenshot, 31, R"({"cmd":"screenshot","id":31,"path":"link.png"})");
    EXPECT_EQ(j["ok"], true) << j.dump();
    EXPECT_EQ(read_text(outside / "victim.png"), "keep");
    EXPECT_FALSE(fs::is_symlink("link.png"));
    EXPECT_EQ(read_text("link.png").substr(1, 3), "PNG");

    j = call(cmd_screenshot, 32, R"({"cmd":"screenshot","id":32,"path":"away/x.png"})");
    expect_error(j, 32, "cannot write screenshot");
    EXPECT_FALSE(fs::exists(outside / "x.png"));

    j = call(cmd_screenshot, 33, R"({"cmd":"screenshot","id":33,"path":"notes.txt"})");
    EXPECT_EQ(j, ojson({{"id", 33}, {"ok", false}, {"error", kDebugShotPathError}}));
    EXPECT_EQ(read_text("notes.txt"), "mine");

    const std::string fits = std::string(251, 'a') + ".png";
    j = call(cmd_screenshot, 34, ojson({{"cmd", "screenshot"}, {"id", 34}, {"path", fits}}).dump());
    EXPECT_EQ(j["path"], fits);
    EXPECT_TRUE(fs::exists(fits));
    const std::string too_long = std::string(252, 'b') + ".png";
    j = call(cmd_screenshot, 35, ojson({{"cmd", "screenshot"}, {"id", 35}, {"path", too_long}}).dump());
    expect_error(j, 35, "screenshot path longer than 255 characters");
    EXPECT_FALSE(fs::exists(too_long.substr(0, 255)));
    fs::remove_all(outside);
}

TEST_F(DebugControlTest, QuitAnswersThenEndsTheProgramWithStatusZero) {
    send_text(R"({"cmd":"quit","id":77})" "\n");
    usleep(2000);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (int i = 0; i < 2000; ++i) {
            debug_server_poll();
            usleep(1000);
        }
        _exit(3);  // quit never came
    }
    int status = -1;
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        usleep(10000);
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> lines;
    for (int i = 0; i < 200 && lines.empty(); ++i) {
        lines = take_lines();
        if (lines.empty()) usleep(1000);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(parse(lines[0]), ojson::parse(R"({"id":77,"ok":true})"));
}

}  // namespace

// The picture and the game's name come from the host's hooks: without them the default
// name says "game" and a screenshot is refused, nothing written.
TEST_F(DebugControlTest, ScreenshotWithoutTheHostsHooksIsRefused) {
    debug_server_set_game_hooks(DebugGameHooks{});
    g_frame_count = 7;
    ojson j = call(cmd_screenshot, 21, R"({"cmd":"screenshot","id":21})");
    expect_error(j, 21, "cannot write screenshot");
    EXPECT_FALSE(fs::exists("game_shot_0007.png"));
    DebugGameHooks named;
    named.name = [] { return "Named"; };
    named.screenshot_in = [](const char*, const char* name, const char*) {
        std::ofstream(name) << "picture";
        return 1;
    };
    debug_server_set_game_hooks(named);
    j = call(cmd_screenshot, 22, R"({"cmd":"screenshot","id":22})");
    EXPECT_EQ(j["path"], "Named_shot_0007.png");
    EXPECT_EQ(read_text("Named_shot_0007.png"), "picture");
}
