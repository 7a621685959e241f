// Waiting for the boss meter: the landing, the meter filled one unit every four frames with
// its tick sound, the end when full, and stage 16's screen drawn first (the real screen
// drawing on a synthetic level).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/hw.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "runtime/kit.h"
#include "tests/game/player/state_rig.h"
#include "tests/support/stage_tables.h"
#include "tests/support/temp_dir.h"
#include "tools/savestate.h"

void func_D929();
void func_D942();

namespace {

using namespace state_rig;

CartridgeBuilder meter_cart(const Level& level, int stage_bank) {
    CartridgeBuilder cart = cart_with(level, kPlayerSets, stage_bank);
    put_drawing_tables(cart);
    return cart;
}

struct MeterRig : StateRig {
    explicit MeterRig(const Level& level = floor_level(), uint8_t stage_no = 3)
        : StateRig(meter_cart(level, stage_no)) {
        g_ram[stage] = stage_no;
        g_ram[player_state] = 0x0F;
        g_ram[boss_energy] = 0x80;
        g_ram[frame_counter] = 0;
        g_ram[menu_nt_hi] = 0x20;
        g_ram[obj_anim] = 0x05;
        g_ram[obj_anim_frame] = 0x02;
        g_ram[obj_anim_timer] = 0x83;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_yspeed_sub] = 0xC0;
    }
    // A frame as the game makes it: the frame counter has moved on.
    bool tick(RoutineFn fn = func_D929) {
        bool ok = frame(fn);
        g_ram[frame_counter] = static_cast<uint8_t>(g_ram[frame_counter] + 1);
        return ok;
    }
};

TEST(BossMeterWait, AirborneNothingElseHappens) {
    MeterRig rig(Level{});
    rig.place(0, 0, 0x80, 0, 0x20);
    for (int f = 0; f < 12; ++f) ASSERT_TRUE(rig.tick());
    EXPECT_GT(g_ram[obj_y], 0x20) << "falls";
    EXPECT_EQ(g_ram[boss_energy], 0x80);
    EXPECT_EQ(g_ram[obj_anim], 0x05);
    EXPECT_EQ(g_ram[player_state], 0x0F);
    EXPECT_FALSE(rig.sound_queued(0x1C));
}

// On landing animation 1 is written with its frame and whole timer (blink bit too) cleared;
// an animation 1 already set is left alone.
TEST(BossMeterWait, LandingSetsTheStandingAnimationDirectly) {
    MeterRig rig;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[obj_anim], 0x01);
    EXPECT_EQ(g_ram[obj_anim_frame], 0x00);
    EXPECT_EQ(g_ram[obj_anim_timer], 0x00);
    g_ram[obj_anim_frame] = 0x02;
    g_ram[obj_anim_timer] = 0x84;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[obj_anim_frame], 0x02);
    EXPECT_EQ(g_ram[obj_anim_timer], 0x84);
}

// From $80 one unit on every fourth frame: the first without a sound, each later one with
// sound $1C; at $9C the player gets control back in the next frame.
TEST(BossMeterWait, FillsOneUnitEveryFourFramesWithTicksThenEnds) {
    MeterRig rig;
    int frames = 0, ticks = 0;
    while (g_ram[player_state] == 0x0F && frames < 200) {
        uint8_t before = g_ram[boss_energy];
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        bool counts = (g_ram[frame_counter] & 3) == 0;
        ASSERT_TRUE(rig.tick());
        ++frames;
        if (g_ram[player_state] != 0x0F) {
            EXPECT_EQ(before, 0x9C);
            EXPECT_EQ(g_ram[boss_energy], 0x9C);
            break;
        }
        EXPECT_EQ(g_ram[boss_energy], before + (counts ? 1 : 0)) << "frame " << frames;
        bool tick = counts && before != 0x80;
        EXPECT_EQ(rig.sound_queued(0x1C), tick) << "frame " << frames;
        ticks += tick;
    }
    EXPECT_EQ(g_ram[player_state], 0x00);
    EXPECT_EQ(ticks, 27);
    EXPECT_EQ(frames, 28 * 4 - 3 + 1);  // the 28th unit on frame 109, the end on the next
    EXPECT_EQ(g_cpu.X, 0);
}

TEST(BossMeterWait, AFullMeterEndsTheStateOnTheLandingFrame) {
    MeterRig rig;
    g_ram[boss_energy] = 0x9C;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[player_state], 0x00);
    EXPECT_EQ(g_ram[obj_anim], 0x01);
    EXPECT_EQ(g_ram[boss_energy], 0x9C);
}

// Stage 16: the screen is started once (mirroring register, draw progress and block index
// reset), drawn one step per frame in 17 steps, and only then does the meter fill.
TEST(BossMeterWait, StageSixteenDrawsTheScreenFirst) {
    MeterRig rig(floor_level(), 0x10);
    g_ram[screen_draw_done] = 0x33;
    g_ram[block_index] = 0x21;
    g_ram[frame_counter] = 0;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[menu_nt_hi], 0x26);
    EXPECT_EQ(g_ram[prg_r7], 0x10);
    EXPECT_EQ(g_ram[screen_ptr] | g_ram[screen_ptr + 1] << 8, 0xAF00 + 64 * 0x1A);
    EXPECT_NE(g_ram[screen_draw_done], 0x00) << "the first step has been drawn";
    EXPECT_EQ(g_ram[boss_energy], 0x80);
    EXPECT_EQ(g_cpu.X, 0);
    int steps = 1;
    while (g_ram[screen_draw_done] != 0 && steps < 40) {
        ASSERT_TRUE(rig.tick());
        ++steps;
        EXPECT_EQ(g_ram[boss_energy], 0x80);
        EXPECT_EQ(g_ram[menu_nt_hi], 0x26);
    }
    EXPECT_EQ(steps, 17);
    // The meter now fills on the frames where the counter is a multiple of 4.
    g_ram[frame_counter] = 4;
    ASSERT_TRUE(rig.tick());
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[boss_energy], 0x81);
    EXPECT_EQ(g_ram[screen_draw_done], 0x00);
}

// The screen's start writes the mirroring register through the bus: the mapper switches to
// vertical mirroring, and a save state taken afterwards brings it back after a change.
TEST(BossMeterWait, StageSixteenMirroringReachesTheMapperAndItsSaveState) {
    MeterRig rig(floor_level(), 0x10);
    nes_write(MMC3_MIRRORING, 0x01);
    ASSERT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    TempDir dir("meter_state");
    const std::string path = dir.file("after.sav");
    ASSERT_EQ(savestate_save(path.c_str()), 1);
    nes_write(MMC3_MIRRORING, 0x01);
    ASSERT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    ASSERT_EQ(savestate_load(path.c_str()), 1);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
}

// menu_nt_hi already $26 from an earlier frame: only the remaining steps are drawn, the
// progress is not reset.
TEST(BossMeterWait, StageSixteenResumesAStartedScreen) {
    MeterRig rig(floor_level(), 0x10);
    g_ram[menu_nt_hi] = 0x26;
    g_ram[screen_draw_done] = 0x38;  // 14 steps of four blocks done
    g_ram[block_index] = 0x38;
    int steps = 0;
    while (g_ram[screen_draw_done] != 0 && steps < 40) {
        ASSERT_TRUE(rig.tick());
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(g_ram[boss_energy], 0x80);
    // A finished screen in stage 16 (menu_nt_hi $26, progress 0) goes straight to the meter.
    g_ram[frame_counter] = 0;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[boss_energy], 0x81);
}

// The entry after the landing skips the vertical step: in the air the meter still fills.
TEST(BossMeterWait, EntryAfterTheLandingFillsTheMeter) {
    MeterRig rig(Level{});
    rig.place(0, 0, 0x80, 0, 0x20);
    ASSERT_TRUE(rig.tick(func_D942));
    EXPECT_EQ(g_ram[obj_y], 0x20);
    EXPECT_EQ(g_ram[boss_energy], 0x81);
    EXPECT_EQ(g_ram[obj_anim], 0x05);
}

}  // namespace
