// Child spawn routines of bank 18, called at their run addresses with bank 18 at $A000 and
// bank 28 at $8000: each child's fields from its tables, the x offsets by direction (8-bit
// without a screen carry, or 16-bit for the pair), the loop counts, and a full object table
// that ends the routine with the children already made.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

// Checks routines that make child objects by running each one from a parent in slot 5 and reading
// the children's fields back. Each group builds a cartridge with just the tables its routine
// reads, places the parent, sets any scratch counters and enters at the routine's address.
// Children go into the highest free slot from 31 down to 16, so the slot number tells the order in
// which they were made. A search that finds nothing leaves Y at 15. Objects, counters and
// registers are global, so each case builds its own rig first.
constexpr int kParent = 5;

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

// Bank 18 mapped at $A000 as the object engine maps it for types $E0-$FF.
struct B18Rig : Rig {
    // The player is placed at x $0180 and the parent at $0150 on the same y, so the player is to
    // the right and level unless a test moves the parent.
    explicit B18Rig(const CartridgeBuilder& c) : Rig(c) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        player(0x0180, 0x70);
        place(kParent, 0xE8, 0x0150, 0x70);
        set(obj_sprite_flags, 0xC0, kParent);
    }
    // The parent's entry into the routine at run address `addr` (X = the parent).
    bool run(uint16_t addr) { return call_addr(kParent, addr) && g_cpu.X == kParent; }
    // Fills slots 16-31 except those listed.
    void fill_except(std::initializer_list<int> free_slots) {
        // A slot listed as free loses just its obj_flags and keeps type $60 and its position.
        // Tests can thus tell an untouched slot from a used one by obj_type.
        for (int s = 16; s < 32; ++s) place(s, 0x60, 0x0020, 0x20);
        for (int s : free_slots) set(obj_flags, 0, s);
    }
};

// The cast keeps the low 8 bits, so the tables can be written as plain ints without narrowing
// errors.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// ---- aimed shot $BEB8 ------------------------------------------------------------------

CartridgeBuilder shot_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    c.put(18, 0xBF15, bytes({0xF0, 0x10}));  // shot_x_offset_table: left, right
    return c;
}

TEST(B18AimedShot, ChildTakesTheOffsetOfDirectionBitZeroWithoutAScreenCarry) {
    struct Case {
        uint8_t dir;
        uint16_t x;
        // Direction 3 has both bits set and still goes right, which shows that bit 0 alone picks
        // the offset.
        uint8_t child_x;
    } cases[] = {
        {0x01, 0x0150, 0x60}, {0x02, 0x0150, 0x40}, {0x03, 0x0150, 0x60},
        {0x01, 0x01F8, 0x08},  // past $FF: wraps in the same screen
        {0x02, 0x0108, 0xF8},  // below 0: wraps too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " x " << c.x);
        B18Rig rig(shot_cart());
        rig.place(kParent, 0xE8, c.x, 0x70);
        set(obj_sprite_flags, 0xC0, kParent);
        set(obj_dir, c.dir, kParent);
        ASSERT_TRUE(rig.run(0xBEB8));
        EXPECT_EQ(g_cpu.Y, 31);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0x8F);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x8B);
        EXPECT_EQ(at(obj_anim, 31), 0x73);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);
        EXPECT_EQ(at(obj_hp, 31), 0);
        EXPECT_EQ(at(obj_x, 31), c.child_x);
        // The screen byte stays 1 even where the low byte wraps: $F8 + $10 gives $08, and $08 +
        // $F0 gives $F8, both left on screen 1.
        EXPECT_EQ(at(obj_x_screen, 31), 0x01);
        EXPECT_EQ(at(obj_y, 31), 0x70);
        EXPECT_EQ(at(obj_dir, 31), g_ram[tmp_0c]) << "the aim's direction bits";
        EXPECT_EQ(at(obj_dir, kParent), c.dir) << "the parent keeps its direction";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B18AimedShot, AimedAtThePlayerAtFourAndAQuarterPixels) {
    B18Rig rig(shot_cart());
    set(obj_dir, 0x02, kParent);  // shot starts at x $0140, the player is at $0180, level
    ASSERT_TRUE(rig.run(0xBEB8));
    // The speed is a whole byte and a fraction in 256ths, so $04 and $19 make 4 + 25/256, about
    // 4.1 pixels a frame. All of it is horizontal, because shot and player share y $70.
    EXPECT_EQ(at(obj_xspeed, 31), 0x04);
    EXPECT_EQ(at(obj_xspeed_sub, 31), 0x19);
    EXPECT_EQ(at(obj_yspeed, 31), 0x00);
    EXPECT_EQ(at(obj_yspeed_sub, 31), 0x00);
    EXPECT_EQ(at(obj_dir, 31) & 0x03, 0x01) << "toward the player, to the right";
}

TEST(B18AimedShot, NoFreeSlotMakesNoShot) {
    B18Rig rig(shot_cart());
    rig.fill_except({});
    ASSERT_TRUE(rig.run(0xBEB8));
    // The search counts down from 31 and stops one below the last child slot. Carry set is the
    // sign of failure that goes with it.
    EXPECT_EQ(g_cpu.Y, 15);
    EXPECT_EQ(g_cpu.C, 1);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_type, s), 0x60) << s;
}

// ---- debris burst $AC4F ----------------------------------------------------------------

CartridgeBuilder debris_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // The offsets are added as bytes, so $F8 moves 8 pixels left and, in the next table, $F0 moves
    // 16 up.
    c.put(18, 0xADDA, bytes({0x00, 0xF8, 0x30}));  // debris_x_offset_table
    c.put(18, 0xADDD, bytes({0x10, 0x00, 0xF0}));  // debris_y_offset_table
    return c;
}

TEST(B18DebrisBurst, ThreeHarmlessPiecesAtTheOffsetsOfEntriesTwoOneZero) {
    B18Rig rig(debris_cart());
    // This position makes two sums wrap: x $E0 + $30 gives $10 and y $08 + $F0 gives $F8. The
    // screen byte stays 2 for all three pieces.
    rig.place(kParent, 0xE8, 0x02E0, 0x08);
    set(obj_work_a, 0x55, 31);
    ASSERT_TRUE(rig.run(0xAC4F));
    const uint8_t xs[3] = {0xE0, 0xD8, 0x10};  // entry 0, 1, 2 (entry 2 wraps in the screen)
    const uint8_t ys[3] = {0x18, 0x08, 0xF8};
    for (int i = 0; i < 3; ++i) {
        // Entries 0, 1 and 2 land in slots 29, 30 and 31, since the loop counts down while the
        // search also starts from the top.
        int slot = 31 - (2 - i);  // entry 2 first, in slot 31
        SCOPED_TRACE(slot);
        EXPECT_EQ(at(obj_flags, slot), 0x80);
        EXPECT_EQ(at(obj_type, slot), 0x19);
        EXPECT_EQ(at(obj_anim, slot), 0x59);
        EXPECT_EQ(at(obj_hit_attr, slot), 0x00);
        EXPECT_EQ(at(obj_work_a, slot), 0x00);
        EXPECT_EQ(at(obj_x_screen, slot), 0x02);
        EXPECT_EQ(at(obj_x, slot), xs[i]);
        EXPECT_EQ(at(obj_y, slot), ys[i]);
    }
    EXPECT_EQ(at(obj_flags, 28), 0x00);
    EXPECT_EQ(g_cpu.Y, 29);
    // The counter runs 2, 1, 0 and ends at $FF, so entry 0 is still used before the loop stops.
    EXPECT_EQ(g_ram[tmp_01], 0xFF);
}

TEST(B18DebrisBurst, KeepsThePiecesMadeWhenTheSlotsRunOut) {
    B18Rig rig(debris_cart());
    // One free slot is enough for entry 2. The search for entry 1 then fails with the counter
    // still at 1, and the piece in slot 20 stays.
    rig.fill_except({20});
    ASSERT_TRUE(rig.run(0xAC4F));
    EXPECT_EQ(g_cpu.Y, 15);
    EXPECT_EQ(at(obj_type, 20), 0x19);
    EXPECT_EQ(at(obj_x, 20), static_cast<uint8_t>(0x50 + 0x30)) << "entry 2 only";
    EXPECT_EQ(g_ram[tmp_01], 1) << "stopped before entry 1";
}

// ---- pair launcher $AF76 ---------------------------------------------------------------

CartridgeBuilder pair_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // Each offset is a 16-bit word with its low byte first: $0010, then $FFF0, which is -16. The
    // high byte is what carries into or borrows from the screen byte.
    c.put(18, 0xAFCE, bytes({0x10, 0x00, 0xF0, 0xFF}));  // +$0010 (bit 1 clear), -$0010
    return c;
}

TEST(B18PairLauncher, ChildrenAlternateDirectionAndTheParentEndsAsItWas) {
    struct Case {
        uint16_t x;
        // From $01F8 the right child crosses to $0208, and from $0108 the left child crosses to
        // $00F8. A byte-wide sum would leave both on screen 1.
        uint16_t first_x, second_x;  // 16-bit: the screen byte takes the carry
    } cases[] = {{0x0150, 0x0160, 0x0140}, {0x01F8, 0x0208, 0x01E8}, {0x0108, 0x0118, 0x00F8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        B18Rig rig(pair_cart());
        rig.place(kParent, 0xE8, c.x, 0x44);
        set(obj_dir, 0x01, kParent);
        g_ram[tmp_01] = 2;
        ASSERT_TRUE(rig.run(0xAF76));
        // Each child copies the parent's direction before the parent is reversed. Two children
        // take it from 1 to 2 and back to 1, so an even count leaves it unchanged.
        EXPECT_EQ(at(obj_dir, kParent), 0x01) << "reversed twice";
        EXPECT_EQ(at(obj_dir, 31), 0x01);
        EXPECT_EQ(at(obj_dir, 30), 0x02);
        EXPECT_EQ(at(obj_x_screen, 31) << 8 | at(obj_x, 31), c.first_x);
        EXPECT_EQ(at(obj_x_screen, 30) << 8 | at(obj_x, 30), c.second_x);
        for (int s : {31, 30}) {
            EXPECT_EQ(at(obj_flags, s), 0x80);
            EXPECT_EQ(at(obj_type, s), 0x51);
            EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
            EXPECT_EQ(at(obj_hp, s), 0x00);
            EXPECT_EQ(at(obj_anim, s), 0x58);
            EXPECT_EQ(at(obj_y, s), 0x44);
            // $01 and $80 together are 1.5 pixels a frame, the same for both children.
            EXPECT_EQ(at(obj_xspeed, s), 0x01);
            EXPECT_EQ(at(obj_xspeed_sub, s), 0x80);
        }
        EXPECT_EQ(at(obj_flags, 29), 0x00);
    }
}

TEST(B18PairLauncher, ACountOfZeroRunsUntilTheSlotsRunOut) {
    B18Rig rig(pair_cart());
    rig.fill_except({31, 25, 17});
    set(obj_dir, 0x02, kParent);
    // The count is lowered before it is tested, so 0 becomes $FF and the loop goes on. With three
    // free slots it reaches $FD, and the failed search is what ends the routine.
    g_ram[tmp_01] = 0;
    ASSERT_TRUE(rig.run(0xAF76));
    EXPECT_EQ(g_cpu.Y, 15);
    EXPECT_EQ(at(obj_dir, 31), 0x02);
    EXPECT_EQ(at(obj_dir, 25), 0x01);
    EXPECT_EQ(at(obj_dir, 17), 0x02);
    // An odd number of children leaves the parent facing the other way: 2, 1, 2, then 1.
    EXPECT_EQ(at(obj_dir, kParent), 0x01) << "reversed three times";
    EXPECT_EQ(g_ram[tmp_01], 0xFD);
}

// ---- chase set-up tail $B000 -----------------------------------------------------------

CartridgeBuilder chase_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // The limits shrink as the index grows, so entry 3 must be tried first. Trying entry 1 first
    // would catch every distance below $80.
    c.put(18, 0xB02F, bytes({0x00, 0x80, 0x40, 0x20}));  // limits: entry 0 never compared
    c.put(18, 0xB033, bytes({0x10, 0x11, 0x12, 0x13}));
    c.put(18, 0xB037, bytes({0x00, 0x01, 0x02, 0x03}));
    return c;
}

TEST(B18ChaseTail, SpeedByTheFirstOfEntriesThreeTwoOneWhoseLimitExceedsTheDistance) {
    struct Case {
        uint8_t distance;
        // The cases sit on both sides of each limit: $1F is below $20 and takes entry 3, while $20
        // is not and falls to entry 2. From $80 on no limit is greater, which leaves entry 0.
        int entry;
    } cases[] = {{0x00, 3}, {0x1F, 3}, {0x20, 2}, {0x3F, 2}, {0x40, 1}, {0x7F, 1}, {0x80, 0}, {0xFF, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.distance));
        B18Rig rig(chase_cart());
        // The parent stands left of the player by exactly the distance under test. For $FF that is
        // x $0081, so the distance must be right across a screen border too.
        rig.place(kParent, 0xE8, static_cast<uint16_t>(0x0180 - c.distance), 0x70);
        set(obj_y_screen, 0x01, kParent);
        set(obj_dir, 0x06, kParent);
        set(obj_y_screen, 0x00, 20);
        // The tail is entered in the middle of a routine, so the registers are part of its input:
        // X is the parent, Y the child, A the y to lower by $10, and carry set means no borrow.
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kParent;
        g_cpu.Y = 20;
        g_cpu.A = 0x50;
        g_cpu.C = 1;
        ASSERT_TRUE(jsr_addr(0x8074, 0xB000));
        EXPECT_EQ(g_cpu.X, kParent);
        EXPECT_EQ(g_cpu.Y, 20);
        EXPECT_EQ(at(obj_y, 20), 0x40);
        EXPECT_EQ(at(obj_y_screen, 20), 0x01);
        EXPECT_EQ(at(obj_dir, 20), 0x06);
        EXPECT_EQ(at(obj_xspeed_sub, 20), 0x10 + c.entry);
        EXPECT_EQ(at(obj_xspeed, 20), c.entry);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// On the 6502 a clear carry takes one more off in a subtraction. $05 - $10 - 1 is -12, stored as
// $F4, and the screen byte plays no part in this check.
TEST(B18ChaseTail, TheSubtractionTakesTheCallersBorrow) {
    B18Rig rig(chase_cart());
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kParent;
    g_cpu.Y = 20;
    g_cpu.A = 0x05;
    g_cpu.C = 0;
    ASSERT_TRUE(jsr_addr(0x8074, 0xB000));
    EXPECT_EQ(at(obj_y, 20), 0xF4) << "$05 - $10 - 1";
}

// ---- spray burst $B2AB -----------------------------------------------------------------

CartridgeBuilder spray_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // These y values are final positions and not offsets, so the parent's y of $70 does not appear
    // in the results. The x values are added to the parent's x.
    c.put(18, 0xB37A, bytes({0x10, 0x20, 0x30, 0x40}));  // spray_y_table
    c.put(18, 0xB37E, bytes({0xF0, 0xF8, 0x08, 0xC0}));  // spray_x_offset_table
    c.put(18, 0xB382, bytes({0x02, 0x02, 0x01, 0x01}));  // spray_dir_table
    c.put(18, 0xB386, bytes({0x02, 0x01, 0x01, 0x03}));  // spray_xspeed_table
    return c;
}

TEST(B18SprayBurst, FourPiecesFromEntriesThreeDownToZero) {
    B18Rig rig(spray_cart());
    rig.place(kParent, 0xE8, 0x0350, 0x70);
    ASSERT_TRUE(rig.run(0xB2AB));
    const uint8_t ys[4] = {0x10, 0x20, 0x30, 0x40};
    // The sums from parent x $50 are $50 + $F0 = $40, $50 + $F8 = $48, $50 + $08 = $58 and $50 +
    // $C0 = $10, each kept to a byte.
    const uint8_t xs[4] = {0x40, 0x48, 0x58, 0x10};  // entry 3 wraps in the screen
    const uint8_t dirs[4] = {0x02, 0x02, 0x01, 0x01};
    const uint8_t speeds[4] = {0x02, 0x01, 0x01, 0x03};
    for (int i = 0; i < 4; ++i) {
        // The loop goes from entry 3 to 0 while slots are taken from 31 down, so entry and slot
        // fall together and slot 28 + i holds entry i.
        int slot = 28 + i;  // entry 3 in slot 31
        SCOPED_TRACE(slot);
        EXPECT_EQ(at(obj_flags, slot), 0x80);
        EXPECT_EQ(at(obj_type, slot), 0xFA);
        EXPECT_EQ(at(obj_anim, slot), 0x78);
        EXPECT_EQ(at(obj_hit_attr, slot), 0x00);
        EXPECT_EQ(at(obj_x_screen, slot), 0x03);
        EXPECT_EQ(at(obj_xspeed_sub, slot), 0x03) << "the parent's screen byte";
        EXPECT_EQ(at(obj_yspeed, slot), 0x03);
        EXPECT_EQ(at(obj_yspeed_sub, slot), 0x44);
        EXPECT_EQ(at(obj_y, slot), ys[i]);
        EXPECT_EQ(at(obj_x, slot), xs[i]);
        EXPECT_EQ(at(obj_dir, slot), dirs[i]);
        EXPECT_EQ(at(obj_xspeed, slot), speeds[i]);
    }
    EXPECT_EQ(at(obj_flags, 27), 0x00);
    EXPECT_EQ(g_cpu.Y, 28);
}

TEST(B18SprayBurst, AFullTableEndsAtTheSharedReturn) {
    B18Rig rig(spray_cart());
    // With two free slots the higher one, 22, gets entry 3 and slot 18 gets entry 2. The third
    // search fails before entry 1 is used.
    rig.fill_except({22, 18});
    ASSERT_TRUE(rig.run(0xB2AB));
    EXPECT_EQ(g_cpu.Y, 15);
    EXPECT_EQ(at(obj_y, 22), 0x40);
    EXPECT_EQ(at(obj_y, 18), 0x30);
    EXPECT_EQ(g_ram[tmp_00], 1) << "entries 3 and 2 made, stopped at entry 1";
    EXPECT_EQ(rig.misses(), 0u);
}

// ---- climber child $B9EC ---------------------------------------------------------------

TEST(B18ClimberChild, CopiesThePositionAndFacesLeftUnlessMovingRight) {
    // Values 1 and 5 have bit 0 set and 2 and 8 do not. Value 8 has neither horizontal bit and
    // shows that the left-facing form is the default.
    for (uint8_t dir : {0x01, 0x02, 0x05, 0x08}) {
        SCOPED_TRACE(int(dir));
        B18Rig rig(behaviour_rig::cart());
        rig.place(kParent, 0xE8, 0x0234, 0x56);
        set(obj_sprite_flags, 0xC0, kParent);
        set(obj_dir, dir, kParent);
        ASSERT_TRUE(rig.run(0xB9EC));
        EXPECT_EQ(g_cpu.Y, 31);
        EXPECT_EQ(g_ram[tmp_00], 31);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0xF2);
        EXPECT_EQ(at(obj_hit_attr, 31), 0xCA);
        EXPECT_EQ(at(obj_hp, 31), 0x01);
        EXPECT_EQ(at(obj_anim, 31), 0x66);
        EXPECT_EQ(at(obj_dir, 31), dir);
        EXPECT_EQ(at(obj_x, 31), 0x34);
        EXPECT_EQ(at(obj_x_screen, 31), 0x02);
        EXPECT_EQ(at(obj_y, 31), 0x56);
        // The parent's obj_sprite_flags is $C0 in every case, so bit 6 of the child must come from
        // the direction and not from a copy of the parent.
        EXPECT_EQ(at(obj_sprite_flags, 31), dir & 1 ? 0xD0 : 0x90);
    }
}

TEST(B18ClimberChild, NoFreeSlotNoChild) {
    B18Rig rig(behaviour_rig::cart());
    rig.fill_except({});
    ASSERT_TRUE(rig.run(0xB9EC));
    EXPECT_EQ(g_cpu.Y, 15);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_type, s), 0x60) << s;
}

// ---- clone spawner $BDE2 ---------------------------------------------------------------

CartridgeBuilder clone_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    std::vector<uint8_t> ys, dirs;
    for (int i = 0; i < 16; ++i) {
        // The y values step by 8 from $20 to $98 and the directions alternate, so each index gives
        // a different pair and a clone made from a wrong entry is noticed.
        ys.push_back(static_cast<uint8_t>(0x20 + 8 * i));
        dirs.push_back(i & 1 ? 0x02 : 0x01);
    }
    c.put(18, 0xBE4C, ys);    // clone_y_table
    c.put(18, 0xBE5C, dirs);  // clone_dir_table
    return c;
}

// The index picks y and direction, and the other fields are the same for every clone. The x is
// $0180 although the parent stands at $0150, so it is not the parent's position.
void expect_clone(int slot, int index) {
    SCOPED_TRACE(testing::Message() << "clone slot " << slot << " index " << index);
    EXPECT_EQ(at(obj_flags, slot), 0x81);
    EXPECT_EQ(at(obj_type, slot), 0xF5);
    EXPECT_EQ(at(obj_hp, slot), 0xF5);
    EXPECT_EQ(at(obj_spawn_id, slot), 0xF5);
    EXPECT_EQ(at(obj_hit_attr, slot), 0x81);
    EXPECT_EQ(at(obj_sprite_flags, slot), 0x94);
    EXPECT_EQ(at(obj_anim, slot), 0x13);
    EXPECT_EQ(at(obj_x, slot), 0x80);
    EXPECT_EQ(at(obj_x_screen, slot), 0x01);
    EXPECT_EQ(at(obj_y, slot), 0x20 + 8 * index);
    EXPECT_EQ(at(obj_dir, slot), index & 1 ? 0x02 : 0x01);
    EXPECT_EQ(at(obj_xspeed, slot), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub, slot), 0x00);
    EXPECT_EQ(at(obj_work_a, slot), 0x3C);
    EXPECT_EQ(at(obj_work_b, slot), 0x36);
    EXPECT_EQ(at(obj_work_c, slot), 0x00);
    EXPECT_EQ(at(obj_work_d, slot), 0x00);
}

TEST(B18CloneSpawner, MakesClonesUntilTheCountReachesTwoTestingAfterEachClone) {
    struct Case {
        uint8_t made;
        int clones;
    } cases[] = {{0, 2}, {1, 1}, {2, 1}, {0x80, 1}};
    // The test comes after the count goes up, so a count that is already 2 still makes one clone
    // and ends at 3. A count of $80 ends at $81, which also passes as two or more.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.made));
        B18Rig rig(clone_cart());
        // Junk in these two fields makes the zeros that expect_clone wants come from the routine's
        // own stores.
        for (int s = 28; s < 32; ++s) {
            set(obj_work_c, 0x77, s);
            set(obj_work_d, 0x77, s);
        }
        g_ram[tmp_01] = 3;
        g_ram[tmp_02] = c.made;
        ASSERT_TRUE(rig.run(0xBDE2));
        // The index starts at 3 and rises while the slots fall, so the first clone is entry 3 in
        // slot 31 and the second entry 4 in slot 30.
        for (int i = 0; i < c.clones; ++i) expect_clone(31 - i, 3 + i);
        EXPECT_EQ(at(obj_flags, 31 - c.clones), 0x00);
        EXPECT_EQ(g_ram[tmp_01], 3 + c.clones);
        EXPECT_EQ(g_ram[tmp_02], static_cast<uint8_t>(c.made + c.clones));
    }
}

TEST(B18CloneSpawner, NoFreeSlotNoClone) {
    B18Rig rig(clone_cart());
    rig.fill_except({});
    g_ram[tmp_01] = 0;
    g_ram[tmp_02] = 0;
    ASSERT_TRUE(rig.run(0xBDE2));
    EXPECT_EQ(g_cpu.Y, 15);
    // A failed search leaves the count as it was, so the count stands for clones really made.
    EXPECT_EQ(g_ram[tmp_02], 0);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(at(obj_type, s), 0x60) << s;
}

}  // namespace
