// The CPU bus: every memory operand of translated code goes through nes_read / nes_write.
#pragma once
#include <cstdint>
#include "runtime/cpu.h"
#include "runtime/devices.h"  // mapper_write

uint8_t nes_read_io(uint16_t addr);             // everything above the RAM mirrors
void nes_write_io(uint16_t addr, uint8_t value);
void nes_ws_note_ram_write(uint16_t addr, uint8_t value);

inline uint8_t nes_read(uint16_t addr) {
    if (addr < 0x2000) return g_ram[addr & 0x7FF];
    return nes_read_io(addr);
}

inline void nes_write(uint16_t addr, uint8_t value) {
    if (addr < 0x2000) {
        g_ram[addr & 0x7FF] = value;
        if (g_ws_oam_sidecar) nes_ws_note_ram_write(addr, value);
        return;
    }
    if (addr >= 0x8000) {  // bank registers: straight to the mapper
        mapper_write(addr, value);
        return;
    }
    nes_write_io(addr, value);
}

uint16_t nes_read16(uint16_t addr);
// Zero-page pointer read straight from RAM; the high byte wraps within page 0.
inline uint16_t nes_read16zp(uint8_t zp) {
    return static_cast<uint16_t>(g_ram[zp] | g_ram[static_cast<uint8_t>(zp + 1)] << 8);
}
// Indirect-jump pointer read with the 6502's page wrap, through the bus.
uint16_t nes_read16_jmpbug(uint16_t addr);
