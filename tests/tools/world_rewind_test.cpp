// Rewinds and loads in busy play. The world cartridge is played from power-on into stage 0
// and on for a stretch in which the player walks, jumps and fires, its buttons held and
// changed by frame number, so that a replay from any frame presses the same ones; many of
// its frames end inside the game's own code (lag frames). Then:
// - frames of the stretch are rewound to over the debug port, each twice: once from a frame
//   that ended inside a task's code, once from one that ended in the scheduler; each time
//   the frames after it must be those of the first run (RAM outside the stack page, OAM,
//   name tables, palette), the two replays must be equal stack page included, and the
//   rewound frame's record, written again, must name its own last routine and stay
//   restorable;
// - states saved at save points of the stretch are loaded from both kinds of frame: both
//   loads of a state must go on the same way, and exactly as the saving run where the
//   state's registers tell the place its scheduler stood at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_walk.h"
#include "tests/tools/loopback_client.h"
#include "tools/frame_history.h"
#include "tools/savestate.h"

namespace {

constexpr int kStretch = 800;  // frames of play recorded after the first life has started
constexpr int kCompared = 40;  // frames after a rewound or loaded frame compared
constexpr int kWaitMost = 400; // frames to wait for a frame of the kind asked for

// Pad 1 in the stretch, by frame number: right held, with B and A in changing blocks of 16
// frames, now and then left instead, B let go every fourth frame of some blocks.
uint8_t buttons_of(uint64_t f) {
    std::mt19937 block(static_cast<uint32_t>(f / 16) * 2654435761u + 7);
    const uint32_t r = block();
    uint8_t b = 0x01;
    if (r & 1) b |= 0x40;
    if (r & 2) b |= 0x80;
    if ((r & 12) == 12) b = static_cast<uint8_t>((b & ~0x01) | 0x02);
    if ((f & 3) == 0 && (r & 16)) b &= static_cast<uint8_t>(~0x40);
    return b;
}

// The machine's memories after a frame.
struct Snapshot {
    std::array<uint8_t, 2048> ram;
    std::array<uint8_t, 256> oam;
    std::array<uint8_t, 4096> nt;
    std::array<uint8_t, 32> pal;

    static Snapshot take() {
        Snapshot s;
        std::memcpy(s.ram.data(), g_ram, s.ram.size());
        std::memcpy(s.oam.data(), g_ppu_oam, s.oam.size());
        std::memcpy(s.nt.data(), g_ppu_nt, s.nt.size());
        std::memcpy(s.pal.data(), g_ppu_pal, s.pal.size());
        return s;
    }
    // What differs from `o` ("" when nothing), the stack page ($0100-$01FF) left out or not.
    std::string differences(const Snapshot& o, bool stack_page) const {
        std::string d;
        for (size_t i = 0; i < ram.size(); ++i) {
            if ((!stack_page && i >= 0x100 && i < 0x200) || ram[i] == o.ram[i]) continue;
            char at[8];
            std::snprintf(at, sizeof at, " $%03zX", i);
            if (d.size() < 80) d += at;
        }
        if (oam != o.oam) d += " OAM";
        if (nt != o.nt) d += " name tables";
        if (pal != o.pal) d += " palette";
        return d;
    }
};

// The world from power-on: the front end's walk into stage 0, then the stretch's buttons.
// Its frame callback does what the program's does, in its order: the hot keys' saves and
// loads (`at_events`), the pad, the debug poll (`at_poll`), then the NMI unless a rewind has
// just put a frame back, the record, the picture with its raster interrupts. Both hooks are
// told whether the frame ended inside a task's own code. The machine after each frame of
// the stretch is kept in `first` (`in_stretch` sees each record); `after_frame` sees it
// after every later frame.
struct BusyPlay {
    std::function<void(bool in_task)> at_events;
    std::function<void(bool in_task)> at_poll;
    std::function<void(uint64_t frame)> in_stretch;
    std::function<void(uint64_t frame)> after_frame;
    uint64_t stage_start = 0;  // the first frame of the first life, 0 before it
    std::vector<Snapshot> first;
    bool stop = false;

    bool stretch_played() const { return first.size() == kStretch; }
    const Snapshot& first_of(uint64_t frame) const { return first[frame - stage_start]; }

    void run() {
        const CartridgeBuilder cart = world_cartridge::make();
        Machine m(cart);
        ppu_render_reset_split_state();
        ppu_render_forget_unseen();
        nes_set_dispatch_miss_policy(0);
        world_walk::Walk walk;
        walk.target_stage = 0;
        std::vector<uint32_t> pixels(256 * 240);
        Machine::set_frame_callback([&] {
            const bool in_task = coroutine_in_task() != 0;
            if (stage_start > 0 && at_events) at_events(in_task);
            if (stage_start > 0) g_controller1_buttons = buttons_of(g_frame_count);
            if (stage_start > 0 && at_poll) at_poll(in_task);
            if (debug_server_take_restored() == 0) {
                g_ppustatus = static_cast<uint8_t>(
                    (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit | kPpuStatusOverflow)) | kPpuStatusVblank);
                frame_run_nmi();
            }
            if (runtime_in_nested_frame()) return;
            const uint64_t f = g_frame_count;
            debug_server_record_frame();
            g_predicted_spr0_scanline = ppu_predict_spr0_hit_scanline();
            ppu_render_frame_unseen(pixels.data());
            if (stage_start > 0 && !stretch_played() && f == stage_start + first.size()) {
                first.push_back(Snapshot::take());
                if (in_stretch) in_stretch(f);
            } else if (stage_start > 0 && stretch_played() && after_frame) {
                after_frame(f);
            }
            g_frame_count = f + 1;
            if (stage_start == 0) {
                g_controller1_buttons = world_walk::front_end_pad(walk);
                if (walk.phase == 4) stage_start = g_frame_count;
            }
            g_ram[weapon_energy] = 0x9C;  // a full life: the walk does not dodge
            if (stop || g_frame_count > 20000) scheduler_request_stop();
        });
        m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    }
};

// After the stretch, the frames that serve requests: one that ended inside a task's code, or
// one that ended in the scheduler, as asked; after kWaitMost frames of the other kind, any
// frame (`late` then says which frame gave up).
struct KindOfFrame {
    int waited = 0;
    bool serves(bool in_task, bool want_task, const std::function<void(const std::string&)>& late) {
        if (in_task != want_task && ++waited < kWaitMost) return false;
        if (waited >= kWaitMost) late("no frame of the kind asked for after frame " + std::to_string(g_frame_count));
        waited = 0;
        return true;
    }
};

std::string last_func_of(const FrameRecord& r) { return std::string(r.last_func, strnlen(r.last_func, sizeof r.last_func)); }

class WorldRewind : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client_.start()); }
    void TearDown() override {
        client_.stop();
        g_frame_count = 0;
    }
    LoopbackClient client_;
};

// A seeded sample of the stretch's restorable frames, each rewound to twice, from a frame
// that ended in a task's code and from one that ended in the scheduler.
TEST_F(WorldRewind, RewindsInBusyPlayGoOnAsTheFirstRunFromEitherKindOfFrame) {
    constexpr int kSamples = 50;
    std::vector<std::string> names;    // the stretch's records' last routines
    std::vector<uint64_t> restorable;  // its frames that can be restored
    int lag = 0;

    std::vector<uint64_t> samples;
    size_t sample = 0;
    bool second = false;          // the sample's second rewind
    KindOfFrame kind;
    uint64_t target = 0;
    int left = 0;                 // frames still to compare
    std::vector<Snapshot> replay; // the first rewind's frames
    int from_task = 0, from_scheduler = 0, compared = 0;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) {
        if (faults.size() < 12) faults.push_back(what);
    };

    BusyPlay play;
    play.at_poll = [&](bool in_task) {
        const uint64_t f = g_frame_count;
        if (f < play.stage_start + kStretch) {
            if (f > play.stage_start && in_task) lag += 1;
            return;
        }
        if (samples.empty()) {
            std::mt19937 rng(20261218);
            std::vector<uint64_t> pool;
            for (uint64_t g : restorable)
                if (g + kCompared < play.stage_start + kStretch) pool.push_back(g);
            std::shuffle(pool.begin(), pool.end(), rng);
            pool.resize(std::min<size_t>(pool.size(), kSamples));
            std::sort(pool.rbegin(), pool.rend());  // each rewind goes back from where the last one left
            samples = pool;
        }
        // The next rewind waits for a frame of its kind: a task's code first, then the scheduler.
        if (left > 0 || sample >= samples.size() || !kind.serves(in_task, !second, fault)) return;
        target = samples[sample];
        const nlohmann::json reply =
            client_.request(R"({"cmd":"restore_frame","id":5,"frame":)" + std::to_string(target) + "}");
        if (reply.value("restored_frame", -1LL) != static_cast<long long>(target)) {
            fault("frame " + std::to_string(target) + (second ? " again" : "") + ": " + reply.dump());
            second = false;
            sample += 1;
            return;
        }
        (in_task ? from_task : from_scheduler) += 1;
        left = kCompared + 1;
    };
    play.in_stretch = [&](uint64_t f) {
        FrameRecord r;
        ASSERT_TRUE(frame_history_read(f, &r));
        names.push_back(last_func_of(r));
        if (frame_history_continuable(f, r)) restorable.push_back(f);
    };
    play.after_frame = [&](uint64_t f) {
        if (left == 0) return;
        const uint64_t k = f - play.stage_start;
        const Snapshot now = Snapshot::take();
        const std::string d = now.differences(play.first_of(f), false);
        if (!d.empty()) fault("frame " + std::to_string(target) + " +" + std::to_string(f - target) + ":" + d);
        if (!second) {
            replay.push_back(now);
        } else {
            const std::string again = now.differences(replay[f - target], true);
            if (!again.empty()) fault("frame " + std::to_string(target) + " again +" + std::to_string(f - target) + ":" + again);
        }
        if (f == target) {
            // The rewound frame's record is written again as its own.
            FrameRecord r;
            ASSERT_TRUE(frame_history_read(f, &r));
            if (last_func_of(r) != names[k]) fault("frame " + std::to_string(f) + " recorded again as " + last_func_of(r));
            if (!frame_history_continuable(f, r)) fault("frame " + std::to_string(f) + " no longer restorable");
        }
        compared += 1;
        if (--left > 0) return;
        if (second) {
            replay.clear();
            sample += 1;
        }
        second = !second;
        if (sample >= samples.size()) play.stop = true;
    };
    play.run();

    ASSERT_TRUE(play.stretch_played());
    EXPECT_GT(lag, kStretch / 5) << "the stretch is not busy: " << lag << " lag frames";
    ASSERT_EQ(samples.size(), static_cast<size_t>(kSamples)) << restorable.size() << " restorable frames";
    EXPECT_EQ(from_task, kSamples);
    EXPECT_EQ(from_scheduler, kSamples);
    EXPECT_EQ(compared, 2 * kSamples * (kCompared + 1));
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
}

// States saved at save points of the stretch right after lag frames, each loaded twice, from
// a frame that ended in a task's code and from one that ended in the scheduler.
TEST_F(WorldRewind, LoadsOfABusyStateGoOnTheSameWayFromEitherKindOfFrame) {
    constexpr int kStates = 8;
    TempDir dir("world_rewind");
    struct State {
        std::string path;
        uint64_t frame;
        SchedulerPlace truth, told;  // where the scheduler stood, and where the file's registers tell
        std::vector<Snapshot> loads[2];
    };
    std::vector<State> states;
    bool after_lag = false;

    size_t next = 0;   // the state to load
    int load = 0;      // its first or second load
    KindOfFrame kind;
    int left = 0, from_task = 0, from_scheduler = 0;
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) {
        if (faults.size() < 12) faults.push_back(what);
    };

    BusyPlay play;
    play.at_events = [&](bool in_task) {
        const uint64_t f = g_frame_count;
        if (f < play.stage_start + kStretch) {
            // As F6 saves: at the top of the frame, at a save point.
            const bool due = f >= play.stage_start + states.size() * (kStretch / kStates);
            if (due && after_lag && !in_task && coroutine_at_save_point() && f + kCompared < play.stage_start + kStretch) {
                State s;
                s.path = dir.file(("busy" + std::to_string(states.size()) + ".sav").c_str());
                s.frame = f;
                SaveStateRecord record;
                savestate_capture(&record, &s.truth);
                s.told = coroutine_find_scheduler_place(record.cpu, record.ram);
                if (savestate_save(s.path.c_str()) == 1) states.push_back(std::move(s));
            }
            after_lag = in_task;
            return;
        }
        if (left > 0 || next >= states.size() || !kind.serves(in_task, load == 0, fault)) return;
        // As F7 loads: at the top of the frame, before its NMI.
        if (savestate_load(states[next].path.c_str()) != 1) {
            fault("cannot load " + states[next].path);
            next += 1;
            return;
        }
        (in_task ? from_task : from_scheduler) += 1;
        left = kCompared + 1;
    };
    play.after_frame = [&](uint64_t f) {
        if (left == 0) return;
        State& s = states[next];
        const Snapshot now = Snapshot::take();
        s.loads[load].push_back(now);
        if (load == 1) {
            const std::string d = now.differences(s.loads[0][f - s.frame], true);
            if (!d.empty()) fault("state of frame " + std::to_string(s.frame) + " loaded again +" + std::to_string(f - s.frame) + ":" + d);
        }
        if (--left > 0) return;
        if (load == 1) next += 1;
        load = 1 - load;
        if (next >= states.size()) play.stop = true;
    };
    play.run();

    ASSERT_TRUE(play.stretch_played());
    ASSERT_EQ(states.size(), static_cast<size_t>(kStates));
    EXPECT_EQ(from_task, kStates);
    EXPECT_EQ(from_scheduler, kStates);
    int told_right = 0;
    for (const State& s : states) {
        ASSERT_EQ(s.loads[1].size(), static_cast<size_t>(kCompared + 1));
        if (!(s.told == s.truth)) continue;
        // Where the file's registers tell the place, the load goes on as the saving run went on.
        told_right += 1;
        for (size_t i = 0; i < s.loads[0].size(); ++i) {
            const std::string d = s.loads[0][i].differences(play.first_of(s.frame + i), false);
            if (!d.empty()) fault("state of frame " + std::to_string(s.frame) + " +" + std::to_string(i) + " against the saving run:" + d);
        }
    }
    EXPECT_GT(told_right, 0) << "no state's registers told its place";
    std::string all;
    for (const std::string& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
