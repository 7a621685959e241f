// Tinted shooter of bank 29: the palette tint of its set-up frame, the weapon-hit test made
// 16 px above it, the defeat that makes it type $63 with its animation kept, and the shots
// after each random wait (a wait of 0 lasting 256 frames, a full set of slots costing a shot).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Replaces the engine's weapon-hit entry with a routine that records what it is shown and returns
// the outcome a test has chosen, so the shooter's reaction can be checked alone. The choice and
// the record share the global g_hit. Building a ShooterRig resets it, so a test has to set wound
// or defeat after that, and the ScopedRoutine has to stay in scope while the shooter runs. Each
// frame makes the hit test first and then counts obj_work_a down to the next shot, unless the hit
// was a defeat.
void func_A7CB_b14();
void func_A910_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
// Type $46 is also the type of the shots, which is why the shot tests look for kIdle.
constexpr uint8_t kType = 0x4A, kIdle = 0x46;
// Three different values, none equal to the $0F fill, so a swapped or missing colour shows.
constexpr uint8_t kTint[3] = {0x16, 0x27, 0x38};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// What the engine's weapon-hit entry saw, and what it does.
struct HitTest {
    int calls = 0;
    // hit_attr starts at $EE so that the 0 expected later can only come from a recorded call.
    uint8_t y = 0, hit_attr = 0xEE;
    bool wound = false, defeat = false;
};
HitTest g_hit;
// Takes the object's slot from X, as the shooter passes it, and ends with rts() like the emulated
// routine it replaces.
void hit_test_stand_in() {
    uint8_t x = g_cpu.X;
    ++g_hit.calls;
    g_hit.y = g_ram[obj_y + x];
    g_hit.hit_attr = g_ram[obj_hit_attr + x];
    // 2 differs from the starting 4 but is not zero, so the shooter has to carry on as alive.
    if (g_hit.wound) g_ram[obj_hp + x] = 2;
    if (g_hit.defeat) {  // as the engine's defeat leaves it
        g_ram[obj_hp + x] = 0;
        g_ram[obj_anim + x] = 0x71;
        g_ram[obj_anim_frame + x] = 0;
        g_ram[obj_hit_attr + x] = 0;
        g_ram[obj_type + x] = 0x00;
    }
    // Carry clear reports a hit, carry set reports none; the hit points then tell a wound from a
    // defeat.
    g_cpu.C = g_hit.wound || g_hit.defeat ? 0 : 1;
    rts();
}

// The shooter's tables: tint colours at $A8BD, shot offsets +$20 right / -$18 left at
// $A93B, and one random wait for all four draws at $A83B. Shots (type $46) run the bare RTS
// at $A82D.
CartridgeBuilder shooter_cart(uint8_t wait) {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA7CB}, {kIdle, 0xA82D}, {0x63, 0xA82D}});
    c.put(29, 0xA8BD, {kTint[0], kTint[1], kTint[2]});
    c.put(29, 0xA93B, {0x20, 0x00, 0xE8, 0xFF});
    // All four entries hold the same wait, so the random draw cannot change the result.
    c.put(29, 0xA83B, {wait, wait, wait, wait});
    return c;
}

struct ShooterRig : Rig {
    ShooterRig(uint8_t wait = 0x40) : Rig(shooter_cart(wait)) {
        g_hit = HitTest{};
        player(0x0010, 0x30);
        place(kSlot, kType, 0x00F0, 0x90);
        set(obj_anim, 0x5C);
        set(obj_hp, 4);
        for (int i = 0; i < 0x20; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x0F;
    }
    // Leaves out the shooter's own slot and counts only slots with flags of exactly $80, as a new
    // shot has.
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += s != kSlot && at(obj_flags, s) == 0x80 && at(obj_type, s) == kIdle;
        return n;
    }
};

TEST(TintedShooter, SetUpTintsBothCopiesOfBackgroundPaletteThree) {
    ShooterRig rig;
    ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
    ASSERT_TRUE(rig.pass());
    // Only $0D-$0F are tinted; the first colour of the palette, at $0C, has to keep its $0F.
    for (int i = 0; i < 0x20; ++i) {
        uint8_t want = i >= 0x0D && i <= 0x0F ? kTint[i - 0x0D] : 0x0F;
        EXPECT_EQ(g_ram[palette_buffer + i], want) << i;
        EXPECT_EQ(g_ram[palette_base + i], want) << i;
    }
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 0x3F) << "the wait drawn, and its first frame counted";

    g_ram[palette_upload_flag] = 0;
    // Undoes one tint colour by hand: a tint repeated on a later frame would put it back and fail
    // the check below.
    g_ram[palette_buffer + 0x0D] = 0x0F;
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(g_ram[palette_upload_flag], 0x00) << "the tint is made once";
    EXPECT_EQ(g_ram[palette_buffer + 0x0D], 0x0F);
    EXPECT_EQ(at(obj_work_a), 0x3C);
    EXPECT_EQ(rig.misses(), 0u);
}

// The shooter changes its y and hit attribute just for the hit test and puts both back afterwards.
// From y $90 the test sees $80; from $08 it sees $F8, as the subtraction wraps in the byte and
// leaves obj_y_screen at 0. Flags of $81 skip the set-up frame, so the only change to the timer is
// the one count.
TEST(TintedShooter, TheHitTestSeesItSixteenPixelsHigherAndHarmless) {
    struct Case {
        bool wound;
        uint8_t y;
    } cases[] = {{false, 0x90}, {true, 0x90}, {false, 0x08}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wound << " y " << int(c.y));
        ShooterRig rig;
        ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
        g_hit.wound = c.wound;
        set(obj_flags, 0x81);
        set(obj_work_a, 9);
        set(obj_y, c.y);
        set(obj_hit_attr, 0x98);
        ASSERT_TRUE(rig.call(kSlot, func_A7CB_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_hit.calls, 1);
        EXPECT_EQ(g_hit.y, static_cast<uint8_t>(c.y - 0x10));
        EXPECT_EQ(g_hit.hit_attr, 0x00);
        EXPECT_EQ(at(obj_y), c.y);
        EXPECT_EQ(at(obj_y_screen), 0);
        EXPECT_EQ(at(obj_hit_attr), 0x98);
        EXPECT_EQ(at(obj_hp), c.wound ? 2 : 4);
        EXPECT_EQ(at(obj_work_a), 8) << "a hit that leaves hit points goes on counting";
        EXPECT_EQ(at(obj_type), kType);
    }
}

// The replacement routine leaves type 0 and animation $71, so the $63 and $5C expected here have
// to be written by the shooter afterwards. The timer staying at 1 shows that a defeat leaves
// before the countdown, and y is back at $90 even on this path.
TEST(TintedShooter, DefeatMakesTypeSixtyThreeWithItsAnimationKept) {
    ShooterRig rig;
    ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
    g_hit.defeat = true;
    set(obj_flags, 0x81);
    set(obj_work_a, 1);  // a shot would be due
    set(obj_work_b, 0x11);
    set(obj_work_c, 0x22);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.call(kSlot, func_A7CB_b14));
    EXPECT_EQ(at(obj_type), 0x63);
    EXPECT_EQ(at(obj_anim), 0x5C);
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_work_a), 1);
    EXPECT_EQ(at(obj_hit_attr), 0x00);
    EXPECT_EQ(at(obj_y), 0x90);
    EXPECT_EQ(at(obj_flags), 0x81) << "the slot stays in use";
    EXPECT_EQ(rig.shots(), 0);
}

// The set-up frame both draws the wait and counts it once, so a wait of 1 shoots on that very
// frame. A wait of 0 is decremented to 255 before it is tested, which gives 256 frames.
TEST(TintedShooter, ShootsAfterEachRandomWait) {
    struct Case {
        uint8_t wait;
        int frames;  // frames up to and including the first shot, the set-up frame counted
    } cases[] = {{1, 1}, {5, 5}, {0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        ShooterRig rig(c.wait);
        ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
        // The second round starts from the wait drawn at the first shot and has to last just as
        // long.
        for (int round = 0; round < 2; ++round) {
            for (int frame = 1; frame < c.frames; ++frame) {
                ASSERT_TRUE(rig.pass());
                ASSERT_EQ(rig.shots(), 0) << "round " << round << " frame " << frame;
            }
            ASSERT_TRUE(rig.pass());
            ASSERT_EQ(rig.shots(), 1) << "round " << round;
            for (int s = 16; s < 32; ++s)
                if (s != kSlot) set(obj_flags, 0, s);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// From x $00F0 the offset +$20 carries into the screen byte and gives $0110, while -$18 gives
// $00D8. The shot's y is $90 + $1C = $AC, and its sprite flags are the shooter's $C0 with bit $10
// added.
TEST(TintedShooter, TheShotStartsAheadAndBelowOnEitherSide) {
    struct Case {
        uint8_t dir;
        uint16_t want_x;
    } cases[] = {{1, 0x0110}, {2, 0x00D8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        ShooterRig rig(1);
        ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
        set(obj_dir, c.dir);
        set(obj_sprite_flags, 0xC0);
        // Set to 1 beforehand, so the 0 expected below has to be written by the launch.
        g_ram[obj_y_screen + 31] = 1;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0x46);
        EXPECT_EQ(at(obj_anim, 31), 0x93);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
        EXPECT_EQ(at(obj_hp, 31), 1);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_xspeed, 31), 2);
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0x80);
        EXPECT_EQ(at(obj_x, 31), c.want_x & 0xFF);
        EXPECT_EQ(at(obj_x_screen, 31), c.want_x >> 8);
        EXPECT_EQ(at(obj_y, 31), 0xAC);
        EXPECT_EQ(at(obj_y_screen, 31), 0);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);
        EXPECT_EQ(at(obj_work_a), 1) << "a new wait";
    }
}

// The timer has to be redrawn as 3 even though nothing was launched; the shot is not tried again
// on the next frame.
TEST(TintedShooter, WithEverySlotInUseTheShotIsSkippedAndANewWaitStarts) {
    ShooterRig rig(3);
    ScopedRoutine hit(0x8003, 14, hit_test_stand_in, "hit_test_stand_in");
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, 0x63, 0x0020, 0x20);
    set(obj_flags, 0x81);
    set(obj_work_a, 1);
    ASSERT_TRUE(rig.call(kSlot, func_A7CB_b14));
    EXPECT_EQ(at(obj_work_a), 3);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), 0x63) << s;
        }
    }
}

// Registers are loaded by hand and the entry is called with jsr, because rig.call would load A and
// Y itself. X still names the shooter, from whose y of $90 the shot's $AC is worked out.
TEST(TintedShooter, EntryAtTheShotsXStoreTakesTheSlotInYAndTheXInA) {
    ShooterRig rig;
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kSlot;
    g_cpu.Y = 27;
    g_cpu.A = 0x5D;
    ASSERT_TRUE(jsr(0x8074, func_A910_b14));
    // The stack pointer has to be back where it began, so entering midway leaves nothing pushed.
    EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop);
    EXPECT_EQ(at(obj_x, 27), 0x5D);
    EXPECT_EQ(at(obj_y, 27), 0xAC);
    EXPECT_EQ(at(obj_type, 27), 0x46);
    EXPECT_EQ(at(obj_flags, 27), 0x80);
}

}  // namespace
