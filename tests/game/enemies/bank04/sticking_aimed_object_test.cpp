// The sticking aimed object of bank 4 through the object engine (bank 28 at $8000, bank 4 at
// $A000): aimed once at 4 px per frame from its x plus the offset by obj_dir AND 1, it flies
// with the floor or ceiling test first and then the wall test, the sprite flip opposite to
// the movers'; a hit sticks it (animation $0C, state 2) and 30 frames later it becomes type
// $48 with animation $59; $0D follows $0C once $0C has played; the entries $A6AF and $A6BD.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 23;
constexpr uint8_t kType = 0xAA;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Screen 0: floor row $90, ceiling row $20, one wall tile at x $C0 and one at x $30, both
// on row $60. Row set $12 floor, $13 ceiling; column set $1E right, $1F left.
CartridgeBuilder sticking_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10).at(0, x, 0x20, 0x10);
    l.at(0, 0xC0, 0x60, 0x10).at(0, 0x30, 0x60, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x13}, {0x1F}, {}}, {{kType, 0xA633}});
    c.put(4, 0xA6E3, {0xF0, 0x10});  // aim point offset: left, right
    return c;
}

struct StickingRig : Rig {
    StickingRig() : Rig(sticking_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        player(0x0088, 0x60);
        place(kSlot, kType, 0x0080, 0x60);
    }
    // In flight (state 1) at x, y along dir at 4 px per frame on each axis the dir names.
    void flying(uint8_t x, uint8_t y, uint8_t dir) {
        set(obj_flags, 0x81);
        set(obj_x, x);
        set(obj_y, y);
        set(obj_dir, dir);
        set(obj_xspeed, dir & 3 ? 4 : 0);
        set(obj_xspeed_sub, 0);
        set(obj_yspeed, dir & 0x0C ? 4 : 0);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, 0x1E);
    }
    // A direct entry with A and the carry a test chooses, X = the object.
    bool enter(uint16_t addr, uint8_t a, uint8_t carry) {
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.Y = kType;
        g_cpu.A = a;
        g_cpu.C = carry;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, addr) && g_cpu.S == behaviour_rig::kStackTop;
    }
};

TEST(B04StickingAimedObject, TheAimIsTakenFromAPointBesideIt) {
    struct Case {
        uint8_t dir;       // obj_dir as placed: picks the offset
        uint8_t want_dir;  // toward the player as seen from the offset point
        uint8_t x_after;   // after the first frame's flight at 4 px per frame
        uint8_t flip;      // obj_sprite_flags bit 6 after it
    };
    // The player at x $88, level: right of $80 - $10, left of $80 + $10.
    const Case cases[] = {{0x02, 0x05, 0x84, 0x00}, {0x01, 0x06, 0x7C, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        StickingRig rig;
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_dir), c.want_dir);
        EXPECT_EQ(at(obj_xspeed), 4);
        EXPECT_EQ(at(obj_xspeed_sub), 0);
        EXPECT_EQ(at(obj_yspeed), 0);
        EXPECT_EQ(at(obj_work_b), 0x80) << "obj_x kept across the aim";
        EXPECT_EQ(at(obj_work_a), 0x1E);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_x), c.x_after);
        EXPECT_EQ(at(obj_y), 0x60);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, c.flip);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04StickingAimedObject, ItFliesUntilAFloorCeilingOrWallStopsIt) {
    struct Case {
        const char* what;
        uint8_t x, y, dir;
        uint8_t want_x, want_y, want_flags;
    };
    const Case cases[] = {
        {"free, up and left", 0x80, 0x60, 0x0A, 0x7C, 0x5C, 0x81},
        {"free, down and right", 0x80, 0x60, 0x05, 0x84, 0x64, 0x81},
        // The floor test comes first: that frame's horizontal move is skipped.
        {"floor", 0x80, 0x7E, 0x05, 0x80, 0x80, 0x82},
        {"ceiling", 0x80, 0x42, 0x0A, 0x80, 0x40, 0x82},
        {"right wall", 0xB6, 0x60, 0x01, 0xB8, 0x60, 0x82},
        {"left wall", 0x4A, 0x60, 0x02, 0x48, 0x60, 0x82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickingRig rig;
        rig.flying(c.x, c.y, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), c.want_x);
        EXPECT_EQ(at(obj_y), c.want_y);
        EXPECT_EQ(at(obj_flags), c.want_flags);
        EXPECT_EQ(at(obj_anim), c.want_flags == 0x82 ? 0x0C : 0x00);
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04StickingAimedObject, ThirtyFramesAfterTheHitItBecomesTypeFortyEight) {
    StickingRig rig;
    rig.flying(0x80, 0x7E, 0x05);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags), 0x82);
    for (int f = 1; f <= 30; ++f) {
        set(obj_anim_timer, 2);  // the renderer's count: $0C still playing
        ASSERT_TRUE(rig.pass()) << "frame " << f;
        if (f < 30) {
            ASSERT_EQ(at(obj_type), kType) << "frame " << f;
            ASSERT_EQ(at(obj_anim), 0x0C) << "frame " << f;
            ASSERT_EQ(at(obj_work_a), 0x1E - f);
        }
    }
    EXPECT_EQ(at(obj_type), 0x48);
    EXPECT_EQ(at(obj_anim), 0x59);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04StickingAimedObject, AnimationThirteenFollowsTwelveOnceItHasPlayed) {
    struct Case {
        uint8_t anim, timer, frame, want;
    };
    const Case cases[] = {{0x0C, 0, 0, 0x0D}, {0x0C, 3, 0, 0x0C}, {0x0C, 0, 1, 0x0C}, {0x0D, 0, 0, 0x0D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anim " << int(c.anim) << " timer " << int(c.timer)
                                        << " frame " << int(c.frame));
        StickingRig rig;
        set(obj_flags, 0x82);
        set(obj_work_a, 9);
        set(obj_anim, c.anim);
        set(obj_anim_timer, c.timer);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim), c.want);
        EXPECT_EQ(at(obj_work_a), 8);
        EXPECT_EQ(at(obj_x), 0x80) << "stuck: no move";
    }
}

TEST(B04StickingAimedObject, EntryA6BDComparesTheAItIsGiven) {
    struct Case {
        uint8_t a, want;
    };
    const Case cases[] = {{0x0C, 0x0D}, {0x12, 0x12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << int(c.a));
        StickingRig rig;
        set(obj_flags, 0x82);
        set(obj_work_a, 9);
        set(obj_anim, 0x12);
        ASSERT_TRUE(rig.enter(0xA6BD, c.a, 0));
        EXPECT_EQ(at(obj_anim), c.want);
        EXPECT_EQ(at(obj_work_a), 8);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B04StickingAimedObject, EntryA6AFSticksOnTheCarry) {
    for (uint8_t carry : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "carry " << int(carry));
        StickingRig rig;
        set(obj_flags, 0x81);
        set(obj_anim, 0x22);
        ASSERT_TRUE(rig.enter(0xA6AF, 0x00, carry));
        EXPECT_EQ(at(obj_flags), carry ? 0x82 : 0x81);
        EXPECT_EQ(at(obj_anim), carry ? 0x0C : 0x22);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
