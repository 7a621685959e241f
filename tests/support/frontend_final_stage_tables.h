// The final stage's palettes for synthetic cartridges: 32 bytes of 8 KB bank 24 at $9E2A,
// copied into palette_base by the final-stage set-up.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace frontend_tables {

constexpr int kFrontEndBank = 24;  // runs at $8000
constexpr uint16_t final_stage_palettes = 0x9E2A;

inline void put_final_stage_palettes(CartridgeBuilder& cart, const std::vector<uint8_t>& colours) {
    cart.put(kFrontEndBank, final_stage_palettes, colours);
}

}  // namespace frontend_tables
