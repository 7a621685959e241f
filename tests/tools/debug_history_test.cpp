// Debug commands over the frame history, through a real loopback socket: the span, single
// records, runs of records within and across the ring's wrap, verify results, differences,
// bytes of a recorded frame, and the rewind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/shadow_stack.h"
#include "runtime/written.h"
#include "tests/support/harness.h"
#include "tests/tools/loopback_client.h"
#include "tools/debug_server.h"
#include "tools/frame_history.h"

using nlohmann::json;

namespace {

// Two lower-case digits per byte, high nibble first, so 0x05 gives "05" and n bytes give 2n
// characters. The replies use this form for their byte runs, while single values such as "0x1E"
// are upper-case, so the two are not interchangeable in expectations.
std::string hex_of(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

// The ring outlives each test (it is reserved once per process), so every test starts
// from a history end of 0 and with the low slots wiped back to never-written.
class DebugHistoryTest : public testing::Test {
protected:
    // The ring check must pass before the wipe, because forget() writes through the pointer. Slots
    // are frame numbers modulo 36000, so wiping 0-399 also clears what frames 36000-36399 left
    // there. Slots above 399 keep the records of earlier tests, and a test that needs one of them
    // empty has to forget it itself.
    void SetUp() override {
        ASSERT_TRUE(client_.start());
        ASSERT_NE(g_frame_history, nullptr);
        for (int f = 0; f < 400; ++f) forget(f);
        g_debug_control = {-1, 0, 0, 0};
        g_debug_pause_flag = 0;
    }
    // Frame count, control block and pause flag are process-wide globals, so they go back to idle
    // here for whatever test runs next in the same process.
    void TearDown() override {
        client_.stop();
        g_frame_count = 0;
        g_debug_control = {-1, 0, 0, 0};
        g_debug_pause_flag = 0;
    }

    // A zeroed slot does not pass for a record of frame 0: the restore and read tests expect
    // "frame record mismatch" for frame 0 after this wipe.
    static void forget(uint64_t f) { std::memset(&g_frame_history[frame_history_slot(f)], 0, sizeof(FrameSlot)); }

    // The record of a held frame, as the commands read it.
    static FrameRecord held(uint64_t f) {
        // Zeroed first, so that a failed read, which is reported without stopping the test, leaves
        // defined bytes for the comparisons that follow.
        FrameRecord r{};
        EXPECT_TRUE(frame_history_read(f, &r)) << f;
        return r;
    }

    // Records frame f with RAM, registers and buttons derived from `seed`.
    static void record(uint64_t f, int seed) {
        // debug_server_record_frame() takes no frame argument and files the record under
        // g_frame_count, so the count has to be set before that call.
        g_frame_count = f;
        // Values wrap at 256: with seed 0, address 0x20 holds 0x60, and address 0x100 holds 0x00
        // again. The same seed always refills the same bytes, so calling record() again undoes any
        // change a test has made to RAM.
        for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 3 + seed);
        // Has to follow the fill, which overwrites all 2 KB including the task channel bytes. A
        // channel byte that reads as running makes the frame one that restore_frame refuses.
        harness_tasks_wait();
        g_cpu.A = static_cast<uint8_t>(seed);
        g_cpu.X = static_cast<uint8_t>(seed + 1);
        g_cpu.Y = static_cast<uint8_t>(seed + 2);
        // Doubled modulo 256, so seed 101 gives 202. The factor keeps the scroll distinguishable
        // from A, X and Y, which hold the seed and the two values after it.
        g_ppuscroll_x = static_cast<uint8_t>(seed * 2);
        g_controller1_buttons = static_cast<uint8_t>(seed ^ 0x80);
        debug_server_record_frame();
    }

    json req(const std::string& text) { return client_.request(text); }

    // The whole object is compared, so an additional key fails as well as a wrong text. Refusals
    // that also carry "nearest" can't go through here and are checked key by key.
    static void expect_error(const json& j, int id, const std::string& text) {
        EXPECT_EQ(j, json({{"id", id}, {"ok", false}, {"error", text}})) << j.dump();
    }

    // Members are built in this order and destroyed in reverse, so the machine exists before the
    // client and outlives it.
    Machine machine_;
    LoopbackClient client_;
};

TEST_F(DebugHistoryTest, HistoryReportsTheSpanHeld) {
    EXPECT_EQ(req(R"({"cmd":"history","id":3})"),
              json({{"id", 3}, {"ok", true}, {"count", 0}, {"oldest", 0}, {"newest", 0}}));
    // Each record moves the history end to its own frame number plus one, so after frames 0-4 the
    // end, and with it the count, is 5.
    for (int f = 0; f < 5; ++f) record(static_cast<uint64_t>(f), f);
    // A bare command word is accepted as well as a JSON object; with no id to echo, the reply
    // carries 0.
    EXPECT_EQ(req("history"), json({{"id", 0}, {"ok", true}, {"count", 5}, {"oldest", 0}, {"newest", 4}}));
    // The span is worked out from the end alone: 39999 + 1 = 40000, and 40000 - 36000 = 4000 is
    // the oldest. Frames 5 to 39998 were never recorded, yet they count, so being inside the span
    // does not mean that a frame is held.
    record(39999, 1);
    EXPECT_EQ(req("history"),
              json({{"id", 0}, {"ok", true}, {"count", 40000}, {"oldest", 4000}, {"newest", 39999}}));
}

TEST_F(DebugHistoryTest, GetFrameAnswersTheWholeRecord) {
    // The fifth value is 0, yet the reply is expected to show P as 0xA5, so P is put together from
    // the separate flags after it: N 0x80, I 0x04 and C 0x01, plus bit 5, which always reads as
    // set on the 6502.
    g_cpu = {0x11, 0x22, 0x33, 0xF4, 0x00, 1, 0, 0, 1, 0, 1};
    g_ppuctrl = 0x90;
    g_ppumask = 0x1E;
    g_ppustatus = 0x80;
    g_oamaddr = 0x04;
    g_ppuscroll_x = 12;
    g_ppuscroll_y = 34;
    runtime_set_ppuaddr(0x23C5);
    runtime_set_latch_state(1);
    runtime_set_ppudata_buf(0x5A);
    g_ppuscroll_x_hud = 7;
    g_ppuscroll_y_hud = 8;
    g_ppuctrl_hud = 0x88;
    g_spr0_split_active = 1;
    g_spr0_reads_ctr_legacy = 42;
    runtime_set_vblank_state(1234, 1);
    // The two bank numbers land in MMC3 registers 6 and 7, which is where the mapper part of the
    // reply is checked for 3 and 9.
    machine_.map_prg(3, 9);
    g_controller1_buttons = 0x81;
    g_controller2_buttons = 0x02;
    runtime_set_controller_shift(0xA5, 0x5A, 1);
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 7);
    g_ram[0x31] = 0x05;  // game_mode, byte 2 of the game area
    g_frame_count = 123;
    // The name has to be on the shadow stack while the frame is recorded, since last_func is taken
    // at that moment. The pop afterwards does not alter the record, and the request is only sent
    // once the stack is balanced again.
    trelk_stack_push("func_C8D0");
    debug_server_record_frame();
    trelk_stack_pop();

    std::string line = client_.lines(R"({"cmd":"get_frame","id":9,"frame":123})", 1).at(0);
    EXPECT_LT(line.size(), 5120u);
    json j = LoopbackClient::parse(line);
    EXPECT_EQ(j["id"], 9);
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["frame"], 123);
    EXPECT_EQ(j["verify_pass"], -1);
    EXPECT_EQ(j["diff_count"], 0);
    EXPECT_EQ(j["cpu"], json({{"A", "0x11"}, {"X", "0x22"}, {"Y", "0x33"}, {"S", "0xF4"}, {"P", "0xA5"},
                              {"N", 1}, {"V", 0}, {"D", 0}, {"I", 1}, {"Z", 0}, {"C", 1}}));
    // The latch was set once, through runtime_set_latch_state(1), and both addr_latch and
    // scroll_latch report it, as $2005 and $2006 share one write toggle on the PPU.
    EXPECT_EQ(j["ppu"], json({{"ctrl", "0x90"}, {"mask", "0x1E"}, {"status", "0x80"}, {"oamaddr", "0x04"},
                              {"scroll_x", 12}, {"scroll_y", 34}, {"ppuaddr", "0x23C5"}, {"addr_latch", 1},
                              {"scroll_latch", 1}, {"data_buf", "0x5A"}, {"hud_sx", 7}, {"hud_sy", 8},
                              {"hud_ctrl", "0x88"}, {"spr0_active", 1}, {"spr0_reads", 42}}));
    EXPECT_EQ(j["timing"], json({{"ops_count", 1234}, {"vblank_depth", 1}}));
    // Comparing with the live bank is valid only because nothing between the recording and this
    // line switches banks; the same goes for g_ram in the ram_zp check.
    EXPECT_EQ(j["bank"], g_current_bank);
    MapperState m{};
    mapper_get_state(&m);
    EXPECT_EQ(j["mapper"]["type"], 4);
    EXPECT_EQ(j["mapper"]["mmc3_regs"][6], 3);
    EXPECT_EQ(j["mapper"]["mmc3_regs"][7], 9);
    EXPECT_EQ(j["mapper"]["mirror"], static_cast<int>(m.mirroring));
    // Pins the number of mapper keys, so adding or dropping one in the reply fails here even when
    // the values checked above still match.
    EXPECT_EQ(j["mapper"].size(), 14u);
    EXPECT_EQ(j["buttons1"], "0x81");
    EXPECT_EQ(j["buttons2"], "0x02");
    EXPECT_EQ(j["ctrl_shift1"], "0xA5");
    EXPECT_EQ(j["ctrl_shift2"], "0x5A");
    EXPECT_EQ(j["ctrl_strobe"], 1);
    const FrameRecord r = held(123);
    EXPECT_EQ(j["game_data"], hex_of(r.game, 16));
    // Byte 2 of the area starts at hex character 4, two characters per byte.
    EXPECT_EQ(j["game_data"].get<std::string>().substr(4, 2), "05");
    EXPECT_EQ(j["ram_zp"], hex_of(g_ram, 256));
    EXPECT_EQ(j["last_func"], "func_C8D0");
}

TEST_F(DebugHistoryTest, GetFrameRefusesFramesNotHeld) {
    // The order of these two records matters. The end follows the latest record rather than the
    // highest frame, so recording 10 second pulls it back from 36008 to 11, which puts frame 7 in
    // range while its slot still belongs to 36007.
    record(36000 + 7, 1);  // slot 7 now holds a later frame
    record(10, 2);         // history end 11: frame 7 is in range but its slot is not frame 7
    struct Case {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"cmd":"get_frame","id":1})", "missing frame"},
        {R"({"cmd":"get_frame","id":1,"frame":-4})", "missing frame"},
        {R"({"cmd":"get_frame","id":1,"frame":11})", "frame not in buffer"},
        {R"({"cmd":"get_frame","id":1,"frame":7})", "frame record mismatch"},
        {R"({"cmd":"get_frame","id":1,"frame":3})", "frame record mismatch"},  // never written
    };
    // Three refusals are told apart: a negative or absent number counts as no frame, a number at
    // or past the end is not in the buffer, and a number in range whose slot has a different owner
    // is a mismatch.
    for (const Case& c : cases) expect_error(req(c.request), 1, c.error);
    EXPECT_EQ(req(R"({"cmd":"get_frame","id":1,"frame":10})")["ok"], true);
}

TEST_F(DebugHistoryTest, FrameRangeListsHeldFramesAndMarksTheOthers) {
    // The end becomes 110, so frames 95-99 are inside the span and are unavailable only because
    // SetUp wiped their slots.
    for (int f = 100; f < 110; ++f) record(static_cast<uint64_t>(f), f);
    json j = req(R"({"cmd":"frame_range","id":4,"start":95,"end":104})");
    EXPECT_EQ(j["id"], 4);
    ASSERT_EQ(j["frames"].size(), 10u);
    for (int f = 95; f < 100; ++f)
        EXPECT_EQ(j["frames"][f - 95], json({{"frame", f}, {"available", false}})) << f;
    const FrameRecord r = held(102);
    // Entry i answers for frame start + i, held or not, so frame 102 is at 102 - 95 = 7.
    EXPECT_EQ(j["frames"][7], json({{"frame", 102},
                                    {"verify", -1},
                                    {"bank", static_cast<int>(r.current_bank)},
                                    {"btn", "0xE6"},  // 102 ^ $80
                                    {"game_data", hex_of(r.game, 16)}}));

    json ts = req(R"({"cmd":"frame_timeseries","id":5,"start":98,"end":101})");
    ASSERT_EQ(ts["ts"].size(), 4u);
    // The time series marks a frame it does not hold with null, where frame_range gives an object
    // with available false. Either way the entry keeps its place, so positions still map to frame
    // numbers.
    EXPECT_TRUE(ts["ts"][0].is_null());
    EXPECT_TRUE(ts["ts"][1].is_null());
    // Registers and buttons are plain numbers here: seed 101 gives a 101, x 102, y 103, sx 202 and
    // btn 101 ^ 0x80 = 229. Fields that record() does not set are compared with the live
    // registers, which have not changed since.
    EXPECT_EQ(ts["ts"][3], json({{"f", 101},
                                 {"v", -1},
                                 {"a", 101},
                                 {"x", 102},
                                 {"y", 103},
                                 {"ctrl", g_ppuctrl},
                                 {"mask", g_ppumask},
                                 {"sx", 202},
                                 {"sy", g_ppuscroll_y},
                                 {"bk", static_cast<int>(held(101).current_bank)},
                                 {"btn", 101 ^ 0x80},
                                 {"gd", hex_of(held(101).game, 16)}}));
}

TEST_F(DebugHistoryTest, SpanArgumentsAndLimits) {
    for (const char* cmd : {"frame_range", "frame_timeseries"}) {
        const std::string c = cmd;
        const std::string key = c == "frame_range" ? "frames" : "ts";
        expect_error(req(R"({"cmd":")" + c + R"(","id":2,"start":10})"), 2, "missing start/end");
        expect_error(req(R"({"cmd":")" + c + R"(","id":2,"start":-1,"end":4})"), 2, "missing start/end");
        // Both ends are included, so 10 to 210 is 201 frames and refused, while 10 to 209 is
        // exactly 200 and accepted. An end before the start is no error and gives an empty list.
        expect_error(req(R"({"cmd":")" + c + R"(","id":2,"start":10,"end":210})"), 2,
                     "max 200 frames per request");
        EXPECT_EQ(req(R"({"cmd":")" + c + R"(","id":2,"start":10,"end":209})")[key].size(), 200u) << c;
        EXPECT_EQ(req(R"({"cmd":")" + c + R"(","id":2,"start":10,"end":5})"),
                  json({{"id", 2}, {"ok", true}, {key, json::array()}}));
    }
}

// Records on both sides of the ring's wrap: the oldest frames fall out of range, their
// slots now hold the newer frames, and the frames across the wrap all answer.
TEST_F(DebugHistoryTest, SpansAcrossTheRingWrap) {
    // Frames 0-3 fill slots 0-3. The later run 35998-36001 then uses slots 35998, 35999, 0 and 1,
    // so frames 0 and 1 are overwritten while 2 and 3 survive as the oldest two held.
    for (int f = 0; f < 4; ++f) record(static_cast<uint64_t>(f), f);
    // SetUp wipes only the low slots, so this one is cleared by hand; the null expected for frame
    // 35997 below must not depend on what ran earlier in the process.
    forget(35997);
    for (int f = 35998; f < 36002; ++f) record(static_cast<uint64_t>(f), f & 0x7F);
    EXPECT_EQ(req("history"), json({{"id", 0}, {"ok", true}, {"count", 36002}, {"oldest", 2}, {"newest", 36001}}));

    json j = req(R"({"cmd":"frame_range","start":0,"end":3})");
    EXPECT_EQ(j["frames"][0], json({{"frame", 0}, {"available", false}}));
    EXPECT_EQ(j["frames"][1], json({{"frame", 1}, {"available", false}}));
    EXPECT_EQ(j["frames"][2]["frame"], 2);
    EXPECT_EQ(j["frames"][3]["frame"], 3);

    json ts = req(R"({"cmd":"frame_timeseries","start":35997,"end":36001})");
    ASSERT_EQ(ts["ts"].size(), 5u);
    EXPECT_TRUE(ts["ts"][0].is_null());  // never recorded
    for (int i = 1; i < 5; ++i) EXPECT_EQ(ts["ts"][i]["f"], 35997 + i);
    // Entry 3 is frame 36000, the first one past the wrap, stored in slot 0. Its A is the seed,
    // 36000 & 0x7F = 32, which shows that the new record is read and not frame 0's, whose A was 0.
    EXPECT_EQ(ts["ts"][3]["a"], 36000 & 0x7F);

    // The range is tested before the slot: slot 1 holds frame 36001, but frame 1 lies below the
    // oldest frame, 2, so the answer is "not in buffer" and not a mismatch.
    expect_error(req(R"({"cmd":"get_frame","frame":1})"), 0, "frame not in buffer");
    EXPECT_EQ(req(R"({"cmd":"get_frame","frame":36001})")["frame"], 36001);
}

TEST_F(DebugHistoryTest, LongRepliesArriveWholeAsOneLine) {
    for (int f = 0; f < 200; ++f) record(static_cast<uint64_t>(f), f);
    for (const char* cmd : {"frame_range", "frame_timeseries"}) {
        const std::string line =
            client_.lines(std::string(R"({"cmd":")") + cmd + R"(","start":0,"end":199})", 1).at(0);
        // Guards the test itself: if the entries shrank until 200 of them fitted into 16 KB, the
        // long-reply case would no longer be exercised.
        EXPECT_GT(line.size(), 16384u) << cmd;
        json j = LoopbackClient::parse(line);
        const json& list = j[std::string(cmd) == "frame_range" ? "frames" : "ts"];
        ASSERT_EQ(list.size(), 200u);
        EXPECT_EQ(list[199][std::string(cmd) == "frame_range" ? "frame" : "f"], 199);
    }
    // 256 differences in RAM alone: the largest diff reply.
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(~g_ram[i]);
    const std::string line = client_.lines(R"({"cmd":"memory_diff","frame":199})", 1).at(0);
    EXPECT_GT(line.size(), 16384u);
    json d = LoopbackClient::parse(line);
    // All 2048 bytes differ, but the list stops at 256, and total_diffs gives that capped number
    // and not the real one.
    EXPECT_EQ(d["diffs"].size(), 256u);
    EXPECT_EQ(d["total_diffs"], 256);
}

TEST_F(DebugHistoryTest, VerifyResultsFirstFailureAndOneFrameDiff) {
    record(4, 1);
    // A frame recorded without a verify result carries -1, which is not counted as a failure.
    EXPECT_EQ(req(R"({"cmd":"first_failure","id":6})"),
              json({{"id", 6}, {"ok", true}, {"frame", -1}, {"message", "no failures found"}}));
    json none = req(R"({"cmd":"frame_diff","id":6,"frame":4})");
    EXPECT_EQ(none, json({{"id", 6},
                          {"ok", true},
                          {"frame", 4},
                          {"verify_pass", -1},
                          {"diff_count", 0},
                          {"diffs", json::array()},
                          {"last_func", "(none)"}}));

    // Each word packs one difference: the address in the low 16 bits, this side's byte in bits
    // 16-23 and the other side's in bits 24-31. So 0x34120300 reads as address 0x0300, mine 0x12,
    // theirs 0x34.
    const uint32_t diffs[2] = {0x3412u << 16 | 0x0300, 0x00FFu << 16 | 0x0011};
    // The result is attached to the next frame recorded, so it has to be set before record(5).
    // Arguments are the pass flag, the difference count, the words and how many words there are;
    // the count may be larger than the number of words.
    debug_server_set_verify_result(0, 5, diffs, 2);
    record(5, 2);
    EXPECT_EQ(req(R"({"cmd":"first_failure","id":6})"), json({{"id", 6}, {"ok", true}, {"frame", 5}, {"diff_count", 5}}));
    // A negative frame_b counts as not given, so this answers with frame 5's own verify result
    // instead of comparing two frames.
    json j = req(R"({"cmd":"frame_diff","id":6,"frame":5,"frame_b":-1})");
    EXPECT_EQ(j["verify_pass"], 0);
    EXPECT_EQ(j["diff_count"], 5);
    // Five differences counted, two words stored: the words that exist are listed.
    ASSERT_EQ(j["diffs"].size(), 5u);
    EXPECT_EQ(j["diffs"][0], json({{"addr", "0x0300"}, {"mine", "0x12"}, {"theirs", "0x34"}}));
    EXPECT_EQ(j["diffs"][1], json({{"addr", "0x0011"}, {"mine", "0xFF"}, {"theirs", "0x00"}}));
    // Entries past the two stored words come back as zeros, so a row of address 0x0000 with equal
    // bytes stands for a difference that was counted but not described.
    EXPECT_EQ(j["diffs"][2], json({{"addr", "0x0000"}, {"mine", "0x00"}, {"theirs", "0x00"}}));
}

TEST_F(DebugHistoryTest, FrameDiffBetweenTwoFrames) {
    record(1, 0);
    g_ram[0x10] ^= 0xFF;
    g_ppu_nt[5] ^= 0x01;
    g_ppu_pal[3] ^= 0x02;
    // The name table and palette were poked directly instead of through the bus, so their written
    // marks are set by hand before recording. RAM and OAM get no mark, and their changes are still
    // expected in the diff.
    runtime_mark_nt_written(5);
    runtime_mark_written(kWrittenPal);
    g_ppu_oam[7] ^= 0x04;
    // Recorded directly, because record() would refill RAM and lose the change at 0x10.
    g_frame_count = 2;
    debug_server_record_frame();
    json j = req(R"({"cmd":"frame_diff","id":8,"frame":1,"frame_b":2})");
    const FrameRecord a = held(1);
    const FrameRecord b = held(2);
    auto hx = [](int v) {
        char s[8];
        std::snprintf(s, sizeof s, "0x%02X", v);
        return std::string(s);
    };
    // Offsets are shown in one address space: name table byte 5 as 0x2005, palette byte 3 as
    // 0x3F03, OAM byte 7 as 0xFE07. The regions come in the order ram, nt, pal, oam, which this
    // whole-object comparison fixes.
    EXPECT_EQ(j, json({{"id", 8},
                       {"ok", true},
                       {"frame_a", 1},
                       {"frame_b", 2},
                       {"diffs",
                        {{{"addr", "0x0010"}, {"region", "ram"}, {"a", hx(a.ram[0x10])}, {"b", hx(b.ram[0x10])}},
                         {{"addr", "0x2005"}, {"region", "nt"}, {"a", hx(a.nt[5])}, {"b", hx(b.nt[5])}},
                         {{"addr", "0x3F03"}, {"region", "pal"}, {"a", hx(a.pal[3])}, {"b", hx(b.pal[3])}},
                         {{"addr", "0xFE07"}, {"region", "oam"}, {"a", hx(a.oam[7])}, {"b", hx(b.oam[7])}}}},
                       {"total_diffs", 4}}));

    record(36000 + 3, 0);
    record(9, 0);  // end 10: frame 3's slot holds another frame
    struct Case {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"cmd":"frame_diff","id":8})", "missing frame (and optionally frame_b)"},
        {R"({"cmd":"frame_diff","id":8,"frame":1,"frame_b":10})", "frame not in buffer"},
        {R"({"cmd":"frame_diff","id":8,"frame":12})", "frame not in buffer"},
        {R"({"cmd":"frame_diff","id":8,"frame":1,"frame_b":3})", "frame record mismatch"},
    };
    for (const Case& c : cases) expect_error(req(c.request), 8, c.error);
}

TEST_F(DebugHistoryTest, MemoryDiffRegions) {
    record(3, 0);
    g_ram[0x20] ^= 0x55;
    g_ppu_nt[0x400] ^= 0x01;
    g_ppu_pal[0x1F] ^= 0x01;
    runtime_mark_nt_written(0x400);
    runtime_mark_written(kWrittenPal);
    g_ppu_oam[0] ^= 0x01;
    // An absent region and an unknown one such as "other" both fall back to RAM, so a misspelt
    // region gives a RAM diff and not an error.
    struct Case {
        const char* region;  // null: no region key
        std::vector<std::string> addrs;
    } cases[] = {
        {nullptr, {"0x0020"}},
        {"ram", {"0x0020"}},
        {"other", {"0x0020"}},
        {"nt", {"0x2400"}},
        {"pal", {"0x3F1F"}},
        {"oam", {"0xFE00"}},
        {"all", {"0x0020", "0x2400", "0x3F1F", "0xFE00"}},
    };
    for (const Case& c : cases) {
        std::string r = R"({"cmd":"memory_diff","id":5,"frame":3)";
        if (c.region) r += std::string(R"(,"region":")") + c.region + "\"";
        json j = req(r + "}");
        ASSERT_EQ(j["diffs"].size(), c.addrs.size()) << r;
        for (size_t i = 0; i < c.addrs.size(); ++i) EXPECT_EQ(j["diffs"][i]["addr"], c.addrs[i]) << r;
        EXPECT_EQ(j["total_diffs"], static_cast<int>(c.addrs.size()));
        EXPECT_EQ(j["frame"], 3);
    }
    json one = req(R"({"cmd":"memory_diff","id":5,"frame":3})");
    // The record holds 0x20 * 3 = 0x60, and live RAM has that XOR 0x55, which is 0x35.
    EXPECT_EQ(one["diffs"][0],
              json({{"addr", "0x0020"}, {"region", "ram"}, {"current", "0x35"}, {"historical", "0x60"}}));

    expect_error(req(R"({"cmd":"memory_diff","id":5})"), 5, "missing frame");
    expect_error(req(R"({"cmd":"memory_diff","id":5,"frame":4})"), 5, "frame not in buffer");
    // Frame 36001 takes slot 1, then frame 5 brings the end back to 6, so frame 1 passes the range
    // check and fails on the slot's owner.
    record(36000 + 1, 0);
    record(5, 0);
    expect_error(req(R"({"cmd":"memory_diff","id":5,"frame":1})"), 5, "frame record mismatch");
}

TEST_F(DebugHistoryTest, RestoreFrameRewindsTheMachine) {
    machine_.map_prg(2, 7);
    g_cpu = {0x42, 0x43, 0x44, 0xE0, 0x00, 0, 1, 0, 1, 1, 0};
    g_ppuctrl = 0x88;
    g_ppu_pal[4] = 0x21;
    // $6000 is the start of cartridge RAM, so this byte is g_sram[10], checked after the rewind.
    nes_write(0x600A, 0x99);
    // record() replaces A, X and Y with 7, 8 and 9 but leaves S and the flags as set above, which
    // is why those can be checked against the values in g_cpu.
    record(50, 7);
    const std::vector<uint8_t> chr_then(g_chr_ram, g_chr_ram + 8192);

    // The game moves on.
    machine_.map_prg(4, 11);
    g_cpu = {0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0};
    g_ppuctrl = 0x00;
    g_ppu_pal[4] = 0x0F;
    nes_write(0x600A, 0);
    for (int i = 0; i < 2048; ++i) g_ram[i] = 0;
    record(60, 9);

    // Reading the flag clears it, so a leftover rewind is drained here and the 1 expected below
    // can only come from this request.
    debug_server_take_restored();
    EXPECT_EQ(req(R"({"cmd":"restore_frame","id":12,"frame":50})"),
              json({{"id", 12}, {"ok", true}, {"restored_frame", 50}}));
    // The frame callback learns of the rewind once.
    EXPECT_EQ(debug_server_take_restored(), 1);
    EXPECT_EQ(debug_server_take_restored(), 0);
    EXPECT_EQ(g_frame_count, 50u);
    EXPECT_EQ(g_cpu.A, 7);  // record() set A to the seed
    EXPECT_EQ(g_cpu.S, 0xE0);
    EXPECT_EQ(g_cpu.V, 1);
    EXPECT_EQ(g_cpu.I, 1);
    EXPECT_EQ(g_cpu.Z, 1);
    EXPECT_EQ(g_ppuctrl, 0x88);
    EXPECT_EQ(g_ppu_pal[4], 0x21);
    EXPECT_EQ(g_sram[10], 0x99);
    MapperState m{};
    mapper_get_state(&m);
    EXPECT_EQ(m.mmc3_regs[6], 2);
    EXPECT_EQ(m.mmc3_regs[7], 7);
    EXPECT_EQ(std::vector<uint8_t>(g_chr_ram, g_chr_ram + 8192), chr_then);

    for (const char* region : {"ram", "all"}) {
        json d = req(std::string(R"({"cmd":"memory_diff","frame":50,"region":")") + region + "\"}");
        EXPECT_EQ(d["total_diffs"], 0) << region;
        EXPECT_TRUE(d["diffs"].empty()) << region;
    }
    // The history end stays until the next record, which is the restored frame's.
    EXPECT_EQ(req("history")["newest"], 60);
    // The frame count is 50 again, so this record rewrites slot 50 and sets the end to 51. Frame
    // 60 then drops out of the span although nothing has erased its slot.
    debug_server_record_frame();
    EXPECT_EQ(req("history")["newest"], 50);
}

// t is no part of a record: the rewound frame gets the t and fine X that its NMI's scroll
// writes (x, y and PPUCTRL's nametable bits) left, whatever the later frames wrote.
TEST_F(DebugHistoryTest, RestoreFrameSetsTheTemporaryAddressFromTheRestoredScroll) {
    // By the PPU's scroll rules these three writes give t = 0x5534 (nametable 1, x tile 20, y tile
    // 9, fine y 5) and fine X 3. The later writes lead to 0x0003 and fine X 0, so both values have
    // to be brought back.
    nes_write(0x2000, 0x89);  // nametable 1
    nes_write(0x2005, 0xA3);
    nes_write(0x2005, 0x4D);
    const uint16_t t_then = runtime_get_ppu_t();
    const uint8_t fine_x_then = runtime_get_ppu_fine_x();
    ASSERT_EQ(g_ppuscroll_x, 0xA3);
    // record() is not used, since it would overwrite g_ppuscroll_x with a seed value that matches
    // no scroll write.
    g_frame_count = 50;
    debug_server_record_frame();

    (void)nes_read(0x2002);
    nes_write(0x2005, 0x18);
    nes_write(0x2005, 0x00);
    nes_write(0x2000, 0x88);
    g_frame_count = 60;
    debug_server_record_frame();
    ASSERT_NE(runtime_get_ppu_t(), t_then);

    ASSERT_EQ(req(R"({"cmd":"restore_frame","id":13,"frame":50})")["restored_frame"], 50);
    debug_server_take_restored();
    EXPECT_EQ(runtime_get_ppu_t(), t_then);
    EXPECT_EQ(runtime_get_ppu_fine_x(), fine_x_then);
}

TEST_F(DebugHistoryTest, RestoreAndReadFrameRamRefuseSlotsOfOtherFrames) {
    record(36000 + 2, 0);
    record(8, 0);  // end 9; slot 2 holds frame 36002, slots 0 and 1 were never written
    const uint64_t before = g_frame_count;
    struct Case {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"cmd":"restore_frame","id":3})", "missing frame"},
        {R"({"cmd":"restore_frame","id":3,"frame":9})", "frame not in buffer"},
        {R"({"cmd":"restore_frame","id":3,"frame":2})", "frame record mismatch"},
        {R"({"cmd":"restore_frame","id":3,"frame":0})", "frame record mismatch"},
        {R"({"cmd":"read_frame_ram","id":3,"addr":"0"})", "missing frame"},
        {R"({"cmd":"read_frame_ram","id":3,"frame":8})", "missing addr"},
        {R"({"cmd":"read_frame_ram","id":3,"frame":9,"addr":"0"})", "frame not in buffer"},
        {R"({"cmd":"read_frame_ram","id":3,"frame":2,"addr":"0"})", "frame record mismatch"},
        {R"({"cmd":"read_frame_ram","id":3,"frame":0,"addr":"0"})", "frame record mismatch"},
    };
    debug_server_take_restored();
    // The cases also fix the order of the checks: missing arguments first, then the range, then
    // the slot's owner.
    for (const Case& c : cases) expect_error(req(c.request), 3, c.error);
    EXPECT_EQ(g_frame_count, before);  // nothing was restored
    EXPECT_EQ(debug_server_take_restored(), 0);
}

TEST_F(DebugHistoryTest, ReadFrameRamCoversTheRecordAddressSpace) {
    for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i * 5);
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(0x30 + i);
    for (int i = 0; i < 8192; ++i) g_sram[i] = static_cast<uint8_t>(i * 11);
    for (int i = 0; i < 256; ++i) g_ppu_oam[i] = static_cast<uint8_t>(255 - i);
    for (int i = 0; i < 8192; ++i) g_chr_ram[i] = static_cast<uint8_t>(i * 13 + 1);
    // The arrays were filled directly, so everything is marked as written before recording. RAM is
    // not filled here because record() does that itself.
    runtime_mark_all_written();
    record(20, 5);
    const FrameRecord r = held(20);
    // RAM repeats every 0x800, so 0x805 reads byte 5, and a run crosses regions byte by byte:
    // 0x1FFF is RAM 0x7FF, then comes name table byte 0. Addresses backed by no region read as 00,
    // and CHR starts at 0x10000. A length of 0 or none gives one byte, and 300 is cut to 256: one
    // CHR byte and 255 zeros, or 510 digits.
    struct Case {
        std::string addr;  // as sent
        const char* len;   // null: default
        int start;         // echoed address
        std::string hex;
    } cases[] = {
        {"\"0x0010\"", "4", 0x10, hex_of(r.ram + 0x10, 4)},
        {"\"0805\"", nullptr, 0x805, hex_of(r.ram + 5, 1)},
        {"\"0x1FFF\"", "2", 0x1FFF, hex_of(r.ram + 0x7FF, 1) + hex_of(r.nt, 1)},
        {"\"0x23C0\"", "8", 0x23C0, hex_of(r.nt + 0x3C0, 8)},
        {"\"0x3F1E\"", "4", 0x3F1E, hex_of(r.pal + 0x1E, 2) + "0000"},
        {"\"0x7FFE\"", "3", 0x7FFE, hex_of(r.sram + 0x1FFE, 2) + "00"},
        {"\"0xFE00\"", "256", 0xFE00, hex_of(r.oam, 256)},
        {"\"0x10000\"", "16", 0x10000, hex_of(r.chr, 16)},
        {"\"0x4000\"", "0", 0x4000, "00"},
        {"\"0x11FFF\"", "300", 0x11FFF, hex_of(r.chr + 0x1FFF, 1) + std::string(510, '0')},
    };
    for (const Case& c : cases) {
        std::string q = R"({"cmd":"read_frame_ram","id":7,"frame":20,"addr":)" + c.addr;
        if (c.len) q += std::string(R"(,"len":)") + c.len;
        json j = req(q + "}");
        char addr[16];
        std::snprintf(addr, sizeof addr, "0x%04X", c.start);
        EXPECT_EQ(j, json({{"id", 7}, {"ok", true}, {"frame", 20}, {"addr", addr},
                           {"len", static_cast<int>(c.hex.size() / 2)}, {"hex", c.hex}}))
            << q;
    }
}

// Without a ring (the port could not be reserved at start-up) each command answers its
// documented error, or the empty form for those that do not test for the ring.
TEST_F(DebugHistoryTest, WithoutARing) {
    record(5, 1);
    FrameSlot* ring = g_frame_history;
    g_frame_history = nullptr;
    // With the end at 0 no frame is in range, so get_frame fails its range check, while the other
    // four report the missing ring. frame_diff does so even without a frame argument, which shows
    // that its ring check comes first.
    g_frame_history_end = 0;
    struct Case {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"cmd":"get_frame","id":2,"frame":5})", "frame not in buffer"},
        {R"({"cmd":"read_frame_ram","id":2,"frame":5,"addr":"0"})", "ring buffer not allocated"},
        {R"({"cmd":"restore_frame","id":2,"frame":5})", "ring buffer not allocated"},
        {R"({"cmd":"frame_diff","id":2})", "ring buffer not allocated"},
        {R"({"cmd":"memory_diff","id":2,"frame":5})", "ring buffer not allocated"},
    };
    for (const Case& c : cases) expect_error(req(c.request), 2, c.error);
    const json range = req(R"({"cmd":"frame_range","id":2,"start":4,"end":5})");
    const json first = req(R"({"cmd":"first_failure","id":2})");
    const json hist = req(R"({"cmd":"history","id":2})");
    debug_server_record_frame();  // does nothing without a ring
    const uint64_t end_after = g_frame_history_end;
    // The pointer goes back before the collected replies are checked, because SetUp of every later
    // test needs the ring.
    g_frame_history = ring;
    EXPECT_EQ(range["frames"], json::parse(R"([{"frame":4,"available":false},{"frame":5,"available":false}])"));
    EXPECT_EQ(first["frame"], -1);
    EXPECT_EQ(hist["count"], 0);
    EXPECT_EQ(end_after, 0u);
}

}  // namespace

// A frame that ended inside a task's own code (its frame wait marks the channel sleeping
// before it stores the task's stack pointer) is no place to go on from either, whatever the
// channel bytes say: restoring it is refused with the nearest frame that can be restored.
std::function<void()> g_task_body;
// A plain function that can be registered as a routine; what it does is chosen by filling
// g_task_body. That must happen before the task starts, since calling an empty std::function
// throws.
void run_task_body() { g_task_body(); }

TEST_F(DebugHistoryTest, RestoreOfAFrameThatEndedInsideATasksCodeIsRefused) {
    ScopedRoutine task(0xC950, kFixedBank, run_task_body, "record_inside_a_task");
    for (int f = 0; f < 10; ++f) {
        if (f == 6) {
            // record() puts the channels into their waiting state here as for every other frame,
            // so the channel bytes of frame 6 look restorable and only the running task's code
            // sets it apart.
            g_task_body = [] { record(6, 6); };
            coroutine_start(0, 0xC950);  // the frame ends while the task's code runs
        } else {
            record(static_cast<uint64_t>(f), f);
        }
    }
    json r = req(R"({"cmd":"restore_frame","id":31,"frame":6})");
    EXPECT_EQ(r["ok"], false) << r;
    // Frames 5 and 7 are equally near, and the earlier one is named.
    EXPECT_EQ(r["nearest"], 5);
    EXPECT_EQ(debug_server_take_restored(), 0);
    r = req(R"({"cmd":"restore_frame","id":32,"frame":7})");
    EXPECT_EQ(r["restored_frame"], 7);
    EXPECT_EQ(debug_server_take_restored(), 1);
}

// Inside a nested frame (a forced vblank inside an NMI that overran) the NMI it interrupted
// would run on over a rewound machine: the rewind is answered and takes effect whole at the
// next frame callback that is not nested.
TEST_F(DebugHistoryTest, RestoreAskedInsideANestedFrameTakesEffectAtTheNextFrame) {
    for (int f = 0; f < 5; ++f) record(static_cast<uint64_t>(f), f);
    const FrameRecord want = held(2);
    // A fill that differs from frame 2's record, so it shows whether any RAM was put back while
    // the frame was nested.
    std::memset(g_ram, 0x77, 0x800);
    // Each call with 1 enters one vblank level, so two calls stand for a vblank inside a vblank.
    // The call with 0 below leaves one level, which counts as not nested.
    runtime_set_vblank_firing(1);
    runtime_set_vblank_firing(1);
    const json r = req(R"({"cmd":"restore_frame","id":33,"frame":2})");
    EXPECT_EQ(r["restored_frame"], 2) << r;
    EXPECT_EQ(g_ram[0x123], 0x77);  // nothing put back inside the nested frame
    EXPECT_EQ(g_frame_count, 4u);
    EXPECT_EQ(debug_server_take_restored(), 0);  // the nested frame runs no rewound frame
    runtime_set_vblank_firing(0);  // the next frame callback, not nested
    // This call carries out the waiting rewind as well as reporting it, so the machine may be
    // compared with frame 2 only after it.
    EXPECT_EQ(debug_server_take_restored(), 1);
    // One level is still open at this point; it is cleared so that it does not carry over into
    // later tests.
    runtime_reset_vblank_depth();
    EXPECT_EQ(std::vector<uint8_t>(g_ram, g_ram + 0x800), std::vector<uint8_t>(want.ram, want.ram + 0x800));
    EXPECT_EQ(g_frame_count, 2u);
    EXPECT_EQ(g_cpu.A, 2);
}

// A frame that ended while a task was running (a lag frame) holds no place the task can go
// on from: restoring it is refused, changes nothing, and names the nearest frame that can.
TEST_F(DebugHistoryTest, RestoreOfALagFrameIsRefusedAndNamesTheNearestFrameThatCan) {
    for (int f = 0; f < 10; ++f) {
        record(static_cast<uint64_t>(f), f);
        if (f >= 4 && f <= 7) {  // frames 4-7: channel 0 running as the frame ended
            // record() has just set the channels to waiting, so the running state is poked in
            // afterwards and the same frame is recorded again over its own slot.
            g_ram[channel_table + task_state] = 2;
            debug_server_record_frame();
        }
    }
    const std::vector<uint8_t> ram_before(g_ram, g_ram + 0x800);
    const uint64_t frame_before = g_frame_count;
    debug_server_take_restored();
    json r = req(R"({"cmd":"restore_frame","id":21,"frame":6})");
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["nearest"], 8);  // two above 6; frame 3 lies three below
    EXPECT_NE(r["error"].get<std::string>().find("cannot be continued"), std::string::npos) << r;
    EXPECT_EQ(std::vector<uint8_t>(g_ram, g_ram + 0x800), ram_before);
    EXPECT_EQ(g_frame_count, frame_before);
    EXPECT_EQ(debug_server_take_restored(), 0);
    r = req(R"({"cmd":"restore_frame","id":22,"frame":5})");
    EXPECT_EQ(r["nearest"], 3);  // two below, three above: the earlier one
    // The earlier refusals leave nothing behind: frame 3, just named as nearest, is restored as
    // usual.
    EXPECT_EQ(req(R"({"cmd":"restore_frame","id":23,"frame":3})")["restored_frame"], 3);
    EXPECT_EQ(debug_server_take_restored(), 1);  // taken here: the frame callback is not run
}
