// The ambusher of bank 29 through the object engine: the spring at 39 px (not 40) with the
// hidden bit toggled and the jump by the direction it was made with, the flight, the one
// 48-frame hover 80 px away with its reversal, and the drop at its end (also the turn when
// no slot is free).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x2E;
constexpr uint8_t kChildType = 0x2F;
constexpr uint16_t kRts = 0xAD4A;  // the ambusher's own RTS: the child's behaviour here

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xAD09}, {kChildType, kRts}});
    c.put(29, 0xADD5, {0x20, 0x00, 0xE0, 0xFF});  // ambush jump: +$20 right, -$20 left
    c.put(29, 0xA731, {0x08, 0x00, 0xF8, 0xFF});  // child ahead: +8 right, -8 left
    return c;
}

struct AmbushRig : Rig {
    AmbushRig(uint16_t x, uint16_t player_x) : Rig(cart()) {
        player(player_x, 0x80);
        place(kSlot, kType, x, 0x60);
        set(obj_xspeed, 2);
    }
};

TEST(Ambusher, SpringsAt39PxJumpingByItsFirstDirectionThenTurningToThePlayer) {
    struct Case {
        const char* what;
        uint16_t player_x;
        uint8_t dir, sprite_flags;
        bool springs;
        uint16_t x_after;
        uint8_t dir_after, sprite_after;
    } cases[] = {
        {"40 px right", 0x0128, 1, 0x80, false, 0x0100, 1, 0x80},
        {"39 px right, made heading right", 0x0127, 1, 0x80, true, 0x0120, 1, 0x84},
        {"39 px left, made heading right", 0x00D9, 1, 0x80, true, 0x0120, 2, 0x84},
        {"39 px right, made heading left", 0x0127, 2, 0x84, true, 0x00E0, 1, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmbushRig rig(0x0100, c.player_x);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, c.sprite_flags);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x_of(), c.x_after);
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_after);  // hidden bit toggled, not cleared
        EXPECT_EQ(at(obj_flags), c.springs ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_work_a), c.springs ? 0x1E : 0);
        EXPECT_EQ(at(obj_work_c), c.springs ? 0x30 : 0);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(Ambusher, HoversOnce48FramesThenDropsAChildAndFliesOnForGood) {
    AmbushRig rig(0x0100, 0x0110);
    set(obj_dir, 1);
    ASSERT_TRUE(rig.pass());  // springs to $0120 and turns left, toward the player
    ASSERT_EQ(at(obj_dir), 2);
    set(obj_dir, 1);  // heading right from here, away from the player
    const uint8_t y0 = at(obj_y);
    int flying = 0;
    while (at(obj_flags) == 0x81 && flying < 100) {
        uint16_t x = x_of();
        ASSERT_TRUE(rig.pass());
        ++flying;
        if (at(obj_flags) == 0x81) {
            EXPECT_EQ(x_of(), x + 2);
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);  // facing its heading
        }
    }
    ASSERT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(x_of() - 0x0110, 0x50);  // the first frame 80 px away
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x00);  // turned against the heading
    EXPECT_EQ(at(obj_yspeed), 0x00);
    EXPECT_EQ(at(obj_yspeed_sub), 0x80);

    // 47 frames of hover: 30 up (obj_dir bit 0 set), 17 down, then the turn and the drop.
    const uint16_t x_hover = x_of();
    for (int n = 1; n <= 47; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags), 0x82) << n;
        EXPECT_EQ(at(obj_dir), n < 30 ? 1 : 2) << n;
        if (n == 30) {
            EXPECT_EQ(at(obj_y), y0 - 15);  // 30 frames at 0.5 px up
        }
    }
    EXPECT_EQ(at(obj_work_a), 60 - 17);
    EXPECT_EQ(x_of(), x_hover);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_dir), 1);  // the heading it had before the hover
    EXPECT_EQ(at(obj_anim), 0x3A);
    const uint8_t y_drop = at(obj_y);
    EXPECT_EQ(y_drop, y0 - 7);  // 15 up, then 8.5 down in whole pixels from $x.80
    // The child, in the highest free slot.
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), kChildType);
    EXPECT_EQ(at(obj_anim, 31), 0x35);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xCF);
    EXPECT_EQ(at(obj_hp, 31), 1);
    EXPECT_EQ(at(obj_dir, 31), 1);
    EXPECT_EQ(x_of(31), x_of() + 8);
    EXPECT_EQ(at(obj_y, 31), y_drop + 0x18);
    EXPECT_EQ(at(obj_yspeed, 31), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub, 31), 0x50);

    // It flies on at any distance and never hovers again.
    for (int n = 0; n < 200; ++n) {
        uint16_t x = x_of();
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags), 0x81) << n;
        ASSERT_EQ(x_of(), static_cast<uint16_t>(x + 2)) << n;
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(Ambusher, AHoverThatRisesAndEndsWithNoFreeSlotStillTurnsAndShowsTheTurn) {
    AmbushRig rig(0x0100, 0x0180);
    set(obj_flags, 0x82);
    set(obj_work_b, 1);
    set(obj_work_c, 2);
    set(obj_work_a, 10);
    set(obj_dir, 1);  // up
    set(obj_yspeed, 0x01);
    set(obj_yspeed_sub, 0x00);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kChildType, 0x0010, 0x10);  // every other slot in use
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x5F);  // rose 1 px
    EXPECT_EQ(at(obj_work_a), 9);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_anim), 0x3A);
    EXPECT_EQ(at(obj_y), 0x5F);  // the last frame does not move
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_anim, s), 0) << s;
        }
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(Ambusher, DirectEntriesReturnWithTheSlot) {
    for (uint16_t addr : {0xAD09, 0xAD4A, 0xAD4B, 0xAD62, 0xAD9A, 0xADB2, 0xADBF}) {
        SCOPED_TRACE(addr);
        AmbushRig rig(0x0100, 0x0180);
        set(obj_flags, 0x82);
        set(obj_work_a, 5);
        set(obj_work_c, 5);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
