// The stage hooks of bank 9, called through the bank's entry table as the stage loop calls
// them: the stage and screen each hook acts on, the object waves, the row of type-$EB
// objects, the tile animation's records and their shift, the block bursts, the background
// changes and the second background, with the quirks the game keeps (slot 15 overwritten,
// the row rebuilt every frame, the stale tmp_00 in the record addresses, blocks drawn with
// no free slot).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace {

constexpr int kHookBank = 9;  // 8 KB bank of the hooks, mapped at $8000

// JSR sites of the stage loop's calls of the entry table.
constexpr uint16_t kSiteWaves = 0xCB22;
constexpr uint16_t kSiteRow = 0xCB25;
constexpr uint16_t kSiteTiles = 0xCB2B;
constexpr uint16_t kSiteBgChange = 0xCB2E;
constexpr uint16_t kSiteSplit = 0xCB31;
constexpr uint16_t kSiteSecondBg = 0xCB34;

uint8_t obj(uint16_t field, int slot) { return g_ram[field + slot]; }

// Dispatch misses logged since `mark` (a value of g_miss_count_any), oldest first.
std::vector<MissRecord> misses_since(uint32_t mark) {
    std::vector<MissRecord> out;
    uint32_t fresh = g_miss_count_any - mark;
    if (fresh > 16) fresh = 16;
    for (uint32_t i = fresh; i > 0; --i) out.push_back(g_miss_ring[(g_miss_ring_head + 16 - i) % 16]);
    return out;
}

// A cartridge with bank 9's tables and one stage's level data, and a machine on it with the
// banks the stage loop maps (bank 9 at $8000, the stage's data at $A000).
struct Rig {
    CartridgeBuilder cart;
    StageDataBuilder sd;
    std::unique_ptr<Machine> m;

    void table(uint16_t addr, const std::vector<uint8_t>& bytes) { cart.put(kHookBank, addr, bytes); }

    void boot(int stage_no, int screen) {
        sd.put(cart, stage_no);
        put_stage_bank_table(cart, {});
        put_drawing_tables(cart);
        m = std::make_unique<Machine>(cart);
        g_ram[stage] = static_cast<uint8_t>(stage_no);
        g_ram[camera_screen] = static_cast<uint8_t>(screen);
        g_ram[prg_r6] = kHookBank;
        g_ram[prg_r7] = static_cast<uint8_t>(stage_no);
        m->map_prg(kHookBank, stage_no);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;  // every sound slot free
        g_cpu.S = 0xBF;
    }

    // One call of a hook through the bank's entry table, from the stage loop's JSR site;
    // S must come back balanced.
    void run(uint16_t site, uint16_t entry) {
        ASSERT_TRUE(jsr_addr(site, entry));
        ASSERT_EQ(g_cpu.S, 0xBF);
    }

    // Sound ids queued so far, in order.
    std::vector<uint8_t> sounds() const {
        std::vector<uint8_t> out;
        for (int i = 0; i < 8; ++i)
            if (g_ram[sound_queue + i] != 0x88) out.push_back(g_ram[sound_queue + i]);
        return out;
    }
};

void fill_enemy_slots() {
    for (int s = 16; s < 32; ++s) g_ram[obj_flags + s] = 0x80;
}

// ---- where each hook acts ----------------------------------------------------------------

struct PlaceCase {
    const char* hook;
    int stage_no, screen;
    bool acts;
};

TEST(StageHooks, EachHookActsOnlyOnItsStageAndScreen) {
    // What shows that a hook acted, after one call with the state below.
    struct Hook {
        const char* name;
        uint16_t site;
        uint16_t entry;
        std::function<bool()> acted;
    };
    const Hook hooks[] = {
        {"split", kSiteSplit, 0x8000, [] { return g_ram[screen_mode] == 9; }},
        {"waves", kSiteWaves, 0x8003, [] { return g_ram[hook_spawn_phase] == 4; }},
        {"row", kSiteRow, 0x8006, [] { return g_ram[obj_type + 24] == 0xEB; }},
        {"tiles", kSiteTiles, 0x8009, [] { return g_ram[ppu_update_flag] == 0xFF; }},
        {"second", kSiteSecondBg, 0x8012, [] { return g_ram[prg_r7] != 0x13; }},
    };
    const PlaceCase cases[] = {
        {"split", 14, 9, true},     {"split", 14, 10, true},   {"split", 14, 8, false},
        {"split", 14, 11, false},   {"split", 13, 9, false},   {"split", 15, 10, false},
        {"waves", 12, 13, true},    {"waves", 12, 12, false},  {"waves", 12, 14, false},
        {"waves", 11, 13, false},   {"waves", 13, 13, false},
        {"row", 15, 8, true},       {"row", 15, 7, false},     {"row", 15, 9, false},
        {"row", 14, 8, false},
        {"tiles", 5, 5, true},      {"tiles", 5, 14, true},    {"tiles", 5, 6, false},
        {"tiles", 5, 13, false},    {"tiles", 4, 5, false},    {"tiles", 6, 14, false},
        {"second", 8, 0x15, true},  {"second", 8, 0x1A, true}, {"second", 8, 0x16, false},
        {"second", 8, 0x19, false}, {"second", 7, 0x15, false}, {"second", 9, 0x1A, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hook << " stage " << c.stage_no << " screen $"
                                        << std::hex << c.screen);
        Rig rig;
        rig.boot(c.stage_no, c.screen);
        g_ram[obj_type + 31] = 0xFC;  // the second background's cue
        g_ram[prg_r7] = 0x13;         // a bank the second background replaces
        g_ram[hook_spawn_phase] = 9;
        for (const Hook& h : hooks) {
            if (std::string(h.name) != c.hook) continue;
            rig.run(h.site, h.entry);
            EXPECT_EQ(h.acted(), c.acts);
        }
    }
}

// ---- scrolled split ------------------------------------------------------------------------

TEST(StageHooks, SplitStartsEffectNineThenScrollsOnePixelPerFrame) {
    Rig rig;
    rig.boot(14, 9);
    rig.m->set_ram(split_scroll_x, {0x44});
    rig.m->set_ram(split_row, {0x55});
    rig.run(kSiteSplit, 0x8000);
    EXPECT_EQ(rig.m->ram(screen_mode), 9);
    EXPECT_EQ(rig.m->ram(split_scroll_x), 0);
    EXPECT_EQ(rig.m->ram(split_row), 0);
    EXPECT_EQ(rig.m->ram(irq_scanline), 0x2F);
    for (int i = 1; i <= 3; ++i) {
        rig.run(kSiteSplit, 0x8000);
        EXPECT_EQ(rig.m->ram(split_scroll_x), i);
    }
    // Once set, effect 9 keeps scrolling on any screen and stage.
    g_ram[stage] = 3;
    g_ram[camera_screen] = 0;
    rig.run(kSiteSplit, 0x8000);
    EXPECT_EQ(rig.m->ram(split_scroll_x), 4);
    EXPECT_EQ(rig.m->ram(screen_mode), 9);
}

// ---- object waves --------------------------------------------------------------------------

// Limits (x screen:x) $0D:$00, $0E:$80, $10:$00, $12:$40; phase k starts at list index 2k + 1.
void wave_limits(Rig& rig) {
    rig.table(hook_spawn_x_limit, {0x00, 0x80, 0x00, 0x40});
    rig.table(hook_spawn_screen_limit, {0x0D, 0x0E, 0x10, 0x12});
    rig.table(hook_spawn_passes, {1, 1, 1, 1, 2});
    rig.table(hook_spawn_start, {1, 3, 5, 7, 10});
}

TEST(StageHooks, WavesOnStageOnePickThePhaseByThePlayersPosition) {
    struct Case {
        uint8_t x_screen, x;
        int phase;  // -1: untouched, -2: reset
    };
    const Case cases[] = {
        {0x0C, 0x00, 0}, {0x0C, 0xFF, 0}, {0x0D, 0x00, 1}, {0x0E, 0x7F, 1}, {0x0E, 0x80, 2},
        {0x11, 0xFF, 3}, {0x12, 0x3F, 3}, {0x12, 0x40, -1}, {0x30, 0x00, -1}, {0x0B, 0xFF, -2},
        {0x00, 0x00, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "player $" << int(c.x_screen) << ":$" << int(c.x));
        Rig rig;
        wave_limits(rig);
        rig.boot(1, 0);
        rig.m->set_ram(hook_spawn_phase, {7, 0x20, 0x33, 0x01});  // phase, timer, index, pass
        g_ram[obj_x_screen] = c.x_screen;
        g_ram[obj_x] = c.x;
        rig.run(kSiteWaves, 0x8003);
        if (c.phase == -1) {
            EXPECT_EQ(rig.m->ram(hook_spawn_phase), 7);
            EXPECT_EQ(rig.m->ram(hook_spawn_timer), 0x20);
            EXPECT_EQ(rig.m->ram(hook_spawn_index), 0x33);
            EXPECT_EQ(rig.m->ram(hook_spawn_pass), 0x01);
        } else if (c.phase == -2) {
            EXPECT_EQ(rig.m->ram(hook_spawn_phase), 0);
            EXPECT_EQ(rig.m->ram(hook_spawn_timer), 0x3C);
            EXPECT_EQ(rig.m->ram(hook_spawn_index), 0);
            EXPECT_EQ(rig.m->ram(hook_spawn_pass), 0);
        } else {
            // A new phase: timer $3C, counted once in the same call.
            EXPECT_EQ(rig.m->ram(hook_spawn_phase), c.phase);
            EXPECT_EQ(rig.m->ram(hook_spawn_timer), 0x3B);
            EXPECT_EQ(rig.m->ram(hook_spawn_index), 2 * c.phase + 1);
            EXPECT_EQ(rig.m->ram(hook_spawn_pass), 0);
        }
    }
}

// Phase 4's list: group of 2 at index 10, group of 1 at index 13, two groups per pass.
void phase_four_list(Rig& rig) {
    wave_limits(rig);
    rig.table(static_cast<uint16_t>(hook_spawn_x + 10), {1, 0x31, 0x32, 0, 0x41});
    rig.table(static_cast<uint16_t>(hook_spawn_screen + 10), {0xEE, 0x0D, 0x0E, 0xEE, 0x0F});
    rig.table(static_cast<uint16_t>(hook_spawn_y + 10), {0xEE, 0x51, 0x52, 0xEE, 0x61});
}

TEST(StageHooks, WavesSpawnAGroupEverySixtyFramesAndRepeatThePass) {
    Rig rig;
    phase_four_list(rig);
    rig.boot(12, 13);
    g_ram[obj_flags + 31] = 0x80;  // slot 31 taken: the first object goes to 30
    std::vector<int> spawn_frames;
    for (int frame = 1; frame <= 180; ++frame) {
        uint8_t before = g_ram[hook_spawn_index];
        rig.run(kSiteWaves, 0x8003);
        if (g_ram[hook_spawn_timer] == 0x3C && frame > 1) spawn_frames.push_back(frame);
        if (frame == 60) {
            // Group 1: two objects in slots 30 and 29.
            const struct { int slot; uint8_t x, xs, y; } want[] = {{30, 0x31, 0x0D, 0x51}, {29, 0x32, 0x0E, 0x52}};
            for (const auto& w : want) {
                SCOPED_TRACE(w.slot);
                EXPECT_EQ(obj(obj_flags, w.slot), 0x80);
                EXPECT_EQ(obj(obj_sprite_flags, w.slot), 0x9A);
                EXPECT_EQ(obj(obj_type, w.slot), 0x00);
                EXPECT_EQ(obj(obj_y_screen, w.slot), 0x00);
                EXPECT_EQ(obj(obj_hit_attr, w.slot), 0x17);
                EXPECT_EQ(obj(obj_anim, w.slot), 0x2C);
                EXPECT_EQ(obj(obj_x, w.slot), w.x);
                EXPECT_EQ(obj(obj_x_screen, w.slot), w.xs);
                EXPECT_EQ(obj(obj_y, w.slot), w.y);
            }
            EXPECT_EQ(g_ram[hook_spawn_index], 13);
            EXPECT_EQ(g_ram[hook_spawn_pass], 1);
            EXPECT_EQ(rig.sounds(), std::vector<uint8_t>({0x23}));
            EXPECT_EQ(before, 10);
        }
        if (frame == 120) {
            // Group 2 ends the pass: back to the phase's first index.
            EXPECT_EQ(obj(obj_x, 28), 0x41);
            EXPECT_EQ(obj(obj_y, 28), 0x61);
            EXPECT_EQ(g_ram[hook_spawn_pass], 0);
            EXPECT_EQ(g_ram[hook_spawn_index], 10);
        }
    }
    EXPECT_EQ(spawn_frames, std::vector<int>({60, 120, 180}));
    // Frame 180 is group 1 again, into the next free slots.
    EXPECT_EQ(obj(obj_x, 27), 0x31);
    EXPECT_EQ(obj(obj_x, 26), 0x32);
}

TEST(StageHooks, WaveGroupWithNoFreeSlotOverwritesSlotFifteen) {
    Rig rig;
    phase_four_list(rig);
    rig.boot(12, 13);
    fill_enemy_slots();
    rig.m->set_ram(hook_spawn_phase, {4, 1, 10, 0});  // due this frame, at group 1
    rig.run(kSiteWaves, 0x8003);
    // Both objects of the group took slot 15; the second is what remains.
    EXPECT_EQ(obj(obj_flags, 15), 0x80);
    EXPECT_EQ(obj(obj_x, 15), 0x32);
    EXPECT_EQ(obj(obj_x_screen, 15), 0x0E);
    EXPECT_EQ(obj(obj_y, 15), 0x52);
    EXPECT_EQ(obj(obj_hit_attr, 15), 0x17);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(obj(obj_x, s), 0) << s;
    EXPECT_EQ(g_ram[hook_spawn_index], 13);
}

TEST(StageHooks, WavesAfterAResetRunPhaseZeroFromIndexZero) {
    Rig rig;
    wave_limits(rig);
    rig.table(hook_spawn_x, {0, 0x71});
    rig.table(hook_spawn_screen, {0, 0x0C});
    rig.table(hook_spawn_y, {0, 0x81});
    rig.boot(1, 0);
    g_ram[obj_x_screen] = 0x05;  // left of screen $0C: reset
    rig.run(kSiteWaves, 0x8003);
    EXPECT_EQ(g_ram[hook_spawn_index], 0);
    g_ram[obj_x_screen] = 0x0C;  // phase 0, which the reset already holds: no new phase
    for (int frame = 1; frame <= 60; ++frame) rig.run(kSiteWaves, 0x8003);
    // Group at index 0 (not hook_spawn_start[0] = 1): one object at x $71.
    EXPECT_EQ(obj(obj_x, 31), 0x71);
    EXPECT_EQ(obj(obj_y, 31), 0x81);
    EXPECT_EQ(g_ram[hook_spawn_timer], 0x3C);
    // Phase 0's pass has one group: back to hook_spawn_start[0].
    EXPECT_EQ(g_ram[hook_spawn_index], 1);
}

// ---- row of type-$EB objects ---------------------------------------------------------------

void row_tables(Rig& rig) {
    rig.table(hook_object_x, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80});
    rig.table(hook_object_y, {0x11, 0x21, 0x31, 0x41, 0x51, 0x61, 0x71, 0x81});
    rig.table(hook_object_hp, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
}

TEST(StageHooks, RowSetsUpTheSlotsOfClearFlagBits) {
    Rig rig;
    row_tables(rig);
    rig.boot(15, 8);
    g_ram[entry_point_flags] = 0x81;  // objects 0 and 7 used up
    for (int s = 24; s < 32; ++s) g_ram[obj_anim_timer + s] = 0x80;
    rig.run(kSiteRow, 0x8006);
    for (int k = 0; k < 8; ++k) {
        int s = 24 + k;
        SCOPED_TRACE(s);
        if (k == 0 || k == 7) {
            EXPECT_EQ(obj(obj_flags, s), 0);
            EXPECT_EQ(obj(obj_type, s), 0);
            continue;
        }
        EXPECT_EQ(obj(obj_flags, s), 0x80);
        EXPECT_EQ(obj(obj_sprite_flags, s), 0x90);
        EXPECT_EQ(obj(obj_type, s), 0xEB);
        EXPECT_EQ(obj(obj_anim, s), 0x67);
        EXPECT_EQ(obj(obj_anim_timer, s), 0);
        EXPECT_EQ(obj(obj_anim_frame, s), 0);
        EXPECT_EQ(obj(obj_y_screen, s), 0);
        EXPECT_EQ(obj(obj_hit_attr, s), 0x0B);
        EXPECT_EQ(obj(obj_x_screen, s), 8);
        EXPECT_EQ(obj(obj_x, s), 0x10 * (k + 1));
        EXPECT_EQ(obj(obj_y, s), 0x10 * (k + 1) + 1);
        EXPECT_EQ(obj(obj_hp, s), k + 1);
    }
}

TEST(StageHooks, RowIsRebuiltEveryFrameWhileSlotThirtyOneStaysFree) {
    struct Case {
        uint8_t flags;
        bool rebuilt;
    };
    const Case cases[] = {{0x80, true}, {0x00, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        Rig rig;
        row_tables(rig);
        rig.boot(15, 8);
        g_ram[entry_point_flags] = c.flags;
        rig.run(kSiteRow, 0x8006);
        EXPECT_EQ(obj(obj_flags, 31) >> 7, c.flags == 0);
        g_ram[obj_x + 26] = 0x99;  // the object moved
        g_ram[obj_hp + 26] = 0x00;
        rig.run(kSiteRow, 0x8006);
        EXPECT_EQ(obj(obj_x, 26), c.rebuilt ? 0x30 : 0x99);
        EXPECT_EQ(obj(obj_hp, 26), c.rebuilt ? 0x03 : 0x00);
    }
}

TEST(StageHooks, RowWaitsWhilePlayerStateIsEleven) {
    Rig rig;
    row_tables(rig);
    rig.boot(15, 8);
    g_ram[player_state] = 0x11;
    rig.run(kSiteRow, 0x8006);
    for (int s = 24; s < 32; ++s) EXPECT_EQ(obj(obj_type, s), 0) << s;
    g_ram[player_state] = 0x10;
    rig.run(kSiteRow, 0x8006);
    EXPECT_EQ(obj(obj_type, 24), 0xEB);
}

// ---- tile animation ------------------------------------------------------------------------

// Step s takes metatiles 12s..12s+11 of the list (ids $40 + n), group g the three from 3g, its
// tiles two columns of every record from column 2g; metatile m has tiles m, m+1, m+2, m+3.
void tile_tables(Rig& rig) {
    std::vector<uint8_t> ids(48);
    for (int n = 0; n < 48; ++n) ids[static_cast<size_t>(n)] = static_cast<uint8_t>(0x40 + n);
    rig.table(tile_anim_metatiles, ids);
    rig.table(tile_anim_step_base, {0, 12, 24, 36});
    rig.table(tile_anim_group_base, {0, 3, 6, 9});
    rig.table(tile_anim_buffer_offset, {0, 2, 4, 6});
    rig.table(tile_anim_addr_hi, {0x21, 0x21, 0x21, 0x21, 0x22, 0x22});
    rig.table(tile_anim_addr_lo, {0x04, 0x24, 0x44, 0x64, 0x04, 0x24});
    std::vector<uint8_t> ys(16);
    for (int i = 0; i < 16; ++i) ys[static_cast<size_t>(i)] = static_cast<uint8_t>(0xA0 + i);
    rig.table(tile_anim_object_y, ys);
}

std::vector<uint8_t> buffer(int n) {
    return std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + n);
}

// The 6 records of step 0 with the record addresses' low bytes raised by `lo_add`.
std::vector<uint8_t> step_zero_records(uint8_t lo_add) {
    std::vector<uint8_t> want = {
        0x21, 0x04, 7, 0x40, 0x41, 0x43, 0x44, 0x46, 0x47, 0x49, 0x4A,
        0x21, 0x24, 7, 0x42, 0x43, 0x45, 0x46, 0x48, 0x49, 0x4B, 0x4C,
        0x21, 0x44, 7, 0x41, 0x42, 0x44, 0x45, 0x47, 0x48, 0x4A, 0x4B,
        0x21, 0x64, 7, 0x43, 0x44, 0x46, 0x47, 0x49, 0x4A, 0x4C, 0x4D,
        0x22, 0x04, 7, 0x42, 0x43, 0x45, 0x46, 0x48, 0x49, 0x4B, 0x4C,
        0x22, 0x24, 7, 0x44, 0x45, 0x47, 0x48, 0x4A, 0x4B, 0x4D, 0x4E,
        0xFF,
    };
    for (int r = 0; r < 6; ++r) want[static_cast<size_t>(11 * r + 1)] += lo_add;
    return want;
}

TEST(StageHooks, TileAnimationWritesSixRecordsThenShiftsThemTheNextFrame) {
    Rig rig;
    tile_tables(rig);
    rig.boot(5, 5);
    g_ram[prg_r7] = 6;  // the hook maps the stage's data itself
    rig.m->map_prg(kHookBank, 6);
    g_ram[tmp_00] = 0;
    rig.run(kSiteTiles, 0x8009);
    EXPECT_EQ(buffer(67), step_zero_records(0));
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(g_ram[prg_r7], 5);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(obj(obj_y, 28 + k), 0xA0 + k) << k;
    EXPECT_EQ(obj(obj_y, 24), 0);
    EXPECT_EQ(g_ram[tile_anim_step], 0);
    EXPECT_EQ(g_ram[tile_anim_timer], 1);

    // The next frame: the same tiles 8 columns right; slots 24-27 move; the step advances.
    g_ram[ppu_update_flag] = 0;
    g_ram[tmp_00] = 0x55;  // not read on this frame
    rig.run(kSiteTiles, 0x8009);
    EXPECT_EQ(buffer(67), step_zero_records(8));
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(obj(obj_y, 24 + k), 0xA0 + k) << k;
    EXPECT_EQ(g_ram[tile_anim_step], 1);

    // Six quiet frames, then step 1's records.
    g_ram[ppu_update_flag] = 0;
    for (int frame = 3; frame <= 8; ++frame) {
        rig.run(kSiteTiles, 0x8009);
        EXPECT_EQ(g_ram[ppu_update_flag], 0) << frame;
    }
    EXPECT_EQ(buffer(67), step_zero_records(8));
    g_ram[tmp_00] = 0;
    rig.run(kSiteTiles, 0x8009);
    // Step 1 begins at metatile $4C: record 0 holds metatiles $4C, $4F, $52, $55 (top halves).
    const std::vector<uint8_t> rec0 = {0x21, 0x04, 7, 0x4C, 0x4D, 0x4F, 0x50, 0x52, 0x53, 0x55, 0x56};
    EXPECT_EQ(buffer(11), rec0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(obj(obj_y, 28 + k), 0xA4 + k) << k;
}

TEST(StageHooks, TileAnimationAddressesAddTheTmp00LeftByEarlierCode) {
    Rig rig;
    tile_tables(rig);
    rig.boot(5, 14);
    g_ram[tmp_00] = 0x03;
    rig.run(kSiteTiles, 0x8009);
    EXPECT_EQ(buffer(67), step_zero_records(3));
}

TEST(StageHooks, TileAnimationStepsOncePerEightFramesAndUsesItsLowTwoBits) {
    Rig rig;
    tile_tables(rig);
    rig.boot(5, 5);
    g_ram[tile_anim_step] = 0x06;  // step 2 by its low bits
    for (int frame = 1; frame <= 32; ++frame) {
        rig.run(kSiteTiles, 0x8009);
        if (frame == 1) {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(obj(obj_y, 28 + k), 0xA8 + k) << k;
            EXPECT_EQ(g_ram[ppu_update_buffer + 3], 0x58);  // metatile $40 + 24
        }
    }
    EXPECT_EQ(g_ram[tile_anim_step], 0x0A);
    EXPECT_EQ(g_ram[tile_anim_timer], 32);
}

TEST(StageHooks, TileAnimationCountersClearAwayFromItsScreens) {
    Rig rig;
    tile_tables(rig);
    rig.boot(5, 6);
    rig.m->set_ram(stage_hook_state, {0x03, 0x17, 0x02});
    rig.run(kSiteTiles, 0x8009);
    EXPECT_EQ(g_ram[stage_hook_state], 0);
    EXPECT_EQ(g_ram[tile_anim_timer], 0);
    EXPECT_EQ(g_ram[tile_anim_step], 0);
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
}

// ---- block queueing through $EEAB ------------------------------------------------------------

// The hooks queue a block with func_EEAB: its whole record list is the block's, four tile
// rows at the block's place in name table $2000 and its attribute.
void expect_block_queued(const Rig& rig, uint32_t mark, uint8_t index, int layout, int block_id) {
    EXPECT_TRUE(misses_since(mark).empty()) << "the writer and what it calls all ran";
    int blk = block_id >= 0 ? block_id : rig.sd.block_at(layout, index);
    int row = index >> 3, col = index & 7;
    uint8_t hi = static_cast<uint8_t>(0x20 + (row >> 1));
    uint8_t lo = static_cast<uint8_t>((row & 1) * 128 + col * 4);
    std::vector<uint8_t> want;
    for (int r = 0; r < 4; ++r) {
        want.insert(want.end(), {hi, static_cast<uint8_t>(lo + 32 * r), 3});
        for (int c = 0; c < 4; ++c) want.push_back(rig.sd.block_tile(blk, r, c));
    }
    want.insert(want.end(), {0x23, static_cast<uint8_t>(0xC0 | index), 0, rig.sd.block_attribute(blk), 0xFF});
    EXPECT_EQ(std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + want.size()), want);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
}

// ---- block bursts --------------------------------------------------------------------------

void burst_tables(Rig& rig) {
    rig.table(burst_block_index, {0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12, 0x13});
    rig.table(burst_object_y, {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67});
    rig.table(burst_object_x, {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77});
}

TEST(StageHooks, BlockBurstRunsToTheNextMultipleOfEight) {
    struct Case {
        uint8_t start;
        int frames;                  // frames that draw a block
        std::vector<uint8_t> sound;  // states whose step sounds
    };
    const Case cases[] = {{0x01, 7, {0x04}}, {0x10, 8, {0x10, 0x14}}, {0x05, 3, {}}, {0x08, 0, {}},
                          {0x80, 8, {0x80, 0x84}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.start));
        Rig rig;
        burst_tables(rig);
        rig.boot(5, 14);
        g_ram[obj_x_screen] = 0x0E;
        g_ram[stage_hook_state] = c.start;
        int drawn = 0;
        std::vector<uint8_t> sounded;
        for (int frame = 0; frame < 12; ++frame) {
            uint8_t state = g_ram[stage_hook_state];
            uint32_t mark = g_miss_count_any;
            int free_before = 0;
            for (int s = 16; s < 32; ++s) free_before += g_ram[obj_flags + s] < 0x80;
            size_t sounds_before = rig.sounds().size();
            rig.run(kSiteTiles, 0x8009);
            if (g_ram[stage_hook_state] == state) {
                EXPECT_EQ(state & 0x0F, 8);  // finished: nothing more
                continue;
            }
            ++drawn;
            int n = state & 7;
            expect_block_queued(rig, mark, static_cast<uint8_t>(0x08 + (n & 3) + 8 * (n >> 2)), 0x1E, -1);
            EXPECT_EQ(g_ram[stage_hook_state], state + 1);
            int slot = 31 - (drawn - 1);
            EXPECT_EQ(free_before - 1, 16 - drawn);
            EXPECT_EQ(obj(obj_type, slot), 0x19);
            EXPECT_EQ(obj(obj_flags, slot), 0x80);
            EXPECT_EQ(obj(obj_anim, slot), 0x71);
            EXPECT_EQ(obj(obj_y, slot), 0x60 + n);
            EXPECT_EQ(obj(obj_x, slot), 0x70 + n);
            EXPECT_EQ(obj(obj_x_screen, slot), 0x0E);
            if (rig.sounds().size() > sounds_before) sounded.push_back(state);
        }
        EXPECT_EQ(drawn, c.frames);
        EXPECT_EQ(sounded, c.sound);
    }
}

TEST(StageHooks, BlockBurstWithNoFreeSlotStillDrawsAndCounts) {
    Rig rig;
    burst_tables(rig);
    rig.boot(5, 5);
    fill_enemy_slots();
    g_ram[stage_hook_state] = 0x04;
    uint32_t mark = g_miss_count_any;
    rig.run(kSiteTiles, 0x8009);
    expect_block_queued(rig, mark, 0x10, 0x1E, -1);
    EXPECT_EQ(g_ram[stage_hook_state], 0x05);
    EXPECT_EQ(obj(obj_type, 15), 0);
    EXPECT_TRUE(rig.sounds().empty());  // the step's sound goes with its object
}

// ---- background change ---------------------------------------------------------------------

// Stage 3's list starts at index 4: blocks $21 and $22, then the end.
void bg_tables(Rig& rig) {
    rig.table(bg_change_base, {0, 0, 2, 4, 0, 0, 0, 0});
    rig.table(bg_change_block, {0xFF, 0xFF, 0x31, 0xFF, 0x21, 0x22, 0xFF});
    rig.table(bg_change_block_index, {0, 0, 0x1C, 0, 0x09, 0x0A, 0});
    rig.table(bg_change_object_y, {0, 0, 0x90, 0, 0x50, 0x58, 0});
    rig.table(bg_change_object_x, {0, 0, 0xA0, 0, 0x60, 0x68, 0});
}

TEST(StageHooks, BackgroundChangeDrawsOneBlockPerFrameUntilTheListEnds) {
    Rig rig;
    bg_tables(rig);
    rig.boot(3, 0x07);
    g_ram[bg_change] = 0x80;
    const struct { uint8_t block, index, y, x; } want[] = {{0x21, 0x09, 0x50, 0x60}, {0x22, 0x0A, 0x58, 0x68}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        uint32_t mark = g_miss_count_any;
        rig.run(kSiteBgChange, 0x800C);
        expect_block_queued(rig, mark, want[i].index, -1, want[i].block);
        EXPECT_EQ(g_ram[bg_change], 0x81 + i);
        int slot = 31 - i;
        EXPECT_EQ(obj(obj_type, slot), 0x19);
        EXPECT_EQ(obj(obj_flags, slot), 0x80);
        EXPECT_EQ(obj(obj_sprite_flags, slot), 0x90);
        EXPECT_EQ(obj(obj_anim, slot), 0x71);
        EXPECT_EQ(obj(obj_x_screen, slot), 0x07);
        EXPECT_EQ(obj(obj_y, slot), want[i].y);
        EXPECT_EQ(obj(obj_x, slot), want[i].x);
        EXPECT_EQ(rig.sounds().size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(rig.sounds().back(), 0x27);
    }
    // The end of the list ends the request; the count stays.
    rig.run(kSiteBgChange, 0x800C);
    EXPECT_EQ(g_ram[bg_change], 0x02);
    EXPECT_EQ(obj(obj_flags, 29), 0);
    EXPECT_EQ(g_ram[palette_upload_flag], 0);
    uint32_t mark = g_miss_count_any;
    rig.run(kSiteBgChange, 0x800C);
    EXPECT_EQ(g_ram[bg_change], 0x02);
    EXPECT_TRUE(misses_since(mark).empty());
}

TEST(StageHooks, BackgroundChangeWithNoFreeSlotStillDrawsAndAdvances) {
    Rig rig;
    bg_tables(rig);
    rig.boot(3, 0x07);
    fill_enemy_slots();
    g_ram[bg_change] = 0x81;  // second entry of the list
    uint32_t mark = g_miss_count_any;
    rig.run(kSiteBgChange, 0x800C);
    expect_block_queued(rig, mark, 0x0A, -1, 0x22);
    EXPECT_EQ(g_ram[bg_change], 0x82);
    EXPECT_EQ(obj(obj_type, 15), 0);
    EXPECT_TRUE(rig.sounds().empty());
}

TEST(StageHooks, BackgroundChangeOnStageTwoLoadsPaletteRecordThreeAtTheEnd) {
    Rig rig;
    bg_tables(rig);
    std::array<uint8_t, 20> record{};
    for (int i = 0; i < 16; ++i) record[static_cast<size_t>(i)] = static_cast<uint8_t>(0x30 + i);
    record[16] = 0x83;
    record[17] = 0x05;
    record[18] = 0xFF;
    record[19] = 0x00;
    rig.sd.palette_record(3, record);
    rig.boot(2, 0x03);
    g_ram[bg_change] = 0x80;
    for (int x = 0; x < 4; ++x) {
        g_ram[palette_cycle_step + x] = 0x09;
        g_ram[palette_cycle_timer + x] = 0x09;
    }
    // A block of the list: no palette change yet.
    rig.run(kSiteBgChange, 0x800C);
    EXPECT_EQ(g_ram[bg_change], 0x81);
    EXPECT_EQ(g_ram[palette_buffer], 0);
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0);
    // Its end: record 3's colours, its cycle entries and the CHR bank.
    rig.run(kSiteBgChange, 0x800C);
    EXPECT_EQ(g_ram[bg_change], 0x01);
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0x4E);
    EXPECT_EQ(g_ram[chr_update_flag], 0xFF);
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + i], 0x30 + i) << i;
        EXPECT_EQ(g_ram[palette_base + i], 0x30 + i) << i;
    }
    EXPECT_EQ(g_ram[palette_buffer + 16], 0);
    const uint8_t on[] = {0x80, 0x00, 0x80, 0x00};
    const uint8_t id[] = {0x03, 0x05, 0x7F, 0x00};
    for (int x = 0; x < 4; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(g_ram[palette_cycle_on + x], on[x]);
        EXPECT_EQ(g_ram[palette_cycle_id + x], id[x]);
        EXPECT_EQ(g_ram[palette_cycle_step + x], 0);
        EXPECT_EQ(g_ram[palette_cycle_timer + x], 0);
    }
}

// ---- second background ---------------------------------------------------------------------

TEST(StageHooks, SecondBackgroundDrawsLayoutThirtyOneIntoNameTableTwoThousandEightHundred) {
    Rig rig;
    rig.boot(8, 0x15);
    g_ram[obj_type + 31] = 0xFC;
    // The 17th step completes the screen; slot 31 must keep type $FC meanwhile.
    for (int frame = 1; frame <= 17; ++frame) {
        EXPECT_EQ(g_ram[screen_mode], 0) << frame;
        rig.run(kSiteSecondBg, 0x8012);
        if (frame == 1) {
            // Layout $1F ($AF00 + 64 x $1F), its first rows into name table $2800.
            EXPECT_EQ(g_ram[screen_ptr], 0xC0);
            EXPECT_EQ(g_ram[screen_ptr + 1], 0xB6);
            EXPECT_EQ(g_ram[ppu_update_buffer], 0x28);
            EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
        }
    }
    EXPECT_EQ(g_ram[screen_mode], 3);
    EXPECT_EQ(g_ram[screen_draw_done], 0);
}

TEST(StageHooks, SecondBackgroundWaitsForSlotThirtyOneAndStopsOnceDrawn) {
    struct Case {
        uint8_t type, mode;
    };
    for (const Case c : {Case{0xFB, 0}, Case{0x00, 0}, Case{0xFC, 3}}) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << int(c.mode));
        Rig rig;
        rig.boot(8, 0x1A);
        g_ram[obj_type + 31] = c.type;
        g_ram[screen_mode] = c.mode;
        g_ram[prg_r7] = 0x13;
        uint32_t mark = g_miss_count_any;
        rig.run(kSiteSecondBg, 0x8012);
        EXPECT_TRUE(misses_since(mark).empty());
        EXPECT_EQ(g_ram[prg_r7], 0x13);
        EXPECT_EQ(g_ram[screen_mode], c.mode);
    }
}

}  // namespace
