// Patrolling launcher of bank 28: the patrol with its 30-frame launch cycle, the tagged
// child and the child count (whose loop goes through the dispatcher), and the hold near the
// player; run through the object engine over a synthetic level (bank28/terrain.h).
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

void func_9286_b14();
void func_9290_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x50, kChild = 0x75, kIdle = 0x51;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// A floor at line $90 across screens 0 and 1; a wall at x $C0-$CF on lines $70-$8F.
probe_level::Level level() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10).at(1, x, 0x90, 0x10);
    l.at(0, 0xC0, 0x70, 0x10).at(0, 0xC0, 0x80, 0x10);
    return l;
}

struct LauncherRig : Rig {
    LauncherRig()
        : Rig(bank28_terrain::cart(level(), {{kType, 0x9194}, {kChild, 0x9C55}, {kIdle, 0x9C55}})) {
        bank28_terrain::select();
        player(0x0010, 0x30);
        place(kSlot, kType, 0x60, 0x80);
        set(obj_dir, 1);
        set(obj_xspeed, 1);
        set(obj_hit_attr, 0xCA);
        set(obj_anim, 0xBB);
        set(obj_sprite_flags, 0xC0);
    }
};

TEST(PatrollingLauncher, PatrolsAndStartsTheLaunchOnTheThirtiethFrame) {
    LauncherRig rig;
    ASSERT_TRUE(rig.frames(29));
    EXPECT_EQ(at(obj_x), 0x60 + 29);
    EXPECT_EQ(at(obj_work_a), 29);
    EXPECT_EQ(at(obj_anim), 0xBB);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 30);
    EXPECT_EQ(at(obj_anim), 0xBC);
    EXPECT_EQ(at(obj_anim_frame), 0) << "restarted";
    EXPECT_EQ(at(obj_hit_attr), 0xCA);
    // while the launch animation runs the object only falls
    set(obj_anim_timer, 3);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_x), 0x60 + 30);
    EXPECT_EQ(at(obj_work_a), 30);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(PatrollingLauncher, ReleasesItsChildWhenTheLaunchAnimationIsBackAtItsStart) {
    LauncherRig rig;
    set(obj_anim, 0xBC);
    set(obj_work_a, 30);
    set(obj_x_screen, 1);
    g_ram[obj_work_d + 31] = 0x5A;  // the previous occupant's
    g_ram[obj_y_screen + 31] = 2;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0xBB) << "$BC - 1";
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_x), 0x60) << "no patrol step on the launch frame";
    const int c = 31;
    EXPECT_EQ(at(obj_flags, c), 0x80);
    EXPECT_EQ(at(obj_type, c), kChild);
    EXPECT_EQ(at(obj_anim, c), 0xBD);
    EXPECT_EQ(at(obj_x, c), 0x60);
    EXPECT_EQ(at(obj_x_screen, c), 1);
    EXPECT_EQ(at(obj_y, c), 0x80 - 0x18);
    EXPECT_EQ(at(obj_y_screen, c), 0);
    EXPECT_EQ(at(obj_hit_attr, c), 0xC0);
    EXPECT_EQ(at(obj_hp, c), 1);
    EXPECT_EQ(at(obj_spawn_id, c), 0x80);
    EXPECT_EQ(at(obj_dir, c), 0);
    EXPECT_EQ(at(obj_xspeed, c), 0);
    EXPECT_EQ(at(obj_xspeed_sub, c), 0);
    EXPECT_EQ(at(obj_yspeed, c), 0xFE);
    EXPECT_EQ(at(obj_yspeed_sub, c), 0);
    EXPECT_EQ(at(obj_work_a, c), 8);
    EXPECT_EQ(at(obj_work_b, c), 8);
    EXPECT_EQ(at(obj_work_c, c), 0);
    EXPECT_EQ(at(obj_work_d, c), 0x5A) << "not written";
    EXPECT_EQ(at(obj_sprite_flags, c), 0xD0) << "facing copied, on screen, camera-relative";
    // the next launch: 30 patrol frames later, and no child while this one lives
    ASSERT_TRUE(rig.frames(30));
    EXPECT_EQ(at(obj_anim), 0xBC);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_c), 0xFF) << "a tagged child is alive";
    EXPECT_EQ(at(obj_flags, 30), 0x00);
    EXPECT_EQ(at(obj_anim), 0xBC);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(PatrollingLauncher, WithATaggedChildAliveTheCounterRunsPastThirty) {
    LauncherRig rig;
    rig.place(25, kIdle, 0x0010, 0x10);
    set(obj_spawn_id, 0x80, 25);  // made by anything: the tag alone counts
    set(obj_anim, 0xBC);
    set(obj_work_a, 30);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_c), 0xFF);
    EXPECT_EQ(at(obj_anim), 0xBC);
    EXPECT_EQ(at(obj_work_a), 31) << "a patrol step on the frame the animation is at its start";
    EXPECT_EQ(at(obj_x), 0x61);
    // counting on past 30, the launch animation starts again only when the count comes
    // back to 30 (here set just below it)
    set(obj_work_a, 29);
    set(obj_anim_frame, 1);
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_frame), 1) << "running: no step";
    EXPECT_EQ(at(obj_work_a), 29);
    set(obj_anim_frame, 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_a), 30);
    EXPECT_EQ(at(obj_anim), 0xBC);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    // the tag gone: the next frame at the start releases a child
    set(obj_flags, 0x00, 25);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_type, 31), kChild);
}

TEST(PatrollingLauncher, ItsOwnTagCountsAsAChild) {
    LauncherRig rig;
    set(obj_spawn_id, 0x80);
    set(obj_anim, 0xBC);
    set(obj_work_a, 30);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_c), 0xFF);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
}

TEST(PatrollingLauncher, NoFreeSlotLosesTheShotButEndsTheLaunch) {
    LauncherRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kIdle, 0x0010, 0x10);
    set(obj_anim, 0xBC);
    set(obj_work_a, 30);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim), 0xBB);
    EXPECT_EQ(at(obj_work_a), 0);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_type, s), s == kSlot ? kType : kIdle) << s;
}

TEST(PatrollingLauncher, TurnsAtWalls) {
    LauncherRig rig;
    set(obj_x, 0xB0);
    ASSERT_TRUE(rig.frames(7));
    EXPECT_EQ(at(obj_x), 0xB7);
    EXPECT_EQ(at(obj_dir), 1);
    ASSERT_TRUE(rig.pass());  // x+8 reaches the wall at $C0
    EXPECT_EQ(at(obj_dir), 2);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_x), 0xB5);
}

TEST(PatrollingLauncher, HoldsNearThePlayerAndResumesFacingIt) {
    LauncherRig rig;
    set(obj_work_a, 10);
    rig.player(0x0061 + 0x2F, 0x30);  // $2F px after the patrol step
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0xC2);
    EXPECT_EQ(at(obj_work_b), 0x3C);
    EXPECT_EQ(at(obj_work_a), 10) << "the count is not advanced on the frame the hold starts";
    EXPECT_EQ(at(obj_x), 0x61);
    // the hold: no walking; the box follows the player's height; 60 frames at least
    struct Height {
        uint8_t player_y, box;
    };
    for (Height h : {Height{0x30, 0xDB}, Height{0x80, 0xCA}, Height{0xA0, 0xCA}}) {
        g_ram[obj_y] = h.player_y;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_hit_attr), h.box) << int(h.player_y);
    }
    EXPECT_EQ(at(obj_work_b), 0x3C - 3);
    EXPECT_EQ(at(obj_x), 0x61);
    rig.player(0x0200, 0x30);  // far away: still held until the count runs out
    ASSERT_TRUE(rig.frames(0x3C - 4));
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_flags), 0x81);
    rig.player(0x0061 + 0x2F, 0x30);  // near again on the last counted frame
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_flags), 0x81) << "within $30 px: held on";
    rig.player(0x0061 - 0x30, 0x30);  // $30 px to the left
    set(obj_work_a, 7);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim), 0xBB);
    EXPECT_EQ(at(obj_dir), 2) << "facing the player";
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xDB) << "player above";
    EXPECT_EQ(rig.misses(), 0u);
}

// The count loop steps back to $9290 through the dispatcher once per slot: a stand-in at
// $9290 records the host stack depth of every turn, which must not grow.
std::vector<uintptr_t> g_depths;
void count_turn() {
    volatile char mark = 0;
    g_depths.push_back(reinterpret_cast<uintptr_t>(&mark));
    func_9290_b14();
}

TEST(PatrollingLauncherCount, CountsTaggedSlotsWithoutNestingHostCalls) {
    struct Case {
        const char* what;
        uint8_t y;
        size_t turns;
    };
    // from $9286: slot 31 directly, 30..16 through the dispatcher; from $9290 with Y = $FF
    // (as a stray entry could): every slot number down to 16
    for (Case c : {Case{"count", 0, 15}, Case{"entered with Y = $FF", 0xFF, 239}}) {
        LauncherRig rig;
        ScopedRoutine stand_in(0x9290, 14, count_turn, "func_9290_b14");
        for (int s : {31, 23, 16}) {
            rig.place(s, kIdle, 0x0010, 0x10);
            set(obj_spawn_id, 0x80, s);
        }
        rig.place(24, kIdle, 0x0010, 0x10);
        set(obj_spawn_id, 0x81, 24);
        set(obj_spawn_id, 0x80, 22);  // tagged but free
        g_depths.clear();
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        if (c.y == 0) {
            ASSERT_TRUE(jsr(0x91A8, func_9286_b14)) << c.what;
            EXPECT_EQ(g_ram[tmp_00], 3) << c.what;
        } else {
            g_ram[tmp_00] = 0;
            g_ram[tmp_01] = 0x80;
            g_cpu.Y = c.y;
            ASSERT_TRUE(jsr(0x91A8, func_9290_b14)) << c.what;
        }
        EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop) << c.what;
        EXPECT_EQ(g_cpu.X, kSlot) << c.what;
        EXPECT_EQ(at(obj_work_c), 0xFF) << c.what;
        ASSERT_EQ(g_depths.size(), c.turns) << c.what;
        for (uintptr_t d : g_depths) EXPECT_EQ(d, g_depths.front()) << c.what;
    }
}

TEST(PatrollingLauncherCount, NoTagClearsWorkC) {
    LauncherRig rig;
    set(obj_work_c, 0x55);
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kSlot;
    ASSERT_TRUE(jsr(0x91A8, func_9286_b14));
    EXPECT_EQ(g_ram[tmp_00], 0);
    EXPECT_EQ(g_ram[tmp_01], 0x80);
    EXPECT_EQ(at(obj_work_c), 0);
}

}  // namespace
