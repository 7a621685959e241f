// Dropping crawler of bank 6 through the object engine (bank 28 at $8000, bank 6 at $A000):
// it creeps by obj_dir at its x speed; a player less than 6 pixels away (the low byte of
// the distance: 5 and 261 trigger, 6 does not) starts the drop, which already moves it down
// in that frame; it falls at its y speed onto the floor of probe set $12, lands with
// animation $59 in state 1 and stays; a state other than 0, or animation $51, falls at once;
// the second entry at $A490 skips the creep.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 23;
constexpr uint8_t kType = 0xC4;
constexpr uint8_t kDropAnim = 0x51, kLandedAnim = 0x59;
constexpr uint16_t kCrawlerX = 0x0100;
constexpr uint8_t kCrawlerY = 0x40, kFloorY = 0xA0;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// A floor across screens 0 and 1 at row kFloorY when asked for; otherwise open air.
CartridgeBuilder crawler_cart(bool floor) {
    probe_level::Level l;
    if (floor)
        for (int s = 0; s < 2; ++s)
            for (int x = 0; x < 0x100; x += 16) l.at(s, x, kFloorY, 0x10);
    return probe_set_terrain::cart(l, {}, {{kType, 0xA00C}});
}

struct CrawlerRig : Rig {
    explicit CrawlerRig(bool floor = false) : Rig(crawler_cart(floor)) {
        probe_set_terrain::select();
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(0x0180, 0x20);  // far off and above: no contact
        place(kSlot, kType, kCrawlerX, kCrawlerY);
        set(obj_dir, 1);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
    }
};

TEST(B06DroppingCrawler, ThePlayersDistanceLowByteBelowSixStartsTheDropInThatFrame) {
    struct Case {
        int dx;  // player x minus crawler x
        bool drops;
    };
    const Case cases[] = {{5, true}, {6, false}, {-5, true}, {-6, false}, {261, true}, {262, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx);
        CrawlerRig rig;
        rig.player(static_cast<uint16_t>(kCrawlerX + c.dx), 0x20);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.drops ? kDropAnim : 0x00);
        EXPECT_EQ(at(obj_y), c.drops ? kCrawlerY + 2 : kCrawlerY);  // moved down at once
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(x_of(), kCrawlerX);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06DroppingCrawler, CreepsByItsDirectionAtItsXSpeed) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        uint8_t x_sub;
    };
    const Case cases[] = {{0x01, 0x0101, 0x80}, {0x02, 0x00FE, 0x80}, {0x03, 0x0101, 0x80}, {0x00, 0x00FE, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        CrawlerRig rig;
        set(obj_dir, c.dir);
        set(obj_xspeed, 0x01);
        set(obj_xspeed_sub, 0x80);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x_of(), c.x);
        EXPECT_EQ(at(obj_x_sub), c.x_sub);
        EXPECT_EQ(at(obj_y), kCrawlerY);
        EXPECT_EQ(at(obj_anim), 0x00);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06DroppingCrawler, DropsOntoTheFloorAndStaysLanded) {
    CrawlerRig rig(true);
    set(obj_yspeed, 0x04);
    set(obj_xspeed, 0x01);
    rig.player(0x0103, 0x20);
    int landed_at = 0;
    for (int f = 1; f <= 40 && !landed_at; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        if (at(obj_flags) == 0x81) {
            landed_at = f;
        } else {
            ASSERT_EQ(at(obj_flags), 0x80) << "frame " << f;
            ASSERT_EQ(at(obj_anim), kDropAnim) << "frame " << f;
            ASSERT_EQ(at(obj_y), kCrawlerY + 4 * f) << "frame " << f;
        }
    }
    ASSERT_NE(landed_at, 0);
    EXPECT_EQ(at(obj_anim), kLandedAnim);
    EXPECT_EQ(at(obj_y), kFloorY - 0x10);  // on the tile top
    // The drop started before the first creep step was measured: x moved once only.
    EXPECT_EQ(x_of(), kCrawlerX + 1);
    // Landed for good: no move, no new animation start.
    set(obj_anim_frame, 3);
    set(obj_yspeed, 0x04);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), kLandedAnim);
    EXPECT_EQ(at(obj_anim_frame), 3);
    EXPECT_EQ(at(obj_y), kFloorY - 0x10);
    EXPECT_EQ(x_of(), kCrawlerX + 1);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B06DroppingCrawler, AStateOtherThanZeroOrTheDropAnimationFallsWithoutCreeping) {
    struct Case {
        uint8_t flags, anim;
    };
    const Case cases[] = {{0x81, 0x00}, {0x85, 0x33}, {0x80, kDropAnim}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << int(c.flags) << " anim " << int(c.anim));
        CrawlerRig rig;
        set(obj_flags, c.flags);
        set(obj_anim, c.anim);
        set(obj_xspeed, 0x03);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x_of(), kCrawlerX);
        EXPECT_EQ(at(obj_y), kCrawlerY + 2);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06DroppingCrawler, SecondEntryTestsTheDistanceWithoutCreeping) {
    struct Case {
        uint16_t player_x;
        bool drops;
    };
    const Case cases[] = {{kCrawlerX + 4, true}, {kCrawlerX + 0x40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player x " << std::hex << c.player_x);
        CrawlerRig rig;
        rig.player(c.player_x, 0x20);
        set(obj_xspeed, 0x03);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA490));
        EXPECT_EQ(x_of(), kCrawlerX);
        EXPECT_EQ(at(obj_anim), c.drops ? kDropAnim : 0x00);
        EXPECT_EQ(at(obj_y), c.drops ? kCrawlerY + 2 : kCrawlerY);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
