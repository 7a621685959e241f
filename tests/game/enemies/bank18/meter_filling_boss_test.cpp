// The meter-filling boss of bank 18 ($ABD6): as a filler (hp 0) it raises boss_energy a
// unit every fourth frame with a fill sound and, on exactly $9C, frees slot 30 and reveals
// slot 31 as the boss; as the boss body it runs the brick step ($A003) and shows its hit
// points in the meter, and with none left it becomes a hidden type $E5, copies its record
// list into the update buffer (never past the buffer's end) and jumps to the debris burst.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr uint16_t kRoutine = 0xABD6;
constexpr uint16_t kRecords = 0xAD4D;
constexpr uint8_t kType = 0xE8;
constexpr uint8_t kFillSound = 0x1C;
constexpr uint8_t kEmpty = 0x88;  // a free sound queue slot

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

// The brick step ($A003) and the debris burst ($AC4F) replaced by probes that note the
// slot they ran for; the brick step may also take the boss's hit points.
std::vector<int> g_brick_steps;
std::vector<int> g_debris;
uint8_t g_hp_after_step = 0xFF;  // $FF: leave obj_hp alone
void brick_step_probe() {
    g_brick_steps.push_back(g_cpu.X);
    if (g_hp_after_step != 0xFF) g_ram[obj_hp + g_cpu.X] = g_hp_after_step;
    rts();
}
void debris_probe() {
    g_debris.push_back(g_cpu.X);
    rts();
}

const std::vector<uint8_t> kList = {0x21, 0x08, 0x01, 0x30, 0x31, 0x21, 0x28, 0x01,
                                    0x32, 0x33, 0xFF, 0x44, 0x45};  // two bytes behind the end

CartridgeBuilder boss_cart(const std::vector<uint8_t>& list = kList) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, kRoutine}});
    cart.put(18, kRecords, list);
    return cart;
}

struct BossRig : Rig {
    ScopedRoutine brick{0x8003, 9, brick_step_probe, "brick_step_probe"};
    ScopedRoutine debris{0x8C4F, 9, debris_probe, "debris_probe"};
    explicit BossRig(int slot, uint8_t hp, const std::vector<uint8_t>& list = kList) : Rig(boss_cart(list)) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        g_brick_steps.clear();
        g_debris.clear();
        g_hp_after_step = 0xFF;
        player(0x0040, 0x80);
        place(slot, kType, 0x0080, 0x60);
        set(obj_hp, hp, slot);
        g_ram[meter_slots + 2] = 0x80;
        g_ram[boss_energy] = 0x80;
        // Slot 31: the hidden boss the filler reveals (not in use by the engine yet).
        if (slot != 31) {
            set(obj_flags, 0x01, 31);
            set(obj_sprite_flags, 0x94, 31);
        }
        for (int i = 0; i < 0x80; ++i) g_ram[ppu_update_buffer + i] = 0x55;
    }
    // Fill sounds waiting in the queue; the queue is emptied as the sound service would.
    int take_fill_sounds() {
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            n += g_ram[sound_queue + i] == kFillSound;
            g_ram[sound_queue + i] = kEmpty;
        }
        g_ram[sound_queue_write] = 0;
        return n;
    }
};

TEST(B18MeterFillingBoss, TheFillerRaisesTheMeterToFullIn112FramesWith28Sounds) {
    BossRig rig(30, 0);
    set(obj_work_b, 7, 30);
    set(obj_work_c, 9, 30);
    int sounds = 0;
    int full_at = 0;
    for (int frame = 1; frame <= 112; ++frame) {
        ASSERT_TRUE(rig.pass()) << "frame " << frame;
        sounds += rig.take_fill_sounds();
        if (!full_at && g_ram[boss_energy] == 0x9C) full_at = frame;
        if (frame == 4) {
            EXPECT_EQ(g_ram[boss_energy], 0x81) << "one unit per four frames";
        }
        if (frame == 5) {
            EXPECT_EQ(g_ram[boss_energy], 0x82);
        }
    }
    EXPECT_EQ(g_ram[boss_energy], 0x9C);
    EXPECT_EQ(sounds, 28);
    EXPECT_EQ(full_at, 109) << "the 28th step is taken on the count 108";
    // Full: slot 30 freed (its count then takes the frame's increment), slot 31 shown and
    // made the boss.
    EXPECT_EQ(at(obj_flags, 30), 0x00);
    EXPECT_EQ(at(obj_work_a, 30), 0x01);
    EXPECT_EQ(at(obj_work_b, 30), 0x00);
    EXPECT_EQ(at(obj_work_c, 30), 0x00);
    EXPECT_EQ(at(obj_sprite_flags, 31), 0x90);
    EXPECT_EQ(at(obj_flags, 31), 0x41);
    EXPECT_TRUE(g_brick_steps.empty()) << "the filler never runs the brick step";
}

TEST(B18MeterFillingBoss, TheFillerStepsOnlyOnCountsThatAreMultiplesOfFour) {
    const uint8_t counts[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFC};
    for (uint8_t count : counts) {
        SCOPED_TRACE(testing::Message() << "obj_work_a " << int(count));
        BossRig rig(30, 0);
        set(obj_work_a, count, 30);
        ASSERT_TRUE(rig.call_addr(30, kRoutine));
        const bool step = (count & 3) == 0;
        EXPECT_EQ(g_ram[boss_energy], step ? 0x81 : 0x80);
        EXPECT_EQ(rig.take_fill_sounds(), step ? 1 : 0);
        EXPECT_EQ(at(obj_work_a, 30), static_cast<uint8_t>(count + 1));
        EXPECT_EQ(g_cpu.X, 30);
    }
}

TEST(B18MeterFillingBoss, OnlyTheExactFullValueEndsTheFill) {
    struct Case {
        uint8_t energy, after;
        bool full;
    } cases[] = {{0x9B, 0x9C, true}, {0x9C, 0x9D, false}, {0x9D, 0x9E, false},
                 {0xFF, 0x00, false}, {0x7F, 0x80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "boss_energy " << int(c.energy));
        BossRig rig(30, 0);
        g_ram[boss_energy] = c.energy;
        ASSERT_TRUE(rig.call_addr(30, kRoutine));
        EXPECT_EQ(g_ram[boss_energy], c.after);
        EXPECT_EQ(at(obj_flags, 30), c.full ? 0x00 : 0x80);
        EXPECT_EQ(at(obj_sprite_flags, 31), c.full ? 0x90 : 0x94);
    }
}

TEST(B18MeterFillingBoss, AFillerAboveFullCountsRoundThroughZeroBackToFull) {
    BossRig rig(30, 0);
    g_ram[boss_energy] = 0x9D;
    int steps = 0;
    while (at(obj_flags, 30) != 0 && steps < 300) {
        for (int f = 0; f < 4; ++f) ASSERT_TRUE(rig.call_addr(30, kRoutine));
        ++steps;
    }
    EXPECT_EQ(steps, 255);
    EXPECT_EQ(g_ram[boss_energy], 0x9C);
}

TEST(B18MeterFillingBoss, AHiddenThirdMeterOrAWaitingPlayerStopsEverything) {
    struct Case {
        const char* what;
        uint8_t meter, state, hp;
    } cases[] = {{"meter hidden, filler", 0x7F, 0, 0},
                 {"meter hidden, body", 0x00, 0, 5},
                 {"player in state 9, filler", 0x80, 9, 0},
                 {"player in state 9, body", 0xC0, 9, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BossRig rig(31, c.hp);
        g_ram[meter_slots + 2] = c.meter;
        g_ram[player_state] = c.state;
        set(obj_work_a, 4, 31);
        ASSERT_TRUE(rig.call_addr(31, kRoutine));
        EXPECT_EQ(g_ram[boss_energy], 0x80);
        EXPECT_EQ(at(obj_work_a, 31), 4);
        EXPECT_EQ(at(obj_hp, 31), c.hp);
        EXPECT_TRUE(g_brick_steps.empty());
        EXPECT_EQ(rig.take_fill_sounds(), 0);
        EXPECT_EQ(g_cpu.X, 31);
    }
}

TEST(B18MeterFillingBoss, TheBodyRunsTheBrickStepAndShowsItsHitPoints) {
    struct Case {
        uint8_t hp, energy;
    } cases[] = {{28, 0x9C}, {1, 0x81}, {0x3F, 0xBF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_hp " << int(c.hp));
        BossRig rig(31, c.hp);
        set(obj_anim, 0x33, 31);
        ASSERT_TRUE(rig.call_addr(31, kRoutine));
        EXPECT_EQ(g_brick_steps, std::vector<int>{31});
        EXPECT_EQ(g_ram[boss_energy], c.energy);
        EXPECT_EQ(at(obj_type, 31), kType);
        EXPECT_EQ(at(obj_anim, 31), 0x33);
        EXPECT_TRUE(g_debris.empty());
        EXPECT_EQ(rig.take_fill_sounds(), 0);
        EXPECT_EQ(g_cpu.X, 31);
    }
}

TEST(B18MeterFillingBoss, WithItsHitPointsGoneTheBodyRewritesTheNameTableAndBursts) {
    // A hit in the brick step takes the last point; hit points with no low five bits set
    // ($20) count as none too.
    struct Case {
        uint8_t hp, hp_after_step, energy;
    } cases[] = {{3, 0, 0x80}, {0x20, 0xFF, 0xA0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_hp " << int(c.hp));
        BossRig rig(31, c.hp);
        g_hp_after_step = c.hp_after_step;
        set(obj_work_a, 9, 31);
        set(obj_anim, 0x33, 31);
        set(obj_sprite_flags, 0x80, 31);
        ASSERT_TRUE(rig.call_addr(31, kRoutine));
        EXPECT_EQ(g_ram[boss_energy], c.energy);
        EXPECT_EQ(at(obj_type, 31), 0xE5);
        EXPECT_EQ(at(obj_sprite_flags, 31), 0x94);
        EXPECT_EQ(at(obj_work_a, 31), 0x00);
        EXPECT_EQ(at(obj_anim, 31), 0x00);
        EXPECT_EQ(at(obj_flags, 31), 0x80) << "the slot stays in use";
        // The list up to its end byte, nothing behind it.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(g_ram[ppu_update_buffer + i], kList[i]) << i;
        EXPECT_EQ(g_ram[ppu_update_buffer + 11], 0x55);
        EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
        EXPECT_EQ(g_debris, std::vector<int>{31}) << "the debris burst runs for the boss";
        EXPECT_EQ(g_cpu.X, 31);
    }
}

TEST(B18MeterFillingBoss, ARecordListWithoutItsEndByteStopsAtTheEndOfTheBuffer) {
    std::vector<uint8_t> list(0x100);
    for (int i = 0; i < 0x100; ++i) list[i] = static_cast<uint8_t>(0x20 + (i & 0x3F));
    BossRig rig(31, 0x20, list);
    for (int i = 0; i < 0x18; ++i) g_ram[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_TRUE(rig.call_addr(31, kRoutine));
    for (int i = 0; i < 0x80; ++i) EXPECT_EQ(g_ram[ppu_update_buffer + i], list[i]) << i;
    for (int i = 0; i < 0x18; ++i) EXPECT_EQ(g_ram[i], 0xA0 + i) << "page 0 byte " << i;
    EXPECT_EQ(g_ram[ppu_update_flag], list[0x7F]) << "the last byte copied";
    EXPECT_EQ(g_debris, std::vector<int>{31});
}

}  // namespace
