// The flight screen of bank 11 from its set-up to the fortress map, run as task 0 with NMIs:
// the climb's frame count, the departure's state 1 (row speed, sway, exit to the left) and
// the hand-over to the map; and the climb and sway steps of slot 0 called on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/game/scenes/scene_rig.h"

namespace {

using scene_rig::kSceneBank;

// Sway deltas by phase (fraction, whole): right, left, left, right, 1/8 pixel per frame.
const uint8_t kSwayFraction[4] = {0x20, 0xE0, 0xE0, 0x20};
const uint8_t kSwayWhole[4] = {0x00, 0xFF, 0xFF, 0x00};

CartridgeBuilder flight_cart() {
    CartridgeBuilder cart = scene_rig::base_cart();
    std::vector<uint8_t> row;
    for (int k = 0; k < 10; ++k) {
        row.push_back(static_cast<uint8_t>(0x50 + k));
        row.push_back(static_cast<uint8_t>(0x60 + k));
        row.push_back(0x01);
        row.push_back(static_cast<uint8_t>(0x10 * k));
    }
    cart.put(kSceneBank, 0x8735, row);
    std::vector<uint8_t> sway(kSwayFraction, kSwayFraction + 4);
    sway.insert(sway.end(), kSwayWhole, kSwayWhole + 4);
    cart.put(kSceneBank, 0x872D, sway);
    cart.put(kSceneBank, 0x86D9, {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x30, 0x31, 0x32, 0x33});
    return cart;
}

int g_map_frame = -1;
// The map scene's start: ends the run on the frame it is reached.
void map_stand_in() {
    g_map_frame = scene_rig::g_frames;
    scene_rig::park();
}

uint8_t at(const scene_rig::Ram& r, uint16_t a) { return r[a & 0x7FF]; }

// From the set-up ($81B4, frame_busy 0 as the message screen leaves it) to the map scene.
struct WholeFlight : ::testing::Test {
    void SetUp() override {
        g_map_frame = -1;
        ScopedRoutine map(0xA439, 5, map_stand_in, "map_stand_in");
        rig.run(0x81B4, 0, 2500);
    }
    scene_rig::Rig rig{flight_cart()};
};

constexpr int kSetUpFrames = 16 + 1 + 17 + 1 + 16;
constexpr int kClimbFrames = 233;
constexpr int kDepartureStart = kSetUpFrames + kClimbFrames + 16;
constexpr int kStateZeroFrames = 136 + 60 + 16 + 180 + 16;

TEST_F(WholeFlight, ClimbThenDepartureUntilSlotZeroLeavesToTheLeft) {
    using scene_rig::g_shots;
    ASSERT_FALSE(scene_rig::g_runaway);
    ASSERT_GE(g_map_frame, 0);
    // The climb: one line a frame from $E8 up; y $FF with obj_y_screen $FF on frame 233.
    for (int k = 0; k < kClimbFrames; ++k) {
        const auto& r = g_shots[kSetUpFrames + k];
        ASSERT_EQ(at(r, obj_y), static_cast<uint8_t>(0xE7 - k)) << "climb frame " << k;
        ASSERT_EQ(at(r, obj_y_screen), k == kClimbFrames - 1 ? 0xFF : 0x00) << "climb frame " << k;
        ASSERT_EQ(at(r, obj_x_screen), 0) << "the sway stays on the screen";
    }
    // The departure starts again from the bottom after the fade out.
    EXPECT_EQ(at(g_shots[kDepartureStart], obj_y), 0xE7);
    EXPECT_EQ(at(g_shots[kDepartureStart], obj_y_screen), 0);
    int state1 = kDepartureStart + kStateZeroFrames;
    // Slot 1's last sinking frame frees it and puts slot 0 in state 1.
    EXPECT_EQ(at(g_shots[state1 - 2], obj_flags) & 0x0F, 0);
    EXPECT_EQ(at(g_shots[state1 - 1], obj_flags) & 0x0F, 1);
    EXPECT_EQ(at(g_shots[state1 - 1], obj_flags + 1), 0) << "slot 1 is gone";

    // State 1: the row speed grows by $10/256 a frame to exactly 4.00 and stays there.
    for (int k = 0; k < 240; ++k) {
        const auto& r = g_shots[state1 + k];
        int speed = at(r, obj_yspeed) * 256 + at(r, obj_yspeed_sub);
        ASSERT_EQ(speed, std::min(0x10 * (k + 1), 0x400)) << "state 1 frame " << k;
    }
    // Then one sway phase of 16 frames, then 4 pixels a frame to the left.
    int sway_start = state1 + 240;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(at(g_shots[sway_start + k], obj_work_b), k == 15 ? 1 : 0);
    int move_start = sway_start + 16;
    uint8_t x0 = at(g_shots[move_start - 1], obj_x);
    int moves = x0 / 4 + 1;  // until the borrow reaches obj_x_screen
    for (int k = 0; k < moves; ++k) {
        const auto& r = g_shots[move_start + k];
        ASSERT_EQ(at(r, obj_x), static_cast<uint8_t>(x0 - 4 * (k + 1))) << "move frame " << k;
        ASSERT_EQ(at(r, obj_x_screen), k == moves - 1 ? 0xFF : 0x00) << "move frame " << k;
    }
    // The next departure frame starts the map scene, without a frame of its own.
    EXPECT_EQ(g_map_frame, move_start + moves);
}

TEST_F(WholeFlight, RowStreamsRightByTheRowSpeedAndShowsOnEvenFramesOnly) {
    using scene_rig::g_shots;
    ASSERT_GE(g_map_frame, 0);
    int state1 = kDepartureStart + kStateZeroFrames;
    // The row offset advances by the whole row speed each frame (8-bit wrap).
    for (int f = state1 + 1; f < g_map_frame; ++f) {
        uint8_t before = at(g_shots[f - 1], obj_work_c);
        uint8_t step = at(g_shots[f], obj_yspeed);
        ASSERT_EQ(at(g_shots[f], obj_work_c), static_cast<uint8_t>(before + step)) << "frame " << f;
        // Entry 9's x is the table's plus the offset; entry 0 shows only when the frame
        // counter was even at the row frame (it has been counted once since).
        bool shown = (at(g_shots[f], frame_counter) & 1) == 1;
        ASSERT_EQ(at(g_shots[f], oam_buffer), shown ? 0x50 : 0xF8) << "frame " << f;
        if (shown) {
            ASSERT_EQ(at(g_shots[f], oam_buffer + 39), static_cast<uint8_t>(0x90 + at(g_shots[f], obj_work_c)));
        }
    }
    // After 64 frames at 4 pixels a frame the row is where it was.
    int full = state1 + 64;
    EXPECT_EQ(at(g_shots[full + 64], obj_work_c), at(g_shots[full], obj_work_c));
}

struct StepCase {
    uint8_t y, y_screen;
    uint8_t want_y, want_y_screen;
    bool sways;
};

class ClimbStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(ClimbStep, OneLineUpWithTheBorrowAndTheSwayBelowLine60) {
    const StepCase c = GetParam();
    Machine m(flight_cart());
    m.map_prg(kSceneBank, 14);
    m.set_ram(obj_y, {c.y});
    m.set_ram(obj_y_screen, {c.y_screen});
    m.set_ram(obj_x, {0x80});
    m.set_ram(obj_xspeed, {0x02});
    m.set_ram(obj_work_a, {0x05});
    ASSERT_EQ(m.call_addr(0x8603), 1);
    EXPECT_EQ(m.ram(obj_y), c.want_y);
    EXPECT_EQ(m.ram(obj_y_screen), c.want_y_screen);
    EXPECT_EQ(m.ram(obj_x), c.sways ? 0x82 : 0x80);
    EXPECT_EQ(m.ram(obj_work_a), c.sways ? 0x04 : 0x05);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClimbStep,
                         ::testing::Values(StepCase{0xE8, 0x00, 0xE7, 0x00, false},
                                           StepCase{0x61, 0x00, 0x60, 0x00, false},
                                           StepCase{0x60, 0x00, 0x5F, 0x00, true},
                                           StepCase{0x00, 0x00, 0xFF, 0xFF, false}));

// The sway moves obj_x:obj_x_sub only: past $FF it wraps within the screen.
TEST(SwayStep, WrapsWithinTheScreenAndMovesToTheNextPhaseEverySixteenFrames) {
    Machine m(flight_cart());
    m.map_prg(kSceneBank, 14);
    m.set_ram(obj_x, {0xFE});
    m.set_ram(obj_x_sub, {0x80});
    m.set_ram(obj_x_screen, {0x00});
    m.set_ram(obj_xspeed, {0x01});
    m.set_ram(obj_xspeed_sub, {0xC0});
    m.set_ram(obj_work_a, {0x01});
    m.set_ram(obj_work_b, {0x06});  // phase 2
    ASSERT_EQ(m.call_addr(0x861B), 1);
    EXPECT_EQ(m.ram(obj_x), 0x00);
    EXPECT_EQ(m.ram(obj_x_sub), 0x40);
    EXPECT_EQ(m.ram(obj_x_screen), 0x00);
    // Phase 2's delta $FF:$E0 taken off the speed: $01:$C0 - $00:$20.
    EXPECT_EQ(m.ram(obj_xspeed), 0x01);
    EXPECT_EQ(m.ram(obj_xspeed_sub), 0xA0);
    EXPECT_EQ(m.ram(obj_work_b), 0x07);
    EXPECT_EQ(m.ram(obj_work_a), 0x10);
}

}  // namespace
