// ROM tables of the scripted entrance (8 KB bank 3 at $A000) for synthetic cartridges:
// the eight script columns, the pose frame per stage, the sprite colours and the text rows.
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/cartridge.h"

namespace frontend_entrance_tables {

constexpr int kBank3 = 3;

// One column of the script tables ($A139-$A1B7 + index).
struct EntranceScript {
    uint8_t anim, xspeed_sub, xspeed, yspeed_sub, yspeed, y, x, sprite_set;
};

inline void put_entrance_script(CartridgeBuilder& cart, int index, const EntranceScript& s) {
    const uint16_t i = static_cast<uint16_t>(index);
    cart.put(kBank3, static_cast<uint16_t>(0xA139 + i), {s.anim});
    cart.put(kBank3, static_cast<uint16_t>(0xA14B + i), {s.xspeed_sub});
    cart.put(kBank3, static_cast<uint16_t>(0xA15D + i), {s.xspeed});
    cart.put(kBank3, static_cast<uint16_t>(0xA16F + i), {s.yspeed_sub});
    cart.put(kBank3, static_cast<uint16_t>(0xA181 + i), {s.yspeed});
    cart.put(kBank3, static_cast<uint16_t>(0xA193 + i), {s.y});
    cart.put(kBank3, static_cast<uint16_t>(0xA1A5 + i), {s.x});
    cart.put(kBank3, static_cast<uint16_t>(0xA1B7 + i), {s.sprite_set});
}

// Animation frame index that completes the pose of `stage` ($A1C9 + stage).
inline void put_pose_frame(CartridgeBuilder& cart, int stage, uint8_t frame) {
    cart.put(kBank3, static_cast<uint16_t>(0xA1C9 + stage), {frame});
}

// Colours of sprite palettes 0 and 1 ($A1D9-$A1E0).
inline void put_entrance_colours(CartridgeBuilder& cart, const std::array<uint8_t, 8>& c) {
    cart.put(kBank3, 0xA1D9, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]});
}

// The 10 tiles of a stage's text row ($A1E1 + 10 x stage).
inline void put_text_row(CartridgeBuilder& cart, int stage, const std::array<uint8_t, 10>& t) {
    cart.put(kBank3, static_cast<uint16_t>(0xA1E1 + 10 * stage),
             {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], t[9]});
}

}  // namespace frontend_entrance_tables
