// The scenes of bank 11 run on the shared scene data (stage_cartridge::small_stage() plus
// scene_data) with nothing stood in: the teleport-out scene types messages 8 and 9, flies
// off and runs on into the map scene, which returns with the next fortress stage; the map
// scene alone does the same for the last route segment. No dispatch misses.
#include "tests/support/scene_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram.h"
#include "runtime/policy.h"
#include "tests/game/scenes/scene_rig.h"
#include "tests/support/stage_cartridge.h"

namespace {

CartridgeBuilder data_cart() {
    CartridgeBuilder cart = stage_cartridge::small_stage();
    scene_data::put_scene_data(cart);
    return cart;
}

// A byte of the cartridge as the CPU reads it with `bank` mapped in the window of `addr`.
uint8_t rom(CartridgeBuilder& cart, int bank, uint16_t addr) {
    return cart.prg()[static_cast<size_t>(bank * 0x2000 + (addr & 0x1FFF))];
}
uint16_t word(CartridgeBuilder& cart, int bank, uint16_t lo, uint16_t hi) {
    return static_cast<uint16_t>(rom(cart, bank, lo) | rom(cart, bank, hi) << 8);
}

TEST(SceneData, EveryMessageTypesItsCountedTilesAndEndsWithFF) {
    CartridgeBuilder cart = data_cart();
    for (int n = 0; n < scene_data::kMessages; ++n) {
        SCOPED_TRACE("message " + std::to_string(n));
        const uint16_t at = word(cart, 14, static_cast<uint16_t>(0xA0A5 + n), static_cast<uint16_t>(0xA0B3 + n));
        ASSERT_GE(at, 0xA0C1);  // after the tables
        // Its first tile goes into the text window (rows 24-27 of name table $2000).
        const uint16_t first =
            static_cast<uint16_t>(rom(cart, 14, at) << 8 | rom(cart, 14, static_cast<uint16_t>(at + 1)));
        EXPECT_GE(first, 0x2300);
        EXPECT_LT(first, 0x2380);
        int i = 2, tiles = 0;
        while (rom(cart, 14, static_cast<uint16_t>(at + i)) != 0xFF && i < 255) {
            if (rom(cart, 14, static_cast<uint16_t>(at + i)) == 0xFE) {
                const uint16_t to = static_cast<uint16_t>(rom(cart, 14, static_cast<uint16_t>(at + i + 1)) << 8 |
                                                          rom(cart, 14, static_cast<uint16_t>(at + i + 2)));
                EXPECT_GE(to, 0x2300);
                EXPECT_LT(to, 0x2380);
                i += 3;
                continue;
            }
            tiles += 1;
            i += 1;
        }
        EXPECT_LT(i, 255);
        EXPECT_EQ(tiles, scene_data::kMessageChars[static_cast<size_t>(n)]);
    }
}

TEST(SceneData, RecordListsFitTheBufferAndWriteNameTables) {
    CartridgeBuilder cart = data_cart();
    for (int k = 0; k < 0x15; ++k) {
        SCOPED_TRACE("record list " + std::to_string(k));
        const uint16_t at = word(cart, 12, static_cast<uint16_t>(0x8903 + k), static_cast<uint16_t>(0x8918 + k));
        // In bank 12 itself, so they read the same whatever the $A000 window holds.
        ASSERT_GE(at, 0x892D);
        ASSERT_LT(at, 0xA000);
        int i = 0, records = 0;
        while (!(rom(cart, 12, static_cast<uint16_t>(at + i)) & 0x80) && i < 77) {
            const uint8_t high = rom(cart, 12, static_cast<uint16_t>(at + i));
            EXPECT_GE(high, 0x20);
            EXPECT_LE(high, 0x23);  // the callers OR the name table's bits in
            i += 3 + rom(cart, 12, static_cast<uint16_t>(at + i + 2)) + 1;
            records += 1;
        }
        EXPECT_GE(records, 1);
        EXPECT_LE(i + 1, 77) << "list with its end byte exceeds the 77-byte buffer";
    }
}

TEST(SceneData, CreditLinesFitARowAndComeRoundInOrder) {
    CartridgeBuilder cart = data_cart();
    for (int i = 0; i < scene_data::kCreditLines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const uint16_t at = word(cart, 15, static_cast<uint16_t>(0xA24E + i), static_cast<uint16_t>(0xA289 + i));
        const int row = rom(cart, 15, at);
        const int blanks = rom(cart, 15, static_cast<uint16_t>(at + 1)) + 1;
        const int chars = rom(cart, 15, static_cast<uint16_t>(at + 2)) + 1;
        EXPECT_LT(row, 30);
        EXPECT_LE(blanks + chars, 31);
        const int expected = i + 1 < scene_data::kCreditLines
                                 ? (i % scene_data::kCreditLinesPerPass) * scene_data::kCreditRowStep
                                 : scene_data::kLastCreditRow;
        EXPECT_EQ(row, expected);
    }
}

// First frame at which obj_work_a[0] (the message screen's next message) holds `value`.
int first_work_a(uint8_t value) {
    for (size_t i = 0; i < scene_rig::g_shots.size(); ++i)
        if (scene_rig::g_shots[i][obj_work_a] == value) return static_cast<int>(i);
    return -1;
}

TEST(SceneData, TeleportOutSceneTypesBothMessagesFliesOffAndReturnsFromTheMap) {
    scene_rig::Rig rig(data_cart());
    g_ram[fortress_progress] = 2;
    g_ram[gravity] = 0x55;
    rig.run(0x8000, 0x00, 6000);
    EXPECT_FALSE(scene_rig::g_runaway);
    ASSERT_TRUE(scene_rig::g_stopped);
    EXPECT_EQ(g_miss_count_any, 0u);
    EXPECT_EQ(rig.m.ram(stage), 2 + 12);
    EXPECT_EQ(rig.m.ram(prg_r7), 2 + 12);
    EXPECT_EQ(rig.m.ram(music_id), 0x36);
    // Messages 8 and 9, each typed at one character per four frames and followed by its
    // pause of 180 frames: after message 8's pause the window clear (two frames) and a wait,
    // then message 9 from the next text frame (frame_counter a multiple of 4) to its end.
    const int first = first_work_a(8), second = first_work_a(9), done = first_work_a(0x0A);
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    ASSERT_GT(done, second);
    const int least = 180 + 3 + 4 * scene_data::kMessageChars[9];
    EXPECT_GE(done - second, least);
    EXPECT_LE(done - second, least + 4);
    // The flight screen's figure leaves to the left before the map's marker is placed.
    bool flew = false;
    for (const scene_rig::Ram& r : scene_rig::g_shots) flew = flew || r[obj_anim] == 0x5F;
    EXPECT_TRUE(flew);
}

TEST(SceneData, MapSceneAloneDrawsTheLastSegmentAndNamesTheLastFortressStage) {
    scene_rig::Rig rig(data_cart());
    g_ram[fortress_progress] = 5;
    rig.run(0x8003, 0xFF, 2000);
    EXPECT_FALSE(scene_rig::g_runaway);
    ASSERT_TRUE(scene_rig::g_stopped);
    EXPECT_EQ(g_miss_count_any, 0u);
    EXPECT_EQ(rig.m.ram(stage), 5 + 12);
    // Five covered segments of three sprites packed from OAM entry 16, the sixth drawn at
    // its own offset: all eighteen route sprites are up at the end.
    for (int k = 0; k < 18; ++k) EXPECT_EQ(rig.m.ram(oam_buffer + 0x40 + 4 * k + 1), 0x2D) << "sprite " << k;
}

}  // namespace
