// scripts/run.sh and scripts/try.sh as a user starts them, from a directory outside the
// repository, on a build that already exists (BRIVANTIS_BUILD_DIR: a folder holding links
// to this build's program and world writer, so nothing is configured or built here). The
// program runs headless (--smoke), so no display is needed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/host/process_util.h"
#include "tests/support/cartridge.h"

namespace fs = std::filesystem;

namespace {

// A build folder of links to the real program and world writer.
void link_build(const fs::path& build) {
    fs::create_directories(build / "tests");
    fs::create_symlink(BRIVANTIS_BINARY, build / "brivantis");
    fs::create_symlink(BRIVANTIS_WORLD_WRITER, build / "tests" / "world_writer");
}

struct ScriptRun {
    int status = -1;
    std::string out, err;
};

// Runs a script of scripts/ with `args` in `cwd`, against the build in `build`.
ScriptRun run_script(const std::string& script, const fs::path& cwd, const fs::path& build,
                     const std::string& args) {
    const std::string cmd = "cd '" + cwd.string() + "' && BRIVANTIS_BUILD_DIR='" + build.string() +
                            "' timeout 300 bash '" BRIVANTIS_SOURCE_DIR "/scripts/" + script + "' " + args +
                            " > .out 2> .err";
    const int rc = std::system(cmd.c_str());
    ScriptRun r;
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = read_text(cwd / ".out");
    r.err = read_text(cwd / ".err");
    return r;
}

nlohmann::json report(const fs::path& p) { return nlohmann::json::parse(read_text(p), nullptr, false); }

}  // namespace

// A relative ROM path, the smoke report and rom.cfg are the caller's, not the repository's.
TEST(LaunchScripts, RunShRunsTheProgramInTheCallersDirectory) {
    ScratchDir dir("run_sh");
    link_build(dir / "build");
    fs::create_directories(dir / "here");
    CartridgeBuilder().write((dir / "here" / "cart.nes").string());
    ScriptRun r = run_script("run.sh", dir / "here", dir / "build", "cart.nes --smoke 5 --smoke-output report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Cannot open"), std::string::npos) << r.err;
    nlohmann::json j = report(dir / "here" / "report.json");
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["frames_run"], 5);

    // Without a ROM argument the path comes from the caller's rom.cfg.
    write_text(dir / "here" / "rom.cfg", "cart.nes\n");
    r = run_script("run.sh", dir / "here", dir / "build", "--smoke 3 --smoke-output again.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report(dir / "here" / "again.json")["frames_run"], 3);
}

// try.sh writes the world cartridge and both save states into the build's world/ folder and
// runs the program on the cartridge with the options given; the caller's directory gets
// only what the options name.
TEST(LaunchScripts, TryShWritesTheWorldAndItsStatesAndRunsTheProgramOnIt) {
    ScratchDir dir("try_sh");
    link_build(dir / "build");
    fs::create_directories(dir / "here");
    ScriptRun r = run_script("try.sh", dir / "here", dir / "build", "--smoke 30 --smoke-output report.json");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The world writer saves only where every task waits: no refusal on the way.
    EXPECT_EQ(r.err.find("[SaveState] Not saved"), std::string::npos) << r.err;
    const fs::path world = dir / "build" / "world";
    EXPECT_EQ(read_text(world / "world.nes").substr(0, 4), std::string("NES\x1A", 4));
    for (const char* state : {"busy.sav", "boss.sav"})
        EXPECT_EQ(read_text(world / "states" / state).substr(0, 4), "KTVQ") << state;
    EXPECT_NE(r.out.find("[Runner] ROM: 16 PRG banks"), std::string::npos) << r.out;
    nlohmann::json j = report(dir / "here" / "report.json");
    ASSERT_FALSE(j.is_discarded()) << r.out;
    EXPECT_EQ(j["frames_run"], 30);
    EXPECT_EQ(j["dispatch_misses"], nlohmann::json::array());

    // The states it wrote load: the boss fight goes on headless without a miss. (The smoke
    // run ends at frame 3000 of the frame count, which the state brings along.)
    r = run_script("try.sh", dir / "here", dir / "build",
                   "--loadstate '" + (world / "states" / "boss.sav").string() +
                       "' --smoke 3000 --smoke-output boss.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[SaveState] Loaded"), std::string::npos) << r.out;
    j = report(dir / "here" / "boss.json");
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["frames_run"], 3000);
    EXPECT_EQ(j["dispatch_misses"], nlohmann::json::array());
}
