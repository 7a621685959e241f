// The forward shot spawner of bank 28 and the turret that opens to fire it: the shot's
// fields and its x offset by direction, the slot search, and the turret's wait, attack,
// attribute swap, shot at frame 10 and return to rest, run through the object engine. The
// test plays the sprite renderer's part by writing obj_anim_frame and obj_anim_timer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr uint16_t kSpawner = 0x8C80;
constexpr uint16_t kSpawnerRts = 0x8CCE;
constexpr uint16_t kTurret = 0x8BFD;
constexpr uint8_t kTurretType = 0x30;
constexpr uint8_t kShotType = 0x2D;

// shot_x_offset_table: +12 px heading right, -12 px heading left.
CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kTurretType, kTurret}, {kShotType, kSpawnerRts}});
    c.put(28, 0x8CCF, {0x0C, 0x00, 0xF4, 0xFF});
    return c;
}

constexpr behaviour_rig::SlotReader<> field;

struct ShotCase {
    uint8_t dir;
    uint16_t x;      // parent x_screen:x
    uint8_t y;
    uint16_t shot_x;
    uint8_t shot_y;
};

TEST(ForwardShotSpawner, ShotAheadOfTheParentByItsDirection) {
    const ShotCase cases[] = {
        {1, 0x0040, 0x80, 0x004C, 0x7A},
        {2, 0x0040, 0x80, 0x0034, 0x7A},
        {1, 0x01F8, 0x80, 0x0204, 0x7A},  // the add carries into the screen byte
        {2, 0x0205, 0x80, 0x01F9, 0x7A},  // and borrows from it
        {3, 0x0040, 0x80, 0x0034, 0x7A},  // dir AND 2 picks the entry
        {1, 0x0040, 0x03, 0x004C, 0xFD},  // 8-bit y: wraps, no screen change
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " x " << c.x << " y " << int(c.y));
        Rig rig(cart());
        rig.place(20, kTurretType, c.x, c.y);
        g_ram[obj_dir + 20] = c.dir;
        g_ram[obj_sprite_flags + 20] = 0xC4;
        // the previous occupant of slot 31 leaves what the spawner does not write
        g_ram[obj_yspeed + 31] = 0x12;
        g_ram[obj_work_a + 31] = 0x34;
        g_ram[obj_y_screen + 31] = 0x05;
        g_ram[obj_anim_timer + 31] = 0x85;
        ASSERT_TRUE(rig.call_addr(20, kSpawner));
        EXPECT_EQ(g_cpu.X, 20);
        EXPECT_EQ(g_cpu.Y, 31);
        EXPECT_EQ(g_ram[tmp_00], 31);
        EXPECT_EQ(field(obj_flags, 31), 0x80);
        EXPECT_EQ(field(obj_type, 31), kShotType);
        EXPECT_EQ(field(obj_dir, 31), c.dir);
        EXPECT_EQ(field(obj_x, 31) | field(obj_x_screen, 31) << 8, c.shot_x);
        EXPECT_EQ(field(obj_y, 31), c.shot_y);
        EXPECT_EQ(field(obj_y_screen, 31), 0);
        EXPECT_EQ(field(obj_xspeed, 31), 0x03);
        EXPECT_EQ(field(obj_xspeed_sub, 31), 0x33);
        EXPECT_EQ(field(obj_hit_attr, 31), 0xC0);
        EXPECT_EQ(field(obj_hp, 31), 1);
        EXPECT_EQ(field(obj_anim, 31), 0x28);
        EXPECT_EQ(field(obj_anim_frame, 31), 0);
        EXPECT_EQ(field(obj_anim_timer, 31), 0x80);
        EXPECT_EQ(field(obj_sprite_flags, 31), 0xD0);  // the parent's flip bit, on screen
        EXPECT_EQ(field(obj_yspeed, 31), 0x12);
        EXPECT_EQ(field(obj_work_a, 31), 0x34);
    }
}

TEST(ForwardShotSpawner, TakesTheHighestFreeSlotAndWritesNothingWhenAllAreTaken) {
    Rig rig(cart());
    rig.place(20, kTurretType, 0x0040, 0x80);
    for (int s = 16; s < 32; ++s)
        if (s != 20) g_ram[obj_flags + s] = 0x80;
    g_ram[obj_flags + 27] = 0x00;
    g_ram[obj_flags + 18] = 0x00;
    ASSERT_TRUE(rig.call_addr(20, kSpawner));
    EXPECT_EQ(g_cpu.Y, 27);
    EXPECT_EQ(field(obj_type, 27), kShotType);
    EXPECT_EQ(field(obj_flags, 18), 0x00);

    g_ram[obj_flags + 18] = 0x80;  // now all of 16-31 are in use
    std::array<ObjectSlot, 32> before;
    for (int s = 0; s < 32; ++s) before[s] = object_slot_get(s);
    g_ram[tmp_00] = 0xEE;
    ASSERT_TRUE(rig.call_addr(20, kSpawner));
    EXPECT_EQ(g_cpu.X, 20);
    EXPECT_EQ(g_cpu.Y, 15);
    EXPECT_EQ(g_ram[tmp_00], 0xEE);
    for (int s = 0; s < 32; ++s) {
        ObjectSlot now = object_slot_get(s);
        EXPECT_EQ(std::memcmp(&now, &before[s], sizeof now), 0) << "slot " << s;
    }
}

// The turret in slot 20 with the player far to its right; no contact, no shots of the player.
struct TurretRig : Rig {
    static constexpr int kSlot = 20;
    TurretRig() : Rig(cart()) {
        player(0x00C0, 0x80);
        place(kSlot, kTurretType, 0x0040, 0x80);
        g_ram[obj_anim + kSlot] = 0x26;
        g_ram[obj_hit_attr + kSlot] = 0xA0;  // hurts on contact, deflects shots
    }
    // One engine pass with the renderer's frame and timer of the turret's animation.
    bool step(uint8_t frame, uint8_t timer) {
        g_ram[obj_anim_frame + kSlot] = frame;
        g_ram[obj_anim_timer + kSlot] = timer;
        return pass();
    }
    static constexpr behaviour_rig::SlotReader<kSlot> at{};
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s)
            if (s != kSlot && (g_ram[obj_flags + s] & 0x80) && g_ram[obj_type + s] == kShotType) ++n;
        return n;
    }
};

TEST(OpeningTurret, WaitsThirtyFramesThenOpensOnlyAtTheRestingAnimationsFirstFrame) {
    TurretRig rig;
    ASSERT_TRUE(rig.step(0, 0));
    EXPECT_EQ(rig.at(obj_flags), 0x81);
    EXPECT_EQ(rig.at(obj_work_a), 0x1D);  // the frame of state 0 counts as the first
    EXPECT_EQ(rig.at(obj_work_b), 0);
    EXPECT_EQ(rig.at(obj_sprite_flags), 0xC0);  // aligned with obj_dir = 1
    for (int n = 2; n <= 30; ++n) {
        ASSERT_TRUE(rig.step(0, 0));
        ASSERT_EQ(rig.at(obj_anim), 0x26) << "pass " << n;
    }
    EXPECT_EQ(rig.at(obj_work_a), 0);
    ASSERT_TRUE(rig.step(2, 0));  // mid-cycle of the resting animation: no opening
    EXPECT_EQ(rig.at(obj_anim), 0x26);
    ASSERT_TRUE(rig.step(0, 3));
    EXPECT_EQ(rig.at(obj_anim), 0x26);
    // The switching frame does nothing else: no swap, and no turn although the player
    // has passed to the turret's other side.
    g_ram[obj_x] = 0x10;
    ASSERT_TRUE(rig.step(0, 0));
    EXPECT_EQ(rig.at(obj_anim), 0x27);
    EXPECT_EQ(rig.at(obj_hit_attr), 0xA0);
    EXPECT_EQ(rig.at(obj_dir), 1);
    EXPECT_EQ(rig.at(obj_sprite_flags), 0xC0);
    EXPECT_EQ(rig.shots(), 0);
}

// One attack as the renderer plays it, frame by frame.
struct AttackStep {
    uint8_t frame, timer;
    uint8_t anim, flags, hit_attr, work_b;
    int shots;
};

void run_attack(TurretRig& rig, const AttackStep* steps, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const AttackStep& s = steps[i];
        SCOPED_TRACE(testing::Message() << "attack step " << i);
        ASSERT_TRUE(rig.step(s.frame, s.timer));
        EXPECT_EQ(rig.at(obj_anim), s.anim);
        EXPECT_EQ(rig.at(obj_flags), s.flags);
        EXPECT_EQ(rig.at(obj_hit_attr), s.hit_attr);
        EXPECT_EQ(rig.at(obj_work_b), s.work_b);
        EXPECT_EQ(rig.shots(), s.shots);
    }
}

void open(TurretRig& rig) {
    for (int n = 0; n < 31; ++n) ASSERT_TRUE(rig.step(0, 0));
    ASSERT_EQ(rig.at(obj_anim), 0x27);
}

TEST(OpeningTurret, SwapsItsAttributesOnceFiresAtFrameTenAndRestsAtTheWrap) {
    TurretRig rig;
    open(rig);
    const AttackStep steps[] = {
        {0, 1, 0x27, 0x81, 0xC0, 1, 0},   // first attack frame that runs the attack: the swap
        {5, 2, 0x27, 0x81, 0xC0, 1, 0},
        {10, 0, 0x27, 0x81, 0xC0, 1, 1},  // first frame of frame 10: one shot
        {10, 1, 0x27, 0x81, 0xC0, 1, 1},  // only on that first frame
        {11, 0, 0x27, 0x81, 0xC0, 1, 1},
        {0, 0, 0x26, 0x80, 0xA0, 1, 1},   // the wrap: rest, state 0, attributes back
        {0, 0, 0x26, 0x81, 0xA0, 0, 1},   // the next cycle
    };
    run_attack(rig, steps, std::size(steps));
    EXPECT_EQ(rig.at(obj_work_a), 0x1D);
    // the shot: ahead of the turret to the right, 6 px up
    EXPECT_EQ(field(obj_x, 31), 0x4C);
    EXPECT_EQ(field(obj_y, 31), 0x7A);
    EXPECT_EQ(field(obj_dir, 31), 1);
}

TEST(OpeningTurret, AShortAttackAnimationSwapsButNeverFires) {
    TurretRig rig;
    open(rig);
    const AttackStep steps[] = {
        {0, 1, 0x27, 0x81, 0xC0, 1, 0},
        {1, 0, 0x27, 0x81, 0xC0, 1, 0},
        {2, 0, 0x27, 0x81, 0xC0, 1, 0},
        {0, 0, 0x26, 0x80, 0xA0, 1, 0},
    };
    run_attack(rig, steps, std::size(steps));
}

TEST(OpeningTurret, TurnsDuringTheAttackAndTheShotTakesTheNewDirection) {
    TurretRig rig;
    open(rig);
    ASSERT_TRUE(rig.step(0, 1));
    EXPECT_EQ(rig.at(obj_dir), 1);
    g_ram[obj_x] = 0x10;  // the player passes to the left
    ASSERT_TRUE(rig.step(4, 0));
    EXPECT_EQ(rig.at(obj_dir), 2);
    EXPECT_EQ(rig.at(obj_sprite_flags), 0x80);  // flipped with the change
    ASSERT_TRUE(rig.step(4, 1));
    EXPECT_EQ(rig.at(obj_sprite_flags), 0x80);  // no further flip without a change
    ASSERT_TRUE(rig.step(10, 0));
    ASSERT_EQ(rig.shots(), 1);
    EXPECT_EQ(field(obj_dir, 31), 2);
    EXPECT_EQ(field(obj_x, 31), 0x34);
    EXPECT_EQ(field(obj_sprite_flags, 31), 0x90);
}

TEST(OpeningTurret, DirectEntryReturnsWithTheSlotAndOneRts) {
    TurretRig rig;
    for (uint16_t addr : {0x8BFD, 0x8C12, 0x8C2A, 0x8C2D, 0x8C42, 0x8C59, 0x8C69, 0x8C7F}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(TurretRig::kSlot, addr));
        EXPECT_EQ(g_cpu.X, TurretRig::kSlot);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
