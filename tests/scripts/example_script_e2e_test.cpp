// The example input script of the README (scripts/examples/walk_into_stage0.txt), run as it
// stands by the real program on the world cartridge: from power-on through the first menu
// and the stage-select grid into stage 0, where the player walks right. Needs an X server
// (scripts run in the windowed mode only; the test command provides one); skipped without.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "game/ram.h"
#include "tests/host/process_util.h"
#include "tests/support/world_cartridge.h"

namespace {

const std::string kExample = BRIVANTIS_SOURCE_DIR "/scripts/examples/walk_into_stage0.txt";

// The byte a one-byte "DUMP_RAM" of `addr` printed, or -1.
int dumped(const std::string& out, unsigned addr) {
    char head[32];
    std::snprintf(head, sizeof head, "  $%03X:", addr);
    const size_t at = out.find(head);
    if (at == std::string::npos) return -1;
    unsigned v = 0;
    return std::sscanf(out.c_str() + at + std::string(head).size(), " %x", &v) == 1 ? static_cast<int>(v) : -1;
}

}  // namespace

// The README shows the example file line for line.
TEST(ExampleScript, TheReadmeShowsTheFileAsItIs) {
    const std::string example = read_text(kExample);
    ASSERT_FALSE(example.empty()) << kExample;
    std::string indented;
    std::istringstream in(example);
    for (std::string line; std::getline(in, line);) indented += line.empty() ? "\n" : "    " + line + "\n";
    EXPECT_NE(read_text(BRIVANTIS_SOURCE_DIR "/README.md").find(indented), std::string::npos)
        << "README.md does not show scripts/examples/walk_into_stage0.txt as it is";
}

TEST(ExampleScript, WalksFromPowerOnIntoStage0) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    ScratchDir dir("example_script");
    const std::string cart = world_cartridge::make().write((dir / "world.nes").string());
    RunResult r = run_program(dir.path(), {cart, "--script", kExample}, {"SDL_AUDIODRIVER=dummy"}, 180);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
    EXPECT_NE(r.out.find("[Script] Loaded 19 commands"), std::string::npos) << r.out.substr(0, 2000);
    // Both of its waits were met (a wait that times out says so on standard error) and both
    // assertions held: in stage 0, the player on its feet after the walk.
    EXPECT_EQ(count_of(r.out, "satisfied at frame"), 2u) << r.err.substr(0, 3000);
    EXPECT_EQ(r.err.find("TIMEOUT"), std::string::npos) << r.err.substr(0, 3000);
    EXPECT_EQ(r.err.find("ASSERT FAIL"), std::string::npos) << r.err.substr(0, 3000);
    EXPECT_NE(r.out.find("[Script] ASSERT OK: $022==00 in stage 0"), std::string::npos);
    EXPECT_NE(r.out.find("[Script] ASSERT OK: $030==00 still on its feet"), std::string::npos);
    EXPECT_EQ(r.out.find("[Dispatch]"), std::string::npos);
    // Two seconds to the right from x $0080 where the life starts: on into the next screen.
    const int x = dumped(r.out, obj_x), screen = dumped(r.out, obj_x_screen);
    ASSERT_GE(x, 0) << r.out.substr(0, 3000);
    ASSERT_GE(screen, 0);
    EXPECT_GT(screen << 8 | x, 0x100);
    EXPECT_NE(r.out.find("[Script] EXIT 0 at frame"), std::string::npos);
}
