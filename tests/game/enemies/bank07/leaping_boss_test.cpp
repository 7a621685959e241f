// The leaping boss of bank 7 on a floor at row $90, run through the object engine from entry
// $A000: set-up, the two shots at animation frames 5 and 8 (offsets across a screen page, no
// slot), the leap index from the distance, the crouch and the leap with or without the drop
// above the player, the quake that moves scroll_y by +2/-2 with a net 0, the jump and the
// rest, and the player_state rules of the landing and the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

// Drives a boss routine one pass at a time over a hand-built cartridge and compares the object
// fields in RAM after each pass. cart() supplies the level, probe sets and tables, BossRig places
// boss and player, and in_state() lets a test begin in the middle of the cycle. Fields are written
// after the rig is built, because its constructor places the boss and sets its animation. The work
// bytes change role with the state: obj_work_a marks the first shot and later the drop, obj_work_b
// the second shot and later the crouch count. Animation frames are mostly written by hand, since
// they trigger the shots, the crouch and the fall.
void func_A1FF_b3();

namespace {

using behaviour_rig::Rig;

// Lies below slots 16-31, which shots() scans and the full-slots test fills, so the boss itself is
// never counted or overwritten there.
constexpr int kSlot = 8;
constexpr uint8_t kBoss = 0xD0, kShot = 0xD1;
constexpr uint8_t kStand = 0x80;  // standing on the floor at row $90
// Used both as the bank that receives the level data and as the value of stage, so the two stay in
// step.
constexpr int kStageBank = 3;

// Leap tables by index 0-6: threshold (entry 0 never read), fraction, whole.
constexpr uint8_t kThreshold[7] = {0xEE, 0x70, 0x60, 0x50, 0x40, 0x30, 0x20};
// Read together with kSpeed as one 8.8 speed: index 4 gives $03 and $40, or 3.25 px a frame. A
// higher index means a nearer player and a slower leap.
constexpr uint8_t kSpeedSub[7] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
constexpr uint8_t kSpeed[7] = {0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};

// With no slot argument, at and set act on the boss; checks on a shot pass its slot as the last
// argument.
constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
// Joins both bytes so that positions can be compared across a screen edge: screen 1 with x $08
// reads as $0108.
uint16_t x16(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// A floor on row $90 of screens 0 and 1; row set $26 probes the floor, $27 the ceiling;
// column set $22 probes a right wall, $23 a left one. Shots (type $D1) run the RTS at $A2D2.
CartridgeBuilder cart(const std::vector<uint8_t>& thresholds = {kThreshold, kThreshold + 7}) {
    probe_level::Level l;
    // Sixteen blocks, 16 px apart, fill the row on both screens, so a leap or a position past x
    // $FF still has floor beneath it.
    for (int s = 0; s < 2; ++s)
        for (int x = 0; x < 0x100; x += 16) l.at(s, x, 0x90, 0x10);
    // A shot that only returns neither moves nor frees itself, so the tests can count shots over
    // several passes and read the fields just as the boss wrote them.
    CartridgeBuilder c = behaviour_rig::cart({{kBoss, 0xA000}, {kShot, 0xA2D2}});
    probe_level::Sets sets;
    // The position in the list is the set number, so every lower entry has to be filled too. The
    // offset $10 takes a boss at y $80 to the floor at $90, while $F0 is -16 and looks above it.
    for (int i = 0; i < 0x2B; ++i) sets.rows.push_back({1, static_cast<uint8_t>(i == 0x27 ? 0xF0 : 0x10), 0xF8, 16});
    for (int i = 0; i < 0x24; ++i) sets.columns.push_back({1, static_cast<uint8_t>(i == 0x23 ? 0xF8 : 0x08), 0xF8, 16});
    l.put(c, kStageBank);
    sets.put(c);
    put_stage_bank_table(c, {});
    c.put(7, 0xA02C, {0x36, 0x52, 0xB2, 0x66, 0xCF, 0xA0, 0xA0, 0xA0, 0xA1, 0xA1});
    // Seven bytes from $A219 end right where the fraction table begins at $A220, and that one ends
    // at $A227. A test's own threshold list therefore needs exactly seven entries.
    c.put(7, 0xA219, thresholds);
    c.put(7, 0xA220, std::vector<uint8_t>(kSpeedSub, kSpeedSub + 7));
    c.put(7, 0xA227, std::vector<uint8_t>(kSpeed, kSpeed + 7));
    c.put(7, 0xA273, {0x10, 0x00, 0xF0, 0xFF});  // +16 facing right, -16 facing left
    return c;
}

// By default the boss stands at x $40 with the player $80 px to its right, beyond every threshold
// in kThreshold.
struct BossRig : Rig {
    explicit BossRig(uint16_t x = 0x0040, uint16_t player_x = 0x00C0,
                     const CartridgeBuilder& c = cart())
        : Rig(c) {
        g_ram[stage] = kStageBank;
        g_ram[removed_block_bits] = 0;
        // The mapping and the RAM byte prg_r7 are given the same bank number so that they agree.
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(player_x, 0x30);
        place(kSlot, kBoss, x, kStand);
        set(obj_anim, 0x2C);
    }
    // In state `state` as the set-up leaves it (flags $C0 + state, obj_work_d $3D).
    void in_state(uint8_t state) {
        set(obj_flags, static_cast<uint8_t>(0xC0 | state));
        set(obj_work_d, 0x3D);
    }
    // A slot counts when bit 7 of its flags is set and its type is kShot. Scanning runs downward
    // from 31, so the first entry is the highest slot in use.
    std::vector<int> shots() const {
        std::vector<int> slots;
        for (int s = 31; s >= 16; --s)
            if ((at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot) slots.push_back(s);
        return slots;
    }
    // Passes until the state is `state` (at most n); false when it never came.
    bool until_state(uint8_t state, int n = 200) {
        // A pass comes before each check, so a state already present at the call is not reported
        // without running once. Only the low four bits are compared, which leaves out the $C0 part
        // of the flags.
        for (int i = 0; i < n; ++i) {
            if (!pass()) return false;
            if ((at(obj_flags) & 0x0F) == state) return true;
        }
        return false;
    }
};

TEST(B07LeapingBoss, SetUpMakesABossInState1WithTheQuakeCount) {
    BossRig rig;
    set(obj_work_a, 9);
    set(obj_work_b, 9);
    set(obj_work_c, 9);
    // The three work bytes start at 9, so the zeros below can only come from the set-up pass.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_work_c), 0);
    // $3D is 61: sixty passes of shaking bring it down to 1, and the pass after those begins the
    // jump.
    EXPECT_EQ(at(obj_work_d), 0x3D);
    EXPECT_EQ(rig.misses(), 0u);
}

// The animation frames the boss shows over the passes of one face-and-fire state, and the
// passes at which a shot appears.
TEST(B07LeapingBoss, ShotsComeAtFrames5And8OnceEach) {
    // One frame number is written before each pass. A held frame must not fire twice, and frame 8
    // fires only once frame 5 has done so: in the order 8, 5, 6, 7 the 8 comes too early and is
    // lost.
    struct Case {
        const char* name;
        std::vector<uint8_t> frames;
        std::vector<int> shots_after;  // shots present after each pass
    } cases[] = {
        {"each frame once", {0, 4, 5, 6, 7, 8, 9}, {0, 0, 1, 1, 1, 2, 2}},
        {"frames held", {5, 5, 5, 8, 8, 8}, {1, 1, 1, 2, 2, 2}},
        {"frame 5 missed: no shot at all", {4, 6, 7, 8, 9}, {0, 0, 0, 0, 0}},
        {"frame 8 before 5: only the first", {8, 5, 6, 7}, {0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossRig rig;
        rig.in_state(1);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            set(obj_anim_frame, c.frames[i]);
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(static_cast<int>(rig.shots().size()), c.shots_after[i]) << "pass " << i;
        }
        // Frame $0B is what ends this state, and no case shows it, so the boss stays in state 1.
        EXPECT_EQ(at(obj_flags), 0xC1);
    }
}

TEST(B07LeapingBoss, AShotIsPlacedBesideTheBossWithItsFields) {
    // The shot starts 16 px in front of the boss, and the screen byte must take the carry or
    // borrow: $00F8 + $10 = $0108, and $0104 - $10 = $00F4.
    struct Case {
        const char* name;
        uint16_t boss_x, player_x;
        uint8_t dir;
        uint16_t shot_x;
        uint8_t boss_flags, shot_flags;
    } cases[] = {
        {"right, across the page", 0x00F8, 0x0180, 0x01, 0x0108, 0xC0, 0xD0},
        {"left, across the page", 0x0104, 0x0020, 0x02, 0x00F4, 0x80, 0x90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossRig rig(c.boss_x, c.player_x);
        rig.in_state(1);
        set(obj_dir, 0x03 ^ c.dir);               // facing away: the state turns it first
        set(obj_sprite_flags, c.dir == 1 ? 0x80 : 0xC0);
        set(obj_anim_frame, 5);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_dir), c.dir);
        // Bit 6 starts wrong for the new direction, $80 before a turn to the right, so $C0 here
        // shows that the turn flipped it.
        EXPECT_EQ(at(obj_sprite_flags), c.boss_flags) << "mirrored when obj_dir changed";
        ASSERT_EQ(rig.shots().size(), 1u);
        const int s = rig.shots()[0];
        EXPECT_EQ(s, 31);
        EXPECT_EQ(x16(s), c.shot_x);
        EXPECT_EQ(at(obj_y, s), kStand + 6);
        EXPECT_EQ(at(obj_y_screen, s), 0);
        EXPECT_EQ(at(obj_dir, s), c.dir);
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_anim, s), 0x2D);
        EXPECT_EQ(at(obj_anim_frame, s), 0);
        EXPECT_EQ(at(obj_sprite_flags, s), c.shot_flags);
        EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
        EXPECT_EQ(at(obj_hp, s), 0);
        EXPECT_EQ(at(obj_work_a), 1);
    }
}

TEST(B07LeapingBoss, WithNoFreeSlotTheShotIsSkippedAndCountedAsTried) {
    BossRig rig;
    rig.in_state(1);
    // Live objects of type 0 take all sixteen slots. They are not of type kShot, so shots() still
    // comes back empty.
    for (int s = 16; s < 32; ++s) {
        set(obj_flags, 0x80, s);
        set(obj_type, 0x00, s);
    }
    for (uint8_t f : {5, 8}) {
        set(obj_anim_frame, f);
        ASSERT_TRUE(rig.pass());
    }
    EXPECT_TRUE(rig.shots().empty());
    // Both marks are set although nothing was created, so a failed shot is not tried again while
    // its frame is held.
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_work_b), 1);
}

TEST(B07LeapingBoss, LeapIndexIsTheFirstFrom6WhoseThresholdExceedsTheDistance) {
    // The comparison is strict and runs downward from 6. Distance $4F fails against $20, $30 and
    // $40, then is below $50, giving index 3; distance $20 is not below $20 and moves on to index
    // 5. When nothing matches, the index ends at 0 without a comparison.
    struct Case {
        const char* name;
        std::vector<uint8_t> thresholds;
        uint8_t distance;
        int index;
    } cases[] = {
        {"nearest", {kThreshold, kThreshold + 7}, 0x10, 6},
        {"at threshold 6", {kThreshold, kThreshold + 7}, 0x20, 5},
        {"between", {kThreshold, kThreshold + 7}, 0x4F, 3},
        {"just below threshold 1", {kThreshold, kThreshold + 7}, 0x6F, 1},
        {"at threshold 1", {kThreshold, kThreshold + 7}, 0x70, 0},
        {"far beyond", {kThreshold, kThreshold + 7}, 0xFF, 0},
        {"below 6 whatever the others", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x30}, 0x2F, 6},
        {"entry 0 is never compared", {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x05, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BossRig rig(0x0040, static_cast<uint16_t>(0x0040 + c.distance), cart(c.thresholds));
        ASSERT_TRUE(rig.call(kSlot, func_A1FF_b3));
        EXPECT_EQ(g_cpu.Y, c.index);
        EXPECT_EQ(at(obj_xspeed_sub), kSpeedSub[c.index]);
        EXPECT_EQ(at(obj_xspeed), kSpeed[c.index]);
        // X must still hold the object's slot after the call, since it indexes the object's
        // fields.
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B07LeapingBoss, Frame0BStartsTheCrouchThatHoldsFrame1For30Frames) {
    BossRig rig(0x0040, 0x0078);  // distance $38: index 4
    rig.in_state(1);
    set(obj_work_a, 1);
    set(obj_anim_frame, 0x0B);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0xC2);
    EXPECT_EQ(at(obj_anim), 0x2F);
    // The byte that marked the first shot is cleared here because the leap uses it as its drop
    // mark; left at 1, it would look like a drop already begun.
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 0x1E);
    EXPECT_EQ(at(obj_yspeed), 0x08);
    EXPECT_EQ(at(obj_yspeed_sub), 0x68);
    EXPECT_EQ(at(obj_xspeed), kSpeed[4]);
    EXPECT_EQ(at(obj_xspeed_sub), kSpeedSub[4]);
    // A different frame and timer are written before every pass, so reading 1 and 0 afterwards
    // proves that the crouch forces them each time. Thirty passes use up the $1E in obj_work_b,
    // and the next one moves the boss.
    for (int i = 0; i < 30; ++i) {
        set(obj_anim_frame, 4);
        set(obj_anim_timer, 7);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(x16(), 0x0040);
        EXPECT_EQ(at(obj_y), kStand);
    }
    EXPECT_EQ(at(obj_work_b), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_NE(at(obj_y), kStand) << "the leap began";
}

// A boss leaping far from the player lands without the drop; with the player close it stops
// above the player, hangs until frame 3 shows and falls 5 px a frame with sound $30.
TEST(B07LeapingBoss, ALeapThatNeverComesNearLandsWithoutADrop) {
    BossRig rig(0x0040, 0x00F0);  // 1 px a frame for the whole leap: never within 8 px
    rig.in_state(2);
    set(obj_xspeed, 0x01);
    set(obj_xspeed_sub, 0x00);
    set(obj_yspeed, 0x08);
    set(obj_yspeed_sub, 0x68);
    set(obj_dir, 0x01);
    g_ram[player_state] = 0x01;
    int airborne = 0;
    // The limit of 200 ends the loop if the boss never lands. The counter includes the landing
    // pass, which also moves 1 px, so it doubles as the horizontal distance checked below.
    while ((at(obj_flags) & 0x0F) == 2 && airborne < 200) {
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_a), 0) << "no drop";
        ++airborne;
    }
    ASSERT_EQ(at(obj_flags), 0xC3);
    EXPECT_GT(airborne, 10);
    EXPECT_EQ(at(obj_y), kStand);
    EXPECT_EQ(x16(), 0x0040 + airborne);
    EXPECT_EQ(at(obj_anim), 0x30);
    EXPECT_EQ(at(obj_anim_frame), 4);
    EXPECT_EQ(g_ram[player_state], 0x0F);
}

TEST(B07LeapingBoss, NearThePlayerItHangsUntilFrame3ThenFallsWithSound30) {
    BossRig rig(0x0040, 0x0060);
    rig.in_state(2);
    set(obj_xspeed, 0x01);
    set(obj_xspeed_sub, 0x00);
    set(obj_yspeed, 0x08);
    set(obj_yspeed_sub, 0x68);
    set(obj_dir, 0x01);
    while (at(obj_work_a) == 0 && x16() < 0x0080) ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_work_a), 1);
    // At $0058 the distance is exactly 8 and does not trigger the drop, so the limit is strict.
    EXPECT_EQ(x16(), 0x0059) << "first within 8 px: distance 7";
    EXPECT_EQ(at(obj_anim), 0x30);
    EXPECT_EQ(at(obj_yspeed), 0x05);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);
    const uint8_t top = at(obj_y);
    // At least 16 px of height are needed for the fall to last several passes and give the loop
    // below something to check.
    ASSERT_LT(top, kStand - 15);
    for (uint8_t f : {0, 1, 2}) {  // hanging: no move, no sound
        set(obj_anim_frame, f);
        // $88 is a marker: with the write index back at 0 a new request would replace it, so
        // finding it unchanged means no sound was queued.
        g_ram[sound_queue] = 0x88;
        g_ram[sound_queue_write] = 0;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_y), top);
        EXPECT_EQ(x16(), 0x0059);
        EXPECT_EQ(g_ram[sound_queue], 0x88);
    }
    set(obj_anim_frame, 3);
    int falls = 0;
    while ((at(obj_flags) & 0x0F) == 2 && falls < 100) {
        g_ram[sound_queue] = 0x88;
        g_ram[sound_queue_write] = 0;
        set(obj_anim_timer, 5);
        const uint8_t y = at(obj_y);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[sound_queue], 0x30) << "fall frame " << falls;
        // The landing pass is left out because it sets y to the floor and shows frame 4, so it
        // need not move a full 5 px.
        if ((at(obj_flags) & 0x0F) == 2) {
            EXPECT_EQ(at(obj_y), y + 5);
            EXPECT_EQ(at(obj_anim_frame), 3);
            EXPECT_EQ(at(obj_anim_timer), 0);
        }
        EXPECT_EQ(x16(), 0x0059);
        ++falls;
    }
    // Division rounded up, as the last step may be cut short by the floor: a height of 16 px takes
    // (16 + 4) / 5 = 4 passes.
    EXPECT_EQ(falls, (kStand - top + 4) / 5);
    EXPECT_EQ(at(obj_flags), 0xC3);
    EXPECT_EQ(at(obj_y), kStand);
    EXPECT_EQ(at(obj_anim_frame), 4);
    EXPECT_EQ(g_ram[player_state], 0x0F);
}

TEST(B07LeapingBoss, LandingPinsThePlayerUnlessDyingOrPinned) {
    // Paired with out by index. Only $0E, the dying state, keeps a value other than $0F.
    const uint8_t in[] = {0x00, 0x01, 0x05, 0x0E, 0x0F};
    const uint8_t out[] = {0x0F, 0x0F, 0x0F, 0x0E, 0x0F};
    for (int drop = 0; drop < 2; ++drop)
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "drop " << drop << " state " << int(in[i]));
            BossRig rig;
            // obj_yspeed has opposite signs in the two phases: in the leap a positive value rises,
            // so $FC is 4 px down, while in the drop $05 is 5 px down. From 2 px above the floor
            // either one lands in a single pass.
            rig.in_state(2);
            set(obj_work_a, static_cast<uint8_t>(drop));
            set(obj_anim_frame, 3);
            set(obj_y, kStand - 2);
            set(obj_yspeed, drop ? 0x05 : 0xFC);  // falling onto the floor either way
            g_ram[player_state] = in[i];
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(at(obj_flags), 0xC3);
            EXPECT_EQ(g_ram[player_state], out[i]);
        }
}

TEST(B07LeapingBoss, QuakeShakes60FramesWithANetScrollOf0ThenJumps) {
    BossRig rig;
    rig.in_state(3);
    set(obj_anim_frame, 4);
    g_ram[scroll_y] = 0x10;
    g_ram[player_state] = 0x0F;
    // Even passes add 2 and odd passes take it away, so the count has to be even for scroll_y to
    // end where it began. The jump speed is already loaded on every pass, though the boss does not
    // move yet.
    for (int i = 0; i < 60; ++i) {
        set(obj_anim_timer, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[scroll_y], i % 2 == 0 ? 0x12 : 0x10) << "frame " << i;
        EXPECT_EQ(at(obj_hit_attr), 0xCA);
        EXPECT_EQ(at(obj_anim_frame), 4);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_yspeed), 0x04);
        EXPECT_EQ(at(obj_yspeed_sub), 0x9E);
        EXPECT_EQ(at(obj_y), kStand);
        EXPECT_EQ(x16(), 0x0040);
    }
    EXPECT_EQ(g_ram[scroll_y], 0x10);
    EXPECT_EQ(at(obj_work_d), 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[scroll_y], 0x10);
    EXPECT_LT(at(obj_y), kStand) << "the jump";
    EXPECT_EQ(at(obj_hit_attr), 0xD0);
    EXPECT_EQ(at(obj_anim_frame), 5);
    EXPECT_EQ(g_ram[player_state], 0x0F) << "still pinned in the air";
    // State 3 covers both the quake and the jump, so state 4 appears only at the landing, which
    // also releases the player.
    ASSERT_TRUE(rig.until_state(4));
    EXPECT_EQ(at(obj_y), kStand);
    EXPECT_EQ(at(obj_work_c), 0x10);
    EXPECT_EQ(g_ram[player_state], 0x01);
}

TEST(B07LeapingBoss, ReleaseSets1UnlessDying) {
    // Unlike the pinning, the release does not ask what the state was before: $00 and $05 become
    // $01 just as $0F does. With obj_work_d at 0 the quake is over, so the single pass is the
    // landing.
    for (uint8_t ps : {0x00, 0x05, 0x0E, 0x0F}) {
        SCOPED_TRACE(int(ps));
        BossRig rig;
        rig.in_state(3);
        set(obj_work_d, 0);
        set(obj_y, kStand - 2);
        set(obj_yspeed, 0xFC);
        g_ram[player_state] = ps;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0xC4);
        EXPECT_EQ(g_ram[player_state], ps == 0x0E ? 0x0E : 0x01);
    }
}

TEST(B07LeapingBoss, RestHoldsFrame1For15FramesThenStartsOver) {
    BossRig rig;
    rig.in_state(4);
    set(obj_work_c, 0x10);
    set(obj_work_a, 1);
    set(obj_work_b, 1);
    set(obj_work_d, 0);
    // The count of $10 gives fifteen held passes; the sixteenth reaches 0 and starts the cycle
    // again.
    for (int i = 0; i < 15; ++i) {
        set(obj_anim_frame, 3);
        set(obj_anim_timer, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), 0x2F);
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_flags), 0xC4);
    }
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_anim), 0x2C);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_work_c), 0);
    // The count must be loaded again here, because with 0 the next state 3 would skip the shaking.
    EXPECT_EQ(at(obj_work_d), 0x3D);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
