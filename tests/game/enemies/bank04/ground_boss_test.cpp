// The ground boss of bank 4 through the object engine (type $A0 at entry $A000): the set-up,
// the ground count that runs only on landed frames, the jump toward the player at a wall
// (not on the frame the count runs out), the attack: once animation 6 has played the
// 108-byte picture in $0200-$026B with the player held in state 7 (not while it is $0E),
// six shots 8 frames apart, counted also without a free slot, and the release. The ground
// step's entries, and its way to its closing RTS straight into func_80A6_b2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::kStackTop;
using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kBoss = 0xA0, kShot = 0xA4, kFiller = 0xAE;
constexpr uint16_t kLoneRts = 0xA0A6;  // shots and fillers do nothing
constexpr uint8_t kOffsets[2] = {0xF0, 0x10};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

std::vector<uint8_t> overlay() {
    std::vector<uint8_t> v(108);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(0x31 + 3 * i);
    return v;
}

// Floor on row $90 of screen 0 (the boss stands at y $80); a wall at x $90-$9F on rows
// $70-$8F. Row set $1E floor, $1F ceiling; column set $20 right, $21 left.
CartridgeBuilder boss_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    l.at(0, 0x90, 0x70, 0x10).at(0, 0x90, 0x80, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        l, {{0x1F}, {0x21}, {}}, {{kBoss, 0xA000}, {kShot, kLoneRts}, {kFiller, kLoneRts}});
    c.put(4, 0xA13A, std::vector<uint8_t>(kOffsets, kOffsets + 2));
    c.put(4, 0xA1E4, overlay());
    return c;
}

struct BossRig : Rig {
    BossRig() : Rig(boss_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        player(0x0030, 0x80);
        place(kSlot, kBoss, 0x0060, 0x80);
        set(obj_dir, 1);  // walking right, away from the player
        set(obj_xspeed, 1);
        set(obj_hp, 28);
    }
    // Walking on the floor with `ground` landed frames left.
    void walking(uint8_t ground) {
        set(obj_flags, 0xC1);
        set(obj_work_a, ground);
        set(obj_work_b, 8);
        set(obj_anim, 5);
    }
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot;
        return n;
    }
};

TEST(B04GroundBoss, FirstFrameSetsUpAndWalksOnTheFloor) {
    BossRig rig;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_work_b), 8);
    EXPECT_EQ(at(obj_work_a), 0x5F);  // landed: the count runs in the same frame
    EXPECT_EQ(at(obj_anim), 5);
    EXPECT_EQ(at(obj_x), 0x61);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04GroundBoss, FramesInTheAirDoNotCountTheGroundTimer) {
    BossRig rig;
    set(obj_y, 0x30);
    int airborne = 0;
    for (int f = 0; f < 60 && at(obj_work_a) != 0x5F; ++f) {
        ASSERT_TRUE(rig.pass());
        if (at(obj_work_a) == 0x60) {
            ++airborne;
            EXPECT_EQ(at(obj_anim), 0);  // the ground step ends at once in the air
        }
    }
    EXPECT_GT(airborne, 3);
    EXPECT_EQ(at(obj_work_a), 0x5F);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04GroundBoss, AWallMakesItJumpTowardThePlayerUnlessTheCountRunsOut) {
    struct Case {
        uint8_t ground;
        bool attacks;
    };
    const Case cases[] = {{0x10, false}, {0x01, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ground count " << int(c.ground));
        BossRig rig;
        rig.place(kSlot, kBoss, 0x0088, 0x80);  // one step short of the wall
        rig.walking(c.ground);
        set(obj_dir, 1);
        set(obj_xspeed, 2);
        ASSERT_TRUE(rig.pass());
        EXPECT_LT(at(obj_x), 0x8A);  // held back by the wall
        EXPECT_EQ(at(obj_work_a), c.ground - 1);
        if (c.attacks) {
            EXPECT_EQ(at(obj_flags), 0xC2);
            EXPECT_EQ(at(obj_anim), 6);
            EXPECT_EQ(at(obj_yspeed), 0xFF);  // the landing's reset speed, no jump
            EXPECT_EQ(at(obj_dir), 1);
        } else {
            EXPECT_EQ(at(obj_flags), 0xC1);
            EXPECT_EQ(at(obj_anim), 3);
            EXPECT_EQ(at(obj_yspeed), 0x04);
            EXPECT_EQ(at(obj_yspeed_sub), 0x9E);
            EXPECT_EQ(at(obj_dir), 2);  // turned to the player
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04GroundBoss, OnTheGroundAnyAnimationButFiveIsRestartedAsFive) {
    struct Case {
        uint8_t anim, frame_after;
    };
    const Case cases[] = {{5, 2}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << int(c.anim));
        BossRig rig;
        rig.walking(0x10);
        set(obj_anim, c.anim);
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), 5);
        EXPECT_EQ(at(obj_anim_frame), c.frame_after);
    }
}

struct AttackRecord {
    std::vector<int> shot_frames;
    int picture_frame = 0, release_frame = 0;
};

// From a walk with one landed frame left: the attack starts on frame 1, then runs until
// state 1 is back (at most 80 frames).
AttackRecord run_attack(BossRig& rig, bool check_fields) {
    AttackRecord r;
    rig.walking(1);
    int before = 0;
    uint8_t x = 0;
    for (int f = 1; f <= 80; ++f) {
        EXPECT_TRUE(rig.pass()) << "frame " << f;
        if (f == 1) {
            EXPECT_EQ(at(obj_flags), 0xC2);
            EXPECT_EQ(at(obj_anim), 6);
            x = at(obj_x);
        }
        if (!r.picture_frame && at(obj_anim) == 2) r.picture_frame = f;
        int n = rig.shots();
        if (n > before) r.shot_frames.push_back(f);
        before = n;
        if (check_fields) {
            EXPECT_EQ(at(obj_x), x);  // no move while attacking
        }
        if (at(obj_flags) == 0xC1) {
            r.release_frame = f;
            break;
        }
    }
    return r;
}

TEST(B04GroundBoss, TheAttackCopiesThePictureHoldsThePlayerAndFiresSixShots8FramesApart) {
    BossRig rig;
    std::memset(g_ram + oam_buffer, 0xEE, 0x100);
    // Animation 6 still playing: nothing happens.
    rig.walking(1);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_anim), 6);
    const uint8_t x = at(obj_x);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(g_ram[oam_buffer], 0xEE);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(at(obj_anim), 6);
    // Played through: the picture, the hold, the attack animation facing the player.
    set(obj_anim_frame, 0);
    ASSERT_TRUE(rig.pass());
    const std::vector<uint8_t> pic = overlay();
    EXPECT_EQ(std::vector<uint8_t>(g_ram + oam_buffer, g_ram + oam_buffer + 0x6C), pic);
    EXPECT_EQ(g_ram[oam_buffer + 0x6C], 0xEE);
    EXPECT_EQ(g_ram[player_state], 7);
    EXPECT_EQ(g_ram[obj_work_a], 0x1E);
    EXPECT_EQ(at(obj_anim), 2);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
    // Shots on the 8th frame after the picture and every 8 frames; the sixth ends it.
    std::vector<int> shot_frames;
    int before = 0;
    for (int f = 1; f <= 48; ++f) {
        ASSERT_TRUE(rig.pass());
        int n = rig.shots();
        if (n > before) shot_frames.push_back(f);
        before = n;
        if (f < 48) {
            EXPECT_EQ(at(obj_flags), 0xC2) << "frame " << f;
            EXPECT_EQ(g_ram[player_state], 7);
        }
    }
    EXPECT_EQ(shot_frames, (std::vector<int>{8, 16, 24, 32, 40, 48}));
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_anim), 5);
    EXPECT_EQ(at(obj_work_a), 0x60);
    EXPECT_EQ(at(obj_work_b), 8);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(at(obj_x), x);  // it did not move while attacking
    // The shots: in front of the boss (facing left: x - $10), 8 px per frame.
    for (int s = 31; s >= 26; --s) {
        SCOPED_TRACE(testing::Message() << "shot in slot " << s);
        EXPECT_EQ(at(obj_type, s), kShot);
        EXPECT_EQ(at(obj_x, s), static_cast<uint8_t>(x - 0x10));
        EXPECT_EQ(at(obj_y, s), 0x80);
        EXPECT_EQ(at(obj_dir, s), 2);
        EXPECT_EQ(at(obj_xspeed, s), 8);
        EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
        EXPECT_EQ(at(obj_anim, s), 0x58);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04GroundBoss, APlayerLosingALifeIsNeitherHeldNorReleasedButThePictureIsShown) {
    BossRig rig;
    g_ram[player_state] = 0x0E;
    g_ram[obj_work_a] = 0x44;
    AttackRecord r = run_attack(rig, true);
    EXPECT_EQ(r.picture_frame, 2);
    EXPECT_EQ(r.shot_frames, (std::vector<int>{10, 18, 26, 34, 42, 50}));
    EXPECT_EQ(r.release_frame, 50);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + oam_buffer, g_ram + oam_buffer + 0x6C), overlay());
    EXPECT_EQ(g_ram[player_state], 0x0E);
    EXPECT_EQ(g_ram[obj_work_a], 0x44);
}

TEST(B04GroundBoss, WithNoFreeSlotShotsAreSkippedButCountedSoTheAttackStillEnds) {
    BossRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kFiller, 0x00F0, 0x20);
    AttackRecord r = run_attack(rig, false);
    EXPECT_TRUE(r.shot_frames.empty());
    EXPECT_EQ(r.release_frame, 50);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(rig.misses(), 0u);
}

// Stand-in registered under the closing RTS's name: the dispatcher would reach it, a direct
// transfer does not.
int s_dispatched_rts;
void closing_rts_spy() {
    ++s_dispatched_rts;
    rts();
}

// The ground step entered at its labels with the registers a caller would leave; its ends
// reach the closing RTS at $A0A6 directly, never through the dispatcher.
TEST(B04GroundBoss, GroundStepEntriesAndTheDirectWayToItsClosingRts) {
    struct Case {
        uint16_t addr;
        uint8_t a, z, tmp0f;
        bool acts;  // counts the ground timer / restarts animation 5
        uint8_t work_a_after;
    };
    const Case cases[] = {
        {0xA06E, 0x00, 0, 0xFE, false, 0x10},  // in the air
        {0xA06E, 0x00, 0, 0x01, true, 0x0F},
        {0xA072, 0x00, 1, 0x01, false, 0x10},
        {0xA072, 0x00, 0, 0x00, true, 0x0F},
        {0xA09D, 0x05, 0, 0x00, false, 0x10},
        {0xA09D, 0x03, 1, 0x00, true, 0x10},
        {0xA09F, 0x00, 1, 0x00, false, 0x10},
        {0xA09F, 0x00, 0, 0x00, true, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry $" << std::hex << c.addr << " A " << int(c.a) << " Z "
                                        << int(c.z));
        BossRig rig;
        rig.walking(0x10);
        set(obj_anim, 3);
        set(obj_anim_frame, 2);
        g_ram[tmp_0f] = c.tmp0f;
        g_ram[tmp_10] = 0;
        g_cpu.S = kStackTop;
        g_cpu.X = kSlot;
        g_cpu.A = c.a;
        g_cpu.Z = c.z;
        s_dispatched_rts = 0;
        RoutineFn rts_fn = runtime_register_routine(0x80A6, 2, closing_rts_spy, "closing_rts_spy");
        const bool ok = jsr_addr(0x8074, c.addr);
        runtime_register_routine(0x80A6, 2, rts_fn, "func_80A6_b2");
        ASSERT_TRUE(ok);
        EXPECT_EQ(s_dispatched_rts, 0);
        EXPECT_EQ(g_cpu.S, kStackTop);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(at(obj_anim), c.acts ? 5 : 3);
        EXPECT_EQ(at(obj_anim_frame), c.acts ? 0 : 2);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04GroundBoss, PictureCopyEntryInsideTheLoopCopiesFromTheCallersY) {
    BossRig rig;
    std::memset(g_ram + oam_buffer, 0xEE, 0x100);
    g_cpu.S = kStackTop;
    g_cpu.X = kSlot;
    g_cpu.Y = 0x04;  // sprites 1 and 0
    ASSERT_TRUE(jsr_addr(0x8074, 0xA1B6));
    const std::vector<uint8_t> pic = overlay();
    EXPECT_EQ(std::vector<uint8_t>(g_ram + oam_buffer, g_ram + oam_buffer + 8),
              std::vector<uint8_t>(pic.begin(), pic.begin() + 8));
    EXPECT_EQ(g_ram[oam_buffer + 8], 0xEE);
    EXPECT_EQ(g_ram[player_state], 7);
    EXPECT_EQ(g_cpu.X, kSlot);
}

}  // namespace
