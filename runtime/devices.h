// The devices on the CPU bus as the runtime reaches them. The hardware models (nes/) sit
// above the runtime and define these; the runtime calls them only where the machine itself
// joins the two: the bus passes register accesses on, the clock raises and ends the PPU's
// vblank, the policies read PRG bytes for a miss report, power-on resets the devices, and
// the light gun looks at the PPU's mask. The PRG windows and bank bookkeeping belong to the
// runtime (the bus and the dispatcher read them on every access); the mapper sets them.
#pragma once
#include <cstdint>

// The four 8 KB CPU pages $8000, $A000, $C000, $E000 as the bus sees them (null: no data).
// They always point into the PRG data; a bank switch only moves these pointers.
extern const uint8_t* g_prg_pages[4];
// Bank bookkeeping read by the dispatcher, the policies and the tools.
extern int g_current_bank;    // 16 KB bank whose names cover the $8000 window
extern int g_mmc3_r6_odd;     // 1 when R6 (wrapped to the bank count) is odd
extern int g_mmc3_r7_even;    // 1 when R7 (wrapped to the bank count) is even
extern int g_mmc3_bank_a000;  // R7 (wrapped) halved

// Bus: PPU registers (address $2000-$2007), APU status and registers ($4000-$4017 but the
// ports), mapper registers ($8000-$FFFF).
uint8_t ppu_read_reg(uint16_t addr);
void ppu_write_reg(uint16_t addr, uint8_t value);
uint8_t apu_read_status();
void apu_write(uint16_t addr, uint8_t value);
void mapper_write(uint16_t addr, uint8_t value);
// The PRG byte the CPU sees at addr (0 below $8000 or without PRG data).
uint8_t mapper_peek_prg(uint16_t addr);

// Clock: the PPU side of a vblank's start (flag set, sprite-0 hit and split cleared, scroll
// copies zeroed), whether PPUCTRL asks for the NMI, and the end of a vblank's callback.
void ppu_begin_vblank();
bool ppu_nmi_enabled();
void ppu_end_vblank();

// Power-on: the APU back to its start, the PPU register trace file opened afresh.
void apu_init();
void ppu_open_trace();

// Light gun: a new pull of the trigger restarts the PPU's sprite-0 poll emulation; PPUMASK
// as last written, and its two rendering bits.
void ppu_clear_spr0_poll();
extern uint8_t g_ppumask;
constexpr uint8_t kPpuMaskBackground = 0x08;
constexpr uint8_t kPpuMaskSprites = 0x10;
