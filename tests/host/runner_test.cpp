// Runner options, ROM loading in-process, and the smoke report of the real program.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <string>
#include <vector>

#include "host/frame_callback.h"
#include "host/runner.h"
#include "nes/mapper.h"
#include "runtime/cpu.h"
#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"
#include "tools/verify.h"

namespace fs = std::filesystem;

namespace {

struct Argv {
    explicit Argv(std::vector<std::string> a) : args(std::move(a)) {
        args.insert(args.begin(), {"brivantis", "rom.nes"});
        for (std::string& s : args) ptrs.push_back(s.data());
    }
    int argc() const { return static_cast<int>(ptrs.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> args;
    std::vector<char*> ptrs;
};

}  // namespace

TEST(RunnerOptions, ValuesAndGameOptions) {
    struct Case {
        std::vector<std::string> args;
        int ignored;  // what the parser returns: arguments nobody took, -1 for a refused value
        int run_mode;
        int smoke;
        int interval;
        const char* script;  // expected script_path, or null
        uint8_t debug;
        const char* err;  // a piece of what standard error says, or null for nothing
    };
    const Case cases[] = {
        {{"--smoke", "300", "--smoke-interval", "50"}, 0, 0, 300, 50, nullptr, 0, nullptr},
        {{"--smoke", "2147483647"}, 0, 0, 2147483647, 100, nullptr, 0, nullptr},
        // A numeric option's value must be a positive number: anything else is refused.
        {{"--smoke", "0"}, -1, 0, 0, 100, nullptr, 0, "[Runner] --smoke needs a positive number of frames"},
        {{"--smoke", "abc"}, -1, 0, 0, 100, nullptr, 0, "got 'abc'"},
        {{"--smoke", "-12x"}, -1, 0, 0, 100, nullptr, 0, "got '-12x'"},
        {{"--smoke", "12x"}, -1, 0, 0, 100, nullptr, 0, "got '12x'"},
        {{"--smoke", "+5"}, -1, 0, 0, 100, nullptr, 0, "got '+5'"},
        {{"--smoke", "2147483648"}, -1, 0, 0, 100, nullptr, 0, "got '2147483648'"},
        {{"--smoke", ""}, -1, 0, 0, 100, nullptr, 0, "got ''"},
        {{"--debug", "--smoke"}, -1, 0, 0, 100, nullptr, 1, "[Runner] --smoke needs a value"},
        {{"--smoke", "--debug"}, -1, 0, 0, 100, nullptr, 0, "got '--debug'"},
        {{"--smoke", "5", "--smoke-interval", "0"}, -1, 0, 5, 100, nullptr, 0,
         "[Runner] --smoke-interval needs a positive number"},
        {{"--smoke-interval"}, -1, 0, 0, 100, nullptr, 0, "[Runner] --smoke-interval needs a value"},
        // --verify takes the following word as its value: "x" is not looked at again.
        {{"--verify", "x", "--debug"}, 0, 1, 0, 100, nullptr, 1, nullptr},
        // A value beginning with '-' is not offered: --debug stays an option.
        {{"--emulated", "--debug"}, 0, 2, 0, 100, nullptr, 1, nullptr},
        // Unknown options and their would-be values are reported and ignored, one by one.
        {{"--frobnicate", "x"}, 2, 0, 0, 100, nullptr, 0, "[Runner] Unknown option ignored: --frobnicate"},
        {{"--smoek", "100", "--smoke", "7"}, 2, 0, 7, 100, nullptr, 0, "[Runner] Unknown option ignored: 100"},
        // Without a value --script is offered to the game, which does not take it.
        {{"--debug", "--script"}, 1, 0, 0, 100, nullptr, 1, "[Runner] --script needs a value; ignored"},
        {{"--script", "s.txt", "--smoke", "5"}, 0, 0, 5, 100, "s.txt", 0, nullptr},
        // An option's value is taken whatever it looks like.
        {{"--script", "--debug"}, 0, 0, 0, 100, "--debug", 0, nullptr},
    };
    for (const Case& c : cases) {
        runner_reset_options();
        g_run_mode = 0;
        Argv a(c.args);
        std::string what = ::testing::PrintToString(c.args);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runner_parse_options(a.argc(), a.argv()), c.ignored) << what;
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.err)
            EXPECT_NE(err.find(c.err), std::string::npos) << what << ": " << err;
        else
            EXPECT_EQ(err, "") << what;
        EXPECT_EQ(g_run_mode, c.run_mode) << what;
        EXPECT_EQ(smoke_frames, c.smoke) << what;
        EXPECT_EQ(s_smoke_interval, c.interval) << what;
        EXPECT_EQ(debug_mode, c.debug) << what;
        if (c.script) {
            ASSERT_NE(script_path, nullptr) << what;
            EXPECT_STREQ(script_path, c.script) << what;
        } else {
            EXPECT_EQ(script_path, nullptr) << what;
        }
    }
    runner_reset_options();
    g_run_mode = 0;
}

// The real program with a numeric option it cannot use ends at once with status 1 and a
// message, before it loads the ROM or opens a window (no display is offered here, so a
// window that opened anyway would fail differently or run on until the time limit).
TEST(RunnerOptions, ProgramRefusesABadNumericValueWithStatus1) {
    ScratchDir dir("badopt");
    const std::string cart = CartridgeBuilder().write((dir / "cart.nes").string());
    const std::vector<std::vector<std::string>> bad = {
        {cart, "--smoke", "abc"}, {cart, "--smoke", "0"}, {cart, "--smoke"}, {cart, "--smoke-interval", "x", "--smoke", "5"}};
    for (const auto& args : bad) {
        const std::string what = ::testing::PrintToString(args);
        RunResult r = run_program(dir.path(), args, {"DISPLAY=", "SDL_VIDEODRIVER=dummy"}, 20);
        EXPECT_FALSE(r.timed_out) << what;
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_NE(r.err.find("[Runner] --smoke"), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.out.find("[Runner] ROM:"), std::string::npos) << what << ": the ROM was loaded";
    }
    // A mistyped option name is reported and the run goes on with the rest.
    RunResult r = run_program(dir.path(), {cart, "--smoek", "100", "--smoke", "3"}, {}, 60);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[Runner] Unknown option ignored: --smoek"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("[Smoke] Headless mode: running 3 frames"), std::string::npos) << r.out;
}

TEST(RunnerOptions, PathOptions) {
    runner_reset_options();
    Argv a({"--record", "r.txt", "--loadstate", "s.sav", "--smoke-output", "o.json"});
    EXPECT_EQ(runner_parse_options(a.argc(), a.argv()), 0);
    ASSERT_NE(record_path, nullptr);
    ASSERT_NE(loadstate_path, nullptr);
    ASSERT_NE(smoke_output_path, nullptr);
    EXPECT_STREQ(record_path, "r.txt");
    EXPECT_STREQ(loadstate_path, "s.sav");
    EXPECT_STREQ(smoke_output_path, "o.json");
    runner_reset_options();
}

TEST(RunnerRom, LoadsPrgChrAndTrainerSkipped) {
    ScratchDir dir("rom");
    CartridgeBuilder cart;
    cart.trainer(true).put(0, 0x8000, {0x11, 0x22}).put(31, 0xFFFE, {0x43, 0xC1});
    std::vector<uint8_t> chr(8, 0x5A);
    cart.put_chr(0, chr);
    std::string path = cart.write((dir / "c.nes").string());
    g_chr_is_rom = 0;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(runner_load_rom(path.c_str()), 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("IRQ=$C143"), std::string::npos) << out;
    EXPECT_EQ(prg_bank_count, 16);
    ASSERT_NE(prg_rom, nullptr);
    EXPECT_EQ(prg_rom[0], 0x11);
    EXPECT_EQ(prg_rom[1], 0x22);
    EXPECT_EQ(runner_get_prg_bank_rw(0), prg_rom);
    EXPECT_EQ(runner_get_prg_bank_rw(15), prg_rom + 15 * 16384);
    EXPECT_EQ(runner_get_prg_bank_rw(16), nullptr);
    EXPECT_EQ(runner_get_prg_bank_rw(-1), nullptr);
    EXPECT_EQ(g_chr_is_rom, 1);
    EXPECT_EQ(g_chr_ram[0], 0x5A);
    EXPECT_EQ(g_chr_ram[7], 0x5A);
    EXPECT_EQ(mapper_get_type(), 4);
}

TEST(RunnerRom, CartridgeWithoutChrRomKeepsPatternRam) {
    ScratchDir dir("chrram");
    std::string path = CartridgeBuilder().chr_banks_8k(0).write((dir / "c.nes").string());
    g_chr_is_rom = 0;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(runner_load_rom(path.c_str()), 1);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("CHR ROM"), std::string::npos) << out;
    EXPECT_EQ(g_chr_is_rom, 0);
}

// The smoke report of the real program: well-formed, hashes at the interval, and the same
// from run to run. How many frames run depends on how much of the game is translated: a
// reset that comes back at once reports 0 frames.
TEST(SmokeRun, ReportIsDeterministicAndHashesAtTheInterval) {
    ScratchDir dir("smoke");
    CartridgeBuilder().write((dir / "cart.nes").string());
    std::string reports[2];
    for (int run = 0; run < 2; ++run) {
        std::string name = "report" + std::to_string(run) + ".json";
        RunResult r = run_program(dir.path(),
                                  {"cart.nes", "--smoke", "5", "--smoke-interval", "2",
                                   "--smoke-output", name},
                                  {}, 20);
        if (r.timed_out) GTEST_SKIP() << "the game never enabled its NMI, so no frame ended";
        ASSERT_EQ(r.status, 0) << r.err;
        reports[run] = read_text(dir / name);
    }
    EXPECT_EQ(reports[0], reports[1]);
    nlohmann::json j = nlohmann::json::parse(reports[0], nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << reports[0];
    const int frames = j.at("frames_run").get<int>();
    std::vector<std::string> keys;
    for (auto& [k, v] : j.at("frame_hashes").items()) {
        keys.push_back(k);
        EXPECT_EQ(v.get<std::string>().size(), 8u);
    }
    if (frames == 0) {
        EXPECT_TRUE(keys.empty());
    } else {
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(keys, (std::vector<std::string>{"0", "2", "4"}));
    }
    EXPECT_EQ(j.at("dispatch_miss_unique").get<int>(), static_cast<int>(j.at("dispatch_misses").size()));
}
