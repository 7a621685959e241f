// The game's own debug commands, asked through the debug server over a loopback socket:
// exact reply lines, the list replies spread over several lines, and the built-in names
// these commands take over.
#include "host/game_debug.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/game_hooks.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/host/process_util.h"
#include "tests/support/harness.h"
#include "tests/tools/loopback_client.h"

using nlohmann::json;

namespace {

// Gives each test a fresh Machine and a connected client. Tests set the emulator's globals
// directly, send a command and compare the reply. Those globals outlive the fixture, so a test
// that changes one the set-up does not restore has to put it back itself.
class GameDebugTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client_.start()); }
    void TearDown() override {
        client_.stop();
        // Some tests toggle this flag, and a value left at 1 would carry over to the next test in
        // the same process.
        g_disable_render_irq = 0;
    }

    // A one-line reply: exactly one line arrives (an empty line after it would be a second).
    json one(const std::string& request) {
        auto got = client_.lines(request, 1);
        // A null value makes the caller's comparison fail, where reading got[0] from an empty
        // result would be out of bounds.
        if (got.size() != 1) return json();
        return LoopbackClient::parse(got[0]);
    }

    // A list reply of `entries` entries: header, entries and commas on lines of their own,
    // then "]}", and nothing after it. Checks the shape and returns the lines joined and parsed.
    json list(const std::string& request, size_t entries, std::vector<std::string>* raw = nullptr) {
        // Header, entries, the commas between them and the closing line: two entries take 1 + 3 +
        // 1 = 5 lines, an empty list takes 2.
        const size_t want = 1 + (entries ? 2 * entries - 1 : 0) + 1;
        auto got = client_.lines(request, want);
        if (got.size() != want) return json();
        for (size_t i = 0; i + 1 < entries; ++i) EXPECT_EQ(got[2 + 2 * i], ",") << request;
        EXPECT_EQ(got[want - 1], "]}") << request;
        std::string joined;
        for (const auto& l : got) joined += l;
        if (raw) *raw = got;
        return LoopbackClient::parse(joined);
    }

    // Declared before the client, so the machine is built first and destroyed last.
    Machine machine_;
    LoopbackClient client_;
};

TEST_F(GameDebugTest, BrvStateReportsTheGameVariables) {
    const uint16_t addrs[] = {0x31, 0x46, 0x22, 0xA0, 0xAE, 0xF4, 0xF5, 0xFF, 0xFE, 0xF6};
    // Ten different values in the order of the reply's fields, so two swapped addresses would
    // show: 0xF4 is at index 5 and must come back as prg_r6 15.
    for (int i = 0; i < 10; ++i) g_ram[addrs[i]] = static_cast<uint8_t>(10 + i);
    g_frame_count = 777;
    auto got = client_.lines(R"({"cmd":"brv_state","id":31})", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0],
              R"({"id":31,"game_mode":10,"sub_mode":11,"stage":12,"weapon":13,"lives":14,"prg_r6":15,)"
              R"("prg_r7":16,"nmi_enable":17,"ppumask_shadow":18,"bank_switching":19,"frame":777})");
}

TEST_F(GameDebugTest, DispatchMissLast) {
    // Fills in the record of a miss by hand, so the reply's formatting is tested without running
    // into a real one.
    g_miss_count_any = 3;
    g_miss_last_addr = 0x8123;
    g_miss_last_bank = 5;
    g_miss_last_frame = 99;
    std::strcpy(g_miss_last_caller, "func_C8D0");
    std::strcpy(g_miss_last_stack2, "say \"hi\"");  // escaped in the reply
    g_miss_last_sp = 0xF0;
    for (int i = 0; i < 16; ++i) g_miss_last_stack_bytes[i] = static_cast<uint8_t>(0xA0 + i);
    json j = one("dispatch_miss_last");
    // The reply is already held in j, so the planted miss can be cleared before the comparison.
    runtime_reset_miss_state();
    EXPECT_EQ(j, json({{"id", 0},
                       {"count", 3},
                       {"addr", "$8123"},
                       {"bank", 5},
                       {"frame", 99},
                       {"caller", "func_C8D0"},
                       {"caller_parent", "say \"hi\""},
                       {"sp", "$F0"},
                       {"stack", "A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF"}}));
}

TEST_F(GameDebugTest, SchedulerViews) {
    // The 6502 stack pointer names the next free byte, so the bytes in use begin one above it:
    // with S at $FD these are $01FE and $01FF.
    g_cpu.S = 0xFD;
    g_ram[0x1FE] = 0x12;
    g_ram[0x1FF] = 0xAB;
    // Four bytes per channel from $80 on: state, timer, b82 and b83. Channel 1 therefore reads $84
    // to $87 and reports 4, 5, $06 and $07.
    for (int i = 0; i < 16; ++i) g_ram[0x80 + i] = static_cast<uint8_t>(i);
    g_ram[0x82] = 0xFC;  // channel 0's saved S: three bytes above it
    g_ram[0x1FD] = 0x07;
    g_frame_count = 12;

    auto state = client_.lines(R"({"cmd":"sched_state","id":2})", 1);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0],
              R"({"id":2,"frame":12,"sp":"$FD","channels":[{"ch":0,"state":0,"timer":1,"b82":"$FC","b83":"$03"},)"
              R"({"ch":1,"state":4,"timer":5,"b82":"$06","b83":"$07"},{"ch":2,"state":8,"timer":9,"b82":"$0A",)"
              R"("b83":"$0B"},{"ch":3,"state":12,"timer":13,"b82":"$0E","b83":"$0F"}]})");

    EXPECT_EQ(one(R"({"cmd":"sched_stack","id":2})"), json::parse(R"({"id":2,"sp":"$FD","stack":["$12","$AB"]})"));
    // At $FF nothing lies above the pointer within the stack page, so the list is empty.
    g_cpu.S = 0xFF;
    EXPECT_EQ(client_.lines("sched_stack", 1).at(0), R"({"id":0,"sp":"$FF","stack":[]})");
    // 63 bytes lie above $C0, but the reply stops after 32.
    g_cpu.S = 0xC0;  // 32 bytes, $01C1-$01E0
    json deep = one("sched_stack");
    ASSERT_EQ(deep["stack"].size(), 32u);
    char first[8], last[8];
    // The test did not set these bytes, so the expected text is made from what RAM holds now.
    std::snprintf(first, sizeof first, "$%02X", g_ram[0x1C1]);
    std::snprintf(last, sizeof last, "$%02X", g_ram[0x1E0]);
    EXPECT_EQ(deep["stack"][0], first);
    EXPECT_EQ(deep["stack"][31], last);

    json co = one(R"({"cmd":"coroutine_info","id":4})");
    EXPECT_EQ(co["ch0_state"], 0);
    EXPECT_EQ(co["ch0_timer"], 1);
    EXPECT_EQ(co["ch0_sp"], "$FC");
    EXPECT_EQ(co["ch0_b83"], "$03");
    // This field starts from channel 0's saved pointer $FC, not from the CPU's S, which is $C0 by
    // now. It therefore covers $01FD to $01FF.
    EXPECT_EQ(co["stack_from_sp"], "07 12 AB");
    EXPECT_EQ(co["active"], coroutine_is_active());
    // These values depend on what the coroutine runtime has done so far, so their presence is
    // checked and not their contents.
    for (const char* k : {"ch0_fiber", "ch1_fiber", "ch2_fiber", "ch3_fiber", "yields", "resumes", "starts",
                          "last_yield_sp", "last_resume_sp"})
        EXPECT_TRUE(co.contains(k)) << k;
    g_ram[0x82] = 0xFF;
    EXPECT_EQ(one("coroutine_info")["stack_from_sp"], "");
}

int g_task_runs = 0;
// Counts its run and yields once, which gives the trace one YIELD to follow the START.
void yielding_task() {
    ENTER_ROUTINE();
    g_task_runs += 1;
    coroutine_yield();
}

// The scheduler's trace ring cannot be cleared, so the task runs in a forked child (which
// shares the server and the client socket) and the ring of this process stays empty.
void sched_trace_in_child(LoopbackClient& client) {
    // Events already in the ring are inherited through the fork, so the expected count starts from
    // them.
    int before = 0;
    coroutine_get_sched_trace(&before, nullptr);
    coroutine_scheduler_setjmp();
    ScopedRoutine task(0xC8E0, kFixedBank, yielding_task, "yielding_task");
    g_frame_count = 41;
    g_cpu.S = 0xB0;
    coroutine_start(2, 0xC8E0);  // START, then the task's YIELD
    // The reply lists at most 64 events, so two more raise the count only until that limit.
    const int count = before + 2 < 64 ? before + 2 : 64;
    // The same line count as in list(), for a list that has at least the two new entries. With
    // before at 0 that is 5 lines: header, START, comma, YIELD and the closing line.
    const size_t want = 1 + 2 * static_cast<size_t>(count) - 1 + 1;
    auto got = client.lines(R"({"cmd":"sched_trace","id":6})", want);
    bool ok = g_task_runs == 1 && got.size() == want;
    // The size is checked first because the indexes count back from want; want - 4 is the second
    // newest entry and want - 2 the newest.
    if (ok) {
        ok = got[0] == R"({"id":6,"count":)" + std::to_string(count) + R"(,"current_ch":)" +
                           std::to_string(coroutine_get_current_channel()) + R"(,"entries":[)" &&
             got[want - 4] == R"({"f":41,"evt":"START","ch":2,"addr":"$C8E0","sp":"$B0"})" &&
             got[want - 3] == "," && got[want - 1] == "]}";
        // Only the event, channel and frame of the YIELD are compared, so this entry is parsed
        // instead of matched as text.
        json y = LoopbackClient::parse(got[want - 2]);
        ok = ok && y.value("evt", "") == "YIELD" && y.value("ch", -1) == 2 && y.value("f", 0) == 41;
    }
    // The lines go to stderr, which gtest captures from the child and shows when the exit code is
    // wrong.
    if (!ok)
        for (const auto& l : got) std::fprintf(stderr, "line: %s\n", l.c_str());
    // Ends the child at once, without destructors or exit handlers, so the fixture and gtest state
    // copied by the fork are not torn down a second time.
    std::_Exit(ok ? 0 : 1);
}

TEST_F(GameDebugTest, SchedTraceListsEventsOldestFirst) {
    int count = 0;
    coroutine_get_sched_trace(&count, nullptr);
    std::vector<std::string> raw;
    // The parent's ring may hold no event, so the count is asked for first and list() checks the
    // shape for that number.
    json j = list(R"({"cmd":"sched_trace","id":6})", static_cast<size_t>(count), &raw);
    EXPECT_EQ(raw[0], R"({"id":6,"count":)" + std::to_string(count) + R"(,"current_ch":)" +
                          std::to_string(coroutine_get_current_channel()) + R"(,"entries":[)");
    EXPECT_EQ(j["entries"].size(), static_cast<size_t>(count));

    // The fast style runs the statement directly in the forked child. The threadsafe style would
    // start the test program anew, without the connection this child is meant to share.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(sched_trace_in_child(client_), testing::ExitedWithCode(0), "");
}

TEST_F(GameDebugTest, MirrorDebugAndA000Trace) {
    std::vector<std::string> raw;
    // Asked before the first write, this covers the empty list: a header and a closing line with
    // nothing between them.
    json empty = list(R"({"cmd":"a000_trace","id":5})", 0, &raw);
    EXPECT_EQ(raw[0], R"({"id":5,"count":0,"entries":[)");
    EXPECT_EQ(empty["entries"], json::array());

    g_frame_count = 8;
    // The name on top of this stack is what the trace reports as the writer. It contains quotes to
    // show that they are escaped, and the write after the pop has no name left and reports
    // "(none)".
    trelk_stack_push("func_\"odd\"");
    mapper_write(0xA000, 1);
    trelk_stack_pop();
    g_frame_count = 9;
    mapper_write(0xA000, 0);
    // The summary reflects the newest write alone: value 0 in frame 9, which leaves the mirroring
    // at 2.
    EXPECT_EQ(one(R"({"cmd":"mirror_debug","id":5})"),
              json({{"id", 5}, {"a000_writes", 2}, {"last_val", 0}, {"last_frame", 9}, {"current_mirror", 2}}));
    json j = list("a000_trace", 2, &raw);
    EXPECT_EQ(raw[1], R"({"f":8,"v":1,"fn":"func_\"odd\""})");
    EXPECT_EQ(j["entries"][1], json({{"f", 9}, {"v", 0}, {"fn", "(none)"}}));
}

TEST_F(GameDebugTest, BailTraceAfterTheRingWrapped) {
    static const char* const names[2] = {"func_A", nullptr};
    for (int i = 0; i < 32; ++i) {
        // Slots 0 to 7 were overwritten in the second round and hold events 32 to 39, while slots
        // 8 to 31 still hold events 8 to 31.
        const int event = i < 8 ? 32 + i : i;  // the slot's newest event number
        g_bail_trace[i] = BailTraceEntry{static_cast<uint64_t>(event), static_cast<uint16_t>(0xC000 + event), 0xF0,
                                         0xEE, 2, names[0], names[1]};
    }
    g_bail_trace_count = 32;
    g_bail_trace_idx = 8;  // 40 events: the next one overwrites slot 8, the oldest
    json j = list(R"({"cmd":"bail_trace","id":1})", 32);
    // The ring is global, so it is emptied again once the reply has been read.
    g_bail_trace_count = g_bail_trace_idx = 0;
    EXPECT_EQ(j["count"], 32);
    // The listing has to start at the write index and wrap: event 8 from slot 8 comes first, event
    // 39 from slot 7 last. The null name is shown as "?".
    EXPECT_EQ(j["entries"][0], json({{"f", 8},
                                     {"pc", "$C008"},
                                     {"exp_sp", "$F0"},
                                     {"act_sp", "$EE"},
                                     {"stk_top", 2},
                                     {"fn0", "func_A"},
                                     {"fn1", "?"}}));
    EXPECT_EQ(j["entries"][31]["f"], 39);
}

TEST_F(GameDebugTest, ScrollModelViews) {
    g_frame_count = 3;
    // Two writes to the same register: the PPU's latch sends the first to X and the second to Y.
    // 0x7D is 125 = 15 * 8 + 5, and 0x5E is 94 = 11 * 8 + 6.
    ppu_write_reg(0x2005, 0x7D);  // X: coarse 15, fine 5
    ppu_write_reg(0x2005, 0x5E);  // Y: coarse 11, fine 6
    // Set directly, because on the PPU a write to $2006 goes through the same latch and t register
    // as the scroll writes and would disturb the values checked below.
    g_ppuaddr = 0x2345;
    json t = one(R"({"cmd":"ppu_t_state","id":7})");
    const uint16_t tv = runtime_get_ppu_t();
    EXPECT_EQ(t["t"], [&] {
        char s[8];
        std::snprintf(s, sizeof s, "0x%04X", tv);
        return std::string(s);
    }());
    EXPECT_EQ(t["fine_x"], 5);
    EXPECT_EQ(t["coarseX"], 15);
    EXPECT_EQ(t["coarseY"], 11);
    EXPECT_EQ(t["fineY"], 6);
    // Bits 10 and 11 of t select the nametable.
    EXPECT_EQ(t["nt_sel"], (tv >> 10) & 3);
    // The full scroll position is put together again from its coarse and fine parts and must equal
    // the byte written.
    EXPECT_EQ(t["eff_scroll_x"], 0x7D);
    EXPECT_EQ(t["eff_scroll_y"], 0x5E);
    EXPECT_EQ(t["ppuaddr"], "0x2345");
    EXPECT_EQ(t["g_scroll_x"], g_ppuscroll_x);
    EXPECT_EQ(t["g_scroll_y"], g_ppuscroll_y);

    std::vector<std::string> raw;
    // Each scroll write is an entry of its own, so the pair gives two; raw[2] is the comma between
    // them.
    json s = list(R"({"cmd":"scroll_trace","id":7})", 2, &raw);
    EXPECT_EQ(raw[1], R"({"f":3,"v":125,"xy":"X"})");
    EXPECT_EQ(raw[3], R"({"f":3,"v":94,"xy":"Y"})");
    EXPECT_EQ(s["count"], 2);

    // Eight different numbers, so a field taken from the wrong record or position would show. The
    // t values also check that hex is padded to four digits.
    g_last_sync = ScrollSyncRecord{1, 2, 0x0403, 5};
    g_frame_start_scroll = ScrollSyncRecord{6, 7, 0x0C08, 9};
    EXPECT_EQ(one("last_sync"), json({{"id", 0},
                                      {"last_sync_x", 1},
                                      {"last_sync_y", 2},
                                      {"last_sync_t", "0x0403"},
                                      {"last_sync_f", 5},
                                      {"frame_start_x", 6},
                                      {"frame_start_y", 7},
                                      {"frame_start_t", "0x0C08"},
                                      {"frame_start_f", 9}}));
}

TEST_F(GameDebugTest, RasterInterruptCommands) {
    g_frame_count = 14;
    json empty = list("irq_scanlines", 0);
    EXPECT_EQ(empty["count"], 0);
    // The entries of this list are bare numbers, not objects, and come in the order they were
    // recorded.
    runtime_record_irq_scanline(31);
    runtime_record_irq_scanline(120);
    std::vector<std::string> raw;
    json j = list(R"({"cmd":"irq_scanlines","id":3})", 2, &raw);
    EXPECT_EQ(raw[0], R"({"id":3,"frame":14,"count":2,"scanlines":[)");
    EXPECT_EQ(raw[1], "31");
    EXPECT_EQ(j["scanlines"], json({31, 120}));

    g_cpu.I = 1;
    // The second argument is the vblank depth the reply must show; it goes back to 0 as soon as
    // the reply has been checked.
    runtime_set_vblank_state(0, 2);
    EXPECT_EQ(one("irq_state"),
              json({{"id", 0}, {"I_flag", 1}, {"disable_render_irq", 0}, {"vblank_depth", 2}, {"frame", 14}}));
    runtime_set_vblank_state(0, 0);
    // The command flips the flag and answers with the new value, so calling it twice restores the
    // start state.
    EXPECT_EQ(one(R"({"cmd":"disable_render_irq","id":2})"), json({{"id", 2}, {"disabled", 1}}));
    EXPECT_EQ(g_disable_render_irq, 1);
    EXPECT_EQ(one("irq_state")["disable_render_irq"], 1);
    EXPECT_EQ(one("disable_render_irq")["disabled"], 0);  // a second toggle turns them back on
    EXPECT_EQ(g_disable_render_irq, 0);
}

TEST_F(GameDebugTest, ChrTraceAndMapperState) {
    // Setting up the machine may have traced bank changes already, so the test looks for growth
    // and not for a fixed count.
    int before = 0;
    mapper_get_chr_trace(&before, nullptr);
    g_frame_count = 21;
    // On the MMC3 the write to $8000 selects a register and the write to $8001 fills it, so the
    // order matters: here R0 becomes 0x10.
    nes_write(0x8000, 0x00);
    nes_write(0x8001, 0x10);  // R0: a CHR bank change
    int count = 0;
    mapper_get_chr_trace(&count, nullptr);
    // Fatal on failure, because the index count - 1 below needs at least one entry.
    ASSERT_GT(count, before);
    json j = list(R"({"cmd":"chr_trace","id":9})", static_cast<size_t>(count));
    EXPECT_EQ(j["count"], count);
    const json& newest = j["entries"][count - 1];
    EXPECT_EQ(newest["f"], 21);
    EXPECT_EQ(newest["r"][0], 0x10);
    EXPECT_EQ(newest["bs"], 0);
    EXPECT_EQ(newest["fn"], "(none)");

    // The two PRG banks have to come back as the last two of the eight registers; the first still
    // holds the 0x10 written above.
    machine_.map_prg(3, 6);
    MapperState m{};
    mapper_get_state(&m);
    json ms = one(R"({"cmd":"mapper_state","id":13})");
    EXPECT_EQ(ms["id"], 13);
    EXPECT_EQ(ms["ok"], true);
    EXPECT_EQ(ms["bank"], g_current_bank);
    EXPECT_EQ(ms["type"], 4);
    EXPECT_EQ(ms["mirror"], static_cast<int>(m.mirroring));
    EXPECT_EQ(ms["mmc3_bank_sel"], m.mmc3_bank_select);
    EXPECT_EQ(ms["mmc3_regs"], json({0x10, m.mmc3_regs[1], m.mmc3_regs[2], m.mmc3_regs[3], m.mmc3_regs[4],
                                     m.mmc3_regs[5], 3, 6}));
    for (const char* k : {"mmc3_irq_latch", "mmc3_irq_counter", "mmc3_irq_reload", "mmc3_irq_enabled"})
        EXPECT_TRUE(ms.contains(k)) << k;
    // The seven keys compared above and the four interrupt keys make eleven, so an extra key in
    // the reply would fail here.
    EXPECT_EQ(ms.size(), 11u);
}

// Every test process runs in a scratch working directory of its own, so the screenshot
// directory C:/temp/ can be made here.
TEST_F(GameDebugTest, ScreenshotWritesTheNamedFileUnderTheScreenshotDirectory) {
    std::filesystem::create_directories("C:/temp/sub");
    g_frame_count = 66;
    // This request has a blank after the colon of "path" and the next test's has none, so both
    // spellings are covered.
    EXPECT_EQ(one(R"({"cmd":"screenshot","id":4,"path": "shot.png"})"),
              json({{"id", 4}, {"ok", true}, {"path", "C:/temp/shot.png"}, {"frame", 66}}));
    EXPECT_TRUE(std::filesystem::exists("C:/temp/shot.png"));
    EXPECT_GT(std::filesystem::file_size("C:/temp/shot.png"), 0u);

    // A folder in the name is kept, and it has to exist already, which is why it was made above.
    json sub = one(R"({"cmd":"screenshot","id":4,"path": "sub/rel.png"})");
    EXPECT_EQ(sub["path"], "C:/temp/sub/rel.png");
    EXPECT_TRUE(std::filesystem::exists("C:/temp/sub/rel.png"));

    // Without a path key the default name in the same directory.
    EXPECT_EQ(one("screenshot"), json({{"id", 0}, {"ok", true}, {"path", "C:/temp/dbg_shot.png"}, {"frame", 66}}));
    EXPECT_TRUE(std::filesystem::exists("C:/temp/dbg_shot.png"));
    // C: is an ordinary folder in the working directory here. Removing it lets a later test in
    // this process start without the screenshot directory.
    std::filesystem::remove_all("C:");
}

TEST_F(GameDebugTest, ScreenshotThatCannotBeWrittenAnswersAnError) {
    // No folder named missing exists, so the name itself is accepted and the failure comes from
    // the write. The error names the full path that was tried.
    EXPECT_EQ(client_.request(R"({"cmd":"screenshot","id":5,"path":"missing/x.png"})"),
              json({{"id", 5}, {"ok", false}, {"error", "cannot write screenshot to C:/temp/missing/x.png"}}));
    // Without a path key the default name is used (its directory does not exist here).
    if (!std::filesystem::exists("C:/temp")) {
        EXPECT_EQ(client_.request("screenshot"),
                  json({{"id", 0}, {"ok", false}, {"error", "cannot write screenshot to C:/temp/dbg_shot.png"}}));
    }
}

// Any local process can talk to the debug port: absolute names, ".." segments, drive forms
// and backslashes are refused and nothing is written.
TEST_F(GameDebugTest, ScreenshotRefusesPathsOutsideTheScreenshotDirectory) {
    std::filesystem::create_directories("C:/temp/inner");
    ScratchDir elsewhere("gdshot_out");
    const std::string victim = (elsewhere / "victim.png").string();
    write_text(victim, "keep");
    // Some of these would still resolve inside the directory, such as C:/temp/x.png and inner/..,
    // and are refused for their form alone.
    const std::string refused[] = {victim,       "/tmp/x.png",   "../x.png",     "../../victim.png",
                                   "inner/../../x.png", "..",    "inner/..",     "C:/temp/x.png",
                                   "C:x.png",    "D:\\x.png",    "inner\\x.png", ""};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        // Built with dump() so that the backslashes are escaped and reach the server as part of
        // the name.
        json reply = client_.request(json({{"cmd", "screenshot"}, {"id", 9}, {"path", name}}).dump());
        EXPECT_EQ(reply, json({{"id", 9}, {"ok", false}, {"error", kDebugShotPathError}}));
    }
    EXPECT_EQ(read_text(victim), "keep");
    // Places where a followed name could have landed: ../x.png, taken from C:/temp, would be
    // C:/x.png.
    EXPECT_FALSE(std::filesystem::exists("x.png"));
    EXPECT_FALSE(std::filesystem::exists("C:/x.png"));
    EXPECT_TRUE(std::filesystem::is_empty("C:/temp/inner"));
    std::filesystem::remove_all("C:");
}

// Every command's reply, read line by line as a client that takes one JSON value per line
// would: no line is empty, and each one-line reply is one JSON value on one line.
TEST_F(GameDebugTest, NoReplyLineIsEmpty) {
    std::filesystem::create_directories("C:/temp");
    struct Case {
        const char* request;
        bool one_line;
    };
    // The flag separates commands that answer with one line from lists, whose last line has to be
    // "]}".
    const Case cases[] = {
        {"dispatch_miss_last", true}, {"brv_state", true},   {"sched_state", true},   {"sched_stack", true},
        {"coroutine_info", true},     {"mirror_debug", true}, {"ppu_t_state", true},   {"last_sync", true},
        {"disable_render_irq", true}, {"irq_state", true},    {"mapper_state", true},  {"screenshot", true},
        {"a000_trace", false},        {"bail_trace", false},  {"irq_scanlines", false}, {"scroll_trace", false},
        {"chr_trace", false},         {"sched_trace", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // The ping marks the end: its answer comes after the whole reply, so an extra or empty
        // line is seen without waiting for a timeout.
        client_.send_text(std::string(c.request) + "\nping\n");
        // The reply, then the ping's answer: everything in between belongs to the reply.
        std::vector<std::string> got;
        for (int i = 0; i < 500; ++i) {
            // The test itself drives the server, so no reply appears without this call. With 500
            // rounds and a millisecond's sleep in each, a missing answer ends the wait after about
            // half a second or a little more.
            debug_server_poll();
            for (std::string& l : client_.take_lines()) got.push_back(std::move(l));
            // Matches the start of the ping's answer alone, since the frame number after it
            // varies.
            if (!got.empty() && got.back().rfind(R"({"id":0,"ok":true,"frame":)", 0) == 0) break;
            usleep(1000);
        }
        ASSERT_GE(got.size(), 2u);
        // Drops the ping's answer, so what remains is the reply under test.
        got.pop_back();
        for (const std::string& l : got) EXPECT_FALSE(l.empty());
        if (c.one_line) {
            EXPECT_EQ(got.size(), 1u);
            LoopbackClient::parse(got[0]);
        } else {
            EXPECT_EQ(got.back(), "]}");
        }
    }
    // The loop sent the toggle once and so left the flag at 1.
    g_disable_render_irq = 0;
    std::filesystem::remove_all("C:");
}

TEST_F(GameDebugTest, OnlyTheGamesNamesAreTaken) {
    // A result of 0 means the name was not taken. Upper case and a longer name with the same
    // beginning both count as different names.
    EXPECT_EQ(game_handle_debug_cmd("ping", 1, "ping"), 0);
    EXPECT_EQ(game_handle_debug_cmd("Brv_state", 1, "Brv_state"), 0);
    EXPECT_EQ(game_handle_debug_cmd("brv_state_x", 1, "brv_state_x"), 0);
    // Built-ins still answer through the server.
    EXPECT_EQ(client_.request(R"({"cmd":"ping","id":2})")["ok"], true);
    // With no client connected a game command still has its effect.
    client_.stop();
    // The result 1 says the command was handled, and the flag below shows its effect although
    // nobody receives the reply.
    EXPECT_EQ(game_handle_debug_cmd("disable_render_irq", 1, ""), 1);
    EXPECT_EQ(g_disable_render_irq, 1);
}

// A screenshot never writes through a link: a link at the name is replaced by the picture
// (what it points to is left alone), a linked folder leading out of C:/temp/ is refused, and
// only .png names are taken, so the quick save and the traces there cannot be replaced.
TEST_F(GameDebugTest, ScreenshotNeverWritesThroughLinksNorOverOtherFiles) {
    namespace fs = std::filesystem;
    fs::create_directories("C:/temp");
    ScratchDir elsewhere("gdshot_links");
    const fs::path victim = elsewhere / "victim.png";
    write_text(victim, "keep");
    fs::create_symlink(victim, "C:/temp/link.png");
    fs::create_directories(elsewhere / "d");
    // This link stands for a folder on the way to the file, where the one above stands at the
    // file's own name; the two have different outcomes.
    fs::create_symlink(elsewhere / "d", "C:/temp/sub");
    write_text("C:/temp/quicksave.sav", "state");

    json j = one(R"({"cmd":"screenshot","id":3,"path":"link.png"})");
    EXPECT_EQ(j["ok"], true) << j.dump();
    EXPECT_EQ(read_text(victim), "keep");
    // The link has become a regular file holding the picture, while the file it pointed to still
    // reads "keep".
    EXPECT_FALSE(fs::is_symlink("C:/temp/link.png"));
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so the check skips the
    // first byte.
    EXPECT_EQ(read_text("C:/temp/link.png").substr(1, 3), "PNG");

    // The name is well formed, so the answer is the write error and not the path error.
    EXPECT_EQ(client_.request(R"({"cmd":"screenshot","id":4,"path":"sub/x.png"})"),
              json({{"id", 4}, {"ok", false}, {"error", "cannot write screenshot to C:/temp/sub/x.png"}}));
    EXPECT_TRUE(fs::is_empty(elsewhere / "d"));

    // The ending of the whole name decides: x.png.sav has .png in the middle, png lacks the dot,
    // and .png/x has it in the folder part.
    for (const char* name : {"quicksave.sav", "ppu_trace.csv", "x.png.sav", "png", ".png/x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(client_.request(json({{"cmd", "screenshot"}, {"id", 5}, {"path", name}}).dump()),
                  json({{"id", 5}, {"ok", false}, {"error", kDebugShotPathError}}));
    }
    EXPECT_EQ(read_text("C:/temp/quicksave.sav"), "state");
    // The picture, the link to the folder and the quick save: no temporary file is left.
    EXPECT_EQ(std::distance(fs::directory_iterator("C:/temp"), fs::directory_iterator{}), 3);
    // remove_all deletes a symbolic link itself and does not follow it, so the folder outside
    // stays.
    fs::remove_all("C:");
}

// A name of up to 255 characters is written as given; a longer one is refused, never cut.
TEST_F(GameDebugTest, ScreenshotNamesOver255CharactersAreRefused) {
    namespace fs = std::filesystem;
    fs::create_directories("C:/temp");
    // 251 letters and the four of ".png" make exactly 255; the next name has 256 and is one too
    // long.
    const std::string fits = std::string(251, 'a') + ".png";
    const std::string too_long = std::string(252, 'b') + ".png";
    g_frame_count = 7;
    EXPECT_EQ(one(json({{"cmd", "screenshot"}, {"id", 1}, {"path", fits}}).dump()),
              json({{"id", 1}, {"ok", true}, {"path", "C:/temp/" + fits}, {"frame", 7}}));
    // 255 bytes is also the longest file name the usual Linux file systems take, so a temporary
    // file named after this one with a suffix added could not be created.
    EXPECT_TRUE(fs::exists("C:/temp/" + fits));
    EXPECT_EQ(client_.request(json({{"cmd", "screenshot"}, {"id", 2}, {"path", too_long}}).dump()),
              json({{"id", 2}, {"ok", false}, {"error", "screenshot path longer than 255 characters"}}));
    // One file means that the refused name was not written in a shortened form either.
    EXPECT_EQ(std::distance(fs::directory_iterator("C:/temp"), fs::directory_iterator{}), 1);
    fs::remove_all("C:");
}

}  // namespace
