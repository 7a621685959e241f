// Lobbing turret of bank 28: the random rest when its animation is on frame 0, the opening at
// 80 px, and the lobs of animation frames 9 and 18 with the x speed class by distance and the
// offset by heading.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Runs one turret in slot 18 against a cartridge whose tables hold easily told values, and checks
// the RAM that a step leaves. Most cases call the routine declared here directly through step();
// the last one goes through pass(), where the engine picks the routine by object type. Nothing
// draws sprites here, so the cases write the animation frame and timer themselves before stepping.
// A lobbed child is looked for in slot 31.
void func_98B3_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x3C;

// Reads and writes go to the turret's slot unless another slot is given as the last argument.
constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder turret_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x98B3}});
    // A distance below entry n gives class n, the smallest such limit winning: $10 is below $20,
    // so class 3; $3F is below $40, so class 2; $60 is below none, so class 0.
    c.put(28, 0x9989, {0xEE, 0x60, 0x40, 0x20});   // lob_range_table (entry 0 unread)
    // The low digit repeats the class, so a wrong table index shows up in the child's speed.
    c.put(28, 0x998D, {0xA0, 0xA1, 0xA2, 0xA3});   // x speed fractions by class
    c.put(28, 0x9991, {0x00, 0x01, 0x02, 0x03});   // x speed wholes by class
    c.put(28, 0x9995, {0x50, 0x70});               // lob_rest_table
    c.put(28, 0x9997, {0x08, 0x00, 0xF8, 0xFF});   // lob_offset_table: +8 right, -8 left
    return c;
}

struct TurretRig : Rig {
    TurretRig(uint16_t player_x) : Rig(turret_cart()) {
        player(player_x, 0x80);
        // Mid-screen, so a player up to $7F px away on either side stays on the same screen.
        place(kSlot, kType, 0x0180, 0x80);
        set(obj_anim, 0x30);
        set(obj_y_screen, 0);
    }
    bool step() { return call(kSlot, func_98B3_b14); }
};

// Counts matches over the eight queue entries, so a doubled request fails a case as a lacking one
// does.
int sound_requests(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

TEST(LobbingTurret, ANewTurretClosesAndRestsForARandomTime) {
    TurretRig rig(0x0100);
    // $10 + $21 + carry 0 = $31, whose bit 0 picks rest entry 1, $70. A carry of 1 would make $32
    // and pick $50.
    g_ram[rng_state + 0] = 0x21;
    g_ram[rng_state + 3] = 0x10;
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(g_ram[rng_state + 3], 0x31) << "the carry F883 leaves is 0 for heading 2";
    EXPECT_EQ(at(obj_work_a), 0x70);
    EXPECT_EQ(at(obj_hit_attr), 0xA9);
    EXPECT_EQ(at(obj_dir), 2);
    // The rest holds the animation on its frame.
    set(obj_anim_timer, 5);
    ASSERT_TRUE(rig.step());
    // The step that sets the rest does not count it down; the next one does.
    EXPECT_EQ(at(obj_work_a), 0x6F);
    EXPECT_EQ(at(obj_anim_timer), 0);
}

TEST(LobbingTurret, OpensWhenThePlayerComesWithinEightyPixels) {
    // Both sides of the limit: at 81 px the timer is cleared, which holds the animation, and at 80
    // px it is left running.
    for (int d : {0x51, 0x50}) {
        SCOPED_TRACE(d);
        TurretRig rig(static_cast<uint16_t>(0x0180 - d));
        set(obj_anim_timer, 1);
        set(obj_hit_attr, 0xA9);
        ASSERT_TRUE(rig.step());
        if (d == 0x51) {
            EXPECT_EQ(at(obj_anim_timer), 0);
            EXPECT_EQ(at(obj_hit_attr), 0xA9);
        } else {
            EXPECT_EQ(at(obj_anim_timer), 1);
            EXPECT_EQ(at(obj_hit_attr), 0xC9);
            EXPECT_EQ(at(obj_work_a), 0) << "no new rest while the animation runs";
        }
        EXPECT_EQ(at(obj_dir), 2);
    }
}

TEST(LobbingTurret, LobsOnTheFirstFrameOfAnimationFramesNineAndEighteen) {
    struct Case {
        uint8_t frame, timer;
        // Frame 9 with timer 1 shows that a held frame lobs once, and $1B that not every ninth
        // frame lobs.
        bool lob;
    } cases[] = {{9, 0, true}, {0x12, 0, true}, {9, 1, false}, {8, 0, false}, {0x1B, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame * 256 + c.timer);
        TurretRig rig(0x01C0);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        set(obj_y, 0x08);
        set(obj_y_screen, 0xFF);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_flags, 31) != 0, c.lob);
        EXPECT_EQ(sound_requests(0x1E), c.lob ? 1 : 0);
        if (!c.lob) continue;
        EXPECT_EQ(at(obj_type, 31), 0x13);
        EXPECT_EQ(at(obj_anim, 31), 0x6F);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
        EXPECT_EQ(at(obj_yspeed, 31), 0x04);
        EXPECT_EQ(at(obj_yspeed_sub, 31), 0x00);
        EXPECT_EQ(at(obj_y, 31), 0xFC) << "12 px higher in 8 bits";
        // $08 - $0C wraps to $FC without a borrow, which would have left $FE here.
        EXPECT_EQ(at(obj_y_screen, 31), 0xFF) << "copied after the child set-up";
        EXPECT_EQ(at(obj_dir, 31), 1);
        EXPECT_EQ(at(obj_x, 31) | at(obj_x_screen, 31) << 8, 0x0188);
        EXPECT_EQ(at(obj_xspeed, 31), 0x01) << "64 px: class 1";
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0xA1);
    }
}

TEST(LobbingTurret, SpeedClassByDistanceAndOffsetByHeading) {
    // The distances sit on either side of the limits, and the negative ones show that the class
    // ignores the sign while the offset follows it.
    struct Case {
        int dx;  // player x - turret x
        int cls;
        uint16_t x;
    } cases[] = {{0x10, 3, 0x0188}, {0x20, 2, 0x0188}, {-0x3F, 2, 0x0178},
                 {-0x40, 1, 0x0178}, {0x5F, 1, 0x0188}, {0x60, 0, 0x0188}, {-0x7F, 0, 0x0178}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        TurretRig rig(static_cast<uint16_t>(0x0180 + c.dx));
        set(obj_anim_frame, 9);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_xspeed, 31), c.cls);
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0xA0 + c.cls);
        EXPECT_EQ(at(obj_x, 31) | at(obj_x_screen, 31) << 8, c.x);
    }
}

TEST(LobbingTurret, NoFreeSlotMeansNoShotAndNoSound) {
    TurretRig rig(0x01C0);
    // Fills the rest of slots 16-31. Type $66 in slot 31 then serves as a marker that any child
    // written there would overwrite.
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x66, 31);
    set(obj_anim_frame, 0x12);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_type, 31), 0x66);
    EXPECT_EQ(sound_requests(0x1E), 0);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(LobbingTurret, ThroughTheEngineItRestsOpensAndLobs) {
    // The player is 64 px away, already in range, so only the rest keeps the turret closed.
    TurretRig rig(0x0140);
    ASSERT_TRUE(rig.pass());  // closes: rest_table[(0 + 0 + 0) AND 1]
    ASSERT_EQ(at(obj_work_a), 0x50);
    // $50 - $4F leaves 1, so the next pass is the one that ends the rest.
    ASSERT_TRUE(rig.frames(0x4F));
    EXPECT_EQ(at(obj_work_a), 1);
    // The renderer does not run here: it would have counted the held frame's timer to 1.
    set(obj_anim_timer, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xC9) << "opens at the end of the rest";
    set(obj_anim_frame, 9);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_type, 31), 0x13);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
