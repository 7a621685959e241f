// The item containers of bank 29: the shell that only shots of animations $AC/$AF (slots 1
// and 2) are tested against, the shootable container that rolls its item while it opens
// and the random drop that becomes a rolled item or vanishes. The shot-hit test is a
// stand-in here that answers as each case needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_B9AC_b14();
void func_BED2_b14();
void func_BF51_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 26;
// None of these numbers occurs among the item types $64-$6E below, so an object that became an
// item can be told from one that did not.
constexpr uint8_t kShell = 0x70, kContainer = 0x71, kDrop = 0x72;
// Container: thresholds of entries 1-5 (entry 0 is never read), animations, types.
constexpr uint8_t kCThresholds[6] = {0xEE, 90, 70, 50, 30, 10};
constexpr uint8_t kCAnims[6] = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65};
// Must stay consecutive: the distribution test gets the entry back by subtracting the first type.
constexpr uint8_t kCTypes[6] = {0x64, 0x65, 0x66, 0x67, 0x68, 0x69};
// Drop: thresholds of entries 0-4, animations, types.
constexpr uint8_t kDThresholds[5] = {80, 60, 40, 20, 10};
constexpr uint8_t kDAnims[5] = {0x50, 0x51, 0x52, 0x53, 0x54};
constexpr uint8_t kDTypes[5] = {0x6A, 0x6B, 0x6C, 0x6D, 0x6E};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder containers_cart() {
    CartridgeBuilder cart =
        behaviour_rig::cart({{kShell, 0xB9AC}, {kContainer, 0xBED2}, {kDrop, 0xBF51}});
    // Three parallel tables of six bytes, packed end to end: $BF3F + 6 = $BF45 and $BF45 + 6 =
    // $BF4B. The last ends at $BF50, just before the drop's handler, so a longer array would
    // overwrite its neighbour.
    cart.put(29, 0xBF3F, std::vector<uint8_t>(kCThresholds, kCThresholds + 6));
    cart.put(29, 0xBF45, std::vector<uint8_t>(kCAnims, kCAnims + 6));
    cart.put(29, 0xBF4B, std::vector<uint8_t>(kCTypes, kCTypes + 6));
    // The same layout with five entries a table: $BF97 + 5 = $BF9C, then $BFA1.
    cart.put(29, 0xBF97, std::vector<uint8_t>(kDThresholds, kDThresholds + 5));
    cart.put(29, 0xBF9C, std::vector<uint8_t>(kDAnims, kDAnims + 5));
    cart.put(29, 0xBFA1, std::vector<uint8_t>(kDTypes, kDTypes + 5));
    return cart;
}

// The shot-hit test stand-in: answers the calls in order from `answers` (a slot 1-3 is a
// hit by that shot, 0 no hit; past the list, no hit); Y kept.
std::vector<uint8_t> g_answers;
int g_hit_calls = 0;
void hit_test_stand_in() {
    // The call counter is also the index into the list, so it goes up on a miss too.
    uint8_t a = g_hit_calls < static_cast<int>(g_answers.size()) ? g_answers[g_hit_calls] : 0;
    ++g_hit_calls;
    if (a) {
        // The hit is reported in two places: the shot's slot in tmp_10 and a clear carry. On a
        // miss tmp_10 is left alone.
        g_ram[tmp_10] = a;
        g_cpu.C = 0;
    } else {
        g_cpu.C = 1;
    }
    rts();
}

struct ContainerRig : Rig {
    ContainerRig() : Rig(containers_cart()) {
        // These globals outlive a test case, so the script is emptied here. A test must therefore
        // assign its answers after building the rig.
        g_answers.clear();
        g_hit_calls = 0;
        player(0x0080, 0x80);
    }
    // A shot that is not in use still gets its animation, which shows that the animation alone
    // doesn't qualify it.
    void shot(int slot, uint8_t anim, bool in_use = true) {
        set(obj_flags, in_use ? 0x80 : 0x00, slot);
        set(obj_type, 0x01, slot);
        set(obj_anim, anim, slot);
    }
};

std::vector<uint8_t> sounds() {
    std::vector<uint8_t> out;
    // Reads up to the first $88, taken as an empty entry. A request behind a gap would not be
    // listed.
    for (int i = 0; i < 8 && g_ram[sound_queue + i] != 0x88; ++i) out.push_back(g_ram[sound_queue + i]);
    return out;
}

TEST(WeaponOpenedShell, OnlyShotsOfTwoAnimationsInSlotsOneAndTwoAreTestedAndAHitOpensIt) {
    struct Case {
        const char* what;
        uint8_t anim1, anim2, anim3;
        bool in_use1;
        std::vector<uint8_t> answers;
        int calls;
        int hit_by;  // 0: no hit
    };
    // In the first row the test answers 3 although only slots 1 and 2 are candidates: the shell
    // must free the slot named in the answer, not the one it was examining. The single call there
    // also shows that a hit ends the loop.
    const Case cases[] = {
        {"both qualify, first hits", 0xAC, 0xAF, 0x00, true, {3}, 1, 3},
        {"slot 2 only, hit by slot 2", 0x12, 0xAF, 0x00, true, {2}, 1, 2},
        {"slot 1 misses, slot 2 hits", 0xAF, 0xAC, 0x00, true, {0, 1}, 2, 1},
        {"slot 1 only, a miss", 0xAC, 0x12, 0x00, true, {0}, 1, 0},
        {"slot 1 not in use", 0xAC, 0x12, 0x00, false, {}, 0, 0},
        {"slot 3 is never looked at", 0x12, 0x13, 0xAC, true, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerRig rig;
        ScopedRoutine hit(0xFB7B, kFixedBank, hit_test_stand_in, "hit_test_stand_in");
        g_answers = c.answers;
        // Animation $33 and work value 9 are marks: a hit must replace both and a miss must leave
        // both.
        rig.place(kSlot, kShell, 0x0060, 0x80);
        set(obj_anim, 0x33);
        set(obj_work_a, 9);
        rig.shot(1, c.anim1, c.in_use1);
        rig.shot(2, c.anim2);
        rig.shot(3, c.anim3);
        ASSERT_TRUE(rig.call(kSlot, func_B9AC_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_hit_calls, c.calls);
        if (c.hit_by) {
            EXPECT_EQ(at(obj_flags, c.hit_by), 0x00);
            EXPECT_EQ(at(obj_type), 0x19);
            EXPECT_EQ(at(obj_anim), 0x71);
            EXPECT_EQ(at(obj_work_a), 0);
            EXPECT_EQ(sounds(), std::vector<uint8_t>{0x18});
        } else {
            EXPECT_EQ(at(obj_type), kShell);
            EXPECT_EQ(at(obj_anim), 0x33);
            EXPECT_EQ(at(obj_work_a), 9);
            EXPECT_TRUE(sounds().empty());
        }
        // The comparison counts as 1 or 0, so slot 2 is expected at $80 unless it was the shot
        // that hit.
        EXPECT_EQ(at(obj_flags, 2), 0x80 * (c.hit_by != 2));
    }
}

TEST(ShootableContainer, AShotHitMarksThePlacementFreesTheShotAndStartsTheOpening) {
    for (uint8_t shot : {0, 2}) {
        SCOPED_TRACE(int(shot));
        ContainerRig rig;
        ScopedRoutine hit(0xFB7B, kFixedBank, hit_test_stand_in, "hit_test_stand_in");
        g_answers = {shot};
        // The frame and timer start away from their restart values, so a hit visibly resets them
        // from 3 and $85 to 0 and $80.
        rig.place(kSlot, kContainer, 0x0060, 0x80);
        set(obj_spawn_id, 0x0B);
        set(obj_anim, 0x40);
        set(obj_anim_frame, 3);
        set(obj_anim_timer, 0x85);
        rig.shot(2, 0x20);
        ASSERT_TRUE(rig.pass());
        if (shot) {
            EXPECT_EQ(at(obj_anim), 0x71);
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_anim_timer), 0x80);
            EXPECT_EQ(at(obj_flags, 2), 0x00);
            // Spawn id $0B is 11: byte 11 / 8 = 1, bit 11 mod 8 = 3, which is mask $08.
            EXPECT_EQ(g_ram[spawn_done_bits + 1], 0x08);
        } else {
            EXPECT_EQ(at(obj_anim), 0x40);
            EXPECT_EQ(at(obj_flags, 2), 0x80);
            EXPECT_EQ(g_ram[spawn_done_bits + 1], 0x00);
        }
        EXPECT_EQ(at(obj_type), kContainer);  // the item comes only at frame 4
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The container's entry for a roll r: the highest entry 5..1 whose threshold is above r,
// else entry 0.
int container_entry(int r) {
    // The thresholds fall as the index rises, so the scan has to start at the top. A roll of 49
    // fails 10 and 30 and is below 50, giving entry 3; a scan upward from 1 would stop at entry 1,
    // since 49 is below 90.
    for (int y = 5; y > 0; --y)
        if (r < kCThresholds[y]) return y;
    // Reached by rolls 90-99, so the container gives an item for every roll.
    return 0;
}

TEST(ShootableContainer, AtFrameFourItBecomesTheRolledItemWithALifetime) {
    struct Case {
        uint8_t e5, e6, sum;
        int entry;
    };
    // sum = $E5 + $E6 + 1, r = sum mod 100: thresholds are strict (r 10 is not below 10).
    const Case cases[] = {{0x10, 0x20, 0x31, 3}, {0x05, 0x03, 0x09, 5}, {0x05, 0x04, 0x0A, 4},
                          {0x60, 0x02, 0x63, 0}, {0xC7, 0x00, 0xC8, 5}, {0xFF, 0x00, 0x00, 5},
                          {0x59, 0x00, 0x5A, 0}, {0x58, 0x00, 0x59, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        ContainerRig rig;
        rig.place(kSlot, kContainer, 0x0060, 0x80);
        set(obj_anim, 0x71);
        set(obj_anim_frame, 4);
        set(obj_sprite_flags, 0xC3);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x40);
        g_ram[rng_state + 1] = c.e5;
        g_ram[rng_state + 2] = c.e6;
        ASSERT_TRUE(rig.call(kSlot, func_BED2_b14));
        // The sum is stored back before the modulo is taken, so the next roll continues from it;
        // the second byte is only read.
        EXPECT_EQ(g_ram[rng_state + 1], c.sum);
        EXPECT_EQ(g_ram[rng_state + 2], c.e6);
        EXPECT_EQ(at(obj_anim), kCAnims[c.entry]);
        EXPECT_EQ(at(obj_anim_frame), 0);
        EXPECT_EQ(at(obj_type), kCTypes[c.entry]);
        EXPECT_EQ(at(obj_sprite_flags), 0xC0);  // no longer a platform
        EXPECT_EQ(at(obj_work_a), 0xF0);
        EXPECT_EQ(at(obj_yspeed), 0x02);  // the y speed is kept
        EXPECT_EQ(at(obj_yspeed_sub), 0x40);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(ShootableContainer, TheRollIsAByteModHundredSoLowRollsComeUpMoreOften) {
    // Every byte value once as the sum, thresholds 90, 70, 50, 30, 10 for entries 1-5.
    int count[6] = {};
    for (int sum = 0; sum < 256; ++sum) {
        ContainerRig rig;
        rig.place(kSlot, kContainer, 0x0060, 0x80);
        set(obj_anim, 0x71);
        set(obj_anim_frame, 4);
        // The handler adds 1, so the seed is one less than the wanted sum. For sum 0 the cast
        // turns -1 into $FF, which wraps to 0.
        g_ram[rng_state + 1] = static_cast<uint8_t>(sum - 1);
        g_ram[rng_state + 2] = 0;
        ASSERT_TRUE(rig.call(kSlot, func_BED2_b14));
        int e = static_cast<int>(at(obj_type)) - kCTypes[0];
        // Must stop the test on a mismatch: had no item appeared, the type would still be $71 and
        // e would be 13, outside the count array.
        ASSERT_EQ(e, container_entry(sum % 100)) << "sum " << sum;
        ++count[e];
    }
    // r 0-55 come from three byte values each, r 56-99 from two: entry 2 (r 50-69) gets
    // 6 x 3 + 14 x 2.
    const int expected[6] = {20, 40, 46, 60, 60, 30};
    // The expected counts add up to 256, one for each sum. Entry 0 has the ten rolls 90-99, which
    // come up twice each, hence 20.
    for (int e = 0; e < 6; ++e) EXPECT_EQ(count[e], expected[e]) << "entry " << e;
}

TEST(ShootableContainer, BeforeFrameFourOrWithoutItsOpeningAnimationNothingIsRolled) {
    // Frame 5 is included because the handler acts on frame 4 exactly, not from frame 4 on.
    for (uint8_t frame : {0, 3, 5}) {
        ContainerRig rig;
        rig.place(kSlot, kContainer, 0x0060, 0x80);
        set(obj_anim, 0x71);
        set(obj_anim_frame, frame);
        g_ram[rng_state + 1] = 0x44;
        ASSERT_TRUE(rig.call(kSlot, func_BED2_b14));
        EXPECT_EQ(at(obj_type), kContainer);
        EXPECT_EQ(g_ram[rng_state + 1], 0x44);
    }
}

int drop_entry(int r) {
    // Unlike the container's scan this one includes entry 0, so its threshold of 80 counts and
    // rolls 80-99 give nothing.
    for (int y = 4; y >= 0; --y)
        if (r < kDThresholds[y]) return y;
    return -1;
}

TEST(RandomDrop, AtFrameFourItBecomesARolledItemOrVanishes) {
    struct Case {
        uint8_t e6, e7, sum;
        int entry;  // -1: freed without an item
    };
    // The limit for an item lies between $4F (79, entry 0) and $50 (80, none).
    const Case cases[] = {{0x00, 0x00, 0x01, 4}, {0x05, 0x04, 0x0A, 3}, {0x10, 0x20, 0x31, 1},
                          {0x20, 0x2F, 0x50, -1}, {0x20, 0x2E, 0x4F, 0}, {0xC7, 0x00, 0xC8, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        ContainerRig rig;
        rig.place(kSlot, kDrop, 0x0060, 0x80);
        set(obj_anim, 0x71);
        set(obj_anim_frame, 4);
        set(obj_yspeed, 0x03);
        set(obj_yspeed_sub, 0x20);
        // The drop uses the second and third of the bytes after rng_state and stores its sum in
        // the third, where the container uses the first and second.
        g_ram[rng_state + 2] = c.e6;
        g_ram[rng_state + 3] = c.e7;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[rng_state + 3], c.sum);
        // Checks the hand-written entry against the model first, so a mistake in the table isn't
        // blamed on the handler.
        ASSERT_EQ(c.entry, drop_entry(c.sum % 100));
        if (c.entry < 0) {
            EXPECT_EQ(at(obj_flags), 0x00);
            // Freeing clears the flags only; the old type stays in the slot.
            EXPECT_EQ(at(obj_type), kDrop);
        } else {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_type), kDTypes[c.entry]);
            EXPECT_EQ(at(obj_anim), kDAnims[c.entry]);
            EXPECT_EQ(at(obj_work_a), 0xF0);
            // The drop starts its fall from rest, while the container's item keeps the speed it
            // had.
            EXPECT_EQ(at(obj_yspeed), 0);
            EXPECT_EQ(at(obj_yspeed_sub), 0);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(RandomDrop, WaitsForFrameFourAndVanishesDuringASequenceWithoutARoll) {
    struct Case {
        uint8_t frame, sequence, flags_after;
    };
    // The frame is what triggers anything: at frame 3 a running sequence changes nothing, and at
    // frame 4 both $80 and $C0 free the drop.
    const Case cases[] = {{3, 0x00, 0x80}, {3, 0x80, 0x80}, {4, 0x80, 0x00}, {4, 0xC0, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " sequence " << int(c.sequence));
        ContainerRig rig;
        rig.place(kSlot, kDrop, 0x0060, 0x80);
        set(obj_anim, 0x71);
        set(obj_anim_frame, c.frame);
        g_ram[sequence_flag] = c.sequence;
        // A known value in the byte that a roll would overwrite, so an unchanged $5A proves that
        // the drop vanished without rolling.
        g_ram[rng_state + 3] = 0x5A;
        ASSERT_TRUE(rig.call(kSlot, func_BF51_b14));
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_type), kDrop);
        EXPECT_EQ(g_ram[rng_state + 3], 0x5A);  // not touched
    }
}

}  // namespace
