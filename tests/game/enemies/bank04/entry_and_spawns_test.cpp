// Bank 4's entry table and shared routines (bank 28 at $8000, bank 4 at $A000): each entry
// JMP lands on its behaviour after 3 + 2 cycles; the child spawns against their fields,
// the front offset added in 8 bits with no carry into obj_x_screen; every spawn with no
// free slot; the row spawner from a first child number and its stop when the slots run
// out; the one-child guard on obj_spawn_id $80 (also in a free slot); the frame-1 hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::kStackTop;
using behaviour_rig::Rig;

constexpr int kParent = 20;
constexpr uint8_t kParentType = 0xA0;
constexpr uint8_t kOffsets[2] = {0xF0, 0x10};  // child_x_offset_table: left -16, right +16
constexpr uint8_t kRowX[4] = {0x18, 0x58, 0x98, 0xD8};
constexpr uint8_t kAfterRowX = 0x77;  // the byte behind the row table

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

CartridgeBuilder spawn_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    c.put(4, 0xA13A, std::vector<uint8_t>(kOffsets, kOffsets + 2));
    c.put(4, 0xA449, std::vector<uint8_t>(kRowX, kRowX + 4));
    c.put(4, 0xA44D, {kAfterRowX});
    return c;
}

struct BankRig : Rig {
    explicit BankRig(const CartridgeBuilder& c) : Rig(c) {
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        player(0x0100, 0x80);
        place(kParent, kParentType, 0x01F8, 0x64);
        set(obj_dir, 1, kParent);
        set(obj_sprite_flags, 0xC0, kParent);
    }
    // A JSR to the run address with the registers a caller leaves; true on one RTS.
    bool call_regs(uint16_t addr, uint8_t y, uint8_t a = 0x76) {
        g_cpu.S = kStackTop;
        g_cpu.X = kParent;
        g_cpu.Y = y;
        g_cpu.A = a;
        return jsr_addr(0x8074, addr) && g_cpu.S == kStackTop;
    }
    void fill_slots() {
        for (int s = 16; s < 32; ++s)
            if (s != kParent) place(s, 0xAE, 0x0010, 0x10);
    }
};

// Stand-in behaviour: records where and when the entry's JMP landed.
uint32_t s_landed_cycles, s_landed_instrs;
uint8_t s_landed_x;
int s_landings;
void stand_in() {
    s_landed_cycles = runtime_cycle_total();
    s_landed_instrs = g_clock.instr_count;
    s_landed_x = g_cpu.X;
    ++s_landings;
    rts();
}

TEST(B04EntryTable, EachEntryJumpsToItsBehaviourAfterThreeAndTwoCycles) {
    struct Case {
        uint16_t entry, target;
        const char* name;
    };
    const Case cases[] = {{0xA000, 0xA030, "func_8030_b2"}, {0xA003, 0xA250, "func_8250_b2"},
                          {0xA006, 0xA49A, "func_849A_b2"}, {0xA009, 0xA6E5, "func_86E5_b2"},
                          {0xA00C, 0xA13C, "func_813C_b2"}, {0xA00F, 0xA44D, "func_844D_b2"},
                          {0xA012, 0xA465, "func_8465_b2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry $" << std::hex << c.entry);
        BankRig rig(spawn_cart());
        const uint16_t name_addr = static_cast<uint16_t>(c.target - 0x2000);
        RoutineFn old = runtime_register_routine(name_addr, 2, stand_in, "stand_in");
        ASSERT_NE(old, nullptr);  // the behaviour is registered under its name
        s_landings = 0;
        const uint32_t cycles0 = runtime_cycle_total(), instrs0 = g_clock.instr_count;
        bool ok = rig.call_addr(kParent, c.entry);
        runtime_register_routine(name_addr, 2, old, c.name);
        ASSERT_TRUE(ok);
        EXPECT_EQ(s_landings, 1);
        EXPECT_EQ(s_landed_x, kParent);
        // The engine's JSR (6), then the entry's JMP as 3 and 2.
        EXPECT_EQ(s_landed_cycles - cycles0, 6u + 3u + 2u);
        EXPECT_EQ(s_landed_instrs - instrs0, 3u);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

struct Child {
    uint16_t addr;         // run address of the spawn routine
    bool search;           // finds its own slot (else Y = the slot on entry)
    bool offset;           // obj_x + child_x_offset_table[obj_dir AND 1]
    uint8_t type, anim, hit, spawn_id;
    uint8_t xspeed_sub, xspeed, yspeed_sub, yspeed;  // what it writes, else the old values
};
constexpr uint8_t kOld = 0x5A;  // a child's field the spawn routine leaves alone
const Child kChildren[] = {
    {0xA0F5, true, true, 0xA4, 0x58, 0x8B, kOld, 0x00, 0x08, kOld, kOld},
    {0xA3C1, true, false, 0xA5, 0x12, 0x8B, kOld, kOld, kOld, 0x00, 0x04},
    {0xA387, false, false, 0xA9, 0x1B, 0xAD, 0x80, 0x00, 0x04, kOld, kOld},
    {0xA5E3, true, true, 0xA7, 0x0B, 0x80, 0x80, kOld, kOld, kOld, kOld},
    {0xA84A, true, true, 0xA8, 0x0E, 0x80, kOld, kOld, kOld, kOld, kOld},
};

TEST(B04Spawns, ChildrenTakeTheirFieldsAndTheFrontOffsetWrapsWithoutCarry) {
    struct Facing {
        uint8_t dir, x_offset_result;
    };
    // Parent at x $01F8: right adds $10 and wraps to $08; left adds $F0 and gives $E8;
    // obj_x_screen stays 1 both ways.
    const Facing facings[] = {{0x01, 0x08}, {0x02, 0xE8}};
    for (const Child& c : kChildren) {
        for (const Facing& f : facings) {
            SCOPED_TRACE(testing::Message() << "spawn $" << std::hex << c.addr << " dir " << int(f.dir));
            BankRig rig(spawn_cart());
            set(obj_dir, f.dir, kParent);
            for (uint16_t field : {obj_xspeed_sub, obj_xspeed, obj_yspeed_sub, obj_yspeed, obj_spawn_id,
                                   obj_y_screen, obj_work_a})
                set(field, kOld, 31);
            set(obj_y_screen, 3, 31);
            ASSERT_TRUE(rig.call_regs(c.addr, 31));
            EXPECT_EQ(g_cpu.X, kParent);
            EXPECT_EQ(g_cpu.Y, 31);
            EXPECT_EQ(at(obj_flags, 31), 0x80);
            EXPECT_EQ(at(obj_type, 31), c.type);
            EXPECT_EQ(at(obj_anim, 31), c.anim);
            EXPECT_EQ(at(obj_hit_attr, 31), c.hit);
            EXPECT_EQ(at(obj_sprite_flags, 31), 0xD0);  // facing bit of the parent, $90
            EXPECT_EQ(at(obj_y_screen, 31), 0);
            EXPECT_EQ(at(obj_hp, 31), 0);
            EXPECT_EQ(at(obj_dir, 31), f.dir);
            EXPECT_EQ(at(obj_x, 31), c.offset ? f.x_offset_result : 0xF8);
            EXPECT_EQ(at(obj_x_screen, 31), 0x01);
            EXPECT_EQ(at(obj_y, 31), 0x64);
            EXPECT_EQ(at(obj_spawn_id, 31), c.spawn_id);
            EXPECT_EQ(at(obj_xspeed_sub, 31), c.xspeed_sub);
            EXPECT_EQ(at(obj_xspeed, 31), c.xspeed);
            EXPECT_EQ(at(obj_yspeed_sub, 31), c.yspeed_sub);
            EXPECT_EQ(at(obj_yspeed, 31), c.yspeed);
            EXPECT_EQ(at(obj_work_a, 31), kOld);
            EXPECT_EQ(at(obj_x_screen, kParent), 0x01);
            EXPECT_EQ(rig.misses(), 0u);
        }
    }
}

TEST(B04Spawns, WithNoFreeSlotEverySearchingSpawnReturnsWithCarrySetAndChangesNoSlot) {
    const uint16_t spawns[] = {0xA0F5, 0xA3C1, 0xA3FB, 0xA5E3, 0xA84A};
    for (uint16_t addr : spawns) {
        SCOPED_TRACE(testing::Message() << "spawn $" << std::hex << addr);
        BankRig rig(spawn_cart());
        rig.fill_slots();
        g_ram[tmp_00] = 0;
        std::vector<uint8_t> before(g_ram + 0x0300, g_ram + 0x0600);
        ASSERT_TRUE(rig.call_regs(addr, 0x44));
        EXPECT_EQ(g_cpu.C, 1);
        EXPECT_EQ(g_cpu.X, kParent);
        EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0300, g_ram + 0x0600), before);
    }
}

void expect_row_child(int slot, uint8_t x) {
    SCOPED_TRACE(testing::Message() << "row child in slot " << slot);
    EXPECT_EQ(at(obj_flags, slot), 0x80);
    EXPECT_EQ(at(obj_type, slot), 0xA6);
    EXPECT_EQ(at(obj_anim, slot), 0x12);
    EXPECT_EQ(at(obj_hit_attr, slot), 0x8B);
    EXPECT_EQ(at(obj_dir, slot), 0x02);
    EXPECT_EQ(at(obj_x, slot), x);
    EXPECT_EQ(at(obj_x_screen, slot), 0x01);
    EXPECT_EQ(at(obj_y, slot), 0x20);
    EXPECT_EQ(at(obj_hp, slot), 0);
    EXPECT_EQ(at(obj_xspeed, slot), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub, slot), 0x62);
    EXPECT_EQ(at(obj_yspeed, slot), 0x01);
    EXPECT_EQ(at(obj_yspeed_sub, slot), 0x62);
}

TEST(B04RowSpawner, MakesChildrenFromTheFirstNumberToThreeAndStopsWhenSlotsRunOut) {
    struct Case {
        uint8_t first;
        int free_slots;
        std::vector<uint8_t> xs;  // x of the children made, from slot 31 down
        uint8_t tmp00_after;
    };
    const Case cases[] = {
        {0, 15, {kRowX[0], kRowX[1], kRowX[2], kRowX[3]}, 4},
        {2, 15, {kRowX[2], kRowX[3]}, 4},
        {0, 2, {kRowX[0], kRowX[1]}, 2},  // the third search finds no slot
        {4, 15, {kAfterRowX}, 5},           // past the table: one child, x from the next byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << int(c.first) << ", free " << c.free_slots);
        BankRig rig(spawn_cart());
        rig.fill_slots();
        for (int s = 31, freed = 0; s >= 16 && freed < c.free_slots; --s) {
            if (s == kParent) continue;
            set(obj_flags, 0x00, s);
            ++freed;
        }
        g_ram[tmp_00] = c.first;
        ASSERT_TRUE(rig.call_addr(kParent, 0xA3FB));
        EXPECT_EQ(g_cpu.X, kParent);
        EXPECT_EQ(g_ram[tmp_00], c.tmp00_after);
        for (size_t i = 0; i < c.xs.size(); ++i) expect_row_child(31 - static_cast<int>(i), c.xs[i]);
        int made = 0;
        for (int s = 16; s < 32; ++s) made += at(obj_type, s) == 0xA6;
        EXPECT_EQ(made, static_cast<int>(c.xs.size()));
    }
}

TEST(B04RowSpawner, EntryAtTheYStoreUsesTheCallersAAndYThenLoopsOn) {
    BankRig rig(spawn_cart());
    g_ram[tmp_00] = 3;  // the last child number: this child only
    set(obj_dir, 0x02, 25);
    set(obj_x_screen, 0x01, 25);
    ASSERT_TRUE(rig.call_regs(0xA40D, 25, 0x44));
    EXPECT_EQ(at(obj_y, 25), 0x44);
    EXPECT_EQ(at(obj_type, 25), 0xA6);
    EXPECT_EQ(at(obj_x, 25), kRowX[3]);
    EXPECT_EQ(at(obj_flags, 31), 0x00);  // no further search
    EXPECT_EQ(g_ram[tmp_00], 4);
}

TEST(B04OneChildGuard, ATagOf80InAnySlot16To31BlocksTheSpawnInUseOrNot) {
    struct Case {
        int slot;
        uint8_t flags, spawn_id;
        bool spawns;
    };
    const Case cases[] = {
        {31, 0x80, 0x80, false},  // the child still alive
        {16, 0x00, 0x80, false},  // a freed slot that still carries the tag
        {16, 0x00, 0xFF, true},   // freed by the renderer: $FF
        {25, 0x80, 0x81, true},
        {15, 0x80, 0x80, true},   // below the scanned slots
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " spawn id $" << std::hex << int(c.spawn_id));
        BankRig rig(spawn_cart());
        set(obj_flags, c.flags, c.slot);
        set(obj_spawn_id, c.spawn_id, c.slot);
        const int child = c.slot == 31 ? 30 : 31;
        ASSERT_TRUE(rig.call_addr(kParent, 0xA5E3));
        EXPECT_EQ(at(obj_type, child) == 0xA7, c.spawns);
        EXPECT_EQ(g_cpu.X, kParent);
    }
}

TEST(B04OneChildGuard, EntriesAfterTheSearchWriteTheChildInSlotY) {
    // $A5F8: from the obj_dir copy with Y = tmp_00 = the child; $A60D: from obj_x_screen on.
    struct Case {
        uint16_t addr;
        uint8_t x;
    };
    const Case cases[] = {{0xA5F8, 0x08}, {0xA60D, 0x33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry $" << std::hex << c.addr);
        BankRig rig(spawn_cart());
        set(obj_spawn_id, 0x80, 31);  // the guard is behind these entries
        set(obj_flags, 0x80, 31);
        set(obj_x, 0x33, 22);
        set(obj_dir, 0x00, 22);
        g_ram[tmp_00] = 22;
        ASSERT_TRUE(rig.call_regs(c.addr, 22));
        EXPECT_EQ(at(obj_type, 22), 0xA7);
        EXPECT_EQ(at(obj_spawn_id, 22), 0x80);
        EXPECT_EQ(at(obj_x, 22), c.x);
        EXPECT_EQ(at(obj_dir, 22), c.addr == 0xA5F8 ? 0x01 : 0x00);
        EXPECT_EQ(at(obj_x_screen, 22), 0x01);
    }
}

TEST(B04FrameHold, HoldsFrameOneAndClearsTheWholeTimerWithTheBlinkBit) {
    BankRig rig(spawn_cart());
    set(obj_anim_frame, 0x03, kParent);
    set(obj_anim_timer, 0x85, kParent);
    set(obj_anim, 0x21, kParent);
    ASSERT_TRUE(rig.call_addr(kParent, 0xA377));
    EXPECT_EQ(at(obj_anim_frame, kParent), 0x01);
    EXPECT_EQ(at(obj_anim_timer, kParent), 0x00);
    EXPECT_EQ(at(obj_anim, kParent), 0x21);
    EXPECT_EQ(g_cpu.A, 0x00);
    EXPECT_EQ(g_cpu.X, kParent);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
