// Shot hits and weapon damage on a synthetic cartridge: damage table pointers in bank 28,
// one damage table per weapon in bank 10, the shot box and debris speed tables of the
// fixed bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

// The table pointers are stored split, with the low bytes of weapons 0 to 11 from $83AF and the
// high bytes 12 bytes later from $83BB. Weapon 5, for example, takes its low byte from $83B4 and
// its high byte from $83C0.
constexpr uint16_t kPointerLo = 0x83AF;
constexpr uint16_t kPointerHi = 0x83BB;
// Half-sizes are looked up by box number, so box 3 reads its height at $FC06 and its width at
// $FC26. The contact tables below have the same layout but belong to the player's body, which is
// why a shot and a body can have different reach against one object.
constexpr uint16_t kBoxHeight = 0xFC03;
constexpr uint16_t kBoxWidth = 0xFC23;
constexpr uint16_t kContactHeight = 0xFB3B;
constexpr uint16_t kContactWidth = 0xFB5B;
constexpr uint16_t kBurst = 0xD7F1;
// Last byte of the $A000-$BFFF window. Each of banks 0 to 29 holds its own number there, so one
// read through the CPU address tells which bank is really mapped.
constexpr uint16_t kMarkerA000 = 0xBFFF;
constexpr int kFixedBank8k = 31;
// The slot lies in the upper half of the 32 object slots, the half that boss debris fills. After a
// defeat this object's own entry is therefore overwritten, and its old type or energy can no
// longer be checked.
constexpr int kSlot = 20;
constexpr uint8_t kType = 0x21;
constexpr uint8_t kBox = 3;

bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// Weapon w's damage table at $A000 + $100 * w of bank 10; d[w] is its entry for kType.
CartridgeBuilder shot_cart(const std::vector<uint8_t>& d, uint8_t height = 8, uint8_t width = 8) {
    // Banks are given as 8 KB numbers while addresses are CPU addresses, so each put must use an
    // address in the window where that bank is seen: $8000 for bank 28, $A000 for bank 10, $E000
    // for bank 31.
    CartridgeBuilder cart;
    for (int b = 0; b < 30; ++b) cart.put(b, kMarkerA000, {static_cast<uint8_t>(b)});
    for (int w = 0; w < 12; ++w) {
        cart.put(28, static_cast<uint16_t>(kPointerLo + w), {0x00});
        cart.put(28, static_cast<uint16_t>(kPointerHi + w), {static_cast<uint8_t>(0xA0 + w)});
        // Weapons beyond the end of d get damage 0, so shot_cart({1}) arms weapon 0 only. Only the
        // byte for kType is filled: weapon 5 has its table at $A500 and the entry at $A521. A test
        // with another object type must put its own byte.
        uint8_t v = w < static_cast<int>(d.size()) ? d[w] : 0;
        cart.put(10, static_cast<uint16_t>(0xA000 + 0x100 * w + kType), {v});
    }
    cart.put(kFixedBank8k, static_cast<uint16_t>(kBoxHeight + kBox), {height});
    cart.put(kFixedBank8k, static_cast<uint16_t>(kBoxWidth + kBox), {width});
    cart.put(kFixedBank8k, static_cast<uint16_t>(kContactHeight + kBox), {16});
    cart.put(kFixedBank8k, static_cast<uint16_t>(kContactWidth + kBox), {16});
    // The 64 bytes are four runs of 16, one run for each speed component of the debris. Since
    // every byte differs, from $40 to $7F, a wrong run or a wrong index shows up in expect_debris.
    std::vector<uint8_t> burst(64);
    for (int i = 0; i < 64; ++i) burst[i] = static_cast<uint8_t>(0x40 + i);
    cart.put(30, kBurst, burst);  // $C000-$DFFF: the second-last 8 KB bank
    return cart;
}

// Object X (ordinary, takes damage) with shot slot 2 on it; the other shots free.
void place(Machine& m, uint8_t weapon_id, uint8_t hp) {
    // The mapped banks and their RAM copies must agree before the call. Code that borrows the
    // $A000 window has to put back bank 29, and expect_bank_restored looks at both the copy and
    // the mapping.
    m.map_prg(28, 29);
    g_ram[prg_r6] = 28;
    g_ram[prg_r7] = 29;
    g_ram[player_state] = 0;
    g_ram[weapon] = weapon_id;
    g_ram[stage] = 1;
    // Slot 0 is the player. Any test that wants shots to be looked at needs an animation other
    // than $A3 here, because $A3 selects the contact attack instead.
    g_ram[obj_anim] = 0x01;
    g_ram[obj_flags + kSlot] = 0x80;
    g_ram[obj_type + kSlot] = kType;
    // Bit 6 makes the object take damage and the low bits hold the box number. Tests swap bit 6
    // for bit 5 to get a deflecting object, or clear both to let shots pass through.
    g_ram[obj_hit_attr + kSlot] = 0x40 | kBox;
    g_ram[obj_sprite_flags + kSlot] = 0x80;
    g_ram[obj_hp + kSlot] = hp;
    g_ram[obj_x + kSlot] = 0x80;
    g_ram[obj_x_screen + kSlot] = 1;
    g_ram[obj_y + kSlot] = 0x90;
    // All three shot slots are freed first and slot 2 is filled afterwards; the other order would
    // wipe the shot that the tests rely on.
    for (int s = 1; s <= 3; ++s) g_ram[obj_flags + s] = 0;
    g_ram[obj_flags + 2] = 0x80;
    g_ram[obj_sprite_flags + 2] = 0x80;
    g_ram[obj_type + 2] = 0x01;
    g_ram[obj_anim + 2] = 0x20;
    g_ram[obj_dir + 2] = 0x01;
    g_ram[obj_hit_attr + 2] = 0x01;
    // The shot is 2 pixels right of the object and 2 above it. That is well inside the 8 x 8
    // half-sizes, yet off centre, so a test can see whether the shot was moved onto the object.
    g_ram[obj_x + 2] = 0x82;
    g_ram[obj_x_screen + 2] = 1;
    g_ram[obj_y + 2] = 0x8E;
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[sound_queue_write] = 0;
    // The routines take the object slot in X and are expected to hand it back unchanged, so a test
    // may call a second routine without setting X again.
    g_cpu.X = kSlot;
}

// Returns the queued sounds in order by reading from index 0 up to the write index. This works
// only after place has reset that index and while fewer than eight sounds are queued, since a
// wrapped index would hide the earlier ones.
std::vector<uint8_t> sounds() {
    std::vector<uint8_t> v;
    for (int i = 0; i < g_ram[sound_queue_write]; ++i) v.push_back(g_ram[sound_queue + i]);
    return v;
}

// Checks the copy and the mapping separately: restoring only the RAM copy would leave another
// bank's marker at $BFFF, and restoring only the mapping would leave a wrong number in prg_r7.
void expect_bank_restored() {
    EXPECT_EQ(g_ram[prg_r7], 29);
    EXPECT_EQ(nes_read(kMarkerA000), 29);
}

// ---- point in the shot box --------------------------------------------------------------

struct BoxCase {
    const char* what;
    uint8_t px, pxs, py;  // the point: x pixel, x screen, y
    uint8_t oys;          // the object's y screen
    // Carry clear means the point is inside the box. The bounds are exclusive: with half-width 8,
    // x $87 is 7 away and hits, while $88 is 8 away and misses. Screen numbers do not enter the
    // comparison, so a point a whole screen away at the same pixel still counts as inside.
    uint8_t carry;
};

// Object at screen 1, x $80, y $90; box 8 x 8 half-sizes.
const BoxCase kBoxCases[] = {
    {"Centre", 0x80, 1, 0x90, 0, 0},
    {"ExactlyHalfWidthRight", 0x88, 1, 0x90, 0, 1},
    {"OnePixelCloserRight", 0x87, 1, 0x90, 0, 0},
    {"ExactlyHalfWidthLeft", 0x78, 1, 0x90, 0, 1},
    {"OnePixelCloserLeft", 0x79, 1, 0x90, 0, 0},
    {"ExactlyHalfHeightAbove", 0x80, 1, 0x88, 0, 1},
    {"OnePixelCloserBelow", 0x80, 1, 0x97, 0, 0},
    {"GhostOneScreenRight", 0x80, 2, 0x90, 0, 0},
    {"GhostOneScreenLeft", 0x80, 0, 0x90, 0, 0},
    {"GhostOtherYScreen", 0x80, 1, 0x90, 2, 0},
};

// GoogleTest finds this overload through the argument's namespace and prints the case name on a
// failure, where it would otherwise dump the raw bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.what; }
class ShotBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ShotBox, FBD2) {
    const BoxCase& c = GetParam();
    Machine m(shot_cart({}));
    place(m, 0, 3);
    g_ram[obj_y_screen + kSlot] = c.oys;
    // The point is passed in three scratch bytes, x pixel, x screen and y, while the object comes
    // from the slot in X. The box number is returned in Y, which func_FB7B passes on to its caller
    // as well.
    g_ram[tmp_00] = c.px;
    g_ram[tmp_01] = c.pxs;
    g_ram[tmp_02] = c.py;
    ASSERT_TRUE(call_jsr(func_FBD2));
    EXPECT_EQ(g_cpu.C, c.carry);
    EXPECT_EQ(g_cpu.Y, kBox);
    EXPECT_EQ(g_cpu.X, kSlot);
}

// The what strings become part of the test names, so they must be unique within a suite and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShotBox, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- which shot hits ---------------------------------------------------------------

struct SkipCase {
    const char* what;
    uint16_t field;  // field of shot slot 2 (or of the object when on_object)
    uint8_t value;
    bool on_object;
};

// Each case changes a single byte of a setup that otherwise hits, as FindsTheShotAndItsBox proves,
// so the miss can be due to that byte alone. In the last case $84 keeps the on-screen bit 7 and
// adds bit 2, which is what makes the object untouchable.
const SkipCase kSkipCases[] = {
    {"ShotNotInUse", obj_flags, 0x00, false},
    {"ShotOffScreen", obj_sprite_flags, 0x00, false},
    {"TurnedBackShot", obj_type, 0x0F, false},
    {"Anim13", obj_anim, 0x13, false},
    {"AnimD7", obj_anim, 0xD7, false},
    {"AnimD8", obj_anim, 0xD8, false},
    {"AnimD9", obj_anim, 0xD9, false},
    {"ObjectOffScreen", obj_sprite_flags, 0x00, true},
    {"ObjectIntangible", obj_sprite_flags, 0x84, true},
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.what; }
class ShotSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(ShotSkip, NoShotFound) {
    const SkipCase& c = GetParam();
    Machine m(shot_cart({}));
    place(m, 0, 3);
    g_ram[c.field + (c.on_object ? kSlot : 2)] = c.value;
    ASSERT_TRUE(call_jsr(func_FB7B));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.X, kSlot);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotSkip, ::testing::ValuesIn(kSkipCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ShotTest, FindsTheShotAndItsBox) {
    Machine m(shot_cart({}));
    place(m, 0, 3);
    ASSERT_TRUE(call_jsr(func_FB7B));
    EXPECT_EQ(g_cpu.C, 0);
    // The slot of the shot that hit is left in tmp_10, and the hit code later uses it to turn
    // back, catch or free that shot. It has a meaning only when carry is clear.
    EXPECT_EQ(g_ram[tmp_10], 2);
    EXPECT_EQ(g_cpu.Y, kBox);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(ShotTest, HighestShotSlotWins) {
    Machine m(shot_cart({}));
    place(m, 0, 3);
    for (int s : {1, 3}) {
        // Slots 1 and 3 become copies of shot 2, so all three lie on the object and each would hit
        // alone. Getting 3 shows that the search runs from the highest shot slot down and stops at
        // the first hit.
        for (uint16_t f : {obj_flags, obj_sprite_flags, obj_type, obj_anim, obj_x, obj_x_screen, obj_y})
            g_ram[f + s] = g_ram[f + 2];
    }
    ASSERT_TRUE(call_jsr(func_FB7B));
    EXPECT_EQ(g_ram[tmp_10], 3);
}

TEST(ShotTest, NoShotHitsInPlayerStatesFourAndE) {
    for (uint8_t state : {0x04, 0x0E}) {
        Machine m(shot_cart({}));
        place(m, 0, 3);
        g_ram[player_state] = state;
        ASSERT_TRUE(call_jsr(func_FB7B));
        EXPECT_EQ(g_cpu.C, 1) << int(state);
    }
}

// ---- shot hits on object X ----------------------------------------------------------

TEST(ShotHits, PassThroughTestsNothing) {
    Machine m(shot_cart({1}));
    place(m, 0, 3);
    g_ram[obj_hit_attr + kSlot] = 0x80 | kBox;  // neither bit 5 nor bit 6
    g_ram[obj_anim] = 0xA3;                     // not even the contact attack is looked at
    // A marker value that is no shot slot. If it is still there afterwards, the shot search did
    // not find and store a slot.
    g_ram[tmp_10] = 0x77;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[tmp_10], 0x77);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);
    EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
    EXPECT_TRUE(sounds().empty());
}

TEST(ShotHits, DeflectingObjectTurnsTheShotBack) {
    Machine m(shot_cart({1}));
    place(m, 0, 3);
    g_ram[obj_hit_attr + kSlot] = 0x20 | kBox;
    // A nonzero start value, so that the zero expected below must have been written by the
    // deflection.
    g_ram[obj_yspeed_sub + 2] = 0x55;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(sounds(), (std::vector<uint8_t>{0x19}));
    EXPECT_EQ(g_ram[obj_dir + 2], 0x02);
    // Taken together the two speed bytes are $FC00, which is -4 as a signed value with eight
    // fraction bits. The direction flips from 1 to 2, and type $0F is the value that makes the
    // search skip this shot.
    EXPECT_EQ(g_ram[obj_yspeed_sub + 2], 0x00);
    EXPECT_EQ(g_ram[obj_yspeed + 2], 0xFC);
    EXPECT_EQ(g_ram[obj_hit_attr + 2], 0x00);
    EXPECT_EQ(g_ram[obj_type + 2], 0x0F);
    EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);
    EXPECT_EQ(nes_read(kMarkerA000), 29);  // no bank switch
    // The turned-back shot is skipped from then on.
    ASSERT_TRUE(call_jsr(func_FB7B));
    EXPECT_EQ(g_cpu.C, 1);
}

TEST(ShotHits, ZeroDamageTurnsTheShotBackButCountsAsAHit) {
    Machine m(shot_cart({0}));
    place(m, 0, 3);
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    // Unlike a deflecting object, this one is hit first: $18 is queued and carry is clear, then
    // the damage entry turns out to be 0 and the shot bounces with $19. The table was read for
    // this, so the bank has to be restored too.
    EXPECT_EQ(sounds(), (std::vector<uint8_t>{0x18, 0x19}));
    EXPECT_EQ(g_ram[obj_type + 2], 0x0F);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);
    EXPECT_EQ(g_cpu.X, kSlot);
    expect_bank_restored();
}

// Energy sits in the low five bits of obj_hp and the hit flash in the top three. With energy 3 and
// damage 2 the result is 1 with $20 added, $21. A boss with energy 5 and damage 1 ends at 4 with
// $E0 added, $E4, except in stages 12 to 14, where it stays a plain $04.
struct DamageCase {
    const char* what;
    uint8_t weapon_id, damage, hp, type, boss_flags, stage_no;
    uint8_t hp_out, type_out, attr_out, sprite_flags_out;
    uint8_t shot_flags_out[3];
};

// A hit during a running flash still uses up the shot but takes no energy, as $23 staying $23
// shows. Which shots go depends on the weapon: 1 clears all three slots, 5 clears none, and the
// other weapon used here clears only the one that hit.
const DamageCase kDamageCases[] = {
    {"EqualDamageKills", 0, 3, 3, kType, 0x80, 1, 0x00, 0x7A, 0x00, 0x90, {0x80, 0x00, 0x80}},
    {"LargerDamageKills", 0, 9, 3, kType, 0x80, 1, 0x00, 0x7A, 0x00, 0x90, {0x80, 0x00, 0x80}},
    {"OneLessLeavesOneAndAFlash", 0, 2, 3, kType, 0x80, 1, 0x21, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"TypeThirtyDiesAsTypeZero", 0, 3, 3, 0x30, 0x80, 1, 0x00, 0x00, 0x00, 0x90, {0x80, 0x00, 0x80}},
    {"Type52KeepsItsLooks", 0, 3, 3, 0x52, 0x80, 1, 0x00, 0x52, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"Type53KeepsItsLooks", 0, 3, 3, 0x53, 0x80, 1, 0x00, 0x53, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"FlashRunningNoDamage", 0, 2, 0x23, kType, 0x80, 1, 0x23, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"WeaponOneFreesAllShots", 1, 1, 3, kType, 0x80, 1, 0x22, kType, 0x40 | kBox, 0x80,
     {0x00, 0x00, 0x00}},
    {"WeaponFiveFreesNone", 5, 1, 3, kType, 0x80, 1, 0x22, kType, 0x40 | kBox, 0x80,
     {0x80, 0x80, 0x80}},
    {"BossFlashOutsideStages12To14", 0, 1, 5, kType, 0xC0, 11, 0xE4, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"BossFlashInStage15", 0, 1, 5, kType, 0xC0, 15, 0xE4, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"NoBossFlashInStage12", 0, 1, 5, kType, 0xC0, 12, 0x04, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
    {"NoBossFlashInStage14", 0, 1, 5, kType, 0xC0, 14, 0x04, kType, 0x40 | kBox, 0x80,
     {0x80, 0x00, 0x80}},
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
class ShotDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(ShotDamage, Applies) {
    const DamageCase& c = GetParam();
    std::vector<uint8_t> d(12, 0);
    d[c.weapon_id] = c.damage;
    CartridgeBuilder cart = shot_cart(d);
    // shot_cart filled only the entry for kType, so cases with type $30, $52 or $53 need their
    // damage at their own index, for example $A030 for weapon 0. For kType this writes the same
    // byte again.
    cart.put(10, static_cast<uint16_t>(0xA000 + 0x100 * c.weapon_id + c.type), {c.damage});
    Machine m(cart);
    place(m, c.weapon_id, c.hp);
    g_ram[obj_type + kSlot] = c.type;
    g_ram[obj_flags + kSlot] = c.boss_flags;
    g_ram[stage] = c.stage_no;
    // Slots 1 and 3 are in use but are not given the on-screen flag, so slot 2 remains the one
    // that hits. They are there to show which slots a weapon frees.
    for (int s : {1, 3}) g_ram[obj_flags + s] = 0x80;
    uint8_t s0 = g_cpu.S;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.S, s0);
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_ram[obj_hp + kSlot], c.hp_out);
    EXPECT_EQ(g_ram[obj_type + kSlot], c.type_out);
    EXPECT_EQ(g_ram[obj_hit_attr + kSlot], c.attr_out);
    EXPECT_EQ(g_ram[obj_sprite_flags + kSlot], c.sprite_flags_out);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(g_ram[obj_flags + s], c.shot_flags_out[s - 1]) << s;
    EXPECT_EQ(sounds(), (std::vector<uint8_t>{0x18}));
    // Bit 6 of obj_flags marks a boss, whose energy is mirrored to the meter as $80 plus the low
    // five bits. The flash bits must not leak in: $E4 gives $84.
    if (c.boss_flags & 0x40) {
        EXPECT_EQ(g_ram[boss_energy], 0x80 | (c.hp_out & 0x1F));
    }
    expect_bank_restored();
}

INSTANTIATE_TEST_SUITE_P(Cases, ShotDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ShotHits, WeaponEightCatchesOnTheCatchValue) {
    std::vector<uint8_t> d(12, 0);
    // $58 is read as a catch only when weapon 8 fires it. Taken as damage it would be 88, far
    // above the energy of 3, so the unchanged energy at the end proves that the catch branch was
    // used.
    d[8] = 0x58;
    Machine m(shot_cart(d));
    place(m, 8, 3);
    g_ram[shot_hold_slots] = 0;
    g_ram[shot_hold_slots + 1] = 0;
    g_ram[obj_anim_frame + 2] = 5;
    g_ram[obj_work_a + 2] = 5;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[shot_hold_slots + 1], kSlot);  // the marker of shot slot 2
    EXPECT_EQ(g_ram[obj_flags + 2], 0x81);
    EXPECT_EQ(g_ram[obj_anim + 2], 0x9D);
    EXPECT_EQ(g_ram[obj_anim_frame + 2], 0);
    EXPECT_EQ(g_ram[obj_work_a + 2], 0);
    // The shot jumps from $82, $8E to the object's own position, and its frame and work byte
    // restart from 0 together with the new animation.
    EXPECT_EQ(g_ram[obj_x + 2], 0x80);
    EXPECT_EQ(g_ram[obj_y + 2], 0x90);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);  // no damage
    expect_bank_restored();
}

TEST(ShotHits, CatchingShotAlreadyShowingItsAnimationStaysPut) {
    std::vector<uint8_t> d(12, 0);
    d[8] = 0x58;
    Machine m(shot_cart(d));
    place(m, 8, 3);
    // With animation $9D already set the hold marker is still written, but the animation is not
    // restarted and the shot is not moved again. Otherwise a held shot would be stuck on its first
    // frame.
    g_ram[obj_anim + 2] = 0x9D;
    g_ram[obj_anim_frame + 2] = 5;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[shot_hold_slots + 1], kSlot);
    EXPECT_EQ(g_ram[obj_anim_frame + 2], 5);
    EXPECT_EQ(g_ram[obj_x + 2], 0x82);
}

TEST(ShotHits, CatchValueOfAnotherWeaponIsDamage) {
    std::vector<uint8_t> d(12, 0);
    d[2] = 0x58;
    Machine m(shot_cart(d));
    place(m, 2, 3);
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_ram[obj_hp + kSlot], 0);
    EXPECT_EQ(g_ram[obj_type + kSlot], 0x7A);
}

// ---- boss defeat -------------------------------------------------------------------

void expect_debris(int boss_x, int boss_screen, int boss_y) {
    for (int y = 16; y < 32; ++y) {
        // n picks the same column in all four speed runs. Slot 20 has n = 4 and so gets $44, $54,
        // $64 and $74. The loop includes the boss's own slot, which becomes debris like the rest.
        int n = y - 16;
        EXPECT_EQ(g_ram[obj_flags + y], 0x80) << y;
        EXPECT_EQ(g_ram[obj_type + y], 0x10) << y;
        EXPECT_EQ(g_ram[obj_hit_attr + y], 0x00) << y;
        EXPECT_EQ(g_ram[obj_sprite_flags + y], 0x90) << y;
        EXPECT_EQ(g_ram[obj_x + y], boss_x) << y;
        EXPECT_EQ(g_ram[obj_x_screen + y], boss_screen) << y;
        EXPECT_EQ(g_ram[obj_y + y], boss_y) << y;
        EXPECT_EQ(g_ram[obj_xspeed_sub + y], 0x40 + n) << y;
        EXPECT_EQ(g_ram[obj_xspeed + y], 0x50 + n) << y;
        EXPECT_EQ(g_ram[obj_yspeed_sub + y], 0x60 + n) << y;
        EXPECT_EQ(g_ram[obj_yspeed + y], 0x70 + n) << y;
    }
}

TEST(BossDefeat, LastHitFillsTheEnemyHalfWithDebris) {
    std::vector<uint8_t> d(12, 0);
    d[0] = 5;
    Machine m(shot_cart(d));
    place(m, 0, 3);
    g_ram[obj_flags + kSlot] = 0xC0;
    g_ram[stage] = 3;
    g_ram[scroll_y] = 0x40;
    // Weapon 0 alone would free only slot 2, the shot that hit. A second shot in use shows that
    // the defeat clears every shot slot.
    g_ram[obj_flags + 1] = 0x80;
    g_ram[obj_work_b] = 7;
    g_ram[obj_work_a] = 7;
    g_ram[shoot_timer] = 9;
    g_ram[obj_anim] = 0x05;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[boss_energy], 0x80);
    EXPECT_EQ(sounds(), (std::vector<uint8_t>{0x18, 0xF2, 0x17}));
    expect_debris(0x80, 1, 0x90);
    EXPECT_EQ(g_ram[scroll_y], 0);
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(g_ram[obj_flags + s], 0) << s;
    EXPECT_EQ(g_ram[obj_work_b], 0);
    EXPECT_EQ(g_ram[player_state], 0x0C);
    EXPECT_EQ(g_ram[shoot_timer], 0);
    EXPECT_EQ(g_ram[obj_work_a], 0);
    EXPECT_EQ(g_ram[obj_anim], 1);
    expect_bank_restored();
}

TEST(BossDefeat, DyingPlayerKeepsItsState) {
    Machine m(shot_cart({}));
    place(m, 0, 0);
    g_ram[obj_flags + kSlot] = 0xC0;
    g_ram[player_state] = 0x0E;
    g_ram[obj_anim] = 0x05;
    g_ram[shoot_timer] = 9;
    // Called directly, because in state $0E the shot search reports no hit and func_8102_b14 could
    // not lead here. The debris still appears, while state, shoot timer and animation of the
    // player stay as they were.
    ASSERT_TRUE(call_jsr(func_82B8_b14));
    EXPECT_EQ(g_cpu.C, 0);
    expect_debris(0x80, 1, 0x90);
    EXPECT_EQ(g_ram[player_state], 0x0E);
    EXPECT_EQ(g_ram[shoot_timer], 9);
    EXPECT_EQ(g_ram[obj_anim], 0x05);
}

TEST(BossDefeat, StageFifteenLeavesTheLastObjectInSlot15) {
    Machine m(shot_cart({}));
    place(m, 0, 0);
    g_ram[stage] = 15;
    g_ram[player_state] = 0x0F;
    // Nonzero leftovers in slot 15, so that the zeros checked below show the slot was really
    // reset. The slot takes over the defeated object's position and lies just under the debris
    // slots, which is why it survives the fill.
    g_ram[obj_y_screen + 15] = 3;
    g_ram[obj_hp + 15] = 3;
    g_cpu.X = kSlot;
    ASSERT_TRUE(call_jsr(func_82B8_b14));
    EXPECT_EQ(g_cpu.C, 0);
    expect_debris(0x80, 1, 0x90);
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_flags + 15], 0x80);
    EXPECT_EQ(g_ram[obj_sprite_flags + 15], 0x90);
    EXPECT_EQ(g_ram[obj_x + 15], 0x80);
    EXPECT_EQ(g_ram[obj_x_screen + 15], 1);
    EXPECT_EQ(g_ram[obj_y + 15], 0x90);
    EXPECT_EQ(g_ram[obj_y_screen + 15], 0);
    EXPECT_EQ(g_ram[obj_hp + 15], 0);
    EXPECT_EQ(g_ram[obj_anim + 15], 0xF9);
    EXPECT_EQ(g_ram[obj_type + 15], 0x64);
}

// ---- the contact attack ------------------------------------------------------------

TEST(ContactAttack, PlayerBodyDamagesAndPaysFromWeaponFive) {
    std::vector<uint8_t> d(12, 0);
    d[0] = 2;  // energy cost
    d[5] = 1;  // damage
    Machine m(shot_cart(d));
    place(m, 0, 3);
    g_ram[obj_anim] = 0xA3;
    g_ram[obj_x] = 0x80;
    g_ram[obj_x_screen] = 1;
    g_ram[obj_y] = 0x90;
    // Bit 7 of the meter byte is not energy and has to survive: $9C minus a cost of 2 gives $9A.
    // The cost comes from weapon 0's table and the damage from weapon 5's, both at the entry for
    // the object's type.
    g_ram[weapon_energy + 5] = 0x9C;
    g_ram[weapon] = 5;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[weapon_energy + 5], 0x9A);
    EXPECT_EQ(g_ram[player_state], 0x0A);
    EXPECT_EQ(g_ram[obj_work_a], 8);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 0x22);
    EXPECT_EQ(g_ram[obj_flags + 2], 0x80);  // weapon 5: no shot removed
    expect_bank_restored();
}

TEST(ContactAttack, CostLargerThanEnergyEmptiesTheMeter) {
    std::vector<uint8_t> d(12, 0);
    d[0] = 9;
    d[5] = 1;
    Machine m(shot_cart(d));
    place(m, 5, 3);
    g_ram[obj_anim] = 0xA3;
    g_ram[obj_x] = 0x80;
    g_ram[obj_x_screen] = 1;
    g_ram[obj_y] = 0x90;
    // An energy of 3 minus a cost of 9 would borrow into bit 7. The result is held at $80, an
    // empty meter with the flag still set.
    g_ram[weapon_energy + 5] = 0x83;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_ram[weapon_energy + 5], 0x80);
}

TEST(ContactAttack, NoContactOrDeflectorIsNoHit) {
    Machine m(shot_cart({2, 0, 0, 0, 0, 1}));
    place(m, 5, 3);
    g_ram[obj_anim] = 0xA3;
    // The player is $60 pixels away, beyond the contact half-width of 16. Shot slot 2 still lies
    // on the object, so carry set also shows that shots are not tried when the contact attack
    // misses.
    g_ram[obj_x] = 0x20;  // far away
    g_ram[obj_y] = 0x90;
    g_ram[obj_x_screen] = 1;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);
    // The second half puts the player back on the object and changes only the attribute to the
    // deflecting bit. X is not set again, so this call relies on the first one having preserved
    // it.
    g_ram[obj_x] = 0x80;
    g_ram[obj_hit_attr + kSlot] = 0x20 | kBox;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_ram[obj_hp + kSlot], 3);
}

// The contact attack never sets tmp_10, so the shot removal clears obj_flags of whatever
// slot it holds; a value of 32 or more lands in the next arrays ($0300 + tmp_10).
TEST(ContactAttack, StaleShotSlotClearsTheByteItPointsAt) {
    std::vector<uint8_t> d(12, 0);
    d[5] = 1;
    Machine m(shot_cart(d));
    place(m, 0, 3);
    g_ram[obj_anim] = 0xA3;
    g_ram[obj_x] = 0x80;
    g_ram[obj_x_screen] = 1;
    g_ram[obj_y] = 0x90;
    g_ram[weapon_energy + 5] = 0x9C;
    g_ram[tmp_10] = 0x25;  // obj_flags + $25 = obj_type of slot 5
    g_ram[obj_type + 5] = 0x44;
    ASSERT_TRUE(call_jsr(func_8102_b14));
    EXPECT_EQ(g_cpu.C, 0);
    EXPECT_EQ(g_ram[obj_type + 5], 0x00);
    EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
}

}  // namespace
