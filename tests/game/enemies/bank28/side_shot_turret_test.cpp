// Lobbing turret with side shots of bank 28: the pairs of side shots on their 30/30/90-frame
// rhythm, the two-lob series while the player is within $50 px with its 120-frame pause,
// the lob's speed class by distance, and what a shortage of slots leaves.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Runs the turret routine frame by frame and reads the results back from the object table in
// g_ram. A rig places the turret and the player, and the player's distance decides whether a step
// may lob or only counts towards the side shots. Most tests call the routine directly, and the
// last one goes through the engine's frame loop. New shots take the highest free slot, so slot 31
// shows whether something was fired, provided it is emptied between shots.
void func_9DB4_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 17;
constexpr uint8_t kType = 0x5D;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x_of(int slot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

CartridgeBuilder turret_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x9DB4}});
    c.put(28, 0x9EA5, {0x10, 0x00, 0xF0, 0xFF});  // pair_shot_offset_table: +16 right, -16 left
    // Entries 1 to 3 are upper limits for the classes: $2F is below $30 but not below $10, so it
    // gives class 2, and $40 or more stays in class 0.
    c.put(28, 0x9F06, {0xEE, 0x40, 0x30, 0x10});  // lob_distance_table (entry 0 unread)
    // Each fraction ends in its class number and each whole equals it, so a lob's speed shows
    // which entry was read.
    c.put(28, 0x9F0A, {0xB0, 0xB1, 0xB2, 0xB3});  // lob x speed fractions by class
    c.put(28, 0x9F0E, {0x00, 0x01, 0x02, 0x03});  // lob x speed wholes by class
    return c;
}

struct TurretRig : Rig {
    explicit TurretRig(uint16_t player_x) : Rig(turret_cart()) {
        player(player_x, 0x80);
        place(kSlot, kType, 0x0180, 0x60);
        set(obj_anim, 0x59);
    }
    bool step() { return call(kSlot, func_9DB4_b14); }
    // Frees every child slot (the shots would otherwise fill the table).
    static void clear_children() {
        // Starts at 18 to spare the turret itself in slot 17.
        for (int s = 18; s < 32; ++s) g_ram[obj_flags + s] = 0;
    }
};

// The player is $170 px away, far outside lob range. The set-up frame already counts, so the first
// pair comes on frame 30, not 31.
TEST(SideShotTurret, PairsOfSideShotsEveryThirtyFramesAndNinetyAfterEveryThird) {
    TurretRig rig(0x0010);  // far away: no lobs
    set(obj_dir, 2);
    std::vector<int> pair_frames;
    for (int f = 1; f <= 250; ++f) {
        ASSERT_TRUE(rig.step());
        if (at(obj_flags, 31)) {
            pair_frames.push_back(f);
            if (pair_frames.size() == 1) {
                // first the turret's own heading, then the other way
                struct Shot {
                    int slot;
                    uint8_t dir;
                    uint16_t x;
                } shots[] = {{31, 2, 0x0170}, {30, 1, 0x0190}};
                for (const Shot& s : shots) {
                    SCOPED_TRACE(s.slot);
                    EXPECT_EQ(at(obj_type, s.slot), 0x1B);
                    EXPECT_EQ(at(obj_anim, s.slot), 0x73);
                    EXPECT_EQ(at(obj_hit_attr, s.slot), 0x8B);
                    EXPECT_EQ(at(obj_hp, s.slot), 0);
                    EXPECT_EQ(at(obj_dir, s.slot), s.dir);
                    EXPECT_EQ(x_of(s.slot), s.x);
                    // 4 px above the turret's y of $60.
                    EXPECT_EQ(at(obj_y, s.slot), 0x5C);
                    EXPECT_EQ(at(obj_xspeed, s.slot), 0x01);
                    EXPECT_EQ(at(obj_xspeed_sub, s.slot), 0x80);
                }
                EXPECT_EQ(at(obj_dir), 2) << "after a whole pair it faces as before";
            }
            TurretRig::clear_children();
        }
    }
    // The long wait follows the third pair: 90 + 90 = 180. The next would be due on frame 330,
    // after the loop ends.
    EXPECT_EQ(pair_frames, (std::vector<int>{30, 60, 90, 180, 210, 240}));
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(g_cpu.X, kSlot);
}

// Over 250 frames with four lobs the side-shot timer counts at most 246 times, so from 255 it
// never runs out.
TEST(SideShotTurret, LobsTwiceThirtyOneFramesApartThenPauses) {
    TurretRig rig(0x0140);  // $40 px to the left
    set(obj_flags, 0x81);
    set(obj_work_a, 255);  // keeps the side shots out of the way
    set(obj_dir, 1);
    set(obj_y_screen, 0);
    std::vector<int> lobs;
    for (int f = 1; f <= 250; ++f) {
        // Read before the step, because a lob frame must leave it as it was.
        uint8_t side_timer = at(obj_work_a);
        ASSERT_TRUE(rig.step());
        if (at(obj_flags, 31)) {
            lobs.push_back(f);
            EXPECT_EQ(at(obj_type, 31), 0x0C);
            EXPECT_EQ(at(obj_anim), 0x5A);
            EXPECT_EQ(at(obj_work_a), side_timer) << "no side-shot count on a lob frame";
            TurretRig::clear_children();
        }
        // Frame 62: the second lob on frame 32 is followed by 30 counted frames, then the pause
        // begins instead of a third lob.
        if (f == 1 + 31 + 30) {
            EXPECT_EQ(at(obj_flags), 0x82);
            EXPECT_EQ(at(obj_work_c), 120);
            EXPECT_EQ(at(obj_work_d), 0);
        }
    }
    // The pause uses up frames 63 to 182, so the next series starts on 183 and its second lob
    // falls on 214.
    EXPECT_EQ(lobs, (std::vector<int>{1, 32, 1 + 31 + 30 + 120 + 1, 1 + 31 + 30 + 120 + 1 + 31}));
    EXPECT_EQ(at(obj_dir), 2) << "faces the player";
}

// The distances sit on both sides of each limit, and the negative ones show that only the size of
// the distance picks the class.
TEST(SideShotTurret, LobChildAndSpeedClassByDistance) {
    struct Case {
        int dx;
        int cls;
        bool lob;
    } cases[] = {{0x0F, 3, true}, {0x10, 2, true}, {-0x2F, 2, true}, {0x30, 1, true},
                 {-0x3F, 1, true}, {0x40, 0, true}, {0x4F, 0, true}, {0x50, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        TurretRig rig(static_cast<uint16_t>(0x0180 + c.dx));
        set(obj_flags, 0x81);
        set(obj_work_a, 5);
        set(obj_y, 0x08);
        set(obj_y_screen, 2);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(g_cpu.X, kSlot);
        if (!c.lob) {
            EXPECT_EQ(at(obj_flags, 31), 0);
            EXPECT_EQ(at(obj_work_a), 4) << "the side-shot timer counts";
            continue;
        }
        // Counting these 30 down puts the next lob 31 frames later.
        EXPECT_EQ(at(obj_work_c), 30);
        EXPECT_EQ(at(obj_xspeed, 31), c.cls);
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0xB0 + c.cls);
        EXPECT_EQ(at(obj_yspeed, 31), 4);
        EXPECT_EQ(at(obj_yspeed_sub, 31), 0);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x8B);
        EXPECT_EQ(at(obj_anim, 31), 0x73);
        EXPECT_EQ(x_of(31), 0x0180);
        EXPECT_EQ(at(obj_y, 31), 0xF8) << "16 px higher in 8 bits";
        // $08 - $10 borrows, but the borrow does not reach the screen byte.
        EXPECT_EQ(at(obj_y_screen, 31), 2);
        EXPECT_EQ(at(obj_dir, 31), c.dx >= 0 ? 1 : 2);
    }
}

TEST(SideShotTurret, OneFreeSlotGivesOneShotAndLeavesTheTurretTurned) {
    TurretRig rig(0x0010);
    // Fills 16 to 30 around the turret, leaving only slot 31 free.
    for (int s = 16; s < 31; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_flags, 0x81);
    set(obj_work_a, 1);
    set(obj_dir, 2);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_dir, 31), 2);
    // The turret turns round before the second shot looks for a slot, and only a completed pair
    // turns it back.
    EXPECT_EQ(at(obj_dir), 1) << "the pair stopped after its first shot";
    // The short pair still reloads the timer.
    EXPECT_EQ(at(obj_work_a), 30);
    EXPECT_EQ(at(obj_work_b), 1);
}

// Only $5A with both frame and timer at 0 changes back. The far player keeps a new lob from
// setting $5A again.
TEST(SideShotTurret, TheLobAnimationTurnsBackOnceItHasRunThrough) {
    struct Case {
        uint8_t anim, frame, timer, want;
    } cases[] = {{0x5A, 0, 0, 0x59}, {0x5A, 1, 0, 0x5A}, {0x5A, 0, 2, 0x5A}, {0x58, 0, 0, 0x58}};
    for (const Case& c : cases) {
        TurretRig rig(0x0010);
        set(obj_flags, 0x81);
        set(obj_work_a, 9);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_anim), c.want);
    }
}

TEST(SideShotTurret, ThroughTheEngine) {
    // $4F px to the left, the last distance that still lobs.
    TurretRig rig(0x0131);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_type, 31), 0x0C) << "the first lob";
    // Of the three frames, the lob frame does not count and the other two do.
    EXPECT_EQ(at(obj_work_a), 30 - 2);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
