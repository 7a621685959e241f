// The console's registers as the game's code writes and reads them.
#pragma once
#include <cstdint>

constexpr uint16_t PPUCTRL = 0x2000;
constexpr uint16_t PPUMASK = 0x2001;
constexpr uint16_t PPUSTATUS = 0x2002;
constexpr uint16_t OAMADDR = 0x2003;
constexpr uint16_t PPUSCROLL = 0x2005;
constexpr uint16_t PPUADDR = 0x2006;
constexpr uint16_t PPUDATA = 0x2007;
constexpr uint16_t DMC_CTRL = 0x4010;
constexpr uint16_t OAMDMA = 0x4014;
constexpr uint16_t APU_STATUS = 0x4015;
constexpr uint16_t JOY1 = 0x4016;
constexpr uint16_t JOY2 = 0x4017;       // reads: pad 2
constexpr uint16_t APU_FRAME = 0x4017;  // writes: the APU frame sequencer

constexpr uint16_t MMC3_BANK_SELECT = 0x8000;
constexpr uint16_t MMC3_BANK_DATA = 0x8001;
constexpr uint16_t MMC3_MIRRORING = 0xA000;  // bit 0: 1 horizontal, 0 vertical
constexpr uint16_t MMC3_IRQ_LATCH = 0xC000;
constexpr uint16_t MMC3_IRQ_RELOAD = 0xC001;
constexpr uint16_t MMC3_IRQ_DISABLE = 0xE000;
constexpr uint16_t MMC3_IRQ_ENABLE = 0xE001;
