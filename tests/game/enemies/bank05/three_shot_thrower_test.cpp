// The three-shot thrower of bank 5: the three arcing shots aimed by the distance over each
// shot's flight time (terms wrapping past 255 and floored at 0), a spawner cut short for
// want of slots, the throw on frame 1 of animation 2 and the rest on frame 3, the hold
// while any shot of animation $0A is out, the weapon hits (hit points left: nothing else;
// none left: the walk state with a random wait), and the walk to the player's x and back to
// rest through the object engine, with its pixel-only compare.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/harness.h"

// Three entry points called directly: func_A022_b2 runs a resting or throwing frame, func_A0AF_b2
// a frame of the walk state, and func_A12C_b2 only makes the shots. The direct calls let a test
// read g_cpu.X right after the return, while rig.pass() goes through the object engine.
void func_A022_b2();
void func_A0AF_b2();
void func_A12C_b2();

namespace {

using behaviour_rig::Rig;

// Lies inside the range 16 to 31 that shots() scans and fill() occupies, so both have to allow for
// the thrower's own slot.
constexpr int kSlot = 20;
constexpr uint8_t kThrower = 0xB5, kShot = 0xB4, kFiller = 0xB8;

// The three waits differ from one another, so the value found in obj_work_a shows which entry was
// picked.
constexpr uint8_t kWaits[3] = {0x05, 0x08, 0x0B};
constexpr uint8_t kStepAnims[2] = {0x0C, 0x09};  // ends the walk, starts it
// This table and the two below are indexed by shot number 0 to 2, while the shots are made in the
// order 2, 1, 0.
constexpr uint8_t kShotYSub[3] = {0x10, 0x20, 0x30};
constexpr uint8_t kShotY[3] = {0x03, 0x04, 0x05};
constexpr uint8_t kFlight[3] = {0x10, 0x18, 0x50};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// The thrower runs through entry slot 1 ($A003), its shots the RTS at $A1DC (they stay
// where they are made).
CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kThrower, 0xA003}, {kShot, 0xA1DC}});
    c.put(5, 0xA035, {0x39, 0xAF, 0xA0, 0xA0});
    // The tables in the cartridge are filled from the same constants the tests expect, so changing
    // a constant changes both sides together.
    c.put(5, 0xA1A6, std::vector<uint8_t>(kWaits, kWaits + 3));
    c.put(5, 0xA1A9, std::vector<uint8_t>(kStepAnims, kStepAnims + 2));
    c.put(5, 0xA1AB, std::vector<uint8_t>(kShotYSub, kShotYSub + 3));
    c.put(5, 0xA1AE, std::vector<uint8_t>(kShotY, kShotY + 3));
    c.put(5, 0xA1B1, std::vector<uint8_t>(kFlight, kFlight + 3));
    return c;
}

// Bank 28's weapon-hit entry stood in: a hit (C = 0) leaves obj_hp = s_hp_after.
bool s_hit;
uint8_t s_hp_after;
// A miss returns with C = 1 and leaves obj_hp alone. X must hold the slot of the object being
// tested, since it indexes obj_hp.
void weapon_hit_stand_in() {
    if (s_hit) g_ram[obj_hp + g_cpu.X] = s_hp_after;
    g_cpu.C = s_hit ? 0 : 1;
    rts();
}

struct ThrowerRig : Rig {
    ThrowerRig(uint16_t x, uint16_t player_x, bool hit = false, uint8_t hp_after = 0)
        : Rig(cart()), weapon(0x8003, 14, weapon_hit_stand_in, "weapon_hit_stand_in") {
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        s_hit = hit;
        s_hp_after = hp_after;
        player(player_x, 0x10);  // far above: never in contact
        // The baseline is a thrower at rest: state 0, animation 1, with timer 5 and frame 2
        // deliberately not 0, so that a restarted or held animation shows up in the checks.
        place(kSlot, kThrower, x, 0x80);
        set(obj_hp, 4);
        set(obj_hit_attr, 0xCA);
        set(obj_anim, 0x01);
        set(obj_anim_timer, 0x05);
        set(obj_anim_frame, 0x02);
    }
    // Lists shot slots from 31 downward, the order in which the spawner takes them, so element 0
    // is the first shot made. Fillers have another type and are left out.
    std::vector<int> shots() const {
        std::vector<int> slots;
        for (int s = 31; s >= 16; --s)
            if ((at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot) slots.push_back(s);
        return slots;
    }
    // Occupies slots 16 to 31 except the thrower's own and those listed, leaving the spawner just
    // the listed ones.
    void fill(const std::vector<int>& free_slots) {
        for (int s = 16; s < 32; ++s) {
            bool keep = s == kSlot;
            for (int f : free_slots) keep |= s == f;
            if (!keep) place(s, kFiller, 0x0010, 0x10);
        }
    }
    ScopedRoutine weapon;
};

// Pixels per frame: whole pixels and 1/256ths. $80 over $50 frames is 1.6, stored as $01 and $99
// (0.6 * 256 = 153, cut off).
struct Speed {
    uint8_t whole, frac;
};

TEST(B05ThreeShotThrower, ThrowsThreeShotsAimedByTheDistanceOverTheirFlightTimes) {
    struct Case {
        const char* what;
        uint16_t x, player_x;
        // The terms fall by $20 per shot made: with |dx| $60 the sum $A0 gives $80 for shot 2, $60
        // for shot 1 and $40 for shot 0. With $F0 the wrapped sum $30 leaves $10 for shot 2, and
        // $10 over $50 frames is $00.33; the other two would go below 0 and stay at 0.
        Speed speeds[3];  // slots 31, 30, 29: shots 2, 1, 0
    } cases[] = {
        // |dx| $60 + $40 = $A0: terms $80, $60, $40 over $50, $18, $10 frames.
        {"player $60 right", 0x0040, 0x00A0, {{0x01, 0x99}, {0x04, 0x00}, {0x04, 0x00}}},
        {"player $60 left", 0x00A0, 0x0040, {{0x01, 0x99}, {0x04, 0x00}, {0x04, 0x00}}},
        // $10 + $40 = $50: terms $30, $10, then 0 (floored).
        {"player close", 0x0040, 0x0050, {{0x00, 0x99}, {0x00, 0xAA}, {0x00, 0x00}}},
        // $C0 + $40 wraps to 0: every term floors at 0.
        {"distance $C0 wraps", 0x0020, 0x00E0, {{0x00, 0x00}, {0x00, 0x00}, {0x00, 0x00}}},
        // $F0 + $40 = $30 after the wrap.
        {"distance $F0 wraps", 0x0008, 0x00F8, {{0x00, 0x33}, {0x00, 0x00}, {0x00, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThrowerRig rig(c.x, c.player_x);
        set(obj_anim, 0x02);
        set(obj_anim_timer, 0x00);
        set(obj_anim_frame, 0x01);
        set(obj_dir, c.player_x > c.x ? 0x02 : 0x01);  // facing away: turned first
        ASSERT_TRUE(rig.call(kSlot, func_A022_b2));
        // X is the slot index the object routines work with, so the spawner has to put it back
        // after using other slots.
        EXPECT_EQ(g_cpu.X, kSlot);
        const uint8_t dir = c.player_x > c.x ? 0x01 : 0x02;
        EXPECT_EQ(at(obj_dir), dir);
        EXPECT_EQ(at(obj_anim), 0x02);
        // Has to stop the test on failure, because the loop below reads slots 31 to 29 as shots.
        ASSERT_EQ(rig.shots(), (std::vector<int>{31, 30, 29}));
        for (int i = 0; i < 3; ++i) {
            // Slot and shot number both count down: i = 0 is slot 31 with shot 2. The speeds are
            // listed by i, the cartridge tables by k.
            const int s = 31 - i, k = 2 - i;
            SCOPED_TRACE(testing::Message() << "shot " << k);
            EXPECT_EQ(at(obj_xspeed, s), c.speeds[i].whole);
            EXPECT_EQ(at(obj_xspeed_sub, s), c.speeds[i].frac);
            EXPECT_EQ(at(obj_yspeed_sub, s), kShotYSub[k]);
            EXPECT_EQ(at(obj_yspeed, s), kShotY[k]);
            EXPECT_EQ(at(obj_flags, s), 0x80);
            EXPECT_EQ(at(obj_type, s), kShot);
            EXPECT_EQ(at(obj_anim, s), 0x0A);
            EXPECT_EQ(at(obj_hit_attr, s), 0x80);
            // A shot starts exactly at the thrower's position, with the pixel in obj_x and the
            // page in obj_x_screen.
            EXPECT_EQ(at(obj_x, s), static_cast<uint8_t>(c.x));
            EXPECT_EQ(at(obj_x_screen, s), c.x >> 8);
            EXPECT_EQ(at(obj_y, s), 0x80);
            EXPECT_EQ(at(obj_dir, s), dir);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05ThreeShotThrower, TheSpawnerStopsEarlyWithoutAFreeSlotAndKeepsX) {
    struct Case {
        std::vector<int> free_slots;
        // With 25 and 17 free, shot 2 takes 25, shot 1 takes 17 and shot 0 is never made. The last
        // case has no free slot at all and must still return with X intact.
        std::vector<int> shots;
    } cases[] = {{{25, 17}, {25, 17}}, {{18}, {18}}, {{}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shots.size() << " free");
        ThrowerRig rig(0x0040, 0x00A0);
        rig.fill(c.free_slots);
        ASSERT_TRUE(rig.call(kSlot, func_A12C_b2));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.shots(), c.shots);
        // The first shot made is shot 2, then shot 1.
        if (!c.shots.empty()) {
            // The y speeds differ per shot, so this value identifies which shot landed in the
            // slot.
            EXPECT_EQ(at(obj_yspeed, c.shots[0]), kShotY[2]);
        }
        if (c.shots.size() > 1) {
            EXPECT_EQ(at(obj_yspeed, c.shots[1]), kShotY[1]);
        }
    }
}

// Both timer and frame must match: timer 4 on frame 1 throws nothing, and timer 2 on frame 3 does
// not yet return to rest.
TEST(B05ThreeShotThrower, Animation2ThrowsOnFrame1AndRestsOnFrame3) {
    struct Case {
        uint8_t timer, frame;
        size_t shots;
        uint8_t anim_after;
    } cases[] = {{0x00, 0x01, 3, 0x02}, {0x04, 0x01, 0, 0x02}, {0x00, 0x02, 0, 0x02},
                 {0x00, 0x03, 0, 0x01}, {0x02, 0x03, 0, 0x02}, {0x00, 0x00, 0, 0x02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << int(c.timer) << " frame " << int(c.frame));
        ThrowerRig rig(0x0040, 0x00A0);
        set(obj_anim, 0x02);
        set(obj_anim_timer, c.timer);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(rig.shots().size(), c.shots);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        // A pass does not count the timer itself, so it keeps the value set above unless animation
        // 1 was started, which clears it.
        EXPECT_EQ(at(obj_anim_timer), c.anim_after == 0x02 ? c.timer : 0x00);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05ThreeShotThrower, AnyObjectOfAnimation0AInTheEnemySlotsHoldsTheRest) {
    struct Case {
        const char* what;
        int slot;
        uint8_t flags, anim;
        // Held means a slot from 16 to 31 with bit 7 of its flags set and animation $0A; the rows
        // check both ends of the range and each condition alone.
        bool held;
    } cases[] = {
        {"nothing out", -1, 0, 0, false},
        {"a shot in slot 31", 31, 0x80, 0x0A, true},
        {"a shot in slot 16", 16, 0x81, 0x0A, true},
        {"a free slot with animation $0A", 31, 0x00, 0x0A, false},
        {"another animation", 31, 0x80, 0x0B, false},
        {"animation $0A below slot 16", 15, 0x80, 0x0A, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThrowerRig rig(0x0040, 0x00A0);
        if (c.slot >= 0) {
            // A filler is used on purpose: the hold goes by the animation and not by the object's
            // type.
            rig.place(c.slot, kFiller, 0x0010, 0x10);
            set(obj_flags, c.flags, c.slot);
            set(obj_anim, c.anim, c.slot);
        }
        ASSERT_TRUE(rig.call(kSlot, func_A022_b2));
        EXPECT_EQ(at(obj_anim), c.held ? 0x01 : 0x02);
        EXPECT_EQ(at(obj_anim_timer), 0x00) << "the frame is held either way";
        // Starting animation 2 resets the frame to 0, while a held thrower keeps the 2 from the
        // rig.
        EXPECT_EQ(at(obj_anim_frame), c.held ? 0x02 : 0x00);
        EXPECT_TRUE(rig.shots().empty());
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05ThreeShotThrower, AHitThatLeavesHitPointsDoesNothingElseThatFrame) {
    ThrowerRig rig(0x0040, 0x00A0, true, 0x02);
    set(obj_anim, 0x02);
    set(obj_anim_timer, 0x00);
    set(obj_anim_frame, 0x01);
    set(obj_dir, 0x02);
    // Without the hit, this same timer and frame would throw three shots, so the empty list shows
    // that the hit cut the frame short.
    ASSERT_TRUE(rig.call(kSlot, func_A022_b2));
    EXPECT_TRUE(rig.shots().empty());
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim), 0x02);
    EXPECT_EQ(at(obj_hit_attr), 0xCA);
    EXPECT_EQ(at(obj_dir), 0x01) << "faced the player before the test";
}

TEST(B05ThreeShotThrower, AHitThatEmptiesHitPointsStartsTheWalkStateAfterARandomWait) {
    struct Case {
        uint8_t e4, e5;
        // The rows follow the 8-bit sum modulo 3: $30 gives entry 0, $31 entry 1, $FF + $03 wraps
        // to $02 for entry 2, and $80 + $80 wraps to 0 for entry 0.
        uint8_t wait;
    } cases[] = {{0x10, 0x20, kWaits[0]}, {0x10, 0x21, kWaits[1]}, {0xFF, 0x03, kWaits[2]}, {0x80, 0x80, kWaits[0]}};
    for (const Case& c : cases) {
        const uint8_t sum = static_cast<uint8_t>(c.e4 + c.e5);
        SCOPED_TRACE(testing::Message() << "sum " << int(sum));
        ThrowerRig rig(0x0040, 0x00A0, true, 0x00);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = c.e5;
        ASSERT_TRUE(rig.call(kSlot, func_A022_b2));
        EXPECT_EQ(g_ram[rng_state], sum) << "the sum with the hit's clear carry, stored back";
        EXPECT_EQ(g_ram[rng_state + 1], c.e5);
        EXPECT_EQ(at(obj_work_a), c.wait);
        // The low bits of the flags hold the state, here 1 for the walk, and bit 7 keeps the slot
        // in use.
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_anim), 0x07);
        EXPECT_EQ(at(obj_hit_attr), 0xAA);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05ThreeShotThrower, WaitsThenWalksToThePlayersXAndReturnsToRest) {
    ThrowerRig rig(0x0040, 0x00A0);
    set(obj_flags, 0x81);
    set(obj_work_a, 0x03);
    set(obj_hit_attr, 0xAA);
    set(obj_anim, 0x07);
    set(obj_xspeed, 0x02);
    // The wait.
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), 0x07);
        EXPECT_EQ(at(obj_hit_attr), 0xAA);
    }
    // The wait of 3 runs out on the third pass, and that same pass already starts animation 8.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 0x00);
    EXPECT_EQ(at(obj_hit_attr), 0x80);
    EXPECT_EQ(at(obj_anim), 0x08);
    // Names the frame of animation 8 on which the next step change happens: 1 before the walk, 0
    // after it.
    EXPECT_EQ(at(obj_work_c), 0x01);
    // Nothing until timer 6 of frame obj_work_c (the renderer would count them).
    set(obj_anim_timer, 0x05);
    set(obj_anim_frame, 0x01);
    // Right frame but wrong timer; the next pass has the right timer but the wrong frame. Neither
    // may start the walk.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0x08);
    set(obj_anim_timer, 0x06);
    set(obj_anim_frame, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0x08);
    set(obj_anim_frame, 0x01);
    // An odd target that steps of 2 from $40 can't hit: $9E is still below $9F, so the walk ends
    // on $A0.
    g_ram[obj_x] = 0x9F;  // the target is the player's x when the walk starts
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kStepAnims[1]);
    EXPECT_EQ(at(obj_work_b), 0x9F);
    EXPECT_EQ(at(obj_dir), 0x01);
    EXPECT_EQ(at(obj_x), 0x42) << "the first step in the same frame";
    g_ram[obj_x] = 0x10;  // the player moving off changes nothing now
    // Starts at 1 because the pass that began the walk has already moved one step. The limit of
    // 100 keeps a walk that never arrives from hanging the test.
    int frames = 1;
    while (at(obj_anim) == kStepAnims[1] && frames < 100) {
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    EXPECT_EQ(at(obj_x), 0xA0) << "stops at the first x not below the target";
    EXPECT_EQ(frames, (0xA0 - 0x40) / 2);
    EXPECT_EQ(at(obj_anim), 0x08);
    // Animation 8 comes back on frame 1 rather than 0, so the change awaited on frame 0 doesn't
    // happen at once.
    EXPECT_EQ(at(obj_anim_frame), 0x01);
    EXPECT_EQ(at(obj_work_c), 0x00);
    EXPECT_EQ(at(obj_flags), 0x81);
    // The step change at frame 0 ends the walk.
    set(obj_anim_timer, 0x06);
    set(obj_anim_frame, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), kStepAnims[0]);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_hit_attr), 0xCA);
    EXPECT_EQ(at(obj_x), 0xA0);
    EXPECT_EQ(rig.misses(), 0u);
}

// Only the low byte of x is compared after each step. Going left from $0180, the first step gives
// $7E, already below the target $90, so the walk ends $EE pixels from the player. Going right from
// $00C0, $C2 is already past $10.
TEST(B05ThreeShotThrower, TheWalkComparesThePixelByteOnly) {
    struct Case {
        const char* what;
        uint16_t x, player_x;
        uint16_t x_after;
        bool arrived;
    } cases[] = {
        {"left, target on the page below: arrives at once", 0x0180, 0x0090, 0x017E, true},
        {"left, same page", 0x00C0, 0x0090, 0x00BE, false},
        {"right, target on the page above: arrives at once", 0x00C0, 0x0110, 0x00C2, true},
        {"right, same page", 0x0110, 0x0150, 0x0112, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThrowerRig rig(c.x, c.player_x);
        set(obj_flags, 0x81);
        set(obj_xspeed, 0x02);
        set(obj_anim, 0x08);
        set(obj_anim_timer, 0x06);
        set(obj_anim_frame, 0x01);
        set(obj_work_c, 0x01);
        // Timer 6 on frame obj_work_c makes this one call start the walk, take the first step and
        // test for arrival.
        ASSERT_TRUE(rig.call(kSlot, func_A0AF_b2));
        EXPECT_EQ(at(obj_x), static_cast<uint8_t>(c.x_after));
        EXPECT_EQ(at(obj_x_screen), c.x_after >> 8);
        EXPECT_EQ(at(obj_anim), c.arrived ? 0x08 : kStepAnims[1]);
        // Arrival clears obj_work_c in the same call; a walk still under way leaves it at 1.
        EXPECT_EQ(at(obj_work_c), c.arrived ? 0x00 : 0x01);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
