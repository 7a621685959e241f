// The entrance wait and the landing-and-departing object of bank 29 through the object
// engine: the 180-frame introduction and its music, the fall to line $9C, the 255-frame
// pause, the departure, and the clearing of every enemy-side slot that follows it.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x47;  // any type other than $53 runs the bg_change variant

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder cart() {
    // both types run $A1E2; type $30 (the bystanders) an RTS
    return behaviour_rig::cart({{kType, 0xA1E2}, {0x53, 0xA1E2}, {0x30, 0xA248}});
}

struct WaitRig : Rig {
    explicit WaitRig(uint8_t type = kType, uint8_t y = 0x40) : Rig(cart()) {
        player(0x0080, 0x80);
        place(kSlot, type, 0x00A0, y);
        g_ram[stage] = 5;
    }
    template <class P>
    int until(P pred, int limit) {
        for (int n = 1; n <= limit; ++n) {
            if (!pass()) return -1;
            if (pred()) return n;
        }
        return -1;
    }
};

TEST(EntranceWait, HoldsThePlayerForOneHundredEightyFramesThenRequestsTheNextMusic) {
    struct Case {
        uint8_t type, music;
    };
    const Case cases[] = {{0x53, 0x0C}, {kType, 6}, {0x52, 6}};  // stage 5 gives music 6
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WaitRig rig(c.type);
        set(obj_sprite_flags, 0x84);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
        EXPECT_EQ(g_ram[player_state], 0x0F);
        EXPECT_EQ(g_ram[music_id], 0x11);
        EXPECT_EQ(at(obj_work_a), 0xB3);
        for (int i = 0; i < 178; ++i) ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
        EXPECT_EQ(at(obj_work_d), 0);
        EXPECT_EQ(g_ram[player_state], 0x0F);
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
        EXPECT_EQ(at(obj_work_d), 1);
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(at(obj_sprite_flags), 0x80);
        EXPECT_EQ(g_ram[music_id], c.music);
        EXPECT_EQ(g_cpu.X, kSlot);
        // over: later calls change nothing
        g_ram[player_state] = 0;
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
        EXPECT_EQ(g_ram[player_state], 0);
        EXPECT_EQ(at(obj_work_d), 1);
    }
}

TEST(EntranceWait, DoesNotStartWhileThePlayerBeamsInAndLeavesAnotherPlayerStateAlone) {
    WaitRig rig;
    g_ram[obj_anim] = 0x13;  // the player's teleport beam
    set(obj_work_a, 0x22);
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[music_id], 0);
    EXPECT_EQ(at(obj_work_a), 0x22);

    g_ram[player_state] = 0x06;  // not 0: not changed, the wait starts all the same
    ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
    EXPECT_EQ(g_ram[player_state], 0x06);
    EXPECT_EQ(at(obj_work_a), 0xB3);
}

TEST(EntranceWait, WithTheIntroMusicAlreadyRequestedTheCountRunsFromWhatItHeld) {
    WaitRig rig;
    g_ram[music_id] = 0x11;
    set(obj_work_a, 0);
    int calls = 0;
    while (at(obj_work_d) == 0 && calls < 300) {
        ASSERT_TRUE(rig.call_addr(kSlot, 0xA249));
        ++calls;
    }
    EXPECT_EQ(calls, 256);
}

TEST(LandingDepartingObject, FallsToLineNinetyCWaitsThenDepartsAndEmptiesEveryEnemySlot) {
    WaitRig rig;
    set(obj_work_d, 1);  // introduction over
    set(obj_yspeed, 0);
    set(obj_yspeed_sub, 0);
    // bystanders: an enemy, a placed item, and a player-side slot that must stay
    rig.place(16, 0x30, 0x0020, 0x50);
    rig.place(31, 0x30, 0x0030, 0x50);
    set(obj_flags, 0x80, 5);
    set(obj_type, 0x30, 5);

    // falls with the animation held
    set(obj_anim_timer, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[player_state], 0x0F);
    EXPECT_EQ(at(obj_anim_timer), 0);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_GT(at(obj_y), 0x40);
    // reaching line $9C is still falling (timer held); below it, the object is put back on
    // $9C and its animation runs
    set(obj_y, 0x9B);
    set(obj_yspeed, 0xFF);
    set(obj_yspeed_sub, 0x00);
    set(obj_anim_timer, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x9C);
    EXPECT_EQ(at(obj_anim_timer), 0);
    set(obj_anim_timer, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x9C);
    EXPECT_EQ(at(obj_anim_timer), 3);
    EXPECT_EQ(at(obj_flags), 0x80);
    set(obj_anim_frame, 4);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x88);
    EXPECT_EQ(at(obj_work_a), 0xFE);  // counted on the landing frame itself

    ASSERT_TRUE(rig.frames(253));
    EXPECT_EQ(at(obj_anim), 0x88);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());  // the 254th further frame
    EXPECT_EQ(at(obj_anim), 0x99);
    EXPECT_EQ(at(obj_anim_frame), 3);  // stored directly: the frame steps on, no restart
    EXPECT_EQ(at(obj_work_a), 0);

    ASSERT_TRUE(rig.frames(5));  // the departure animation plays: no move
    EXPECT_EQ(at(obj_y), 0x9C);
    set(obj_anim_frame, 0);
    int n = rig.until([] { return at(obj_flags) == 0; }, 100);
    ASSERT_GT(n, 0);
    EXPECT_EQ(g_ram[bg_change], 0x80);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(at(obj_flags, 16), 0);  // every enemy-side slot, items included
    EXPECT_EQ(at(obj_flags, 31), 0);
    EXPECT_EQ(at(obj_flags, 5), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(LandingDepartingObject, TypeFiftyThreeDepartsToPlayerStateThirteenAndClearsNothingElse) {
    WaitRig rig(0x53, 0x9C);
    set(obj_work_d, 1);
    set(obj_flags, 0x81);
    set(obj_work_a, 0);
    set(obj_anim, 0x99);
    rig.place(16, 0x30, 0x0020, 0x50);
    int n = rig.until([] { return at(obj_flags) == 0; }, 100);
    ASSERT_GT(n, 0);
    EXPECT_EQ(g_ram[player_state], 0x13);
    EXPECT_EQ(g_ram[bg_change], 0);
    EXPECT_EQ(at(obj_flags, 16), 0x80);
}

TEST(LandingDepartingObject, ReturnsBeforeTheIntroductionIsOver) {
    WaitRig rig;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x40);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);  // no gravity step
    EXPECT_EQ(at(obj_work_a), 0xB3);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
