// Timed shooter of bank 28: one type-$18 shot every 241 frames in the facing direction,
// then a turn toward the player, run through the object engine.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Drives one shooter object through a synthetic cartridge and reads the results back from the
// object arrays in g_ram, which are indexed by slot. Each test builds a Rig, then calls setup to
// place the player and the shooter, and only after that overwrites single bytes. Whole frames go
// through pass or frames, while the slot search and the inner entry are called directly with
// registers in g_cpu.
void func_9096_b14();
void func_90A9_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kShooter = 20;
constexpr uint8_t kType = 0x30, kIdle = 0x31;

CartridgeBuilder cart() { return behaviour_rig::cart({{kType, 0x9096}, {kIdle, 0x9C55}}); }

constexpr behaviour_rig::SlotReader<> at;

void setup(Rig& rig) {
    rig.player(0x0180, 0x60);
    rig.place(kShooter, kType, 0x0140, 0x90);
    g_ram[obj_x_sub + kShooter] = 0x33;
    g_ram[obj_dir + kShooter] = 2;  // facing left although the player is to the right
    // Bit $40 is clear, matching the left facing; the shot must come out with $90 while this byte
    // stays $81.
    g_ram[obj_sprite_flags + kShooter] = 0x81;
}

TEST(TimedShooter, FirstFrameShootsTheWayItFacesThenTurns) {
    Rig rig(cart());
    setup(rig);
    // Seeded so that a written byte differs from an untouched one: the spawn must zero
    // obj_y_screen yet leave $44 in obj_work_a.
    g_ram[obj_y_screen + 31] = 3;  // the previous occupant's values
    g_ram[obj_work_a + 31] = 0x44;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), 0x18);
    EXPECT_EQ(at(obj_dir, 31), 2);
    EXPECT_EQ(at(obj_x, 31), 0x40);
    EXPECT_EQ(at(obj_x_screen, 31), 0x01);
    EXPECT_EQ(at(obj_y, 31), 0x90);
    EXPECT_EQ(at(obj_y_screen, 31), 0);
    EXPECT_EQ(at(obj_hp, 31), 1);
    EXPECT_EQ(at(obj_anim, 31), 0x4E);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
    EXPECT_EQ(at(obj_xspeed, 31), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub, 31), 0x80);
    EXPECT_EQ(at(obj_work_a, 31), 0x44) << "work bytes are not set";
    EXPECT_EQ(at(obj_sprite_flags, 31), 0x90) << "facing bit from the shooter (clear)";
    EXPECT_EQ(at(obj_work_a, kShooter), 0xF0);
    EXPECT_EQ(at(obj_dir, kShooter), 1) << "turned toward the player for the next shot";
    EXPECT_EQ(at(obj_sprite_flags, kShooter), 0x81) << "the sprite is not turned";
    EXPECT_EQ(at(obj_flags, 30), 0x00);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(TimedShooter, ShootsEvery241Frames) {
    Rig rig(cart());
    setup(rig);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags, 31), 0x80);
    // Frees the slot by hand so the next shot lands in 31 again; otherwise it would take slot 30
    // and the checks below would see the old shot.
    g_ram[obj_flags + 31] = 0;
    // The wait starts at $F0 = 240, so these passes bring it to 0 without a shot and the one after
    // them fires: 241 frames from shot to shot.
    for (int frame = 1; frame <= 240; ++frame) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_flags, 31), 0x00) << "frame " << frame;
    }
    EXPECT_EQ(at(obj_work_a, kShooter), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_dir, 31), 1) << "the second shot goes toward the player";
}

TEST(TimedShooter, TakesTheHighestFreeSlotOrSkipsTheShot) {
    // -1 matches no slot, so that round fills all the others and no occupant may be overwritten.
    for (int free_slot : {29, -1}) {
        Rig rig(cart());
        setup(rig);
        for (int s = 16; s < 32; ++s)
            if (s != kShooter && s != free_slot) rig.place(s, kIdle, 0x0010, 0x10);
        ASSERT_TRUE(rig.call(kShooter, func_9096_b14));
        EXPECT_EQ(g_cpu.X, kShooter);
        for (int s = 16; s < 32; ++s) {
            if (s == kShooter) continue;
            EXPECT_EQ(at(obj_type, s), s == free_slot ? 0x18 : kIdle) << s;
        }
        // the wait starts all the same: no shot is made up for later
        EXPECT_EQ(at(obj_work_a, kShooter), 0xF0);
        EXPECT_EQ(at(obj_dir, kShooter), 1);
    }
}

TEST(TimedShooter, CountsDownWithoutShooting) {
    Rig rig(cart());
    setup(rig);
    // Two frames count 2, 1, 0; reaching 0 does not fire yet.
    g_ram[obj_work_a + kShooter] = 2;
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_work_a, kShooter), 0);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(at(obj_dir, kShooter), 2) << "no turn while counting";
}

TEST(TimedShooter, EntryAtTheXStoreTakesTheSlotInYAndTheXInA) {
    Rig rig(cart());
    setup(rig);
    g_cpu.S = behaviour_rig::kStackTop;
    // Slot 25 and $77 differ from what the full routine would use (slot 31, x $40), which shows
    // that both come from the registers; the screen byte still comes from the shooter.
    g_cpu.X = kShooter;
    g_cpu.Y = 25;
    g_cpu.A = 0x77;
    ASSERT_TRUE(jsr(0x8074, func_90A9_b14));
    EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop);
    EXPECT_EQ(at(obj_x, 25), 0x77);
    EXPECT_EQ(at(obj_x_screen, 25), 0x01);
    EXPECT_EQ(at(obj_type, 25), 0x18);
    EXPECT_EQ(at(obj_flags, 25), 0x80);
    EXPECT_EQ(at(obj_work_a, kShooter), 0xF0);
}

}  // namespace
