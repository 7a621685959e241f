// The scripted player sequences, called once per frame as the player's state dispatch calls
// them (X = 0): the stage-clear rise and its Z-flag entry, the final rise, the screen
// scroll-in, walk and meet, the object drop, and the slot-14 set-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "nes/mapper.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

// Entry wrappers of the sequences, reached in the game through the dispatcher only.
void func_DC0F();
void func_DC12();
void func_DD14();
void func_DF45();
void func_DFAC();
void func_E08E();

namespace {

constexpr int kFixedLow8k = 30;   // $C000-$DFFF
constexpr int kFixedHigh8k = 31;  // $E000-$FFFF
constexpr uint16_t kScrollInY = 0xDDA6;
constexpr uint16_t kDropX = 0xE166;
const uint8_t kScrollInYs[4] = {0x60, 0x30, 0xA0, 0x10};
const uint8_t kDropXs[4] = {0x20, 0x48, 0x90, 0xD8};

uint8_t mask_of_stage(int s) { return static_cast<uint8_t>(0x01 << (s & 7)); }

CartridgeBuilder sequences_cart() {
    CartridgeBuilder c;
    for (int s = 0; s < 24; ++s)
        c.put(kFixedLow8k, static_cast<uint16_t>(spawn_bit_masks + s), {mask_of_stage(s)});
    for (int i = 0; i < 4; ++i) {
        c.put(kFixedLow8k, static_cast<uint16_t>(kScrollInY + i), {kScrollInYs[i]});
        c.put(kFixedHigh8k, static_cast<uint16_t>(kDropX + i), {kDropXs[i]});
    }
    for (int i = 0; i < 20; ++i) {
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_x + i), {static_cast<uint8_t>(0x30 + i)});
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_y + i), {static_cast<uint8_t>(0x97 + i)});
    }
    for (int i = 0; i < 3; ++i)
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_bits + i), {static_cast<uint8_t>(0x10 << i)});
    StageDataBuilder stage;  // all terrain open: the player falls
    stage.put(c, 0);
    put_stage_bank_table(c, {0});
    return c;
}

struct Rig {
    Rig() : m(sequences_cart()) {
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[gravity] = 0x40;
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = 0x1D;
        g_ram[obj_flags] = 0x80;
        g_cpu.S = 0xBF;
    }
    // One frame of the handler, entered as the state dispatch enters it (X = 0, Z clear).
    void frame(RoutineFn fn, uint8_t y = 0) {
        g_cpu.X = 0;
        g_cpu.Y = y;
        g_cpu.Z = 0;
        ASSERT_TRUE(jsr(0xCDE0, fn));
    }
    bool sound_queued(uint8_t id) const {
        for (int i = 0; i < 8; ++i)
            if (g_ram[sound_queue + i] == id) return true;
        return false;
    }
    Machine m;
};

// ---- stage-clear rise ---------------------------------------------------------------------

// The branch at $DC12 tests the Z flag its caller leaves: with Z clear (as the state
// dispatch leaves it) only the delay counts down, even past 0, and the rise never starts.
TEST(StageClearRise, ZClearOnlyCountsTheDelayAndNeverRises) {
    Rig r;
    r.m.set_ram(obj_work_a, {0x02});
    r.m.set_ram(obj_anim, {0x13});
    r.m.set_ram(obj_anim_frame, {0x02});
    r.m.set_ram(obj_y, {0x80});
    const uint8_t expected[] = {0x01, 0x00, 0xFF, 0xFE, 0xFD};
    for (uint8_t e : expected) {
        r.frame(func_DC12);
        EXPECT_EQ(r.m.ram(obj_work_a), e);
        EXPECT_EQ(r.m.ram(obj_y), 0x80);
        EXPECT_EQ(r.m.ram(obj_yspeed), 0x00);
        EXPECT_EQ(r.m.ram(obj_yspeed_sub), 0x00);
    }
}

// Entered at its load ($DC0F), as a state table naming the sequence's first instruction
// enters it, the delay counts down to 0 and the next frame starts the rise's animation.
TEST(StageClearRise, EnteredAtItsLoadCountsTheDelayDownThenStartsTheRise) {
    Rig r;
    r.m.set_ram(obj_work_a, {0x02});
    r.m.set_ram(obj_anim, {0x01});
    r.m.set_ram(obj_y, {0x80});
    r.frame(func_DC0F);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x01);
    r.frame(func_DC0F);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x00);
    EXPECT_EQ(r.m.ram(obj_anim), 0x01);
    r.frame(func_DC0F);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x00) << "no further count";
    EXPECT_EQ(r.m.ram(obj_anim), 0x13);
    EXPECT_EQ(r.m.ram(obj_anim_frame), 0x04);
    EXPECT_TRUE(r.sound_queued(0x34));
}

void frame_z_set(Rig&) {
    g_cpu.X = 0;
    g_cpu.Z = 1;
    ASSERT_TRUE(jsr(0xCDE0, func_DC12));
}

TEST(StageClearRise, ZSetStartsTheAnimationWithItsSoundOnce) {
    Rig r;
    r.m.set_ram(obj_anim, {0x22});
    r.m.set_ram(obj_anim_frame, {0x02});
    r.m.set_ram(obj_anim_timer, {0x85});
    r.m.set_ram(obj_y, {0x80});
    frame_z_set(r);
    EXPECT_EQ(r.m.ram(obj_anim), 0x13);
    EXPECT_EQ(r.m.ram(obj_anim_frame), 0x04);
    EXPECT_EQ(r.m.ram(obj_anim_timer), 0x80);
    EXPECT_TRUE(r.sound_queued(0x34));
    EXPECT_EQ(r.m.ram(obj_y), 0x80);  // frame 4: no rise in this frame
    // Frames other than 2 leave everything as it is.
    r.m.set_ram(obj_anim_frame, {0x03});
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    frame_z_set(r);
    EXPECT_FALSE(r.sound_queued(0x34));
    EXPECT_EQ(r.m.ram(obj_y), 0x80);
    EXPECT_EQ(r.m.ram(obj_anim_timer), 0x80);
}

// With the animation on frame 2 every frame, the speed grows by gravity/256 pixel a frame
// before each move, until the player leaves the top of the screen.
TEST(StageClearRise, RisesFasterEachFrameUntilOffTheTop) {
    Rig r;
    r.m.set_ram(stage, {0x03});
    r.m.set_ram(obj_anim, {0x13});
    r.m.set_ram(obj_y, {0x30});
    r.m.set_ram(obj_yspeed_sub, {0xF0});
    int y16 = 0x3000, speed = 0x00F0, frames = 0;
    bool off = false;
    while (!off && frames < 100) {
        r.m.set_ram(obj_anim_frame, {0x02});  // the renderer holds frame 2
        r.m.set_ram(obj_anim_timer, {0x07});
        frame_z_set(r);
        ++frames;
        speed += 0x40;
        y16 -= speed;
        off = y16 < 0;
        EXPECT_EQ(r.m.ram(obj_anim_timer), 0x00);
        EXPECT_EQ(r.m.ram(obj_yspeed) << 8 | r.m.ram(obj_yspeed_sub), speed) << "frame " << frames;
        if (!off) {
            EXPECT_EQ(r.m.ram(obj_y), y16 >> 8) << "frame " << frames;
            EXPECT_EQ(r.m.ram(obj_y_screen), 0x00);
            EXPECT_EQ(r.m.ram(zp_59), 0x00);
        }
    }
    // 16 frames: 16 x $F0 + $40 x (1 + ... + 16) = $3100 passes the $3000 start.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(r.m.ram(obj_y_screen), 0xFF);
    EXPECT_EQ(r.m.ram(zp_59), 0x01);
}

struct ClearCase {
    uint8_t stage;
    uint8_t weapon11, weapon9, life, exit_reason, fortress, progress, zp59;
};

TEST(StageClearRise, StageClearedBookkeepingByStage) {
    const ClearCase cases[] = {
        {0, 0x9C, 0x11, 0x11, 0x00, 0x02, 0x41, 1},
        {7, 0x11, 0x9C, 0x11, 0x00, 0x02, 0xC0, 1},
        {3, 0x11, 0x11, 0x11, 0x00, 0x02, 0x48, 1},
        {11, 0x11, 0x11, 0x11, 0x00, 0x02, 0x48, 1},
        {12, 0x11, 0x11, 0x9C, 0xFF, 0x03, 0x40, 0},
        {15, 0x11, 0x11, 0x9C, 0xFF, 0x03, 0x40, 0},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stage));
        Rig r;
        r.m.set_ram(stage, {c.stage});
        for (int i = 0; i < 12; ++i) g_ram[weapon_energy + i] = 0x11;
        r.m.set_ram(progress_count, {0x40});
        r.m.set_ram(fortress_progress, {0x02});
        r.m.set_ram(obj_anim, {0x13});
        r.m.set_ram(obj_anim_frame, {0x02});
        r.m.set_ram(obj_y, {0x01});
        r.m.set_ram(obj_yspeed, {0x02});
        frame_z_set(r);
        EXPECT_EQ(r.m.ram(obj_y_screen), 0xFF);
        EXPECT_EQ(r.m.ram(weapon_energy + 11), c.weapon11);
        EXPECT_EQ(r.m.ram(weapon_energy + 9), c.weapon9);
        EXPECT_EQ(r.m.ram(weapon_energy), c.life);
        EXPECT_EQ(r.m.ram(stage_exit_reason), c.exit_reason);
        EXPECT_EQ(r.m.ram(fortress_progress), c.fortress);
        EXPECT_EQ(r.m.ram(progress_count), c.progress);
        EXPECT_EQ(r.m.ram(zp_59), c.zp59);
        EXPECT_EQ(r.m.ram(player_state), 0x00);  // the state is left to the stage loop
    }
}

// ---- final rise ---------------------------------------------------------------------------

TEST(FinalRise, ClearsTheSpeedEveryFrameAndMovesOnlyWhenTheFrameWraps) {
    Rig r;
    r.m.set_ram(obj_y, {0x40});
    r.m.set_ram(obj_yspeed_sub, {0x33});
    r.m.set_ram(obj_yspeed, {0x02});
    r.m.set_ram(obj_anim_frame, {0x05});
    r.m.set_ram(obj_anim_timer, {0x09});
    g_cpu.D = 0;
    r.frame(func_DF45);
    EXPECT_EQ(g_cpu.D, 1);
    EXPECT_EQ(r.m.ram(obj_anim_frame), 0x06);
    EXPECT_EQ(r.m.ram(obj_yspeed_sub), 0x00);
    EXPECT_EQ(r.m.ram(obj_yspeed), 0x00);
    EXPECT_EQ(r.m.ram(obj_anim_timer), 0x09);
    // The frame comes back to 0: the move (with the speed just cleared), then gravity.
    r.m.set_ram(obj_anim_frame, {0xFF});
    r.frame(func_DF45);
    EXPECT_EQ(r.m.ram(obj_anim_frame), 0x00);
    EXPECT_EQ(r.m.ram(obj_anim_timer), 0x00);
    EXPECT_EQ(r.m.ram(obj_y), 0x40);
    EXPECT_EQ(r.m.ram(obj_yspeed_sub), 0x40);
    EXPECT_EQ(r.m.ram(obj_yspeed), 0x00);
    EXPECT_EQ(r.m.ram(player_state), 0x00);
    EXPECT_EQ(r.m.ram(stage_exit_reason), 0x00);
}

TEST(FinalRise, OffTheScreenEndsTheGameWithEveryWeaponFull) {
    Rig r;
    r.m.set_ram(player_state, {0x11});
    r.m.set_ram(obj_y_screen, {0xFF});
    r.m.set_ram(obj_anim_frame, {0xFF});
    for (int i = 0; i < 13; ++i) g_ram[weapon_energy + i] = 0x05;
    r.frame(func_DF45);
    EXPECT_EQ(r.m.ram(player_state), 0x00);
    EXPECT_EQ(r.m.ram(stage_exit_reason), 0x80);
    EXPECT_EQ(r.m.ram(progress_flags), 0xFF);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(r.m.ram(weapon_energy + i), 0x9C) << i;
    EXPECT_EQ(r.m.ram(weapon_energy + 12), 0x05);
    EXPECT_EQ(r.m.ram(obj_yspeed_sub), 0x00);  // no gravity once off the screen
}

// ---- screen scroll-in ---------------------------------------------------------------------

TEST(ScrollIn, FirstFrameSwitchesToVerticalMirroringAndStartsTheDraw) {
    Rig r;
    r.m.set_ram(menu_nt_hi, {0x2A});
    r.m.set_ram(screen_draw_done, {0x24});
    r.m.set_ram(block_index, {0x17});
    r.m.set_ram(scroll_y, {0x00});
    nes_write(0xA000, 0x01);
    ASSERT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    r.frame(func_DD14);
    EXPECT_EQ(r.m.ram(menu_nt_hi), 0x26);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    EXPECT_EQ(r.m.ram(screen_mode), 0x00);
    EXPECT_EQ(r.m.ram(scroll_y), 0x00);
    EXPECT_EQ(g_cpu.X, 0x00);
}

struct WaitCase {
    const char* name;
    uint8_t draw_done;
    int busy_slot;  // -1: none
    bool scrolls;
};

TEST(ScrollIn, ScrollsOnlyAfterTheDrawWithSlotsEightToTwentyThreeFree) {
    const WaitCase cases[] = {
        {"draw under way", 0x08, -1, false},
        {"draw done, all free", 0x00, -1, true},
        {"slot 8 busy", 0x00, 8, false},
        {"slot 23 busy", 0x00, 23, false},
        {"slot 7 busy", 0x00, 7, true},
        {"slot 24 busy", 0x00, 24, true},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.m.set_ram(menu_nt_hi, {0x26});
        r.m.set_ram(screen_draw_done, {c.draw_done});
        r.m.set_ram(screen_mode, {0x00});
        r.m.set_ram(scroll_y, {0x00});
        if (c.busy_slot >= 0) g_ram[obj_flags + c.busy_slot] = 0x80;
        r.frame(func_DD14);
        EXPECT_EQ(r.m.ram(screen_mode), c.scrolls ? 0x0B : 0x00);
        EXPECT_EQ(r.m.ram(scroll_y), c.scrolls ? 0x4D : 0x00);
        EXPECT_EQ(g_cpu.X, 0x00);
    }
}

// The 27 frames of the scroll from $50: slots 28-31 follow at their table y minus the
// scroll once that no longer borrows; at 0 the player is handed to state 0 in the same
// frame in which the objects reach their table y.
TEST(ScrollIn, ScrollTraceWithTheFollowers) {
    Rig r;
    r.m.set_ram(menu_nt_hi, {0x26});
    r.m.set_ram(player_state, {0x15});
    r.m.set_ram(scroll_nt, {0x02});
    for (int i = 0; i < 4; ++i) {
        g_ram[obj_y + 28 + i] = 0xEE;
        g_ram[obj_sprite_flags + 28 + i] = 0x84;
    }
    int scroll = 0x50;
    for (int f = 1; f <= 27; ++f) {
        SCOPED_TRACE(f);
        r.frame(func_DD14);
        scroll = scroll >= 3 ? scroll - 3 : 0;
        EXPECT_EQ(r.m.ram(scroll_y), scroll);
        EXPECT_EQ(r.m.ram(screen_mode), 0x0B);
        EXPECT_EQ(r.m.ram(scroll_nt), 0x03);
        EXPECT_EQ(r.m.ram(irq_scanline), 0x52);
        EXPECT_EQ(r.m.ram(player_state), f < 27 ? 0x15 : 0x00);
        for (int i = 0; i < 4; ++i) {
            bool follows = kScrollInYs[i] >= scroll;
            EXPECT_EQ(r.m.ram(obj_y + 28 + i), follows ? kScrollInYs[i] - scroll : 0xEE) << i;
            uint8_t flags = follows ? 0x80 : 0x84;
            if (f == 27 && i == 2) flags |= 0x04;  // slot 30 hidden again at the end
            EXPECT_EQ(r.m.ram(obj_sprite_flags + 28 + i), flags) << i;
        }
    }
}

// The whole sequence: 17 frames of screen drawing (the draw step queues a part of the
// screen per call and is done after its 17th), then the 27 frames of the scroll.
TEST(ScrollIn, SeventeenDrawFramesThenTheScroll) {
    Rig r;
    r.m.set_ram(menu_nt_hi, {0x2A});
    r.m.set_ram(player_state, {0x15});
    std::vector<int> scroll_by_frame;
    for (int f = 1; f <= 60 && r.m.ram(player_state) != 0; ++f) {
        r.frame(func_DD14);
        scroll_by_frame.push_back(r.m.ram(screen_mode) == 0x0B ? r.m.ram(scroll_y) : -1);
    }
    ASSERT_EQ(scroll_by_frame.size(), 17u + 27u);
    for (int f = 0; f < 17; ++f) EXPECT_EQ(scroll_by_frame[f], -1) << "draw frame " << f + 1;
    EXPECT_EQ(scroll_by_frame[17], 0x4D);
    EXPECT_EQ(scroll_by_frame[43], 0x00);
    EXPECT_EQ(r.m.ram(screen_draw_done), 0x00);
}

// ---- walk and meet ------------------------------------------------------------------------

void put_partner_busy(bool busy) { g_ram[obj_flags + 31] = busy ? 0x80 : 0x00; }

TEST(WalkAndMeet, FullRunFromTheLeftToStateD) {
    Rig r;
    r.m.set_ram(camera_screen, {0x06});
    r.m.set_ram(obj_x, {0x4E});
    r.m.set_ram(obj_sprite_flags, {0x80});
    r.m.set_ram(obj_work_b, {0x33});
    r.m.set_ram(tmp_0f, {0x00});
    // Phase 0: one pixel a frame to $50, where the partner is placed.
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x4F);
    EXPECT_EQ(r.m.ram(obj_flags + 31), 0x00);
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x50);
    EXPECT_EQ(r.m.ram(obj_flags), 0x81);
    EXPECT_EQ(r.m.ram(obj_flags + 31), 0x80);
    EXPECT_EQ(r.m.ram(obj_sprite_flags + 31), 0x90);
    EXPECT_EQ(r.m.ram(obj_anim + 31), 0x6D);
    EXPECT_EQ(r.m.ram(obj_type + 31), 0xEE);
    EXPECT_EQ(r.m.ram(obj_x + 31), 0xC0);
    EXPECT_EQ(r.m.ram(obj_x_screen + 31), 0x06);
    EXPECT_EQ(r.m.ram(obj_y + 31), 0x00);
    EXPECT_EQ(r.m.ram(obj_sprite_flags), 0xC0);
    EXPECT_EQ(r.m.ram(obj_work_b), 0x00);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x77);  // $78, and the same frame's timer step
    EXPECT_EQ(r.m.ram(obj_anim), 0x01);
    // 119 more waiting frames, then the walk right to $A0 with animation 4.
    for (int i = 0; i < 119; ++i) r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x00);
    EXPECT_EQ(r.m.ram(obj_x), 0x50);
    for (int x = 0x51; x <= 0xA0; ++x) {
        r.frame(func_DFAC);
        ASSERT_EQ(r.m.ram(obj_x), x);
        EXPECT_EQ(r.m.ram(obj_anim), 0x04);
    }
    EXPECT_EQ(r.m.ram(obj_anim + 31), 0x6E);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x3C);
    // 60 frames of waiting, then the jump into phase 2.
    for (int i = 0; i < 60; ++i) r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0xA0);
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_flags), 0x82);
    EXPECT_EQ(r.m.ram(obj_yspeed), 0x04);
    EXPECT_EQ(r.m.ram(obj_yspeed_sub), 0xE5);
    // Phase 2 walks left while bit 7 of tmp_0f is clear.
    r.frame(func_DFAC);
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x9E);
    r.m.set_ram(tmp_0f, {0x80});
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x9D);
    EXPECT_EQ(r.m.ram(obj_work_b), 0x01);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x78);
    for (int i = 0; i < 120; ++i) r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x9D);
    EXPECT_EQ(r.m.ram(player_state), 0x00);
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(player_state), 0x0D);
    EXPECT_EQ(r.m.ram(obj_flags), 0x81);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x00);
}

// While slot 31 is busy the player cannot meet: each frame moves it back to $50 and then
// one step on to $51, with the phase still 0.
TEST(WalkAndMeet, JittersWhileThePartnerSlotIsBusy) {
    Rig r;
    r.m.set_ram(obj_x, {0x50});
    put_partner_busy(true);
    for (int f = 0; f < 4; ++f) {
        r.frame(func_DFAC);
        EXPECT_EQ(r.m.ram(obj_x), 0x51);
        EXPECT_EQ(r.m.ram(obj_flags), 0x80);
        EXPECT_EQ(r.m.ram(obj_anim), 0x04);
    }
    put_partner_busy(false);
    r.frame(func_DFAC);
    EXPECT_EQ(r.m.ram(obj_x), 0x50);
    EXPECT_EQ(r.m.ram(obj_flags), 0x81);
    EXPECT_EQ(r.m.ram(obj_type + 31), 0xEE);
    EXPECT_EQ(r.m.ram(obj_work_a), 0x77);
}

// ---- object drop --------------------------------------------------------------------------

TEST(ObjectDrop, WalksToTheMiddleThenDropsFourObjectsEverySixtyFourFrames) {
    Rig r;
    r.m.set_ram(camera_screen, {0x02});
    r.m.set_ram(obj_x, {0x6A});
    r.m.set_ram(obj_y, {0x20});
    r.m.set_ram(obj_work_a, {0xFD});
    r.m.set_ram(obj_work_b, {0x00});
    r.frame(func_E08E, 0x13);
    EXPECT_EQ(r.m.ram(obj_x), 0x69);
    EXPECT_EQ(r.m.ram(obj_anim), 0x07);  // in the air
    r.frame(func_E08E, 0x13);
    EXPECT_EQ(r.m.ram(obj_x), 0x68);
    EXPECT_EQ(r.m.ram(obj_work_a), 0xFD);
    // At $68: the counter runs from $FD; the first drop when it wraps.
    std::vector<int> drop_frames;
    for (int f = 1; f <= 300; ++f) {
        uint8_t before = r.m.ram(obj_work_b);
        r.frame(func_E08E, 0x13);
        EXPECT_EQ(r.m.ram(obj_anim), 0x01);
        if (r.m.ram(obj_work_b) != before) drop_frames.push_back(f);
        g_ram[obj_y] = 0x20;  // keep the player on the screen
        g_ram[obj_y_screen] = 0x00;
    }
    ASSERT_EQ(drop_frames, (std::vector<int>{3, 67, 131, 195}));
    for (int k = 0; k < 4; ++k) {
        int s = 31 - k;
        SCOPED_TRACE(s);
        EXPECT_EQ(r.m.ram(obj_flags + s), 0x80);
        EXPECT_EQ(r.m.ram(obj_sprite_flags + s), 0x90);
        EXPECT_EQ(r.m.ram(obj_type + s), 0xF9);
        EXPECT_EQ(r.m.ram(obj_anim + s), 0x7C);
        EXPECT_EQ(r.m.ram(obj_work_a + s), k);
        EXPECT_EQ(r.m.ram(obj_work_b + s), 0xC4);
        EXPECT_EQ(r.m.ram(obj_x + s), kDropXs[k]);
        EXPECT_EQ(r.m.ram(obj_x_screen + s), 0x02);
        EXPECT_EQ(r.m.ram(obj_y + s), 0x00);
        EXPECT_EQ(r.m.ram(obj_yspeed + s), 0x00);
    }
    EXPECT_EQ(r.m.ram(obj_work_b), 4);
    EXPECT_EQ(r.m.ram(obj_flags + 27), 0x00);
    EXPECT_EQ(g_cpu.X, 0x00);
}

TEST(ObjectDrop, NoFreeSlotSkipsTheDropAndRetriesSixtyFourFramesLater) {
    Rig r;
    r.m.set_ram(obj_x, {0x68});
    r.m.set_ram(obj_y, {0x20});
    r.m.set_ram(obj_work_a, {0xFF});
    r.m.set_ram(obj_work_b, {0x01});
    for (int s = 16; s < 32; ++s) g_ram[obj_flags + s] = 0x80;
    r.frame(func_E08E, 0x13);
    EXPECT_EQ(r.m.ram(obj_work_b), 0x01);
    EXPECT_EQ(r.m.ram(obj_work_a), 0xC0);
    g_ram[obj_flags + 20] = 0x00;
    for (int f = 1; f < 64; ++f) {
        r.frame(func_E08E, 0x13);
        g_ram[obj_y] = 0x20;
        g_ram[obj_y_screen] = 0x00;
    }
    EXPECT_EQ(r.m.ram(obj_work_b), 0x01);
    EXPECT_EQ(r.m.ram(obj_work_a), 0xFF);
    r.frame(func_E08E, 0x13);
    EXPECT_EQ(r.m.ram(obj_work_b), 0x02);
    EXPECT_EQ(r.m.ram(obj_type + 20), 0xF9);
    EXPECT_EQ(r.m.ram(obj_work_a + 20), 0x01);
    EXPECT_EQ(r.m.ram(obj_x + 20), kDropXs[1]);
}

// ---- slot-14 set-up -----------------------------------------------------------------------

TEST(SlotFourteen, PlacesTheSpecialObjectAtTheEntryPoint) {
    Rig r;
    r.m.set_ram(camera_screen, {0x0B});
    r.m.set_ram(entry_point, {0x02});
    r.m.set_ram(entry_point_flags, {0x01});
    r.m.set_ram(meter_slots, {0x05, 0x06, 0x07});
    r.m.set_ram(obj_anim_timer + 14, {0x99});
    g_cpu.X = 0x07;
    ASSERT_TRUE(jsr(0x83AA, func_E11A));
    EXPECT_EQ(r.m.ram(obj_flags + 14), 0x80);
    EXPECT_EQ(r.m.ram(obj_sprite_flags + 14), 0x90);
    EXPECT_EQ(r.m.ram(obj_type + 14), 0xEB);
    EXPECT_EQ(r.m.ram(obj_anim + 14), 0x67);
    EXPECT_EQ(r.m.ram(obj_anim_timer + 14), 0x00);
    EXPECT_EQ(r.m.ram(obj_x_screen + 14), 0x0B);
    EXPECT_EQ(r.m.ram(obj_x + 14), 0x32);
    EXPECT_EQ(r.m.ram(obj_y + 14), 0x90);  // $99 with its low nibble cut
    EXPECT_EQ(r.m.ram(obj_y_screen + 14), 0x00);
    EXPECT_EQ(r.m.ram(obj_spawn_id + 14), 0x1A);
    EXPECT_EQ(r.m.ram(meter_slots + 1), 0x06);
    EXPECT_EQ(r.m.ram(meter_slots + 2), 0x00);
    EXPECT_EQ(r.m.ram(entry_point_flags), 0x41);
    EXPECT_EQ(r.m.ram(chr_bank_shadow + 4), 0x0C);
    EXPECT_EQ(r.m.ram(chr_update_flag), 0xFF);
    EXPECT_EQ(g_cpu.A, 0xFF);
    EXPECT_EQ(g_cpu.Y, 0x02);
    EXPECT_EQ(g_cpu.X, 0x07);
}

}  // namespace
