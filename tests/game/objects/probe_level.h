// Test fixture for code that probes the background: a level in a stage's data bank, probe
// sets in the fixed bank and a rig that calls routines with a JSR.
#pragma once
#include <map>
#include <tuple>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace probe_level {

constexpr uint8_t kStackTop = 0xBF;
constexpr int kFixedBank8k = 31;

// A level: terrain types at metatiles (screen, metatile column 0-15, metatile row 0-15);
// everything else is metatile 0 of type 0. Each typed metatile gets its own id and each
// block holding one its own block id.
struct Level {
    std::map<std::tuple<int, int, int>, uint8_t> types;
    Level& at(int screen, int px, int py, uint8_t type) {
        types[{screen, px >> 4, py >> 4}] = type;
        return *this;
    }
    void put(CartridgeBuilder& cart, int bank) const {
        std::vector<uint8_t> screen_map(0x30), layouts(64 * 8), blocks(4 * 256), attrs(256);
        for (int s = 0; s < 0x30; ++s) screen_map[s] = static_cast<uint8_t>(s & 7);
        int next_block = 1, next_meta = 1;
        for (int s = 0; s < 8; ++s)
            for (int b = 0; b < 64; ++b) {
                int row = b >> 3, col = b & 7;
                bool any = false;
                uint8_t ids[4] = {0, 0, 0, 0};
                for (int q = 0; q < 4; ++q) {
                    auto it = types.find({s, col * 2 + (q & 1), row * 2 + (q >> 1)});
                    if (it == types.end()) continue;
                    any = true;
                    ids[q] = static_cast<uint8_t>(next_meta);
                    attrs[next_meta++] = static_cast<uint8_t>(it->second | 0x02);  // palette bits
                }
                if (!any) continue;
                layouts[64 * s + b] = static_cast<uint8_t>(next_block);
                for (int q = 0; q < 4; ++q) blocks[4 * next_block + q] = ids[q];
                ++next_block;
            }
        cart.put(bank, 0xA000, {static_cast<uint8_t>(bank)});
        cart.put(bank, 0xAA00, screen_map);
        cart.put(bank, 0xAF00, layouts);
        cart.put(bank, 0xB700, blocks);
        cart.put(bank, 0xBF00, attrs);
    }
};

// Probe sets: row set i at record offset 4i; column set i likewise.
struct Sets {
    std::vector<std::vector<uint8_t>> rows, columns;
    void put(CartridgeBuilder& cart) const {
        std::vector<uint8_t> off, rec;
        for (auto& r : rows) {
            off.push_back(static_cast<uint8_t>(rec.size()));
            rec.insert(rec.end(), r.begin(), r.end());
        }
        if (!off.empty()) {
            cart.put(kFixedBank8k, 0xEBE2, off);
            cart.put(kFixedBank8k, 0xEC10, rec);
        }
        off.clear();
        rec.clear();
        for (auto& c : columns) {
            off.push_back(static_cast<uint8_t>(rec.size()));
            rec.insert(rec.end(), c.begin(), c.end());
        }
        if (!off.empty()) {
            cart.put(kFixedBank8k, 0xECE1, off);
            cart.put(kFixedBank8k, 0xED07, rec);
        }
    }
};

struct Rig {
    explicit Rig(const CartridgeBuilder& cart) : m(cart) {
        m.map_prg(0, 5);
        g_ram[prg_r6] = 0;
        g_ram[prg_r7] = 5;
        g_cpu.S = kStackTop;
        g_ram[player_state] = 1;
        g_ram[invuln_timer] = 0;
        g_ram[pending_player_state] = 0;
        g_ram[bg_change] = 0;
    }
    void place(int slot, uint8_t xs, uint8_t x, uint8_t ys, uint8_t y) {
        g_ram[obj_x_screen + slot] = xs;
        g_ram[obj_x + slot] = x;
        g_ram[obj_y_screen + slot] = ys;
        g_ram[obj_y + slot] = y;
    }
    // JSR to the probe with X = slot, Y = set; true when it returned with S balanced.
    bool probe(RoutineFn fn, uint8_t slot, uint8_t set) {
        g_cpu.X = slot;
        g_cpu.Y = set;
        for (int i = 0; i < 3; ++i) g_ram[probe_types + i] = 0xEE;
        return jsr(0xC000, fn);
    }
    Machine m;
};

inline CartridgeBuilder cart_with(const Level& level, const Sets& sets, int stage_bank,
                           std::initializer_list<uint8_t> masks = {1, 2, 4, 8, 16, 32, 64, 128}) {
    CartridgeBuilder cart;
    for (int b = 0; b < 30; ++b) cart.put(b, 0xA000, {static_cast<uint8_t>(b)});
    level.put(cart, stage_bank);
    sets.put(cart);
    cart.put(kFixedBank8k, 0xEB82, masks);
    put_stage_bank_table(cart, {});  // the block pointer maps bank `stage`
    return cart;
}

inline uint8_t a000_bank() { return nes_read(0xA000); }

}  // namespace probe_level
