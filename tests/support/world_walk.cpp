#include "tests/support/world_walk.h"

#include "game/ram.h"
#include "runtime/cpu.h"
#include "tests/support/world_cartridge.h"

namespace world_walk {

namespace {
constexpr uint8_t kStart = 0x10, kUp = 0x08, kLeft = 0x02;
constexpr int kHoldAfterLanding = 90;
constexpr int kHoldAfterRoomChange = 120;
}  // namespace

int player_x() { return g_ram[obj_x_screen] << 8 | g_ram[obj_x]; }

void set_player_x(int x) {
    g_ram[obj_x_screen] = static_cast<uint8_t>(x >> 8);
    g_ram[obj_x] = static_cast<uint8_t>(x);
}

uint8_t front_end_pad(Walk& w) {
    const int f = w.phase_frames;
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

}  // namespace world_walk
