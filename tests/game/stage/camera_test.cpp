// The camera's follow step: how far the view follows the player, the ends of a room, the
// hand-over to the exit checks at $E228 (a stand-in here that records the state it finds)
// and the column the streaming step queues after a scroll.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/game/stage/scroll_rig.h"

namespace {

using namespace scroll_rig;

struct ExitSeen {
    int calls = 0;
    uint8_t scroll, player_x, dir, room_screen;
};
ExitSeen g_exit;

void exit_check_stand_in() {
    ++g_exit.calls;
    g_exit.scroll = g_ram[scroll_x];
    g_exit.player_x = g_ram[obj_x];
    g_exit.dir = g_ram[scroll_dir];
    g_exit.room_screen = g_ram[room_screen];
    rts();
}

struct Row {
    const char* what;
    // before
    uint8_t flags, screen_in_room, last, camera, scroll, player, prev_player;
    // after
    bool exit;
    uint8_t scroll_after, camera_after, screen_in_room_after, player_after, dir;
    bool column;
};

// scroll_dir starts at $77 so that a row that never writes it shows.
const Row kRows[] = {
    {"no bit 5: exit checks only", 0x00, 0, 3, 4, 0x40, 0xC8, 0xC0, true, 0x40, 4, 0, 0xC8, 0x77, false},
    {"no bit 5, other bits set", 0xDF, 1, 3, 4, 0x40, 0x50, 0x58, true, 0x40, 4, 1, 0x50, 0x77, false},
    {"standing 5 px right of the centre", 0x20, 0, 3, 4, 0x04, 0x89, 0x89, false, 0x09, 4, 0, 0x89, 1, true},
    {"standing 1 px right of the centre", 0x20, 0, 3, 4, 0x04, 0x85, 0x85, false, 0x05, 4, 0, 0x85, 1, false},
    {"standing far right: no scroll", 0x20, 0, 3, 4, 0x04, 0xA4, 0xA4, true, 0x04, 4, 0, 0xA4, 1, false},
    {"far right moving 3: inside a column", 0x20, 0, 3, 4, 0x04, 0xA4, 0xA1, false, 0x07, 4, 0, 0xA4, 1, false},
    {"far right moving 12: capped at 8", 0x20, 0, 3, 4, 0x04, 0xB0, 0xA4, false, 0x0C, 4, 0, 0xB0, 1, true},
    {"exactly at the centre moving right", 0x20, 0, 3, 4, 0x04, 0x84, 0x82, true, 0x04, 4, 0, 0x84, 1, false},
    {"far left moving 2", 0x20, 1, 3, 4, 0x40, 0xB0, 0xB2, false, 0x3E, 4, 1, 0xB0, 2, true},
    {"4 px left of the centre moving 1", 0x20, 1, 3, 4, 0x40, 0xBC, 0xBD, false, 0x3C, 4, 1, 0xBC, 2, true},
    {"far left moving 12: capped at 8", 0x20, 1, 3, 4, 0x40, 0xA0, 0xAC, false, 0x38, 4, 1, 0xA0, 2, true},
    {"moving left at the centre", 0x20, 1, 3, 4, 0x40, 0xC0, 0xC2, true, 0x40, 4, 1, 0xC0, 2, false},
    {"left into the previous screen", 0x20, 1, 3, 5, 0x02, 0x40, 0x44, false, 0xFE, 4, 0, 0x40, 2, true},
    {"left end: player pushed to $10", 0x20, 0, 3, 5, 0x01, 0x0C, 0x0E, true, 0x00, 5, 0, 0x10, 2, false},
    {"left end: player at $11 stays", 0x20, 0, 3, 5, 0x03, 0x11, 0x16, true, 0x00, 5, 0, 0x11, 2, false},
    {"right into the next screen", 0x20, 0, 2, 3, 0xFE, 0x86, 0x86, false, 0x06, 4, 1, 0x86, 1, true},
    {"right into the last screen: scroll 0", 0x20, 1, 2, 4, 0xFC, 0x84, 0x84, false, 0x00, 5, 2, 0x84, 1, true},
    {"right into the last screen: player held at $F0", 0x20, 1, 2, 4, 0xFA, 0xF4, 0xEE, false, 0x00, 5, 2, 0xF0, 1,
     true},
    {"on the last screen: exit checks", 0x20, 2, 2, 5, 0x00, 0x90, 0x88, true, 0x00, 5, 2, 0x90, 1, false},
};

TEST(Camera, FollowsThePlayerWithinTheRoom) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.what);
        Rig rig;
        ScopedRoutine exit_check(0xE228, kFixedBank, exit_check_stand_in, "exit_check");
        g_exit = ExitSeen{};
        g_ram[room_flags] = r.flags;
        g_ram[room_screen] = r.screen_in_room;
        g_ram[room_last_offset] = r.last;
        g_ram[camera_screen] = r.camera;
        g_ram[scroll_x] = g_ram[prev_scroll_x] = r.scroll;
        g_ram[obj_x] = r.player;
        g_ram[prev_player_x] = r.prev_player;
        g_ram[scroll_dir] = 0x77;
        g_ram[screen_mode] = 0;
        g_ram[ppu_column_flag] = 0;
        // The stream runs in the camera's direction, so a queued column is the next one.
        uint8_t dir = r.dir == 2 ? 2 : 1;
        g_ram[stream_dir] = dir;
        g_ram[stream_column] = 9;
        g_ram[stream_screen] = r.camera;
        uint8_t s0 = g_cpu.S;

        ASSERT_EQ(rig.m.call(func_E16A), 1);
        EXPECT_EQ(g_cpu.S, static_cast<uint8_t>(s0 + 2));  // one RTS: the camera's own
        EXPECT_EQ(g_exit.calls, r.exit ? 1 : 0);
        if (r.exit) {
            EXPECT_EQ(g_exit.scroll, r.scroll_after);
            EXPECT_EQ(g_exit.player_x, r.player_after);
            EXPECT_EQ(g_exit.dir, r.dir);
        }
        EXPECT_EQ(g_ram[scroll_x], r.scroll_after);
        EXPECT_EQ(g_ram[camera_screen], r.camera_after);
        EXPECT_EQ(g_ram[room_screen], r.screen_in_room_after);
        EXPECT_EQ(g_ram[obj_x], r.player_after);
        EXPECT_EQ(g_ram[scroll_dir], r.dir);
        EXPECT_EQ(g_ram[ppu_column_flag], r.column ? 0xFF : 0x00);
        EXPECT_EQ(g_ram[stream_column], r.column ? (dir == 1 ? 10 : 8) : 9);
        if (r.column) {
            EXPECT_EQ(g_ram[ppu_update_buffer + 1], g_ram[stream_column]);
        }
    }
}

TEST(Camera, ScrollsAtMostEightPixelsAFrameWhileThePlayerRunsRight) {
    // A player running right at 3 px a frame from left of the centre: once past the centre
    // the view follows at the player's speed and holds it at screen x $80.
    Rig rig;
    ScopedRoutine exit_check(0xE228, kFixedBank, exit_check_stand_in, "exit_check");
    g_exit = ExitSeen{};
    g_ram[room_flags] = 0x20;
    g_ram[room_screen] = 0;
    g_ram[room_last_offset] = 5;
    g_ram[camera_screen] = 0;
    g_ram[scroll_x] = 0;
    g_ram[obj_x] = 0x70;
    g_ram[stream_dir] = 1;
    g_ram[stream_column] = 0x1F;
    g_ram[stream_screen] = 0;
    int columns = 0;
    unsigned player = 0x70, view = 0;
    for (int frame = 0; frame < 200; ++frame) {
        g_ram[prev_player_x] = g_ram[obj_x];
        g_ram[prev_scroll_x] = g_ram[scroll_x];
        player += 3;
        g_ram[obj_x] = static_cast<uint8_t>(player);
        g_ram[ppu_column_flag] = 0;
        ASSERT_EQ(rig.m.call(func_E16A), 1);
        unsigned now = g_ram[camera_screen] * 256u + g_ram[scroll_x];
        ASSERT_LE(now - view, 8u);
        view = now;
        unsigned on_screen = (player - view) & 0xFF;
        if (frame > 40) {
            EXPECT_EQ(on_screen, 0x80u) << "frame " << frame;
        }
        if (g_ram[ppu_column_flag]) ++columns;
    }
    // The view moved (player - $80) px, one column queued per 8-px boundary crossed, and
    // the stream went on from column $1F of screen 0 one column per boundary.
    EXPECT_EQ(view, player - 0x80);
    EXPECT_EQ(columns, static_cast<int>(view / 8));
    EXPECT_EQ(g_ram[stream_screen] * 32 + g_ram[stream_column], 0x1F + columns);
}

}  // namespace
