#include "tools/chr_override.h"

namespace {
uint8_t s_enabled = 0;  // nothing in this system enables overrides
}  // namespace

uint8_t chr_override_active() { return s_enabled; }

void chr_override_on_ppuaddr(uint16_t addr) {
    if (!s_enabled) return;
    (void)addr;
}

void chr_override_on_chr_write(uint16_t addr, uint8_t value) {
    if (!s_enabled) return;
    (void)addr;
    (void)value;
}
