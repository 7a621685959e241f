// Object table: slot layout, the free-slot searches and the child set-up.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

// Calls a routine as a JSR from game code would; false when it bailed.
bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// Tests first give slots 16-31 one common value and then overwrite the few that should be free.
// The order matters, since a later call would wipe those choices.
void fill_enemy_half(uint8_t flags) {
    for (int s = kFirstEnemySlot; s < kObjectSlots; ++s) g_ram[obj_flags + s] = flags;
}

// One search over slots 16-31. A failed search is expected to leave the index at 15, one below the
// range, with carry set, so carry alone tells a caller whether the slot can be used.
struct SearchCase {
    const char* what;
    std::vector<int> free_slots;  // among 16-31; the rest of 16-31 are in use
    int slot;                     // expected result
    uint8_t carry;
};

const SearchCase kSearchCases[] = {
    {"AllSixteenInUse", {}, 15, 1},
    {"OnlySlot16Free", {16}, 16, 0},
    {"OnlySlot31Free", {31}, 31, 0},
    {"HighestFreeSlotWins", {18, 25, 20}, 25, 0},
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.what; }

class FreeSlotSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FreeSlotSearch, InY) {
    const SearchCase& c = GetParam();
    Machine m;
    for (int s = 1; s < kFirstEnemySlot; ++s) g_ram[obj_flags + s] = 0;  // never handed out
    fill_enemy_half(0x80);
    for (int s : c.free_slots) g_ram[obj_flags + s] = 0x7F;  // only bit 7 counts
    g_cpu.X = 0x42;
    // Carry starts as the opposite of the expected result, so a routine that left it alone would
    // fail in either direction.
    g_cpu.C = static_cast<uint8_t>(!c.carry);
    ASSERT_TRUE(call_jsr(func_FC53));
    EXPECT_EQ(g_cpu.Y, c.slot);
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.X, 0x42);
    EXPECT_EQ(g_cpu.A, g_ram[obj_flags + (c.carry ? 16 : c.slot)]);  // flags of the last slot tested
}

TEST_P(FreeSlotSearch, InX) {
    const SearchCase& c = GetParam();
    Machine m;
    // Bit 6 is set along with bit 7 here, and the free slots hold 0. Together with the $80 and $7F
    // used for the Y search, this pins the in-use test to bit 7.
    fill_enemy_half(0xC0);
    for (int s : c.free_slots) g_ram[obj_flags + s] = 0x00;
    g_cpu.Y = 0x37;
    g_cpu.C = static_cast<uint8_t>(!c.carry);
    ASSERT_TRUE(call_jsr(func_FC43));
    EXPECT_EQ(g_cpu.X, c.slot);
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.Y, 0x37);
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeSlotSearch, ::testing::ValuesIn(kSearchCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Enters the searches past the point where they load their own start index, so the index set here
// decides which slots are seen. From 24 the Y search steps down over used slots to 19 and does not
// report the free slot 27.
TEST(FreeSlotSearchEntries, InnerLoopsStartFromTheCallersIndex) {
    Machine m;
    fill_enemy_half(0x80);
    g_ram[obj_flags + 27] = 0;  // above the start: not seen
    g_ram[obj_flags + 19] = 0;

    g_cpu.Y = 24;
    ASSERT_TRUE(call_jsr(func_FC55));
    EXPECT_EQ(g_cpu.Y, 19);
    EXPECT_EQ(g_cpu.C, 0);

    g_cpu.X = 18;
    // Slots 18, 17 and 16 are all in use, so the index runs down to 15 and carry is set. The free
    // slot 19 lies above the start.
    ASSERT_TRUE(call_jsr(func_FC45));
    EXPECT_EQ(g_cpu.X, 15);
    EXPECT_EQ(g_cpu.C, 1);

    // $FC4D is the loop's branch: Z set (the caller's X just reached 15) ends the search.
    g_cpu.X = 15;
    g_cpu.Z = 1;
    // Clearing carry first shows that the exit path sets it.
    g_cpu.C = 0;
    ASSERT_TRUE(call_jsr(func_FC4D));
    EXPECT_EQ(g_cpu.X, 15);
    EXPECT_EQ(g_cpu.C, 1);
    // Z clear goes back to the test of slot X.
    g_cpu.X = 20;
    // Slot 20 is in use, so the loop steps once more and stops at 19. Carry is still 1 from the
    // call before, so the 0 expected below is a real change.
    g_cpu.Z = 0;
    ASSERT_TRUE(call_jsr(func_FC4D));
    EXPECT_EQ(g_cpu.X, 19);
    EXPECT_EQ(g_cpu.C, 0);
}

// ---- child set-up ---------------------------------------------------------------------------

ObjectSlot filled_slot(uint8_t seed) {
    ObjectSlot s;
    uint8_t* b = reinterpret_cast<uint8_t*>(&s);
    // Steps of 7 modulo 256 give the attributes different bytes, for example $11, $18, $1F from
    // seed $11, so a value stored in the wrong attribute shows up. The cast relies on ObjectSlot
    // being one byte per attribute.
    for (int k = 0; k < kObjectAttributes; ++k) b[k] = static_cast<uint8_t>(seed + 7 * k);
    return s;
}

// The child's sprite flags come out as $90 plus bit 6 of the parent's: $D4 gives $D0 and $2F gives
// $90. The timer keeps only bit 7, so $85 becomes $80 and $7F becomes 0.
struct ChildCase {
    uint8_t parent_sprite_flags;
    uint8_t old_timer;
    uint8_t want_sprite_flags;
    uint8_t want_timer;
};

TEST(ChildSetup, WritesOnlyItsSixAttributesAndTakesTheParentsFacing) {
    const ChildCase cases[] = {
        {0xD4, 0xFF, 0xD0, 0x80},
        {0x90, 0x7F, 0x90, 0x00},
        {0x40, 0x85, 0xD0, 0x80},
        {0x2F, 0x00, 0x90, 0x00},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "parent flags $" << int(c.parent_sprite_flags));
        Machine m;
        ObjectSlot parent = filled_slot(0x11);
        parent.sprite_flags = c.parent_sprite_flags;
        ObjectSlot child = filled_slot(0x60);
        child.anim_timer = c.old_timer;
        object_slot_set(4, parent);
        object_slot_set(23, child);
        // The second round runs on the child the first one wrote. The expected bytes stay the same
        // because masking an already masked timer changes nothing.
        for (uint8_t carry : {0, 1}) {
            g_cpu.X = 4;
            g_cpu.Y = 23;
            g_cpu.A = 0x3C;
            g_cpu.C = carry;
            ASSERT_TRUE(call_jsr(func_F846));
            EXPECT_EQ(g_cpu.X, 4);
            EXPECT_EQ(g_cpu.Y, 23);
            EXPECT_EQ(g_cpu.C, carry);
            EXPECT_EQ(g_cpu.A, c.want_timer);
        }
        // The expected slot starts as a copy of the child before the call, so comparing all bytes
        // also catches a write to any attribute not listed here.
        ObjectSlot want = child;
        want.anim = 0x3C;
        want.anim_frame = 0;
        want.y_screen = 0;
        want.sprite_flags = c.want_sprite_flags;
        want.flags = 0x80;
        want.anim_timer = c.want_timer;
        ObjectSlot got = object_slot_get(23);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0);
        ObjectSlot parent_after = object_slot_get(4);
        EXPECT_EQ(std::memcmp(&parent_after, &parent, sizeof parent), 0);
    }
}

TEST(ChildSetup, LaterEntries) {
    Machine m;
    ObjectSlot child = filled_slot(0x21);
    child.anim_timer = 0xC5;
    object_slot_set(30, child);
    g_cpu.Y = 30;

    // $F858 stores the caller's A as the sprite flags, then marks the slot in use.
    g_cpu.A = 0x3B;
    ASSERT_TRUE(call_jsr(func_F858));
    ObjectSlot got = object_slot_get(30);
    EXPECT_EQ(got.sprite_flags, 0x3B);
    EXPECT_EQ(got.flags, 0x80);
    EXPECT_EQ(got.anim_timer, 0x80);
    EXPECT_EQ(got.anim, child.anim);  // not written from this entry

    // $F860 only masks the timer; $F868 only returns.
    g_ram[obj_anim_timer + 30] = 0x7E;
    ASSERT_TRUE(call_jsr(func_F860));
    EXPECT_EQ(g_ram[obj_anim_timer + 30], 0x00);
    // Copies $300 bytes from the start of the object table, so a stray store to any of them would
    // show after the call.
    std::vector<uint8_t> before(g_ram + object_table, g_ram + object_table + 0x300);
    g_cpu.A = 0x99;
    ASSERT_TRUE(call_jsr(func_F868));
    EXPECT_EQ(g_cpu.A, 0x99);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_ram + object_table));
}

// Checks that the struct view and the per-attribute arrays name the same bytes, which the child
// tests depend on. The zeros expected in slots 8 and 10 rest on a new Machine having those bytes
// clear.
TEST(ObjectSlotView, MatchesTheAttributeArrays) {
    Machine m;
    ObjectSlot s = filled_slot(0x05);
    object_slot_set(9, s);
    EXPECT_EQ(g_ram[obj_flags + 9], s.flags);
    EXPECT_EQ(g_ram[obj_x_screen + 9], s.x_screen);
    EXPECT_EQ(g_ram[obj_hit_attr + 9], s.hit_attr);
    EXPECT_EQ(g_ram[obj_work_d + 9], s.work_d);
    EXPECT_EQ(g_ram[obj_anim_timer + 9], s.anim_timer);
    EXPECT_EQ(g_ram[obj_anim_timer + 8], 0);  // neighbours untouched
    EXPECT_EQ(g_ram[obj_flags + 10], 0);
}

}  // namespace
