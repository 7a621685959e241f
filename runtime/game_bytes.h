// The two game RAM bytes the runtime writes itself: when a vblank passes without an NMI, the
// clock (and the host's frame callback) set them so the game's frame wait goes on. game/ram.h
// takes these names from here.
#pragma once
#include <cstdint>

constexpr uint16_t ppu_column_flag = 0x001A;
constexpr uint16_t screen_ptr = 0x0020;  // $20-$21
