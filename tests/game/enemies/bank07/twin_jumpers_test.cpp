// The twin jumpers of bank 7 on a floor at row $90: the first run's take-off that makes the
// second twin, the second twin's wait for the first to pass x $30, hit points shared while
// linked and the split below 15, the pause while the other twin throws, landing at x $28,
// walking to the right bound, throws on B, the solo phase with its volley countdown held
// by slot 16, and the reload drawn with the incoming carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A6B2_b3();
void func_A787_b3();
void func_A972_b3();

namespace {

using behaviour_rig::Rig;

// Slot 20 is also the default of at and set below, so a read or write without a slot means the
// first twin.
constexpr int kFirst = 20, kSecond = 25;
constexpr uint8_t kTwin = 0xD6, kSecondTwin = 0xD7, kFiller = 0x01;
// $80 is one 16-line block above the floor's top at $90.
constexpr uint8_t kStand = 0x80;  // standing on the floor at row $90
constexpr uint8_t kAir = 0x40;
constexpr uint8_t kReload[2] = {0x40, 0x70};
constexpr uint8_t kJump = 0x33, kThrow = 0x34, kWalk = 0x35;

constexpr behaviour_rig::SlotReader<kFirst> at;
constexpr behaviour_rig::SlotWriter<kFirst> set;

// Floor on row $90 of screens 0 and 1, a wall block at x $A0-$AF above it; row set 1 is a
// ceiling, column set 1 a left wall. Twins enter through $A012 and $A972.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 0x100; x += 16) l.at(s, x, 0x90, 0x10);
    // The block's left edge is at x $01A0 and it stands in the row the twins walk through, so a
    // twin moving right on screen 1 runs into it.
    l.at(1, 0xA0, 0x80, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{1}, {1}, {}}, {{kTwin, 0xA012}, {kSecondTwin, 0xA972}});
    // The two reload bytes at $A96C end right where the shot offset words at $A96E begin, so a
    // third reload value would overwrite the offsets.
    c.put(7, 0xA96C, {kReload[0], kReload[1]});
    c.put(7, 0xA96E, {0x10, 0x00, 0xF0, 0xFF});
    return c;
}

// The object engine's shot-hit test stood in: counts its calls; a hit (C = 0) leaves
// obj_hp = s_hp_after.
int s_hit_calls;
bool s_hit;
// Not reset by the TwinRig constructor, so a test that sets s_hit must set this too or it gets the
// value of an earlier case.
uint8_t s_hp_after;
void shot_hit_stand_in() {
    ++s_hit_calls;
    // X has to hold the slot of the twin being tested, as the points are written to that slot's
    // obj_hp.
    if (s_hit) g_ram[obj_hp + g_cpu.X] = s_hp_after;
    g_cpu.C = s_hit ? 0 : 1;
    rts();
}

// Puts one twin in slot 20, in state 0 on the floor at x $80 with a speed of 2 pixels a frame.
// Tests then call link or solo, or set the fields by hand, to enter a later state.
struct TwinRig : Rig {
    TwinRig() : Rig(cart()), hit(0x8003, 14, shot_hit_stand_in, "shot_hit_stand_in") {
        probe_set_terrain::select();
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        // The counter and the hit switch outlive a rig, so they are cleared here to keep one case
        // from affecting the next.
        s_hit_calls = 0;
        s_hit = false;
        player(0x00F0, 0x20);  // far above: never in contact
        place(kFirst, kTwin, 0x0080, kStand);
        set(obj_xspeed, 0x02);
    }
    // Both twins alive and linked, the first in state 1 with animation `anim`.
    void link(uint8_t anim, uint8_t y) {
        // The pair is given the markers their own take-offs leave behind, 1 for the first twin and
        // 3 for the second, with each obj_work_b naming the other's slot.
        place(kSecond, kSecondTwin, 0x0060, kStand);
        set(obj_flags, 0xC1, kSecond);
        set(obj_work_a, 0x03, kSecond);
        set(obj_work_b, kFirst, kSecond);
        set(obj_anim, kJump, kSecond);
        set(obj_flags, 0x81);
        set(obj_work_a, 0x01);
        set(obj_work_b, kSecond);
        set(obj_y, y);
        set(obj_anim, anim);
    }
    // In this state obj_work_a is a countdown, so the 5 keeps the volley some frames away unless
    // the test overwrites it.
    void solo(uint8_t anim, uint8_t y) {
        set(obj_flags, 0x82);
        set(obj_work_a, 0x05);
        set(obj_y, y);
        set(obj_anim, anim);
    }
    // Takes all of slots 16-31 but one, so that a spawn finds no room. The slot left out must be
    // the object under test, which is already in use.
    void fill(int except) {
        for (int s = 16; s < 32; ++s)
            if (s != except) place(s, kFiller, 0x0010, 0x10);
    }
    // Bit 7 of obj_flags must be set, so the type byte left in a freed slot is not counted. The
    // slots come out highest first, and an expected list has to follow that order.
    std::vector<int> of_type(uint8_t type) const {
        std::vector<int> slots;
        for (int s = 31; s >= 16; --s)
            if ((at(obj_flags, s) & 0x80) && at(obj_type, s) == type) slots.push_back(s);
        return slots;
    }
    ScopedRoutine hit;
};

TEST(B07TwinJumpers, TheFirstRunTakesOffAndMakesTheSecondTwinOnce) {
    TwinRig rig;
    set(obj_anim_timer, 0x05);
    // A whole pass instead of a single call, because the new twin in slot 31 has to get its turn
    // in the same frame as the first one in slot 20.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), kJump);
    EXPECT_EQ(at(obj_work_a), 0x01);
    EXPECT_EQ(at(obj_work_b), 31);
    EXPECT_LT(at(obj_y), kStand) << "rising at $09:$3D in the same frame";
    EXPECT_EQ(at(obj_x), 0x82) << "and one step right along obj_dir";
    // The second twin, made before the first moved; it ran in the same pass and waits.
    EXPECT_EQ(at(obj_flags, 31), 0xC0);
    EXPECT_EQ(at(obj_type, 31), kSecondTwin);
    // The second twin has the x from before the step: $80, while the first is already at $82.
    EXPECT_EQ(at(obj_x, 31), 0x80);
    EXPECT_EQ(at(obj_y, 31), kStand);
    EXPECT_EQ(at(obj_work_a, 31), 0x00);
    EXPECT_EQ(at(obj_work_b, 31), kFirst);
    EXPECT_EQ(at(obj_hp, 31), 0x1C);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(rig.of_type(kSecondTwin), std::vector<int>{31});
    EXPECT_EQ(at(obj_flags, 31), 0xC0) << "still waiting: the first twin is right of x $30";
    // One call in the first pass and three in the next frames; the waiting second twin adds none.
    EXPECT_EQ(s_hit_calls, 4) << "the first twin tests itself for hits every frame";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B07TwinJumpers, TheSecondTwinWaitsUntilTheFirstIsLeftOfX30) {
    // The comparison is strict: $30 still holds the second twin and $2F lets it go. In the last
    // row the first twin is far to the right at $80, yet a nonzero obj_work_a skips the test
    // altogether.
    struct Case {
        const char* what;
        uint8_t first_x, flags, work_a;
        bool starts;
    } cases[] = {
        {"first at $30", 0x30, 0xC0, 0x00, false},
        {"first at $2F", 0x2F, 0xC0, 0x00, true},
        {"obj_work_a set: no wait", 0x80, 0xC0, 0x01, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        set(obj_x, c.first_x);
        rig.place(kSecond, kSecondTwin, 0x0080, kStand);
        set(obj_flags, c.flags, kSecond);
        set(obj_work_a, c.work_a, kSecond);
        set(obj_work_b, kFirst, kSecond);
        set(obj_anim_timer, 0x05, kSecond);
        ASSERT_TRUE(rig.call(kSecond, func_A972_b3));
        EXPECT_EQ(g_cpu.X, kSecond);
        if (!c.starts) {
            // The timer was 5 before the call; clearing it keeps the animation from advancing
            // during the wait.
            EXPECT_EQ(at(obj_anim_timer, kSecond), 0x00) << "held";
            EXPECT_EQ(at(obj_flags, kSecond), 0xC0);
            EXPECT_EQ(at(obj_xspeed, kSecond), 0x00);
            continue;
        }
        EXPECT_EQ(at(obj_xspeed, kSecond), 0x03);
        EXPECT_EQ(at(obj_xspeed_sub, kSecond), 0x2D);
        // The marker 3 is nonzero, so the wait is not entered again, and it differs from the 1 of
        // the first twin, whose take-off makes a partner.
        EXPECT_EQ(at(obj_work_a, kSecond), 0x03);
        EXPECT_EQ(at(obj_flags, kSecond), 0xC1) << "took off in the same frame";
        EXPECT_EQ(at(obj_anim, kSecond), kJump);
        EXPECT_EQ(rig.of_type(kSecondTwin), std::vector<int>{kSecond}) << "no third twin";
    }
}

TEST(B07TwinJumpers, ALinkedHitIsSharedAndBelow15SplitsThePair) {
    // The shared value is the hit twin's byte AND $1F: $EF gives $0F, $2E gives $0E, $40 gives 0.
    // The split compares this masked value with 15, so $0F keeps the pair together and $0E parts
    // it, although $2E as a whole byte is far above 15.
    struct Case {
        uint8_t hp_after, shared;
        bool split;
    } cases[] = {{0xEF, 0x0F, false}, {0x2E, 0x0E, true}, {0x1C, 0x1C, false}, {0x40, 0x00, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hp after the hit $" << std::hex << int(c.hp_after));
        TwinRig rig;
        rig.link(kJump, kAir);
        set(obj_hp, 0xFF, kSecond);  // hit-flash bits set: the copy clears them
        set(obj_hit_attr, 0x8A, kSecond);
        s_hit = true;
        s_hp_after = c.hp_after;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(s_hit_calls, 1);
        EXPECT_EQ(at(obj_hp, kSecond), c.shared);
        EXPECT_EQ(at(obj_hp), c.hp_after) << "this twin's own byte is left as the hit left it";
        if (c.split) {
            EXPECT_EQ(at(obj_flags), 0x00) << "the twin hit is gone";
            EXPECT_EQ(at(obj_x), 0x80) << "and did not move";
            // The survivor gets bit $40 added to its hit attribute, $8A to $CA, and $80 in
            // obj_work_a, which later sends it into the solo phase.
            EXPECT_EQ(at(obj_hit_attr, kSecond), 0xCA);
            EXPECT_EQ(at(obj_work_a, kSecond), 0x80);
        } else {
            EXPECT_EQ(at(obj_flags), 0x81);
            // Without a split the hit does not cost the twin its frame: $80 plus the speed of 2.
            EXPECT_EQ(at(obj_x), 0x82) << "it goes on with its jump: one step right";
            EXPECT_EQ(at(obj_hit_attr, kSecond), 0x8A);
            EXPECT_EQ(at(obj_work_a, kSecond), 0x03);
        }
    }
}

TEST(B07TwinJumpers, TheHitTestRunsOnlyLinkedWithTheOtherSlotInUse) {
    // Either condition alone is enough to skip the test: the slot named by obj_work_b is free, or
    // obj_work_a has the $80 of a lone twin. The last row shows that a miss changes nothing.
    struct Case {
        const char* what;
        bool other_free, solo, hit;
        int calls;
    } cases[] = {
        {"other slot free", true, false, true, 0},
        {"solo mode", false, true, true, 0},
        {"no hit", false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        rig.link(kJump, kAir);
        set(obj_hp, 0x1C, kSecond);
        if (c.other_free) set(obj_flags, 0x00, kSecond);
        if (c.solo) set(obj_work_a, 0x80);
        s_hit = c.hit;
        // Low enough to split the pair, so a hit wrongly let through would change both the
        // partner's points and this twin's flags.
        s_hp_after = 0x02;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(s_hit_calls, c.calls);
        EXPECT_EQ(at(obj_hp, kSecond), 0x1C);
        EXPECT_EQ(at(obj_flags), 0x81);
    }
}

TEST(B07TwinJumpers, WithNoFreeSlotTheFirstTwinTakesObjWorkBAsItsTwin) {
    // obj_work_b is 0 from the object's creation: the player's slot serves as the other
    // twin, so a hit shares its points with the player and a split makes the player "solo".
    TwinRig rig;
    // With 16-31 all taken the spawn fails and obj_work_b is not written, so it still names slot
    // 0.
    rig.fill(kFirst);
    set(obj_anim, kJump);
    // No slot is added to the address, so this is slot 0, the player's.
    g_ram[obj_hp] = 0x1C;
    s_hit = true;
    s_hp_after = 0x0E;
    ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
    EXPECT_TRUE(rig.of_type(kSecondTwin).empty());
    EXPECT_EQ(at(obj_work_a), 0x01) << "marked as having made its twin all the same";
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(s_hit_calls, 1);
    EXPECT_EQ(g_ram[obj_hp], 0x0E);
    // Only the bit added by the split is checked, because the test has not set the rest of the
    // player's byte.
    EXPECT_EQ(g_ram[obj_hit_attr] & 0x40, 0x40);
    EXPECT_EQ(g_ram[obj_work_a], 0x80);
    EXPECT_EQ(at(obj_flags), 0x00);
}

TEST(B07TwinJumpers, ALinkedTwinHoldsStillWhileTheOtherThrows) {
    // The pause depends on the other twin's animation being the throw, not on this twin's height.
    // In the last row obj_work_b still names the throwing twin, but the $80 in obj_work_a makes it
    // irrelevant.
    struct Case {
        const char* what;
        uint8_t y, other_anim, work_a;
        bool holds;
    } cases[] = {
        {"in the air", kAir, kThrow, 0x01, true},
        {"on the ground", kStand, kThrow, 0x01, true},
        {"other walking", kAir, kWalk, 0x01, false},
        {"solo mode", kAir, kThrow, 0x80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        rig.link(kJump, c.y);
        set(obj_anim, c.other_anim, kSecond);
        set(obj_work_a, c.work_a);
        set(obj_anim_timer, 0x03);
        set(obj_yspeed, 0x04);
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        // Holds in all the rows: the pause clears the timer, and so does an ordinary frame in the
        // air.
        EXPECT_EQ(at(obj_anim_timer), 0x00);
        if (c.holds) {
            EXPECT_EQ(at(obj_y), c.y);
            EXPECT_EQ(at(obj_x), 0x80);
            // The vertical speed survives the pause, so the jump can go on from where it stopped.
            EXPECT_EQ(at(obj_yspeed), 0x04);
        } else {
            EXPECT_NE(at(obj_y), c.y);
        }
    }
}

TEST(B07TwinJumpers, LandingAfterThePoseWalksFromX28TheOtherWay) {
    // Both parts of the pose are needed, frame 1 and timer 4; with either one off the twin stays
    // on its spot in the jump animation.
    struct Case {
        const char* what;
        uint8_t frame, timer, work_a;
        bool acts;
    } cases[] = {
        {"frame 0", 0x00, 0x04, 0x01, false},
        {"timer 3", 0x01, 0x03, 0x01, false},
        {"linked", 0x01, 0x04, 0x01, true},
        {"solo", 0x01, 0x04, 0x80, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        set(obj_flags, 0x81);
        set(obj_work_a, c.work_a);
        set(obj_work_b, kSecond);  // a free slot: no hit test
        set(obj_anim, kJump);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0xC0);
        // Their sum supplies the low bit for the draw in the solo row: 1 + 0 with carry 0 gives
        // index 1, hence $70.
        g_ram[rng_state + 2] = 0x01;
        g_ram[rng_state + 3] = 0x00;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        if (!c.acts) {
            EXPECT_EQ(at(obj_anim), kJump);
            EXPECT_EQ(at(obj_x), 0x80);
            EXPECT_EQ(at(obj_dir), 0x01);
            continue;
        }
        EXPECT_EQ(at(obj_anim), kWalk);
        if (c.work_a == 0x01) {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_dir), 0x02) << "turned around";
            EXPECT_EQ(at(obj_sprite_flags), 0x80);
            // The walk starts in the landing frame itself: $28 less the speed of 2 is $26. The
            // solo row below makes no such step and stays at $28.
            EXPECT_EQ(at(obj_x), 0x26) << "placed at $28, then one walking step left";
        } else {
            EXPECT_EQ(at(obj_flags), 0x82);
            EXPECT_EQ(at(obj_x), 0x28);
            EXPECT_EQ(at(obj_xspeed), 0x01);
            EXPECT_EQ(at(obj_xspeed_sub), 0x4C);
            // The turn alone would give 2; the player at x $F0 is to the right, which brings it
            // back to 1.
            EXPECT_EQ(at(obj_dir), 0x01) << "turned around, then toward the player";
            EXPECT_EQ(at(obj_sprite_flags), 0xC0);
            // F883 leaves C = bit 2 of obj_dir (0): index (1 + 0 + 0) AND 1.
            EXPECT_EQ(at(obj_work_a), kReload[1]);
        }
    }
}

TEST(B07TwinJumpers, WalkingThrowsOnBAndTurnsAtTheRightBound) {
    // The bound is crossed only beyond $D8: $D6 + 2 = $D8 walks on, $D7 + 2 = $D9 is put back to
    // $D8. There a linked twin returns to state 0 in the jump animation, while a lone one enters
    // state 2 and keeps walking. A throw takes the frame's step, so x stays $60.
    struct Case {
        const char* what;
        uint8_t x, pressed, work_a;
        uint8_t flags, anim, x_after;
    } cases[] = {
        {"B: a throw", 0x60, 0x40, 0x01, 0x81, kThrow, 0x60},
        {"A only: a step", 0x60, 0x80, 0x01, 0x81, kWalk, 0x62},
        {"reaches $D8", 0xD6, 0x00, 0x01, 0x81, kWalk, 0xD8},
        {"past $D8 linked", 0xD7, 0x00, 0x01, 0x80, kJump, 0xD8},
        {"past $D8 solo", 0xD7, 0x00, 0x80, 0x82, kWalk, 0xD8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        set(obj_flags, 0x81);
        set(obj_work_a, c.work_a);
        set(obj_work_b, kSecond);
        set(obj_x, c.x);
        set(obj_anim, kWalk);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0xC0);
        g_ram[joy1_pressed] = c.pressed;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_x), c.x_after);
        if (c.flags == 0x80) {
            EXPECT_EQ(at(obj_dir), 0x02) << "turned for the next take-off";
            EXPECT_EQ(at(obj_sprite_flags), 0x80);
        }
        EXPECT_EQ(at(obj_y), kStand) << "no gravity step while walking";
    }
}

TEST(B07TwinJumpers, TheThrowFiresOnFrame1AndEndsFacingRight) {
    // The shot belongs to the single frame with timer 0 on frame 1, which is why it is not
    // repeated while frame 1 stays up. The throw ends on frame 2 at timer 4; the last two rows are
    // between these points.
    struct Case {
        uint8_t timer, frame;
        int shots;
        uint8_t anim;
    } cases[] = {{0x00, 0x01, 1, kThrow}, {0x04, 0x02, 0, kWalk}, {0x02, 0x01, 0, kThrow}, {0x00, 0x02, 0, kThrow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << int(c.timer) << " frame " << int(c.frame));
        TwinRig rig;
        set(obj_flags, 0x81);
        set(obj_work_a, 0x01);
        set(obj_work_b, kSecond);
        set(obj_anim, kThrow);
        set(obj_anim_timer, c.timer);
        set(obj_anim_frame, c.frame);
        set(obj_dir, 0x02);
        set(obj_sprite_flags, 0x80);
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(rig.of_type(0x40).size(), static_cast<size_t>(c.shots));
        EXPECT_EQ(at(obj_anim), c.anim);
        // Starting out facing left shows that the end of the throw sets the direction, and that
        // the throw itself leaves it alone.
        EXPECT_EQ(at(obj_dir), c.anim == kWalk ? 0x01 : 0x02);
        EXPECT_EQ(at(obj_sprite_flags), c.anim == kWalk ? 0xC0 : 0x80);
    }
}

TEST(B07TwinJumpers, TheSoloPhaseCountsDownToAVolleyThatWaitsForSlot16) {
    // At 0 the count stays at 0 instead of wrapping to $FF, so the twin walks on and tries again
    // in the next frame. The volley is filled upward from slot 16, and with that slot taken it
    // would make no shot at all.
    struct Case {
        const char* what;
        uint8_t work_a;
        bool slot16_used;
        uint8_t work_a_after, anim_after;
    } cases[] = {
        {"counting", 0x05, false, 0x04, kWalk},
        {"at 0, slot 16 free", 0x00, false, 0x00, kThrow},
        {"at 0, slot 16 in use", 0x00, true, 0x00, kWalk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        rig.solo(kWalk, kStand);
        set(obj_work_a, c.work_a);
        set(obj_x, 0x60);
        set(obj_dir, 0x01);
        if (c.slot16_used) rig.place(16, kFiller, 0x0010, 0x10);
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_x), c.anim_after == kWalk ? 0x62 : 0x60);
        EXPECT_EQ(at(obj_flags), 0x82);
        // The linked twins' hit test is not used in this state.
        EXPECT_EQ(s_hit_calls, 0);
    }
}

TEST(B07TwinJumpers, TheSoloVolleyThrowsOnFrame1AndDrawsANewCountdown) {
    // The pose points match the linked throw, but frame 1 at timer 0 makes three shots of type
    // $B9. The last row has timer 4 on frame 1 and neither fires nor ends.
    struct Case {
        uint8_t timer, frame;
        int volley;
        uint8_t anim;
    } cases[] = {{0x00, 0x01, 3, kThrow}, {0x04, 0x02, 0, kWalk}, {0x04, 0x01, 0, kThrow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << int(c.timer) << " frame " << int(c.frame));
        TwinRig rig;
        rig.solo(kThrow, kStand);
        set(obj_work_a, 0x00);
        set(obj_anim_timer, c.timer);
        set(obj_anim_frame, c.frame);
        set(obj_dir, 0x02);
        g_ram[rng_state + 2] = 0x00;
        g_ram[rng_state + 3] = 0x00;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(rig.of_type(0xB9).size(), static_cast<size_t>(c.volley));
        EXPECT_EQ(at(obj_anim), c.anim);
        if (c.anim == kWalk) {
            EXPECT_EQ(at(obj_dir), 0x01) << "facing the player";
            // F883 leaves C = bit 2 of obj_dir (0): index (0 + 0 + 0) AND 1.
            EXPECT_EQ(at(obj_work_a), kReload[0]);
        }
    }
}

TEST(B07TwinJumpers, TheSoloTwinJumpsOnBAndTurnsAtWalls) {
    // B counts only on the ground: in the air the jump just goes on. With a wall and B in one
    // frame both take effect, the turn to 2 and the take-off. x $0197 is 9 pixels short of the
    // block at $01A0. A yspeed of $FF marks the rows without a take-off, where the speed is not
    // compared.
    struct Case {
        const char* what;
        uint16_t x;
        uint8_t y, pressed;
        uint8_t anim, dir, yspeed;
    } cases[] = {
        {"in the air", 0x0060, kAir, 0x40, kJump, 0x01, 0xFF},
        {"B while walking", 0x0060, kStand, 0x40, kJump, 0x01, 0x05},
        {"a wall", 0x0197, kStand, 0x00, kWalk, 0x02, 0xFF},
        {"a wall and B", 0x0197, kStand, 0x40, kJump, 0x02, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinRig rig;
        rig.solo(c.y == kAir ? kJump : kWalk, c.y);
        set(obj_x, static_cast<uint8_t>(c.x));
        set(obj_x_screen, static_cast<uint8_t>(c.x >> 8));
        set(obj_dir, 0x01);
        set(obj_anim_timer, 0x03);
        set(obj_yspeed, 0xFF);
        g_ram[joy1_pressed] = c.pressed;
        ASSERT_TRUE(rig.call(kFirst, func_A6B2_b3));
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_dir), c.dir);
        // The speed was set to $FF before the call, so $05:$AB can only come from a new take-off.
        if (c.yspeed == 0x05) {
            EXPECT_EQ(at(obj_yspeed), 0x05);
            EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
        } else if (c.y == kAir) {
            EXPECT_EQ(at(obj_anim_timer), 0x00);
            EXPECT_EQ(at(obj_x), 0x62) << "a step along obj_dir in the air";
        }
    }
}

TEST(B07TwinJumpers, TheReloadIndexTakesTheIncomingCarry) {
    // The index is bit 0 of e6 + e7 + carry. $FF + $01 + 1 = $101 gives 1, and $80 + $80 + 0 =
    // $100 gives 0, so an overflow of the byte does not disturb the result.
    struct Case {
        uint8_t e6, e7, carry, index;
    } cases[] = {{0x00, 0x00, 0, 0}, {0x00, 0x00, 1, 1}, {0x01, 0x00, 0, 1}, {0xFF, 0x01, 1, 1}, {0x80, 0x80, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.e6) << " + " << int(c.e7) << " + " << int(c.carry));
        TwinRig rig;
        g_ram[rng_state + 2] = c.e6;
        g_ram[rng_state + 3] = c.e7;
        // Set last, right before the call, because the routine adds the carry it is entered with
        // and does not clear it first.
        g_cpu.C = c.carry;
        ASSERT_TRUE(rig.call(kFirst, func_A787_b3));
        EXPECT_EQ(g_cpu.Y, c.index);
        EXPECT_EQ(g_cpu.A, kReload[c.index]);
        EXPECT_EQ(at(obj_work_a), kReload[c.index]);
        EXPECT_EQ(g_ram[rng_state + 2], c.e6) << "the sum is not stored";
    }
}

}  // namespace
