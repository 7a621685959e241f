// What the runtime reaches above itself: two calls defined by the host's game hooks and the
// debug server, and the two game RAM bytes that the clock and the host's frame callback
// write directly when a vblank passes without an NMI (game/ram.h takes these names from here).
#pragma once
#include <cstdint>

// Non-zero when a missed dispatcher target is silent (defined with the game hooks).
int game_dispatch_override(uint16_t addr);
// Asks the debug server to pause before the next frame, with the reason it reports
// (defined by the debug server).
void debug_server_request_pause(const char* reason);

constexpr uint16_t ppu_column_flag = 0x001A;
constexpr uint16_t screen_ptr = 0x0020;  // $20-$21
