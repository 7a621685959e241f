// Figure for the object services at full load: one object-engine pass plus the sprite
// renderer's draw of all slots, with 32 live objects on a synthetic cartridge. The
// behaviours (test routines at the pointer tables' addresses) call the movers, gravity,
// the aim, the facing and the platform test; enemies meet the shot and contact tests, and
// one shot and one toucher hit in every pass. Each pass starts from the same RAM (a 2 KB
// copy, part of the figure) so that it does the same work every time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/objects/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

constexpr int kFixed8k = 31;
constexpr uint16_t kAiLo = 0x83C7, kAiHi = 0x84C7;
constexpr uint16_t kDamagePtrLo = 0x83AF, kDamagePtrHi = 0x83BB;
constexpr uint16_t kContactH = 0xFB3B, kContactW = 0xFB5B;
constexpr uint16_t kShotH = 0xFC03, kShotW = 0xFC23;

constexpr uint8_t kShotType = 0x01, kWalkerType = 0x10, kFallerType = 0x11,
                  kPlatformType = 0x12, kAimerType = 0x13;
constexpr uint16_t kBehShot = 0xA100, kBehWalker = 0xA140, kBehFaller = 0xA180,
                   kBehPlatform = 0xA1C0, kBehAimer = 0xA200;

CartridgeBuilder bench_cart() {
    CartridgeBuilder c;
    auto ptr = [&](int bank, uint16_t lo, uint16_t hi, int i, uint16_t to) {
        c.put(bank, static_cast<uint16_t>(lo + i), {static_cast<uint8_t>(to)});
        c.put(bank, static_cast<uint16_t>(hi + i), {static_cast<uint8_t>(to >> 8)});
    };
    ptr(28, kAiLo, kAiHi, kShotType, kBehShot);
    ptr(28, kAiLo, kAiHi, kWalkerType, kBehWalker);
    ptr(28, kAiLo, kAiHi, kFallerType, kBehFaller);
    ptr(28, kAiLo, kAiHi, kPlatformType, kBehPlatform);
    ptr(28, kAiLo, kAiHi, kAimerType, kBehAimer);
    // Animation 1: two frames of two sprites each; animation 2: one frame of one sprite.
    ptr(26, 0x8000, 0x8080, 1, 0x8400);
    c.put(26, 0x8400, {0x01, 0x01, 0x01, 0x02});
    ptr(26, 0x8000, 0x8080, 2, 0x8410);
    c.put(26, 0x8410, {0x00, 0x00, 0x03});
    ptr(26, 0x8100, 0x8200, 1, 0x8500);
    ptr(26, 0x8100, 0x8200, 2, 0x8510);
    ptr(26, 0x8100, 0x8200, 3, 0x8520);
    c.put(26, 0x8500, {0x01, 0x07, 0x10, 0x01, 0x11, 0x01});
    c.put(26, 0x8510, {0x01, 0x07, 0x12, 0x01, 0x13, 0x01});
    c.put(26, 0x8520, {0x00, 0x07, 0x14, 0x02});
    ptr(25, 0xBE00, 0xBF00, 7, 0xA180);
    ptr(25, 0xBE00, 0xBF00, 8, 0xA190);
    c.put(25, 0xA180, {0xF8, 0xFC, 0x00, 0xFC});
    c.put(25, 0xA190, {0xF8, 0x04, 0x00, 0x04});
    ptr(28, kDamagePtrLo, kDamagePtrHi, 0, 0xA000);
    for (uint8_t t : {kWalkerType, kFallerType, kAimerType}) c.put(10, 0xA000 + t, {0x01});
    for (uint8_t box : {3, 4}) {
        c.put(kFixed8k, static_cast<uint16_t>(kContactH + box), {8});
        c.put(kFixed8k, static_cast<uint16_t>(kContactW + box), {static_cast<uint8_t>(box * 4)});
        c.put(kFixed8k, static_cast<uint16_t>(kShotH + box), {8});
        c.put(kFixed8k, static_cast<uint16_t>(kShotW + box), {8});
    }
    return c;
}

void beh_shot() {
    ENTER_ROUTINE();
    if (!jsr(0xA100, func_F71D)) return;
    return rts();
}

void beh_walker() {
    ENTER_ROUTINE();
    if (!jsr(0xA140, func_F71D)) return;
    if (!jsr(0xA143, func_F869)) return;
    if (!jsr(0xA146, func_F883)) return;
    return rts();
}

void beh_faller() {
    ENTER_ROUTINE();
    if (!jsr(0xA180, func_F797)) return;
    return rts();
}

void beh_platform() {
    ENTER_ROUTINE();
    ldx_imm(0x00);
    if (!jsr(0xA1C2, func_F97E)) return;
    ldx_zp(engine_slot);
    return rts();
}

void beh_aimer() {  // aims at 2.0 px per frame, then moves by the direction bits
    ENTER_ROUTINE();
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x02);
    sta_zp(tmp_03);
    if (!jsr(0xA208, func_FC63)) return;
    lsr_a();
    if (bcc()) goto l_left;
    if (!jsr(0xA20E, func_F71D)) return;
    goto l_vertical;
l_left:
    if (!jsr(0xA213, func_F73B)) return;
l_vertical:
    lda_zp(tmp_0c);
    and_imm(0x04);
    if (beq()) goto l_up;
    if (!jsr(0xA21C, func_F759)) return;
    return rts();
l_up:
    if (!jsr_addr(0xA221, 0xF779)) return;
    return rts();
}

void put_object(int slot, uint8_t type, uint8_t x, uint8_t y, uint8_t hit_attr, uint8_t anim,
                uint8_t sprite_flags = 0x80) {
    g_ram[obj_flags + slot] = 0x80;
    g_ram[obj_type + slot] = type;
    g_ram[obj_x + slot] = x;
    g_ram[obj_y + slot] = y;
    g_ram[obj_hit_attr + slot] = hit_attr;
    g_ram[obj_sprite_flags + slot] = sprite_flags;
    g_ram[obj_anim + slot] = anim;
    g_ram[obj_xspeed + slot] = 1;
    g_ram[obj_xspeed_sub + slot] = 0x40;
}

// The player at ($80, $90) and 31 objects on a grid around it; shot 1 on enemy 17 and
// enemy 16 touching the player.
void place_cast() {
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[weapon] = 0;
    g_ram[weapon_energy] = 0x9C;
    g_ram[stage] = 1;
    g_ram[oam_index] = 4;
    g_ram[prg_r6] = 28;  // the stage loop's banks: the engine at $8000, behaviours at $A000
    g_ram[prg_r7] = 29;
    put_object(0, 0x00, 0x80, 0x90, 0x03, 2);
    const uint8_t kinds[4] = {kWalkerType, kFallerType, kAimerType, kPlatformType};
    for (int s = 1; s < 32; ++s) {
        uint8_t type = kinds[s % 4];
        uint8_t x = static_cast<uint8_t>(0x18 + (s % 8) * 0x1C);
        uint8_t y = static_cast<uint8_t>(0x28 + (s / 8) * 0x28);
        uint8_t attr = s >= 16 ? 0x40 | 3 : 0x00;
        uint8_t flags = type == kPlatformType ? 0x82 : 0x80;
        if (type == kPlatformType) attr = 4;
        put_object(s, type, x, y, attr, static_cast<uint8_t>(1 + (s & 1)), flags);
    }
    for (int s = 1; s <= 3; ++s)
        put_object(s, kShotType, static_cast<uint8_t>(0x20 * s), 0x20, 0x01, 2);
    put_object(16, kWalkerType, 0x84, 0x8C, 0x80 | 3, 1);
    put_object(17, kFallerType, 0x24, 0x20, 0x40 | 3, 1);
    g_ram[obj_hp + 17] = 0x10;
}

void BM_ObjectEnginePassAndDraw(benchmark::State& state) {
    Machine m(bench_cart());
    ScopedRoutine b1(kBehShot, 14, beh_shot, "beh_shot");
    ScopedRoutine b2(kBehWalker, 14, beh_walker, "beh_walker");
    ScopedRoutine b3(kBehFaller, 14, beh_faller, "beh_faller");
    ScopedRoutine b4(kBehPlatform, 14, beh_platform, "beh_platform");
    ScopedRoutine b5(kBehAimer, 14, beh_aimer, "beh_aimer");
    nes_set_dispatch_miss_policy(0);
    place_cast();
    g_cpu.S = 0xBF;
    std::vector<uint8_t> start(g_ram, g_ram + 0x800);
    // One pass first: the work measured must include a shot hit and a contact hit.
    m.map_prg(28, 29);
    if (!jsr_addr(0xCA40, 0x8000) || g_ram[obj_flags + 1] != 0 ||
        (g_ram[obj_hp + 17] & 0x1F) != 0x0F || g_ram[weapon_energy] != 0x9B) {
        state.SkipWithError("the cast does not hit as planned");
        return;
    }
    for (auto _ : state) {
        std::memcpy(g_ram, start.data(), 0x800);
        g_clock = ClockState{};
        g_cpu.S = 0xBF;
        m.map_prg(28, 29);
        bool ok = jsr_addr(0xCA40, 0x8000) && jsr(0xCA43, func_F034);
        if (!ok) {
            state.SkipWithError("the pass did not return");
            break;
        }
        benchmark::DoNotOptimize(g_ram[oam_index]);
    }
    // Objects in use after a pass (the hitting shot is gone) and where the sprites end.
    int live = 0;
    for (int s = 0; s < 32; ++s) live += g_ram[obj_flags + s] >> 7;
    state.counters["live_after"] = live;
    state.counters["oam_end"] = g_ram[oam_index];
    state.counters["runtime_misses"] = static_cast<double>(g_miss_count_any);
}
BENCHMARK(BM_ObjectEnginePassAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
