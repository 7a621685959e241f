// The state-table spawner of bank 4 through the object engine (bank 28 at $8000, bank 4 at
// $A000): handlers picked by the state from the tables at $A263/$A269; the wave of four
// type $A5 children 18 frames apart with frame 1 held, counted on even without a free slot;
// the row of type $A6 children from the first child number in A; the walker that counts
// down with Z clear, walks and jumps on landing, and shows animation 3 once $1D has played.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0xA1, kFiller = 0xAE, kWaveChild = 0xA5, kRowChild = 0xA6;
constexpr uint16_t kReturn = 0xA2FC;  // a lone RTS: fillers and children do nothing
// Handlers by state: wave, walker, walker's vertical step, row, bytes no function holds.
constexpr uint16_t kHandlers[6] = {0xA292, 0xA300, 0xA31A, 0xA2BC, 0xA2FD, 0xA292};
constexpr uint8_t kRowX[4] = {0x20, 0x60, 0xA0, 0xE0};
constexpr uint8_t kRowXForA2 = 0x44;  // the byte at $A449 + $A2

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor on row $90 of screen 0 (the spawner stands at y $80). Row set $1E floor, $1F
// ceiling; column set $20 right, $21 left.
CartridgeBuilder wave_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        l, {{0x1F}, {0x21}, {}},
        {{kType, 0xA003}, {kFiller, kReturn}, {kWaveChild, kReturn}, {kRowChild, kReturn}});
    std::vector<uint8_t> lo, hi;
    for (uint16_t h : kHandlers) {
        lo.push_back(static_cast<uint8_t>(h));
        hi.push_back(static_cast<uint8_t>(h >> 8));
    }
    c.put(4, 0xA263, lo);
    c.put(4, 0xA269, hi);
    c.put(4, 0xA449, std::vector<uint8_t>(kRowX, kRowX + 4));
    c.put(4, 0xA449 + 0xA2, {kRowXForA2});
    return c;
}

struct WaveRig : Rig {
    WaveRig() : Rig(wave_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        player(0x0040, 0x80);
        place(kSlot, kType, 0x0080, 0x80);
        set(obj_dir, 2);
        set(obj_xspeed, 2);
    }
    int children(uint8_t type) const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == type;
        return n;
    }
    // A direct entry with A and Z as a test needs them, X = the spawner, the engine's return.
    bool enter(uint16_t addr, uint8_t a, bool z) {
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.Y = kType;
        g_cpu.A = a;
        g_cpu.Z = z;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, addr) && g_cpu.S == behaviour_rig::kStackTop;
    }
};

TEST(B04ChildWaveSpawner, AWaveSendsFourChildren18FramesApartWithFrameOneHeld) {
    WaveRig rig;
    set(obj_work_a, 1);
    set(obj_anim, 0x1D);
    std::vector<int> sent;
    int before = 0;
    for (int f = 1; f <= 60; ++f) {
        set(obj_anim_timer, 0x85);  // the renderer's count, blink bit set
        set(obj_anim_frame, 3);
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        if (f <= 55) {  // the wave's state holds frame 1; the walker's state does not
            EXPECT_EQ(at(obj_anim_frame), 1) << "frame " << f;
            EXPECT_EQ(at(obj_anim_timer), 0) << "frame " << f;
        }
        int n = rig.children(kWaveChild);
        if (n > before) sent.push_back(f);
        before = n;
        if (f == 54) {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_work_b), 3);
        }
        if (f == 55) {
            EXPECT_EQ(at(obj_flags), 0x81) << "the wave's end advances the state";
            EXPECT_EQ(at(obj_work_b), 0x2E);
            EXPECT_EQ(at(obj_work_a), 0x12);
        }
    }
    EXPECT_EQ(sent, (std::vector<int>{1, 19, 37, 55}));
    // The first child, at the spawner, drifting up at 4 px per frame.
    EXPECT_EQ(at(obj_type, 31), kWaveChild);
    EXPECT_EQ(at(obj_x, 31), 0x80);
    EXPECT_EQ(at(obj_x_screen, 31), 0);
    EXPECT_EQ(at(obj_y, 31), 0x80);
    EXPECT_EQ(at(obj_dir, 31), 2);
    EXPECT_EQ(at(obj_yspeed, 31), 4);
    EXPECT_EQ(at(obj_yspeed_sub, 31), 0);
    EXPECT_EQ(at(obj_anim, 31), 0x12);
    EXPECT_EQ(at(obj_hit_attr, 31), 0x8B);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04ChildWaveSpawner, WithNoFreeSlotTheChildrenAreSkippedButCounted) {
    WaveRig rig;
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kFiller, 0x0010, 0x20);
    set(obj_work_a, 1);
    ASSERT_TRUE(rig.frames(54));
    EXPECT_EQ(at(obj_flags), 0x80);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_b), 0x2E);
    EXPECT_EQ(rig.children(kWaveChild), 0);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04ChildWaveSpawner, TheWalkerEnteredFromTheTableOnlyCountsDown) {
    // The high-byte load in front leaves Z clear, so the walk never starts from here.
    WaveRig rig;
    set(obj_flags, 0x81);
    set(obj_work_c, 3);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_work_c), 0xFE);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04ChildWaveSpawner, AHandlerAddressNoFunctionHoldsIsADispatchMiss) {
    WaveRig rig;
    set(obj_flags, 0x84);
    set(obj_work_c, 7);
    // Whether the engine's call comes back balanced after a jump chain that ends in a miss
    // is the dispatcher's matter; here only the miss and the untouched object count.
    rig.pass();
    EXPECT_EQ(rig.misses(), 1u);
    EXPECT_EQ(rig.missed(), (std::vector<uint16_t>{0x82FD})) << "logged under the name address";
    EXPECT_EQ(at(obj_flags), 0x84);
    EXPECT_EQ(at(obj_work_c), 7);
}

TEST(B04ChildWaveSpawner, TheRowStartsAtTheChildNumberInA) {
    struct Case {
        uint8_t a;
        std::vector<uint8_t> xs;  // of the children in slots 31, 30, ...
    };
    // From the table A is the handler's high byte $A2: one child, x from $A449 + $A2.
    const Case cases[] = {{0, {0x20, 0x60, 0xA0, 0xE0}}, {1, {0x60, 0xA0, 0xE0}}, {3, {0xE0}}, {0xA2, {kRowXForA2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << int(c.a));
        WaveRig rig;
        set(obj_flags, 0x83);
        ASSERT_TRUE(rig.enter(0xA2BC, c.a, false));
        EXPECT_EQ(rig.children(kRowChild), static_cast<int>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i) {
            int s = 31 - static_cast<int>(i);
            EXPECT_EQ(at(obj_type, s), kRowChild);
            EXPECT_EQ(at(obj_x, s), c.xs[i]);
            EXPECT_EQ(at(obj_x_screen, s), 0);
            EXPECT_EQ(at(obj_y, s), 0x20);
            EXPECT_EQ(at(obj_dir, s), 2);
            EXPECT_EQ(at(obj_xspeed, s), 1);
            EXPECT_EQ(at(obj_yspeed_sub, s), 0x62);
        }
        EXPECT_EQ(at(obj_flags), 0x84);
        EXPECT_EQ(at(obj_work_c), 0x24);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    // Through the engine: the table sends state 3 here with A = $A2.
    WaveRig rig;
    set(obj_flags, 0x83);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.children(kRowChild), 1);
    EXPECT_EQ(at(obj_x, 31), kRowXForA2);
    EXPECT_EQ(at(obj_flags), 0x84);
}

TEST(B04ChildWaveSpawner, TheWalkerStandsWhileZIsClearAndOtherwiseWalksAndJumpsOnLanding) {
    struct Case {
        bool z;
        uint8_t dir;
        uint8_t x, flags, work_c, sprite_flags;
    };
    const Case cases[] = {
        {false, 1, 0x80, 0x81, 4, 0x80},  // stands, obj_work_c 5 -> 4
        {true, 1, 0x82, 0x82, 5, 0xC0},   // right: faces right, lands, jumps
        {true, 2, 0x7E, 0x82, 5, 0x80},   // left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Z " << c.z << " dir " << int(c.dir));
        WaveRig rig;
        set(obj_flags, 0x81);
        set(obj_work_c, 5);
        set(obj_dir, c.dir);
        set(obj_anim, 0x12);
        ASSERT_TRUE(rig.enter(0xA300, 0x00, c.z));
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_flags), c.flags);
        EXPECT_EQ(at(obj_work_c), c.work_c);
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_flags);
        if (c.z) {
            EXPECT_EQ(at(obj_yspeed), 0x04);
            EXPECT_EQ(at(obj_yspeed_sub), 0x9E);
            EXPECT_EQ(at(obj_anim), 0x1D);
        } else {
            EXPECT_EQ(at(obj_anim), 0x12);
        }
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04ChildWaveSpawner, InTheAirAnimationThreeFollowsOnceTheTakeOffHasPlayed) {
    struct Case {
        uint8_t anim, timer, frame, want;
    };
    const Case cases[] = {{0x1D, 0, 0, 0x03}, {0x1D, 0, 2, 0x1D}, {0x1D, 4, 0, 0x1D}, {0x12, 0, 0, 0x12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << int(c.anim) << " timer " << int(c.timer)
                                        << " frame " << int(c.frame));
        WaveRig rig;
        set(obj_flags, 0x82);
        set(obj_y, 0x40);  // far above the floor
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
        set(obj_anim, c.anim);
        set(obj_anim_timer, c.timer);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.want);
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(at(obj_y), 0x3E);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
