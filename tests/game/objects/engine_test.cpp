// The object engine pass on a synthetic cartridge: behaviour routines are test stand-ins
// registered at the addresses the cartridge's pointer tables give; they record what the
// engine handed them. Dispatch misses are read back from the miss ring together with X and
// the return address. The shot-hit, shot-test and contact routines the engine calls leave
// a mark in scratch bytes: the shot test ends with tmp_10 = 0 when no shot is found, the
// contact routine stores its X in tmp_0f.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

constexpr uint16_t kPointerLo = 0x83C7;
constexpr uint16_t kPointerHi = 0x84C7;
constexpr uint16_t kMarker8000 = 0x9FFF;  // each 8 KB bank holds its own number here
constexpr uint16_t kMarkerA000 = 0xBFFF;
constexpr uint8_t kStackTop = 0xBF;
constexpr uint8_t kNoSwitch = 0xEE;  // prg_r7_applied while no bank switch has run
constexpr uint8_t kUntouched = 0xEE;  // tmp_10 and tmp_0f while no hit routine has run

struct Seen {
    uint8_t x, y, a, tmp0, tmp1, c;
    uint8_t s, ret_lo, ret_hi;
    uint8_t r6, r7, bank8000, bankA000;
    uint8_t gravity, slot;
    bool switched;  // a bank switch ran since the previous behaviour
};

std::vector<Seen> g_seen;
std::vector<std::string> g_trace;
uint32_t g_misses_read;
std::array<std::function<void()>, 32> g_hooks;

std::string hex4(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return b;
}

// Appends the misses logged since the last call: "miss $8102 x17 ret $8082".
void drain_misses() {
    ASSERT_LE(g_miss_count_any - g_misses_read, 16u) << "miss ring overrun";
    while (g_misses_read < g_miss_count_any) {
        const MissRecord& r = g_miss_ring[g_misses_read % 16];
        uint16_t ret = static_cast<uint16_t>(r.stack[0] | r.stack[1] << 8);
        g_trace.push_back("miss $" + hex4(r.address) + " x" + std::to_string(r.x) + " ret $" +
                          hex4(ret));
        g_misses_read += 1;
    }
}

// Appends the marks of the hit routines run since the last call: "shot test" (no shot was
// found), "contact x17".
void drain_effects() {
    if (g_ram[tmp_10] != kUntouched) g_trace.push_back("shot test");
    if (g_ram[tmp_0f] != kUntouched) g_trace.push_back("contact x" + std::to_string(g_ram[tmp_0f]));
    g_ram[tmp_10] = kUntouched;
    g_ram[tmp_0f] = kUntouched;
}

// The behaviour stand-in: records, runs the slot's hook, returns by RTS.
void behaviour() {
    drain_misses();
    drain_effects();
    uint8_t s = g_cpu.S;
    g_seen.push_back(Seen{g_cpu.X, g_cpu.Y, g_cpu.A, g_ram[tmp_00], g_ram[tmp_01], g_cpu.C, s,
                          g_ram[0x100 + static_cast<uint8_t>(s + 1)],
                          g_ram[0x100 + static_cast<uint8_t>(s + 2)], g_ram[prg_r6], g_ram[prg_r7],
                          nes_read(kMarker8000), nes_read(kMarkerA000), g_ram[gravity],
                          g_ram[engine_slot], g_ram[prg_r7_applied] != kNoSwitch});
    g_ram[prg_r7_applied] = kNoSwitch;
    g_trace.push_back("run " + std::to_string(g_cpu.X));
    uint8_t x = g_cpu.X;
    if (g_hooks[x & 31]) g_hooks[x & 31]();
    rts();
}

CartridgeBuilder engine_cart(std::initializer_list<std::pair<uint8_t, uint16_t>> pointers) {
    CartridgeBuilder cart;
    for (int b = 0; b < 30; ++b) cart.put(b, 0x9FFF, {static_cast<uint8_t>(b)});
    for (auto [type, addr] : pointers) {
        cart.put(28, static_cast<uint16_t>(kPointerLo + type), {static_cast<uint8_t>(addr)});
        cart.put(28, static_cast<uint16_t>(kPointerHi + type), {static_cast<uint8_t>(addr >> 8)});
    }
    return cart;
}

// A stage-loop pass as the stage loop sets it up: bank 28 at $8000, 29 at $A000.
struct EngineRig {
    explicit EngineRig(const CartridgeBuilder& cart) : m(cart) {
        m.map_prg(28, 29);
        g_ram[prg_r6] = 28;
        g_ram[prg_r7] = 29;
        g_ram[prg_r7_applied] = kNoSwitch;
        g_ram[tmp_10] = kUntouched;
        g_ram[tmp_0f] = kUntouched;
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_cpu.S = kStackTop;
        nes_set_dispatch_miss_policy(0);
        runtime_reset_miss_state();
        g_misses_read = 0;
        g_seen.clear();
        g_trace.clear();
        for (auto& h : g_hooks) h = nullptr;
    }
    ~EngineRig() {
        for (auto& h : g_hooks) h = nullptr;
    }
    void object(int slot, uint8_t flags, uint8_t type, uint8_t hit_attr = 0) {
        g_ram[obj_flags + slot] = flags;
        g_ram[obj_type + slot] = type;
        g_ram[obj_hit_attr + slot] = hit_attr;
    }
    // JSR $8000 through the dispatcher, as the stage loop makes it. True when it returned.
    bool pass(uint16_t entry = 0x8000) {
        bool ok = jsr_addr(0xCA40, entry);
        drain_misses();
        drain_effects();
        return ok;
    }
    Machine m;
};

TEST(ObjectEngine, EmptyTableSetsGravityAndRunsNothing) {
    EngineRig rig(engine_cart({}));
    g_ram[prg_r7] = 4;  // differs from every rule bank; no object, so no switch
    g_ram[gravity] = 0x40;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[gravity], 0x55);
    EXPECT_EQ(g_ram[engine_slot], 32);
    EXPECT_EQ(g_cpu.X, 32);
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_ram[prg_r7], 4);
    EXPECT_EQ(g_ram[prg_r7_applied], kNoSwitch);
    EXPECT_TRUE(g_trace.empty());
}

TEST(ObjectEngine, BehaviourBankFollowsTheTypeRange) {
    struct Row {
        uint8_t type, bank;
    };
    const Row rows[] = {{0x00, 29}, {0x9F, 29}, {0xA0, 4}, {0xAF, 4}, {0xB0, 5}, {0xBF, 5},
                        {0xC0, 6},  {0xCF, 6},  {0xD0, 7}, {0xDF, 7}, {0xE0, 18}, {0xFF, 18}};
    // Every type leads to one routine of bank 28, which runs whatever is at $A000.
    CartridgeBuilder cart = engine_cart({});
    for (const Row& r : rows) {
        cart.put(28, static_cast<uint16_t>(kPointerLo + r.type), {0x00});
        cart.put(28, static_cast<uint16_t>(kPointerHi + r.type), {0x87});
    }
    EngineRig rig(cart);
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    for (int i = 0; i < 12; ++i) rig.object(16 + i, 0x80, rows[i].type);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(g_seen.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(testing::Message() << std::hex << "type $" << int(rows[i].type));
        EXPECT_EQ(g_seen[i].x, 16 + i);
        EXPECT_EQ(g_seen[i].y, rows[i].type);
        EXPECT_EQ(g_seen[i].r7, rows[i].bank);
        EXPECT_EQ(g_seen[i].bankA000, rows[i].bank);
        EXPECT_EQ(g_seen[i].r6, 28);
        EXPECT_EQ(g_seen[i].bank8000, 28);
    }
    EXPECT_EQ(g_ram[prg_r7], 18);  // the last object's bank stays mapped
}

TEST(ObjectEngine, BehaviourIsEnteredWithItsSlotTypeAndThePushedReturn) {
    EngineRig rig(engine_cart({{0x12, 0xA140}}));
    ScopedRoutine beh(0xA140, 14, behaviour, "beh_A140_b14");
    rig.object(5, 0x83, 0x12);
    g_ram[gravity] = 0x20;
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(g_seen.size(), 1u);
    const Seen& s = g_seen[0];
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(s.slot, 5);
    EXPECT_EQ(s.y, 0x12);
    EXPECT_EQ(s.a, 0x76);
    EXPECT_EQ(s.tmp0, 0x40);
    EXPECT_EQ(s.tmp1, 0xA1);
    EXPECT_EQ(s.gravity, 0x55);
    // Below the stage loop's return address: $80 pushed first, then $76.
    EXPECT_EQ(s.s, kStackTop - 4);
    EXPECT_EQ(s.ret_lo, 0x76);
    EXPECT_EQ(s.ret_hi, 0x80);
    EXPECT_EQ(s.c, 1);  // bank 29 was already mapped
    EXPECT_FALSE(s.switched);
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_ram[engine_slot], 32);
}

TEST(ObjectEngine, SameAddressRunsTheVariantOfTheMappedBank) {
    EngineRig rig(engine_cart({{0x10, 0xA300}, {0xB0, 0xA300}, {0xA1, 0xA300}}));
    ScopedRoutine b29(0xA300, 14, [] { g_trace.push_back("bank 29"); behaviour(); }, "v29");
    ScopedRoutine b5(0xA300, 2, [] { g_trace.push_back("bank 5"); behaviour(); }, "v5");
    // Bank 4 is even: its code at $A300 is named by its $8300 address.
    ScopedRoutine b4(0x8300, 2, [] { g_trace.push_back("bank 4"); behaviour(); }, "v4");
    rig.object(7, 0x80, 0xB0);
    rig.object(8, 0x80, 0x10);
    rig.object(9, 0x80, 0xA1);
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {"bank 5", "run 7", "bank 29", "run 8", "bank 4", "run 9"};
    EXPECT_EQ(g_trace, want);
}

TEST(ObjectEngine, SwitchesBanksOnlyWhenTheRuleBankDiffersFromPrgR7) {
    EngineRig rig(engine_cart({{0xB3, 0x8700}, {0x20, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    rig.object(16, 0x80, 0xB3);
    rig.object(17, 0x80, 0xB3);
    rig.object(18, 0x80, 0x20);
    rig.object(19, 0x80, 0xB3);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(g_seen.size(), 4u);
    const bool want_switch[] = {true, false, true, true};
    // Carry at entry: set without a switch, else new bank >= old bank.
    const uint8_t want_carry[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_seen[i].switched, want_switch[i]);
        EXPECT_EQ(g_seen[i].c, want_carry[i]);
        EXPECT_EQ(g_seen[i].x, 16 + i);  // X kept across the switch
    }
}

TEST(ObjectEngine, RuleBankIsComparedWithPrgR7NotTheMappedBank) {
    EngineRig rig(engine_cart({{0xB3, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    // The first behaviour maps bank 7 behind the engine's back but leaves prg_r7 at 5.
    g_hooks[16] = [] { nes_write(0x8000, 7); nes_write(0x8001, 7); };
    rig.object(16, 0x80, 0xB3);
    rig.object(17, 0x80, 0xB3);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_FALSE(g_seen[1].switched);
    EXPECT_EQ(g_seen[1].bankA000, 7);
}

TEST(ObjectEngine, HitTestsFollowTheBehaviourOnlyForTypedEnemySlots) {
    EngineRig rig(engine_cart({{0x00, 0x8700}, {0x20, 0x8700}, {0x21, 0x8700}, {0x22, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    rig.object(3, 0x80, 0x20, 0xE0);   // player side: never tested
    rig.object(15, 0x80, 0x21, 0xFF);
    rig.object(16, 0x80, 0x00, 0xC0);  // type 0: no tests at all
    rig.object(17, 0x80, 0x21, 0xC0);  // shot test, then contact
    rig.object(18, 0x80, 0x22, 0x40);  // shot test only
    rig.object(19, 0x80, 0x22, 0x80);  // contact only: the shot routine looks for no shot
    rig.object(20, 0x00, 0x22, 0xC0);  // free: skipped
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {
        "run 3", "run 15", "run 16", "run 17",
        "shot test", "contact x17",
        "run 18", "shot test",
        "run 19", "contact x19",
    };
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_cpu.S, kStackTop);
}

TEST(ObjectEngine, HitTestsSeeTheObjectAsItsBehaviourLeftIt) {
    EngineRig rig(engine_cart({{0x30, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    g_hooks[20] = [] { g_ram[obj_flags + 20] = 0; };       // frees itself, keeps its type
    g_hooks[21] = [] { g_ram[obj_type + 21] = 0; };        // re-typed to 0
    g_hooks[22] = [] { g_ram[obj_hit_attr + 22] = 0x40; };  // no longer hurts on contact
    g_hooks[23] = [] { g_cpu.A = 0x11; g_cpu.Y = 0x22; };  // only X must survive
    for (int s = 20; s < 24; ++s) rig.object(s, 0x80, 0x30, 0xC0);
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {
        "run 20", "shot test", "contact x20",
        "run 21",
        "run 22", "shot test",
        "run 23", "shot test", "contact x23",
    };
    EXPECT_EQ(g_trace, want);
}

TEST(ObjectEngine, HeldObjectsAreOnlyTestedAndTheirMarkersCleared) {
    EngineRig rig(engine_cart({{0x21, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    g_ram[shot_hold_slots] = 17;     // held by shot 1
    g_ram[shot_hold_slots + 1] = 5;  // held by shot 2, and its slot is not even in use
    rig.object(5, 0x00, 0x21, 0x80);
    rig.object(6, 0x80, 0x21, 0x80);
    rig.object(17, 0x80, 0x21, 0x80);
    rig.object(18, 0x80, 0x21, 0x40);
    g_ram[obj_anim_timer + 17] = 0x45;
    ASSERT_TRUE(rig.pass());
    // No shot is found on a held object (the shot test reports none), so both markers
    // end cleared and the held objects run again from the next pass on.
    const std::vector<std::string> want = {
        "shot test", "contact x5",
        "run 6",
        "shot test", "contact x17",
        "run 18", "shot test",
    };
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_ram[shot_hold_slots], 0);
    EXPECT_EQ(g_ram[shot_hold_slots + 1], 0);
    EXPECT_EQ(g_ram[obj_anim_timer + 17], 0x45);
}

TEST(ObjectEngine, UntranslatedBehaviourCountsAsReturned) {
    EngineRig rig(engine_cart({{0x40, 0xA0F0}, {0x41, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    rig.object(17, 0x80, 0x40, 0x40);
    rig.object(18, 0x80, 0x41, 0x40);
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {
        "miss $A0F0 x17 ret $8076",  // the engine's own return address on the stack
        "shot test",
        "run 18", "shot test",
    };
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_ram[engine_slot], 32);
}

// A behaviour whose state table names a handler with no routine: its JMP ($0000) ends it
// with the engine's return address still pushed. The miss is counted and the engine goes
// on as if the handler had returned; the object keeps its state.
void jumps_to_no_handler() {
    g_trace.push_back("jump " + std::to_string(g_cpu.X));
    g_ram[tmp_00] = 0x40;
    g_ram[tmp_01] = 0xB0;  // $B040: no routine there
    jmp_ind(tmp_00);
}
// A behaviour that ends with no RTS and no miss (as after a BRK): a real stack mismatch.
void ends_without_return() { g_trace.push_back("end " + std::to_string(g_cpu.X)); }

TEST(ObjectEngine, HandlerMissInsideABehaviourCountsAsItsReturn) {
    EngineRig rig(engine_cart({{0x41, 0x8700}, {0x42, 0x8720}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    ScopedRoutine jumper(0x8720, 14, jumps_to_no_handler, "beh_8720");
    rig.object(16, 0x83, 0x42, 0x40);
    rig.object(17, 0x80, 0x41, 0x40);
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {
        "jump 16", "miss $B040 x16 ret $8076", "shot test",
        "run 17", "shot test",
    };
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_ram[engine_slot], 32);
    EXPECT_EQ(g_ram[obj_flags + 16], 0x83);
}

TEST(ObjectEngine, BehaviourEndingWithoutReturnOrMissLeavesThePass) {
    EngineRig rig(engine_cart({{0x41, 0x8700}, {0x43, 0x8740}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    ScopedRoutine ender(0x8740, 14, ends_without_return, "beh_8740");
    rig.object(16, 0x80, 0x43);
    rig.object(17, 0x80, 0x41);
    EXPECT_FALSE(rig.pass());
    const std::vector<std::string> want = {"end 16"};
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_ram[engine_slot], 16);
}

TEST(ObjectEngine, BehaviourThatDropsTheReturnAddressLeavesThePass) {
    EngineRig rig(engine_cart({{0x41, 0x8700}}));
    ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
    // PLA PLA, then the RTS: returns straight to the engine's caller.
    g_hooks[16] = [] { pla(); pla(); };
    rig.object(16, 0x80, 0x41);
    rig.object(17, 0x80, 0x41);
    ASSERT_TRUE(rig.pass());
    const std::vector<std::string> want = {"run 16"};
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_ram[engine_slot], 16);
}

TEST(ObjectEngine, InnerEntriesContinueTheLoop) {
    struct Row {
        uint16_t addr;
        uint8_t x, slot;
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {0x808D, 0, 30, {"run 30", "run 31"}},  // the slot comes from engine_slot
        {0x8012, 29, 3, {"run 29", "shot test", "run 30", "run 31"}},
        {0x8014, 31, 31, {"run 31"}},
        {0x807B, 29, 29, {"shot test", "run 30", "run 31"}},
        {0x8096, 29, 29, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(hex4(r.addr));
        EngineRig rig(engine_cart({{0x50, 0x8700}, {0x00, 0x8700}}));
        ScopedRoutine beh(0x8700, 14, behaviour, "beh_8700");
        rig.object(29, 0x80, 0x50, 0x40);  // typed: gets the shot test after its behaviour
        rig.object(30, 0x80, 0x00);
        rig.object(31, 0x80, 0x00);
        g_ram[gravity] = 0x33;
        g_ram[engine_slot] = r.slot;
        g_cpu.X = r.x;
        ASSERT_TRUE(rig.pass(r.addr));
        EXPECT_EQ(g_trace, r.want);
        EXPECT_EQ(g_ram[gravity], 0x33);  // only a full pass sets it
        EXPECT_EQ(g_cpu.S, kStackTop);
    }
}

TEST(ObjectEngine, JumpTableEntriesLeadToTheHitRoutines) {
    // $8003: the shot hits past the attribute test (object 21 lets shots pass, yet the
    // shot test runs); $8009: the contact routine; both return to the caller.
    const std::pair<uint16_t, const char*> rows[] = {{0x8003, "shot test"}, {0x8009, "contact x21"}};
    for (auto [entry, mark] : rows) {
        SCOPED_TRACE(hex4(entry));
        EngineRig rig(engine_cart({}));
        g_cpu.X = 21;
        ASSERT_TRUE(rig.pass(entry));
        EXPECT_EQ(g_trace, std::vector<std::string>{mark});
        EXPECT_EQ(g_cpu.S, kStackTop);
    }
    // $8006: the boss defeat of object 21: debris in slots 16-31.
    EngineRig rig(engine_cart({}));
    g_cpu.X = 21;
    ASSERT_TRUE(rig.pass(0x8006));
    EXPECT_EQ(g_cpu.S, kStackTop);
    EXPECT_EQ(g_cpu.C, 0);
    for (int s = 16; s < 32; ++s) EXPECT_EQ(g_ram[obj_type + s], 0x10) << s;
}

}  // namespace
