// Dormant chaser of bank 29 and its edge runner: the activation near the player (or the
// chaser's disappearance when the gate refuses), the runner sent in from the screen's left
// edge while the chaser blinks, its overshoot put back, the creep of one pixel per animation
// frame with sound $25 once, and the wake-up that leaves the chaser homing on the player.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_AB5B_b14();
void func_AC82_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kChaser = 24, kRunner = 23;
constexpr uint8_t kChaserType = 0x30, kRunnerType = 0x31;

constexpr behaviour_rig::SlotReader<kChaser> at;
constexpr behaviour_rig::SlotWriter<kChaser> set;
uint16_t x_of(int slot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

CartridgeBuilder chaser_cart() {
    return behaviour_rig::cart({{kChaserType, 0xAB5B}, {kRunnerType, 0xAC82}, {0x60, 0xA82D}});
}

struct ChaserRig : Rig {
    // The camera at camera_screen:scroll_x, the chaser at x (hidden, as placed) and y $70.
    ChaserRig(uint16_t player_x, uint16_t x, uint16_t camera = 0x0080) : Rig(chaser_cart()) {
        g_ram[scroll_x] = static_cast<uint8_t>(camera);
        g_ram[camera_screen] = static_cast<uint8_t>(camera >> 8);
        g_ram[nmi_counter] = 0;
        player(player_x, 0x80);
        place(kChaser, kChaserType, x, 0x70);
        set(obj_sprite_flags, 0x84);
        set(obj_xspeed, 1);
    }
    bool step() { return call(kChaser, func_AB5B_b14) && g_cpu.X == kChaser; }
    bool activated() const { return at(obj_flags) == 0x81 && at(obj_type, kRunner) == kRunnerType; }
};

int sound_requests(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

TEST(DormantChaser, WakesOnlyWithThePlayerWithinSixtySevenPixels) {
    struct Case {
        uint16_t player_x, x, camera;
        bool activates, stays;
    } cases[] = {
        {0x00FD, 0x0140, 0x0080, true, true},    // $43 px, right half of the screen
        {0x00FC, 0x0140, 0x0080, false, true},   // $44 px: nothing at all
        {0x0183, 0x0140, 0x0080, true, true},    // $43 px, the player on the right
        {0x00FC, 0x0140, 0x00C1, false, true},   // $44 px in the left half: nothing either
        {0x0100, 0x0140, 0x00C1, false, false},  // near, $7F from the camera's edge: gone
        {0x0100, 0x0140, 0x00C0, true, true},    // near, $80 from the edge
        {0x0100, 0x0140, 0x0150, false, false},  // near, left of the camera: gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player_x << " camera " << c.camera);
        ChaserRig rig(c.player_x, c.x, c.camera);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(rig.activated(), c.activates);
        if (!c.activates) {
            EXPECT_EQ(at(obj_flags), c.stays ? 0x80 : 0x00);
            EXPECT_EQ(at(obj_sprite_flags), 0x84) << "still hidden";
            EXPECT_EQ(at(obj_flags, kRunner), 0x00);
        }
    }
}

TEST(DormantChaser, ExactlyThreeOtherChasersOnScreenMakeItDisappear) {
    for (int others : {2, 3, 4}) {
        SCOPED_TRACE(others);
        ChaserRig rig(0x0100, 0x0140);
        for (int i = 0; i < others; ++i) rig.place(25 + i, kChaserType, 0x0200, 0x20);
        rig.place(30, kChaserType, 0x0200, 0x20);  // off screen: not counted
        set(obj_sprite_flags, 0x00, 30);
        rig.place(31, kChaserType, 0x0200, 0x20);  // a free slot: not counted
        set(obj_flags, 0x00, 31);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(rig.activated(), others != 3);
        EXPECT_EQ(at(obj_flags), others == 3 ? 0x00 : 0x81);
    }
}

TEST(DormantChaser, TheRunnerNeedsAFreeSlotBelowTheChaser) {
    ChaserRig rig(0x0100, 0x0140);
    for (int s = 16; s < kChaser; ++s) rig.place(s, 0x60, 0x0020, 0x20);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0x00) << "slots above it do not count: it disappears";
    for (int s = 16; s < kChaser; ++s) EXPECT_EQ(at(obj_type, s), 0x60) << s;

    ChaserRig low(0x0100, 0x0140);
    for (int s = 17; s < kChaser; ++s) low.place(s, 0x60, 0x0020, 0x20);
    ASSERT_TRUE(low.step());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_type, 16), kRunnerType);
}

TEST(DormantChaser, ActivationSendsTheRunnerFromTheLeftEdge) {
    struct Case {
        uint16_t camera, x, player_x, runner_x, target;
    } cases[] = {{0x00FE, 0x0190, 0x0160, 0x0102, 0x0188}, {0x0180, 0x0204, 0x01E0, 0x0184, 0x01FC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        ChaserRig rig(c.player_x, c.x, c.camera);
        set(obj_anim_timer, 5);
        set(obj_yspeed, 0xFF);
        set(obj_hit_attr, 0x11, kRunner);
        g_ram[nmi_counter] = 0x04;
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_yspeed), 0x00);
        EXPECT_EQ(at(obj_yspeed_sub), 0x66);
        EXPECT_EQ(at(obj_anim_timer), 0) << "blinking with its animation held";
        EXPECT_EQ(at(obj_sprite_flags), 0x84) << "hidden on a frame with nmi_counter bit 2";
        EXPECT_EQ(at(obj_flags, kRunner), 0x80);
        EXPECT_EQ(at(obj_type, kRunner), kRunnerType);
        EXPECT_EQ(at(obj_anim, kRunner), 0x2E);
        EXPECT_EQ(at(obj_hit_attr, kRunner), 0x00);
        EXPECT_EQ(at(obj_y, kRunner), 0x70);
        EXPECT_EQ(x_of(kRunner), c.runner_x);
        EXPECT_EQ(at(obj_xspeed, kRunner), 4);
        EXPECT_EQ(at(obj_xspeed_sub, kRunner), 0);
        EXPECT_EQ(at(obj_work_a, kRunner), c.target & 0xFF);
        EXPECT_EQ(at(obj_work_c, kRunner), c.target >> 8);
        EXPECT_EQ(at(obj_work_b, kRunner), kChaser);

        g_ram[nmi_counter] = 0x03;
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_sprite_flags), 0x80) << "shown on the other frames";
    }
}

TEST(DormantChaser, TheRunnerArrivesCreepsAndWakesTheChaser) {
    ChaserRig rig(0x0110, 0x0142);
    set(obj_anim, 0x2D);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(x_of(kRunner), 0x0084);

    // Running: 4 px a frame, the runner's frame held, the chaser blinking.
    int frames = 0;
    while (at(obj_flags, kRunner) == 0x80) {
        ASSERT_LT(++frames, 60);
        uint16_t x0 = x_of(kRunner);
        set(obj_anim_timer, 3, kRunner);
        g_ram[nmi_counter] = static_cast<uint8_t>(frames * 4);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim_timer, kRunner), 0);
        if (at(obj_flags, kRunner) == 0x80) {
            ASSERT_EQ(x_of(kRunner), x0 + 4);
            ASSERT_EQ(at(obj_sprite_flags) & 0x04, frames & 1 ? 0x04 : 0x00) << "frame " << frames;
        }
    }
    EXPECT_EQ(frames, 46);
    EXPECT_EQ(x_of(kRunner), 0x013A) << "the overshoot to $013C is put back onto the target";
    EXPECT_EQ(at(obj_flags, kRunner), 0x81);
    EXPECT_EQ(at(obj_work_a, kRunner), 8);
    EXPECT_EQ(at(obj_work_a), 8);

    // Creeping: one pixel on each frame whose animation timer is 0, sound $25 once.
    g_ram[nmi_counter] = 0x04;
    set(obj_anim_timer, 2);
    set(obj_anim_frame, 1);
    set(obj_anim_frame, 2, kRunner);
    for (int step = 1; step <= 8; ++step) {
        set(obj_anim_timer, 4, kRunner);
        g_ram[frame_counter] = 0x40;
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(x_of(kRunner), 0x013A + step - 1) << "no step while the frame lasts";
        ASSERT_EQ(g_ram[frame_counter], 1);
        set(obj_anim_timer, 0, kRunner);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(x_of(kRunner), 0x013A + step);
        ASSERT_EQ(at(obj_work_a, kRunner), 8 - step);
    }
    EXPECT_EQ(sound_requests(0x25), 1);
    EXPECT_EQ(at(obj_sprite_flags), 0x80) << "no blinking once the runner has arrived";
    EXPECT_EQ(at(obj_anim_timer), 2) << "and its animation runs";

    // Waking waits for frame 0 of both animations.
    set(obj_anim_timer, 3, kRunner);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, kRunner), 0x81);
    EXPECT_EQ(at(obj_anim_timer, kRunner), 3);
    set(obj_anim_frame, 0, kRunner);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_timer, kRunner), 0);
    EXPECT_EQ(at(obj_flags, kRunner), 0x81) << "the chaser is not on frame 0 yet";
    set(obj_anim_frame, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, kRunner), 0x00);
    EXPECT_EQ(at(obj_anim), 0x2F);
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xC0);
    EXPECT_EQ(at(obj_hp), 1);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(sound_requests(0x25), 1);

    // Woken: it homes on the player at its own x speed, from that same pass on (it runs
    // after the runner's lower slot).
    EXPECT_EQ(x_of(kChaser), 0x0141);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x_of(kChaser), 0x0140);
    EXPECT_EQ(at(obj_anim), 0x2F);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(DormantChaser, TheRunnerIsNotPastItsTargetWhenItReachesItExactly) {
    ChaserRig rig(0x0110, 0x0140);
    rig.place(kRunner, kRunnerType, 0x0134, 0x70);
    set(obj_xspeed, 4, kRunner);
    set(obj_work_a, 0x38, kRunner);
    set(obj_work_c, 0x01, kRunner);
    set(obj_work_b, kChaser, kRunner);
    ASSERT_TRUE(rig.call(kRunner, func_AC82_b14));
    EXPECT_EQ(x_of(kRunner), 0x0138);
    EXPECT_EQ(at(obj_flags, kRunner), 0x80);
    ASSERT_TRUE(rig.call(kRunner, func_AC82_b14));
    EXPECT_EQ(x_of(kRunner), 0x0138);
    EXPECT_EQ(at(obj_flags, kRunner), 0x81);
}

}  // namespace
