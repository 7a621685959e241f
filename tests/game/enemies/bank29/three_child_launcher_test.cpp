// The three-child launcher of bank 29 through the object engine: one launch every 70
// frames with the child's fields, then the count of live animation-$E2 objects that only
// holds it back at exactly three, launches that count although no slot was free, and a
// spawn animation $D6 that launches on the first frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_B11C_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x41;
constexpr uint8_t kChildType = 0x42;
constexpr uint16_t kRts = 0xB155;  // the launcher's own RTS: the child's behaviour here

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

struct LauncherRig : Rig {
    LauncherRig() : Rig(behaviour_rig::cart({{kType, 0xB07F}, {kChildType, kRts}, {0x10, kRts}})) {
        player(0x0010, 0x80);
        place(kSlot, kType, 0x0180, 0xFE);
        set(obj_x_sub, 0x33);
        set(obj_dir, 2);
        set(obj_sprite_flags, 0x80);
    }
    // An object in slot s showing animation `anim`, in use or not.
    void other(int s, uint8_t anim, bool in_use = true) {
        place(s, 0x10, 0x0020, 0x20);
        set(obj_anim, anim, s);
        if (!in_use) set(obj_flags, 0x00, s);
    }
    // Passes until the next launch (a new child in a slot of 16-31), at most `limit`.
    int next_launch(int limit) {
        for (int n = 1; n <= limit; ++n) {
            uint8_t c = at(obj_work_c);
            if (!pass()) return -1;
            if (at(obj_work_c) == static_cast<uint8_t>(c + 1)) return n;
        }
        return 0;
    }
};

TEST(ThreeChildLauncher, LaunchesEvery70FramesUntilThreeAreOut) {
    LauncherRig rig;
    EXPECT_EQ(rig.next_launch(100), 54);
    EXPECT_EQ(at(obj_anim), 0xD6);
    EXPECT_EQ(at(obj_flags), 0x82);
    // The child, in slot 31.
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), kChildType);
    EXPECT_EQ(at(obj_anim, 31), 0xE2);
    EXPECT_EQ(at(obj_sprite_flags, 31), 0x98);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
    EXPECT_EQ(at(obj_hp, 31), 1);
    EXPECT_EQ(at(obj_dir, 31), 2);
    EXPECT_EQ(at(obj_x, 31), 0x80);
    EXPECT_EQ(at(obj_x_screen, 31), 0x01);
    EXPECT_EQ(at(obj_y, 31), 0x02);  // $FE + 4 without a carry into obj_y_screen
    EXPECT_EQ(at(obj_y_screen, 31), 0x00);
    // The launch pose holds frame 0 for 16 frames, the launch frame the first.
    for (int n = 1; n < 16; ++n) {
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_anim), n < 15 ? 0xD6 : 0xC6) << n;
        ASSERT_EQ(at(obj_anim_frame), 0) << n;
        ASSERT_EQ(at(obj_flags), n < 15 ? 0x82 : 0x81) << n;
    }
    EXPECT_EQ(at(obj_anim), 0xC6);
    // 16 pose frames and 54 waiting frames: the next launch on the 70th frame, 69 on.
    EXPECT_EQ(rig.next_launch(100), 54);
    EXPECT_EQ(at(obj_anim, 30), 0xE2);
    EXPECT_EQ(rig.next_launch(100), 69);
    EXPECT_EQ(at(obj_work_c), 3);
    // Three children alive: the count holds it back and reloads the timer every frame.
    ASSERT_TRUE(rig.frames(16));
    for (int n = 0; n < 100; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_work_c), 3);
        ASSERT_EQ(at(obj_work_a), 0x38);
    }
    // One child gone: one launch written off, the next 56 frames later.
    set(obj_anim, 0x71, 30);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(rig.next_launch(100), 56);
    EXPECT_EQ(at(obj_anim, 28), 0xE2);  // slot 30 is still in use
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ThreeChildLauncher, OnlyACountOfExactlyThreeHoldsItBack) {
    struct Case {
        const char* what;
        std::vector<int> e2_slots;
        uint8_t work_c_after;
    } cases[] = {
        {"two", {31, 16}, 2},
        {"three", {31, 24, 16}, 3},
        {"four, two launchers' children", {31, 30, 24, 16}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        set(obj_flags, 0x81);
        set(obj_anim, 0xC6);
        set(obj_work_c, 3);
        set(obj_work_a, 9);
        for (int s : c.e2_slots) rig.other(s, 0xE2);
        rig.other(29, 0xE2, false);  // not in use
        rig.other(28, 0xE3);         // another animation
        rig.other(15, 0xE2);         // the player's side is not counted
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_c), c.work_c_after);
        EXPECT_EQ(at(obj_work_a), 0x38);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(ThreeChildLauncher, ALaunchWithNoFreeSlotStillCountsAndIsWrittenOffLater) {
    LauncherRig rig;
    set(obj_anim, 0xD6);  // a spawn animation $D6 launches on the first frame
    set(obj_work_c, 2);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.other(s, 0x20);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_c), 3);
    EXPECT_EQ(at(obj_flags), 0x82);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            ASSERT_EQ(at(obj_anim, s), 0x20) << s;
        }
    }
    ASSERT_TRUE(rig.frames(15));
    EXPECT_EQ(at(obj_flags), 0x81);
    ASSERT_TRUE(rig.pass());  // the first count finds none
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(at(obj_work_a), 0x38);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ThreeChildLauncher, TheLaunchSubroutineSetsCarryWhenNoSlotIsFree) {
    LauncherRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.other(s, 0x20);
    ASSERT_TRUE(rig.call(kSlot, func_B11C_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.X, kSlot);
    set(obj_flags, 0x00, 23);
    ASSERT_TRUE(rig.call(kSlot, func_B11C_b14));
    EXPECT_EQ(at(obj_anim, 23), 0xE2);
    EXPECT_EQ(at(obj_type, 23), kChildType);
    // The loop entries run with Y = the type ($41) as the engine leaves it: the count then
    // reads past the slots and loops down to $0F all the same.
    for (uint16_t addr : {0xB096, 0xB0AB, 0xB0B5, 0xB0CB, 0xB0E0, 0xB0EC, 0xB0ED, 0xB0F7, 0xB0FC,
                          0xB10A, 0xB110}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
