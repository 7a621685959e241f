// The block-breaking shot and the null handlers: moves, the screen-column and PPU-busy
// tests, the leftover count, and the one removed_block_bits bit, on a level with one
// removable block (stage 2, where the probes honour removed blocks).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

// Places a shot object in a chosen slot, runs its handler and reads the outcome back from g_ram:
// the shot's own slot, slot 31 for a leftover, the PPU flag and the removed-block bytes. A test
// either runs a whole frame with rig.pass(), where the shot moves before it looks for the block,
// or calls func_85D9_b14 on a slot, which does the breaking without the move. All state lives in
// the global g_ram, so each case builds a fresh ShotRig before setting its own fields.
void func_85C7_b14();
void func_85C8_b14();
void func_85D9_b14();

namespace {

constexpr uint8_t kShotType = 0x40;
constexpr int kStage = 2;
// The block: screen 1, x $B0-$BF, y $70-$7F: block 29 (odd), quadrant 3 -> byte 14 + 32,
// mask $80.
constexpr uint16_t kBlockX = 0x01B4;
// The point lies 4 px inside the block on both axes, so centring shows as a change: x $B4 becomes
// $B8 and y $74 becomes $78.
constexpr uint8_t kBlockY = 0x74;
constexpr uint16_t kBlockByte = removed_block_bits + 46;

CartridgeBuilder shot_cart() {
    CartridgeBuilder cart =
        behaviour_rig::cart({{kShotType, 0x85C9}, {0x41, 0x85C7}, {0x42, 0x85C8}});
    probe_level::Level level;
    level.at(1, 0xB0, 0x70, 0x70);
    // Row set 6: one point at the object.
    probe_level::Sets sets;
    // Seven identical entries make index 6 valid; offset 0 puts the probe on the object's own
    // position.
    sets.rows.assign(7, {0, 0x00, 0x00});
    level.put(cart, kStage);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

// The defaults let a break go through: both PPU flags are zero, and with scroll 0 the block point
// is at screen column $B4. A test then upsets one condition at a time.
struct ShotRig : behaviour_rig::Rig {
    ShotRig() : Rig(shot_cart()) {
        g_ram[stage] = kStage;
        g_ram[ppu_update_flag] = 0;
        g_ram[ppu_column_flag] = 0;
        g_ram[scroll_x] = 0;
        player(0x0100, 0xA0);
    }
    // A shot of slot s at x, y heading by dir with x speed 2.
    void shot(int s, uint16_t x, uint8_t y, uint8_t dir) {
        place(s, kShotType, x, y);
        g_ram[obj_dir + s] = dir;
        g_ram[obj_xspeed + s] = 2;
    }
    // Counts over all 64 bytes, so a stray bit outside kBlockByte is noticed too. A count of 1
    // together with $80 in kBlockByte proves that no other block was marked.
    int bits_set() const {
        int n = 0;
        for (int i = 0; i < 64; ++i) n += __builtin_popcount(g_ram[removed_block_bits + i]);
        return n;
    }
};

TEST(NullHandlers, ReturnAtOnce) {
    ShotRig rig;
    rig.place(20, 0x41, 0x0100, 0x40);
    // Both routines are called directly on slot 20, so the type placed there does not choose the
    // handler. X must still hold the slot, and $0300-$05FF must be unchanged byte for byte.
    for (RoutineFn fn : {func_85C7_b14, func_85C8_b14}) {
        uint8_t before[0x300];
        std::copy(g_ram + 0x300, g_ram + 0x600, before);
        ASSERT_TRUE(rig.call(20, fn));
        EXPECT_EQ(g_cpu.X, 20);
        EXPECT_TRUE(std::equal(before, before + 0x300, g_ram + 0x300));
    }
}

TEST(BlockBreakingShot, MovesAlongBitZeroOfItsDirection) {
    struct Case {
        uint8_t dir;
        uint8_t want_x;
    };
    // Bit 1 has no say: 3 moves right like 1, and 0 moves left like 2. From $40 at speed 2 that
    // gives $42 or $3E.
    for (Case c : {Case{1, 0x42}, Case{3, 0x42}, Case{2, 0x3E}, Case{0, 0x3E}}) {
        ShotRig rig;
        rig.shot(20, 0x0040, 0x40, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[obj_x + 20], c.want_x) << "dir " << int(c.dir);
    }
}

TEST(BlockBreakingShot, BreaksTheBlockLeavesAType27AndFreesItsSlot) {
    ShotRig rig;
    rig.shot(2, kBlockX - 2, kBlockY, 1);  // one frame's move puts it on the block
    // The stale $77 must end as $01, so the break has to write the screen byte itself, while the
    // $05 in obj_hp must survive.
    g_ram[obj_x_screen + 31] = 0x77;       // fields the child set-up leaves alone
    g_ram[obj_hp + 31] = 0x05;
    g_ram[obj_spawn_id + 2] = 9;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_flags + 2], 0x00);
    EXPECT_EQ(g_ram[obj_spawn_id + 2], 0xFF);
    // The leftover in slot 31, centred in the 16-px block.
    EXPECT_EQ(g_ram[obj_flags + 31], 0x80);
    EXPECT_EQ(g_ram[obj_type + 31], 0x27);
    EXPECT_EQ(g_ram[obj_anim + 31], 0x71);
    EXPECT_EQ(g_ram[obj_x + 31], 0xB8);
    EXPECT_EQ(g_ram[obj_x_screen + 31], 0x01);
    EXPECT_EQ(g_ram[obj_y + 31], 0x78);
    EXPECT_EQ(g_ram[obj_hit_attr + 31], 0x00);
    EXPECT_EQ(g_ram[obj_hp + 31], 0x05);
    // The erase is queued and exactly one bit marks the block.
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(g_ram[kBlockByte], 0x80);
    EXPECT_EQ(rig.bits_set(), 1);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BlockBreakingShot, AMarkedBlockIsEmptyForTheNextShot) {
    ShotRig rig;
    rig.shot(2, kBlockX, kBlockY, 1);
    g_ram[obj_xspeed + 2] = 0;
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(g_ram[kBlockByte], 0x80);
    // The first break left this flag at $FF. Unless it is cleared, the busy test alone would stop
    // the second shot and the removed-block bit would go untested.
    g_ram[ppu_update_flag] = 0;
    rig.shot(3, kBlockX, kBlockY, 1);
    g_ram[obj_xspeed + 3] = 0;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_flags + 3], 0x80);  // flies on
    EXPECT_EQ(g_ram[obj_type + 3], kShotType);
    EXPECT_EQ(g_ram[ppu_update_flag], 0x00);
    // Free slots are handed out from 31 downwards, so with the first leftover in 31 a second would
    // appear here.
    EXPECT_EQ(g_ram[obj_flags + 30], 0x00);  // no second leftover
}

TEST(BlockBreakingShot, BreaksOnlyInScreenColumns10ToEF) {
    struct Case {
        uint8_t scroll;  // obj_x - scroll_x = $B4 - scroll
        bool breaks;
    };
    // Both edges from each side: $B4 - $A5 = $0F fails and $B4 - $A4 = $10 breaks; $B4 - $C5 wraps
    // to $EF and breaks, $B4 - $C4 wraps to $F0 and fails.
    const Case cases[] = {{0xA5, false}, {0xA4, true}, {0xC5, true}, {0xC4, false}};
    for (const Case& c : cases) {
        ShotRig rig;
        g_ram[scroll_x] = c.scroll;
        rig.shot(2, kBlockX, kBlockY, 1);
        ASSERT_TRUE(rig.call(2, func_85D9_b14));
        SCOPED_TRACE(testing::Message() << "obj_x - scroll_x = $" << std::hex
                                        << int(uint8_t(0xB4 - c.scroll)));
        EXPECT_EQ(g_cpu.X, 2);
        EXPECT_EQ(g_ram[obj_flags + 2] == 0, c.breaks);
        EXPECT_EQ(rig.bits_set(), c.breaks ? 1 : 0);
    }
}

TEST(BlockBreakingShot, BusyPpuBufferLeavesEverythingForTheNextFrame) {
    // Either flag alone must hold the break back, so each gets its own run with the other left at
    // zero.
    for (uint16_t busy : {uint16_t(ppu_update_flag), uint16_t(ppu_column_flag)}) {
        ShotRig rig;
        g_ram[busy] = 1;
        rig.shot(2, kBlockX, kBlockY, 1);
        g_ram[obj_xspeed + 2] = 0;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
        EXPECT_EQ(g_ram[obj_type + 2], kShotType);
        EXPECT_EQ(g_ram[obj_flags + 31], 0x00);
        EXPECT_EQ(rig.bits_set(), 0);
        g_ram[busy] = 0;  // free again: the retry breaks it
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[obj_flags + 2], 0x00);
        EXPECT_EQ(g_ram[obj_type + 31], 0x27);
        EXPECT_EQ(rig.bits_set(), 1);
    }
}

TEST(BlockBreakingShot, EnemySideShotOnlyMoves) {
    ShotRig rig;
    // Same approach as the slot 2 shot that breaks the block; only the slot differs. It reaches
    // $B4, on the block, and still nothing is marked or queued.
    rig.shot(16, kBlockX - 2, kBlockY, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_x + 16], 0xB4);
    EXPECT_EQ(g_ram[obj_flags + 16], 0x80);
    EXPECT_EQ(g_ram[obj_type + 16], kShotType);
    EXPECT_EQ(g_ram[ppu_update_flag], 0x00);
    EXPECT_EQ(rig.bits_set(), 0);
}

TEST(BlockBreakingShot, LeftoverCountDecidesWhoBecomesTheLeftover) {
    // The count is compared for equality with three, not as an upper limit: four type $27 objects
    // still allow another. At exactly three, or with slots 16-31 all in use, the shot itself turns
    // into the leftover.
    struct Case {
        const char* what;
        std::vector<int> type27_slots;  // in use with type $27
        int others_in_use;              // further slots from 16 up, in use with type 5
        bool spawns;
    };
    const Case cases[] = {
        {"two out", {20, 21}, 0, true},
        {"exactly three", {20, 21, 22}, 0, false},
        {"four made elsewhere", {20, 21, 22, 23}, 0, true},
        {"three in slots 1-15 do not count", {5, 6, 7}, 0, true},
        {"no free slot", {}, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShotRig rig;
        for (int s : c.type27_slots) {
            g_ram[obj_flags + s] = 0x80;
            g_ram[obj_type + s] = 0x27;
        }
        for (int i = 0; i < c.others_in_use; ++i) {
            g_ram[obj_flags + 16 + i] = 0x80;
            g_ram[obj_type + 16 + i] = 0x05;
        }
        rig.shot(2, kBlockX, kBlockY, 1);
        // Seeded with low bits set: when the shot becomes the leftover, $85 must come out as $80.
        g_ram[obj_anim_timer + 2] = 0x85;
        g_ram[obj_spawn_id + 2] = 7;
        ASSERT_TRUE(rig.call(2, func_85D9_b14));
        EXPECT_EQ(g_cpu.X, 2);
        // The block is marked whichever object ends up as the leftover, so these checks stand
        // before the branch.
        EXPECT_EQ(rig.bits_set(), 1);
        EXPECT_EQ(g_ram[kBlockByte], 0x80);
        if (c.spawns) {
            EXPECT_EQ(g_ram[obj_flags + 2], 0x00);
            EXPECT_EQ(g_ram[obj_spawn_id + 2], 0xFF);
            EXPECT_EQ(g_ram[obj_type + 31], 0x27);
        } else {
            // The shot is the leftover: type 0, animation $71, centred, state kept.
            EXPECT_EQ(g_ram[obj_flags + 2], 0x80);
            EXPECT_EQ(g_ram[obj_type + 2], 0x00);
            EXPECT_EQ(g_ram[obj_anim + 2], 0x71);
            EXPECT_EQ(g_ram[obj_anim_timer + 2], 0x80);
            EXPECT_EQ(g_ram[obj_x + 2], 0xB8);
            EXPECT_EQ(g_ram[obj_x_screen + 2], 0x01);
            EXPECT_EQ(g_ram[obj_y + 2], 0x78);
            EXPECT_EQ(g_ram[obj_spawn_id + 2], 7);
            // In the full-slots case slot 31 holds a filler object with flags $80, so its
            // emptiness can be checked only when no fillers were placed.
            if (c.others_in_use == 0) {
                EXPECT_EQ(g_ram[obj_flags + 31], 0x00);
            }
        }
    }
}

}  // namespace
