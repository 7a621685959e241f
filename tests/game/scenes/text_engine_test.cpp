// The typewriter text engine of bank 14: a message started by number types one tile per
// call into the one-tile record at $0780, line breaks move the cursor within the same call,
// the end freezes text_index at $FF, and the window clear blanks two rows per frame wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/game/frontend/screen_rig.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace {

constexpr int kBank = 14;
constexpr uint16_t kMessageLo = 0xA0A5;
constexpr uint16_t kMessageHi = 0xA0B3;
constexpr uint16_t kRowsLo = 0xA09D;
constexpr uint16_t kRowsHi = 0xA0A1;
constexpr uint16_t kRecHi = ppu_update_buffer, kRecLo = ppu_update_buffer + 1;
constexpr uint16_t kRecCount = ppu_update_buffer + 2, kRecTile = ppu_update_buffer + 3;
constexpr uint16_t kRecEnd = ppu_update_buffer + 4;
constexpr uint8_t kUnset = 0xEE;  // left in the record's tile and flag to see writes

// Message n lives at $A100 + $20 n.
void put_message(CartridgeBuilder& cart, uint8_t n, const std::vector<uint8_t>& bytes) {
    const uint16_t at = static_cast<uint16_t>(0xA100 + 0x20 * n);
    cart.put(kBank, static_cast<uint16_t>(kMessageLo + n), {static_cast<uint8_t>(at)});
    cart.put(kBank, static_cast<uint16_t>(kMessageHi + n), {static_cast<uint8_t>(at >> 8)});
    cart.put(kBank, at, bytes);
}

// The engine's jump-table entries, reached as the scenes reach them.
bool engine_call(uint16_t entry) { return jsr_addr(0xC800, entry); }

struct Step {
    bool writes;          // a tile record is built in this call
    uint8_t hi, lo;       // cursor address after the call
    uint8_t tile;         // tile of the record (when written)
    uint8_t index_after;  // text_index after the call
};

TEST(TextEngine, StartAndNextCharacterTypeOneTilePerCall) {
    struct Case {
        const char* what;
        uint8_t number;
        std::vector<uint8_t> text;
        std::vector<Step> steps;  // the start, then next-character calls
    };
    const Case cases[] = {
        {"two tiles then the end, which freezes", 0, {0x21, 0x08, 0x41, 0x42, 0xFF},
         {{true, 0x21, 0x08, 0x41, 3}, {true, 0x21, 0x09, 0x42, 4}, {false, 0x21, 0x0A, 0, 0xFF},
          {false, 0x21, 0x0B, 0, 0xFF}}},
        {"a line break moves the cursor in the same call", 5,
         {0x21, 0x08, 0x41, 0xFE, 0x22, 0x40, 0x42, 0xFF},
         {{true, 0x21, 0x08, 0x41, 3}, {true, 0x22, 0x40, 0x42, 7}, {false, 0x22, 0x41, 0, 0xFF}}},
        {"a message that ends at once only sets the cursor", 9, {0x23, 0x10, 0xFF},
         {{false, 0x23, 0x10, 0, 0xFF}, {false, 0x23, 0x11, 0, 0xFF}}},
        {"the low address byte wraps without carry", 13, {0x21, 0xFF, 0x41, 0x42, 0xFF},
         {{true, 0x21, 0xFF, 0x41, 3}, {true, 0x21, 0x00, 0x42, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CartridgeBuilder cart;
        put_message(cart, c.number, c.text);
        Machine m(cart);
        m.map_prg(0x0B, kBank);
        g_cpu.S = 0xFD;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            g_ram[kRecTile] = kUnset;
            g_ram[kRecCount] = kUnset;
            g_ram[kRecEnd] = kUnset;
            g_ram[ppu_update_flag] = 0x00;
            if (i == 0) {
                g_ram[text_index] = 0x00;
                g_cpu.X = c.number;
                ASSERT_TRUE(engine_call(0xA006));
                const uint16_t at = static_cast<uint16_t>(0xA100 + 0x20 * c.number);
                EXPECT_EQ(g_ram[text_ptr], static_cast<uint8_t>(at));
                EXPECT_EQ(g_ram[text_ptr + 1], at >> 8);
            } else {
                ASSERT_TRUE(engine_call(0xA003));
            }
            EXPECT_EQ(g_cpu.S, 0xFD);
            EXPECT_EQ(g_ram[kRecHi], s.hi);
            EXPECT_EQ(g_ram[kRecLo], s.lo);
            EXPECT_EQ(g_ram[text_index], s.index_after);
            if (s.writes) {
                EXPECT_EQ(g_ram[kRecTile], s.tile);
                EXPECT_EQ(g_ram[kRecCount], 0x00);
                EXPECT_EQ(g_ram[kRecEnd], 0xFF);
                EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
            } else {
                EXPECT_EQ(g_ram[kRecTile], kUnset);
                EXPECT_EQ(g_ram[kRecEnd], kUnset);
                EXPECT_EQ(g_ram[ppu_update_flag], 0x00);
            }
        }
    }
}

// The kernel's wrappers reach the engine from a scene that keeps another bank at $A000.
TEST(TextEngine, KernelWrappersTypeWithTheCallersBankKept) {
    CartridgeBuilder cart;
    put_message(cart, 8, {0x22, 0x84, 0x31, 0x32, 0xFF});
    cart.put(0x13, 0xA000, {0x77});  // tells bank 19 at $A000
    Machine m(cart);
    g_ram[prg_r6] = 0x0B;
    g_ram[prg_r7] = 0x13;
    m.map_prg(0x0B, 0x13);
    g_ram[text_index] = 8;
    g_cpu.X = 0x5A;
    g_cpu.S = 0xFD;
    ASSERT_TRUE(jsr_addr(0xC800, 0xFD8C));
    EXPECT_EQ(g_ram[kRecHi], 0x22);
    EXPECT_EQ(g_ram[kRecLo], 0x84);
    EXPECT_EQ(g_ram[kRecTile], 0x31);
    ASSERT_TRUE(jsr_addr(0xC800, 0xFDA6));
    EXPECT_EQ(g_ram[kRecLo], 0x85);
    EXPECT_EQ(g_ram[kRecTile], 0x32);
    EXPECT_EQ(g_ram[text_index], 4);
    EXPECT_EQ(g_cpu.X, 0x5A);
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(g_ram[prg_r7], 0x13);
    EXPECT_EQ(nes_read(0xA000), 0x77);
}

// Clear run as task 0 with the NMI committing each frame: rows 0 and 1 of the window are
// blank after the first frame wait, rows 2 and 3 after the second, and the call returns
// right after that second wait.
TEST(TextEngine, ClearBlanksTwoRowsPerFrameAndReturnsAfterTwoWaits) {
    using namespace screen_rig;
    const uint16_t rows[4] = {0x2244, 0x2264, 0x2284, 0x22A4};
    auto vram = [](uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; };
    for (int limit : {0, 40}) {
        SCOPED_TRACE(limit);
        CartridgeBuilder cart = screens_cart();
        for (uint8_t k = 0; k < 4; ++k) {
            cart.put(kBank, static_cast<uint16_t>(kRowsLo + k), {static_cast<uint8_t>(rows[k])});
            cart.put(kBank, static_cast<uint16_t>(kRowsHi + k), {static_cast<uint8_t>(rows[k] >> 8)});
        }
        Rig rig(cart);
        g_start_r7 = kBank;
        // Text on the window's rows and one tile on either side of them.
        for (uint16_t a = 0x2243; a <= 0x22C4; ++a) g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())] = 0x5C;
        rig.run(0xA000, limit);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const bool blank = limit > 0 || k < 2;
            for (int col = 0; col < 32; ++col) EXPECT_EQ(vram(static_cast<uint16_t>(rows[k] + col)), blank ? 0 : 0x5C);
        }
        EXPECT_EQ(vram(0x2243), 0x5C);
        EXPECT_EQ(vram(0x22C4), 0x5C);
        if (limit > 0) {
            EXPECT_TRUE(g_returned);
            EXPECT_EQ(g_return_frame, 2);
            EXPECT_EQ(rig.m.ram(ppu_update_buffer + 0x46), 0xFF);
        } else {
            EXPECT_FALSE(g_returned);
        }
    }
}

}  // namespace
