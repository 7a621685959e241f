// Row and column probes, their filters, prologue and epilogue on a synthetic cartridge: the
// probe-set tables and filter tables sit at their fixed-bank addresses, the level data
// (screen map, layouts, blocks, metatile attributes) in the stage's bank at $A000
// (tests/game/objects/probe_level.h).
#include <gtest/gtest.h>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"

void func_E94D();
void func_EA92();
void func_EB05();
void func_EB0C();
void func_EB24();
void func_EB30();
void func_EB8A();

namespace {

using namespace probe_level;

// Row set 0: three points from (dx -8, dy +16) stepping 8 then 16 pixels right.
// Column set 0: three points from (dx -16, dy +4) stepping 16 down; set 1: one point at
// dx -16; set 2: one point at the object.
const Sets kSets{{{2, 0x10, 0xF8, 8, 16}, {0, 0xF0, 0x00}},
                 {{2, 0xF0, 0x04, 16, 16}, {0, 0xF0, 0x00}, {0, 0x00, 0x00}}};

TEST(RowProbe, ThreePointsReportTypesHighestAndOr) {
    // Object at screen 1, x $40, y $50: points at y $60 and x $38, $40, $50.
    Level level;
    level.at(1, 0x38, 0x60, 0x20).at(1, 0x50, 0x60, 0x60);
    Rig rig(cart_with(level, kSets, 3));
    g_ram[stage] = 3;
    rig.place(4, 1, 0x40, 0, 0x50);
    ASSERT_TRUE(rig.probe(func_E8D6, 4, 0));
    EXPECT_EQ(g_ram[probe_types + 2], 0x20);  // first point in the highest entry
    EXPECT_EQ(g_ram[probe_types + 1], 0x00);
    EXPECT_EQ(g_ram[probe_types + 0], 0x60);  // last point in $42
    EXPECT_EQ(g_ram[tmp_10], 0x60 | 0x20);
    EXPECT_EQ(g_ram[probe_max_type], 0x60);
    EXPECT_EQ(g_ram[tmp_11], 0x60);
    EXPECT_EQ(g_ram[tmp_12], 0x50);
    EXPECT_EQ(g_ram[tmp_13], 1);
    EXPECT_EQ(g_ram[probe_index], 2);
    EXPECT_EQ(g_cpu.X, 4);
    EXPECT_EQ(g_cpu.A, 4);
    EXPECT_EQ(g_ram[prg_r7], 5);
    EXPECT_EQ(a000_bank(), 5);  // the caller's bank is back
    EXPECT_EQ(g_ram[prg_r7_saved], 5);
}

TEST(RowProbe, StepIntoTheNextScreenReadsColumnZero) {
    // First point at x $F8 of screen 0 (dx -8 from $00 of screen 1 would be the same);
    // steps 8 and 16 reach $00 and $10 of screen 1.
    Level level;
    level.at(0, 0xF8, 0x60, 0x40).at(1, 0x00, 0x60, 0x10).at(1, 0x10, 0x60, 0x30).at(0, 0x00, 0x60, 0x70);
    Rig rig(cart_with(level, kSets, 3));
    g_ram[stage] = 3;
    rig.place(0, 1, 0x00, 0, 0x50);  // dx -8 borrows into screen 0
    g_ram[invuln_timer] = 1;
    ASSERT_TRUE(rig.probe(func_E8D6, 0, 0));
    EXPECT_EQ(g_ram[probe_types + 2], 0x40);
    EXPECT_EQ(g_ram[probe_types + 1], 0x10);
    EXPECT_EQ(g_ram[probe_types + 0], 0x30);
    EXPECT_EQ(g_ram[tmp_13], 1);
    EXPECT_EQ(g_ram[tmp_12], 0x10);
    EXPECT_EQ(g_ram[block_index], (0x60 >> 5) * 8 + 0);
    EXPECT_EQ(g_ram[tmp_10], 0x70);
}

TEST(RowProbe, PointRowOffTheScreenReportsNothing) {
    struct Case {
        uint8_t y_screen, y, set;
        bool outside;
    };
    // set 0: dy +$10; set 1: dy -$10.
    const Case cases[] = {
        {1, 0x50, 0, true},     // on another screen
        {0xFF, 0x50, 0, true},  // above the visible screen
        {0, 0xE8, 0, true},     // $F8: below line $EF
        {0, 0xDF, 0, false},    // $EF: the last line
        {0, 0xF8, 0, true},     // the add carries
        {0, 0x08, 1, true},     // above the top: no carry
        {0, 0x10, 1, false},    // line 0
    };
    for (const Case& c : cases) {
        Level level;
        for (int x = 0; x < 256; x += 16)
            for (int y = 0; y < 240; y += 16) level.at(0, x, y, 0x50);
        Rig rig(cart_with(level, kSets, 3));
        g_ram[stage] = 3;
        rig.place(0, 0, 0x80, c.y_screen, c.y);
        g_ram[tmp_10] = 0xAA;
        g_ram[probe_max_type] = 0xAA;
        ASSERT_TRUE(rig.probe(func_E8D6, 0, c.set)) << int(c.y);
        uint8_t n = c.set == 0 ? 3 : 1;
        if (c.outside) {
            for (int i = 0; i < n; ++i) EXPECT_EQ(g_ram[probe_types + i], 0) << int(c.y);
            EXPECT_EQ(g_ram[tmp_10], 0) << int(c.y);
            EXPECT_EQ(g_ram[probe_max_type], 0);
            EXPECT_EQ(g_ram[pending_player_state], 0) << "deadly terrain, but no request";
        } else {
            EXPECT_EQ(g_ram[probe_max_type], 0x50) << int(c.y);
            EXPECT_EQ(g_ram[pending_player_state], 0x0E) << int(c.y);
        }
        EXPECT_EQ(g_ram[prg_r7], 5);
    }
}

TEST(ColumnProbe, FirstPointIsPulledIntoTheScreen) {
    struct Case {
        uint8_t y_screen, y, set;
        uint8_t first_y;
    };
    // Column set 1: one point at dx -16; set 0: dy +4, three points 16 apart.
    const Case cases[] = {
        {0xFF, 0x80, 1, 0x00},  // above: line 0
        {2, 0x80, 1, 0xEF},     // below: line $EF
        {0, 0x80, 1, 0x80},
        {0, 0xEC, 0, 0xEF},     // $F0: clamped; later points wrap
        {0, 0xFE, 0, 0xEF},     // the add carries
    };
    for (const Case& c : cases) {
        Level level;
        level.at(0, 0x80, 0x00, 0x20).at(0, 0x80, 0xE0, 0x30).at(0, 0x80, 0x80, 0x40);
        level.at(0, 0x80, 0xF0, 0x60);  // the lower half of block row 7, below the screen
        Rig rig(cart_with(level, kSets, 3));
        g_ram[stage] = 3;
        rig.place(3, 0, 0x90, c.y_screen, c.y);
        ASSERT_TRUE(rig.probe(func_E9E3, 3, c.set));
        uint8_t n = c.set == 0 ? 3 : 1;
        uint8_t expect_first = c.first_y == 0 ? 0x20 : c.first_y == 0xEF ? 0x30 : 0x40;
        EXPECT_EQ(g_ram[probe_types + n - 1], expect_first) << int(c.y_screen) << " " << int(c.y);
        EXPECT_EQ(g_ram[tmp_12], 0x80);  // dx -16 or 0 from $90
        if (c.set == 0) {
            // $EF + 16 = $FF reads the block's lower half (line $F0); + 16 more wraps to
            // $0F, which stays on block row 7 and reads its upper half (line $E0) again.
            EXPECT_EQ(g_ram[probe_types + 1], 0x60);
            EXPECT_EQ(g_ram[probe_types + 0], 0x30);
            EXPECT_EQ(g_ram[tmp_11], 0x0F);
            EXPECT_EQ(g_ram[block_index], 0x38 + 4);
        }
    }
}

TEST(ColumnProbe, PointsStepDownThroughBlocks) {
    // Set 0 from x $90 - 16, y $10 + 4: points at y $14, $24, $34.
    Level level;
    level.at(2, 0x80, 0x10, 0x10).at(2, 0x80, 0x20, 0x20).at(2, 0x80, 0x30, 0x60);
    Rig rig(cart_with(level, kSets, 3));
    g_ram[stage] = 3;
    rig.place(5, 2, 0x90, 0, 0x10);
    ASSERT_TRUE(rig.probe(func_E9E3, 5, 0));
    EXPECT_EQ(g_ram[probe_types + 2], 0x10);
    EXPECT_EQ(g_ram[probe_types + 1], 0x20);
    EXPECT_EQ(g_ram[probe_types + 0], 0x60);
    EXPECT_EQ(g_ram[tmp_10], 0x70);
    EXPECT_EQ(g_ram[probe_max_type], 0x60);
    EXPECT_EQ(g_ram[tmp_11], 0x34);
    EXPECT_EQ(g_ram[tmp_13], 2);
    EXPECT_EQ(g_cpu.A, 5);
    EXPECT_EQ(a000_bank(), 5);
}

TEST(Probes, DeadlyTerrainRequestsAPlayerState) {
    struct Case {
        const char* what;
        RoutineFn probe;
        uint8_t slot, type_a, type_b, invuln, pending, state;
        uint8_t expect;
    };
    const Case cases[] = {
        {"row on $30", func_E8D6, 0, 0x30, 0x00, 0, 0, 1, 0x06},
        {"row on $30 and $50", func_E8D6, 0, 0x30, 0x50, 0, 0, 1, 0x0E},
        {"row on $50", func_E8D6, 0, 0x50, 0x00, 0, 0, 1, 0x0E},
        {"column on $30", func_E9E3, 0, 0x30, 0x00, 0, 0, 1, 0x00},
        {"column on $50", func_E9E3, 0, 0x50, 0x00, 0, 0, 1, 0x0E},
        {"invulnerable", func_E8D6, 0, 0x30, 0x00, 4, 0, 1, 0x00},
        {"pending kept", func_E8D6, 0, 0x50, 0x00, 0, 0x09, 1, 0x09},
        {"already hit", func_E8D6, 0, 0x50, 0x00, 0, 0, 0x06, 0x00},
        {"dying", func_E9E3, 0, 0x50, 0x00, 0, 0, 0x0E, 0x00},
        {"other slot row", func_E8D6, 1, 0x50, 0x30, 0, 0, 1, 0x00},
        {"other slot column", func_E9E3, 1, 0x50, 0x00, 0, 0, 1, 0x00},
    };
    for (const Case& c : cases) {
        // Row set 0 points: y $60, x $38/$40/$50; column set 2: x $40, y $50.
        Level level;
        level.at(0, 0x38, 0x60, c.type_a).at(0, 0x50, 0x60, c.type_b).at(0, 0x40, 0x50, c.type_a);
        Rig rig(cart_with(level, kSets, 3));
        g_ram[stage] = 3;
        rig.place(c.slot, 0, 0x40, 0, 0x50);
        g_ram[invuln_timer] = c.invuln;
        g_ram[pending_player_state] = c.pending;
        g_ram[player_state] = c.state;
        ASSERT_TRUE(rig.probe(c.probe, c.slot, c.probe == func_E8D6 ? 0 : 2)) << c.what;
        EXPECT_EQ(g_ram[pending_player_state], c.expect) << c.what;
    }
}

TEST(Probes, RemovedBlocksReadEmptyInStagesTwoAndNine) {
    struct Case {
        uint8_t stage, screen;
        bool bit_set;
        uint8_t expect;
    };
    // The metatile at x $70, y $70: block 3 + 8 x 3 = 27, quadrant 3 (bottom-right); block
    // 27 is odd, so mask index 4 + 3 = 7; byte 27 >> 1 = 13 (+32 on odd screens).
    const Case cases[] = {
        {2, 0, true, 0x00},  {2, 0, false, 0x70}, {9, 0, true, 0x00},
        {3, 0, true, 0x70},  {2, 2, true, 0x00},  // screen 2 shares screen 0's bits
        {2, 1, true, 0x70},  // screen 1 uses the upper 32 bytes
    };
    for (const Case& c : cases) {
        Level level;
        level.at(c.screen, 0x70, 0x70, 0x70);
        Sets sets{{{0, 0x00, 0x00}}, {}};
        Rig rig(cart_with(level, sets, c.stage));
        g_ram[stage] = c.stage;
        rig.place(2, c.screen, 0x70, 0, 0x70);
        for (int i = 0; i < 64; ++i) g_ram[removed_block_bits + i] = 0;
        if (c.bit_set) g_ram[removed_block_bits + 13] = 0x80;  // mask 7
        ASSERT_TRUE(rig.probe(func_E8D6, 2, 0));
        EXPECT_EQ(g_ram[block_index], 27);
        EXPECT_EQ(g_ram[tmp_03], 3);
        EXPECT_EQ(g_ram[probe_types], c.expect) << int(c.stage) << " screen " << int(c.screen);
        EXPECT_EQ(g_ram[tmp_10], c.expect);
    }
}

TEST(Probes, RemovableFilterUsesTheBitOfBlockAndQuadrant) {
    // Direct calls: block 27 quadrant 3 -> mask index 7, byte 13 (+32 on odd screens).
    Rig rig(cart_with(Level{}, kSets, 2, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    g_ram[stage] = 2;
    g_ram[block_index] = 27;
    g_ram[tmp_03] = 3;
    g_ram[tmp_13] = 5;
    g_ram[removed_block_bits + 13 + 32] = 0x80;
    g_cpu.A = 0x70;
    g_cpu.X = 0x1D;
    ASSERT_TRUE(jsr(0xC000, func_EB30));
    EXPECT_EQ(g_cpu.A, 0x00);
    EXPECT_EQ(g_cpu.X, 0x1D);
    EXPECT_EQ(g_ram[tmp_07], 32);
    g_ram[removed_block_bits + 13 + 32] = 0x77;  // every bit but the mask's
    g_cpu.A = 0x70;
    ASSERT_TRUE(jsr(0xC000, func_EB30));
    EXPECT_EQ(g_cpu.A, 0x70);
    g_cpu.A = 0x30;  // other types pass whatever the bits say
    g_ram[removed_block_bits + 13 + 32] = 0xFF;
    ASSERT_TRUE(jsr(0xC000, func_EB30));
    EXPECT_EQ(g_cpu.A, 0x30);
}

TEST(Probes, OpenedBlocksFollowTheStageEvent) {
    // Stage 4's list: index 2 at $EBCE+2: camera screen 6, two blocks 27 and 9.
    auto cart = [] {
        Level level;
        level.at(0, 0x70, 0x70, 0x30);
        CartridgeBuilder c = cart_with(level, Sets{{{0, 0x00, 0x00}}, {}}, 4);
        c.put(kFixedBank8k, 0xEBC6, {0x80, 0x80, 0x80, 0x80, 0x02, 0x80, 0x80, 0x80});
        c.put(kFixedBank8k, 0xEBCE, {0x00, 0x00, 0x06, 0x01, 9, 27});
        return c;
    };
    struct Case {
        uint8_t stage, camera, bg;
        uint8_t expect_type, expect_bg;
    };
    const Case cases[] = {
        {4, 6, 0x80, 0x00, 0x80},  // listed block on the list's screen: empty, event holds
        {4, 7, 0x80, 0x30, 0x00},  // camera elsewhere: the event is dropped
        {5, 6, 0x80, 0x30, 0x00},  // stage without a list
        {4, 6, 0x00, 0x30, 0x00},  // no event
    };
    for (const Case& c : cases) {
        Rig rig(cart());
        g_ram[stage] = c.stage;
        g_ram[camera_screen] = c.camera;
        g_ram[bg_change] = c.bg;
        rig.place(7, 0, 0x70, 0, 0x70);
        // Stage 5's data bank holds no level: give it the same level.
        ASSERT_TRUE(rig.probe(func_E8D6, 7, 0));
        if (c.stage == 4) {
            EXPECT_EQ(g_ram[probe_types], c.expect_type) << int(c.camera) << int(c.bg);
        }
        EXPECT_EQ(g_ram[bg_change], c.expect_bg) << int(c.stage) << " " << int(c.camera);
    }
    // Direct: block 10 is not listed; X and Y come back.
    Rig rig(cart());
    g_ram[stage] = 4;
    g_ram[camera_screen] = 6;
    g_ram[bg_change] = 1;
    g_ram[block_index] = 10;
    g_cpu.A = 0x50;
    g_cpu.X = 0x12;
    g_cpu.Y = 0x34;
    ASSERT_TRUE(jsr(0xC000, func_EB8A));
    EXPECT_EQ(g_cpu.A, 0x50);
    EXPECT_EQ(g_cpu.X, 0x12);
    EXPECT_EQ(g_cpu.Y, 0x34);
    EXPECT_EQ(g_ram[bg_change], 1);
    g_ram[block_index] = 9;
    ASSERT_TRUE(jsr(0xC000, func_EB8A));
    EXPECT_EQ(g_cpu.A, 0x00);
    EXPECT_EQ(g_cpu.Y, 0x34);
}

TEST(Probes, ClearRemovedBlocksOnlyInStagesTwoAndNine) {
    for (uint8_t st : {2, 9, 3, 0}) {
        Rig rig(cart_with(Level{}, kSets, 3));
        g_ram[stage] = st;
        for (int i = 0; i < 64; ++i) g_ram[removed_block_bits + i] = 0xFF;
        g_ram[removed_block_bits + 64] = 0x5A;
        g_cpu.Y = 0x12;
        ASSERT_TRUE(jsr(0xC000, func_EB6D));
        bool clears = st == 2 || st == 9;
        for (int i = 0; i < 64; ++i) EXPECT_EQ(g_ram[removed_block_bits + i], clears ? 0 : 0xFF);
        EXPECT_EQ(g_ram[removed_block_bits + 64], 0x5A) << "spawn_done_bits untouched";
        EXPECT_EQ(g_cpu.A, clears ? 0 : st);
        EXPECT_EQ(g_cpu.Y, clears ? 0xFF : 0x12);
    }
}

TEST(Probes, PrologueAndEpilogueSwitchTheStageBank) {
    Rig rig(cart_with(Level{}, kSets, 3));
    g_ram[stage] = 7;
    g_ram[tmp_10] = 0x55;
    g_ram[probe_max_type] = 0x66;
    g_cpu.A = 0x21;
    g_cpu.X = 0x13;
    ASSERT_TRUE(jsr(0xC000, func_EB0C));
    EXPECT_EQ(g_cpu.A, 0x21);
    EXPECT_EQ(g_cpu.X, 0x13);
    EXPECT_EQ(g_ram[tmp_10], 0);
    EXPECT_EQ(g_ram[probe_max_type], 0);
    EXPECT_EQ(g_ram[prg_r7_saved], 5);
    EXPECT_EQ(g_ram[prg_r7], 7);
    EXPECT_EQ(a000_bank(), 7);
    ASSERT_TRUE(jsr(0xC000, func_EB24));
    EXPECT_EQ(g_ram[prg_r7], 5);
    EXPECT_EQ(a000_bank(), 5);
    EXPECT_EQ(g_cpu.A, 0x13);
    EXPECT_EQ(g_cpu.X, 0x13);
}

TEST(Probes, InnerEntriesContinueTheWalk) {
    Level level;
    level.at(1, 0x20, 0x40, 0x10).at(1, 0x30, 0x40, 0x40);
    Rig rig(cart_with(level, kSets, 3));
    g_ram[stage] = 3;
    // $E94D: the row walk from its screen step, one point at screen 1, block 17, quadrant 0.
    g_ram[prg_r7_saved] = 5;
    g_ram[tmp_10] = 0;
    g_ram[probe_max_type] = 0;
    g_ram[tmp_02] = 0;
    g_ram[tmp_03] = 0;
    g_ram[tmp_13] = 1;
    g_ram[block_index] = 17;
    g_cpu.X = 6;
    ASSERT_TRUE(jsr(0xC000, func_E94D));
    EXPECT_EQ(g_ram[probe_types], 0x10);
    EXPECT_EQ(a000_bank(), 5);
    // $EA92: the column walk from its point read; tmp_00/01 from the walk above.
    rig.m.map_prg(0, 3);
    g_ram[tmp_02] = 0;
    g_ram[tmp_03] = 1;
    ASSERT_TRUE(jsr(0xC000, func_EA92));
    EXPECT_EQ(g_ram[probe_types], 0x40);
    EXPECT_EQ(g_ram[tmp_10], 0x50);
    EXPECT_EQ(g_ram[probe_max_type], 0x40);
    // $EB05: the death request and the epilogue.
    g_ram[pending_player_state] = 0;
    g_cpu.X = 0;
    ASSERT_TRUE(jsr(0xC000, func_EB05));
    EXPECT_EQ(g_ram[pending_player_state], 0x0E);
    EXPECT_EQ(g_cpu.A, 0);
}

}  // namespace
