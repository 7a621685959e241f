// The aimed burst turret of bank 29 through the object engine: the burst size drawn from
// rng_state with the entry carry, 120 frames of rest, shots 19 frames apart aimed at the
// player at 4 px per frame, a shot put off (not lost) while no slot is free, 256 shots for
// a burst-size entry of 0, the destruction tail on zero hit points; the shot set-up entered
// inside an instruction at $BAB5; and the straight mover with its entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_BA6C_b14();
void func_BAB5_b14();
void func_BB16_b14();
void func_BB34_b14();
void func_BB41_b14();
void func_BB44_b14();
void func_BB4E_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kTurret = 0x74, kMover = 0x75, kShot = 0x8F, kFiller = 0x7E;
constexpr uint8_t kBursts[4] = {3, 0, 5, 1};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder turret_cart() {
    // Shots fly as straight movers; fillers only return (the RTS at $BCA7).
    CartridgeBuilder cart = behaviour_rig::cart(
        {{kTurret, 0xBA6C}, {kMover, 0xBB34}, {kShot, 0xBB34}, {kFiller, 0xBCA7}});
    cart.put(29, 0xBB51, std::vector<uint8_t>(kBursts, kBursts + 4));
    return cart;
}

struct TurretRig : Rig {
    TurretRig() : Rig(turret_cart()) {
        player(0x00C0, 0x80);  // right of the turret, level with it
        place(kSlot, kTurret, 0x0040, 0x80);
        set(obj_hp, 4);
        set(obj_anim, 0x2A);
    }
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot;
        return n;
    }
};

// A direct entry with the registers a test needs (X = the turret, the engine's return).
bool call_with(RoutineFn fn, uint8_t a, uint8_t y) {
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kSlot;
    g_cpu.Y = y;
    g_cpu.A = a;
    g_ram[gravity] = 0x55;
    return jsr(0x8074, fn) && g_cpu.S == behaviour_rig::kStackTop;
}

TEST(BurstTurret, TheBurstSizeIsDrawnFromTwoRandomBytesAndTheEntryCarry) {
    struct Case {
        uint8_t e4, e6, carry, sum;
    };
    const Case cases[] = {{0x10, 0x21, 0, 0x31}, {0x10, 0x21, 1, 0x32}, {0xFF, 0x02, 1, 0x02},
                          {0x80, 0x83, 0, 0x03}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        TurretRig rig;
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 2] = c.e6;
        g_cpu.C = c.carry;
        ASSERT_TRUE(rig.call(kSlot, func_BA6C_b14));
        EXPECT_EQ(g_ram[rng_state], c.sum);
        EXPECT_EQ(at(obj_work_b), kBursts[c.sum & 3]);
        EXPECT_EQ(at(obj_work_a), 0x78);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_anim_timer), 0);  // the tail ran
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(BurstTurret, RestsThenFiresAimedShots19FramesApartAndStartsOver) {
    TurretRig rig;
    g_ram[rng_state] = 0x03;  // + $E6 0 + carry 1: index 0, a burst of 3
    g_ram[rng_state + 2] = 0x00;
    std::vector<int> fired;
    int before = 0;
    for (int f = 1; f <= 170; ++f) {
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        int n = rig.shots();
        if (n > before) fired.push_back(f);
        before = n;
        if (f == 1) {
            ASSERT_EQ(at(obj_work_b), 3);
        }
        if (f == 121) {
            EXPECT_EQ(at(obj_work_a), 0);
            EXPECT_EQ(at(obj_anim_frame), 0);  // bit 0 set only once the rest is over
        }
        if (f == 122) {
            EXPECT_EQ(at(obj_anim_frame), 1);
            EXPECT_EQ(at(obj_work_c), 0x12);
            EXPECT_EQ(at(obj_work_b), 2);
        }
        if (f == 160) {  // the last shot: frame 0 and state 0 again
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_flags), 0x80);
        }
        if (f == 161) {  // the next burst is drawn and the rest begins again
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_work_a), 0x78);
        }
    }
    EXPECT_EQ(fired, (std::vector<int>{122, 141, 160}));
    // The first shot (slot 31): on the turret, aimed right and level at 4.00 px per frame.
    EXPECT_EQ(at(obj_type, 31), kShot);
    EXPECT_EQ(at(obj_anim, 31), 0xBA);
    EXPECT_EQ(at(obj_hit_attr, 31), 0x80);
    EXPECT_EQ(at(obj_dir, 31), 0x05);  // right, below or level
    EXPECT_EQ(at(obj_xspeed, 31), 4);
    EXPECT_EQ(at(obj_xspeed_sub, 31), 0);
    EXPECT_EQ(at(obj_yspeed, 31), 0);
    EXPECT_EQ(at(obj_y, 31), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BurstTurret, AShotWithNoFreeSlotIsPutOffNotLost) {
    TurretRig rig;
    set(obj_flags, 0x81);
    set(obj_work_b, 2);
    for (int s = 16; s < 32; ++s) {
        if (s == kSlot) continue;
        rig.place(s, kFiller, 0x0010, 0x20);
    }
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(rig.shots(), 0);
    EXPECT_EQ(at(obj_work_b), 2);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_anim_frame), 1);
    set(obj_flags, 0x00, 27);  // a slot comes free: the shot leaves in this frame
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.shots(), 1);
    EXPECT_EQ(at(obj_type, 27), kShot);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_work_c), 0x12);
}

TEST(BurstTurret, ABurstSizeEntryOfZeroGives256Shots) {
    TurretRig rig;
    g_ram[rng_state] = 0x00;  // + 0 + carry 1: index 1, the entry 0
    g_ram[rng_state + 2] = 0x00;
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_work_b), 0);
    int total = 0;
    int frames = 1;
    while ((at(obj_flags) & 0x0F) == 1 && frames < 6000) {
        ASSERT_TRUE(rig.pass());
        ++frames;
        int n = rig.shots();
        total += n;
        for (int s = 16; s < 32; ++s)  // the shots leave the screen at once
            if (at(obj_type, s) == kShot) set(obj_flags, 0, s);
    }
    EXPECT_EQ(total, 256);
    EXPECT_EQ(frames, 1 + 120 + 1 + 255 * 19);
}

TEST(BurstTurret, AtZeroHitPointsTheTailFreesItAndTheEnemiesInTheUpperHalf) {
    TurretRig rig;
    rig.place(24, kFiller, 0x0010, 0x7F);
    rig.place(25, kFiller, 0x0010, 0x80);
    rig.place(26, kFiller, 0x0010, 0x10);
    set(obj_y_screen, 1, 26);  // only obj_y counts
    set(obj_hp, 0);
    g_ram[stage_hook_state] = 0;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00);
    EXPECT_EQ(at(obj_flags, 24), 0x00);
    EXPECT_EQ(at(obj_flags, 25), 0x80);
    EXPECT_EQ(at(obj_flags, 26), 0x00);
    EXPECT_EQ(g_ram[stage_hook_state], 0x80);
}

TEST(BurstTurret, TheSweepEntryClearsFromSlot16PlusYDown) {
    TurretRig rig;
    rig.place(21, kFiller, 0x0010, 0x10);  // Y = 5: slot 21 and below
    rig.place(19, kFiller, 0x0010, 0x90);
    rig.place(22, kFiller, 0x0010, 0x10);  // above the start: kept
    set(obj_anim_timer, 0x83);
    g_ram[stage_hook_state] = 0;
    ASSERT_TRUE(call_with(func_BB16_b14, 0x00, 5));
    EXPECT_EQ(at(obj_flags, 21), 0x00);
    EXPECT_EQ(at(obj_flags, 19), 0x80);
    EXPECT_EQ(at(obj_flags, 22), 0x80);
    EXPECT_EQ(at(obj_flags), 0x80);  // its own slot, obj_y $80, is no upper-half enemy
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(g_ram[stage_hook_state], 0x80);
}

TEST(BurstTurret, EnteredAtBAB5ItSetsUpShotYFromA) {
    TurretRig rig;
    set(obj_flags, 0x81);
    set(obj_work_b, 1);
    rig.place(29, kShot, 0x0040, 0x00);
    ASSERT_TRUE(call_with(func_BAB5_b14, 0x50, 29));
    EXPECT_EQ(at(obj_y, 29), 0x50);
    EXPECT_EQ(at(obj_hit_attr, 29), 0x80);
    EXPECT_EQ(at(obj_type, 29), kShot);
    EXPECT_EQ(at(obj_dir, 29), 0x05);
    EXPECT_EQ(at(obj_xspeed, 29), 4);
    EXPECT_EQ(at(obj_work_b), 0);  // the last shot of the burst: state 0 again
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(StraightMover, MovesByItsSpeedsAlongTheDirectionBits) {
    struct Case {
        RoutineFn entry;
        uint8_t dir;
        int dx, dy;  // whole pixels after one call from x $0100.00, y $80.00
    };
    // x speed 1.50, y speed 2.00.
    const Case cases[] = {
        {func_BB34_b14, 0x09, +1, -2}, {func_BB34_b14, 0x02, -2, +2}, {func_BB34_b14, 0x01, +1, +2},
        {func_BB34_b14, 0x08, -2, -2}, {func_BB41_b14, 0x09, -2, -2}, {func_BB44_b14, 0x09, 0, -2},
        {func_BB44_b14, 0x01, 0, +2},  {func_BB4E_b14, 0x08, 0, +2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        TurretRig rig;
        rig.place(kSlot, kMover, 0x0100, 0x80);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        set(obj_xspeed_sub, 0x80);
        set(obj_yspeed, 2);
        set(obj_yspeed_sub, 0);
        ASSERT_TRUE(rig.call(kSlot, c.entry));
        int x = at(obj_x_screen) << 8 | at(obj_x);
        EXPECT_EQ(x - 0x100, c.dx);
        EXPECT_EQ(at(obj_y) - 0x80, c.dy);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
