// Entry point of every test executable: each test process works in a scratch directory of
// its own, so tests running in parallel never share the diagnostic files the runtime writes
// into the working directory (bail_trace.log, dispatch_misses.log, C:/temp/...). The
// directory is removed when the tests end. Files of the source or build tree must be named
// by absolute paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/game_hooks.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "tools/debug_server.h"
#include "tools/frame_history.h"

namespace {

// Every test starts as the program does, whatever an earlier test of the process left: with
// the answers the program registers at its start (the game's hooks), at frame 0 with both
// pads released, with an empty frame history (the ring is reserved once per process and
// outlives each test), no rewind waiting for its frame and no picture left undrawn by the
// renderer.
class StartClean : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        host_install_hooks();
        runtime_reset_frame_and_pads();
        // Every slot back to never written; the shared copies the slots name stay counted.
        if (g_frame_history) std::memset(g_frame_history, 0, sizeof(FrameSlot) * kFrameHistorySize);
        g_frame_history_end = 0;
        debug_server_take_restored();
        ppu_render_forget_unseen();
    }
};

// A death test run in "threadsafe" style re-executes the binary for the child; that child
// stays in the directory it inherits from its parent.
bool is_death_test_child(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new StartClean);
    if (is_death_test_child(argc, argv)) return RUN_ALL_TESTS();

    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string templ = (ec ? std::filesystem::path("/tmp") : base) / "brivantis_test_XXXXXX";
    if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0) {
        std::perror("cannot enter a scratch working directory");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    if (chdir("/") == 0) std::filesystem::remove_all(templ, ec);
    return result;
}
