// The rising and gliding platform of bank 5: it rises for obj_work_a frames with its glide
// count going down alongside, waits out the rest of that count, then glides from speed 0
// adding $10/256 px per frame up to 4.0, publishing obj_dir and its speed for the player
// it carries in every gliding frame.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A68E_b2();
void func_A6AF_b2();
void func_CDEC();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0xBA;
constexpr uint8_t kUnpublished = 0x77;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
int speed() { return at(obj_xspeed) << 8 | at(obj_xspeed_sub); }
int published() { return g_ram[platform_speed + 1] << 8 | g_ram[platform_speed]; }

struct PlatformRig : Rig {
    PlatformRig(uint8_t rise, uint8_t wait, uint8_t dir)
        : Rig(probe_set_terrain::cart({}, {}, {{kType, 0xA68E}})) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0080, 0x70);
        place(kSlot, kType, 0x0080, 0x90);
        set(obj_work_a, rise);
        set(obj_work_b, wait);
        set(obj_dir, dir);
        set(obj_yspeed, 0x01);
        set(obj_yspeed_sub, 0x40);
        set(obj_xspeed, 0x00);
        set(obj_xspeed_sub, 0x80);
        unpublish();
    }
    void unpublish() {
        g_ram[platform_dir] = kUnpublished;
        g_ram[platform_speed] = kUnpublished;
        g_ram[platform_speed + 1] = kUnpublished;
    }
};

TEST(B05RisingGlidingPlatform, RisesWaitsAndAcceleratesToFourPublishingItsMotion) {
    PlatformRig rig(8, 20, 0x02);
    // Rising: y - 1.25 and x - 0.5 a frame, nothing published.
    ASSERT_TRUE(rig.frames(8));
    EXPECT_EQ(at(obj_y), 0x90 - 10);
    EXPECT_EQ(at(obj_y_sub), 0x00);
    EXPECT_EQ(at(obj_x), 0x80 - 4);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 12);
    EXPECT_EQ(g_ram[platform_dir], kUnpublished);
    // Waiting: 11 frames still.
    ASSERT_TRUE(rig.frames(11));
    EXPECT_EQ(at(obj_x), 0x80 - 4);
    EXPECT_EQ(at(obj_y), 0x90 - 10);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(g_ram[platform_dir], kUnpublished);
    // Gliding: from 0, $10 more every frame, published every frame, up to 4.0.
    uint16_t x = static_cast<uint16_t>((0x80 - 4) << 8 | at(obj_x_sub));
    for (int f = 1; f <= 70; ++f) {
        rig.unpublish();
        ASSERT_TRUE(rig.pass()) << "glide frame " << f;
        const int want = f < 64 ? 0x10 * f : 0x400;
        ASSERT_EQ(speed(), want) << "glide frame " << f;
        ASSERT_EQ(published(), want) << "glide frame " << f;
        ASSERT_EQ(g_ram[platform_dir], 0x02);
        x = static_cast<uint16_t>(x - want);
        ASSERT_EQ(at(obj_x), x >> 8) << "glide frame " << f;
        ASSERT_EQ(at(obj_x_sub), x & 0xFF) << "glide frame " << f;
    }
    EXPECT_EQ(at(obj_y), 0x90 - 10);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

// The player's update carries slot 0 by what the platform published.
TEST(B05RisingGlidingPlatform, ThePlayerRidesWithThePublishedSpeed) {
    PlatformRig rig(0, 0, 0x01);
    set(obj_xspeed, 0x02);
    set(obj_xspeed_sub, 0x30);
    ASSERT_TRUE(rig.call(kSlot, func_A68E_b2));
    EXPECT_EQ(g_ram[platform_dir], 0x01);
    EXPECT_EQ(published(), 0x240);
    ASSERT_TRUE(rig.call(0, func_CDEC));
    EXPECT_EQ(g_ram[obj_x], 0x82);
    EXPECT_EQ(g_ram[obj_x_sub], 0x40);
}

// A rising count above the glide count wraps the glide count below 0: a long wait follows.
TEST(B05RisingGlidingPlatform, ALongerRiseWrapsTheGlideCount) {
    PlatformRig rig(5, 3, 0x01);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_work_b), 0xFE);
    ASSERT_TRUE(rig.frames(253));
    EXPECT_EQ(at(obj_work_b), 0x01);
    EXPECT_EQ(speed(), 0x0080);
    EXPECT_EQ(g_ram[platform_dir], kUnpublished);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(speed(), 0x0010);
    EXPECT_EQ(g_ram[platform_dir], 0x01);
}

// Entered at the glide with no count left, the speed grows from where it is; the cap looks
// at the whole byte only (a whole byte that wraps to 0 is below it).
TEST(B05RisingGlidingPlatform, GlideAcceleratesFromTheCurrentSpeedAndCapsOnTheWholeByte) {
    struct Case {
        int from, to;
    } cases[] = {{0x0080, 0x0090}, {0x03E0, 0x03F0}, {0x03F0, 0x0400}, {0x04C0, 0x0400},
                 {0x07FF, 0x0400}, {0xFFF0, 0x0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << std::hex << c.from);
        PlatformRig rig(0, 0, 0x01);
        set(obj_xspeed, static_cast<uint8_t>(c.from >> 8));
        set(obj_xspeed_sub, static_cast<uint8_t>(c.from));
        ASSERT_TRUE(rig.call(kSlot, func_A6AF_b2));
        EXPECT_EQ(speed(), c.to);
        EXPECT_EQ(published(), c.to);
        EXPECT_EQ(at(obj_x), 0x80 + (c.to >> 8));
    }
}

TEST(B05RisingGlidingPlatform, TheRiseDoesNotWrapIntoAnotherScreen) {
    PlatformRig rig(4, 9, 0x01);
    set(obj_y, 0x00);
    set(obj_y_sub, 0x20);
    ASSERT_TRUE(rig.call(kSlot, func_A68E_b2));
    EXPECT_EQ(at(obj_y), 0xFE);
    EXPECT_EQ(at(obj_y_sub), 0xE0);
    EXPECT_EQ(at(obj_y_screen), 0x00);
    EXPECT_EQ(at(obj_work_a), 3);
    EXPECT_EQ(at(obj_work_b), 8);
}

}  // namespace
