// Items of bank 29 and the effects they give: the item falls with its entry's probe set, is
// collected on contact (a placed one marks its placement used up), a dropped one runs out
// of lifetime; the energy tank, the extra life, and the energy refills, which end frames
// themselves through the kernel while they give one unit every fourth frame (run here on
// the real scheduler with the object engine, so the frames are really waited).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

void func_BDF9_b14();
void func_BE56_b14();
void func_BE5C_b14();
void func_BE62_b14();
void func_BE66_b14();
void func_BE9D_b14();
void func_BEAB_b14();
void func_BEBE_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr int kFixed8k = 31;
constexpr uint16_t kContactH = 0xFB3B, kContactW = 0xFB5B;  // fixed bank, by box
constexpr uint8_t kBox = 3;
// Item types and the handler each gets in the handler table ($BDE6 / $BDEC + type).
constexpr uint8_t kLife10 = 0x64, kLife2 = 0x65, kWeapon10 = 0x66, kWeapon2 = 0x67,
                  kTank = 0x68, kLife = 0x69;
constexpr uint8_t kFallingItem = 0x6A;  // a type run at $BDFD (its handler is not used)
constexpr uint16_t kHandlers[6] = {0xBE56, 0xBE5C, 0xBE62, 0xBE66, 0xBE9D, 0xBEAB};
constexpr uint16_t kProbeWrapper = 0xA010;  // a test stand-in the engine enters instead
constexpr int kStage = 3;
constexpr uint8_t kFloorY = 0x70;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder items_cart(bool probe_wrapper = false) {
    CartridgeBuilder cart = behaviour_rig::cart({{kFallingItem, 0xBDFD}});
    for (uint8_t t = kLife10; t <= kLife; ++t) {
        behaviour_rig::put_pointer(cart, t, probe_wrapper ? kProbeWrapper : 0xBDF9);
        uint16_t h = kHandlers[t - kLife10];
        cart.put(29, static_cast<uint16_t>(0xBDE6 + t), {static_cast<uint8_t>(h)});
        cart.put(29, static_cast<uint16_t>(0xBDEC + t), {static_cast<uint8_t>(h >> 8)});
    }
    cart.put(kFixed8k, kContactH + kBox, {8});
    cart.put(kFixed8k, kContactW + kBox, {8});
    // Floor row at y $70; probe sets $2C floor dy +8, $2D floor dy +16, $2E ceiling dy -8.
    probe_level::Level level;
    for (int x = 0; x < 0x100; x += 0x10) level.at(0, x, kFloorY, 0x10);
    probe_level::Sets sets;
    sets.rows.assign(0x2F, {0, 0x00, 0x00});
    sets.rows[0x2C] = {0, 0x08, 0x00};
    sets.rows[0x2D] = {0, 0x10, 0x00};
    sets.rows[0x2E] = {0, 0xF8, 0x00};
    level.put(cart, kStage);
    sets.put(cart);
    put_stage_bank_table(cart, {});
    return cart;
}

struct ItemRig : Rig {
    explicit ItemRig(bool probe_wrapper = false) : Rig(items_cart(probe_wrapper)) {
        g_ram[stage] = kStage;
        player(0x0080, 0x30);
    }
    // An item of `type` touching the player (or far from it), at rest on nothing.
    void item(uint8_t type, bool touching, uint8_t work_a = 0, uint8_t spawn_id = 0xFF) {
        place(kSlot, type, touching ? 0x0080 : 0x00E0, 0x30);  // well above the floor
        set(obj_hit_attr, kBox);
        set(obj_yspeed, 0);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, work_a);
        set(obj_spawn_id, spawn_id);
    }
};

// The ids waiting in the sound queue from slot 0 on (the rig starts it empty at index 0).
std::vector<uint8_t> sounds() {
    std::vector<uint8_t> out;
    for (int i = 0; i < 8 && g_ram[sound_queue + i] != 0x88; ++i) out.push_back(g_ram[sound_queue + i]);
    return out;
}

TEST(ExtraLife, AddsOneLifeAsTwoBcdDigitsNeverPast99) {
    const uint8_t cases[][2] = {{0x00, 0x01}, {0x08, 0x09}, {0x09, 0x10}, {0x19, 0x20},
                                {0x98, 0x99}, {0x99, 0x99}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE(testing::Message() << "lives $" << std::hex << int(before));
        Rig rig(items_cart());
        g_ram[lives] = before;
        ASSERT_TRUE(rig.call(kSlot, func_BEAB_b14));
        EXPECT_EQ(g_ram[lives], after);
        EXPECT_EQ(sounds(), std::vector<uint8_t>{0x14});  // requested at 99 too
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(ExtraLife, TheUnitsCarryEntryActsOnTheCallersZeroFlag) {
    struct Case {
        uint8_t z, before, after;
    };
    const Case cases[] = {{0, 0x3A, 0x3A}, {1, 0x3A, 0x40}, {1, 0x9A, 0x99}, {1, 0x0A, 0x10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Z " << int(c.z) << " lives $" << std::hex << int(c.before));
        Rig rig(items_cart());
        g_ram[lives] = c.before;
        g_cpu.Z = c.z;
        ASSERT_TRUE(rig.call(kSlot, func_BEBE_b14));
        EXPECT_EQ(g_ram[lives], c.after);
        EXPECT_TRUE(sounds().empty());
    }
}

TEST(EnergyTank, OneMoreTankUpToNineWithSound14Always) {
    const uint8_t cases[][2] = {{0, 1}, {8, 9}, {9, 9}};
    for (auto [before, after] : cases) {
        SCOPED_TRACE(int(before));
        Rig rig(items_cart());
        g_ram[energy_tanks] = before;
        ASSERT_TRUE(rig.call(kSlot, func_BE9D_b14));
        EXPECT_EQ(g_ram[energy_tanks], after);
        EXPECT_EQ(sounds(), std::vector<uint8_t>{0x14});
    }
}

TEST(ItemPickup, ContactRemovesTheItemMarksAPlacedOneAndRunsItsHandler) {
    struct Case {
        uint8_t spawn_id, work_a;
        int bits_byte;  // -1: nothing marked
        uint8_t mask;
    };
    const Case cases[] = {{13, 0, 1, 0x20}, {0x22, 0, 4, 0x04}, {0x07, 0, 0, 0x80}, {13, 7, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spawn id " << int(c.spawn_id) << " work_a " << int(c.work_a));
        ItemRig rig;
        g_ram[energy_tanks] = 3;
        rig.item(kTank, true, c.work_a, c.spawn_id);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x00);
        EXPECT_EQ(g_ram[energy_tanks], 4);  // the tank's handler ran
        EXPECT_EQ(sounds(), std::vector<uint8_t>{0x14});
        for (int b = 0; b < 0x20; ++b)
            EXPECT_EQ(g_ram[spawn_done_bits + b], b == c.bits_byte ? c.mask : 0) << "byte " << b;
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(ItemPickup, EachItemKindRunsTheHandlerItsTypeNames) {
    ItemRig rig;
    g_ram[lives] = 0x19;
    rig.item(kLife, true);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[lives], 0x20);
    EXPECT_EQ(at(obj_flags), 0x00);
    EXPECT_EQ(sounds(), std::vector<uint8_t>{0x14});
}

TEST(ItemPickup, ADroppedItemLosesOneFrameOfLifetimeEachFrameWithoutContact) {
    struct Case {
        uint8_t work_a;
        bool touching;
        int frames;
        uint8_t flags_after, work_a_after, tanks_after;
    };
    const Case cases[] = {
        {1, false, 1, 0x00, 0, 3},     // the frame of the decrement to 0 is its last
        {2, false, 1, 0x80, 1, 3},
        {5, false, 5, 0x00, 0, 3},
        {0, false, 40, 0x80, 0, 3},    // a placed item never expires
        {1, true, 1, 0x00, 1, 4},      // touched in its last frame it still gives its effect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "work_a " << int(c.work_a) << " touching " << c.touching);
        ItemRig rig;
        g_ram[energy_tanks] = 3;
        rig.item(kTank, c.touching, c.work_a);
        ASSERT_TRUE(rig.frames(c.frames));
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(at(obj_work_a), c.work_a_after);
        EXPECT_EQ(g_ram[energy_tanks], c.tanks_after);
        EXPECT_EQ(g_ram[spawn_done_bits + 0x1F], 0);  // spawn id $FF never marked
    }
}

TEST(ItemPickup, TheTwoEntriesFallOntoTheFloorWithTheirOwnProbeSets) {
    struct Case {
        uint8_t type;
        uint8_t rest_y;  // floor top $70 minus the set's dy
    };
    const Case cases[] = {{kTank, 0x68}, {kFallingItem, 0x60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        ItemRig rig;
        rig.item(c.type, false);
        set(obj_y, 0x20);
        ASSERT_TRUE(rig.frames(60));
        EXPECT_EQ(at(obj_y), c.rest_y);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(EnergyRefill, NothingToGiveEndsAtOnceWithoutSoundOrFrame) {
    struct Case {
        RoutineFn entry;
        uint8_t weapon_no, meter;
    };
    // Life +2 into a full meter; weapon +2 / +10 with weapon 0 (no meter); weapon +10 into
    // a full weapon meter.
    const Case cases[] = {{func_BE5C_b14, 4, 0x9C}, {func_BE66_b14, 0, 0x90}, {func_BE62_b14, 0, 0x90},
                          {func_BE62_b14, 5, 0x9C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.weapon_no));
        ItemRig rig;
        g_ram[weapon] = c.weapon_no;
        for (int m = 0; m < 12; ++m) g_ram[weapon_energy + m] = 0x90;
        g_ram[weapon_energy + (c.entry == func_BE5C_b14 ? 0 : c.weapon_no)] = c.meter;
        g_ram[zp_58] = 3;
        g_ram[frame_counter] = 0x41;
        ASSERT_TRUE(rig.call(kSlot, c.entry));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[zp_58], 0);
        EXPECT_EQ(g_ram[frame_counter], 0x41);
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(g_ram[weapon_energy + (c.entry == func_BE5C_b14 ? 0 : c.weapon_no)], c.meter);
    }
}

// ---- refills on the real scheduler -------------------------------------------------------
// Task 0 maps banks 28/29 and makes one object-engine pass; the engine enters a stand-in for
// the item type that runs the item routine by JSR and notes the X it came back with. The
// frame callback notes the meter, zp_58 and frame_counter, takes the sound requests out of
// the queue (as the sound service would) and runs the NMI.
constexpr uint16_t kTaskAddr = 0xCCE8;
struct FrameNote {
    uint8_t meter, busy, frame;
};
std::vector<FrameNote> g_notes;
std::vector<uint8_t> g_sounds;
int g_meter = 0;
uint8_t g_x_back = 0;
bool g_runaway = false;

void take_sounds() {
    for (int i = 0; i < 8; ++i) {
        uint8_t& s = g_ram[sound_queue + i];
        if (s != 0x88) g_sounds.push_back(s);
        s = 0x88;
    }
}

void note_frame() {
    take_sounds();
    g_notes.push_back(FrameNote{g_ram[weapon_energy + g_meter], g_ram[zp_58], g_ram[frame_counter]});
    frame_run_nmi();
    if (g_notes.size() > 200) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

void item_probe() {
    ENTER_ROUTINE();
    if (!jsr(0xA010, func_BDF9_b14)) return;
    g_x_back = g_cpu.X;
    return rts();
}

void refill_task() {
    ldx_imm(0xBF);
    txs();
    lda_imm(28);
    sta_zp(prg_r6);
    lda_imm(29);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    if (!jsr_addr(0xCCEF, 0x8000)) return;
    take_sounds();
    scheduler_request_stop();
}

struct RefillCase {
    uint8_t type, weapon_no, start;
    int units;
};

void run_refill(const RefillCase& c) {
    g_notes.clear();
    g_sounds.clear();
    g_runaway = false;
    g_x_back = 0xEE;
    g_meter = c.type == kLife10 || c.type == kLife2 ? 0 : c.weapon_no;
    ItemRig rig(true);
    Machine::set_frame_callback(note_frame);
    ScopedRoutine task(kTaskAddr, kFixedBank, refill_task, "refill_task");
    ScopedRoutine probe(kProbeWrapper, 14, item_probe, "item_probe");
    g_ram[nmi_enable] = 0x80;
    g_ram[frame_busy] = 1;
    nes_write(0x2000, 0x80);
    g_ram[frame_counter] = 0;
    g_ram[weapon] = c.weapon_no;
    g_ram[weapon_energy + g_meter] = c.start;
    rig.item(c.type, true);
    g_ram[channel_table + task_state] = 8;
    g_ram[channel_table + task_b82] = static_cast<uint8_t>(kTaskAddr);
    g_ram[channel_table + task_b83] = static_cast<uint8_t>(kTaskAddr >> 8);
    rig.m.call(func_FEAA);
    Machine::set_frame_callback(nullptr);
}

TEST(EnergyRefill, GivesOneUnitEveryFourthFrameUntilTheMeterIsFull) {
    const RefillCase cases[] = {
        {kLife10, 0, 0x95, 7},    // 21 units + 10: seven fit, three are lost
        {kWeapon10, 3, 0x9A, 2},  // the current weapon's meter
        {kLife2, 0, 0x80, 2},
        {kWeapon2, 6, 0x91, 2},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << std::hex << int(c.type));
        run_refill(c);
        ASSERT_FALSE(g_runaway);
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(g_ram[weapon_energy + g_meter], c.start + c.units);
        EXPECT_EQ(g_sounds, std::vector<uint8_t>(c.units, 0x1C));
        EXPECT_EQ(g_ram[zp_58], 0);
        EXPECT_EQ(at(obj_flags), 0x00);
        // The first unit is given in the pickup frame, every further one four frames later;
        // zp_58 stays set through every waited frame.
        // (The state after the run counts as one more frame: a last unit that used up the
        // amount ends the refill without a wait.)
        for (size_t i = 0; i < g_notes.size(); ++i) EXPECT_NE(g_notes[i].busy, 0) << "frame " << i;
        std::vector<FrameNote> notes = g_notes;
        notes.push_back(FrameNote{g_ram[weapon_energy + g_meter], 0, g_ram[frame_counter]});
        std::vector<size_t> arrivals;
        uint8_t seen = c.start;
        for (size_t i = 0; i < notes.size(); ++i) {
            if (notes[i].meter != seen) {
                EXPECT_EQ(notes[i].meter, seen + 1) << "frame " << i;
                seen = notes[i].meter;
                arrivals.push_back(i);
            }
        }
        ASSERT_EQ(arrivals.size(), static_cast<size_t>(c.units));
        EXPECT_EQ(arrivals[0], 0u);
        for (size_t k = 1; k < arrivals.size(); ++k) EXPECT_EQ(arrivals[k] - arrivals[k - 1], 4u);
        // The refill came back with the X the end of frame left, not the item's slot.
        EXPECT_NE(g_x_back, kSlot);
    }
}

}  // namespace
