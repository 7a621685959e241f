// Frame history: what a record holds, where it lands in the ring, which frames are still
// held, the pending verify result, and the step and run-to events.
#include "tools/frame_history.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/game_hooks.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
#include "runtime/written.h"
#include "tests/support/harness.h"
#include "tools/debug_server.h"

namespace {

class FrameHistoryTest : public testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStderr();
        ASSERT_EQ(frame_history_allocate(), 1);
        testing::internal::GetCapturedStderr();
        g_frame_history_end = 0;
        g_debug_control = {-1, 0, 0, 0};
        g_debug_pause_flag = 0;
    }
    void TearDown() override {
        g_frame_count = 0;
        g_debug_control = {-1, 0, 0, 0};
        g_debug_pause_flag = 0;
    }
    Machine machine_;
};

// The record of a held frame, as the debug commands read it.
FrameRecord held(uint64_t f) {
    FrameRecord r{};
    EXPECT_TRUE(frame_history_read(f, &r)) << f;
    return r;
}

TEST_F(FrameHistoryTest, RecordHoldsTheMachineStateOfTheFrame) {
    g_frame_count = 2ULL * kFrameHistorySize + 17;
    g_cpu = {0x11, 0x22, 0x33, 0xF4, 0x00, 1, 0, 1, 0, 1, 0};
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
    machine_.map_prg(3, 5);
    g_controller1_buttons = 0x81;
    g_controller2_buttons = 0x02;
    runtime_set_controller_shift(0xA5, 0x5A, 1);
    for (int i = 0; i < 2048; ++i) g_ram[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < 8192; ++i) g_sram[i] = static_cast<uint8_t>(i * 3);
    for (int i = 0; i < 8192; ++i) g_chr_ram[i] = static_cast<uint8_t>(i * 5 + 1);
    for (int i = 0; i < 4096; ++i) g_ppu_nt[i] = static_cast<uint8_t>(i * 11);
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(i + 0x20);
    for (int i = 0; i < 256; ++i) g_ppu_oam[i] = static_cast<uint8_t>(255 - i);
    runtime_mark_all_written();
    trelk_stack_push("func_C8D0_with_a_name_longer_than_thirty_one");

    debug_server_record_frame();
    trelk_stack_pop();

    const FrameRecord r = held(2ULL * kFrameHistorySize + 17);
    EXPECT_EQ(g_frame_history_end, 2ULL * kFrameHistorySize + 18);
    EXPECT_EQ(+r.frame, 2u * kFrameHistorySize + 17);
    EXPECT_EQ(+r.verify_pass, -1);
    EXPECT_EQ(+r.diff_count, 0);
    EXPECT_EQ(r.a, 0x11);
    EXPECT_EQ(r.x, 0x22);
    EXPECT_EQ(r.y, 0x33);
    EXPECT_EQ(r.s, 0xF4);
    EXPECT_EQ(r.p, 0xAA);  // N, D, Z and bit 5
    EXPECT_EQ((std::vector<int>{r.n, r.v, r.d, r.i, r.z, r.c}), (std::vector<int>{1, 0, 1, 0, 1, 0}));
    EXPECT_EQ((std::vector<int>{r.ppuctrl, r.ppumask, r.ppustatus, r.oamaddr, r.scroll_x, r.scroll_y}),
              (std::vector<int>{0x90, 0x1E, 0x80, 0x04, 12, 34}));
    EXPECT_EQ(+r.ppuaddr, 0x23C5);
    EXPECT_EQ(r.addr_latch, 1);
    EXPECT_EQ(r.scroll_latch, 1);
    EXPECT_EQ(r.data_buf, 0x5A);
    EXPECT_EQ((std::vector<int>{r.hud_scroll_x, r.hud_scroll_y, r.hud_ctrl}), (std::vector<int>{7, 8, 0x88}));
    EXPECT_EQ(+r.spr0_split_active, 1u);
    EXPECT_EQ(+r.spr0_reads, 42u);
    EXPECT_EQ(+r.frame_cycles, 1234);
    EXPECT_EQ(+r.vblank_depth, 1);
    EXPECT_EQ(+r.current_bank, static_cast<uint32_t>(g_current_bank));
    MapperState m{};
    mapper_get_state(&m);
    EXPECT_EQ(std::memcmp(&r.mapper, &m, sizeof m), 0);
    EXPECT_EQ(r.mapper.mmc3_regs[6], 3);
    EXPECT_EQ(r.mapper.mmc3_regs[7], 5);
    EXPECT_EQ(r.buttons1, 0x81);
    EXPECT_EQ(r.buttons2, 0x02);
    EXPECT_EQ(r.shift1, 0xA5);
    EXPECT_EQ(r.shift2, 0x5A);
    EXPECT_EQ(r.strobe, 1);
    EXPECT_EQ(std::memcmp(r.ram, g_ram, sizeof r.ram), 0);
    EXPECT_EQ(std::memcmp(r.sram, g_sram, sizeof r.sram), 0);
    EXPECT_EQ(std::memcmp(r.chr, g_chr_ram, sizeof r.chr), 0);
    EXPECT_EQ(std::memcmp(r.nt, g_ppu_nt, sizeof r.nt), 0);
    EXPECT_EQ(std::memcmp(r.pal, g_ppu_pal, sizeof r.pal), 0);
    EXPECT_EQ(std::memcmp(r.oam, g_ppu_oam, sizeof r.oam), 0);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(+r.sprite_x[i], g_ppu_oam[i * 4 + 3]) << i;
    uint8_t game[32] = {};
    game_fill_frame_record(game);
    EXPECT_EQ(std::memcmp(r.game, game, 32), 0);
    for (int i = 24; i < 32; ++i) EXPECT_EQ(r.game[i], 0) << i;
    EXPECT_STREQ(r.last_func, "func_C8D0_with_a_name_longer_th");  // 31 characters kept
}

TEST_F(FrameHistoryTest, FrameFieldKeepsTheLow32BitsAndTheSlotFollowsTheFullCount) {
    g_frame_count = (1ULL << 32) + 5;
    debug_server_record_frame();
    EXPECT_EQ(+held((1ULL << 32) + 5).frame, 5u);
    FrameRecord r{};
    EXPECT_FALSE(frame_history_read(5, &r));  // below the history end, but its slot is elsewhere
}

TEST_F(FrameHistoryTest, SidecarSpriteXIsCopiedWhenOn) {
    g_ws_oam_sidecar = 1;
    for (int i = 0; i < 64; ++i) g_oam_x16[i] = static_cast<uint16_t>(300 + i);
    g_frame_count = 3;
    debug_server_record_frame();
    g_ws_oam_sidecar = 0;
    const FrameRecord r = held(3);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(+r.sprite_x[i], 300 + i);
}

TEST_F(FrameHistoryTest, WhichFramesAreStillHeld) {
    FrameRecord r{};
    EXPECT_EQ(frame_history_find(0), FrameHeld::kNotInBuffer);  // nothing recorded
    g_frame_count = 5;
    debug_server_record_frame();
    g_frame_count = 10;
    debug_server_record_frame();
    EXPECT_EQ(frame_history_find(5), FrameHeld::kHeld);
    EXPECT_EQ(frame_history_find(10), FrameHeld::kHeld);
    EXPECT_EQ(frame_history_find(11), FrameHeld::kNotInBuffer);  // not recorded yet
    EXPECT_EQ(frame_history_find(7), FrameHeld::kMismatch);      // in range, slot holds another frame
    EXPECT_FALSE(frame_history_read(7, &r));
    EXPECT_FALSE(frame_history_read(11, &r));

    // The ring wraps: frame 5's slot now holds frame 36,005.
    g_frame_count = kFrameHistorySize + 5;
    debug_server_record_frame();
    EXPECT_EQ(frame_history_find(5), FrameHeld::kNotInBuffer);
    EXPECT_EQ(frame_history_find(10), FrameHeld::kHeld);  // the span is now 6 to 36,005
    EXPECT_EQ(+held(kFrameHistorySize + 5).frame, static_cast<uint32_t>(kFrameHistorySize + 5));

    // A load that moves the count back makes the later records unreachable.
    g_frame_count = 2;
    debug_server_record_frame();
    EXPECT_EQ(g_frame_history_end, 3u);
    EXPECT_EQ(frame_history_find(kFrameHistorySize + 5), FrameHeld::kNotInBuffer);
    EXPECT_EQ(frame_history_find(2), FrameHeld::kHeld);

    // The read leaves the target alone when the frame is not held.
    std::memset(&r, 0xA5, sizeof r);
    EXPECT_FALSE(frame_history_read(3, &r));
    EXPECT_EQ(r.a, 0xA5);
}

// The ring keeps per frame only what is not shared: name tables, SRAM and pattern memory
// are copies shared by consecutive records that saw the same bytes. A run past one wrap of
// the ring, in which every part of the machine changes at its own pace (RAM, registers and
// OAM every frame; name tables, palette, SRAM and pattern memory now and then, pattern
// memory switching back and forth between two contents and once changing in a single
// byte), must read back each frame as a plain copy of the machine at that frame, and every
// record still held at the end must read, byte for byte, as it did when it was recorded.
TEST_F(FrameHistoryTest, EveryHeldRecordReadsAsAPlainFullCopyOfItsFrame) {
    auto fill = [](uint8_t* dst, size_t n, int version) {
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + static_cast<size_t>(version) * 13);
    };
    // The fields the run changes, taken from a record or, plainly, from the machine.
    auto changing = [](const FrameRecord& r) {
        std::string bytes;
        for (uint8_t b : {r.a, r.x, r.scroll_x, r.buttons1}) bytes.push_back(static_cast<char>(b));
        for (const auto& [p, n] : {std::pair<const uint8_t*, size_t>{r.ram, sizeof r.ram}, {r.sram, sizeof r.sram},
                                   {r.chr, sizeof r.chr}, {r.nt, sizeof r.nt}, {r.pal, sizeof r.pal},
                                   {r.oam, sizeof r.oam}})
            bytes.append(reinterpret_cast<const char*>(p), n);
        return bytes;
    };
    auto plain = [](FrameRecord* r) {
        r->a = g_cpu.A;
        r->x = g_cpu.X;
        r->scroll_x = g_ppuscroll_x;
        r->buttons1 = g_controller1_buttons;
        std::memcpy(r->ram, g_ram, sizeof r->ram);
        std::memcpy(r->sram, g_sram, sizeof r->sram);
        std::memcpy(r->chr, g_chr_ram, sizeof r->chr);
        std::memcpy(r->nt, g_ppu_nt, sizeof r->nt);
        std::memcpy(r->pal, g_ppu_pal, sizeof r->pal);
        std::memcpy(r->oam, g_ppu_oam, sizeof r->oam);
    };
    // Every byte of a record, as one digest.
    auto digest = [](const FrameRecord& r) {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(&r), sizeof r));
    };
    constexpr uint64_t kFirst = 5ULL * kFrameHistorySize;  // a ring already used before
    constexpr int kFrames = kFrameHistorySize + 4000;
    std::vector<size_t> want(kFrames);
    std::vector<uint32_t> want_verify(kFrames);
    auto rec = std::make_unique<FrameRecord>();
    auto got = std::make_unique<FrameRecord>();
    int sv = 0, cv = 0;
    fill(g_sram, 8192, sv);
    fill(g_chr_ram, 8192, cv);
    fill(g_ppu_nt, 4096, 0);
    fill(g_ppu_pal, 32, 0);
    runtime_mark_all_written();
    for (int k = 0; k < kFrames; ++k) {
        g_cpu.A = static_cast<uint8_t>(k);
        g_cpu.X = static_cast<uint8_t>(k >> 8);
        g_ppuscroll_x = static_cast<uint8_t>(k * 3);
        g_controller1_buttons = static_cast<uint8_t>(k * 5);
        g_ram[static_cast<size_t>(k) % 2048] ^= static_cast<uint8_t>(k | 1);
        g_ppu_oam[static_cast<size_t>(k) % 256] += 1;
        // Writes to SRAM, pattern memory and the name tables are marked, as the bus, the PPU
        // and the mapper mark theirs; now and then a block is marked whose bytes stay.
        if (k % 37 == 0) {
            g_ppu_nt[static_cast<size_t>(k * 11) % 4096] ^= 0x5A;
            runtime_mark_nt_written(static_cast<size_t>(k * 11) % 4096);
        }
        if (k % 113 == 0) g_ppu_pal[static_cast<size_t>(k) % 32] += 1;
        if (k % 501 == 0) {
            fill(g_sram, 8192, ++sv);
            runtime_mark_written(kWrittenSram, 8);
        }
        if (k % 97 == 0) {
            fill(g_chr_ram, 8192, cv = (cv == 1 ? 2 : 1));
            runtime_mark_chr_written(0, 8192);
        }
        if (k == 20000 || k == 20001) {
            g_chr_ram[8191] ^= 0xFF;  // one byte, for one frame
            runtime_mark_chr_written(8191, 1);
        }
        if (k % 89 == 0) runtime_mark_written(kWrittenSram + k % 8);  // written with the same bytes
        if (k % 1000 == 999) {
            const uint32_t word = 0xAB000000u + static_cast<uint32_t>(k);
            debug_server_set_verify_result(0, 1, &word, 1);
        }
        g_frame_count = kFirst + static_cast<uint64_t>(k);
        debug_server_record_frame();
        plain(rec.get());
        ASSERT_TRUE(frame_history_read(g_frame_count, got.get())) << k;
        ASSERT_TRUE(changing(*got) == changing(*rec)) << "frame " << k << " as recorded";
        want[static_cast<size_t>(k)] = digest(*got);
        want_verify[static_cast<size_t>(k)] = k % 1000 == 999 ? 0xAB000000u + static_cast<uint32_t>(k) : 0;
    }
    int checked = 0;
    for (int k = 0; k < kFrames; ++k) {
        const uint64_t f = kFirst + static_cast<uint64_t>(k);
        const bool wrapped = k < kFrames - kFrameHistorySize;
        ASSERT_EQ(frame_history_read(f, got.get()), !wrapped) << k;
        if (wrapped) continue;
        ASSERT_EQ(+got->frame, static_cast<uint32_t>(f)) << k;
        ASSERT_EQ(digest(*got), want[static_cast<size_t>(k)]) << "frame " << k << " after the run";
        ASSERT_EQ(+got->verify_diffs[0], want_verify[static_cast<size_t>(k)]) << k;
        ASSERT_EQ(+got->verify_pass, want_verify[static_cast<size_t>(k)] ? 0 : -1) << k;
        checked += 1;
    }
    EXPECT_EQ(checked, kFrameHistorySize);

    // Reading without the shared memories leaves them as they were and fills the rest.
    std::memset(got.get(), 0xEE, sizeof *got);
    ASSERT_TRUE(frame_history_read(kFirst + kFrames - 1, got.get(), FrameParts::kNoSharedMemories));
    EXPECT_EQ(got->a, static_cast<uint8_t>(kFrames - 1));
    EXPECT_EQ(std::memcmp(got->ram, g_ram, sizeof got->ram), 0);
    EXPECT_EQ(std::memcmp(got->oam, g_ppu_oam, sizeof got->oam), 0);
    EXPECT_EQ(std::count(got->sram, got->sram + sizeof got->sram, 0xEE), 8192);
    EXPECT_EQ(std::count(got->chr, got->chr + sizeof got->chr, 0xEE), 8192);
    EXPECT_EQ(std::count(got->nt, got->nt + sizeof got->nt, 0xEE), 4096);
    std::memset(g_sram, 0, 8192);
    std::memset(g_chr_ram, 0, 8192);
    std::memset(g_ppu_nt, 0, 4096);
    runtime_mark_all_written();
}

TEST_F(FrameHistoryTest, PendingVerifyResultGoesIntoTheNextRecordOnly) {
    uint32_t words[40];
    for (int i = 0; i < 40; ++i) words[i] = 0x11220000u + static_cast<uint32_t>(i);
    debug_server_set_verify_result(7, 40, words, 40);
    g_frame_count = 20;
    debug_server_record_frame();
    FrameRecord a = held(20);
    EXPECT_EQ(+a.verify_pass, 1);
    EXPECT_EQ(+a.diff_count, 40);
    for (int i = 0; i < kFrameVerifyDiffMax; ++i) EXPECT_EQ(+a.verify_diffs[i], words[i]) << i;

    g_frame_count = 21;
    debug_server_record_frame();
    const FrameRecord b = held(21);
    EXPECT_EQ(+b.verify_pass, -1);
    EXPECT_EQ(+b.diff_count, 0);
    for (int i = 0; i < kFrameVerifyDiffMax; ++i) EXPECT_EQ(+b.verify_diffs[i], 0u);

    // A failing result without words, written over a slot that held words.
    debug_server_set_verify_result(0, 3, nullptr, 3);
    g_frame_count = 20;
    debug_server_record_frame();
    a = held(20);
    EXPECT_EQ(+a.verify_pass, 0);
    EXPECT_EQ(+a.diff_count, 3);
    for (int i = 0; i < kFrameVerifyDiffMax; ++i) EXPECT_EQ(+a.verify_diffs[i], 0u);
}

TEST_F(FrameHistoryTest, NothingIsWrittenWithoutARing) {
    FrameSlot* ring = g_frame_history;
    g_frame_history = nullptr;
    g_frame_count = 30;
    g_debug_control.step_count = 1;
    debug_server_record_frame();
    g_frame_history = ring;
    EXPECT_EQ(g_frame_history_end, 0u);
    EXPECT_NE(frame_history_find(30), FrameHeld::kHeld);
    EXPECT_EQ(g_debug_control.step_count, 1);
    EXPECT_EQ(g_debug_pause_flag, 0);
}

// Step and run-to events reach a connected client.
class FrameHistoryEventsTest : public FrameHistoryTest {
protected:
    void SetUp() override {
        FrameHistoryTest::SetUp();
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        close(fd);
        testing::internal::CaptureStderr();
        debug_server_init(ntohs(a.sin_port));
        client_ = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        for (int i = 0; i < 200 && !debug_server_is_connected(); ++i) {
            debug_server_poll();
            usleep(1000);
        }
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(debug_server_is_connected());
    }
    void TearDown() override {
        close(client_);
        testing::internal::CaptureStderr();
        debug_server_shutdown();
        testing::internal::GetCapturedStderr();
        FrameHistoryTest::TearDown();
    }
    std::vector<nlohmann::json> events() {
        usleep(10000);
        char buf[4096];
        ssize_t n = recv(client_, buf, sizeof buf, MSG_DONTWAIT);
        std::vector<nlohmann::json> out;
        if (n <= 0) return out;
        std::string text(buf, static_cast<size_t>(n));
        size_t nl;
        while ((nl = text.find('\n')) != std::string::npos) {
            out.push_back(nlohmann::json::parse(text.substr(0, nl), nullptr, false));
            EXPECT_FALSE(out.back().is_discarded()) << text;
            text.erase(0, nl + 1);
        }
        return out;
    }
    void record(uint64_t frame) {
        g_frame_count = frame;
        debug_server_record_frame();
    }
    int client_ = -1;
};

TEST_F(FrameHistoryEventsTest, StepCountsRecordsIncludingTheFirst) {
    g_debug_control.step_count = 3;
    record(100);
    record(101);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(g_debug_pause_flag, 0);
    record(102);
    auto ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0], nlohmann::json::parse(R"({"event":"step_done","frame":102})"));
    EXPECT_EQ(g_debug_pause_flag, 1);
    record(103);
    EXPECT_TRUE(events().empty());
}

TEST_F(FrameHistoryEventsTest, RunToFiresAtTheTargetOrTheFirstFrameAfterIt) {
    g_debug_control.run_to_target = 1000;
    record(999);
    EXPECT_TRUE(events().empty());
    record(1003);  // the count jumped past the target
    auto ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0], nlohmann::json::parse(R"({"event":"run_to_done","frame":1003})"));
    EXPECT_EQ(g_debug_control.run_to_target, 0u);
    EXPECT_EQ(g_debug_pause_flag, 1);
    record(1004);
    EXPECT_TRUE(events().empty());
}

TEST_F(FrameHistoryEventsTest, StepAndRunToCanFinishInTheSameRecord) {
    g_debug_control.step_count = 1;
    g_debug_control.run_to_target = 50;
    record(50);
    auto ev = events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].at("event"), "step_done");
    EXPECT_EQ(ev[1].at("event"), "run_to_done");
}

}  // namespace
