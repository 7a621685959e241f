#include "tests/support/world_walk.h"

#include <cstring>

#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
#include "tests/support/world_cartridge.h"

namespace world_walk {

namespace {
constexpr uint8_t kStart = 0x10, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;
constexpr int kHoldAfterLanding = 90;
constexpr int kHoldAfterRoomChange = 120;
}  // namespace

int player_x() { return g_ram[obj_x_screen] << 8 | g_ram[obj_x]; }

void set_player_x(int x) {
    g_ram[obj_x_screen] = static_cast<uint8_t>(x >> 8);
    g_ram[obj_x] = static_cast<uint8_t>(x);
}

uint8_t front_end_pad(Walk& w) {
    const int f = ++w.phase_frames;
    switch (w.phase) {
    case 0:
        // Start once the first menu's cursor is up and faded in.
        if (f == 1 && g_ram[0x200] != 0x97) w.phase_frames = 0;
        if (f == 1 && g_ram[0x200] == 0x97) w.menu_seen = true;
        if (f > 20 && f < 24) return kStart;
        if (f >= 24) w.phase = 1, w.phase_frames = 0;
        return 0;
    case 1:
        if (g_ram[screen_mode] == 0x07) w.phase = 2, w.phase_frames = 0;
        return 0;
    case 2:
        if (w.target_stage != 0 && f > 40 && f < 44) return kUp;
        if (w.target_stage == 1 && f > 50 && f < 54) return kLeft;
        if (f > 60 && f < 64) return kStart;
        if (f >= 64) w.phase = 3, w.phase_frames = 0;
        return 0;
    default:
        if (g_ram[player_state] == 0x04) w.phase = 4, w.phase_frames = 0;
        return 0;
    }
}

bool step_rooms(Walk& w, int pixels) {
    namespace wc = world_cartridge;
    const int room = g_ram[room_index];
    if (room != w.room) {
        w.hold = w.room < 0 ? kHoldAfterLanding : kHoldAfterRoomChange;
        w.room = room;
    }
    if (room == wc::kBossRoom) return true;
    if (w.hold > 0) {
        w.hold -= 1;
        return false;
    }
    const int x = player_x();
    if (room == 0 || room == 1) {
        // Right, up to the room's end: room 0 then hands over to room 1; room 1 ends over
        // the gap in its last screen's floor, where the player drops into room 2.
        const int end = room == 0 ? (wc::kRoom0LastScreen << 8 | 0xF8) : (wc::kRoom1LastScreen << 8 | 0xD0);
        if (x < end) set_player_x(x + pixels);
    } else if (room == 2) {
        // Left, to the gap at the left end of room 2's floor.
        const int end = wc::kRoom2Screen << 8 | 0x10;
        if (x > end) set_player_x(x - pixels);
    }
    return false;
}

Place place() {
    // The stage loop waits in its end-of-frame routine, called from one of the game flow's
    // routines (whichever the flow last jumped into).
    static constexpr const char* kFlow[] = {"func_C8D0", "func_C8FF", "func_C9B3", "func_CA73", "func_CBCE"};
    if (std::strcmp(trelk_stack_name(0), "func_FF21") == 0 && std::strcmp(trelk_stack_name(1), "func_FF57") == 0)
        for (const char* flow : kFlow)
            if (std::strcmp(trelk_stack_name(2), flow) == 0) return Place::kStageLoop;
    for (int i = 0; i < kTrelkStackSize; ++i) {
        const char* name = trelk_stack_name(i);
        if (std::strcmp(name, "func_9258_b12") == 0 || std::strcmp(name, "func_92F2_b12") == 0 ||
            std::strcmp(name, "func_9300_b12") == 0)
            return Place::kGrid;
        if (std::strcmp(name, "func_985D_b12") == 0) return Place::kGameOver;
        if (std::strcmp(name, "func_8003_b1") == 0) return Place::kWeaponMenu;
    }
    return Place::kElsewhere;
}

// The grid's tables in bank 24 at $8000: the stage of each position by phase ($9CE1, bit 7
// refused) and each position's cleared bit in progress_count ($9DED).
int grid_position(int stage) {
    const uint8_t phase = g_ram[progress_flags];
    if (phase >= 0x0A) return -1;
    for (int p = 0; p < 9; ++p)
        if (nes_read(static_cast<uint16_t>(0x9CE1 + p + phase)) == stage) return p;
    return -1;
}

bool grid_cleared(int position) {
    return (g_ram[progress_count] & nes_read(static_cast<uint16_t>(0x9DED + position))) != 0;
}

void forget_cleared(int position) {
    g_ram[progress_count] = static_cast<uint8_t>(g_ram[progress_count] & ~nes_read(static_cast<uint16_t>(0x9DED + position)));
}

uint8_t grid_pad(int position, int frames) {
    // Past the grid's first frames (its decoration), one press every eight frames.
    if (frames < 30 || frames % 8 >= 3) return 0;
    const int column = g_ram[tmp_12], row = g_ram[tmp_13] / 3;
    const int want_column = position % 3, want_row = position / 3;
    if (column < want_column) return kRight;
    if (column > want_column) return kLeft;
    if (row < want_row) return kDown;
    if (row > want_row) return kUp;
    return kStart;
}

uint8_t game_over_pad(bool go_on, int frames) {
    // The items are up once the cursor (sprite 0) stands on one of them: y $B7 the upper,
    // $C7 the lower. Then one press every eight frames.
    const uint8_t cursor = g_ram[oam_buffer], wanted = go_on ? 0xC7 : 0xB7;
    if ((cursor != 0xB7 && cursor != 0xC7) || frames % 8 >= 3) return 0;
    if (cursor != wanted) return go_on ? kDown : kUp;
    return kStart;
}

uint8_t weapon_menu_pad(int moves, int pick, int frames) {
    // Past the window's opening, one press every 16 frames.
    if (frames < 30 || frames % 16 >= 3) return 0;
    const int step = (frames - 30) / 16;
    const uint8_t cursor = g_ram[menu_cursor];
    if (cursor == 0xFF) return kRight;  // the energy-tank entry: Right goes to entry 0
    if (step < moves) {
        static constexpr uint8_t kMoves[] = {kUp, kDown, kRight};
        return kMoves[(pick + step) % 3];
    }
    return kStart;
}

}  // namespace world_walk
