/*
 * Builds a cartridge whose pointer table sends object types to chosen routines, then runs those
 * routines on an emulated machine, through the engine or by a direct call. Everything works on the
 * global CPU, RAM and miss counters, so the order is cart(), a Rig, player(), place(), then
 * pass(), frames() or call(). Each run reloads the stack pointer first and succeeds only if it
 * comes back unchanged.
 */
#include "tests/support/behaviour_rig.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/ram.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/stage_tables.h"

namespace behaviour_rig {

namespace {
constexpr uint16_t kPointerLo = 0x83C7;
constexpr uint16_t kPointerHi = 0x84C7;
constexpr uint16_t kStageLoopJsr = 0xCA40;  // where the stage loop calls the engine
// JSR pushes the address of its own last byte, so from $8074 the stack receives $8076, which is
// kEngineReturn.
constexpr uint16_t kEngineJsr = 0x8074;     // JSR here pushes the engine's return
// One baseline for the whole program: making a second Rig moves it, so read misses() and missed()
// of the first rig before that.
uint32_t s_misses_at_start;
}  // namespace

// The low and high bytes live in two tables $100 apart, so any 8-bit type fits. Type $21 with
// $8600 writes $00 at $83E8 and $86 at $84E8.
void put_pointer(CartridgeBuilder& c, uint8_t type, uint16_t addr) {
    c.put(28, static_cast<uint16_t>(kPointerLo + type), {static_cast<uint8_t>(addr)});
    c.put(28, static_cast<uint16_t>(kPointerHi + type), {static_cast<uint8_t>(addr >> 8)});
}

CartridgeBuilder cart(std::initializer_list<std::pair<uint8_t, uint16_t>> pointers) {
    CartridgeBuilder c;
    put_fixed_stage_tables(c);
    for (auto [type, addr] : pointers) put_pointer(c, type, addr);
    return c;
}

Rig::Rig(const CartridgeBuilder& c) : m(c) {
    m.map_prg(28, 29);
    g_ram[prg_r6] = 28;
    g_ram[prg_r7] = 29;
    g_cpu.S = kStackTop;
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    // Taken after the reset, since a baseline read before it would no longer match the counter.
    s_misses_at_start = g_miss_count_any;
}

void Rig::player(uint16_t x, uint8_t y) {
    g_ram[obj_flags] = 0x80;
    g_ram[obj_x_screen] = static_cast<uint8_t>(x >> 8);
    g_ram[obj_x] = static_cast<uint8_t>(x);
    g_ram[obj_y_screen] = 0;
    g_ram[obj_y] = y;
    g_ram[obj_sprite_flags] = 0x80;
    g_ram[player_state] = 0;
}

void Rig::place(int slot, uint8_t type, uint16_t x, uint8_t y) {
    auto set = [slot](uint16_t field, uint8_t v) { g_ram[field + slot] = v; };
    set(obj_flags, 0x80);
    set(obj_type, type);
    set(obj_x_sub, 0);
    set(obj_x, static_cast<uint8_t>(x));
    set(obj_x_screen, static_cast<uint8_t>(x >> 8));
    set(obj_y_sub, 0);
    set(obj_y, y);
    set(obj_y_screen, 0);
    set(obj_xspeed_sub, 0);
    set(obj_xspeed, 0);
    set(obj_yspeed_sub, 0xAB);
    set(obj_yspeed, 0xFF);
    set(obj_hit_attr, 0);
    // Slot 0's position decides the direction, so call player() before place(). With the player at
    // $0080, an object at $0060 gets 1 and one at $00A0 gets 2.
    uint16_t px = static_cast<uint16_t>(g_ram[obj_x_screen] << 8 | g_ram[obj_x]);
    set(obj_dir, x < px ? 1 : 2);
    set(obj_spawn_id, 0xFF);
    set(obj_hp, 1);
    set(obj_work_a, 0);
    set(obj_work_b, 0);
    set(obj_work_c, 0);
    set(obj_work_d, 0);
    set(obj_sprite_flags, 0x80);
    set(obj_anim_frame, 0);
    set(obj_anim, 0);
    set(obj_anim_timer, 0);
}

bool Rig::pass() {
    // Reloaded on every pass, so a pass that left the stack unbalanced cannot shift the next one.
    g_cpu.S = kStackTop;
    return jsr_addr(kStageLoopJsr, 0x8000) && g_cpu.S == kStackTop;
}

bool Rig::frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!pass()) return false;
    return true;
}

// Y is read from the slot's obj_type, so the slot must be filled before the call.
bool Rig::call(int slot, RoutineFn fn) {
    g_cpu.S = kStackTop;
    g_cpu.X = static_cast<uint8_t>(slot);
    g_cpu.Y = g_ram[obj_type + slot];
    g_cpu.A = 0x76;
    g_ram[engine_slot] = static_cast<uint8_t>(slot);
    g_ram[gravity] = 0x55;
    return jsr(kEngineJsr, fn) && g_cpu.S == kStackTop;
}

// Same entry state as call(), but the target is looked up by address, so it can end in a dispatch
// miss.
bool Rig::call_addr(int slot, uint16_t addr) {
    g_cpu.S = kStackTop;
    g_cpu.X = static_cast<uint8_t>(slot);
    g_cpu.Y = g_ram[obj_type + slot];
    g_cpu.A = 0x76;
    g_ram[engine_slot] = static_cast<uint8_t>(slot);
    g_ram[gravity] = 0x55;
    return jsr_addr(kEngineJsr, addr) && g_cpu.S == kStackTop;
}

uint32_t Rig::misses() const { return g_miss_count_any - s_misses_at_start; }

std::vector<uint16_t> Rig::missed() const {
    std::vector<uint16_t> out;
    uint32_t n = misses();
    // The ring keeps 16 entries. With a baseline of 5 and a count of 25, n is 20 and reading
    // starts at 9, the oldest entry still held.
    uint32_t first = n > 16 ? g_miss_count_any - 16 : s_misses_at_start;
    for (uint32_t i = first; i < g_miss_count_any; ++i) out.push_back(g_miss_ring[i % 16].address);
    return out;
}

CallOutcome call_outcome(Rig& rig, int slot, RoutineFn fn) {
    const uint64_t c0 = runtime_cycle_total(), i0 = g_clock.instr_count;
    CallOutcome r;
    r.returned = rig.call(slot, fn);
    r.cycles = runtime_cycle_total() - c0;
    r.instrs = g_clock.instr_count - i0;
    std::memcpy(r.ram.data(), g_ram, r.ram.size());
    r.a = g_cpu.A, r.x = g_cpu.X, r.y = g_cpu.Y, r.s = g_cpu.S;
    r.c = g_cpu.C, r.z = g_cpu.Z, r.n = g_cpu.N;
    // Counted from the rig's construction, not from this call, so earlier runs on the same rig are
    // included.
    r.misses = rig.misses();
    return r;
}

void expect_same_outcome(const CallOutcome& via, const CallOutcome& direct) {
    ASSERT_TRUE(via.returned);
    ASSERT_TRUE(direct.returned);
    // Compared as one bool: a failure says that RAM differs, not at which address.
    EXPECT_TRUE(via.ram == direct.ram);
    EXPECT_EQ(via.a, direct.a);
    EXPECT_EQ(via.x, direct.x);
    EXPECT_EQ(via.y, direct.y);
    EXPECT_EQ(via.s, direct.s);
    EXPECT_EQ(via.c, direct.c);
    EXPECT_EQ(via.z, direct.z);
    EXPECT_EQ(via.n, direct.n);
    EXPECT_EQ(via.misses, direct.misses);
}

}  // namespace behaviour_rig
