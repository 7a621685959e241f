// The held state: release when the holder lets go, the growing rise under a ceiling, the
// nudge with the y speed kept, and the push and the jump away once the rise has stopped.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/carrier_rig.h"

void func_D613();

namespace {

using namespace carrier_rig;

// The object arrays are indexed by slot, with the player in slot 0, so adding this to a field's
// address reaches the holder's copy of it.
constexpr int kHolder = 20;

// Sets up a hold that is already under way: state 5, linked to a live holder whose flags are $80
// and animation $62, the two values the release test breaks one at a time. The player starts at y
// $40 with a rise of 0.25 px/frame. Tests change fields after construction, since the constructor
// would overwrite them.
struct HeldRig : StateRig {
    explicit HeldRig(const CartridgeBuilder& cart) : StateRig(cart) {
        g_ram[player_state] = 5;
        g_ram[player_link_slot] = kHolder;
        g_ram[player_link_dir] = 1;
        g_ram[obj_flags + kHolder] = 0x80;
        g_ram[obj_anim + kHolder] = 0x62;
        g_ram[obj_y] = 0x40;
        g_ram[obj_anim] = 0x07;
        g_ram[obj_yspeed] = 0x00;
        g_ram[obj_yspeed_sub] = 0x40;
        g_ram[shoot_timer] = 0;
        g_ram[game_mode] = 2;
        pad(0);
    }
    // Whole and fraction bytes joined as 8.8 fixed point, so $0040 is 0.25 px/frame. A positive
    // speed moves the player up, which makes y smaller.
    static unsigned speed() { return g_ram[obj_yspeed] << 8 | g_ram[obj_yspeed_sub]; }
    static unsigned y() { return g_ram[obj_y] << 8 | g_ram[obj_y_sub]; }
};

TEST(Held, ReleaseWhenTheHolderLetsGo) {
    struct Case {
        const char* what;
        // Each case spoils one condition and leaves the other good, so either one alone has to end
        // the hold.
        uint8_t flags, anim;
    } cases[] = {{"slot freed", 0x00, 0x62}, {"other animation", 0x80, 0x63}};
    for (const Case& c : cases) {
        HeldRig rig(carrier_cart());
        g_ram[obj_flags + kHolder] = c.flags;
        g_ram[obj_anim + kHolder] = c.anim;
        // Up and A are both held out as bait: a nudge would change y and a jump would change the
        // speed, so the checks below show that release comes before either.
        pad(kUp, kA);
        ASSERT_TRUE(rig.frame(func_D613)) << c.what;
        EXPECT_EQ(g_ram[player_state], 0) << c.what;
        // $FFC0 is -0.25 as a signed 8.8 value, a slow fall.
        EXPECT_EQ(HeldRig::speed(), 0xFFC0u) << c.what;
        EXPECT_EQ(HeldRig::y(), 0x4000u) << c.what << ": released before any move";
    }
}

// The rise moves by the speed, then adds 0.25 px/frame; from 7 on the fraction is dropped.
TEST(Held, RiseGrowsToSevenPixelsAFrame) {
    // From $06F0 the move gives $4000 - $06F0 = $3910; the speed then becomes $0730, which is cut
    // to $0700. The move uses the speed from before the increase.
    struct Case {
        unsigned speed, want_y, want_speed;
    } cases[] = {
        {0x0040, 0x3FC0, 0x0080},
        {0x0300, 0x3D00, 0x0340},
        {0x06C0, 0x3940, 0x0700},
        {0x0700, 0x3900, 0x0700},
        {0x06F0, 0x3910, 0x0700},
    };
    for (const Case& c : cases) {
        HeldRig rig(carrier_cart());
        g_ram[obj_yspeed] = static_cast<uint8_t>(c.speed >> 8);
        g_ram[obj_yspeed_sub] = static_cast<uint8_t>(c.speed);
        // Cleared so that the $01 expected below can only come from the handler; x stays put
        // because no direction is held.
        g_ram[obj_xspeed] = 0;
        pad(0, kA);
        ASSERT_TRUE(rig.frame(func_D613));
        EXPECT_EQ(HeldRig::y(), c.want_y) << std::hex << c.speed;
        EXPECT_EQ(HeldRig::speed(), c.want_speed) << std::hex << c.speed;
        EXPECT_EQ(g_ram[player_state], 5) << "A does nothing while rising";
        EXPECT_EQ(g_ram[obj_xspeed], 0x01);
        EXPECT_EQ(g_ram[obj_xspeed_sub], 0x4C);
        EXPECT_EQ(g_ram[obj_x], 0x80);
        EXPECT_EQ(g_cpu.X, 0);
    }
}

TEST(Held, ACeilingStopsTheRiseButNotTheHold) {
    Level level = floor_level();
    // Solid tiles on lines $20-$2F, wide enough to cover the player on both sides of x $80.
    for (int x = 0x60; x < 0xA0; x += 0x10) level.at(0, x, 0x20, 0x10);
    HeldRig rig(carrier_cart(level));
    g_ram[obj_yspeed] = 0x01;
    g_ram[obj_yspeed_sub] = 0x00;
    uint8_t last = 0;
    // With no ceiling, ten frames starting at 1 px and growing by 0.25 would rise 21.25 px, from
    // $40 to $2A, so the $30 bound below fails unless the ceiling stops the player.
    for (int f = 0; f < 10; ++f) {
        ASSERT_TRUE(rig.frame(func_D613));
        last = g_ram[obj_y];
    }
    ASSERT_TRUE(rig.frame(func_D613));
    EXPECT_EQ(g_ram[obj_y], last) << "held under the ceiling";
    EXPECT_GE(g_ram[obj_y], 0x30);
    EXPECT_EQ(g_ram[player_state], 5);
    // Eleven frames give $03C0, still under the cap of 7, so each increase shows in the total.
    EXPECT_EQ(HeldRig::speed(), 0x0100u + 11 * 0x40) << "the speed keeps growing";
}

// Up or Down adds a 0.25 px move with the real speed put back afterwards; with the speed
// at 0 (the holder stopped the rise) the frame pushes 1 px along player_link_dir, facing kept.
TEST(Held, NudgeAndPushOnceTheRiseHasStopped) {
    struct Case {
        const char* what;
        uint8_t held, link_dir;
        unsigned want_y;
        uint8_t want_x;
    } cases[] = {
        {"up, holder heading right", kUp, 1, 0x3FC0, 0x81},
        {"down, holder heading left", kDown, 0, 0x4040, 0x7F},
        {"up and down together go up", kUp | kDown, 1, 0x3FC0, 0x81},
        {"no nudge", 0, 0, 0x4000, 0x7F},
    };
    for (const Case& c : cases) {
        HeldRig rig(carrier_cart());
        g_ram[obj_yspeed] = 0;
        g_ram[obj_yspeed_sub] = 0;
        // With no x fraction, a push of exactly 1 px lands on $81 or $7F.
        g_ram[obj_x_sub] = 0;
        g_ram[player_link_dir] = c.link_dir;
        // Bit $40 means facing right. The facing is set against the push, so a mover that turned
        // the player would change these flags.
        g_ram[obj_sprite_flags] = c.link_dir ? 0x90 : 0xD0;  // facing the other way
        pad(c.held);
        ASSERT_TRUE(rig.frame(func_D613)) << c.what;
        EXPECT_EQ(HeldRig::y(), c.want_y) << c.what;
        EXPECT_EQ(HeldRig::speed(), 0x0040u) << c.what << ": the saved speed 0 + 0.25";
        EXPECT_EQ(g_ram[obj_sprite_flags], c.link_dir ? 0x90 : 0xD0) << c.what;
        EXPECT_EQ(g_ram[player_state], 5) << c.what;
        EXPECT_EQ(g_ram[obj_x], c.want_x) << c.what;
    }
}

TEST(Held, APressJumpsAwayOnceTheRiseHasStopped) {
    HeldRig rig(carrier_cart());
    // The rig's default speed of $0040 counts as still rising, where A is ignored, so it has to be
    // cleared for the jump.
    g_ram[obj_yspeed] = 0;
    g_ram[obj_yspeed_sub] = 0;
    pad(0, kA);
    ASSERT_TRUE(rig.frame(func_D613));
    EXPECT_NE(HeldRig::speed(), 0x0040u) << "no rise step: the jump took the frame";
    // The rig's link direction of 1 would have pushed the player to $81.
    EXPECT_EQ(g_ram[obj_x], 0x80) << "no push";
}

}  // namespace
