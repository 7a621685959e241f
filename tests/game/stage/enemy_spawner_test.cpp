// The enemy spawner: the two cursors following the view right and left (edges exactly at
// the view's edges, the wrap at 255, a cursor at 0 left alone), several entries spawned in
// one frame in list order, the spawned object's properties from bank 0's tables and its
// start values, a full set of slots, used-up entries, and the alive test that does not look
// at obj_flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr uint8_t kStage = 5;  // its data bank is 8 KB bank 5 (prg_r7 = stage)

// Placement list: entries 0-5 across screens 0-2, 6-9 on screen 3, entries $FE and $FF
// on screen $FE; every other entry far beyond ($FF:$FF).
struct Place {
    int i;
    uint8_t screen, x, y, kind;
};
const std::vector<Place> kList = {
    {0, 0x00, 0x40, 0x10, 3}, {1, 0x01, 0x10, 0x20, 3}, {2, 0x01, 0x80, 0x30, 7},
    {3, 0x01, 0xFF, 0x40, 3}, {4, 0x02, 0x00, 0x50, 3}, {5, 0x02, 0x60, 0x60, 3},
    {6, 0x03, 0x10, 0x70, 3}, {7, 0x03, 0x20, 0x70, 3}, {8, 0x03, 0x30, 0x70, 3},
    {9, 0x03, 0x40, 0x70, 3}, {0xFE, 0xFE, 0x10, 0x80, 3}, {0xFF, 0xFE, 0x20, 0x90, 3},
};

CartridgeBuilder spawner_cart() {
    CartridgeBuilder cart;
    StageDataBuilder sd;
    for (int i = 0; i < 256; ++i) sd.placement(i, 0xFF, 0xFF, 0x00, 0x00);
    for (const Place& p : kList) sd.placement(p.i, p.screen, p.x, p.y, p.kind);
    sd.put(cart, kStage);
    // spawn_bit_masks in the fixed bank.
    cart.put(30, 0xDEC2, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80});
    // Enemy property tables of 8 KB bank 0, kinds 3 and 7; speed indexes 2 and 9.
    for (int k : {3, 7}) {
        uint8_t b = static_cast<uint8_t>(k << 4);
        cart.put(0, static_cast<uint16_t>(0xA000 + k), {static_cast<uint8_t>(b | 1)});
        cart.put(0, static_cast<uint16_t>(0xA100 + k), {static_cast<uint8_t>(b | 2)});
        cart.put(0, static_cast<uint16_t>(0xA200 + k), {static_cast<uint8_t>(b | 3)});
        cart.put(0, static_cast<uint16_t>(0xA300 + k), {static_cast<uint8_t>(b | 4)});
        cart.put(0, static_cast<uint16_t>(0xA400 + k), {static_cast<uint8_t>(b | 5)});
    }
    cart.put(0, 0xA503, {2}).put(0, 0xA507, {9});
    cart.put(0, 0xA602, {0x80}).put(0, 0xA702, {0x01});
    cart.put(0, 0xA609, {0x40}).put(0, 0xA709, {0x02});
    return cart;
}

struct Spawner {
    Spawner() : m(spawner_cart()) {
        g_ram[stage] = kStage;
        g_ram[prg_r6] = 0x1A;
        g_ram[prg_r7] = kStage;
        m.map_prg(0x1A, kStage);
        for (int s = 0; s < 32; ++s) {
            g_ram[obj_flags + s] = 0;
            g_ram[obj_spawn_id + s] = 0xFF;
        }
        for (int b = 0; b < 32; ++b) g_ram[spawn_done_bits + b] = 0;
        g_ram[obj_x] = 0x80;  // the player, for facing
        g_ram[obj_x_screen] = 0x01;
    }
    // One frame of the spawner with the view at screen:x, moving right (dir 1) or left (2).
    void frame(uint8_t screen, uint8_t x, uint8_t dir, uint8_t right, uint8_t left) {
        g_ram[camera_screen] = screen;
        g_ram[scroll_x] = x;
        g_ram[scroll_dir] = dir;
        g_ram[spawn_index_right] = right;
        g_ram[spawn_index_left] = left;
        g_cpu.S = 0xBF;
        ASSERT_TRUE(jsr_addr(0xC000, 0x9C00));  // bank 26 at $8000, as the stage loop calls it
        EXPECT_EQ(g_cpu.S, 0xBF);
    }
    // Entries spawned, in the order the slots were taken (31 down).
    std::vector<int> spawned() const {
        std::vector<int> out;
        for (int s = 31; s >= 16; --s)
            if (g_ram[obj_flags + s] & 0x80) out.push_back(g_ram[obj_spawn_id + s]);
        return out;
    }
    Machine m;
};

// ---- the cursors --------------------------------------------------------------------------

struct CursorCase {
    const char* what;
    uint8_t screen, x, dir, right, left;  // view and cursors before
    std::vector<int> spawned;             // in order
    uint8_t right_after, left_after;
};

TEST(EnemySpawner, CursorsFollowTheView) {
    const std::vector<CursorCase> cases = {
        // Right: view 0:$20-1:$1F. Entries 0 and 1 come in; entry 0 is right of the left edge.
        {"right, two in one frame", 0x00, 0x20, 1, 0, 0, {0, 1}, 2, 0},
        // Right edge 1:$10 holds entry 1 exactly: spawned. One pixel less: not.
        {"right edge exact", 0x00, 0x11, 1, 1, 0, {1}, 2, 0},
        {"right edge short", 0x00, 0x10, 1, 1, 0, {}, 1, 0},
        // Left edge 0:$40 holds entry 0 exactly: the left cursor passes it, spawning nothing.
        {"left edge exact, moving right", 0x00, 0x40, 1, 2, 0, {}, 2, 1},
        // scroll_x 0: the right edge is 1:$FF of the same screen; entry 3 lies on it.
        {"scroll_x 0", 0x01, 0x00, 1, 3, 1, {3}, 4, 1},
        // Four entries at once, in list order; the left cursor passes 0-5 (at 3:$10 exactly: 6).
        {"many, in list order", 0x03, 0x10, 1, 6, 0, {6, 7, 8, 9}, 10, 7},
        // Left: view 1:$10-2:$0F. Entry 2, then entry 1 exactly at the left edge, are spawned;
        // entry 5 is passed back, entry 4 (2:$00) stays inside.
        {"left, edge exact spawned", 0x01, 0x10, 2, 6, 3, {2, 1}, 5, 1},
        // Right edge 2:$00 holds entry 4 exactly: moving left, it is passed back.
        {"right edge exact, moving left", 0x01, 0x01, 2, 5, 1, {}, 4, 1},
        // Cursors at 0 are not moved left (entry $FF would count as in view).
        {"cursor 0 not moved left", 0xFE, 0x00, 2, 0, 0, {}, 0, 0},
        // Both cursors wrap from $FF to 0 and stop there although entry 0 would go on. Entry
        // $FF is passed unspawned: the free slots' obj_spawn_id $FF counts as its own.
        {"wrap at 255", 0xFE, 0x30, 1, 0xFE, 0xFF, {0xFE}, 0, 0},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.what);
        Spawner sp;
        sp.frame(c.screen, c.x, c.dir, c.right, c.left);
        EXPECT_EQ(sp.spawned(), c.spawned);
        EXPECT_EQ(sp.m.ram(spawn_index_right), c.right_after);
        EXPECT_EQ(sp.m.ram(spawn_index_left), c.left_after);
        EXPECT_EQ(sp.m.ram(prg_r7), kStage);
    }
}

// ---- one spawn ----------------------------------------------------------------------------

TEST(EnemySpawner, SpawnCopiesPositionAndKindProperties) {
    Spawner sp;
    // Junk in the slot's bytes the spawn must clear or set.
    for (uint16_t a : {obj_y_screen, obj_x_sub, obj_y_sub, obj_work_a, obj_work_b, obj_work_c,
                       obj_work_d, obj_dir, obj_yspeed, obj_yspeed_sub, obj_anim})
        g_ram[a + 31] = 0x5C;
    sp.frame(0x00, 0x90, 1, 2, 1);  // entry 2 only: kind 7 at 1:$80, y $30
    ASSERT_EQ(sp.spawned(), std::vector<int>{2});
    EXPECT_EQ(sp.m.ram(obj_flags + 31), 0x80);
    EXPECT_EQ(sp.m.ram(obj_spawn_id + 31), 2);
    EXPECT_EQ(sp.m.ram(obj_x_screen + 31), 0x01);
    EXPECT_EQ(sp.m.ram(obj_x + 31), 0x80);
    EXPECT_EQ(sp.m.ram(obj_y + 31), 0x30);
    EXPECT_EQ(sp.m.ram(obj_sprite_flags + 31), 0x71);
    EXPECT_EQ(sp.m.ram(obj_type + 31), 0x72);
    EXPECT_EQ(sp.m.ram(obj_hit_attr + 31), 0x73);
    EXPECT_EQ(sp.m.ram(obj_anim + 31), 0x74);
    EXPECT_EQ(sp.m.ram(obj_hp + 31), 0x75);
    EXPECT_EQ(sp.m.ram(obj_xspeed_sub + 31), 0x40);  // speed index 9
    EXPECT_EQ(sp.m.ram(obj_xspeed + 31), 0x02);
    EXPECT_EQ(sp.m.ram(obj_yspeed_sub + 31), 0xAB);
    EXPECT_EQ(sp.m.ram(obj_yspeed + 31), 0xFF);
    EXPECT_EQ(sp.m.ram(obj_dir + 31), 2);  // the player at 1:$80 is not right of it
    for (uint16_t a : {obj_y_screen, obj_x_sub, obj_y_sub, obj_work_a, obj_work_b, obj_work_c, obj_work_d})
        EXPECT_EQ(sp.m.ram(a + 31), 0) << std::hex << a;
    EXPECT_EQ(sp.m.ram(prg_r7), kStage);
    EXPECT_EQ(sp.m.ram(prg_r7_applied), kStage);
    EXPECT_EQ(sp.m.ram(prg_r6_applied), 0x1A);

    // Kind 3 (speed index 2) into the next slot, facing right toward the player.
    sp.frame(0x00, 0x20, 1, 0, 0);
    EXPECT_EQ(sp.spawned(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(sp.m.ram(obj_sprite_flags + 30), 0x31);
    EXPECT_EQ(sp.m.ram(obj_xspeed_sub + 30), 0x80);
    EXPECT_EQ(sp.m.ram(obj_xspeed + 30), 0x01);
    EXPECT_EQ(sp.m.ram(obj_dir + 30), 1);
}

TEST(EnemySpawner, AllSlotsTakenSpawnsNothingButTheCursorMovesOn) {
    Spawner sp;
    for (int s = 16; s < 32; ++s) g_ram[obj_flags + s] = 0x81;
    sp.frame(0x00, 0x20, 1, 0, 0);
    EXPECT_EQ(sp.m.ram(spawn_index_right), 2);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(sp.m.ram(obj_spawn_id + s), 0xFF) << s;
    // Slots free again, the view standing: entries 0 and 1 are behind the cursor.
    for (int s = 16; s < 32; ++s) g_ram[obj_flags + s] = 0;
    sp.frame(0x00, 0x20, 1, 2, 0);
    EXPECT_TRUE(sp.spawned().empty());
}

TEST(EnemySpawner, UsedUpEntryLeavesItsIndexInAFreeSlot) {
    Spawner sp;
    g_ram[spawn_done_bits + 1] = 0x02;  // entry 9: byte 1, bit 1
    sp.frame(0x03, 0x10, 1, 9, 6);
    EXPECT_TRUE(sp.spawned().empty());
    EXPECT_EQ(sp.m.ram(spawn_index_right), 10);
    EXPECT_EQ(sp.m.ram(obj_flags + 31), 0x00);
    EXPECT_EQ(sp.m.ram(obj_spawn_id + 31), 9);
    // Entry 8 takes that slot; entry 9's index is gone from it.
    sp.frame(0x03, 0x10, 1, 8, 6);
    EXPECT_EQ(sp.spawned(), std::vector<int>{8});
    EXPECT_EQ(sp.m.ram(spawn_index_right), 10);
    EXPECT_EQ(sp.m.ram(obj_spawn_id + 30), 9);  // entry 9 tried again: slot 30 holds it
}

// The alive test looks only at obj_spawn_id: a free slot that still holds an entry's index
// keeps that entry from spawning, as a live one does.
TEST(EnemySpawner, SlotHoldingTheIndexBlocksTheSpawnWhetherFreeOrNot) {
    for (uint8_t flags : {0x00, 0x83}) {
        SCOPED_TRACE(static_cast<int>(flags));
        Spawner sp;
        g_ram[obj_flags + 20] = flags;
        g_ram[obj_spawn_id + 20] = 1;
        sp.frame(0x00, 0x20, 1, 0, 0);
        EXPECT_EQ(sp.m.ram(spawn_index_right), 2);
        EXPECT_EQ(sp.m.ram(obj_spawn_id + 31), 0);  // entry 0 spawned
        EXPECT_EQ(sp.m.ram(obj_flags + 31), 0x80);
        EXPECT_EQ(sp.m.ram(obj_flags + 30), 0x00);  // entry 1 not
        EXPECT_EQ(sp.m.ram(obj_spawn_id + 30), 0xFF);
        EXPECT_EQ(sp.m.ram(obj_flags + 20), flags);
    }
}

}  // namespace
