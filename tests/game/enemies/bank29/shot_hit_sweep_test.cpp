// The shot-hit step of bank 29 with its upper-half sweep: the weapon-hit entry's animation
// change undone, the animation timer cleared on every call, and on a defeat the object and
// every in-use enemy-side object above line $80 freed with the stage hook told; its two
// inner entries on their own.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_BB01_b14();
void func_BB27_b14();
void func_BB2E_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 24;
constexpr uint8_t kType = 0x66;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// The weapon-hit entry as the test wants it: damage taken from obj_hp, a hit animation
// and timer written, the carry it would give.
struct HitStep {
    int calls = 0;
    uint8_t damage = 0;
};
HitStep g_hit;
void hit_stand_in() {
    ++g_hit.calls;
    uint8_t hp = g_ram[obj_hp + g_cpu.X];
    g_ram[obj_hp + g_cpu.X] = hp > g_hit.damage ? static_cast<uint8_t>(hp - g_hit.damage) : 0;
    if (g_hit.damage) {
        g_ram[obj_anim + g_cpu.X] = 0x71;
        g_ram[obj_anim_timer + g_cpu.X] = 0x85;
    }
    g_cpu.C = g_hit.damage ? 0 : 1;
    rts();
}

struct SweepRig : Rig {
    SweepRig() : Rig(behaviour_rig::cart({{kType, 0xBB01}})) {
        g_hit = HitStep{};
        player(0x0080, 0x60);
        place(kSlot, kType, 0x00C0, 0x40);
        set(obj_hp, 5);
        set(obj_anim, 0x5C);
        set(obj_anim_frame, 2);
        set(obj_anim_timer, 0x83);  // blink bit and a running hold count
        g_ram[stage_hook_state] = 0x11;
    }
};

TEST(ShotHitSweep, AHitKeepsTheAnimationAndEveryCallClearsTheTimer) {
    for (uint8_t damage : {0, 2}) {
        SCOPED_TRACE(damage);
        SweepRig rig;
        ScopedRoutine hit(0x8003, 14, hit_stand_in, "hit_stand_in");
        g_hit.damage = damage;
        ASSERT_TRUE(rig.call(kSlot, func_BB01_b14));
        EXPECT_EQ(g_hit.calls, 1);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_hp), 5 - damage);
        EXPECT_EQ(at(obj_anim), 0x5C);  // the hit animation is undone
        EXPECT_EQ(at(obj_anim_frame), 2);
        EXPECT_EQ(at(obj_anim_timer), 0);  // blink bit included
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(g_ram[stage_hook_state], 0x11);  // written only on a defeat
    }
}

TEST(ShotHitSweep, ADefeatFreesTheObjectAndTheInUseEnemiesAboveLine80) {
    SweepRig rig;
    ScopedRoutine hit(0x8003, 14, hit_stand_in, "hit_stand_in");
    g_hit.damage = 5;
    struct Other {
        int slot;
        uint8_t flags, y, y_screen, flags_after;
    } others[] = {
        {31, 0x81, 0x7F, 0, 0x00},  // just above the middle: freed
        {30, 0x80, 0x80, 0, 0x80},  // on line $80: kept
        {29, 0x83, 0x10, 1, 0x00},  // another screen: obj_y_screen is not looked at
        {20, 0x05, 0x10, 0, 0x05},  // not in use: left alone
        {16, 0xC2, 0x00, 0, 0x00},  // the last slot of the sweep
        {15, 0x80, 0x10, 0, 0x80},  // the player's side is never swept
        {3, 0x80, 0x10, 0, 0x80},
    };
    for (const Other& o : others) {
        set(obj_flags, o.flags, o.slot);
        set(obj_y, o.y, o.slot);
        set(obj_y_screen, o.y_screen, o.slot);
    }
    ASSERT_TRUE(rig.call(kSlot, func_BB01_b14));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_flags), 0x00);  // its own slot, although it lies above line $80 too
    EXPECT_EQ(at(obj_anim), 0x5C);   // no defeat animation
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(g_ram[stage_hook_state], 0x80);
    for (const Other& o : others) {
        SCOPED_TRACE(o.slot);
        EXPECT_EQ(at(obj_flags, o.slot), o.flags_after);
        EXPECT_EQ(at(obj_y, o.slot), o.y);
    }
    EXPECT_EQ(at(obj_flags, 0), 0x80);
}

TEST(ShotHitSweep, TheObjectEngineRunsItAsABehaviourWithTheRealHitEntry) {
    SweepRig rig;
    set(obj_hp, 0);  // already without hit points: the sweep runs without any shot
    set(obj_flags, 0x80, 27);
    set(obj_y, 0x30, 27);
    set(obj_type, 0x00, 27);  // type 0 has no behaviour to run
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00);
    EXPECT_EQ(at(obj_flags, 27), 0x00);
    EXPECT_EQ(g_ram[stage_hook_state], 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ShotHitSweep, InnerEntriesSweepFromTheCallersYOrOnlyClearTheTimer) {
    SweepRig rig;
    for (int s = 16; s < 32; ++s) {
        if (s == kSlot) continue;
        set(obj_flags, 0x80, s);
        set(obj_y, 0x20, s);
    }
    // $BB27 with Y = 3: the loop step first, so slots 18, 17 and 16 only.
    ASSERT_TRUE(rig.call(kSlot, [] {
        g_cpu.Y = 3;
        func_BB27_b14();
    }));
    for (int s = 16; s < 32; ++s) {
        if (s == kSlot) continue;
        SCOPED_TRACE(s);
        EXPECT_EQ(at(obj_flags, s), s <= 18 ? 0x00 : 0x80);
    }
    EXPECT_EQ(g_ram[stage_hook_state], 0x80);
    EXPECT_EQ(at(obj_flags), 0x80);  // not its own slot: that is freed before $BB27
    EXPECT_EQ(at(obj_anim_timer), 0);

    g_ram[stage_hook_state] = 0;
    set(obj_anim_timer, 0x84);
    ASSERT_TRUE(rig.call(kSlot, func_BB2E_b14));
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(g_ram[stage_hook_state], 0);
    EXPECT_EQ(at(obj_flags, 31), 0x80);
}

}  // namespace
