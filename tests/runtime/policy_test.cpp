/*
 * Checks how the runtime reports dispatch misses and BRKs, and what the policy in force then does:
 * carry on, trap with a pause request, or exit with status 1. The fixture gives every test cleared
 * miss state, both policies at 0 and a fresh temporary directory in g_exe_dir, which is where
 * dispatch_misses.log appears. Apart from the environment test, the tests set the policy globals
 * directly, call the logging functions and compare the captured output with the counters, the miss
 * ring and the log file. GoogleTest allows one capture per stream at a time, so each capture has
 * to be collected before the next one starts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/game_hooks.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tools/debug_server.h"

namespace fs = std::filesystem;

namespace {
struct Policies : ::testing::Test {
    Machine m;
    fs::path dir;
    void SetUp() override {
        runtime_reset_miss_state();
        g_dispatch_miss_policy = 0;
        g_brk_policy = 0;
        g_debug_pause_flag = 0;
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("brivantis_policy_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::snprintf(g_exe_dir, sizeof g_exe_dir, "%s", dir.c_str());
    }
    // The policies, the pause flag, g_exe_dir and the environment belong to the whole process, so
    // a leftover value would reach later tests. Doing the cleanup here rather than in the test
    // bodies means it also happens after a failed assertion.
    void TearDown() override {
        g_exe_dir[0] = 0;
        g_dispatch_miss_policy = 0;
        g_brk_policy = 0;
        g_debug_pause_flag = 0;
        fs::remove_all(dir);
        unsetenv("KESTRIN_DISPATCH_MISS");
        unsetenv("KESTRIN_BRK");
    }
    // Reopens the file on each call, so it sees what has been written up to that moment. A log
    // that does not exist yields an empty string rather than an error.
    std::string log_text() {
        std::ifstream f(dir / "dispatch_misses.log");
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};
}  // namespace

TEST_F(Policies, EnvironmentValues) {
    // For both variables 0 is the default, 1 is fatal and 2 is trap. The first two rows swap the
    // values between the variables, so reading one in place of the other would show. The last row
    // shows that matching is case-sensitive: "Fatal" falls back to 0 with a warning, while an
    // empty value falls back without one.
    struct Row { const char* miss; const char* brk; int miss_policy; int brk_policy; bool warns; };
    const Row rows[] = {
        {"fatal", "trap", 1, 2, false},
        {"trap", "fatal", 2, 1, false},
        {"log-return", "diag", 0, 0, false},
        {"", "", 0, 0, false},
        {"Fatal", "DIAG", 0, 0, true},
    };
    for (const Row& r : rows) {
        // Cleared for each row so that a policy set by the row before cannot pass for this row's
        // result.
        g_dispatch_miss_policy = 0;
        g_brk_policy = 0;
        setenv("KESTRIN_DISPATCH_MISS", r.miss, 1);
        setenv("KESTRIN_BRK", r.brk, 1);
        testing::internal::CaptureStderr();
        runtime_read_policies();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_dispatch_miss_policy, r.miss_policy) << r.miss;
        EXPECT_EQ(g_brk_policy, r.brk_policy) << r.brk;
        if (r.warns) {
            EXPECT_EQ(err,
                      "[runtime] KESTRIN_DISPATCH_MISS='Fatal' not recognized (expected "
                      "log-return|fatal|trap); using log-return\n"
                      "[runtime] KESTRIN_BRK='DIAG' not recognized (expected diag|fatal|trap); "
                      "using diag\n");
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(Policies, MissLineOnlyWhenTheSiteChanges) {
    testing::internal::CaptureStdout();
    // A line is printed when the address differs from the one just before it, not only when it is
    // new. Calls 1, 3, 4 and 5 print and the repeated $C111 does not, giving 4 lines, while all 5
    // calls are counted and put in the ring, and only 2 addresses are unique.
    for (uint16_t a : {0xC111, 0xC111, 0xC222, 0xC111, 0xC222}) nes_log_dispatch_miss(a);
    std::string out = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t p = out.find("MISS: no func"); p != std::string::npos;
         p = out.find("MISS: no func", p + 1))
        lines += 1;
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(g_dispatch_miss_count, 5u);
    EXPECT_EQ(g_miss_ring_count, 5);
    EXPECT_EQ(g_miss_unique_count, 2);
}

TEST_F(Policies, LogLineFormatAndTargetClasses) {
    CartridgeBuilder cart;
    // One target for each way of classifying: $60 is the RTS opcode, so $E000 is an RTS_STUB.
    // $E010 starts with two zeros but has a nonzero third byte, so it still counts as CODE, as
    // does $A9 at $E020. Nothing is put at $E030, which reads as ZERO_FILLED.
    cart.put(31, 0xE000, {0x60}).put(31, 0xE010, {0x00, 0x00, 0x01}).put(31, 0xE020, {0xA9});
    Machine mm(cart);
    runtime_reset_miss_state();
    g_cpu.A = 0x12;
    g_cpu.X = 0x34;
    g_cpu.Y = 0x56;
    g_cpu.S = 0xF0;
    // With S at $F0 the next bytes to be pulled are $1F1 (low) and $1F2 (high), which form
    // call_site $C302. That is the word as a JSR pushes it, the address of its own last byte, so
    // the JSR itself would sit at $C300.
    g_ram[0x1F1] = 0x02;
    g_ram[0x1F2] = 0xC3;
    testing::internal::CaptureStdout();
    for (uint16_t a : {0xE000, 0xE010, 0xE020, 0xE030}) nes_log_dispatch_miss(a);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Dispatch] MISS: no func for $E000 bank=0 target=RTS_STUB A=12 X=34 "
                       "Y=56 call_site=$C302\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[Dispatch] NEW miss logged: extra_func 0 0xE000 (frame 0) target=RTS_STUB\n"),
              std::string::npos);
    EXPECT_EQ(log_text(),
              "extra_func 0 0xE000  # target=RTS_STUB A=12 X=34 Y=56 call_site=$C302\n"
              "extra_func 0 0xE010  # target=CODE A=12 X=34 Y=56 call_site=$C302\n"
              "extra_func 0 0xE020  # target=CODE A=12 X=34 Y=56 call_site=$C302\n"
              "extra_func 0 0xE030  # target=ZERO_FILLED A=12 X=34 Y=56 call_site=$C302\n");
    const MissRecord& r = g_miss_ring[0];
    EXPECT_EQ(r.address, 0xE000);
    EXPECT_EQ(r.call_site, 0xC302);
    EXPECT_EQ(r.target_class, 1);
    // The record's stack copy starts at the byte just above S, here the low byte of the return
    // address.
    EXPECT_EQ(r.stack[0], 0x02);
}

// The miss log has a fixed name: a link planted there is not appended through, while a
// plain log keeps its earlier lines.
TEST_F(Policies, MissLogIsNeverAppendedThroughALink) {
    const fs::path victim = dir / "victim.txt";
    std::ofstream(victim) << "precious\n";
    fs::create_symlink(victim, dir / "dispatch_misses.log");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    nes_log_dispatch_miss(0xC400);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dispatch_misses.log: it is a link"), std::string::npos) << err;
    std::ifstream f(victim);
    std::stringstream ss;
    ss << f.rdbuf();
    EXPECT_EQ(ss.str(), "precious\n");

    // Removes the link itself, not its target. Were it still there, the next line would write
    // through it into victim.txt.
    fs::remove(dir / "dispatch_misses.log");
    std::ofstream(dir / "dispatch_misses.log") << "earlier\n";
    testing::internal::CaptureStdout();
    // A second address, so that this half does not depend on how the refused $C400 was remembered.
    nes_log_dispatch_miss(0xC410);
    testing::internal::GetCapturedStdout();
    const std::string log = log_text();
    // rfind with position 0 can only match at the start, so this demands that the old line comes
    // first and the new entry directly follows it.
    EXPECT_EQ(log.rfind("earlier\nextra_func ", 0), 0u) << log;
    EXPECT_NE(log.find(" 0xC410  # target="), std::string::npos) << log;
}

TEST_F(Policies, ThirteenthDistinctAddressIsRecordedButNotLogged) {
    testing::internal::CaptureStdout();
    // The unique table holds 12 addresses. The last one, i = 12, is $C000 + $C0 = $C0C0: it finds
    // the table full, so it gets its console line and a ring record but no NEW line and no log
    // entry.
    for (int i = 0; i < 13; ++i) nes_log_dispatch_miss(static_cast<uint16_t>(0xC000 + i * 0x10));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_miss_unique_count, 12);
    EXPECT_EQ(g_dispatch_miss_count, 13u);
    EXPECT_EQ(g_miss_ring_count, 13);
    EXPECT_EQ(out.find("0xC0C0"), std::string::npos);  // no NEW line for the 13th
    EXPECT_NE(out.find("no func for $C0C0"), std::string::npos);
    std::string log = log_text();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 12);
}

TEST_F(Policies, RingKeepsTheSixteenNewest) {
    testing::internal::CaptureStdout();
    // Misses 17 and 18 wrap around and overwrite slots 0 and 1, so slot 0 holds $D010 and the
    // head, the next slot to write, is 2. The count stops at the ring's size.
    for (int i = 0; i < 18; ++i) nes_log_dispatch_miss(static_cast<uint16_t>(0xD000 + i));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_miss_ring_count, 16);
    EXPECT_EQ(g_miss_ring_head, 2);
    EXPECT_EQ(g_miss_ring[0].address, 0xD010);
}

TEST_F(Policies, TrapPrintsOnceAndContinues) {
    g_dispatch_miss_policy = 2;
    testing::internal::CaptureStdout();
    nes_log_dispatch_miss(0xC400);
    // This miss comes while the pause flag from the first is still set, and adds no second TRAP
    // line.
    nes_log_dispatch_miss(0xC500);
    std::string out = testing::internal::GetCapturedStdout();
    const std::string trap =
        "[debug_server] TRAP: dispatch miss at $C400 (bank=0, class=ZERO_FILLED, ctx=$0000) — "
        "pause set; resume via TCP `continue`\n";
    EXPECT_NE(out.find(trap), std::string::npos) << out;
    EXPECT_EQ(out.find("TRAP: dispatch miss at $C500"), std::string::npos);
    EXPECT_EQ(g_debug_pause_flag, 1);
}

TEST_F(Policies, FatalMissExitsWithStatusOne) {
    g_dispatch_miss_policy = 1;
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run and the
    // child's changes to the globals are not seen here. The pattern is a regular expression
    // matched against stderr, hence the escaped $, brackets and dots.
    EXPECT_EXIT(nes_log_dispatch_miss(0xC600), testing::ExitedWithCode(1),
                "\\[runtime\\] FATAL: dispatch miss at \\$C600 \\(bank=0, class=ZERO_FILLED, "
                "ctx=\\$0000, frame=0\\)\\. Policy=fatal\\.");
}

TEST_F(Policies, BrkLinesAndPolicies) {
    testing::internal::CaptureStdout();
    nes_brk_executed(0x8123);
    // The repeat at the same address raises g_brk_count but prints nothing, which is why the whole
    // output must equal a single line.
    nes_brk_executed(0x8123);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "[BRK] executed at $8123 bank=0 (frame 0) — BRK is silently skipped under DIAG; "
              "consider real implementation if this site matters.\n");
    EXPECT_EQ(g_brk_count, 2u);
    g_brk_policy = 2;
    testing::internal::CaptureStdout();
    nes_brk_executed(0x8124);
    out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[debug_server] TRAP: BRK at $8124 (bank=0) — pause set"), std::string::npos);
    g_brk_policy = 1;
    EXPECT_EXIT(nes_brk_executed(0x8125), testing::ExitedWithCode(1),
                "\\[runtime\\] FATAL: BRK at \\$8125 \\(bank=0, frame=0\\)\\. Policy=fatal\\.");
}

TEST_F(Policies, InlineMissFatal) {
    g_dispatch_miss_policy = 1;
    // For an inline miss ctx carries the table index, so index 5 shows up as $0005.
    EXPECT_EXIT(nes_log_inline_miss(0xC700, 5), testing::ExitedWithCode(1),
                "FATAL: inline_dispatch miss at \\$C700 \\(bank=0, class=INLINE, ctx=\\$0005");
}

// The silent-miss rule and the trap's pause are the program's, registered at start: without
// them every miss is logged and a trap sets no pause; with them a miss below $8000 is silent.
TEST_F(Policies, SilentMissesAndTheTrapPauseComeFromTheRegisteredHooks) {
    // TrapPrintsOnceAndContinues sees the pause flag set without installing a hook itself, so both
    // hooks have to be taken out before their absence can be tested.
    runtime_set_dispatch_override(nullptr);
    runtime_set_pause_request(nullptr);
    g_dispatch_miss_policy = 2;
    testing::internal::CaptureStdout();
    nes_log_dispatch_miss(0x1234);
    const std::string bare = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_miss_unique_count, 1);
    EXPECT_EQ(g_debug_pause_flag, 0);
    EXPECT_NE(bare.find("$1234"), std::string::npos) << bare;

    host_install_hooks();
    // Forgets the $1234 recorded above. Otherwise the unique count would already be 1, and the
    // silence could come from the address being a repeat.
    runtime_reset_miss_state();
    testing::internal::CaptureStdout();
    nes_log_dispatch_miss(0x1234);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // A silenced miss takes no place in the unique table and triggers no trap, although the trap
    // policy is still in force.
    EXPECT_EQ(g_miss_unique_count, 0);
    EXPECT_EQ(g_debug_pause_flag, 0);
    testing::internal::CaptureStdout();
    nes_log_dispatch_miss(0xC400);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_debug_pause_flag, 1);
}
