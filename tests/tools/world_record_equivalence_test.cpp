// The world cartridge from power-on, walked into stage 0 and through its rooms, with a frame
// callback that does what the program's does in a headless run (the NMI, the history record,
// the renderer, hashing the pictures that are read), recorded in the ways that must not
// differ:
// - every record the history holds reads, through frame_history_read and the debug port, as
//   a plain copy of the machine taken when it was written, also after the ring has wrapped
//   and after rewinds; a rewind puts exactly that copy back into the machine;
// - leaving the pixels of unread frames out changes no picture that is read, no machine
//   state and no record;
// - fibers switched by swapcontext run the game exactly as the direct switch does.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_walk.h"
#include "tests/tools/loopback_client.h"
#include "tools/frame_history.h"
#include "util/crc32.h"

namespace {

uint64_t digest(const void* p, size_t n) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(p), n));
}

// What a rewind puts back, as the machine held it right after a frame's record.
struct PlainState {
    Cpu6502 cpu;
    uint8_t ppuctrl, ppumask, ppustatus, oamaddr, scroll_x, scroll_y;
    uint8_t ram[2048], sram[8192], chr[8192], nt[4096], pal[32], oam[256];

    static PlainState take() {
        PlainState s;
        s.cpu = g_cpu;
        s.cpu.P = cpu_status_byte(0x20);
        s.ppuctrl = g_ppuctrl;
        s.ppumask = g_ppumask;
        s.ppustatus = g_ppustatus;
        s.oamaddr = g_oamaddr;
        s.scroll_x = g_ppuscroll_x;
        s.scroll_y = g_ppuscroll_y;
        std::memcpy(s.ram, g_ram, sizeof s.ram);
        std::memcpy(s.sram, g_sram, sizeof s.sram);
        std::memcpy(s.chr, g_chr_ram, sizeof s.chr);
        std::memcpy(s.nt, g_ppu_nt, sizeof s.nt);
        std::memcpy(s.pal, g_ppu_pal, sizeof s.pal);
        std::memcpy(s.oam, g_ppu_oam, sizeof s.oam);
        return s;
    }
    // The memories' digest, as a record holds them.
    uint64_t memories() const {
        std::string all;
        for (const auto& [p, n] : {std::pair<const uint8_t*, size_t>{ram, sizeof ram}, {sram, sizeof sram},
                                   {chr, sizeof chr}, {nt, sizeof nt}, {pal, sizeof pal}, {oam, sizeof oam}})
            all.append(reinterpret_cast<const char*>(p), n);
        return digest(all.data(), all.size());
    }
};

uint64_t memories_of(const FrameRecord& r) {
    PlainState s;
    std::memcpy(s.ram, r.ram, sizeof s.ram);
    std::memcpy(s.sram, r.sram, sizeof s.sram);
    std::memcpy(s.chr, r.chr, sizeof s.chr);
    std::memcpy(s.nt, r.nt, sizeof s.nt);
    std::memcpy(s.pal, r.pal, sizeof s.pal);
    std::memcpy(s.oam, r.oam, sizeof s.oam);
    return s.memories();
}

// The machine as a rewind leaves it is the plain copy of the frame put back.
::testing::AssertionResult machine_is(const PlainState& want) {
    const PlainState now = PlainState::take();
    auto fail = [](const char* what) { return ::testing::AssertionFailure() << what << " differs"; };
    if (std::memcmp(&now.cpu, &want.cpu, sizeof now.cpu) != 0) return fail("CPU record");
    if (now.ppuctrl != want.ppuctrl || now.ppumask != want.ppumask || now.ppustatus != want.ppustatus ||
        now.oamaddr != want.oamaddr || now.scroll_x != want.scroll_x || now.scroll_y != want.scroll_y)
        return fail("PPU registers");
    if (std::memcmp(now.ram, want.ram, sizeof now.ram) != 0) return fail("RAM");
    if (std::memcmp(now.sram, want.sram, sizeof now.sram) != 0) return fail("SRAM");
    if (std::memcmp(now.chr, want.chr, sizeof now.chr) != 0) return fail("pattern memory");
    if (std::memcmp(now.nt, want.nt, sizeof now.nt) != 0) return fail("name tables");
    if (std::memcmp(now.pal, want.pal, sizeof now.pal) != 0) return fail("palette");
    if (std::memcmp(now.oam, want.oam, sizeof now.oam) != 0) return fail("OAM");
    return ::testing::AssertionSuccess();
}

// A record read back right after it was written holds the machine's memories of that moment.
::testing::AssertionResult record_is_plain(const FrameRecord& r) {
    auto fail = [](const char* what) { return ::testing::AssertionFailure() << what << " differs"; };
    if (std::memcmp(r.ram, g_ram, sizeof r.ram) != 0) return fail("RAM");
    if (std::memcmp(r.sram, g_sram, sizeof r.sram) != 0) return fail("SRAM");
    if (std::memcmp(r.chr, g_chr_ram, sizeof r.chr) != 0) return fail("pattern memory");
    if (std::memcmp(r.nt, g_ppu_nt, sizeof r.nt) != 0) return fail("name tables");
    if (std::memcmp(r.pal, g_ppu_pal, sizeof r.pal) != 0) return fail("palette");
    if (std::memcmp(r.oam, g_ppu_oam, sizeof r.oam) != 0) return fail("OAM");
    for (int i = 0; i < 64; ++i)
        if (r.sprite_x[i] != g_ppu_oam[i * 4 + 3]) return fail("sprite X");
    const uint8_t none[sizeof r.verify_diffs] = {};
    if (std::memcmp(reinterpret_cast<const uint8_t*>(&r) + offsetof(FrameRecord, verify_diffs), none, sizeof none) != 0)
        return fail("verify differences");
    char name[32] = {};
    std::strncpy(name, g_last_trelk_func ? g_last_trelk_func : "(none)", sizeof name - 1);
    if (std::memcmp(r.last_func, name, sizeof name) != 0) return fail("last routine");
    return ::testing::AssertionSuccess();
}

// One run of the world cartridge from power-on for `frames` frames.
struct WorldRun {
    int frames = 0;
    int read_interval = 1;  // pictures read (drawn and hashed) on every n-th frame, the rest left unseen
    // Every other picture left unseen is drawn at once, as a frame with both layers off
    // would draw it, and hashed: the framebuffer then holds what the full render leaves.
    bool draw_left_out = false;
    bool plain_switch = false;
    // Called at the top of a frame, where the program's debug poll runs (rewinds happen here).
    std::function<void()> before_frame;
    // Called right after each record, with the record's frame number.
    std::function<void(uint64_t)> after_record;

    // Per frame, in run order: the picture's hash (0 when not read), the machine's digest
    // after the frame, and the digest of the record as read back at once.
    std::vector<uint32_t> pictures;
    std::vector<uint64_t> machine;
    std::vector<uint64_t> records;

    void run() {
        const CartridgeBuilder cart = world_cartridge::make();
        coroutine_set_plain_switch(plain_switch ? 1 : 0);
        Machine m(cart);
        ppu_render_reset_split_state();
        ppu_render_forget_unseen();
        framebuffer.assign(256 * 240, 0);
        nes_set_dispatch_miss_policy(0);
        world_walk::Walk walk;
        walk.target_stage = 0;
        auto record = std::make_unique<FrameRecord>();
        int done = 0;
        Machine::set_frame_callback([&] {
            if (before_frame) before_frame();
            // As the program's callback: a rewound frame is finished without its NMI.
            const bool rewound = debug_server_take_restored() != 0;
            if (!rewound) {
                g_ppustatus = static_cast<uint8_t>(
                    (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit | kPpuStatusOverflow)) | kPpuStatusVblank);
                frame_run_nmi();
            }
            if (runtime_get_vblank_depth() > 1) return;
            const uint64_t f = g_frame_count;
            debug_server_record_frame();
            EXPECT_TRUE(frame_history_read(f, record.get()));
            records.push_back(digest(record.get(), sizeof *record));
            if (after_record) after_record(f);
            g_predicted_spr0_scanline = ppu_predict_spr0_hit_scanline();
            const bool read = f % static_cast<uint64_t>(read_interval) == 0;
            if (read) ppu_render_frame(framebuffer.data());
            else ppu_render_frame_unseen(framebuffer.data());
            const bool drawn = read || (draw_left_out && f % 2 == 1);
            if (!read && drawn) draw_picture_left_out();
            pictures.push_back(drawn ? crc32_compute(reinterpret_cast<const uint8_t*>(framebuffer.data()),
                                                     framebuffer.size() * 4)
                                     : 0);
            const PlainState now = PlainState::take();
            machine.push_back(digest(&now, sizeof now));
            g_frame_count = f + 1;

            // The walk's pad for the next frame; in the stage the player's life stays full.
            uint8_t pad = 0;
            if (walk.phase < 4) {
                pad = world_walk::front_end_pad(walk);
            } else {
                g_ram[weapon_energy] = 0x9C;
                world_walk::step_rooms(walk);
            }
            g_controller1_buttons = pad;
            if (++done >= frames) scheduler_request_stop();
        });
        m.call(runtime_find_routine("func_FE00")->fn);  // the reset
        coroutine_set_plain_switch(0);
        ASSERT_EQ(done, frames) << "the run stopped early";
    }

    // What a following frame with both layers off draws; the renderer's records of the frame's
    // raster interrupt are kept.
    void draw_picture_left_out() {
        const uint8_t mask = g_ppumask;
        const int fired = g_render_irq_fired, line = g_render_irq_scanline;
        g_ppumask = 0;
        ppu_render_frame(framebuffer.data());
        g_ppumask = mask;
        g_render_irq_fired = fired;
        g_render_irq_scanline = line;
    }

    std::vector<uint32_t> framebuffer;
};

class WorldRecordEquivalence : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client_.start()); }
    void TearDown() override {
        client_.stop();
        g_frame_count = 0;
    }

    // Rewinds through the debug port, as a client would.
    void rewind(uint64_t frame) {
        const nlohmann::json reply =
            client_.request(R"({"cmd":"restore_frame","id":7,"frame":)" + std::to_string(frame) + "}");
        EXPECT_EQ(reply, nlohmann::json({{"id", 7}, {"ok", true}, {"restored_frame", frame}}));
    }

    LoopbackClient client_;
};

// A run past one wrap of the ring, with a rewind before the wrap and one, after it, to the
// oldest frames held: every record reads as the plain copy of its moment when written, and
// still does before the second rewind and at the end; each rewind puts the plain copy back.
TEST_F(WorldRecordEquivalence, EveryRecordReadsAsThePlainCopyOfItsFrame) {
    constexpr uint64_t kFirstRewindAt = 3000, kFirstTarget = 2400;
    constexpr uint64_t kSecondRewindAt = kFrameHistorySize + 1200;
    constexpr uint64_t kOldest = kSecondRewindAt - kFrameHistorySize;  // the oldest frame held then
    constexpr uint64_t kSecondTarget = kOldest + 40;
    constexpr uint64_t kAfter = 200;  // frames run after the second rewind
    constexpr int kFrames = static_cast<int>(kFirstRewindAt + (kSecondRewindAt - kFirstTarget) + kAfter);

    std::map<uint64_t, PlainState> targets;  // plain copies of the frames rewound to
    std::map<uint64_t, uint64_t> memories;   // frame -> the memories' digest when it was last recorded
    std::map<uint64_t, uint64_t> records;    // frame -> its record's digest when it was last written
    auto rec = std::make_unique<FrameRecord>();
    int rewinds = 0, checked_now = 0;
    bool first_done = false, second_done = false;

    // Every frame held reads as it did when written; returns how many are held.
    auto check_held = [&](const char* when) {
        int held = 0;
        for (const auto& [f, want] : records) {
            if (frame_history_find(f) != FrameHeld::kHeld) continue;
            EXPECT_TRUE(frame_history_read(f, rec.get()));
            EXPECT_EQ(digest(rec.get(), sizeof *rec), want) << "frame " << f << " " << when;
            EXPECT_EQ(memories_of(*rec), memories.at(f)) << "frame " << f << " " << when;
            held += 1;
        }
        return held;
    };

    WorldRun run;
    run.frames = kFrames;
    run.read_interval = 100;  // as a headless run hashes
    run.before_frame = [&] {
        if (!first_done && g_frame_count == kFirstRewindAt) {
            first_done = true;
            rewind(kFirstTarget);
            EXPECT_TRUE(machine_is(targets.at(kFirstTarget)));
            rewinds += 1;
        } else if (!second_done && g_frame_count == kSecondRewindAt) {
            second_done = true;
            EXPECT_EQ(check_held("before the second rewind"), kFrameHistorySize);
            rewind(kSecondTarget);
            EXPECT_TRUE(machine_is(targets.at(kSecondTarget)));
            rewinds += 1;
        }
    };
    run.after_record = [&](uint64_t f) {
        ASSERT_TRUE(frame_history_read(f, rec.get()));
        EXPECT_TRUE(record_is_plain(*rec)) << "frame " << f << " as written";
        checked_now += 1;
        const PlainState now = PlainState::take();
        memories[f] = now.memories();
        records[f] = digest(rec.get(), sizeof *rec);
        if (f == kFirstTarget || f == kSecondTarget) targets[f] = now;
    };
    run.run();
    EXPECT_EQ(rewinds, 2);
    EXPECT_EQ(checked_now, kFrames);
    // Held at the end: from the oldest frame of the second rewind to the last one recorded.
    EXPECT_EQ(check_held("at the end"), static_cast<int>(kSecondTarget + kAfter - kOldest));

    // Bytes of the frame rewound to over the debug port: RAM, name tables, patterns, SRAM.
    const PlainState& old = targets.at(kSecondTarget);
    struct Case {
        const char* addr;
        const uint8_t* bytes;
    } cases[] = {{"0x0300", old.ram + 0x300}, {"0x2400", old.nt + 0x400}, {"0x11F00", old.chr + 0x1F00},
                 {"0x6000", old.sram}};
    for (const Case& c : cases) {
        const nlohmann::json j = client_.request(R"({"cmd":"read_frame_ram","id":3,"frame":)" +
                                                 std::to_string(kSecondTarget) + R"(,"addr":")" + c.addr +
                                                 R"(","len":256})");
        char hex[513];
        for (int i = 0; i < 256; ++i) std::snprintf(hex + 2 * i, 3, "%02x", c.bytes[i]);
        EXPECT_EQ(j.value("hex", ""), std::string(hex)) << c.addr;
    }
}

// The same run three ways, each with a rewind: every picture drawn (the reference), the
// pictures of unread frames left out (every other one drawn later, as a frame with both
// layers off draws it), and fibers switched by swapcontext.
TEST_F(WorldRecordEquivalence, UnseenFramesAndThePlainSwitchChangeNothing) {
    constexpr int kFrames = 3000;
    constexpr uint64_t kRewindAt = 2200, kTarget = 1900;
    auto with_rewind = [this](WorldRun& r) {
        r.frames = kFrames;
        r.before_frame = [this, done = false]() mutable {
            if (done || g_frame_count != kRewindAt) return;
            done = true;
            rewind(kTarget);
        };
    };
    WorldRun all, unseen, plain;
    with_rewind(all);
    all.run();
    with_rewind(unseen);
    unseen.read_interval = 7;
    unseen.draw_left_out = true;
    unseen.run();
    with_rewind(plain);
    plain.plain_switch = true;
    plain.run();

    ASSERT_EQ(all.pictures.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(unseen.pictures.size(), all.pictures.size());
    ASSERT_EQ(plain.pictures.size(), all.pictures.size());
    int read = 0;
    for (size_t k = 0; k < all.pictures.size(); ++k) {
        ASSERT_EQ(unseen.machine[k], all.machine[k]) << "machine after frame " << k << ", unread frames left out";
        ASSERT_EQ(unseen.records[k], all.records[k]) << "record of frame " << k << ", unread frames left out";
        if (unseen.pictures[k] != 0) {
            ASSERT_EQ(unseen.pictures[k], all.pictures[k]) << "picture of frame " << k << ", unread frames left out";
            read += 1;
        }
        ASSERT_EQ(plain.machine[k], all.machine[k]) << "machine after frame " << k << ", plain switch";
        ASSERT_EQ(plain.records[k], all.records[k]) << "record of frame " << k << ", plain switch";
        ASSERT_EQ(plain.pictures[k], all.pictures[k]) << "picture of frame " << k << ", plain switch";
    }
    EXPECT_GT(read, kFrames / 2);
}

}  // namespace
