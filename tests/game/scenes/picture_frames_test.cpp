// The picture-frame routine of bank 13: the next picture's sprite list goes to the start
// of the OAM buffer (up to its $FF mark, at most 64 entries), its size to oam_index and
// obj_work_d[0], its eight colours to sprite palettes 2 and 3, and the number advances.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace {

constexpr int kBank = 13;
constexpr uint16_t kListLo = 0xA04D, kListHi = 0xA056, kColours = 0xA360;
constexpr uint8_t kOamUntouched = 0xA5;

// Picture n: a list of `entries` OAM entries (byte j of entry e is e * 4 + j + n), then the
// end mark unless `no_end`; colours $30 + 8n + k.
void put_picture(CartridgeBuilder& cart, uint8_t n, int entries, bool no_end = false) {
    const uint16_t at = static_cast<uint16_t>(0xA400 + 0x100 * n);
    cart.put(kBank, static_cast<uint16_t>(kListLo + n), {static_cast<uint8_t>(at)});
    cart.put(kBank, static_cast<uint16_t>(kListHi + n), {static_cast<uint8_t>(at >> 8)});
    std::vector<uint8_t> list;
    for (int e = 0; e < entries; ++e)
        for (int j = 0; j < 4; ++j) list.push_back(static_cast<uint8_t>(e * 4 + j + n));
    if (!no_end) list.push_back(0xFF);
    cart.put(kBank, at, list);
    std::vector<uint8_t> colours;
    for (int k = 0; k < 8; ++k) colours.push_back(static_cast<uint8_t>(0x30 + 8 * n + k));
    cart.put(kBank, static_cast<uint16_t>(kColours + 8 * n), colours);
}

bool show_picture() { return jsr_addr(0xC800, 0xA000); }

TEST(PictureFrames, CopiesTheListAndColoursOfTheNextPicture) {
    struct Case {
        const char* what;
        uint8_t n;
        int entries;
        bool no_end;
        uint8_t oam_bytes;  // oam_index and obj_work_d[0] afterwards
        int copied;         // entries copied
    };
    const Case cases[] = {
        {"an empty list copies nothing", 0, 0, false, 0, 0},
        {"three entries", 4, 3, false, 12, 3},
        {"the last picture of the table", 8, 5, false, 20, 5},
        {"64 entries fill the page and the offset wraps to 0", 2, 64, true, 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CartridgeBuilder cart;
        put_picture(cart, c.n, c.entries, c.no_end);
        Machine m(cart);
        m.map_prg(0x0C, kBank);
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = kOamUntouched;
        for (int i = 0; i < 32; ++i) g_ram[palette_base + i] = static_cast<uint8_t>(i);
        g_ram[obj_work_c] = c.n;
        g_ram[oam_index] = 0x77;
        g_ram[obj_work_d] = 0x77;
        g_ram[palette_upload_flag] = 0;
        g_cpu.S = 0xFD;
        ASSERT_TRUE(show_picture());
        EXPECT_EQ(g_cpu.S, 0xFD);
        EXPECT_EQ(g_ram[oam_index], c.oam_bytes);
        EXPECT_EQ(g_ram[obj_work_d], c.oam_bytes);
        for (int i = 0; i < 256; ++i) {
            const uint8_t want = i < 4 * c.copied ? static_cast<uint8_t>(i + c.n) : kOamUntouched;
            ASSERT_EQ(g_ram[oam_buffer + i], want) << "OAM byte " << i;
        }
        for (int k = 0; k < 8; ++k) EXPECT_EQ(g_ram[palette_buffer + 0x18 + k], 0x30 + 8 * c.n + k);
        EXPECT_EQ(g_ram[palette_upload_flag], 8);
        // Only the shown colours change: a later fade brings back palette_base.
        for (int i = 0; i < 32; ++i) EXPECT_EQ(g_ram[palette_base + i], i);
        EXPECT_EQ(g_ram[palette_buffer + 0x17], 0);
        EXPECT_EQ(g_ram[obj_work_c], c.n + 1);
    }
}

TEST(PictureFrames, SuccessiveCallsShowPicturesInTurn) {
    CartridgeBuilder cart;
    for (uint8_t n = 0; n < 3; ++n) put_picture(cart, n, n + 1);
    Machine m(cart);
    m.map_prg(0x0C, kBank);
    g_ram[obj_work_c] = 0;
    g_cpu.S = 0xFD;
    for (uint8_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(show_picture());
        EXPECT_EQ(g_ram[oam_buffer], n);  // first byte of picture n's first entry
        EXPECT_EQ(g_ram[oam_index], 4 * (n + 1));
        EXPECT_EQ(g_ram[palette_buffer + 0x18], 0x30 + 8 * n);
        EXPECT_EQ(g_ram[obj_work_c], n + 1);
    }
}

}  // namespace
