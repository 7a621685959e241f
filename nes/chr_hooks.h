// CHR override hooks the PPU register model calls: defined by the CHR override module of the
// tools, which this system never starts, so the enabled flag stays 0 and the hooks idle.
#pragma once
#include <cstdint>

// Non-zero once overrides are enabled; the PPU calls the two hooks below only then.
uint8_t chr_override_active();
// A $2006 pair has loaded a new VRAM address (0-$3FFF).
void chr_override_on_ppuaddr(uint16_t addr);
// A $2007 write is about to store value into pattern memory at addr (below $2000).
void chr_override_on_chr_write(uint16_t addr, uint8_t value);
