// Hopping gunner of bank 6 (bank 28 at $8000, bank 6 at $A000): the initialisers and the
// five hop-preparation entries reached through the state dispatch (A = $A0); the random hop
// set-up that consumes the incoming carry; the firing step (count-down with Z clear, shots
// on frames 1 and 3 with Z set, counted even without a free slot, and the frame reset of
// its own animation set-up); the shot spawner's offset pairs, child fields and no-slot case.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::kStackTop;
using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0xC0, kFiller = 0xC1, kShot = 0xAF;
constexpr uint16_t kLoneReturn = 0xA1C7;
// Shot offset pairs (low, high): frame 1 right +$10, frame 1 left -$20, other frames right
// +$30, left -$40.
const std::vector<uint8_t> kOffsets = {0x10, 0x00, 0xE0, 0xFF, 0x30, 0x00, 0xC0, 0xFF};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

uint8_t hop_sub(int i) { return static_cast<uint8_t>(0x10 + i); }
uint8_t hop_whole(int i) { return static_cast<uint8_t>(0x20 + i); }
uint8_t hop_work_d(int i) { return static_cast<uint8_t>(0x30 + i); }

CartridgeBuilder gunner_cart(uint16_t state0_handler = 0xA044) {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA000}, {kFiller, kLoneReturn}, {kShot, kLoneReturn}});
    c.put(6, 0xA02F, {static_cast<uint8_t>(state0_handler)});
    c.put(6, 0xA034, {static_cast<uint8_t>(state0_handler >> 8)});
    std::vector<uint8_t> sub, whole, work_d;
    for (int i = 0; i < 8; ++i) {
        sub.push_back(hop_sub(i));
        whole.push_back(hop_whole(i));
        work_d.push_back(hop_work_d(i));
    }
    c.put(6, 0xA1C8, sub);
    c.put(6, 0xA1D0, whole);
    c.put(6, 0xA1D8, work_d);
    c.put(6, 0xA246, kOffsets);
    return c;
}

struct GunnerRig : Rig {
    explicit GunnerRig(const CartridgeBuilder& c) : Rig(c) {
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(0x0100, 0x80);
        place(kSlot, kType, 0x01F8, 0x70);
    }
    // A direct entry with A, Y and Z as a test needs them, X = the gunner.
    bool enter(uint16_t addr, uint8_t a, uint8_t y, bool z, bool c = false) {
        g_cpu.S = kStackTop;
        g_cpu.X = kSlot;
        g_cpu.Y = y;
        g_cpu.A = a;
        g_cpu.Z = z;
        g_cpu.C = c;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, addr) && g_cpu.S == kStackTop;
    }
    int shots() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += s != kSlot && (at(obj_flags, s) & 0x80) && at(obj_type, s) == kShot;
        return n;
    }
    void fill_slots() {
        for (int s = 16; s < 32; ++s)
            if (s != kSlot) place(s, kFiller, 0x0010, 0x10);
    }
};

TEST(B06HoppingGunner, InitialisersAndHopPreparationEntriesFromTheStateDispatch) {
    struct Case {
        uint16_t handler;
        uint8_t flags, anim_frame, anim_timer, work_c;
        bool hop;  // faced the player and took the random hop
    };
    // Before: flags $80, frame 5, timer $83, obj_work_c $33; the dispatch leaves A = $A0.
    const Case cases[] = {
        {0xA044, 0xE1, 0x05, 0x83, 0x33, false}, {0xA046, 0xA1, 0x05, 0x83, 0x33, false},
        {0xA07D, 0x81, 0xA0, 0x00, 0x08, true},  {0xA080, 0x81, 0x05, 0x00, 0x08, true},
        {0xA082, 0x81, 0x05, 0xA0, 0x08, true},  {0xA085, 0x81, 0x05, 0x83, 0x08, true},
        {0xA08D, 0x80, 0x05, 0x83, 0x33, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handler $" << std::hex << c.handler);
        GunnerRig rig(gunner_cart(c.handler));
        set(obj_anim_frame, 0x05);
        set(obj_anim_timer, 0x83);
        set(obj_work_c, 0x33);
        set(obj_dir, 1);  // the player is to the left: facing turns it to 2
        g_ram[rng_state] = 0x10;
        g_ram[rng_state + 1] = 0x22;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_anim_frame), c.anim_frame);
        EXPECT_EQ(at(obj_anim_timer), c.anim_timer);
        EXPECT_EQ(at(obj_work_c), c.work_c);
        if (c.hop) {
            // Facing left leaves the carry set: $10 + $22 + 1 = $33, entry 3.
            EXPECT_EQ(at(obj_dir), 2);
            EXPECT_EQ(g_ram[rng_state + 1], 0x33);
            EXPECT_EQ(at(obj_yspeed), 0x06);
            EXPECT_EQ(at(obj_yspeed_sub), 0x88);
            EXPECT_EQ(at(obj_xspeed_sub), hop_sub(3));
            EXPECT_EQ(at(obj_xspeed), hop_whole(3));
            EXPECT_EQ(at(obj_work_d), hop_work_d(3));
        } else {
            EXPECT_EQ(at(obj_dir), 1);
            EXPECT_EQ(g_ram[rng_state + 1], 0x22);
            EXPECT_EQ(at(obj_yspeed), 0xFF);
            EXPECT_EQ(at(obj_xspeed), 0x00);
            EXPECT_EQ(at(obj_work_d), 0x00);
        }
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HoppingGunner, FacingRightLeavesTheCarryClearForTheHop) {
    GunnerRig rig(gunner_cart(0xA08D));
    rig.player(0x0280, 0x80);
    set(obj_dir, 2);
    g_ram[rng_state] = 0x10;
    g_ram[rng_state + 1] = 0x22;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(g_ram[rng_state + 1], 0x32);
    EXPECT_EQ(at(obj_xspeed), hop_whole(2));
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B06HoppingGunner, HopSetUpStirsTheIncomingCarryIntoItsIndex) {
    struct Case {
        uint8_t rng0, rng1;
        bool carry;
        uint8_t sum;
    };
    const Case cases[] = {{0x00, 0x00, true, 0x01}, {0x00, 0x00, false, 0x00}, {0xF0, 0x15, true, 0x06},
                          {0x03, 0x04, false, 0x07}, {0xFF, 0xFF, true, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.rng0) << "+" << int(c.rng1) << " C" << c.carry);
        GunnerRig rig(gunner_cart());
        g_ram[rng_state] = c.rng0;
        g_ram[rng_state + 1] = c.rng1;
        ASSERT_TRUE(rig.enter(0xA1A2, 0x55, 0x00, false, c.carry));
        const int i = c.sum & 7;
        EXPECT_EQ(g_ram[rng_state], c.rng0);
        EXPECT_EQ(g_ram[rng_state + 1], c.sum);
        EXPECT_EQ(g_cpu.Y, i);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_yspeed_sub), 0x88);
        EXPECT_EQ(at(obj_yspeed), 0x06);
        EXPECT_EQ(at(obj_xspeed_sub), hop_sub(i));
        EXPECT_EQ(at(obj_xspeed), hop_whole(i));
        EXPECT_EQ(at(obj_work_d), hop_work_d(i));
        EXPECT_EQ(rig.misses(), 0u);  // ends on the lone RTS at $A1C7
    }
}

// The turn toward the player ($A836) replaced by a stand-in that can show an animation frame
// to the checks behind it (the animation set-up in front of it starts the frame at 0).
int s_turns;
int s_frame_after_turn;  // -1: leave the frame alone
void turn_stand_in() {
    ++s_turns;
    if (s_frame_after_turn >= 0) g_ram[obj_anim_frame + g_cpu.X] = static_cast<uint8_t>(s_frame_after_turn);
    rts();
}
struct TurnStandIn {
    RoutineFn old;
    explicit TurnStandIn(int frame) {
        s_turns = 0;
        s_frame_after_turn = frame;
        old = runtime_register_routine(0x8836, 3, turn_stand_in, "turn_stand_in");
    }
    ~TurnStandIn() { runtime_register_routine(0x8836, 3, old, "func_8836_b3"); }
};

TEST(B06HoppingGunner, FiringStepCountsDownOrFiresOnFramesOneAndThree) {
    struct Case {
        const char* what;
        bool z;
        uint8_t work_a, work_b;
        int frame;  // what the checks see after the turn; -1: the animation set-up's 0
        bool full;  // all slots 16-31 in use
        int shots;
        uint8_t work_a_after, work_b_after, anim, work_c;
    };
    const Case cases[] = {
        {"Z clear counts down only", false, 0, 0, 1, false, 0, 0, 0, 0x11, 0x04},
        {"first shot on frame 1", true, 0, 0, 1, false, 1, 1, 0, 0x28, 0x05},
        {"frame 3 without a first shot", true, 0, 0, 3, false, 0, 0, 0, 0x29, 0x10},
        {"second shot on frame 3", true, 1, 0, 3, false, 1, 0, 0, 0x29, 0x10},
        {"both fired, frame 3 ends", true, 1, 1, 3, false, 0, 0, 0, 0x29, 0x10},
        {"between the shots", true, 1, 0, 2, false, 0, 1, 0, 0x28, 0x05},
        {"no free slot still counts", true, 0, 0, 1, true, 0, 1, 0, 0x28, 0x05},
        {"own set-up resets the frame", true, 0, 0, -1, false, 0, 0, 0, 0x28, 0x05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GunnerRig rig(gunner_cart());
        TurnStandIn turn(c.frame);
        if (c.full) rig.fill_slots();
        set(obj_anim, 0x11);
        set(obj_anim_frame, 1);
        set(obj_work_a, c.work_a);
        set(obj_work_b, c.work_b);
        set(obj_work_c, 0x05);
        ASSERT_TRUE(rig.enter(0xA0A6, 0xA0, 0x02, c.z));
        EXPECT_EQ(rig.shots(), c.shots);
        EXPECT_EQ(s_turns, c.z ? 1 : 0);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(at(obj_work_b), c.work_b_after);
        EXPECT_EQ(at(obj_anim), c.anim);
        EXPECT_EQ(at(obj_work_c), c.work_c);
        EXPECT_EQ(at(obj_flags), 0x80);  // the step keeps the state
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HoppingGunner, ShotSpawnerTakesTheOffsetPairOfFrameAndFacing) {
    struct Case {
        uint8_t dir, frame, x, x_screen;
    };
    // Gunner at $01F8: frame 1 right +$10, frame 1 left -$20, frame 0 right +$30, frame 2 left -$40.
    const Case cases[] = {{1, 1, 0x08, 0x02}, {2, 1, 0xD8, 0x01}, {1, 0, 0x28, 0x02}, {2, 2, 0xB8, 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " frame " << int(c.frame));
        GunnerRig rig(gunner_cart());
        set(obj_dir, c.dir);
        set(obj_anim_frame, c.frame);
        set(obj_sprite_flags, 0xC0);
        set(obj_y, 0xFC);
        set(obj_y_screen, 0x03, 31);
        set(obj_hp, 0x09, 31);
        set(obj_xspeed, 0x5A, 31);
        ASSERT_TRUE(rig.enter(0xA1E0, 0x00, 0x00, false));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_cpu.Y, 31);
        EXPECT_EQ(g_ram[tmp_00], 31);
        EXPECT_EQ(at(obj_x, 31), c.x);
        EXPECT_EQ(at(obj_x_screen, 31), c.x_screen);
        EXPECT_EQ(at(obj_y, 31), 0x03);  // y + 7 wraps with no screen carry
        EXPECT_EQ(at(obj_y_screen, 31), 0x00);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(at(obj_hp, 31), 0x00);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_anim, 31), 0x27);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x8B);
        EXPECT_EQ(at(obj_type, 31), kShot);
        EXPECT_EQ(at(obj_xspeed, 31), 0x5A);  // left as it was
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HoppingGunner, ShotSpawnerWithNoFreeSlotWritesNothing) {
    GunnerRig rig(gunner_cart());
    rig.fill_slots();
    g_ram[tmp_00] = 0x44;
    std::vector<uint8_t> objects0(g_ram + 0x300, g_ram + 0x600);
    ASSERT_TRUE(rig.enter(0xA1E0, 0x00, 0x00, false));
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x300, g_ram + 0x600), objects0);
    EXPECT_EQ(g_ram[tmp_00], 0x44);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(B06HoppingGunner, SecondHalfOfTheSpawnerFinishesTheChildInY) {
    GunnerRig rig(gunner_cart());
    set(obj_y, 0x40);
    set(obj_x, 0x66, 30);
    set(obj_x_screen, 0x07, 30);
    ASSERT_TRUE(rig.enter(0xA228, 0x00, 30, false));
    EXPECT_EQ(at(obj_y, 30), 0x47);
    EXPECT_EQ(at(obj_x, 30), 0x66);
    EXPECT_EQ(at(obj_x_screen, 30), 0x07);
    EXPECT_EQ(at(obj_type, 30), kShot);
    EXPECT_EQ(at(obj_hit_attr, 30), 0x8B);
    EXPECT_EQ(at(obj_anim, 30), 0x27);
    EXPECT_EQ(at(obj_flags, 30), 0x80);
    EXPECT_EQ(g_cpu.Y, 30);
}

}  // namespace
