// The screen-darkening drifter run through the object engine: the drift, the trigger within
// $60 px with its fade out, the 60-frame pause, the slowing of odd types and the fade back
// in when the object leaves the screen or is destroyed.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kEven = 0x44, kOdd = 0x45;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16() { return static_cast<uint16_t>(at(obj_x_screen) << 8 | at(obj_x)); }

// Stands in for the engine's shot-hit step: counts its calls; destroys the object on demand.
struct ShotStep {
    int calls = 0;
    bool destroy = false;
};
ShotStep g_shot;
void shot_step_stand_in() {
    ++g_shot.calls;
    if (g_shot.destroy) g_ram[obj_hp + g_cpu.X] = 0;
    g_cpu.C = 1;
    rts();
}

// A drifter at x $0080 heading right at 1.5 px/frame; the fade bytes hold marker values so
// that writes show.
struct DrifterRig : Rig {
    ScopedRoutine shot{0x8003, 14, shot_step_stand_in, "shot_step_stand_in"};
    explicit DrifterRig(uint8_t type = kEven, uint16_t player_x = 0x0180)
        : Rig(behaviour_rig::cart({{kEven, 0xB540}, {kOdd, 0xB540}})) {
        g_shot = {};
        player(player_x, 0x80);
        place(kSlot, type, 0x0080, 0x80);
        set(obj_dir, 1);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0x80);
        g_ram[fade_active] = 0x11;
        g_ram[fade_level] = 0x22;
        g_ram[fade_delta] = 0x33;
        g_ram[frame_counter] = 0x44;
        g_ram[zp_72] = 0x55;
    }
};

void expect_fade_out() {
    EXPECT_EQ(g_ram[fade_active], 0xFF);
    EXPECT_EQ(g_ram[fade_level], 0x10);
    EXPECT_EQ(g_ram[fade_delta], 0x10);
    EXPECT_EQ(g_ram[frame_counter], 0x00);
    EXPECT_EQ(g_ram[zp_72], 0x55);
}
void expect_fade_in() {
    EXPECT_EQ(g_ram[fade_active], 0xFF);
    EXPECT_EQ(g_ram[fade_level], 0x30);
    EXPECT_EQ(g_ram[fade_delta], 0xF0);
    EXPECT_EQ(g_ram[frame_counter], 0x00);
    EXPECT_EQ(g_ram[zp_72], 0x00);
}

TEST(ScreenDarkeningDrifter, DriftsWithFrameZeroHeldUntilThePlayerIsNear) {
    DrifterRig rig;
    set(obj_anim_timer, 1);
    set(obj_sprite_flags, 0x80);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), 0x0081);
    EXPECT_EQ(at(obj_x_sub), 0x80);
    EXPECT_EQ(at(obj_anim_timer), 0);     // frame 0 held
    EXPECT_EQ(at(obj_sprite_flags), 0x88);  // kept by the renderer when it leaves
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(g_shot.calls, 1);
    EXPECT_EQ(g_ram[fade_level], 0x22);
    set(obj_dir, 2);
    set(obj_anim_timer, 2);  // only a timer of 1 is set back
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), 0x0080);
    EXPECT_EQ(at(obj_anim_timer), 2);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ScreenDarkeningDrifter, TriggersBelowSixtyOnePixelsAfterTheMove) {
    struct Case {
        uint8_t distance;
        bool triggers;
    };
    const Case cases[] = {{0x60, true}, {0x61, false}, {0x10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << int(c.distance));
        // The object is at $0081 after the move; the distance is measured from there.
        DrifterRig rig(kEven, static_cast<uint16_t>(0x0081 + c.distance));
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x16(), 0x0081);
        if (c.triggers) {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_anim_frame), 1);
            EXPECT_EQ(at(obj_work_a), 0x3B);
            expect_fade_out();
        } else {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_work_a), 0);
            EXPECT_EQ(g_ram[fade_active], 0x11);
            EXPECT_EQ(g_ram[frame_counter], 0x44);
        }
    }
}

// An odd type is slowed to 0.25 px/frame at the trigger; an even one keeps its speed.
TEST(ScreenDarkeningDrifter, TheTriggerSlowsOddTypesOnly) {
    struct Case {
        uint8_t type, speed, speed_sub;
    };
    const Case cases[] = {{kEven, 0x01, 0x80}, {kOdd, 0x00, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type));
        DrifterRig rig(c.type, 0x00A0);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_xspeed), c.speed);
        EXPECT_EQ(at(obj_xspeed_sub), c.speed_sub);
    }
}

TEST(ScreenDarkeningDrifter, PausesSixtyFramesThenDriftsOnWithoutASecondTrigger) {
    DrifterRig rig(kOdd, 0x00A0);
    ASSERT_TRUE(rig.pass());  // the trigger frame
    uint16_t x = x16();
    uint8_t sub = at(obj_x_sub);
    g_ram[fade_level] = 0x40;  // as the fade step leaves it later
    ASSERT_TRUE(rig.frames(59));
    EXPECT_EQ(x16(), x);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(g_shot.calls, 60);  // the shot-hit step also runs while paused
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16() * 256 + at(obj_x_sub), x * 256 + sub + 0x40);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(g_ram[fade_level], 0x40);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ScreenDarkeningDrifter, LeavingTheScreenFreesItAndFadesBackIn) {
    struct Case {
        const char* what;
        uint8_t flags;
    };
    const Case cases[] = {{"before the trigger", 0x80}, {"after the trigger", 0x81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrifterRig rig;
        set(obj_flags, c.flags);
        set(obj_sprite_flags, 0x08);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0);
        EXPECT_EQ(x16(), 0x0080);
        EXPECT_EQ(g_shot.calls, 0);
        expect_fade_in();
    }
}

TEST(ScreenDarkeningDrifter, ADestroyedObjectFadesBackInOnEveryFrame) {
    DrifterRig rig(kEven, 0x00A0);
    g_shot.destroy = true;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.pass());
        expect_fade_in();
        g_ram[fade_level] = 0x22;
    }
    EXPECT_EQ(at(obj_flags), 0x80);  // not triggered, not freed here
    EXPECT_EQ(x16(), 0x0080);
    EXPECT_EQ(g_shot.calls, 3);
}

}  // namespace
