// The ambush riser of bank 29 through the object engine: the trigger that needs both
// distances below 24 px, the 33-frame hidden wait, the 6-frame rise with sound $22, the
// 16-frame sink and the return to its hidden start; a first cycle without the wait, the
// rise wrapping obj_y alone, and the entries that take the caller's flags and A.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 19;
constexpr uint8_t kType = 0x36;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
int sounds(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

struct RiserRig : Rig {
    RiserRig(uint16_t player_x, uint8_t player_y, uint8_t y = 0x80) : Rig(behaviour_rig::cart({{kType, 0xAFD7}})) {
        player(player_x, player_y);
        place(kSlot, kType, 0x0080, y);
        set(obj_sprite_flags, 0x84);  // hidden, as placed
        set(obj_hit_attr, 0x83);
        set(obj_yspeed, 0x7E);
        set(obj_yspeed_sub, 0x55);
    }
};

TEST(AmbushRiser, TriggersOnlyWithBothDistancesBelow24Px) {
    struct Case {
        uint16_t player_x;
        uint8_t player_y;
        bool triggers;
    } cases[] = {
        {0x0097, 0x97, true},  {0x0069, 0x69, true},  {0x0098, 0x80, false},
        {0x0068, 0x80, false}, {0x0080, 0x98, false}, {0x0080, 0x68, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player_x * 1000 + c.player_y);
        RiserRig rig(c.player_x, c.player_y);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_yspeed), 0x02);  // the sink speed, set while waiting
        EXPECT_EQ(at(obj_yspeed_sub), 0x00);
        EXPECT_EQ(at(obj_flags), c.triggers ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_work_a), c.triggers ? 0x21 : 0);
        EXPECT_EQ(at(obj_work_b), c.triggers ? 6 : 0);
        EXPECT_EQ(at(obj_work_c), c.triggers ? 0x80 : 0);
        EXPECT_EQ(at(obj_work_d), c.triggers ? 0x10 : 0);
        EXPECT_EQ(at(obj_sprite_flags), 0x84);
    }
}

TEST(AmbushRiser, WaitsHiddenRisesWithASoundSinksAndHidesAtItsStart) {
    RiserRig rig(0x0090, 0x88);
    ASSERT_TRUE(rig.pass());  // the trigger
    for (int n = 1; n < 33; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_sprite_flags), 0x84) << n;
        ASSERT_EQ(at(obj_y), 0x80) << n;
    }
    // The 33rd frame after the trigger: shown and the first rise.
    for (int n = 1; n <= 6; ++n) {
        set(obj_anim_frame, 3);
        set(obj_anim_timer, 2);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_sprite_flags), 0x80) << n;
        ASSERT_EQ(at(obj_hit_attr), 0xA3) << n;
        ASSERT_EQ(at(obj_y), 0x80 - 3 * n) << n;
        ASSERT_EQ(at(obj_anim_frame), 0) << n;
        ASSERT_EQ(at(obj_anim_timer), 0) << n;
        ASSERT_EQ(at(obj_flags), n < 6 ? 0x81 : 0x82) << n;
        ASSERT_EQ(sounds(0x22), n < 6 ? 0 : 1) << n;
    }
    for (int n = 1; n < 16; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_y), 0x80 - 18 + 2 * n) << n;
        ASSERT_EQ(at(obj_anim_frame), 1) << n;
        ASSERT_EQ(at(obj_anim_timer), 0) << n;
        ASSERT_EQ(at(obj_flags), 0x82) << n;
    }
    EXPECT_EQ(at(obj_y), 0x80 + 12);
    set(obj_sprite_flags, 0x40);
    ASSERT_TRUE(rig.pass());  // the 16th sinking frame (14 px below the start) ends the cycle
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_sprite_flags), 0xD4);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_hit_attr), 0x83);
    EXPECT_EQ(at(obj_anim_frame), 0);
    // The player still close: the next cycle starts on the next frame.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 0x21);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(AmbushRiser, AVisibleSpawnSkipsTheFirstWaitAndTheRiseWrapsObjYAlone) {
    RiserRig rig(0x0080, 0x10, 0x01);
    set(obj_sprite_flags, 0x80);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags), 0x81);
    ASSERT_TRUE(rig.pass());  // rises at once
    EXPECT_EQ(at(obj_y), 0xFE);
    EXPECT_EQ(at(obj_y_screen), 0x00);
    EXPECT_EQ(at(obj_work_a), 0x21);
    EXPECT_EQ(at(obj_hit_attr), 0x83);  // never shown by the countdown
}

TEST(AmbushRiser, EntriesTakeTheCallersFlagsAndA) {
    RiserRig rig(0x0000, 0x10);
    set(obj_y, 0x44);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xB001));
    EXPECT_EQ(at(obj_work_c), 0x44);
    EXPECT_EQ(at(obj_work_d), 0x10);
    EXPECT_EQ(at(obj_flags), 0x80);

    // $B012 on Z set: straight to the rise (state 1).
    set(obj_flags, 0x81);
    set(obj_work_b, 2);
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.Z = 1;
        call_by_address(0xB012);
    }));
    EXPECT_EQ(at(obj_y), 0x41);
    EXPECT_EQ(at(obj_work_a), 0);
    // Z clear: the hidden countdown.
    set(obj_work_a, 5);
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.Z = 0;
        call_by_address(0xB012);
    }));
    EXPECT_EQ(at(obj_work_a), 4);
    EXPECT_EQ(at(obj_y), 0x41);

    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.A = 0x3C;
        call_by_address(0xB071);
    }));
    EXPECT_EQ(at(obj_sprite_flags), 0x3C);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_hit_attr), 0x83);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xB00C));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
