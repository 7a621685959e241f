// The two platforms that carry the player: the descending step (the player on top pressed
// down 2 lines with the 240-line wrap, then set onto a floor tile; the platform kept on
// screen 0) and the conveyor (a 24-bit shift of the player's x by the animation's bit 0).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"

void func_B2AF_b14();

namespace {

using behaviour_rig::Rig;
using probe_level::kFixedBank8k;

constexpr int kSlot = 25;
constexpr uint8_t kConveyor = 0x4C;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Contact box 1: 16 lines high and 16 px wide; the conveyor's amounts +1.5 px (animation
// bit 0 clear) and -1.5 px (set, as 24-bit two's complement).
void put_common(CartridgeBuilder& c) {
    c.put(kFixedBank8k, 0xFB3B, {0x00, 0x10});
    c.put(kFixedBank8k, 0xFB5B, {0x00, 0x10});
    c.put(29, 0xB92B, {0x80, 0x80, 0x01, 0xFE, 0x00, 0xFF});
}

// A floor under x $70-$8F at lines $90-$9F; probe set 0 (the player's floor) probes x-8
// and x+8 at y+16.
CartridgeBuilder platform_cart() {
    probe_level::Level l;
    l.at(0, 0x70, 0x90, 0x10).at(0, 0x80, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {}, {{kConveyor, 0xB8F8}});
    put_common(c);
    return c;
}

struct PlatformRig : Rig {
    PlatformRig() : Rig(platform_cart()) {
        probe_set_terrain::select();
        player(0x0080, 0x40);
        place(kSlot, 0x4E, 0x0080, 0x80);
        set(obj_hit_attr, 0x01);
        set(obj_yspeed, 0x01);
        set(obj_yspeed_sub, 0x00);
    }
};

TEST(DescendingPlatformStep, PressesAPlayerOnTopDownAndMovesItself) {
    struct Case {
        const char* what;
        uint8_t player_y, platform_y;
        uint8_t player_y_out, player_screen_out, platform_y_out;
    };
    const Case cases[] = {
        {"on top, near", 0x72, 0x80, 0x74, 0, 0x81},
        {"one line above the top edge: carried", 0x70, 0x80, 0x72, 0, 0x81},
        {"a line higher: no contact", 0x6F, 0x80, 0x6F, 0, 0x81},
        {"carried across the 240-line screen", 0xEE, 0xF8, 0x00, 1, 0x09},
        {"below: floor check only, set on the tile top", 0x85, 0x80, 0x80, 0, 0x81},
        {"level: floor check only, already on the tile", 0x80, 0x80, 0x80, 0, 0x81},
        {"platform passing line $EF: back on top", 0x10, 0xEF, 0x10, 0, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlatformRig rig;
        g_ram[obj_y] = c.player_y;
        set(obj_y, c.platform_y);
        ASSERT_TRUE(rig.call(kSlot, func_B2AF_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[obj_y], c.player_y_out);
        EXPECT_EQ(g_ram[obj_y_screen], c.player_screen_out);
        EXPECT_EQ(at(obj_y), c.platform_y_out);
        EXPECT_EQ(at(obj_y_screen), 0);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(DescendingPlatformStep, ACarriedPlayerAboveAFloorIsSetOntoIt) {
    PlatformRig rig;
    g_ram[obj_y] = 0x7E;  // +2 = $80: standing on the tile row at $90
    set(obj_y, 0x88);
    g_ram[obj_x] = 0x7C;
    ASSERT_TRUE(rig.call(kSlot, func_B2AF_b14));
    EXPECT_EQ(g_ram[obj_y], 0x80);
    g_ram[obj_y] = 0x7F;  // +2 = $81: one line into the floor, pushed back onto it
    set(obj_y, 0x88);
    ASSERT_TRUE(rig.call(kSlot, func_B2AF_b14));
    EXPECT_EQ(g_ram[obj_y], 0x80);
}

TEST(Conveyor, ShiftsATouchingPlayerByTheAmountOfItsAnimationBit) {
    struct Case {
        const char* what;
        uint8_t anim, player_y;
        uint16_t player_x;
        uint8_t player_x_sub;
        uint32_t x_out;  // screen:pixel:fraction
    };
    const Case cases[] = {
        {"rightward", 0x20, 0x70, 0x0180, 0x00, 0x018180},
        {"leftward across a screen boundary", 0x21, 0x70, 0x0100, 0x40, 0x00FEC0},
        {"rightward carry out of the fraction", 0x22, 0x75, 0x0180, 0x80, 0x018200},
        {"not touching", 0x20, 0x6F, 0x0180, 0x00, 0x018000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CartridgeBuilder cart = behaviour_rig::cart({{kConveyor, 0xB8F8}});
        put_common(cart);
        Rig rig(cart);
        rig.player(c.player_x, c.player_y);
        g_ram[obj_x_sub] = c.player_x_sub;
        rig.place(kSlot, kConveyor, c.player_x, 0x80);
        set(obj_hit_attr, 0x01);
        set(obj_anim, c.anim);
        ASSERT_TRUE(rig.pass());
        uint32_t x = static_cast<uint32_t>(g_ram[obj_x_screen] << 16 | g_ram[obj_x] << 8 | g_ram[obj_x_sub]);
        EXPECT_EQ(x, c.x_out);
        EXPECT_EQ(at(obj_y), 0x80);  // the raised test leaves the platform where it was
        EXPECT_EQ(g_ram[obj_y], c.player_y);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
