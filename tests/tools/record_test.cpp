// Input recording: the file's lines, and a recording replayed as a script gives the game
// the same input on the same frames as the live run.
#include "tools/record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/capture.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"
#include "tests/support/temp_dir.h"
#include "tools/savestate.h"
#include "tools/script.h"

namespace fs = std::filesystem;

namespace {




class RecordTest : public testing::Test {
protected:
    void SetUp() override { g_frame_count = 0; }
    void TearDown() override {
        record_close();
        script_reset();
        g_turbo = 0;
    }
    // Feeds `inputs[i]` as the live input of frame first + i, then closes at the last frame.
    void record_frames(uint64_t first, const std::vector<uint8_t>& inputs) {
        for (size_t i = 0; i < inputs.size(); ++i) {
            g_frame_count = first + i;
            record_tick(g_frame_count, inputs[i], 0);
        }
        record_close();
    }
    TempDir dir;
    std::string rec = dir.file("run.rec");
};

// Live input that changes at the given frames (frame, new buttons), from frame 0 to `end`.
std::vector<uint8_t> timeline(int end, std::initializer_list<std::pair<int, uint8_t>> changes) {
    std::vector<uint8_t> v(end + 1, 0);
    for (auto [frame, buttons] : changes)
        for (int f = frame; f <= end; ++f) v[f] = buttons;
    return v;
}

}  // namespace

TEST_F(RecordTest, WritesWaitAndButtonLinesTimedForReplay) {
    Output o = capture([&] { record_open(rec.c_str()); });
    EXPECT_EQ(o.out, "[Record] Recording to " + rec + "\n");
    record_frames(0, timeline(200, {{120, 0x10}, {130, 0x00}}));
    // Each wait after the first is one frame longer than the gap between the changes: the
    // replay's commands run in the tick before the frame that must see them.
    EXPECT_EQ(read_text(rec),
              "# NES input recording\n"
              "WAIT 120\n"
              "HOLD START\n"
              "WAIT 11\n"
              "RELEASE START\n"
              "WAIT 72\n"
              "EXIT 0\n");
}

TEST_F(RecordTest, ARunWithoutInputHoldsHeaderAndExitOnly) {
    capture([&] { record_open(rec.c_str()); });
    record_frames(0, std::vector<uint8_t>(50, 0));
    EXPECT_EQ(read_text(rec), "# NES input recording\nEXIT 0\n");
}

TEST_F(RecordTest, ButtonsOfOneFrameAreWrittenInControllerOrder) {
    capture([&] { record_open(rec.c_str()); });
    record_frames(0, timeline(9, {{0, 0x81}, {4, 0xC0}, {5, 0x3E}, {6, 0x00}}));
    EXPECT_EQ(read_text(rec),
              "# NES input recording\n"
              "HOLD A\n"          // a change on the first frame has no wait line
              "HOLD RIGHT\n"
              "WAIT 4\n"
              "HOLD B\n"
              "RELEASE RIGHT\n"
              "WAIT 2\n"
              "RELEASE A\n"
              "RELEASE B\n"
              "HOLD SELECT\n"
              "HOLD START\n"
              "HOLD UP\n"
              "HOLD DOWN\n"
              "HOLD LEFT\n"
              "WAIT 2\n"
              "RELEASE SELECT\n"
              "RELEASE START\n"
              "RELEASE UP\n"
              "RELEASE DOWN\n"
              "RELEASE LEFT\n"
              "WAIT 5\n"
              "EXIT 0\n");
}

TEST_F(RecordTest, TurboChangesAreAGroupOfTheirOwn) {
    capture([&] { record_open(rec.c_str()); });
    record_tick(3, 0, 1);
    record_tick(4, 0, 1);
    record_tick(8, 0, 0);
    g_frame_count = 8;
    record_close();
    EXPECT_EQ(read_text(rec), "# NES input recording\nWAIT 3\nTURBO ON\nWAIT 6\nTURBO OFF\nWAIT 2\nEXIT 0\n");
}

TEST_F(RecordTest, AQuickLoadIsWrittenAndLaterWaitsCountFromTheLoadedFrame) {
    capture([&] { record_open(rec.c_str()); });
    record_tick(300, 0x01, 0);
    record_loadstate(500, "C:/temp/quicksave.sav");
    record_sync_frame(100);
    record_tick(110, 0x00, 0);
    g_frame_count = 110;
    record_close();
    EXPECT_EQ(read_text(rec),
              "# NES input recording\n"
              "WAIT 300\n"
              "HOLD RIGHT\n"
              "WAIT 202\n"  // from the tick of frame 299 to the tick of frame 500
              "LOAD_STATE C:/temp/quicksave.sav\n"
              "WAIT 10\n"
              "RELEASE RIGHT\n"
              "WAIT 2\n"
              "EXIT 0\n");
}

TEST_F(RecordTest, AFileThatCannotBeOpenedIsReportedAndNothingIsWritten) {
    const std::string bad = dir.file("no/dir/run.rec");
    Output o = capture([&] { record_open(bad.c_str()); });
    EXPECT_EQ(o.err, "[Record] Cannot open: " + bad + "\n");
    EXPECT_EQ(o.out, "");
    record_tick(5, 0x80, 0);
    record_loadstate(6, "x.sav");
    record_close();
    EXPECT_FALSE(fs::exists(bad));
}

// --- Record, then replay the file as a script -------------------------------------------

namespace {

// What the game saw in one frame callback: the frame number its NMI ran with, the
// player-1 input and the turbo switch.
struct Seen {
    uint64_t frame;
    int input;
    int turbo;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{frame " << s.frame << ", input " << s.input << ", turbo " << s.turbo << "}";
}

struct LiveFrame {
    uint8_t input;
    uint8_t turbo;
    bool quick_load;  // F7 pressed in this frame
};

// The live run as the frame callback drives it: F7 (record, load, sync) first, then the
// recorder with the live input. The run ends during the last callback, before the frame
// counter moves on.
std::vector<Seen> live_run(const std::vector<LiveFrame>& frames, uint64_t start,
                           const std::string& rec, const std::string& state) {
    std::vector<Seen> seen;
    g_frame_count = start;
    g_turbo = 0;
    capture([&] {
        record_open(rec.c_str());
        for (size_t k = 0; k < frames.size(); ++k) {
            if (frames[k].quick_load) {
                record_loadstate(g_frame_count, state.c_str());
                savestate_load(state.c_str());
                record_sync_frame(g_frame_count);
            }
            g_turbo = frames[k].turbo;
            record_tick(g_frame_count, frames[k].input, g_turbo);
            seen.push_back({g_frame_count, frames[k].input, g_turbo});
            if (k + 1 < frames.size()) ++g_frame_count;
        }
        record_close();
    });
    return seen;
}

// The replay: the script's buttons are read before its tick, the game's NMI runs after it.
std::vector<Seen> replay_run(uint64_t start, const std::string& rec) {
    std::vector<Seen> seen;
    g_frame_count = start;
    g_turbo = 0;
    capture([&] {
        script_load(rec.c_str());
        for (int guard = 0; guard < 100000; ++guard) {
            int input = script_get_buttons();
            int turbo = g_turbo;
            script_tick(g_frame_count, g_ram);
            seen.push_back({g_frame_count, input, turbo});
            if (script_check_exit() >= 0) break;
            ++g_frame_count;
        }
    });
    return seen;
}

// Live input with changes on consecutive frames, several buttons at once, turbo switches
// and long gaps.
std::vector<LiveFrame> varied_input(int frames, int quick_load_at) {
    std::vector<LiveFrame> v(frames, LiveFrame{0, 0, false});
    const std::pair<int, uint8_t> changes[] = {{1, 0x80}, {2, 0x00}, {3, 0x10}, {10, 0x18},
                                               {11, 0x08}, {25, 0xFF}, {26, 0x00}, {41, 0x02},
                                               {42, 0x42}, {60, 0x00}, {61, 0x01}};
    for (auto [at, buttons] : changes)
        for (int k = at; k < frames; ++k) v[k].input = buttons;
    for (int k = 30; k < 50; ++k) v[k].turbo = 1;
    if (quick_load_at >= 0) v[quick_load_at].quick_load = true;
    return v;
}

}  // namespace

TEST_F(RecordTest, ReplayReproducesTheLiveInputFrameForFrame) {
    Machine m;
    const std::vector<Seen> live = live_run(varied_input(70, -1), 0, rec, "");
    const std::vector<Seen> replay = replay_run(0, rec);
    EXPECT_EQ(replay, live);
}

TEST_F(RecordTest, ReplayFromALaterStartFrameReproducesTheLiveInput) {
    // A run started from --loadstate begins at the state's frame; the replay starts there too.
    Machine m;
    const std::vector<Seen> live = live_run(varied_input(70, -1), 500, rec, "");
    const std::vector<Seen> replay = replay_run(500, rec);
    EXPECT_EQ(replay, live);
}

TEST_F(RecordTest, ReplayWithAQuickLoadReproducesTheLiveRun) {
    Machine m;
    const std::string state = dir.file("quick.sav");
    g_frame_count = 17;
    capture([&] { ASSERT_EQ(savestate_save(state.c_str()), 1); });
    // F7 in frame 35 takes the frame count back to 17; the changes after it count from there.
    const std::vector<Seen> live = live_run(varied_input(70, 35), 0, rec, state);
    ASSERT_EQ(live[35].frame, 17u);
    const std::vector<Seen> replay = replay_run(0, rec);
    EXPECT_EQ(replay, live);
    EXPECT_NE(read_text(rec).find("LOAD_STATE " + state + "\n"), std::string::npos);
}
