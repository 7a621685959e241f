// The triple-shot launcher of bank 6 (bank 28 at $8000, bank 6 at $A000): the release step
// that scans only slots 31..16 and only when entered with A = 3 (never through the state
// dispatch, which enters with A = $A5), the volley countdown, the reverse, and the shared
// three-shot spawner with its later entries and its stop when no slot is free.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

// Slot 22 lies inside the 31..16 range that the scan and the spawner walk, so the expected slot
// lists below step over it.
constexpr int kSlot = 22;
constexpr uint8_t kType = 0xC2;
// Six different values, so a shot that read the wrong table entry, or took A for B, shows up in
// expect_shot.
constexpr uint8_t kWorkA[3] = {0x11, 0x22, 0x33};
constexpr uint8_t kWorkB[3] = {0x44, 0x55, 0x66};

// Both helpers act on the launcher's slot unless a slot is passed last: at(field, slot) reads,
// set(field, value, slot) writes.
constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// States 0-3: release step, countdown, reverse, back one state.
CartridgeBuilder launcher_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA4B3}});
    // Four low bytes, then four high bytes: state 0 is $A500, 1 is $A55A, 2 is $A584 and 3 is
    // $A5B3. The direct entries in the tests below use these same addresses.
    c.put(6, 0xA4C6, {0x00, 0x5A, 0x84, 0xB3, 0xA5, 0xA5, 0xA5, 0xA5});
    // The three obj_work_a values come first, so shot i reads $A625 + i and, for obj_work_b, $A628
    // + i.
    c.put(6, 0xA625, {kWorkA[0], kWorkA[1], kWorkA[2], kWorkB[0], kWorkB[1], kWorkB[2]});
    return c;
}

struct LauncherRig : Rig {
    LauncherRig() : Rig(launcher_cart()) {
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(0x0010, 0x20);  // far away: no contact
        // The position $0180 is what expect_shot later finds in each child as screen byte $01 and
        // x $80.
        place(kSlot, kType, 0x0180, 0x70);
        set(obj_dir, 0x01);
        set(obj_sprite_flags, 0x80);
    }
    // A direct entry at run address `addr` with the registers and flags a test chooses.
    bool enter(uint16_t addr, uint8_t a, uint8_t y = kType, uint8_t z = 0, uint8_t c = 0) {
        // The stack pointer starts from a known value so that the return line can also demand a
        // balanced stack: a routine that returns with S elsewhere makes enter() false even if the
        // call itself succeeded.
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.A = a;
        g_cpu.Y = y;
        g_cpu.Z = z;
        g_cpu.C = c;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, addr) && g_cpu.S == behaviour_rig::kStackTop;
    }
    // Every slot but the launcher's carries type $77 and the tag $10 (slots not in use,
    // so that the engine leaves them alone).
    void tag_all() {
        // The launcher is skipped because it must keep its own type. $77 differs from the $C5 that
        // retyped() looks for, so a slot listed there was changed by the code under test.
        for (int s = 0; s < 32; ++s) {
            if (s == kSlot) continue;
            set(obj_type, 0x77, s);
            set(obj_spawn_id, 0x10, s);
        }
    }
    // Walks downwards like the scan, so results compare directly with lists such as {31, 20, 16}.
    // Slots 15..0 are included to expose a scan that runs too far.
    std::vector<int> retyped() const {
        std::vector<int> out;
        for (int s = 31; s >= 0; --s)
            if (at(obj_type, s) == 0xC5) out.push_back(s);
        return out;
    }
};

TEST(B06TripleShotLauncher, TheReleaseStepThroughTheStateDispatchNeverScans) {
    // The state advances only with frame 5 and a timer other than 0: {5, $09} goes from $80 to
    // $81, while {5, $00} and {4, $08} stay in state 0 with animation $30.
    struct Case {
        uint8_t frame, timer;
        bool advances;
    } cases[] = {{5, 0x09, true}, {5, 0x08, true}, {5, 0x00, false}, {4, 0x08, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame) << " timer " << int(c.timer));
        LauncherRig rig;
        rig.tag_all();
        set(obj_anim, 0x30);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);  // bit 3 set in the first cases: still no scan
        ASSERT_TRUE(rig.pass());
        // Every other slot carries the tag, so an empty list means that no scan ran, not that it
        // found nothing to change.
        EXPECT_TRUE(rig.retyped().empty());
        EXPECT_EQ(at(obj_flags), c.advances ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_anim), c.advances ? 0x44 : 0x30);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06TripleShotLauncher, TheReleaseStepWithAThreeRetypesTaggedSlots31To16Only) {
    struct Case {
        const char* what;
        uint8_t a, timer;
        bool scans;
    } cases[] = {
        {"A = 3, timer bit 3 set", 0x03, 0x08, true},
        {"A = 3, timer bit 3 clear", 0x03, 0x07, false},
        {"A = 4", 0x04, 0x08, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        for (int s = 0; s < 32; ++s) set(obj_type, 0x77, s);
        // Tags sit on both sides of the limit: 16 is the last slot to be retyped and 15 the first
        // to be left alone. Slot 25 gets $11 instead, a near miss inside the range.
        for (int s : {31, 20, 16, 15, 3, 0}) set(obj_spawn_id, 0x10, s);
        set(obj_spawn_id, 0x11, 25);
        set(obj_type, kType);
        set(obj_anim_frame, 0x02);
        set(obj_anim_timer, c.timer);
        // Entering at $A500 directly keeps the chosen A; a pass through the dispatch would replace
        // it with the handler's high byte.
        ASSERT_TRUE(rig.enter(0xA500, c.a));
        EXPECT_EQ(g_cpu.X, kSlot);
        // The inner parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into extra macro arguments.
        EXPECT_EQ(rig.retyped(), c.scans ? (std::vector<int>{31, 20, 16}) : std::vector<int>{});
        for (int s = 0; s < 16; ++s) EXPECT_EQ(at(obj_type, s), 0x77) << "slot " << s;
        EXPECT_EQ(at(obj_type, 25), 0x77);
        EXPECT_EQ(at(obj_flags), 0x80);  // frame 2: no next state
    }
}

TEST(B06TripleShotLauncher, TheScanEntriesEndAtOnceBelowSlot16) {
    // $A50F looks at slot Y itself, while $A520 steps down first, so from $1F it begins at 30.
    // Slot 22 is missing from both lists because tag_all gives the launcher no tag. With Y = 5 or
    // 15 the slots below 16 are tagged too, so an empty list shows that the range check stopped
    // the scan.
    struct Case {
        const char* what;
        uint16_t entry;
        uint8_t y;
        std::vector<int> retyped;
    } cases[] = {
        {"$A50F from slot 31", 0xA50F, 0x1F, {31, 30, 29, 28, 27, 26, 25, 24, 23, 21, 20, 19, 18, 17, 16}},
        {"$A520 from slot 31 (the next one first)", 0xA520, 0x1F,
         {30, 29, 28, 27, 26, 25, 24, 23, 21, 20, 19, 18, 17, 16}},
        {"$A50F with Y = 5", 0xA50F, 0x05, {}},
        {"$A50F with Y = 15", 0xA50F, 0x0F, {}},
        {"$A520 with Y = 0 (wraps to $FF)", 0xA520, 0x00, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        rig.tag_all();
        set(obj_anim_frame, 0x02);
        ASSERT_TRUE(rig.enter(c.entry, 0x10, c.y));
        EXPECT_EQ(rig.retyped(), c.retyped);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B06TripleShotLauncher, TheFinalTestAdvancesOnARunningTimer) {
    for (uint8_t timer : {0x00, 0x01, 0x80}) {
        SCOPED_TRACE(testing::Message() << "timer " << int(timer));
        LauncherRig rig;
        set(obj_anim, 0x30);
        set(obj_anim_frame, 0x00);  // not looked at from $A52C
        set(obj_anim_timer, timer);
        ASSERT_TRUE(rig.enter(0xA52C, 0x00));
        EXPECT_EQ(at(obj_flags), timer ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_anim), timer ? 0x44 : 0x30);
        // On an advance only bit 7 of the timer survives: $01 becomes $00, but $80 stays $80.
        EXPECT_EQ(at(obj_anim_timer), timer ? (timer & 0x80) : 0);
    }
}

TEST(B06TripleShotLauncher, TheVolleyCountdown) {
    // The two inputs act separately. Z set changes the animation to $48 and takes obj_work_c from
    // 5 to 4; Z clear leaves both. obj_work_b drops by one either way: 3 becomes 2 and obj_work_a
    // stays $09, but 1 reaches 0, which reloads both with $78 and moves on to state 2.
    struct Case {
        const char* what;
        uint8_t z, work_b;
        uint8_t anim, work_a, work_b_after, work_c, flags;
    } cases[] = {
        {"Z set, last frame", 1, 0x01, 0x48, 0x78, 0x78, 0x04, 0x82},
        {"Z set, frames left", 1, 0x03, 0x48, 0x09, 0x02, 0x04, 0x81},
        {"Z clear, frames left", 0, 0x05, 0x30, 0x09, 0x04, 0x05, 0x81},
        {"Z clear, last frame", 0, 0x01, 0x30, 0x78, 0x78, 0x05, 0x82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        set(obj_flags, 0x81);
        set(obj_anim, 0x30);
        set(obj_work_a, 0x09);
        set(obj_work_b, c.work_b);
        set(obj_work_c, 0x05);
        ASSERT_TRUE(rig.enter(0xA55A, 0x00, kType, c.z));
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_work_a), c.work_a);
        EXPECT_EQ(at(obj_work_b), c.work_b_after);
        EXPECT_EQ(at(obj_work_c), c.work_c);
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    LauncherRig rig;  // $A571: obj_work_b := A
    ASSERT_TRUE(rig.enter(0xA571, 0x3C));
    EXPECT_EQ(at(obj_work_b), 0x3C);
}

TEST(B06TripleShotLauncher, TheReverseTurnsRoundAndStepsBack) {
    // With carry set the direction swaps between 1 and 2, obj_work_d goes from 2 to 3, obj_work_c
    // is cleared and the state falls from 3 to 1. The $A5B3 entry falls by one state, to 2, and
    // clears obj_work_c but keeps direction, sprite and animation.
    struct Case {
        const char* what;
        uint16_t entry;
        uint8_t carry, dir;
        uint8_t dir_after, sprite_after, work_d_after, anim_after, flags_after, work_c_after;
    } cases[] = {
        {"carry clear: nothing", 0xA584, 0, 0x01, 0x01, 0xC0, 0x02, 0x30, 0x83, 0x07},
        {"carry set, facing right", 0xA584, 1, 0x01, 0x02, 0x80, 0x03, 0x49, 0x81, 0x00},
        {"carry set, facing left", 0xA584, 1, 0x02, 0x01, 0x80, 0x03, 0x49, 0x81, 0x00},
        {"back one state", 0xA5B3, 1, 0x01, 0x01, 0xC0, 0x02, 0x30, 0x82, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        set(obj_flags, 0x83);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, 0xC0);
        set(obj_work_d, 0x02);
        set(obj_work_c, 0x07);
        set(obj_anim, 0x30);
        ASSERT_TRUE(rig.enter(c.entry, 0x00, kType, 0, c.carry));
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_after);
        EXPECT_EQ(at(obj_work_d), c.work_d_after);
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_work_c), c.work_c_after);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Fills slots 31..16 except the launcher and `free_slots`.
void fill(const std::vector<int>& free_slots) {
    // Relies on a fresh rig: slots to be kept free are not cleared here, only left as they are.
    for (int s = 16; s < 32; ++s) {
        bool keep = s == kSlot;
        for (int f : free_slots) keep |= s == f;
        if (!keep) set(obj_flags, 0x80, s);
    }
}

// Expects the caller to have set the launcher to direction $02, sprite flags $C0 and y $08. The
// index i picks the table entry, which need not follow from the slot number.
void expect_shot(int s, int i) {
    SCOPED_TRACE(testing::Message() << "shot " << i << " in slot " << s);
    EXPECT_EQ(at(obj_flags, s), 0x80);
    EXPECT_EQ(at(obj_type, s), 0x00);
    EXPECT_EQ(at(obj_spawn_id, s), 0x10);
    EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
    EXPECT_EQ(at(obj_anim, s), 0x46);
    EXPECT_EQ(at(obj_sprite_flags, s), 0xD0);  // the launcher's mirror bit, $90
    EXPECT_EQ(at(obj_dir, s), 0x02);
    EXPECT_EQ(at(obj_x, s), 0x80);
    EXPECT_EQ(at(obj_x_screen, s), 0x01);
    EXPECT_EQ(at(obj_y, s), 0xFA);  // $08 - $0E, no borrow into the screen byte
    EXPECT_EQ(at(obj_y_screen, s), 0x00);
    EXPECT_EQ(at(obj_hp, s), 0x00);
    EXPECT_EQ(at(obj_xspeed, s), 0x04);
    EXPECT_EQ(at(obj_xspeed_sub, s), 0x00);
    EXPECT_EQ(at(obj_yspeed, s), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub, s), 0x00);
    EXPECT_EQ(at(obj_work_a, s), kWorkA[i]);
    EXPECT_EQ(at(obj_work_b, s), kWorkB[i]);
}

TEST(B06TripleShotLauncher, TheSpawnerMakesAShotPerFreeSlotUntilTheThird) {
    struct Case {
        const char* what;
        std::vector<int> free_slots;
        // Doubles as the index of the next shot, so starting at 2 leaves room for one shot: slot
        // 31 gets entry 2, the count ends at 3 and slot 30 stays free.
        uint8_t first;  // tmp_01 on entry
        std::vector<int> shots;
        uint8_t count_after;
    } cases[] = {
        {"all free", {31, 30, 29, 28}, 0, {31, 30, 29}, 3},
        {"two free", {27, 18}, 0, {27, 18}, 2},
        {"none free", {}, 0, {}, 0},
        {"from the third shot", {31, 30}, 2, {31}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        set(obj_dir, 0x02);
        set(obj_sprite_flags, 0xC0);
        set(obj_y, 0x08);
        fill(c.free_slots);
        // Overwrites the spawn ids so that a $10 found afterwards marks a shot made by this call.
        for (int s = 16; s < 32; ++s) set(obj_spawn_id, 0xFF, s);
        g_ram[tmp_01] = c.first;
        // Taken after the last set-up write and before the call. The array is indexed by RAM
        // address, and only $0300-$05FF is filled in.
        const std::array<uint8_t, 0x800> before = [] {
            std::array<uint8_t, 0x800> a{};
            for (int i = 0x300; i < 0x600; ++i) a[i] = g_ram[i];
            return a;
        }();
        ASSERT_TRUE(rig.enter(0xA5BC, 0x00));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_01], c.count_after);
        std::vector<int> made;
        for (int s = 31; s >= 16; --s)
            if (at(obj_spawn_id, s) == 0x10) made.push_back(s);
        // Has to be an ASSERT: the loop below uses the position in this list to work out each
        // shot's table index.
        ASSERT_EQ(made, c.shots);
        for (size_t k = 0; k < made.size(); ++k) expect_shot(made[k], c.first + static_cast<int>(k));
        if (made.empty()) {
            for (int i = 0x300; i < 0x600; ++i) EXPECT_EQ(g_ram[i], before[i]) << std::hex << i;
        }
    }
}

TEST(B06TripleShotLauncher, TheSpawnersTagEntryLoopsBackToItsTopInBankSix) {
    LauncherRig rig;
    set(obj_dir, 0x02);
    set(obj_sprite_flags, 0xC0);
    set(obj_y, 0x08);
    // Must come before slot 20 is cleared, since it marks that slot as in use.
    fill({31});
    g_ram[tmp_01] = 1;
    set(obj_flags, 0x00, 20);  // the child the caller has
    // Y names slot 20 as the child and A holds its tag. With the count at 1, slot 20 takes entry 1
    // ($22 and $55); the count becomes 2, the loop finds slot 31 for entry 2 ($33 and $66), and it
    // stops at 3.
    ASSERT_TRUE(rig.enter(0xA605, 0x10, 20));
    // Only the tag and the two work bytes are checked for slot 20, because this entry lies past
    // the steps that fill in the rest of a shot.
    EXPECT_EQ(at(obj_spawn_id, 20), 0x10);
    EXPECT_EQ(at(obj_work_a, 20), kWorkA[1]);
    EXPECT_EQ(at(obj_work_b, 20), kWorkB[1]);
    expect_shot(31, 2);  // the loop's next pass
    EXPECT_EQ(g_ram[tmp_01], 3);
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
