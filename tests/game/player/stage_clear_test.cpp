// The stage clear after a boss: the wait for empty enemy slots, the clear music and its
// 255-frame wait, the endings of stages 8-17, the walk to the middle with its wall jumps,
// the high jump, the hovering bursts with their table speeds and the weapon award call.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/player/state_rig.h"
#include "tests/support/harness.h"

void func_D9D3();
void func_DB3A();
void func_DBAD();

namespace {

using namespace state_rig;

constexpr int kFixedLow8k = 30;
constexpr uint16_t kTablesStart = 0xDC71;  // speeds, walk animations, positions, award
constexpr uint16_t kTablesEnd = 0xDD14;
constexpr uint8_t kWalkAnimGround = 0x0B;
constexpr uint8_t kWalkAnimAir = 0x0C;
constexpr uint8_t kBurstStart[3] = {0x0F, 0x13, 0x17};  // phases 1-3
constexpr uint8_t kAwardCursor[8] = {1, 2, 3, 4, 5, 6, 0, 1};
constexpr uint8_t kAwardPage[8] = {0, 0, 0, 0, 0, 0, 6, 6};

std::vector<uint8_t> fixed_tables() {
    std::vector<uint8_t> t(kTablesEnd - kTablesStart);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7 + 3);
    auto at = [&](uint16_t addr) -> uint8_t& { return t[static_cast<std::size_t>(addr - kTablesStart)]; };
    at(0xDC7F) = kWalkAnimGround;
    at(0xDC80) = kWalkAnimAir;
    for (int p = 0; p < 3; ++p) at(static_cast<uint16_t>(0xDD01 + p)) = kBurstStart[p];
    for (int s = 0; s < 8; ++s) {
        at(static_cast<uint16_t>(0xDD04 + s)) = kAwardCursor[s];
        at(static_cast<uint16_t>(0xDD0C + s)) = kAwardPage[s];
    }
    return t;
}

uint8_t table(uint16_t addr) { return fixed_tables()[static_cast<std::size_t>(addr - kTablesStart)]; }

uint8_t stage_music(int s) { return static_cast<uint8_t>(0x20 + s); }

CartridgeBuilder clear_cart(const Level& level) {
    CartridgeBuilder cart = state_cart(level);
    cart.put(kFixedLow8k, kTablesStart, fixed_tables());
    std::vector<uint8_t> music(18);
    for (int s = 0; s < 18; ++s) music[static_cast<std::size_t>(s)] = stage_music(s);
    cart.put(kFixedLow8k, 0xCD0C, music);
    return cart;
}

// The award screen of bank 2 at $A000: records the state it is called with.
int g_award_calls = 0;
uint8_t g_award_r7 = 0;
void award_stand_in() {
    g_award_calls += 1;
    g_award_r7 = g_ram[prg_r7];
    g_cpu.X = 0x5A;  // the screen does not keep X
    return rts();
}

struct ClearRig : StateRig {
    ScopedRoutine award{0x8000, 1, award_stand_in, "award_stand_in"};
    explicit ClearRig(uint8_t stage_no, const Level& level = floor_level()) : StateRig(clear_cart(level)) {
        g_award_calls = 0;
        g_award_r7 = 0;
        g_ram[stage] = stage_no;
        g_ram[player_state] = 0x0C;
        g_ram[music_id] = stage_music(stage_no);
        g_ram[camera_screen] = 0x02;
        g_ram[frame_counter] = 1;
        g_ram[obj_work_a] = 0;
        g_ram[obj_work_b] = 0;
        g_ram[obj_anim] = 0x01;
        g_ram[obj_xspeed] = 0x01;
        g_ram[obj_xspeed_sub] = 0x40;
        g_ram[palette_buffer + 0x10] = 0x0F;
        g_ram[scroll_nt] = 0x01;
        place(0, 0, 0x80, 0, 0x60);
    }
    bool tick() {
        bool ok = frame(func_D9D3);
        g_ram[frame_counter] = static_cast<uint8_t>(g_ram[frame_counter] + 1);
        return ok;
    }
    // Frames until player_state leaves $0C (or the limit); -1 when it does not.
    int frames_until_end(int limit) {
        for (int f = 1; f <= limit; ++f) {
            if (!tick()) return -2;
            if (g_ram[player_state] != 0x0C) return f;
        }
        return -1;
    }
};

TEST(StageClear, EnemySlotsInUseKeepTheSequenceWaitingBeforeTheMusic) {
    ClearRig rig(3);
    g_ram[obj_flags + 20] = 0x80;
    for (int f = 0; f < 5; ++f) ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[music_id], stage_music(3));
    EXPECT_FALSE(rig.sound_queued(0x38));
    EXPECT_EQ(g_ram[obj_work_b], 0x00);
    g_ram[obj_flags + 20] = 0x00;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[music_id], 0x38);
    EXPECT_TRUE(rig.sound_queued(0x38));
    EXPECT_EQ(g_ram[obj_work_b], 0xFE) << "set to $FF and counted once in the same frame";
}

// The ending of each group of stages and the frame it comes on (the music's wait is 255
// frames; a boss inside stages 8-11 ends at once with the stage's music again).
TEST(StageClear, EndingsOfStagesEightToSeventeen) {
    struct Case {
        uint8_t stage, camera;
        int frames;
        uint8_t state, flags, music;
    } cases[] = {
        {8, 0x17, 1, 0x00, 0x80, stage_music(8)},
        {11, 0x02, 1, 0x00, 0x80, stage_music(11)},
        {9, 0x18, 255, 0x0D, 0x81, 0x38},
        {12, 0x02, 255, 0x0D, 0x81, 0x38},
        {15, 0x30, 255, 0x0D, 0x81, 0x38},
        {16, 0x02, 255, 0x14, 0x80, 0x38},
        {17, 0x02, 255, 0x15, 0x80, 0x37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        ClearRig rig(c.stage);
        g_ram[camera_screen] = c.camera;
        g_ram[obj_work_c] = 0x33;
        EXPECT_EQ(rig.frames_until_end(400), c.frames);
        EXPECT_EQ(g_ram[player_state], c.state);
        EXPECT_EQ(g_ram[obj_flags], c.flags);
        EXPECT_EQ(g_ram[music_id], c.music);
        if (c.stage >= 16) {
            EXPECT_EQ(g_ram[obj_work_c], 0x00);
            EXPECT_EQ(g_ram[palette_buffer + 0x10], 0x0F);
            EXPECT_EQ(g_ram[scroll_nt], 0x00);
        }
        if (c.state == 0x00) {
            EXPECT_FALSE(rig.sound_queued(0x38)) << "no clear music";
        }
    }
}

// A second boss in the same stage: the clear music is already playing, the wait is not
// started again and the stage ends on the first frame.
TEST(StageClear, ClearMusicAlreadyPlayingIsNotRequestedAgain) {
    ClearRig rig(13);
    g_ram[music_id] = 0x38;
    EXPECT_EQ(rig.frames_until_end(10), 1);
    EXPECT_EQ(g_ram[player_state], 0x0D);
    EXPECT_FALSE(rig.sound_queued(0x38));
}

TEST(StageClear, StageSeventeenDoesNotWaitForSlotSixteen) {
    ClearRig rig(17);
    g_ram[obj_flags + 16] = 0x80;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[music_id], 0x37) << "slot 16 ignored";
    ClearRig held(17);
    g_ram[obj_flags + 17] = 0x80;
    ASSERT_TRUE(held.tick());
    EXPECT_EQ(g_ram[music_id], stage_music(17)) << "slot 17 holds it";
    ClearRig other(16);
    g_ram[obj_flags + 16] = 0x80;
    ASSERT_TRUE(other.tick());
    EXPECT_EQ(g_ram[music_id], stage_music(16)) << "slot 16 holds stage 16";
}

// Stages 16-17 flash the first sprite colour on every eighth frame; once the wait runs the
// flashing stops when the colour is back on $0F.
TEST(StageClear, FinalStagesFlashTheSpriteColourUntilItRestsOnBlack) {
    ClearRig rig(16);
    g_ram[obj_flags + 20] = 0x80;  // hold the sequence before the music
    g_ram[frame_counter] = 0;
    std::vector<uint8_t> colours;
    for (int f = 0; f < 32; ++f) {
        ASSERT_TRUE(rig.tick());
        colours.push_back(g_ram[palette_buffer + 0x10]);
    }
    for (int f = 0; f < 32; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(colours[static_cast<std::size_t>(f)], (f / 8) % 2 == 0 ? 0x20 : 0x0F);
    }
    g_ram[obj_flags + 20] = 0x00;
    g_ram[palette_buffer + 0x10] = 0x0F;
    g_ram[frame_counter] = 1;
    for (int f = 0; f < 40; ++f) ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[palette_buffer + 0x10], 0x0F) << "the wait runs: no flash from black";
    g_ram[palette_buffer + 0x10] = 0x20;
    g_ram[frame_counter] = 8;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[palette_buffer + 0x10], 0x0F) << "a lit colour still goes back to black";
}

// Stages 0-7 with the music done: the walk to x $80 with the ground animation, then the high
// jump at 8 px per frame and phase 1.
TEST(StageClear, WalkToTheMiddleThenTheHighJump) {
    ClearRig rig(3);  // the stage whose data bank holds the level
    g_ram[music_id] = 0x38;
    rig.place(0, 0, 0x66, 0, 0x60);
    int frames = 0;
    while (g_ram[obj_work_a] == 0 && frames < 60) {
        ASSERT_TRUE(rig.tick());
        ++frames;
        if (g_ram[obj_work_a] == 0) {
            EXPECT_LE(g_ram[obj_x], 0x80);
        }
    }
    ASSERT_EQ(g_ram[obj_work_a], 0x01);
    EXPECT_EQ(g_ram[obj_x], 0x80);
    EXPECT_EQ(g_ram[obj_anim], kWalkAnimGround);
    EXPECT_EQ(g_ram[obj_yspeed], 0x08);
    EXPECT_EQ(g_ram[obj_yspeed_sub], 0x00);
    // From the right the player walks left and stops on $80 too.
    ClearRig left(3);
    g_ram[music_id] = 0x38;
    left.place(0, 0, 0x93, 0, 0x60);
    for (int f = 0; f < 60 && g_ram[obj_work_a] == 0; ++f) ASSERT_TRUE(left.tick());
    EXPECT_EQ(g_ram[obj_x], 0x80);
    EXPECT_EQ(g_ram[obj_work_a], 0x01);
}

// A wall between the player and the middle: each blocked step on the ground jumps at
// $04:$E5 (4.90 px per frame); in the air the air animation shows.
TEST(StageClear, WallOnTheWayMakesThePlayerJump) {
    Level l = floor_level();
    l.at(0, 0x78, 0x68, 0x10);  // a wall block right of the player, clear of its ceiling probes
    ClearRig rig(3, l);
    g_ram[music_id] = 0x38;
    rig.place(0, 0, 0x68, 0, 0x60);
    bool jumped = false;
    for (int f = 0; f < 20 && !jumped; ++f) {
        ASSERT_TRUE(rig.tick());
        jumped = g_ram[obj_yspeed] == 0x04 && g_ram[obj_yspeed_sub] == 0xE5;
    }
    ASSERT_TRUE(jumped);
    EXPECT_LT(g_ram[obj_x], 0x80);
    EXPECT_EQ(g_ram[obj_work_a], 0x00);
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[obj_anim], kWalkAnimAir);
}

// Hovering: a falling player at or below y $68 is held there; while a burst object is left
// nothing happens; otherwise one burst of sixteen with the phase's speeds.
TEST(StageClear, HoveringBurstsFillSlotsSixteenToThirtyOne) {
    ClearRig rig(4);
    g_ram[obj_work_a] = 0x02;
    rig.place(0, 0x03, 0x80, 0, 0x70);
    g_ram[obj_yspeed] = 0xFE;
    g_ram[obj_flags + 25] = 0x80;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[obj_y], 0x68);
    EXPECT_EQ(g_ram[obj_work_a], 0x02) << "a burst object is still there";
    EXPECT_FALSE(rig.sound_queued(0x32));
    g_ram[obj_flags + 25] = 0x00;
    for (int s = 0; s < 32; ++s) g_ram[obj_sprite_flags + s] = s == 0x0B ? 0x40 : 0x00;
    ASSERT_TRUE(rig.tick());
    EXPECT_EQ(g_ram[obj_work_a], 0x03);
    EXPECT_TRUE(rig.sound_queued(0x32));
    EXPECT_EQ(g_ram[obj_y], 0x68);
    const uint8_t k0 = kBurstStart[1];
    for (int s = 31; s >= 16; --s) {
        SCOPED_TRACE(s);
        const int k = k0 - (31 - s);
        EXPECT_EQ(g_ram[obj_flags + s], 0x80);
        EXPECT_EQ(g_ram[obj_anim + s], 0x5B);
        EXPECT_EQ(g_ram[obj_type + s], 0x11);
        EXPECT_EQ(g_ram[obj_hit_attr + s], 0x00);
        EXPECT_EQ(g_ram[obj_x_screen + s], 0x03);
        EXPECT_EQ(g_ram[obj_y + s], table(static_cast<uint16_t>(0xDCD1 + s)));
        EXPECT_EQ(g_ram[obj_x + s], table(static_cast<uint16_t>(0xDCE1 + s)));
        EXPECT_EQ(g_ram[obj_xspeed_sub + s], table(static_cast<uint16_t>(0xDC71 + k)));
        EXPECT_EQ(g_ram[obj_xspeed + s], table(static_cast<uint16_t>(0xDC89 + k)));
        EXPECT_EQ(g_ram[obj_yspeed_sub + s], table(static_cast<uint16_t>(0xDCA1 + k)));
        EXPECT_EQ(g_ram[obj_yspeed + s], table(static_cast<uint16_t>(0xDCB9 + k)));
        // The flip bit is the speed index's slot's (slot $0B here), not the player's.
        EXPECT_EQ(g_ram[obj_sprite_flags + s] & 0x40, k == 0x0B ? 0x40 : 0x00);
    }
    EXPECT_EQ(g_cpu.X, 0x00);
}

TEST(StageClear, BurstRoutineReturnsWithXZero) {
    ClearRig rig(0);
    g_ram[obj_work_a] = 0x01;
    g_cpu.X = 0;
    ASSERT_TRUE(jsr(0xC000, func_DB3A));
    EXPECT_EQ(g_cpu.X, 0x00);
    EXPECT_EQ(g_cpu.Y, 0x0F);
    EXPECT_EQ(g_ram[obj_xspeed + 31], table(static_cast<uint16_t>(0xDC89 + kBurstStart[0])));
    EXPECT_EQ(g_ram[obj_xspeed + 16], table(static_cast<uint16_t>(0xDC89 + kBurstStart[0] - 15)));
}

// Phase 4 with the bursts gone: sound $31, the stage's weapon owned with no energy, the
// award screen called with bank 2 in the $A000 window, then the teleport-out.
TEST(StageClear, AwardGivesTheStagesWeaponThroughTheAwardScreen) {
    for (uint8_t st : {uint8_t{0}, uint8_t{6}}) {
        SCOPED_TRACE(st);
        ClearRig rig(st);
        g_ram[obj_work_a] = 0x04;
        rig.place(0, 0, 0x80, 0, 0x68);
        g_ram[obj_yspeed] = 0xFF;
        for (int w = 0; w < 12; ++w) g_ram[weapon_energy + w] = 0x00;
        ASSERT_TRUE(rig.tick());
        EXPECT_EQ(g_award_calls, 1);
        EXPECT_EQ(g_award_r7, 0x02);
        EXPECT_TRUE(rig.sound_queued(0x31));
        EXPECT_EQ(g_ram[menu_cursor], kAwardCursor[st]);
        EXPECT_EQ(g_ram[menu_page], kAwardPage[st]);
        EXPECT_EQ(g_ram[weapon_energy + kAwardCursor[st] + kAwardPage[st]], 0x80);
        EXPECT_EQ(g_ram[player_state], 0x0D);
        EXPECT_EQ(g_ram[obj_flags], 0x80);
        EXPECT_EQ(g_ram[prg_r7], 0x02) << "not restored here";
    }
}

TEST(StageClear, PhaseStoreTailSetsTeleportOut) {
    ClearRig rig(3);
    g_cpu.A = 0x42;
    ASSERT_TRUE(jsr(0xC000, func_DBAD));
    EXPECT_EQ(g_ram[obj_work_a], 0x42);
    EXPECT_EQ(g_ram[player_state], 0x0D);
}

}  // namespace
