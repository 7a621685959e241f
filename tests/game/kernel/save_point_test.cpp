// Save points around the frame wait: a frame that ends between the wait's store of the
// channel's sleeping state and its store of the task's stack pointer sees every channel
// waiting, yet the task's place is on no stack yet. Such a frame end is no save point.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "tests/game/kernel/kernel_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/savestate.h"

namespace {

using namespace kernel_test;

// Cycles from the JSR to the frame wait up to and including its store of the sleeping
// state: JSR 6; LDA #, STA zp, TXA, PHA, TYA, PHA 15; JSR $FF14 with its body and RTS 21;
// LDA zp, STA zp,X, LDA #, STA zp,X 13. The next instruction (TXA, 2) reaches the frame end.
constexpr int kCyclesToStateStore = 55;
constexpr uint16_t kTaskEntry = 0xC940;
constexpr uint8_t kStaleS = kTaskEntry & 0xFF;  // the channel's stack byte before the wait: the entry's low byte

void task_waits_at_a_frame_end_inside_the_wait() {
    own_stack(0xBF);
    g_clock.frame_cycles = kFrameCycles - kCyclesToStateStore - 2;
    jsr_task(kTaskEntry, func_FF21);
    jsr_task(kTaskEntry, func_FF21);
    scheduler_request_stop();
}

struct Seen {
    int frames = 0;
    bool in_window = false;   // the first frame end fell between the two stores
    int at_save_point = -1;
    int request = -1, pending = -1, direct = -1;
    std::string direct_err;
};
Seen g_seen;

TEST(SavePoint, FrameEndInsideTheFrameWaitIsNoSavePointAndTheSaveWaitsForTheNextOne) {
    SchedulerRig rig;
    TempDir dir("save_point");
    const std::string later = dir.file("later.sav"), now = dir.file("now.sav");
    ScopedRoutine task(kTaskEntry, kFixedBank, task_waits_at_a_frame_end_inside_the_wait, "task_wait_window");
    set_channel(0, 8, 0, kTaskEntry);
    g_seen = Seen{};
    Machine::set_frame_callback([&] {
        if (g_seen.frames++ == 0) {
            g_seen.in_window = coroutine_in_task() && channel_state(0) == 1 &&
                               g_ram[channel_table + task_b82] == kStaleS;
            g_seen.at_save_point = coroutine_at_save_point();
            const Output o = capture([&] {
                g_seen.direct = savestate_save(now.c_str());
                g_seen.request = savestate_request_save(later.c_str());
            });
            g_seen.direct_err = o.err;
            g_seen.pending = savestate_save_pending();
        } else {
            savestate_service();  // as at the top of the program's frame callback
        }
        frame_run_nmi();
        g_nmis += 1;
        if (g_nmis > 3000) scheduler_request_stop();
    });
    rig.run();

    ASSERT_TRUE(g_seen.in_window) << "the frame did not end between the two stores";
    EXPECT_EQ(g_seen.at_save_point, 0);
    EXPECT_EQ(g_seen.direct, 0);
    EXPECT_EQ(g_seen.direct_err,
              "[SaveState] Not saved to " + now + ": a task is running, the state could not be continued\n");
    EXPECT_EQ(g_seen.request, 0);
    EXPECT_EQ(g_seen.pending, 1);
    EXPECT_EQ(savestate_save_pending(), 0);
    // Taken at the next frame end, where the task waits with its stack pointer stored.
    const std::vector<uint8_t> f = read_bytes(later);
    ASSERT_EQ(f.size(), kSaveStateFileSize);
    constexpr size_t kRam = kSaveStateHeaderSize + offsetof(SaveStateRecord, ram);
    EXPECT_NE(f[kRam + channel_table + task_b82], kStaleS);
    EXPECT_EQ(f[kRam + channel_table + task_b82], 0xBB);  // $BF less the JSR's two bytes and X, Y
}

}  // namespace
