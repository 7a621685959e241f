// Test fixture for the level-data decode and the screen and block writers: one stage's level
// data in a PRG bank named by stage_bank_table, the fixed-bank tables they read, and a
// machine that calls routines with a JSR and flushes record lists through the NMI.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/vectors.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace drawing_test {

constexpr int kStageBank = 5;   // 8 KB bank of the level data
constexpr uint8_t kStackTop = 0xBF;

// Level data whose metatile attributes vary (palette bits and terrain types), so that each
// block has an attribute byte of its own.
inline StageDataBuilder varied_stage() {
    StageDataBuilder data;
    for (int m = 0; m < 256; ++m) {
        data.metatile_attr(m, static_cast<uint8_t>(((m * 7 + (m >> 3)) & 3) | ((m & 0x30) << 1)));
    }
    return data;
}

// Every stage value names kStageBank; the decode's tables at their fixed-bank addresses.
inline CartridgeBuilder drawing_cart(const StageDataBuilder& data) {
    CartridgeBuilder cart;
    data.put(cart, kStageBank);
    put_stage_bank_table(cart, std::vector<uint8_t>(0x20, kStageBank));
    put_drawing_tables(cart);  // quarter offsets, removed-block bits, draw-step columns
    return cart;
}

struct Rig {
    explicit Rig(const CartridgeBuilder& cart) : m(cart) {
        m.map_prg(0, 0);
        g_ram[prg_r6] = 0;
        g_ram[prg_r7] = 0;
        g_ram[stage] = 3;
        g_ram[bg_change] = 0;
        g_cpu.S = kStackTop;
    }
    // JSR to the routine; true when it came back with S balanced.
    bool call(RoutineFn fn) { return jsr(0xC000, fn); }
    // The NMI of a frame that is not busy: performs the pending list.
    void flush() {
        g_ram[frame_busy] = 0;
        g_ram[nmi_enable] = 0x88;
        uint8_t s = g_cpu.S;
        g_cpu.S = 0xF0;
        m.call(func_NMI);
        g_cpu.S = s;
    }
    std::vector<uint8_t> buffer(int n) const {
        std::vector<uint8_t> out;
        for (int i = 0; i < n; ++i) out.push_back(g_ram[ppu_update_buffer + i]);
        return out;
    }
    Machine m;
};

inline uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }
inline void poke_vram(uint16_t a, uint8_t v) { g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())] = v; }

}  // namespace drawing_test
