// The boss entrances of bank 29 through the object engine: the fight start they both make,
// the descending marker that holds the meter empty until it arrives, the drop-in that lands
// and holds a frame, and the change into the boss of the variant obj_type AND 7 when the
// meter is full (the test fills boss_energy where the player's handler would).
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr int kMarkerSlot = 31;
constexpr uint8_t kMarkerEntrance = 0x4A;  // variant 2
constexpr uint8_t kDropIn = 0x3B;          // variant 3
constexpr uint8_t kFloorLine = 0x90;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

std::vector<uint8_t> run(uint8_t first, int n) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(first + i));
    return v;
}

CartridgeBuilder cart() {
    probe_level::Level level;
    for (int x = 0; x < 0x100; x += 16) level.at(0, x, kFloorLine, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(
        level, {{1}, {}, {}},
        {{kMarkerEntrance, 0xB6E8}, {kMarkerEntrance + 8, 0xB6E8}, {0x61, 0xB7C9},
         {kDropIn, 0xB853}, {kDropIn + 8, 0xB853}, {0x30, 0xB8C6}});
    c.put(29, 0xB7F3, run(0x60, 8));  // marker animation
    c.put(29, 0xB7FB, run(0x70, 8));  // boss type
    c.put(29, 0xB803, run(0x40, 8));  // marker CHR bank
    c.put(29, 0xB80B, run(0x10, 16)); // colours 2 and 3 by 2v
    c.put(29, 0xB81B, run(0x50, 8));  // fight CHR bank
    c.put(29, 0xB823, run(0x80, 32)); // four colours by 4v
    c.put(29, 0xB843, run(0xA0, 8));  // boss x speed fraction
    c.put(29, 0xB84B, run(0x01, 8));  // boss x speed
    c.put(29, 0xB8C7, run(0x78, 8));  // drop-in: boss type
    c.put(29, 0xB8CF, run(0xB0, 8));  // x speed fraction
    c.put(29, 0xB8D7, run(0x02, 8));  // x speed
    c.put(29, 0xB8DF, run(0xC0, 8));  // boss animation
    c.put(29, 0xB8E7, {5, 5, 5, 3, 5, 5, 5, 5});  // hold frame (variant 3: frame 3)
    c.put(29, 0xB8EF, {0, 0, 0, 0, 0, 0, 0, 0});  // floor probe set
    return c;
}

struct EntranceRig : Rig {
    EntranceRig(uint8_t type, uint8_t y) : Rig(cart()) {
        probe_set_terrain::select();
        player(0x0020, 0x80);
        place(kSlot, type, 0x0090, y);
    }
    // what the player's handler does while it waits for the meter
    void fill_meter() {
        if (g_ram[boss_energy] != 0x9C && (g_ram[frame_counter] & 3) == 0) ++g_ram[boss_energy];
        ++g_ram[frame_counter];
    }
    bool frame() {
        fill_meter();
        return pass();
    }
};

void expect_fight_started() {
    EXPECT_EQ(g_ram[player_state], 9);
    EXPECT_EQ(g_ram[boss_energy], 0x80);
    EXPECT_EQ(g_ram[sequence_flag], 0x80);
    EXPECT_EQ(g_ram[meter_slots + 2], 0x8E);
    EXPECT_EQ(g_ram[music_id], 0x0C);
}

TEST(BossEntrances, BothStartTheFightAndBecomeTheBossOnlyAtAFullMeter) {
    struct Case {
        uint8_t type, y;
        uint8_t boss_type, xspeed_sub, xspeed;
    };
    const Case cases[] = {{kMarkerEntrance, 0x50, 0x72, 0xA2, 0x03},
                          {kDropIn, 0x80, 0x7B, 0xB3, 0x05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EntranceRig rig(c.type, c.y);
        ASSERT_TRUE(rig.pass());
        expect_fight_started();
        EXPECT_EQ(at(obj_flags), 0x81);
        // bring each entrance to its waiting point: the marker gone, the drop-in on its frame
        set(obj_flags, 0, kMarkerSlot);
        set(obj_anim_frame, 3);
        for (uint8_t energy : {0x80, 0x9B, 0x9D, 0xFF}) {
            SCOPED_TRACE(energy);
            g_ram[boss_energy] = energy;
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(at(obj_type), c.type);
            EXPECT_EQ(at(obj_flags), 0x81);
        }
        g_ram[boss_energy] = 0x9C;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_type), c.boss_type);
        EXPECT_EQ(at(obj_flags), 0xC0);
        EXPECT_EQ(at(obj_hp), 0x1C);
        EXPECT_EQ(at(obj_xspeed_sub), c.xspeed_sub);
        EXPECT_EQ(at(obj_xspeed), c.xspeed);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(BossEntrances, MarkerDescendsToTheEntranceLineHoldingTheMeterEmptyThenTheBossTakesOver) {
    EntranceRig rig(kMarkerEntrance, 0x30);
    g_ram[palette_base + 0x1C] = 0x2A;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, kMarkerSlot), 0x80);
    EXPECT_EQ(at(obj_type, kMarkerSlot), 0x61);
    EXPECT_EQ(at(obj_work_b, kMarkerSlot), 0x30);
    EXPECT_EQ(at(obj_y, kMarkerSlot), 0x10);
    EXPECT_EQ(at(obj_x, kMarkerSlot), 0x90);
    EXPECT_EQ(at(obj_hit_attr, kMarkerSlot), 0x80);
    EXPECT_EQ(at(obj_anim, kMarkerSlot), 0x62);
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], 0x42);
    EXPECT_EQ(g_ram[chr_update_flag], 0xFF);
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
    const uint8_t dark[4] = {0x0F, 0x0F, 0x14, 0x15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + 0x1C + i], dark[i]) << i;
        EXPECT_EQ(g_ram[palette_base + 0x1C + i], dark[i]) << i;
    }
    set(obj_y, 0x60);  // moving the entrance does not move the marker's target
    int arrived = 0;
    for (int n = 1; n <= 80 && !arrived; ++n) {
        ASSERT_TRUE(rig.frame());
        if (at(obj_flags, kMarkerSlot) == 0) {
            arrived = n;
        } else {
            EXPECT_EQ(g_ram[boss_energy], 0x80) << n;
        }
    }
    EXPECT_EQ(arrived, 63);  // $10 to $30 at half a pixel a frame, the first step in the launch pass
    EXPECT_EQ(at(obj_y, kMarkerSlot), 0x30);
    int became = 0;
    for (int n = 1; n <= 200 && !became; ++n) {
        ASSERT_TRUE(rig.frame());
        if (at(obj_type) != kMarkerEntrance) became = n;
    }
    ASSERT_GT(became, 0);
    EXPECT_EQ(at(obj_type), 0x72);
    EXPECT_EQ(at(obj_hit_attr), 0xCA);
    EXPECT_EQ(at(obj_yspeed), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB);
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], 0x52);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + 0x1C + i], 0x88 + i) << i;  // 4v = 8 from $B823
        EXPECT_EQ(g_ram[palette_base + 0x1C + i], 0x88 + i) << i;
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(BossEntrances, TypesEightApartAreTheSameVariant) {
    for (uint8_t type : {kMarkerEntrance, static_cast<uint8_t>(kMarkerEntrance + 8)}) {
        SCOPED_TRACE(type);
        EntranceRig rig(type, 0x50);
        set(obj_flags, 0x81);
        g_ram[boss_energy] = 0x9C;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_type), 0x72);
    }
    for (uint8_t type : {kDropIn, static_cast<uint8_t>(kDropIn + 8)}) {
        SCOPED_TRACE(type);
        EntranceRig rig(type, 0x80);
        set(obj_flags, 0x81);
        set(obj_anim_frame, 3);
        g_ram[boss_energy] = 0x9C;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_type), 0x7B);
        EXPECT_EQ(at(obj_anim), 0xC3);
    }
}

TEST(BossEntrances, AMarkerTargetAboveItsStartLineIsNeverMet) {
    EntranceRig rig(kMarkerEntrance, 0x08);
    ASSERT_TRUE(rig.pass());
    int n = 0;
    while (at(obj_y_screen, kMarkerSlot) == 0 && n < 600) {
        ASSERT_TRUE(rig.frame());
        ASSERT_EQ(at(obj_flags, kMarkerSlot), 0x80) << n;
        ASSERT_EQ(g_ram[boss_energy], 0x80) << n;
        ++n;
    }
    // it left the bottom of the screen still in use: only the renderer frees it
    EXPECT_EQ(at(obj_y_screen, kMarkerSlot), 1);
    EXPECT_EQ(at(obj_flags, kMarkerSlot), 0x80);
    EXPECT_EQ(at(obj_type), kMarkerEntrance);
}

TEST(BossEntrances, WithEveryEnemySlotTakenNoMarkerGoesAndTheMeterIsFreeToFill) {
    EntranceRig rig(kMarkerEntrance, 0x50);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, 0x30, 0x0040, 0x40);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_type, kMarkerSlot), 0x30);
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], 0x42);  // CHR bank and dark palette all the same
    EXPECT_EQ(g_ram[palette_buffer + 0x1E], 0x14);
    for (int n = 0; n < 60; ++n) ASSERT_TRUE(rig.frame());
    EXPECT_GT(g_ram[boss_energy], 0x80);
}

TEST(BossEntrances, DropInFallsFreelyAboveLineEightyAndLandsBelowIt) {
    struct Case {
        uint8_t y;
        uint8_t want_energy;  // $80: not landed on the frame; else left as it was
    };
    // the floor probe at y + 16 meets the floor only from line $80 on
    const Case cases[] = {{0x7F, 0x80}, {0x80, 0x90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EntranceRig rig(kDropIn, c.y);
        set(obj_flags, 0x81);
        set(obj_anim_frame, 3);
        g_ram[boss_energy] = 0x90;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(g_ram[boss_energy], c.want_energy);
    }
}

TEST(BossEntrances, DropInThatNeverShowsItsFrameNeverBecomesTheBoss) {
    EntranceRig rig(kDropIn, 0x40);
    ASSERT_TRUE(rig.pass());
    expect_fight_started();
    set(obj_anim_timer, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_timer), 0);  // held while falling
    for (int n = 0; n < 120; ++n) {
        g_ram[boss_energy] = 0x9C;  // even a full meter is taken back
        set(obj_anim_frame, n & 1 ? 2 : 4);
        set(obj_anim_timer, 2);
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(g_ram[boss_energy], 0x80) << n;
        ASSERT_EQ(at(obj_type), kDropIn) << n;
    }
    EXPECT_EQ(at(obj_y), 0x80);  // landed on the floor
    EXPECT_EQ(at(obj_anim_timer), 2);  // the landing animation runs
    // the chosen frame: held, and the meter may fill
    set(obj_anim_frame, 3);
    g_ram[boss_energy] = 0x85;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(g_ram[boss_energy], 0x85);
}

}  // namespace
