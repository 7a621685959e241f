// The sprite set loader of 8 KB bank 1, on a synthetic cartridge.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"
#include "tests/support/sprite_sets.h"

namespace {

using namespace sprite_set_fixture;

// ---- sprite set loader ---------------------------------------------------------------

void call_sprite_set_loader() {
    ENTER_ROUTINE();
    // The loader sits at $A000, so the caller must map its bank there first.
    if (!jsr_addr(0x938B, 0xA000)) return;
}

TEST(SpriteSetLoader, LoadsChrBanksAndSpritePalettes) {
    struct Case {
        uint8_t set;
        uint16_t chr, colours;
        uint8_t hi, y;
    };
    // CHR entries lie at $A200 + 2 x set, colours at $A030 + 8 x set with the offset kept to 9
    // bits: set 33 gives $A242 and $A138, while set 64 gives offset $200, which drops to 0.
    const Case cases[] = {
        {0, 0xA200, 0xA030, 0xA0, 8},
        {33, 0xA242, 0xA138, 0xA1, 16},
        {64, 0xA280, 0xA030, 0xA0, 8},  // colours wrap onto set 0
        {53, 0xA26A, 0xA1D8, 0xA1, 0xB0},  // last set whose colours lie before $A200
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Machine m(sprite_set_cart());
        m.map_prg(0, 1);
        // The $EE marker has to reach both palette copies, because entries below $18 are compared
        // with it in each.
        for (int i = 0; i < 0x40; ++i) g_ram[palette_buffer + i] = 0xEE;
        g_cpu.S = 0xFD;
        g_cpu.A = c.set;
        ASSERT_EQ(m.call(call_sprite_set_loader), 1);
        // An unchanged S shows that the call left the stack balanced.
        EXPECT_EQ(g_cpu.S, 0xFD);
        EXPECT_EQ(g_ram[chr_bank_shadow + 4], chr_at(c.chr));
        EXPECT_EQ(g_ram[chr_bank_shadow + 5], chr_at(c.chr + 1));
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(g_ram[palette_buffer + 0x18 + i], colour_at(c.colours + i)) << i;
            EXPECT_EQ(g_ram[palette_base + 0x18 + i], colour_at(c.colours + i)) << i;
        }
        for (int i = 0; i < 0x18; ++i) {
            EXPECT_EQ(g_ram[palette_buffer + i], 0xEE) << i;  // palettes 0-5 untouched
            EXPECT_EQ(g_ram[palette_base + i], 0xEE) << i;
        }
        EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
        EXPECT_EQ(g_ram[chr_update_flag], 0);  // the caller asks for the CHR update
        EXPECT_EQ(g_cpu.X, 0xFF);
        // Y starts at the low byte of 8 x set and ends eight further on: for set 53, $A8 becomes
        // $B0.
        EXPECT_EQ(g_cpu.Y, c.y);
        EXPECT_EQ(g_cpu.A, colour_at(c.colours + 7));
        // The pointer's low byte stays $30; only bit 8 of the offset moves the high byte, from $A0
        // to $A1.
        EXPECT_EQ(g_ram[tmp_00], 0x30);
        EXPECT_EQ(g_ram[tmp_01], c.hi);
    }
}

}  // namespace
