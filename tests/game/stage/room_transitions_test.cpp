// Room transitions run as the game's main task on the real scheduler, frame by frame: the
// horizontal exit into the next room (64 frames, strip redraws around it, blockers, x
// clamps, stage 0's palette), the vertical exits (80 frames, mirroring, the room search's
// choices) and the probe under the player afterwards.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace {

constexpr int kStage = 3;  // its level data sits in 8 KB bank 3 (the bank table's default)

// ---- what the test sees of each frame ------------------------------------------------------
struct Frame {
    uint8_t scroll_x, scroll_y, camera, x_sub, x, x_screen, y_sub, y, stream_column;
    uint8_t update_flag, palette_flag;
    std::array<uint8_t, 4> palette3;
    int mirroring;
    uint8_t menu_nt_hi;
};
std::vector<Frame> g_frames;
int g_frame_limit = 400;
bool g_runaway = false;

void frame_step() {
    Frame f{g_ram[scroll_x], g_ram[scroll_y], g_ram[camera_screen], g_ram[obj_x_sub], g_ram[obj_x],
            g_ram[obj_x_screen], g_ram[obj_y_sub], g_ram[obj_y], g_ram[stream_column],
            g_ram[ppu_update_flag], g_ram[palette_upload_flag], {}, mapper_get_mirroring(),
            g_ram[menu_nt_hi]};
    for (int i = 0; i < 4; ++i) f.palette3[i] = g_ram[palette_buffer + 0x0C + i];
    g_frames.push_back(f);
    frame_run_nmi();
    if (static_cast<int>(g_frames.size()) > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// The values written to the mirroring register since the trace held `count0` writes.
int a000_count() {
    int count = 0, head = 0;
    mapper_get_a000_trace(&count, &head);
    return count;
}
std::vector<uint8_t> a000_writes_since(int count0) {
    std::vector<uint8_t> v;
    for (int i = count0; i < a000_count() && i < kMapperA000TraceSize; ++i)
        v.push_back(mapper_get_a000_trace_buf()[i].value);
    return v;
}

// ---- stand-ins for the two strip-redraw variants of 8 KB bank 16 -------------------------
struct StripCall {
    int variant;  // 1 first ($8000), 2 second ($8003)
    uint8_t y;
    size_t frame;  // frames seen before the call
};
std::vector<StripCall> g_strips;
void strip_first() {
    g_strips.push_back({1, g_cpu.Y, g_frames.size()});
    return rts();
}
void strip_second() {
    g_strips.push_back({2, g_cpu.Y, g_frames.size()});
    return rts();
}

// ---- the task -----------------------------------------------------------------------------
// The launcher runs as task 0: its own stack, one JSR to the routine under test, then it
// stops the scheduler at its next frame wait.
constexpr uint16_t kLauncherAddr = 0xCCE8;
RoutineFn g_target = nullptr;
size_t g_start_frame = 0, g_end_frame = 0;
bool g_returned = false;
void launcher() {
    ldx_imm(0xBF);
    txs();
    g_start_frame = g_frames.size();
    if (jsr(kLauncherAddr + 2, g_target)) g_returned = true;
    g_end_frame = g_frames.size();
    scheduler_request_stop();
    jsr_task(kLauncherAddr + 5, func_FF21);
}

// The level data of every case: rooms and redraw tables set by the case, the rest the
// builder's pattern; the fixed-bank tables of the row streaming with the game's values.
struct Rig {
    explicit Rig(StageDataBuilder d, int stage_number = kStage) {
        CartridgeBuilder c;
        d.put(c, stage_number);
        put_stage_bank_table(c, {});
        put_row_stream_tables(c);
        m = std::make_unique<Machine>(c);
        data = d;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        // The camera runs with the stage's level data at $A000.
        m->map_prg(0x1C, stage_number);
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = static_cast<uint8_t>(stage_number);
        nes_write(0x2000, 0x80);
        nes_write(MMC3_MIRRORING, 1);
        g_ram[stage] = static_cast<uint8_t>(stage_number);
        g_ram[menu_nt_hi] = 0x2A;
        g_ram[irq_scanline] = 0x20;
        g_ram[screen_mode] = 0x05;
        g_ram[player_state] = 0x01;
        for (int i = 0; i < 16; ++i) g_ram[palette_buffer + i] = static_cast<uint8_t>(0x30 + i);
    }
    // Runs `fn` as the main task until it returns; the frames it took are g_frames.
    void run(RoutineFn fn) {
        g_frames.clear();
        g_strips.clear();
        g_runaway = false;
        g_returned = false;
        g_target = fn;
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
        ScopedRoutine s1(0x8000, 8, strip_first, "strip_first");
        ScopedRoutine s2(0x8003, 8, strip_second, "strip_second");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m->call(func_FEAA);
        ASSERT_FALSE(g_runaway) << "the routine did not return";
        ASSERT_TRUE(g_returned);
    }
    size_t frames() const { return g_end_frame - g_start_frame; }
    // Frame i (1-based) of the routine's own frames.
    const Frame& frame(size_t i) const { return g_frames[g_start_frame + i - 1]; }

    StageDataBuilder data;
    std::unique_ptr<Machine> m;
};

// Two horizontal rooms: room 0 of screens 0-1, room 1 of screens 2-4, nothing linked.
StageDataBuilder two_horizontal_rooms() {
    StageDataBuilder d;
    d.room(0, 0x21).room(1, 0x22).room(2, 0x00);
    d.transitions_a({0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16});
    d.transitions_b({0x40, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56});
    return d;
}

// The player at the right edge of room 0's last screen, the view at the boundary.
void at_right_edge(uint8_t x) {
    g_ram[scroll_x] = 0;
    g_ram[camera_screen] = 1;
    g_ram[room_index] = 0;
    g_ram[room_flags] = 0x20;
    g_ram[room_last_offset] = 1;
    g_ram[room_screen] = 1;
    g_ram[obj_x] = x;
    g_ram[obj_x_sub] = 0x40;
    g_ram[obj_x_screen] = 1;
    g_ram[obj_y] = 0x80;
    g_ram[obj_y_screen] = 0;
}

// ---- horizontal transition ------------------------------------------------------------------

TEST(RoomTransitions, HorizontalExitScrollsOneScreenIn64FramesIntoTheNextRoom) {
    Rig r(two_horizontal_rooms());
    at_right_edge(0xE8);
    g_ram[obj_flags + 5] = 0x80;  // an enemy: gone after the transition
    g_ram[zp_76] = 7;
    g_ram[meter_slots + 2] = 9;
    g_ram[sequence_flag] = 1;
    g_ram[chr_bank_shadow + 1] = 0x11;
    g_ram[stream_screen] = 0x07;
    const int writes0 = a000_count();
    r.run(func_E228);
    EXPECT_TRUE(a000_writes_since(writes0).empty());  // horizontal mirroring throughout

    ASSERT_EQ(r.frames(), 64u);
    // Frame by frame: 4 pixels of scroll, the player $D0/256 pixel to the right.
    const uint32_t start = 0xE4u << 8 | 0x40;  // x $E4 on screen 1, fraction kept
    for (size_t i = 1; i <= 64; ++i) {
        const Frame& f = r.frame(i);
        EXPECT_EQ(f.scroll_x, static_cast<uint8_t>(4 * i)) << "frame " << i;
        EXPECT_EQ(f.camera, i == 64 ? 2 : 1) << "frame " << i;
        const uint32_t pos = (1u << 16 | start) + 0xD0u * static_cast<uint32_t>(i);
        EXPECT_EQ(f.x_screen, static_cast<uint8_t>(pos >> 16)) << "frame " << i;
        EXPECT_EQ(f.x, static_cast<uint8_t>(pos >> 8)) << "frame " << i;
        EXPECT_EQ(f.x_sub, static_cast<uint8_t>(pos)) << "frame " << i;
        EXPECT_EQ(f.mirroring, kMirrorHorizontal);
    }
    // 52 pixels further right: x $18 of the next screen, the view on it with scroll_x 0.
    EXPECT_EQ(g_ram[obj_x], 0x18);
    EXPECT_EQ(g_ram[obj_x_sub], 0x40);
    EXPECT_EQ(g_ram[obj_x_screen], 2);
    EXPECT_EQ(g_ram[scroll_x], 0);
    EXPECT_EQ(g_ram[prev_scroll_x], 0);
    EXPECT_EQ(g_ram[camera_screen], 2);
    // The new room's variables and the cleared display state.
    EXPECT_EQ(g_ram[room_index], 1);
    EXPECT_EQ(g_ram[room_flags], 0x20);
    EXPECT_EQ(g_ram[room_last_offset], 2);
    EXPECT_EQ(g_ram[room_screen], 0);
    EXPECT_EQ(g_ram[screen_mode], 0);
    EXPECT_EQ(g_ram[zp_76], 0);
    EXPECT_EQ(g_ram[meter_slots + 2], 0);
    EXPECT_EQ(g_ram[sequence_flag], 0);
    EXPECT_EQ(g_ram[irq_scanline], 0xE8);
    EXPECT_EQ(g_ram[obj_flags + 5], 0);
    EXPECT_EQ(g_ram[prg_r7], kStage);
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0x11);  // screen mode was not 2
    // One strip redraw before the first scroll frame, one after the last.
    ASSERT_EQ(g_strips.size(), 2u);
    EXPECT_EQ(g_strips[0].variant, 1);
    EXPECT_EQ(g_strips[0].frame, g_start_frame);
    EXPECT_EQ(g_strips[1].variant, 2);
    EXPECT_EQ(g_strips[1].frame, g_end_frame);
}

TEST(RoomTransitions, HorizontalExitFromScreenModeTwoSetsTheRoomGraphicsFirst) {
    Rig r(two_horizontal_rooms());
    at_right_edge(0xF0);
    g_ram[screen_mode] = 2;
    g_ram[chr_bank_shadow + 1] = 0x11;
    r.run(func_E228);
    ASSERT_EQ(r.frames(), 64u);
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0x42);
    EXPECT_EQ(g_ram[screen_mode], 0);
    EXPECT_EQ(g_ram[stream_screen], 9);
}

TEST(RoomTransitions, StageZeroReloadsBackgroundPaletteThreeBeforeTheScroll) {
    for (int stage_number : {0, kStage}) {
        StageDataBuilder d = two_horizontal_rooms();
        d.byte(stage0_room_palette, 0x0A).byte(stage0_room_palette + 1, 0x1B);
        d.byte(stage0_room_palette + 2, 0x2C).byte(stage0_room_palette + 3, 0x3D);
        Rig r(d, stage_number);
        at_right_edge(0xE8);
        r.run(func_E228);
        ASSERT_EQ(r.frames(), 64u);
        const Frame& first = r.frame(1);
        if (stage_number == 0) {
            EXPECT_EQ(first.palette3, (std::array<uint8_t, 4>{0x0A, 0x1B, 0x2C, 0x3D}));
            EXPECT_EQ(first.palette_flag, 0xFF);
        } else {
            EXPECT_EQ(first.palette3, (std::array<uint8_t, 4>{0x3C, 0x3D, 0x3E, 0x3F}));
        }
    }
}

// Which strip-redraw entries the transition uses, by where the camera stands before it.
TEST(RoomTransitions, StripRedrawEntriesBeforeAndAfterTheScroll) {
    struct Case {
        uint8_t a0, b0, camera;
        int before, after;  // expected Y of the call, -1 for no call
    };
    // transitions_a = {a0, $10, $11, ...}, transitions_b = {b0, $50, $51, ...}
    const Case cases[] = {
        {0x02, 0x40, 0x01, -1, 0x02},    // a0 - 1: no first call, the second takes a0 itself
        {0x02, 0x40, 0x02, 0x10, 0x10},  // k = 0: both take entry 1
        {0x02, 0x40, 0x04, 0x12, 0x12},  // k = 2: both take entry 3
        {0x02, 0x40, 0x05, -1, 0x13},    // k = 3: only the second call
        {0x02, 0x40, 0x06, -1, -1},      // k = 4, then 5: b's screens not reached yet
        {0x02, 0x07, 0x07, 0x50, 0x50},  // b's first screen: both take its entry 1
        {0x02, 0x07, 0x06, -1, -1},      // k2 = 0 after the scroll: no second call
        {0x09, 0x40, 0x05, -1, -1},      // before a's first screen
    };
    for (const Case& c : cases) {
        StageDataBuilder d;
        d.room(0, 0x2F).room(1, 0x22).room(2, 0x00);
        d.transitions_a({c.a0, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16});
        d.transitions_b({c.b0, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56});
        Rig r(d);
        at_right_edge(0xE8);
        g_ram[camera_screen] = c.camera;
        g_ram[obj_x_screen] = c.camera;
        r.run(func_E228);
        SCOPED_TRACE("camera " + std::to_string(c.camera) + " a0 " + std::to_string(c.a0) + " b0 " +
                    std::to_string(c.b0));
        ASSERT_EQ(r.frames(), 64u);
        std::vector<StripCall> want;
        if (c.before >= 0) want.push_back({1, static_cast<uint8_t>(c.before), g_start_frame});
        if (c.after >= 0) want.push_back({2, static_cast<uint8_t>(c.after), g_end_frame});
        ASSERT_EQ(g_strips.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(g_strips[i].variant, want[i].variant);
            EXPECT_EQ(g_strips[i].y, want[i].y);
            EXPECT_EQ(g_strips[i].frame, want[i].frame);
        }
    }
}

// When the horizontal exit is taken, refused, or the x clamped, by the rooms, the player's
// x and the blockers.
TEST(RoomTransitions, HorizontalExitConditionsAndBlockers) {
    struct Case {
        const char* name;
        int stage_number;
        uint8_t room0, room1, x;
        std::function<void()> setup;
        bool taken;
        uint8_t x_after_refusal;
    };
    auto none = [] {};
    const Case cases[] = {
        {"x $E4 stays", kStage, 0x21, 0x22, 0xE4, none, false, 0xE4},
        {"x $E5 goes", kStage, 0x21, 0x22, 0xE5, none, true, 0},
        {"x $0C pulled to $10", kStage, 0x21, 0x22, 0x0C, none, false, 0x10},
        {"scroll_x not 0", kStage, 0x21, 0x22, 0xF8, [] { g_ram[scroll_x] = 0x80; }, false, 0xF8},
        {"room 0 not horizontal", kStage, 0x01, 0x22, 0xF8, none, false, 0xF0},
        {"room 1 not horizontal", kStage, 0x21, 0x02, 0xF8, none, false, 0xF0},
        {"room 1 linked down", kStage, 0x21, 0x62, 0xF8, none, false, 0xF0},
        {"room 1 linked up", kStage, 0x21, 0xA2, 0xF8, none, false, 0xF0},
        {"stage 7 screen $14, slot 31 type $FB", 7, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x14; g_ram[obj_type + 31] = 0xFB; }, false, 0xF0},
        {"stage 7 screen $19, slot 31 type $FB", 7, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x19; g_ram[obj_type + 31] = 0xFB; }, false, 0xF0},
        {"stage 7 screen $14, slot 31 type $FA", 7, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x14; g_ram[obj_type + 31] = 0xFA; }, true, 0},
        {"stage 7 screen $15, slot 31 type $FB", 7, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x15; g_ram[obj_type + 31] = 0xFB; }, true, 0},
        {"stage 3 screen $14, slot 31 type $FB", kStage, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x14; g_ram[obj_type + 31] = 0xFB; }, true, 0},
        {"redraw screen 2, slot 31 alive", kStage, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x02; g_ram[obj_flags + 31] = 0x80; }, false, 0xF0},
        {"redraw screen 2, player state $0C", kStage, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x02; g_ram[player_state] = 0x0C; }, false, 0xF0},
        {"redraw screen 2, player state $0B", kStage, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x02; g_ram[player_state] = 0x0B; }, true, 0},
        {"redraw screen 3, slot 31 alive", kStage, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x03; g_ram[obj_flags + 31] = 0x80; }, true, 0},
        {"stage 15 screen 8, slot 16 alive", 15, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x08; g_ram[obj_flags + 16] = 0xC0; }, false, 0xF0},
        {"stage 15 screen 8, slot 31 alive", 15, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x08; g_ram[obj_flags + 31] = 0x80; }, false, 0xF0},
        {"stage 15 screen 8, slot 15 alive", 15, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x08; g_ram[obj_flags + 15] = 0x80; }, true, 0},
        {"stage 15 screen 9, slot 16 alive", 15, 0x21, 0x22, 0xF0,
         [] { g_ram[camera_screen] = 0x09; g_ram[obj_flags + 16] = 0x80; }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageDataBuilder d;
        d.room(0, c.room0).room(1, c.room1).room(2, 0x00);
        d.transitions_a({0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16});
        d.transitions_b({0x40, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56});
        Rig r(d, c.stage_number);
        at_right_edge(c.x);
        c.setup();
        const uint8_t camera_before = g_ram[camera_screen];
        r.run(func_E228);
        if (c.taken) {
            EXPECT_EQ(r.frames(), 64u);
            EXPECT_EQ(g_ram[room_index], 1);
            EXPECT_EQ(g_ram[camera_screen], static_cast<uint8_t>(camera_before + 1));
            EXPECT_EQ(g_ram[obj_x], 0x18);
        } else {
            EXPECT_EQ(r.frames(), 0u);
            EXPECT_EQ(g_ram[room_index], 0);
            EXPECT_EQ(g_ram[camera_screen], camera_before);
            EXPECT_EQ(g_ram[obj_x], c.x_after_refusal);
            EXPECT_TRUE(g_strips.empty());
        }
    }
}

// ---- vertical transitions -----------------------------------------------------------------

// Room 0: one screen, at camera screen 3; room 1 after it, its link bits set by the case.
StageDataBuilder vertical_rooms(uint8_t room0, uint8_t room1) {
    StageDataBuilder d;
    d.room(0, room0).room(1, room1).room(2, 0x00);
    d.byte(room_table - 1, 0x00);
    return d;
}
void in_one_screen_room(uint8_t y, uint8_t state) {
    g_ram[scroll_x] = 0;
    g_ram[scroll_y] = 0;
    g_ram[camera_screen] = 3;
    g_ram[room_index] = 0;
    g_ram[room_flags] = 0x00;
    g_ram[room_last_offset] = 0;
    g_ram[room_screen] = 0;
    g_ram[obj_x] = 0x80;
    g_ram[obj_x_screen] = 3;
    g_ram[obj_y] = y;
    g_ram[obj_y_sub] = 0x55;
    g_ram[obj_y_screen] = 0;
    g_ram[player_state] = state;
    g_ram[stream_column] = 0x11;
}

TEST(RoomTransitions, DownwardExitScrollsOneScreenIn80Frames) {
    Rig r(vertical_rooms(0x00, 0x40));
    in_one_screen_room(0xEC, 0x05);
    g_ram[obj_flags + 9] = 0x80;
    const int writes0 = a000_count();
    r.run(func_E33C);
    // Vertical mirroring for the scroll, horizontal again at its end.
    EXPECT_EQ(a000_writes_since(writes0), (std::vector<uint8_t>{0, 1}));

    ASSERT_EQ(r.frames(), 80u);
    // Frame by frame: 3 lines down the 240-line ring, the player 2.75 pixels up, vertical
    // mirroring with the menu area at $2600, one row queued at each 8-line boundary.
    uint16_t y = 0xEC00;  // the fraction was cleared
    int rows = 0;
    for (size_t i = 1; i <= 80; ++i) {
        const Frame& f = r.frame(i);
        SCOPED_TRACE("frame " + std::to_string(i));
        const int line = static_cast<int>(3 * i) % 240;
        EXPECT_EQ(f.scroll_y, line);
        y = static_cast<uint16_t>(y - 0x2C0);
        EXPECT_EQ(f.y, y >> 8);
        EXPECT_EQ(f.y_sub, y & 0xFF);
        EXPECT_EQ(f.mirroring, kMirrorVertical);
        EXPECT_EQ(f.menu_nt_hi, 0x26);
        const bool crossed = (3 * i) / 8 != (3 * (i - 1)) / 8;
        EXPECT_EQ(f.update_flag, crossed ? 0xFF : 0x00);
        if (crossed) {
            EXPECT_EQ(f.stream_column, rows % 30);  // rows 0, 1, ... from the top
            ++rows;
        }
    }
    EXPECT_EQ(rows, 30);
    // 20 pixels into the new room; horizontal mirroring and the menu area at $2A00 again.
    EXPECT_EQ(g_ram[obj_y], 0x10);
    EXPECT_EQ(g_ram[obj_y_sub], 0x00);
    EXPECT_EQ(g_ram[obj_y_screen], 0);
    EXPECT_EQ(g_ram[scroll_y], 0);
    EXPECT_EQ(g_ram[prev_scroll_y], 0);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    EXPECT_EQ(g_ram[menu_nt_hi], 0x2A);
    EXPECT_EQ(g_ram[stream_dir], 4);
    EXPECT_EQ(g_ram[stream_column], 29);
    EXPECT_EQ(g_ram[room_index], 1);
    EXPECT_EQ(g_ram[room_flags], 0x40);
    EXPECT_EQ(g_ram[scroll_dir], 1);
    EXPECT_EQ(g_ram[camera_screen], 4);
    EXPECT_EQ(g_ram[stream_screen], 4);
    EXPECT_EQ(g_ram[obj_x_screen], 4);
    EXPECT_EQ(g_ram[screen_mode], 0);
    EXPECT_EQ(g_ram[irq_scanline], 0xE8);
    EXPECT_EQ(g_ram[obj_flags + 9], 0);
    EXPECT_EQ(g_ram[prg_r7], 1);  // the room graphics leave bank 1 mapped
}

TEST(RoomTransitions, UpwardExitScrollsOneScreenIn80Frames) {
    Rig r(vertical_rooms(0x00, 0xA1));  // room 1 above, two screens, scrolling horizontally
    in_one_screen_room(0x05, 0x03);
    const int writes0 = a000_count();
    r.run(func_E33C);
    EXPECT_EQ(a000_writes_since(writes0), (std::vector<uint8_t>{0, 1}));

    ASSERT_EQ(r.frames(), 80u);
    uint16_t y = 0x0500;
    int rows = 0;
    for (size_t i = 1; i <= 80; ++i) {
        const Frame& f = r.frame(i);
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(f.scroll_y, 240 - static_cast<int>(3 * i));
        y = static_cast<uint16_t>(y + 0x2C0);
        EXPECT_EQ(f.y, y >> 8);
        EXPECT_EQ(f.mirroring, kMirrorVertical);
        // Going up the position counts from the ring's end ($FF - scroll_y, 15 lines past
        // line 0); the first step, from 0 to 237, wraps and counts 19 lines.
        const int from = 15 + static_cast<int>(3 * (i - 1));
        const bool crossed = i == 1 || (from + 3) / 8 != from / 8;
        EXPECT_EQ(f.update_flag, crossed ? 0xFF : 0x00);
        if (crossed) {
            EXPECT_EQ(f.stream_column, 29 - rows % 30);  // rows 29, 28, ... from the bottom
            ++rows;
        }
    }
    EXPECT_EQ(g_ram[obj_y], 0xE1);  // 220 pixels down the screen: 20 into the room above
    EXPECT_EQ(g_ram[obj_y_sub], 0x00);
    EXPECT_EQ(g_ram[stream_dir], 8);
    EXPECT_EQ(g_ram[room_index], 1);
    EXPECT_EQ(g_ram[room_flags], 0x20);  // a room that scrolls horizontally
    EXPECT_EQ(g_ram[room_last_offset], 1);
    EXPECT_EQ(g_ram[room_screen], 0);
    EXPECT_EQ(g_ram[camera_screen], 4);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    EXPECT_EQ(g_ram[menu_nt_hi], 0x2A);
}

// Exits that are not taken leave everything as it was and wait no frame.
TEST(RoomTransitions, VerticalExitRefusals) {
    struct Case {
        const char* name;
        uint8_t y, y_screen, state;
    };
    const Case cases[] = {
        {"up in player state 2", 0x05, 0x00, 0x02},
        {"up from y 9", 0x09, 0x00, 0x03},
        {"down from y $E7", 0xE7, 0x00, 0x03},
        {"down while above the screen", 0xEC, 0x80, 0x03},
        {"middle of the screen", 0x80, 0x00, 0x03},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A room to go to in the direction of the exit.
        Rig rig(vertical_rooms(0x00, c.y < 0x80 ? 0x80 : 0x40));
        in_one_screen_room(c.y, c.state);
        g_ram[obj_y_screen] = c.y_screen;
        g_ram[stream_dir] = 0x77;
        rig.run(func_E33C);
        EXPECT_EQ(rig.frames(), 0u);
        EXPECT_EQ(g_ram[room_index], 0);
        EXPECT_EQ(g_ram[stream_dir], 0x77);
        EXPECT_EQ(g_ram[obj_y], c.y);
        EXPECT_EQ(g_ram[obj_y_sub], 0x55);
        EXPECT_EQ(g_ram[screen_mode], 0x05);
        EXPECT_EQ(g_ram[player_state], c.state);
        EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
        EXPECT_EQ(g_ram[menu_nt_hi], 0x2A);
    }
}

// After a vertical transition the column probe at the player decides the player's state:
// nothing found sets state 0, anything found keeps the state.
TEST(RoomTransitions, PlayerStateAfterVerticalExitFollowsTheProbe) {
    for (uint8_t terrain : {0x00, 0x10}) {
        StageDataBuilder d = vertical_rooms(0x00, 0x40);
        for (int m = 0; m < 256; ++m) d.metatile_attr(m, static_cast<uint8_t>(terrain | (m & 3)));
        Rig r(d);
        in_one_screen_room(0xEC, 0x05);
        r.run(func_E33C);
        ASSERT_EQ(r.frames(), 80u);
        EXPECT_EQ(g_ram[player_state], terrain == 0 ? 0x00 : 0x05) << "terrain " << int(terrain);
    }
}

// ---- the room search ------------------------------------------------------------------------

TEST(RoomTransitions, RoomSearchChoices) {
    struct Case {
        const char* name;
        std::array<uint8_t, 4> rooms;  // room_table[-1..2]
        uint8_t index, flags, last, screen, dir;
        bool found;
        uint8_t new_index, new_flags, new_last, new_room_screen, new_scroll_dir;
        int8_t camera_step;
    };
    const Case cases[] = {
        {"middle screen refused", {0x00, 0x22, 0x40, 0x00}, 0, 0x20, 2, 1, 0x40, false, 0, 0, 0, 0, 0, 0},
        {"one-screen room, next room below", {0x00, 0x00, 0x40, 0x00}, 0, 0x00, 0, 0, 0x40, true,
         1, 0x40, 0, 0, 1, +1},
        {"one-screen room, next room above asked below", {0x00, 0x00, 0x80, 0x00}, 0, 0x00, 0, 0,
         0x40, false, 0, 0, 0, 0, 0, 0},
        {"one-screen room, previous link reversed", {0x00, 0x80, 0x40, 0x00}, 1, 0x00, 0, 0, 0x40,
         true, 0, 0x80, 0, 0, 2, -1},
        {"one-screen room, previous link reversed but no own link", {0x00, 0x80, 0x00, 0x00}, 1,
         0x00, 0, 0, 0x40, false, 0, 0, 0, 0, 0, 0},
        {"one-screen room without links", {0x00, 0x00, 0x00, 0x00}, 1, 0x00, 0, 0, 0x80, false, 0, 0, 0, 0, 0, 0},
        {"linked room forward in its own direction", {0x00, 0x00, 0x80, 0x80}, 1, 0x80, 0, 0,
         0x80, true, 2, 0x80, 0, 0, 1, +1},
        {"linked room back the other way", {0x00, 0x23, 0x40, 0x40}, 1, 0x40, 0, 0, 0x80, true, 0,
         0x23, 3, 3, 2, -1},
        {"forward: the next room must link that way", {0x00, 0x00, 0x80, 0x40}, 1, 0x80, 0, 0,
         0x80, false, 0, 0, 0, 0, 0, 0},
        {"longer room, first screen goes back", {0x00, 0x01, 0x62, 0x00}, 1, 0x20, 2, 0, 0x40,
         true, 0, 0x01, 1, 1, 2, -1},
        {"longer room, last screen goes forward", {0x00, 0x22, 0x40, 0x00}, 0, 0x20, 2, 2, 0x40,
         true, 1, 0x40, 0, 0, 1, +1},
        {"longer room, last screen, next room links the other way", {0x00, 0x22, 0x40, 0x00}, 0,
         0x20, 2, 2, 0x80, false, 0, 0, 0, 0, 0, 0},
        {"back: the room must have a link", {0x00, 0x01, 0x22, 0x00}, 1, 0x20, 2, 0, 0x40, false, 0, 0, 0, 0, 0, 0},
        {"back from room 0 refused", {0x00, 0x40, 0x00, 0x00}, 0, 0x40, 0, 0, 0x80, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageDataBuilder d;
        for (int i = 0; i < 4; ++i) d.byte(static_cast<uint16_t>(room_table - 1 + i), c.rooms[i]);
        Rig r(d);
        g_ram[room_index] = c.index;
        g_ram[room_flags] = c.flags;
        g_ram[room_last_offset] = c.last;
        g_ram[room_screen] = c.screen;
        g_ram[camera_screen] = 6;
        g_ram[stream_screen] = 0x33;
        g_ram[obj_x_screen] = 6;
        g_ram[scroll_dir] = 0x77;
        g_ram[tmp_10] = c.dir;
        r.m->map_prg(0, kStage);
        g_cpu.C = c.found ? 0 : 1;
        ASSERT_TRUE(jsr(0xC800, func_E3C7));
        EXPECT_EQ(g_cpu.C, c.found ? 1 : 0);
        if (!c.found) {
            EXPECT_EQ(g_ram[room_index], c.index);
            EXPECT_EQ(g_ram[room_flags], c.flags);
            EXPECT_EQ(g_ram[camera_screen], 6);
            EXPECT_EQ(g_ram[scroll_dir], 0x77);
            EXPECT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
            EXPECT_EQ(g_ram[menu_nt_hi], 0x2A);
            continue;
        }
        const uint8_t screen = static_cast<uint8_t>(6 + c.camera_step);
        EXPECT_EQ(g_ram[room_index], c.new_index);
        EXPECT_EQ(g_ram[room_flags], c.new_flags);
        EXPECT_EQ(g_ram[room_last_offset], c.new_last);
        EXPECT_EQ(g_ram[room_screen], c.new_room_screen);
        EXPECT_EQ(g_ram[scroll_dir], c.new_scroll_dir);
        EXPECT_EQ(g_ram[camera_screen], screen);
        EXPECT_EQ(g_ram[stream_screen], screen);
        EXPECT_EQ(g_ram[obj_x_screen], screen);
        EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
        EXPECT_EQ(g_ram[menu_nt_hi], 0x26);
    }
}

}  // namespace
