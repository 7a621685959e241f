// Bank 7's entry table and its shared turning subroutines: each entry JMP does what its
// behaviour does after 3 + 2 cycles, $A009 is $A00C after three NOPs, $A00F and $A015 are
// dispatch misses; the turn-around undoes itself and the sprite turn keeps obj_dir.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "game/ram.h"
#include "runtime/dispatch.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_A000_b3();
void func_A003_b3();
void func_A006_b3();
void func_A009_b3();
void func_A00C_b3();
void func_A012_b3();
void func_A019_b3();
void func_A277_b3();
void func_A319_b3();
void func_A51B_b3();
void func_A6B2_b3();
void func_A35D_b3();
void func_A3D6_b3();
void func_A3DE_b3();
void func_A3E3_b3();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// The leaping boss's state table (state 0 at $A036, the set-up).
CartridgeBuilder cart(std::initializer_list<std::pair<uint8_t, uint16_t>> pointers = {}) {
    CartridgeBuilder c = behaviour_rig::cart(pointers);
    c.put(7, 0xA02C, {0x36, 0x52, 0xB2, 0x66, 0xCF, 0xA0, 0xA0, 0xA0, 0xA1, 0xA1});
    return c;
}

struct Bank7Rig : Rig {
    explicit Bank7Rig(const CartridgeBuilder& c = cart()) : Rig(c) {
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(0x00C0, 0x80);
        place(kSlot, 0xD0, 0x0040, 0x80);
    }
};

using Outcome = behaviour_rig::CallOutcome;

Outcome run(RoutineFn fn) {
    Bank7Rig rig;
    return behaviour_rig::call_outcome(rig, kSlot, fn);
}

TEST(B07EntryTable, EachEntryRunsItsBehaviourAfterAJmpOfThreeAndTwoCycles) {
    struct Case {
        const char* name;
        RoutineFn entry, behaviour;
        uint64_t extra_cycles, extra_instrs;
    } cases[] = {
        {"$A000 leaping boss", func_A000_b3, func_A019_b3, 5, 2},
        {"$A003 re-aiming shot", func_A003_b3, func_A277_b3, 5, 2},
        {"$A006 hopping boss", func_A006_b3, func_A319_b3, 5, 2},
        {"$A00C waypoint jumper", func_A00C_b3, func_A51B_b3, 5, 2},
        {"$A012 twin jumpers", func_A012_b3, func_A6B2_b3, 5, 2},
        // Three NOPs (2 cycles each), then the JMP at $A00C.
        {"$A009 = $A00C", func_A009_b3, func_A51B_b3, 11, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome via = run(c.entry);
        const Outcome direct = run(c.behaviour);
        behaviour_rig::expect_same_outcome(via, direct);
        EXPECT_EQ(via.cycles - direct.cycles, c.extra_cycles);
        EXPECT_EQ(via.instrs - direct.instrs, c.extra_instrs);
    }
}

TEST(B07EntryTable, EnteringA009BehavesAsEnteringA00C) {
    const Outcome nops = run(func_A009_b3);
    const Outcome jump = run(func_A00C_b3);
    behaviour_rig::expect_same_outcome(nops, jump);
    EXPECT_EQ(nops.cycles - jump.cycles, 6u);
    EXPECT_EQ(nops.instrs - jump.instrs, 3u);
}

// Bank 7 registers nothing at $A00F or $A015: a type whose pointer names one of them ends
// in one counted dispatch miss and the object is left as it was. ($A00F is also the name
// address of a stage hook of another bank, which the dispatcher's single-owner rule may
// reach and which then misses in its turn; one miss is counted either way.)
// Bank 7 answers neither $A00F nor $A015. An object entered at $A015 is a counted miss and
// keeps its fields. $A00F is another matter: bank 9's stage hook is the one routine of any
// bank at that address, and the dispatcher runs a lone routine whatever is mapped.
TEST(B07EntryTable, A00FAndA015AreDispatchMisses) {
    for (uint16_t addr : {uint16_t{0xA00F}, uint16_t{0xA015}}) {
        SCOPED_TRACE(addr);
        for (int i = 0; i < runtime_routine_count(); ++i) {
            const RoutineEntry* r = runtime_routine_at(i);
            EXPECT_FALSE(r->addr == addr && r->bank == 3) << r->name;
        }
    }
    Bank7Rig rig(cart({{0xD7, 0xA015}}));
    set(obj_type, 0xD7);
    const uint8_t flags = at(obj_flags), x = at(obj_x), y = at(obj_y), dir = at(obj_dir);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.misses(), 1u);
    ASSERT_EQ(rig.missed().size(), 1u);
    EXPECT_EQ(rig.missed()[0], 0xA015);
    EXPECT_EQ(at(obj_flags), flags);
    EXPECT_EQ(at(obj_x), x);
    EXPECT_EQ(at(obj_y), y);
    EXPECT_EQ(at(obj_dir), dir);
    const RoutineEntry* hook = runtime_find_routine("func_A00F_b4");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(runtime_resolve_address(0xA00F), hook->fn);
}

TEST(B07Turns, TurnAroundSwapsDirectionAndMirrorsAndTwiceRestoresBoth) {
    struct Case {
        uint8_t dir, flags, dir1, flags1;
    } cases[] = {
        {0x01, 0x80, 0x02, 0xC0},
        {0x02, 0xC3, 0x01, 0x83},
        {0x09, 0x40, 0x0A, 0x00},  // the vertical bits are kept
        {0x00, 0x00, 0x03, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        Bank7Rig rig;
        set(obj_dir, c.dir);
        set(obj_sprite_flags, c.flags);
        ASSERT_TRUE(rig.call(kSlot, func_A3D6_b3));
        EXPECT_EQ(at(obj_dir), c.dir1);
        EXPECT_EQ(at(obj_sprite_flags), c.flags1);
        EXPECT_EQ(g_cpu.A, c.flags1);
        EXPECT_EQ(g_cpu.X, kSlot);
        ASSERT_TRUE(rig.call(kSlot, func_A3D6_b3));
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_sprite_flags), c.flags);
    }
}

TEST(B07Turns, MirrorAloneAndTheStoreEntry) {
    Bank7Rig rig;
    set(obj_dir, 0x01);
    set(obj_sprite_flags, 0x91);
    ASSERT_TRUE(rig.call(kSlot, func_A3DE_b3));
    EXPECT_EQ(at(obj_sprite_flags), 0xD1);
    EXPECT_EQ(at(obj_dir), 0x01) << "the mirror alone keeps the direction";
    ASSERT_TRUE(rig.call(kSlot, func_A3E3_b3));  // entered with A = $76
    EXPECT_EQ(at(obj_sprite_flags), 0x76);
    EXPECT_EQ(at(obj_dir), 0x01);
}

TEST(B07Turns, SpriteTurnFacesThePlayerAndKeepsObjDir) {
    struct Case {
        const char* name;
        uint16_t player_x;
        uint8_t flags_in, flags_out;
    } cases[] = {
        {"player right", 0x0100, 0x80, 0xC0},
        {"player left", 0x0010, 0xC5, 0x85},
        {"player level: left", 0x0040, 0xC0, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t dir : {uint8_t{0x01}, uint8_t{0x02}, uint8_t{0x06}}) {
            Bank7Rig rig;
            rig.player(c.player_x, 0x80);
            set(obj_x_screen, 0x00);
            set(obj_x, 0x40);
            set(obj_dir, dir);
            set(obj_sprite_flags, c.flags_in);
            const uint8_t y = 0x33;
            g_ram[obj_type + kSlot] = y;
            ASSERT_TRUE(rig.call(kSlot, func_A35D_b3));
            EXPECT_EQ(at(obj_sprite_flags), c.flags_out);
            EXPECT_EQ(at(obj_dir), dir);
            EXPECT_EQ(g_cpu.A, dir);
            EXPECT_EQ(g_cpu.X, kSlot);
            EXPECT_EQ(g_cpu.Y, y) << "Y is not touched";
        }
    }
}

}  // namespace
