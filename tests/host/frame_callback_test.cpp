// The per-frame host callback driven in-process: smoke hashing and report, the NMI step,
// nested calls, the change log, quick loads with a recording, script input, screenshots
// and script exits.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "host/frame_callback.h"
#include "host/runner.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/policy.h"
#include "tests/host/process_util.h"
#include "tests/support/harness.h"
#include "tools/debug_server.h"
#include "tools/frame_history.h"
#include "tools/record.h"
#include "tools/savestate.h"
#include "tools/script.h"

namespace fs = std::filesystem;

namespace {

// Bit-by-bit CRC-32, independent of the program's table-driven one.
uint32_t slow_crc(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Hash of a 256 x 240 picture of one colour, pixel bytes in the order B, G, R, A.
uint32_t uniform_hash(uint32_t argb) {
    std::vector<uint8_t> bytes;
    bytes.reserve(256 * 240 * 4);
    for (int i = 0; i < 256 * 240; ++i)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(argb >> (8 * b)));
    return slow_crc(bytes.data(), bytes.size());
}

// A machine whose frames draw the backdrop only, whatever the game's NMI writes back
// (its PPUMASK and PPUCTRL shadows hold the same values, and the frame is "busy").
void backdrop_only_machine() {
    g_ppumask = 0x10;
    g_ppuctrl = 0x80;
    g_ram[0xFE] = 0x10;
    g_ram[0xFF] = 0x80;
    g_ram[0xEE] = 1;
    std::memset(g_ppu_oam, 0xFF, sizeof g_ppu_oam);
}

// A smoke run of `frames` frames hashed every `interval`-th, its report going to `path`, on
// a backdrop-only machine.
void start_smoke_run(int frames, int interval, const std::string& path) {
    smoke_frames = frames;
    s_smoke_interval = interval;
    smoke_output_path = path.c_str();
    backdrop_only_machine();
}

class FrameCallback : public ::testing::Test {
protected:
    void SetUp() override {
        runner_reset_options();
        frame_callback_reset();
        script_reset();
    }
    void TearDown() override {
        runner_reset_options();
        frame_callback_reset();
        script_reset();
        runtime_reset_vblank_depth();
    }
    Machine m;
};

}  // namespace

TEST_F(FrameCallback, SmokeReportTextExactly) {
    ScratchDir dir("report");
    std::string path = (dir / "r.json").string();
    smoke_output_path = path.c_str();
    smoke_frames_run = 300;
    const uint32_t miss_count = g_miss_count_any;
    const int unique = g_miss_unique_count;
    const uint16_t a0 = g_miss_unique_addrs[0], a1 = g_miss_unique_addrs[1];
    g_miss_count_any = 7;
    g_miss_unique_count = 2;
    g_miss_unique_addrs[0] = 0xC8D0;
    g_miss_unique_addrs[1] = 0x8123;
    s_smoke_hashes[0] = 0xdeadbeef;
    s_smoke_hash_frames[0] = 0;
    s_smoke_hashes[1] = 0x0000abcd;
    s_smoke_hash_frames[1] = 100;
    smoke_hash_count = 2;
    smoke_write_results();
    EXPECT_EQ(read_text(path),
              "{\n"
              "  \"frames_run\": 300,\n"
              "  \"dispatch_miss_count\": 7,\n"
              "  \"dispatch_miss_unique\": 2,\n"
              "  \"dispatch_misses\": [\"$C8D0\", \"$8123\"],\n"
              "  \"frame_hashes\": {\n"
              "    \"0\": \"deadbeef\",\n"
              "    \"100\": \"0000abcd\"\n"
              "  }\n"
              "}\n");

    // No file that can be opened: the report goes to standard output.
    smoke_output_path = "/nonexistent-dir/r.json";
    g_miss_unique_count = 0;
    smoke_hash_count = 0;
    ::testing::internal::CaptureStdout();
    smoke_write_results();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "{\n  \"frames_run\": 300,\n  \"dispatch_miss_count\": 7,\n"
              "  \"dispatch_miss_unique\": 0,\n  \"dispatch_misses\": [],\n"
              "  \"frame_hashes\": {\n  }\n}\n");
    g_miss_count_any = miss_count;
    g_miss_unique_count = unique;
    g_miss_unique_addrs[0] = a0;
    g_miss_unique_addrs[1] = a1;
}

// A report file that cannot be written: the report still goes to standard output, and
// standard error names the file and the reason.
TEST_F(FrameCallback, SmokeReportThatCannotBeWrittenIsSaidSo) {
    ScratchDir dir("unwritable");
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {{(dir / "missing" / "r.json").string(), ENOENT}, {dir.path().string(), EISDIR}};
    smoke_frames_run = 12;
    smoke_hash_count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        smoke_output_path = c.path.c_str();
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        smoke_write_results();
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(err, "[Smoke] Cannot write " + c.path + ": " + std::strerror(c.error) +
                           "; the report goes to standard output\n");
        EXPECT_EQ(out.rfind("{\n  \"frames_run\": 12,\n", 0), 0u) << out;
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST_F(FrameCallback, SmokeRunHashesRenderedFramesAndExitsAfterTheLast) {
    ScratchDir dir("smokecb");
    const std::string path = (dir / "r.json").string();
    EXPECT_EXIT(
        {
            start_smoke_run(3, 2, path);
            for (int i = 0; i < 10; ++i) {
                g_ppu_pal[0] = static_cast<uint8_t>(0x21 + i);  // a new backdrop each frame
                nes_vblank_callback();
            }
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string report = read_text(path);
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "  \"frame_hashes\": {\n    \"0\": \"%08x\",\n    \"2\": \"%08x\"\n  }\n}\n",
                  uniform_hash(g_nes_palette[0x21]), uniform_hash(g_nes_palette[0x23]));
    EXPECT_NE(report.find("\"frames_run\": 3,\n"), std::string::npos) << report;
    ASSERT_GT(report.size(), std::strlen(expected));
    EXPECT_EQ(report.substr(report.size() - std::strlen(expected)), expected) << report;
}

TEST_F(FrameCallback, IntervalZeroHashesFrameZeroOnly) {
    ScratchDir dir("interval0");
    const std::string path = (dir / "r.json").string();
    EXPECT_EXIT(
        {
            start_smoke_run(4, 0, path);
            for (int i = 0; i < 10; ++i) nes_vblank_callback();
            std::exit(99);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string report = read_text(path);
    EXPECT_NE(report.find("\"frames_run\": 4,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"0\": "), std::string::npos) << report;
    EXPECT_EQ(report.find("\"1\": "), std::string::npos) << report;
    EXPECT_EQ(report.find("\"2\": "), std::string::npos) << report;
}

// --smoke N runs N frames of this process, whatever frame number a loaded state brought:
// a count far above N, or one with bit 31 set, ends after exactly N frames as well.
TEST_F(FrameCallback, SmokeRunCountsItsOwnFramesFromAnyFrameNumber) {
    struct Case {
        uint64_t start;
        const char* hashes;  // the report's hash keys, frames at the interval
    };
    const Case cases[] = {
        {5000, "\"5000\": "},
        {0x80000000ull, "\"2147483648\": "},
        {0x1FFFFFFFEull, "\"4294967294\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        ScratchDir dir("smokestart");
        const std::string path = (dir / "r.json").string();
        EXPECT_EXIT(
            {
                start_smoke_run(3, 2, path);
                g_frame_count = c.start;
                for (int i = 0; i < 10; ++i) nes_vblank_callback();
                std::exit(99);
            },
            ::testing::ExitedWithCode(0), "");
        const std::string report = read_text(path);
        EXPECT_NE(report.find("\"frames_run\": 3,\n"), std::string::npos) << report;
        EXPECT_NE(report.find(c.hashes), std::string::npos) << report;
        // Frames start, start + 1 and start + 2 ran: two of them at the interval.
        const nlohmann::json j = nlohmann::json::parse(report, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << report;
        EXPECT_EQ(j["frame_hashes"].size(), 2u) << report;
    }
}

TEST_F(FrameCallback, NmiStepKeepsTheInterruptedRegisters) {
    smoke_frames = 1000;
    backdrop_only_machine();
    g_cpu.S = 0xF0;
    g_cpu.A = 1;
    g_cpu.X = 2;
    g_cpu.Y = 3;
    g_cpu.N = 1;
    g_cpu.C = 1;
    g_cpu.I = 0;
    g_cpu.Z = 0;
    nes_vblank_callback();
    EXPECT_EQ(g_cpu.S, 0xF0);
    EXPECT_EQ(g_cpu.A, 1);
    EXPECT_EQ(g_cpu.X, 2);
    EXPECT_EQ(g_cpu.Y, 3);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.I, 0);
    // The interrupt frame: return address 0, status with bit 5 set and bit 4 clear.
    EXPECT_EQ(g_ram[0x1F0], 0);
    EXPECT_EQ(g_ram[0x1EF], 0);
    EXPECT_EQ(g_ram[0x1EE], 0x80 | 0x20 | 0x01);
    EXPECT_EQ(g_frame_count, 1u);
}

// A rewind puts back a frame as it stood after its NMI; the callback that served it finishes
// that frame without running the NMI over it a second time.
TEST_F(FrameCallback, FrameOfARewindRunsNoSecondNmi) {
    ASSERT_EQ(frame_history_allocate(), 1);
    smoke_frames = 1000;
    backdrop_only_machine();
    g_cpu.S = 0xF0;
    g_frame_count = 30;
    nes_vblank_callback();  // frame 30, its NMI and its record
    auto record = std::make_unique<FrameRecord>();
    ASSERT_TRUE(frame_history_read(30, record.get()));
    nes_vblank_callback();  // frame 31

    debug_server_handle_line(R"({"cmd":"restore_frame","id":1,"frame":30})");
    ASSERT_EQ(g_frame_count, 30u);
    std::memset(g_ram + 0x1E0, 0x55, 0x20);
    const std::vector<uint8_t> restored(g_ram, g_ram + 2048);
    nes_vblank_callback();
    EXPECT_EQ(g_frame_count, 31u);
    // No interrupt frame was pushed, and frame 30 is recorded again as it was put back.
    EXPECT_EQ(std::vector<uint8_t>(g_ram, g_ram + 2048), restored);
    ASSERT_TRUE(frame_history_read(30, record.get()));
    EXPECT_EQ(std::vector<uint8_t>(record->ram, record->ram + 2048), restored);

    // The next frame has its NMI again.
    nes_vblank_callback();
    EXPECT_EQ(g_frame_count, 32u);
    EXPECT_EQ(g_ram[0x1F0], 0);
    EXPECT_EQ(g_ram[0x1EE] & 0x20, 0x20);
}

TEST_F(FrameCallback, NestedCallFlagsTheGameAndDrawsNothing) {
    smoke_frames = 1000;
    s_smoke_interval = 1;  // every picture is hashed, so every full frame draws it
    backdrop_only_machine();
    g_frame_count = 7;
    g_ppu_pal[0] = 0x30;
    s_framebuf[0] = 0x12345678;
    runtime_set_vblank_state(0, 2);
    const uint8_t s = g_cpu.S;
    nes_vblank_callback();
    EXPECT_EQ(g_ram[0x1A], 1);
    EXPECT_EQ(g_ram[0x20], 1);
    EXPECT_EQ(g_frame_count, 7u);
    EXPECT_EQ(s_framebuf[0], 0x12345678u);
    EXPECT_EQ(g_cpu.S, s);
    runtime_set_vblank_state(0, 0);
    nes_vblank_callback();
    EXPECT_EQ(g_frame_count, 8u);
    EXPECT_EQ(s_framebuf[0], g_nes_palette[0x30]);
}

TEST_F(FrameCallback, ChangeLogPrintsChangesOnlyAndHolds64Names) {
    ::testing::internal::CaptureStdout();
    log_on_change("NMI_enable", 1);
    log_on_change("NMI_enable", 1);
    log_on_change("NMI_enable", 0);
    log_on_change("a_name_that_is_longer_than_thirty_one_chars", 0x2A);
    log_on_change("a_name_that_is_longer_than_thirty_one_chars", 0x2A);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[LOG] NMI_enable = 0x1\n[LOG] NMI_enable = 0x0\n"
              "[LOG] a_name_that_is_longer_than_thirty_one_chars = 0x2A\n");
    ::testing::internal::CaptureStdout();
    for (int i = 0; i < 70; ++i) log_on_change(("n" + std::to_string(i)).c_str(), i);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 62);  // 2 names were there already
    EXPECT_NE(out.find("[LOG] n61 = 0x3D\n"), std::string::npos);
    EXPECT_EQ(out.find("[LOG] n62 ="), std::string::npos);
}

TEST_F(FrameCallback, QuickLoadWritesToTheRecordingOnlyWhenItLoaded) {
    ScratchDir dir("quick");
    const std::string rec = (dir / "rec.txt").string();
    const std::string state = (dir / "s.sav").string();
    const std::string missing = (dir / "missing.sav").string();
    record_open(rec.c_str());
    g_frame_count = 10;
    ASSERT_EQ(savestate_save(state.c_str()), 1);
    g_frame_count = 25;
    EXPECT_EQ(frame_quick_load(missing.c_str()), 0);
    EXPECT_EQ(g_frame_count, 25u);
    EXPECT_EQ(frame_quick_load(state.c_str()), 1);
    EXPECT_EQ(g_frame_count, 10u);
    record_close();
    const std::string text = read_text(rec);
    EXPECT_EQ(text.find(missing), std::string::npos) << text;
    const std::string line = "LOAD_STATE " + state + "\n";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
}

// Asked for inside a nested frame (a forced vblank inside an NMI that overran), the quick
// load takes effect at the top of the next frame, and the recording gets it there: the same
// recording as of a load asked for in that frame.
TEST_F(FrameCallback, QuickLoadInsideANestedFrameIsRecordedWhereItTookEffect) {
    ScratchDir dir("quick_nested");
    const std::string state = (dir / "s.sav").string();
    g_frame_count = 10;
    ASSERT_EQ(savestate_save(state.c_str()), 1);
    auto recording = [&](bool nested) {
        const std::string rec = (dir / (nested ? "nested.txt" : "direct.txt")).string();
        record_open(rec.c_str());
        g_frame_count = 25;
        if (nested) {
            runtime_set_vblank_firing(1);
            runtime_set_vblank_firing(1);
            EXPECT_EQ(frame_quick_load(state.c_str()), 2);
            EXPECT_EQ(g_frame_count, 25u);  // nothing put back yet
            runtime_set_vblank_firing(0);
            g_frame_count = 26;
            savestate_service();  // the top of the next frame callback
            runtime_set_vblank_firing(0);
        } else {
            g_frame_count = 26;
            EXPECT_EQ(frame_quick_load(state.c_str()), 1);
        }
        EXPECT_EQ(g_frame_count, 10u);
        record_close();
        return read_text(rec);
    };
    const std::string direct = recording(false);
    ASSERT_NE(direct.find("LOAD_STATE " + state + "\n"), std::string::npos) << direct;
    EXPECT_EQ(recording(true), direct);
}

TEST_F(FrameCallback, ScreenshotIsAnnouncedOnlyWhenWritten) {
    ScratchDir dir("shot");
    for (int i = 0; i < 256 * 240; ++i) s_framebuf[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    const std::string good = (dir / "a.png").string();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(frame_script_screenshot(good.c_str()), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Shot] " + good + "\n");
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(good.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 240);
    for (int i : {0, 255, 256 * 120 + 77, 256 * 240 - 1}) {
        EXPECT_EQ(img[i * 3], static_cast<uint8_t>(s_framebuf[i] >> 16)) << i;
        EXPECT_EQ(img[i * 3 + 1], static_cast<uint8_t>(s_framebuf[i] >> 8)) << i;
        EXPECT_EQ(img[i * 3 + 2], static_cast<uint8_t>(s_framebuf[i])) << i;
    }
    stbi_image_free(img);

    const std::string bad = (dir / "no/such/dir/b.png").string();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(frame_script_screenshot(bad.c_str()), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Shot] Cannot write " + bad + "\n");
}

// A script's default screenshot names lie in the fixed directory C:/temp/: a link planted
// at such a name is replaced by the picture, not written through.
TEST_F(FrameCallback, ScriptScreenshotInTheFixedDirectoryNeverFollowsALink) {
    fs::create_directories("C:/temp");
    ScratchDir other("shotvictim");
    write_text(other / "victim.png", "precious");
    fs::create_symlink(other / "victim.png", "C:/temp/nes_script_000.png");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(frame_script_screenshot("C:/temp/nes_script_000.png"), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Shot] C:/temp/nes_script_000.png\n");
    EXPECT_EQ(read_text(other / "victim.png"), "precious");
    EXPECT_FALSE(fs::is_symlink("C:/temp/nes_script_000.png"));
    EXPECT_EQ(read_text("C:/temp/nes_script_000.png").substr(1, 3), "PNG");
    fs::remove_all("C:");
}

TEST_F(FrameCallback, ScriptButtonsReplaceTheLiveInput) {
    ScratchDir dir("input");
    write_text(dir / "s.txt", "HOLD A\nHOLD LEFT\nWAIT 100\n");
    ASSERT_EQ(script_load((dir / "s.txt").c_str()), 1);
    backdrop_only_machine();
    // Input is read before the script runs its commands of the frame: the holds of frame 0
    // reach the pad at frame 1. Windowless, nothing is presented.
    nes_vblank_callback();
    EXPECT_EQ(g_controller1_buttons, 0);
    nes_vblank_callback();
    EXPECT_EQ(g_controller1_buttons, 0x82);
    EXPECT_EQ(g_controller2_buttons, 0);
}

// Screenshots asked for in one frame are all written, each of the same picture.
TEST_F(FrameCallback, EveryScreenshotOfAFrameIsWritten) {
    ScratchDir dir("twoshots");
    const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string();
    write_text(dir / "s.txt", "SCREENSHOT " + a + "\nSCREENSHOT " + b + "\nWAIT 100\n");
    ASSERT_EQ(script_load((dir / "s.txt").c_str()), 1);
    backdrop_only_machine();
    ::testing::internal::CaptureStdout();
    nes_vblank_callback();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Script] SCREENSHOT -> " + a + "\n[Script] SCREENSHOT -> " + b + "\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("[Shot] " + a + "\n[Shot] " + b + "\n"), std::string::npos) << out;
    ASSERT_TRUE(fs::exists(a));
    ASSERT_TRUE(fs::exists(b));
    EXPECT_EQ(read_text(a), read_text(b));
}

TEST_F(FrameCallback, ScriptExitEndsTheProgramWithItsStatus) {
    ScratchDir dir("exit");
    write_text(dir / "s.txt", "WAIT 2\nEXIT 3\n");
    const std::string script = (dir / "s.txt").string();
    EXPECT_EXIT(
        {
            script_load(script.c_str());
            backdrop_only_machine();
            for (int i = 0; i < 10; ++i) nes_vblank_callback();
            std::exit(99);
        },
        ::testing::ExitedWithCode(3), "");
}

// F6 saves to C:/temp/quicksave.sav under the working directory, a scratch directory of
// this test process. A link planted under the old temporary name is neither written
// through nor moved over the save.
TEST_F(FrameCallback, QuickSaveKeyNeverFollowsAPlantedLink) {
    namespace fs = std::filesystem;
    fs::create_directories("C:/temp");
    ScratchDir other("f6victim");
    const fs::path victim = other / "victim.txt";
    write_text(victim, "precious");
    g_frame_count = 5;
    ASSERT_EQ(savestate_save("C:/temp/quicksave.sav"), 1);
    const std::string previous = read_text("C:/temp/quicksave.sav");
    fs::create_symlink(victim, "C:/temp/quicksave.sav.tmp");

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F6;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    backdrop_only_machine();
    g_frame_count = 9;
    ::testing::internal::CaptureStdout();
    nes_vblank_callback();
    const std::string out = ::testing::internal::GetCapturedStdout();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);

    EXPECT_NE(out.find("[SaveState] Saved to C:/temp/quicksave.sav (frame 9)\n"), std::string::npos) << out;
    EXPECT_EQ(read_text(victim), "precious");
    EXPECT_TRUE(fs::is_symlink("C:/temp/quicksave.sav.tmp"));
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status("C:/temp/quicksave.sav")));
    const std::string now = read_text("C:/temp/quicksave.sav");
    EXPECT_EQ(now.size(), 14701u);
    EXPECT_NE(now, previous);
    // Only the save and the planted link are there: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator("C:/temp"), fs::directory_iterator{}), 2);
    fs::remove_all("C:");
}

// Only the low byte of a status reaches the shell: 256 must not end as success.
TEST_F(FrameCallback, ScriptExitAboveTheByteRangeEndsWith255) {
    for (const char* status : {"256", "512"}) {
        SCOPED_TRACE(status);
        ScratchDir dir("exit256");
        write_text(dir / "s.txt", std::string("EXIT ") + status + "\n");
        const std::string script = (dir / "s.txt").string();
        EXPECT_EXIT(
            {
                script_load(script.c_str());
                backdrop_only_machine();
                for (int i = 0; i < 5; ++i) nes_vblank_callback();
                std::exit(99);
            },
            ::testing::ExitedWithCode(255), "");
    }
}

TEST_F(FrameCallback, CommandLineStateIsLoadedAtTheFirstFrame) {
    ScratchDir dir("pending");
    const std::string state = (dir / "s.sav").string();
    smoke_frames = 1000;
    backdrop_only_machine();
    g_ram[0x0300] = 0x5C;
    g_frame_count = 41;
    ASSERT_EQ(savestate_save(state.c_str()), 1);
    // What the game's reset does before the first frame: RAM cleared, counting from 0.
    g_ram[0x0300] = 0;
    g_frame_count = 0;
    ::testing::internal::CaptureStdout();
    runner_defer_loadstate(state.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Runner] State " + state + " will be loaded at the first frame\n");
    nes_vblank_callback();
    EXPECT_EQ(g_ram[0x0300], 0x5C);
    EXPECT_EQ(g_frame_count, 42u);
    g_ram[0x0300] = 1;
    nes_vblank_callback();  // once only
    EXPECT_EQ(g_ram[0x0300], 1);
    EXPECT_EQ(g_frame_count, 43u);
    EXPECT_EQ(runner_take_pending_loadstate(), nullptr);
}
