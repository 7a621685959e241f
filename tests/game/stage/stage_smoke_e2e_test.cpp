// The whole program in smoke mode on a synthetic cartridge: the game flow boots, reaches the
// stage loop and runs headless, deterministically, with the untranslated routines it meets
// reported as dispatch misses (and fatal under the fatal policy).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/dispatch.h"
#include "tests/support/cartridge.h"

namespace {

struct SmokeRun {
    int status = -1;
    std::string report;
};

// Runs the binary in a scratch directory of its own (the miss log is written there).
// `prg_16k` below 16 gives a cartridge too small for the game: its bank numbers wrap, so
// routines are looked for in banks that do not hold them.
SmokeRun smoke(const std::string& dir, const std::string& tag, const std::string& env,
               int prg_16k = 16) {
    // Blank but for the player state table: every state's handler is the player update's
    // closing RTS at $CE35, so the stage loop's player pass returns.
    CartridgeBuilder builder;
    builder.prg_banks_16k(prg_16k);
    if (prg_16k == 16)
        builder.put(30, 0xCD9A, std::vector<uint8_t>(22, 0x35))
            .put(30, 0xCDB0, std::vector<uint8_t>(22, 0xCE));
    std::string cart = builder.write(dir + "/cart.nes");
    std::string out = dir + "/" + tag + ".json";
    std::string cmd = "cd " + dir + " && " + env + " " BRIVANTIS_BINARY " " + cart +
                      " --smoke 600 --smoke-output " + out + " > " + dir + "/" + tag + ".log 2>&1";
    SmokeRun r;
    int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream f(out);
    std::stringstream ss;
    ss << f.rdbuf();
    r.report = ss.str();
    return r;
}

// The addresses of the report's "dispatch_misses" list, in order.
std::vector<unsigned> miss_list(const std::string& report) {
    std::vector<unsigned> out;
    nlohmann::json j = nlohmann::json::parse(report, nullptr, false);
    if (j.is_discarded() || !j.contains("dispatch_misses")) return out;
    for (const auto& item : j["dispatch_misses"]) {
        if (!item.is_string()) continue;
        std::string text = item.get<std::string>();  // "$XXXX"
        if (text.size() == 5 && text[0] == '$')
            out.push_back(static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16)));
    }
    return out;
}

std::string scratch_dir() {
    char tmpl[] = "/tmp/stage_smoke_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

TEST(StageSmoke, RunsSixHundredFramesTheSameWayTwiceAndListsTheFlowsMisses) {
    std::string dir = scratch_dir();
    SmokeRun a = smoke(dir, "a", "");
    SmokeRun b = smoke(dir, "b", "");
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    EXPECT_NE(a.report.find("\"frames_run\": 600"), std::string::npos) << a.report;
    EXPECT_EQ(a.report, b.report);
    // The front end's game start is translated: without input the run stays in the opening
    // and the first menu, and the front end itself misses nothing.
    for (const char* entry : {"\"$9009\"", "\"$9155\"", "\"$9258\""})
        EXPECT_EQ(a.report.find(entry), std::string::npos) << entry << " in " << a.report;
}

TEST(StageSmoke, EveryMissIsAnUntranslatedRoutineOfTheGame) {
    // A miss must stand for a routine the game names and that is not translated yet (its
    // placeholder), never for an address no routine of the game starts at. Since the front
    // end and the sound driver are translated, the blank run meets no miss at all.
    std::string dir = scratch_dir();
    SmokeRun r = smoke(dir, "misses", "");
    ASSERT_EQ(r.status, 0);
    std::vector<unsigned> misses = miss_list(r.report);
    EXPECT_NE(r.report.find("\"dispatch_miss_count\": 0,"), std::string::npos) << r.report;
    for (unsigned addr : misses) {
        bool placeholder = false;
        for (int i = 0; i < runtime_routine_count() && !placeholder; ++i) {
            const RoutineEntry* e = runtime_routine_at(i);
            placeholder = e->addr == addr && e->placeholder;
        }
        char text[8];
        std::snprintf(text, sizeof text, "$%04X", addr);
        EXPECT_TRUE(placeholder) << text << " is missed but no placeholder has that address";
    }
}

TEST(StageSmoke, FatalMissPolicyEndsTheRunAtTheFirstMiss) {
    std::string dir = scratch_dir();
    SmokeRun r = smoke(dir, "fatal", "KESTRIN_DISPATCH_MISS=fatal", 4);
    EXPECT_EQ(r.status, 1);
    std::ifstream log(dir + "/fatal.log");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("FATAL: dispatch miss"), std::string::npos) << ss.str();
}

}  // namespace
