// The rising platform chain of bank 28 run through the object engine over a synthetic
// level: the hidden first member's wait for the player's box, its reveal at line $E8, the
// straight rise while still inside solid ground, the zig-zag by rise_direction_table, the
// successor 180 frames after the reveal and the end off the top of the screen.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x46;
constexpr uint8_t kSuccessor = 0x14;
constexpr int kStageBank = 3;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
int x_fixed(int slot = kSlot) { return at(obj_x, slot) << 8 | at(obj_x_sub, slot); }

// Solid ground in the column x $40-$4F from line $C0 down; every row set probes the
// object's own line at x-8 and x+8.
CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x8F8A}, {kSuccessor, 0x8F8A}});
    probe_level::Level level;
    for (int y = 0xC0; y < 0xF0; y += 16) level.at(0, 0x40, y, 0x10);
    probe_level::Sets sets;
    for (int i = 0; i < 8; ++i) {
        sets.rows.push_back({1, 0x00, 0xF8, 16});
        sets.columns.push_back({1, 0xF8, 0x08, 16});
    }
    level.put(c, kStageBank);
    sets.put(c);
    put_stage_bank_table(c, {});
    c.put(28, 0x9030, {0x02, 0x01, 0x03, 0x00});  // rise_direction_table
    c.put(31, 0xFB3D, {0x08});                      // contact box 2: 8 px either way
    c.put(31, 0xFB5D, {0x08});
    return c;
}

struct ChainRig : Rig {
    ChainRig() : Rig(cart()) {
        g_ram[stage] = kStageBank;
        player(0x00C0, 0x40);
        place(kSlot, kType, 0x004B, 0x30);  // where the spawner left it, hidden
        set(obj_x_screen, 0x00);
        set(obj_sprite_flags, 0xA4);        // on screen, behind the background, hidden
        set(obj_hit_attr, 0x02);
        set(obj_xspeed_sub, 0x80);          // the spawn's x speed: 0.50 px/frame
        set(obj_xspeed, 0x00);
    }
    void touch() {
        g_ram[obj_x] = 0x4D;
        g_ram[obj_y] = 0x33;
    }
};

TEST(RisingPlatformChain, WaitsHiddenUntilThePlayersBoxTouchesIt) {
    ChainRig rig;
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_y), 0x30);
    EXPECT_EQ(at(obj_sprite_flags), 0xA4);
    rig.touch();
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_y) << 8 | at(obj_y_sub), 0xE800 - 0xCC);  // revealed and one step up
    EXPECT_EQ(at(obj_yspeed), 0x00);
    EXPECT_EQ(at(obj_yspeed_sub), 0xCC);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_work_a), 0x10);
    EXPECT_EQ(at(obj_work_c), 0xB3);                 // counting already
    EXPECT_EQ(at(obj_work_d), 0x48);                 // the column centre
    EXPECT_EQ(x_fixed(), 0x4B00);                    // at its placed x, sub cleared
    EXPECT_EQ(at(obj_sprite_flags), 0xA0);           // visible, still behind
}

TEST(RisingPlatformChain, RisesStraightInsideTheGroundThenZigZagsByTheTable) {
    ChainRig rig;
    rig.touch();
    ASSERT_TRUE(rig.pass());
    rig.player(0x00C0, 0x40);
    int in_ground = 1;
    while (at(obj_sprite_flags) & 0x20) {
        ASSERT_EQ(x_fixed(), 0x4B00);
        ASSERT_EQ(at(obj_work_a), 0x10);
        ASSERT_EQ(at(obj_work_c), 0xB4 - in_ground);
        ASSERT_TRUE(rig.pass());
        ASSERT_LT(++in_ground, 80);
    }
    EXPECT_GT(in_ground, 45);  // 41 lines at 0.80 px/frame
    // out of the ground at line $BF: the frame goes on with the sideways step
    EXPECT_EQ(at(obj_y), 0xBF);
    EXPECT_EQ(at(obj_work_c), 0xB4 - in_ground);
    EXPECT_EQ(x_fixed(), 0x4A80);
    EXPECT_EQ(at(obj_work_a), 0x0F);
    int x = x_fixed();
    ASSERT_TRUE(rig.frames(15));
    x -= 15 * 0x80;
    EXPECT_EQ(x_fixed(), x);
    EXPECT_EQ(at(obj_dir), 0x01);  // after 16 frames: entry 1
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_work_a), 0x0E);
    const uint8_t dirs[] = {0x03, 0x00, 0x02, 0x01};
    for (uint8_t d : dirs) {
        ASSERT_TRUE(rig.frames(13));
        ASSERT_NE(at(obj_dir), d);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_dir), d);  // every 14 frames the next entry
    }
    EXPECT_EQ(at(obj_work_b), 1);  // round the four entries and back to entry 1
}

TEST(RisingPlatformChain, MakesOneSuccessorInItsColumn180FramesAfterTheReveal) {
    ChainRig rig;
    rig.touch();
    ASSERT_TRUE(rig.pass());
    rig.player(0x00C0, 0x40);
    ASSERT_TRUE(rig.frames(178));
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(at(obj_work_c), 1);
    ASSERT_TRUE(rig.pass());  // the 180th frame
    EXPECT_EQ(at(obj_work_c), 0);
    ASSERT_EQ(at(obj_flags, 31), 0x81);
    EXPECT_EQ(at(obj_type, 31), kSuccessor);
    EXPECT_EQ(at(obj_x, 31), 0x48);
    // its own first step ran in the same pass (slot 31 after slot 20): up, in the ground
    EXPECT_EQ(at(obj_y, 31), 0xE7);
    EXPECT_EQ(at(obj_work_c, 31), 0xB3);
    // the chain member makes no second successor
    ASSERT_TRUE(rig.frames(200));
    int members = 0;
    for (int s = 16; s < 32; ++s) members += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kSuccessor;
    EXPECT_EQ(members, 2);  // slot 31's own successor after its 180 frames, in slot 30
    EXPECT_EQ(at(obj_type, 30), kSuccessor);
}

TEST(RisingPlatformChain, TheSuccessorsFields) {
    ChainRig rig;
    set(obj_flags, 0x81);
    set(obj_work_d, 0x58);
    set(obj_x_screen, 0x02);
    set(obj_sprite_flags, 0xC0);
    // the previous occupant of slot 31 leaves what the spawn does not write
    set(obj_x_sub, 0x77, 31);
    set(obj_spawn_id, 0x05, 31);
    set(obj_hp, 0x09, 31);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x9034));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(g_cpu.Y, 31);
    const struct {
        uint16_t field;
        uint8_t value;
    } want[] = {
        {obj_flags, 0x81},        {obj_type, 0x14},       {obj_anim, 0x70},
        {obj_anim_frame, 0x00},   {obj_sprite_flags, 0xF1}, {obj_hit_attr, 0x0F},
        {obj_x, 0x58},            {obj_x_screen, 0x02},   {obj_y, 0xE8},
        {obj_y_screen, 0x00},     {obj_yspeed, 0x00},     {obj_yspeed_sub, 0xCC},
        {obj_xspeed, 0x00},       {obj_xspeed_sub, 0x80}, {obj_dir, 0x02},
        {obj_work_a, 0x10},       {obj_work_b, 0x00},     {obj_work_c, 0xB4},
        {obj_work_d, 0x58},       {obj_x_sub, 0x77},      {obj_spawn_id, 0x05},
        {obj_hp, 0x09},
    };
    for (const auto& w : want) EXPECT_EQ(at(w.field, 31), w.value) << "field $" << std::hex << w.field;
}

TEST(RisingPlatformChain, NoFreeSlotNoSuccessorAndOffTheTopTheSlotIsFreed) {
    ChainRig rig;
    set(obj_flags, 0x81);
    set(obj_sprite_flags, 0x80);
    set(obj_work_a, 0x50);
    set(obj_work_c, 0x01);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            set(obj_flags, 0x80, s);
            set(obj_type, 0x00, s);
        }
    }
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8F8A));
    EXPECT_EQ(at(obj_work_c), 0);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), 0x00) << "slot " << s;
        }
    }
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8F8A));
    EXPECT_EQ(at(obj_work_c), 0);  // stays 0
    // rising past line 0: screen $FF, freed in that frame
    set(obj_y, 0x00);
    set(obj_y_sub, 0x80);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8F8A));
    EXPECT_EQ(at(obj_y_screen), 0xFF);
    EXPECT_EQ(at(obj_flags), 0x00);
}

TEST(RisingPlatformChain, DirectEntriesReturnWithTheSlot) {
    ChainRig rig;
    for (uint16_t addr : {0x8F8A, 0x8F97, 0x8FCF, 0x8FEC, 0x8FF9, 0x8FFC, 0x9004, 0x9009, 0x9018,
                          0x9025, 0x902F, 0x9034, 0x9095}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
