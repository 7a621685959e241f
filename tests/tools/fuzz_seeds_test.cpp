// The fuzz targets' seed corpora, written as fuzz/run.sh writes them, read back by the
// reader each target feeds: every seed is taken where it is meant to be (a save state loads,
// a script has commands, a request is answered), so no target starts from an empty corpus or
// from seeds that stop at the first check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "fuzz/seeds.h"
#include "host/keybinds.h"
#include "host/runner.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tools/chr_override.h"
#include "tools/debug_server.h"
#include "tools/savestate.h"
#include "tools/script.h"

namespace fs = std::filesystem;

namespace {

std::string text_of(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> s_replies;
void collect(const char* text, size_t len, void*) { s_replies.emplace_back(text, len); }

// Every request line of the file is answered in JSON (the game's list replies spread one
// value over several lines).
bool every_request_answered(const fs::path& p) {
    std::istringstream lines(text_of(p));
    std::string line;
    bool all = true;
    debug_server_set_sink(collect, nullptr);
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        s_replies.clear();
        debug_server_handle_line(line.c_str());
        std::string reply;
        for (const std::string& r : s_replies) reply += r + "\n";
        const bool json = !s_replies.empty() && !nlohmann::json::parse(reply, nullptr, false).is_discarded();
        if (!json) ADD_FAILURE() << p.filename() << ": " << line.substr(0, 120) << " is not answered in JSON";
        all = all && json;
    }
    debug_server_set_sink(nullptr, nullptr);
    g_debug_pause_flag = 0;
    g_debug_control = {-1, 0, 0, 0};
    return all;
}

TEST(FuzzSeeds, EveryTargetsSeedsAreReadWhereTheyAreMeantToBe) {
    TempDir dir("fuzz_seeds");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool written = fuzz_write_seeds(dir.path);
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(written) << said;

    // The override directory the manifests are read against, as the fuzz target sets it up.
    const fs::path overrides = dir.path / "overrides";
    fs::create_directories(overrides);
    std::ofstream(overrides / "a.bin", std::ios::binary) << std::string(32, '\1');
    std::ofstream(overrides / "manifest.json") << "{}";

    struct Row {
        const char* target;
        size_t at_least;                // seeds
        std::set<std::string> refused;  // seeds meant to be refused
        std::function<bool(const fs::path&)> reads;
    };
    const Row rows[] = {
        {"ines", 5, {"truncated.nes"}, [](const fs::path& p) { return runner_load_rom(p.c_str()) == 1; }},
        {"savestate", 3, {},
         [](const fs::path& p) {
             Machine m;  // the fuzz target's machine
             return savestate_load(p.c_str()) == 1;
         }},
        {"script", 3, {},
         [](const fs::path& p) {
             script_reset();
             const bool read = script_load(p.c_str()) == 1 && script_command_count() > 0;
             script_reset();
             return read;
         }},
        {"keybinds", 1, {},
         [&dir](const fs::path& p) {
             const fs::path beside = dir.path / "program";
             fs::create_directories(beside);
             fs::copy_file(p, beside / "keybinds.ini", fs::copy_options::overwrite_existing);
             keybinds_reset();
             testing::internal::CaptureStdout();
             keybinds_init((beside / "brivantis").c_str());
             const bool read = testing::internal::GetCapturedStdout().find("[Keybinds] Loaded") != std::string::npos;
             keybinds_reset();
             return read;
         }},
        {"debug_request", 10, {},
         [](const fs::path& p) {
             Machine m;
             return every_request_answered(p);
         }},
        {"chr_manifest", 3, {},
         [&overrides](const fs::path& p) {
             chr_override_load_manifest(overrides.c_str());
             const bool read = parse_manifest(text_of(p).c_str()) != -1;
             chr_override_shutdown();
             return read;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        size_t seeds = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path / row.target)) {
            const std::string name = e.path().filename().string();
            const bool meant = row.refused.count(name) == 0;
            testing::internal::CaptureStderr();
            const bool read = row.reads(e.path());
            const std::string why = testing::internal::GetCapturedStderr();
            EXPECT_EQ(read, meant) << name << (meant ? " is refused: " : " is taken") << why;
            seeds += 1;
        }
        EXPECT_GE(seeds, row.at_least);
    }
}

// A seed that cannot be written is named, and the writer says it failed.
TEST(FuzzSeeds, ASeedThatCannotBeWrittenFailsTheWriter) {
    TempDir dir("fuzz_seeds");
    // A folder where the iNES seeds should go is a file: none of them can be written.
    std::ofstream(dir.path / "ines") << "x";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool written = fuzz_write_seeds(dir.path);
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("the seed " + (dir.path / "ines" / "mmc3_full.nes").string() + " was not written"),
              std::string::npos)
        << said;
}

}  // namespace
