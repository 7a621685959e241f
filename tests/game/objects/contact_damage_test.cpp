// Contact damage from enemy-side objects and the contact box test, on a synthetic cartridge
// holding the damage table (8 KB bank 10) and the box tables of the fixed bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

// Runs the contact damage routine and the two entries of the box test on a made-up cartridge and
// compares the registers and RAM they leave. contact_cart writes the table bytes for one type and
// one box, a Machine is built from it, and place_touching or place_box then sets up player and
// object. A test changes single bytes only after that, because the place functions would overwrite
// them. The box test answers in the carry: clear means contact, set means none.
constexpr uint16_t kDamageTable = 0xA000;
constexpr uint16_t kBoxHeight = 0xFB3B;
constexpr uint16_t kBoxWidth = 0xFB5B;
constexpr uint16_t kMarkerA000 = 0xBFFF;  // each 8 KB bank holds its own number here
constexpr int kFixedBank8k = 31;
constexpr int kSlot = 20;
constexpr uint8_t kType = 0x21;
constexpr uint8_t kBox = 5;

bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

CartridgeBuilder contact_cart(uint8_t damage, uint8_t height, uint8_t width) {
    CartridgeBuilder cart;
    // The marker sits on the last byte of the $A000 window, clear of the damage entry, so one read
    // there tells which bank is mapped.
    for (int b = 0; b < 30; ++b) cart.put(b, kMarkerA000, {static_cast<uint8_t>(b)});
    // The object type indexes the table: type $21 has its damage at $A021.
    cart.put(10, static_cast<uint16_t>(kDamageTable + kType), {damage});
    cart.put(kFixedBank8k, static_cast<uint16_t>(kBoxHeight + kBox), {height});
    cart.put(kFixedBank8k, static_cast<uint16_t>(kBoxWidth + kBox), {width});
    return cart;
}

// Player and object X in contact with room to spare; the object touchable.
void place_touching(Machine& m) {
    // prg_r6 and prg_r7 have to agree with the banks mapped here, since the damage tests expect
    // bank 29 back at $A000 after the table in bank 10 was read.
    m.map_prg(28, 29);
    g_ram[prg_r6] = 28;
    g_ram[prg_r7] = 29;
    g_ram[player_state] = 0;
    g_ram[invuln_timer] = 0;
    g_ram[obj_anim] = 0x01;
    // The two end up 4 pixels apart in x and 4 lines in y, well within the half box of 16 that the
    // damage tests put on the cartridge.
    g_ram[obj_x] = 0x80;
    g_ram[obj_x_screen] = 2;
    g_ram[obj_y] = 0x90;
    g_ram[obj_type + kSlot] = kType;
    g_ram[obj_hit_attr + kSlot] = 0x80 | kBox;
    g_ram[obj_sprite_flags + kSlot] = 0x80;
    g_ram[obj_x + kSlot] = 0x84;
    g_ram[obj_x_screen + kSlot] = 2;
    g_ram[obj_y + kSlot] = 0x8C;
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[sound_queue_write] = 0;
    g_cpu.X = kSlot;
}

// Reads from entry 0 up to the write index, so it gives exactly what the call queued only because
// place_touching set that index back to 0.
std::vector<uint8_t> sounds() {
    std::vector<uint8_t> v;
    for (int i = 0; i < g_ram[sound_queue_write]; ++i) v.push_back(g_ram[sound_queue + i]);
    return v;
}

// ---- contact damage ----------------------------------------------------------------

struct DamageCase {
    // Also becomes the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* what;
    uint8_t energy, damage, state_in, invuln;
    uint8_t energy_out, state_out;
    std::vector<uint8_t> sounds;
};

// The units are the low five bits of the energy, and a hit stores them back with bit 7 set: $65
// holds 5 units, less 2 is 3, stored as $83. Damage above the units stops at 0, as in 3 less 5.
// Death (state $0E) needs units to lose: with $80 there are none, and the player only goes to the
// hit state $06.
const DamageCase kDamageCases[] = {
    {"EqualDamageKills", 0x85, 5, 0, 0, 0x80, 0x0E, {0x16, 0xF2, 0x17}},
    {"LargerDamageKills", 0x83, 5, 0, 0, 0x80, 0x0E, {0x16, 0xF2, 0x17}},
    {"OneUnitLeft", 0x85, 4, 0, 0, 0x81, 0x06, {0x16}},
    {"ZeroDamageKeepsUnits", 0x9C, 0, 0, 0, 0x9C, 0x06, {0x16}},
    {"NoUnitsLeftHitButNoDeath", 0x80, 5, 0, 0, 0x80, 0x06, {0x16}},
    {"HighBitsOfEnergyIgnored", 0x65, 2, 0, 0, 0x83, 0x06, {0x16}},
    {"Invulnerable", 0x85, 5, 0, 1, 0x85, 0x00, {}},
    {"AlreadyHit", 0x85, 5, 0x06, 0, 0x85, 0x06, {}},
    {"Dying", 0x85, 5, 0x0E, 0, 0x85, 0x0E, {}},
    {"Victory", 0x85, 5, 0x0C, 0, 0x85, 0x0C, {}},
    {"StateFourFindsNoContact", 0x85, 5, 0x04, 0, 0x85, 0x04, {}},
};

// GoogleTest picks this overload by the argument's type and prints the case name in place of the
// raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }

class ContactDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ContactDamage, TruthTable) {
    const DamageCase& c = GetParam();
    Machine m(contact_cart(c.damage, 16, 16));
    place_touching(m);
    g_ram[weapon_energy] = c.energy;
    g_ram[player_state] = c.state_in;
    g_ram[invuln_timer] = c.invuln;
    // The stack pointer must come back unchanged in the cases without a hit as well as in those
    // with one.
    uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(call_jsr(func_8097_b14));
    EXPECT_EQ(g_cpu.S, s0);
    EXPECT_EQ(g_ram[weapon_energy], c.energy_out);
    EXPECT_EQ(g_ram[player_state], c.state_out);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(g_cpu.X, kSlot);
    // The bank at $A000 is the caller's again.
    EXPECT_EQ(g_ram[prg_r7], 29);
    EXPECT_EQ(nes_read(kMarkerA000), 29);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.what); });

// Damage 5 against $85 would kill here, as EqualDamageKills shows, so the unchanged state comes
// from the animation value alone.
TEST(ContactDamageImmune, AnimationA4MapsNoBankAndChangesNothing) {
    Machine m(contact_cart(5, 16, 16));
    place_touching(m);
    g_ram[weapon_energy] = 0x85;
    g_ram[obj_anim] = 0xA4;
    g_ram[prg_r7] = 3;  // would be mapped by any bank switch
    g_ram[tmp_0f] = 0x5A;
    uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(call_jsr(func_8097_b14));
    EXPECT_EQ(g_cpu.S, s0);
    EXPECT_EQ(nes_read(kMarkerA000), 29);
    EXPECT_EQ(g_ram[weapon_energy], 0x85);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[tmp_0f], 0x5A);
    EXPECT_TRUE(sounds().empty());
}

TEST(ContactDamageBank, DamageIsReadFromBank10) {
    // The same type in another bank at $A000 must not be the table read.
    CartridgeBuilder cart = contact_cart(2, 16, 16);
    // Bank 29 is the one mapped at $A000 on entry. Its 9 would empty the 5 units and give $80; the
    // 2 from bank 10 leaves $83.
    cart.put(29, static_cast<uint16_t>(kDamageTable + kType), {9});
    Machine m(cart);
    place_touching(m);
    g_ram[weapon_energy] = 0x85;
    ASSERT_TRUE(call_jsr(func_8097_b14));
    EXPECT_EQ(g_ram[weapon_energy], 0x83);
}

// ---- contact box test --------------------------------------------------------------

struct BoxCase {
    const char* what;
    uint8_t px, pxs, py, ox, oxs, oy, oys;  // player x, screen, y; object x, screen, y, y screen
    uint8_t height, width, anim;
    uint8_t carry;
};

// The reach is exclusive: with a half width of 8, a distance of 8 misses and 7 touches, on both
// sides. Across the screen edge $02 - $FE is 4 in the low byte, which touches. In the wrapped case
// 4 - 8 gives $FC, more than the $D0 between the two y positions.
const BoxCase kBoxCases[] = {
    {"Centred", 0x80, 2, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    {"ExactlyHalfWidthRight", 0x88, 2, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 1},
    {"OnePixelInsideRight", 0x87, 2, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    {"ExactlyHalfWidthLeft", 0x78, 2, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 1},
    {"OnePixelInsideLeft", 0x79, 2, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    {"ExactlyHalfHeightBelow", 0x80, 2, 0x98, 0x80, 2, 0x90, 0, 8, 8, 1, 1},
    {"OnePixelInsideAbove", 0x80, 2, 0x89, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    {"AcrossAScreenEdge", 0x02, 3, 0x90, 0xFE, 2, 0x90, 0, 8, 8, 1, 0},
    // Only the low byte of the x difference counts: a whole screen apart still touches.
    {"GhostOneScreenApart", 0x80, 3, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    {"GhostOneScreenLeft", 0x80, 1, 0x90, 0x80, 2, 0x90, 0, 8, 8, 1, 0},
    // The vertical screens are never compared.
    {"GhostOtherYScreen", 0x80, 2, 0x90, 0x80, 2, 0x90, 1, 8, 8, 1, 0},
    // Animation $10 shortens the reach by 8; a height below 8 wraps to a huge one.
    {"LowAnimShortens", 0x80, 2, 0x94, 0x80, 2, 0x90, 0, 12, 8, 0x10, 1},
    {"LowAnimStillInside", 0x80, 2, 0x93, 0x80, 2, 0x90, 0, 12, 8, 0x10, 0},
    {"LowAnimHeightWraps", 0x80, 2, 0x10, 0x80, 2, 0xE0, 0, 4, 8, 0x10, 0},
    {"HeightFourWithoutLowAnim", 0x80, 2, 0x10, 0x80, 2, 0xE0, 0, 4, 8, 1, 1},
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }

// Maps no bank, unlike place_touching: the box sizes are in the fixed bank.
void place_box(const BoxCase& c) {
    g_ram[player_state] = 0;
    g_ram[obj_x] = c.px;
    g_ram[obj_x_screen] = c.pxs;
    g_ram[obj_y] = c.py;
    g_ram[obj_anim] = c.anim;
    // The box index shares its byte with the top two bits set here; the tests expect Y to return
    // as plain 5, so those bits must not reach the table lookup.
    g_ram[obj_hit_attr + kSlot] = 0xC0 | kBox;
    g_ram[obj_sprite_flags + kSlot] = 0x80;
    g_ram[obj_x + kSlot] = c.ox;
    g_ram[obj_x_screen + kSlot] = c.oxs;
    g_ram[obj_y + kSlot] = c.oy;
    g_ram[obj_y_screen + kSlot] = c.oys;
    g_cpu.X = kSlot;
}

class ContactBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ContactBox, FAE2) {
    const BoxCase& c = GetParam();
    Machine m(contact_cart(0, c.height, c.width));
    place_box(c);
    ASSERT_TRUE(call_jsr(func_FAE2));
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_cpu.Y, kBox);
}

// Runs the same table through the second entry, so a row added to kBoxCases has to hold for both.
TEST_P(ContactBox, FAF6GivesTheSameAnswer) {
    const BoxCase& c = GetParam();
    Machine m(contact_cart(0, c.height, c.width));
    place_box(c);
    ASSERT_TRUE(call_jsr(func_FAF6));
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.Y, kBox);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactBox, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.what); });

struct GateCase {
    const char* what;
    uint8_t state, sprite_flags;
};

// Each row spoils one condition for contact: the player state ($0E or $04), bit 7 of the sprite
// flags clear, or bit 2 set.
const GateCase kGateCases[] = {
    {"Dying", 0x0E, 0x80},
    {"StateFour", 0x04, 0x80},
    {"OffScreen", 0x00, 0x00},
    {"Intangible", 0x00, 0x84},
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.what; }

class ContactGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(ContactGate, NoContactFromFAE2ButFAF6StillCompares) {
    const GateCase& c = GetParam();
    // The centred boxes would touch, so a set carry can only come from the state or the flags.
    const BoxCase centred = kBoxCases[0];
    Machine m(contact_cart(0, 8, 8));
    place_box(centred);
    g_ram[player_state] = c.state;
    g_ram[obj_sprite_flags + kSlot] = c.sprite_flags;
    g_ram[tmp_00] = 0x77;
    g_cpu.Y = 0x33;
    ASSERT_TRUE(call_jsr(func_FAE2));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.Y, 0x33);  // the box was not looked at
    EXPECT_EQ(g_ram[tmp_00], 0x77);
    // This call has to come after the checks on Y and tmp_00, since it loads Y with the box index.
    // It also needs X to still name the object.
    ASSERT_TRUE(call_jsr(func_FAF6));
    EXPECT_EQ(g_cpu.C, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactGate, ::testing::ValuesIn(kGateCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
