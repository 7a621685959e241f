// Every behaviour of bank 28 in a running stage: the small stage's cartridge with the real
// player, an ai_pointer_table giving each behaviour routine the object engine enters a type
// of its own, and a spawn list placing one object of each of those types across the first
// screens. From power-on on the real scheduler the front end is passed, then the player walks
// right (jumping and shooting now and then) for 3,000 frames. No dispatch miss may fall in
// bank 28; misses into bank 29's placeholders are counted apart. Two runs from power-on give
// the same RAM at frames 1,000, 2,000 and 3,000 of the stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/policy.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/harness.h"
#include "tests/support/player_tables.h"
#include "tests/support/stage_cartridge.h"

namespace {

// The behaviour routines the object engine enters, one object type each (types below $A0,
// so bank 29 stays at $A000; none of them a type the behaviours give their children).
constexpr uint16_t kHeads[] = {
    0x85C7, 0x85C8, 0x85C9, 0x86A4, 0x871E, 0x8796, 0x87DD, 0x8888, 0x8947, 0x89C2, 0x8A79,
    0x8AAC, 0x8AFB, 0x8B1E, 0x8B58, 0x8B73, 0x8BDE, 0x8BFD, 0x8CD3, 0x8D03, 0x8DC8, 0x8DCB,
    0x8DFD, 0x8E14, 0x8F8A, 0x8FFC, 0x9096, 0x90E2, 0x9165, 0x9194, 0x92B6, 0x9409, 0x945F,
    0x952F, 0x95E4, 0x96C5, 0x9783, 0x9885, 0x98B3, 0x999B, 0x99C3, 0x9ABB, 0x9B44, 0x9C19,
    0x9C55, 0x9C56, 0x9D31, 0x9D84, 0x9DB3, 0x9DB4, 0x9F12, 0x9F49,
};
constexpr int kHeadCount = static_cast<int>(sizeof kHeads / sizeof kHeads[0]);

uint8_t head_type(int i) { return static_cast<uint8_t>(i < 48 ? 0x30 + i : 0x64 + (i - 48)); }

// The types the behaviours give their children, with a routine each: the shots and pieces
// move by the signed-velocity projectile ($9409, freed on contact or off the screen), the
// chain's successor runs the chain, the breaking-off flyer the pattern flyer; leftovers
// (types 0, $27, $81) and every other type the null handler.
const std::map<uint8_t, uint16_t> kChildRoutines = {
    {0x0A, 0x8E14}, {0x0B, 0x9409}, {0x0C, 0x9409}, {0x0F, 0x999B}, {0x13, 0x9409},
    {0x14, 0x8F8A}, {0x18, 0x9409}, {0x1B, 0x9409}, {0x24, 0x9409}, {0x2D, 0x9409},
    {0x60, 0x9409}, {0x62, 0x9409}, {0x75, 0x9409}, {0x8F, 0x9409},
};

CartridgeBuilder run_cart() {
    CartridgeBuilder cart = stage_cartridge::small_stage();
    player_tables::put_all(cart);
    for (int t = 0; t < 256; ++t) behaviour_rig::put_pointer(cart, static_cast<uint8_t>(t), 0x85C7);
    for (const auto& [type, addr] : kChildRoutines) behaviour_rig::put_pointer(cart, type, addr);
    for (int i = 0; i < kHeadCount; ++i) behaviour_rig::put_pointer(cart, head_type(i), kHeads[i]);

    // The spawn list: object i of kind i on screens 1-4, sorted by screen and x, 18 to a
    // screen; rows of y alternate between the air and just above the floor.
    StageDataBuilder d = stage_cartridge::stage0_data();
    for (int i = 0; i < kHeadCount; ++i) {
        const int screen = 1 + i / 18, col = i % 18;
        d.placement(i, static_cast<uint8_t>(screen), static_cast<uint8_t>(8 + col * 14),
                    static_cast<uint8_t>((col & 1) ? 0x60 : 0x90), static_cast<uint8_t>(i));
    }
    for (int i = kHeadCount; i < 256; ++i) d.placement(i, 0xFF, 0xFF, 0, 0);
    d.put(cart, 0);
    // Kind i: on screen, type head_type(i), hit attribute 3, animation $30, 4 hit points,
    // speed index 0 (1.00 px/frame).
    for (int k = 0; k < kHeadCount; ++k) {
        const auto at = [k](uint16_t base) { return static_cast<uint16_t>(base + k); };
        cart.put(0, at(0xA000), {0x90}).put(0, at(0xA100), {head_type(k)}).put(0, at(0xA200), {0x03});
        cart.put(0, at(0xA300), {0x30}).put(0, at(0xA400), {0x04}).put(0, at(0xA500), {0x00});
    }
    cart.put(0, 0xA600, {0x00}).put(0, 0xA700, {0x01});
    return cart;
}

constexpr int kStageFrames = 3000;
constexpr int kStart = 0x10, kA = 0x80, kB = 0x40, kRight = 0x01;

struct RunResult {
    std::vector<uint64_t> hashes;  // RAM at stage frames 1000, 2000, 3000
    int stage_frames = 0;
    int total_frames = 0;
    int front_end_step = 0;                  // 0-3 the front end's steps, 4 the stage
    std::vector<std::string> bank28_misses;  // "$8xxx frame f"
    std::map<uint16_t, int> bank29_misses;   // address -> count
    int other_misses = 0;
    uint32_t lost_misses = 0;                // ring overruns within one frame
    std::set<uint8_t> types_run;             // head types seen in use in slots 16-31
};

// The run's state, read by the frame callback.
struct Run {
    RunResult r;
    int frames = 0;
    int phase = 0;  // front end: 0 menu cursor, 1 slide, 2 grid, 3 stage entry; 4 the stage
    int phase_frames = 0;
    uint32_t misses_read = 0;
};
Run* g_run = nullptr;

std::string hex4(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04X", v & 0xFFFF);
    return buf;
}

uint64_t ram_hash() {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 0x800; ++i) h = (h ^ g_ram[i]) * 1099511628211ull;
    return h;
}

void drain_misses(Run& run) {
    if (g_miss_count_any - run.misses_read > 16) {
        run.r.lost_misses += g_miss_count_any - run.misses_read - 16;
        run.misses_read = g_miss_count_any - 16;
    }
    for (; run.misses_read < g_miss_count_any; ++run.misses_read) {
        const MissRecord& m = g_miss_ring[run.misses_read % 16];
        if (m.address >= 0x8000 && m.address < 0xA000 && m.bank == 14)
            run.r.bank28_misses.push_back(hex4(m.address) + " frame " + std::to_string(run.frames));
        else if (m.address >= 0xA000 && m.address < 0xC000 && m.bank == 14)
            run.r.bank29_misses[m.address] += 1;
        else
            run.r.other_misses += 1;
    }
}

// The pad: Start through the front end as the cartridge's script gives it, then in the stage
// Right held, A for 24 frames of every 64 and B tapped once every 32.
uint8_t pad(Run& run) {
    run.phase_frames += 1;
    switch (run.phase) {
    case 0:  // the first menu's cursor is up, its fade-in done: Start
        if (run.phase_frames == 1 && g_ram[0x200] != 0x97) run.phase_frames = 0;
        if (run.phase_frames > 20 && run.phase_frames < 24) return kStart;
        if (run.phase_frames >= 24) run.phase = 1, run.phase_frames = 0;
        return 0;
    case 1:
        if (g_ram[0x0F8] == 0x07) run.phase = 2, run.phase_frames = 0;
        return 0;
    case 2:
        if (run.phase_frames > 40 && run.phase_frames < 44) return kStart;
        if (run.phase_frames >= 44) run.phase = 3, run.phase_frames = 0;
        return 0;
    case 3:
        if (g_ram[player_state] == 0x04) run.phase = 4, run.phase_frames = 0;
        return 0;
    default: {
        const int f = run.phase_frames;
        uint8_t b = kRight;
        if (f % 64 < 24) b |= kA;
        if (f % 32 == 8) b |= kB;
        return b;
    }
    }
}

void frame_step() {
    Run& run = *g_run;
    frame_run_nmi();
    drain_misses(run);
    run.frames += 1;
    if (run.phase == 4) {
        run.r.stage_frames += 1;
        for (int s = 16; s < 32; ++s)
            if (g_ram[obj_flags + s] & 0x80) run.r.types_run.insert(g_ram[obj_type + s]);
        if (run.r.stage_frames % 1000 == 0) run.r.hashes.push_back(ram_hash());
    }
    g_controller1_buttons = pad(run);
    if (run.r.stage_frames >= kStageFrames || run.frames > 20000) scheduler_request_stop();
}

RunResult run_stage() {
    Run run;
    g_run = &run;
    Machine m(run_cart());
    Machine::set_frame_callback(frame_step);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    run.misses_read = g_miss_count_any;
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    run.r.total_frames = run.frames;
    run.r.front_end_step = run.phase;
    g_run = nullptr;
    return run.r;
}

TEST(Bank28StageRun, EveryBank28TypeInAStageRunsThreeThousandFramesWithoutAMissTwiceAlike) {
    const RunResult first = run_stage();
    ASSERT_EQ(first.stage_frames, kStageFrames) << "the stage was reached after " << first.total_frames
                                                << " frames, ran " << first.stage_frames
                                                << "; front-end step " << first.front_end_step;
    ASSERT_EQ(first.hashes.size(), 3u);
    EXPECT_NE(first.hashes[0], first.hashes[1]);  // the stage goes on between the samples
    EXPECT_NE(first.hashes[1], first.hashes[2]);
    EXPECT_EQ(first.lost_misses, 0u) << "more than 16 misses in one frame";
    std::string listed;
    for (const std::string& s : first.bank28_misses) listed += s + "\n";
    EXPECT_TRUE(first.bank28_misses.empty()) << first.bank28_misses.size() << " misses in bank 28:\n" << listed;
    EXPECT_EQ(first.other_misses, 0);
    // Bank 29's routines belong elsewhere: their misses are counted, not failed on.
    std::string b29;
    for (const auto& [addr, n] : first.bank29_misses) b29 += " " + hex4(addr) + " x" + std::to_string(n);
    RecordProperty("bank29_misses", b29);
    std::printf("bank-29 placeholder misses:%s\n", b29.empty() ? " none" : b29.c_str());

    // Coverage: how many of the head types ran in an enemy slot.
    int covered = 0;
    std::string missing;
    for (int i = 0; i < kHeadCount; ++i) {
        if (first.types_run.count(head_type(i))) covered += 1;
        else missing += " " + hex4(kHeads[i]);
    }
    std::printf("head types run: %d of %d; not reached:%s\n", covered, kHeadCount, missing.c_str());
    EXPECT_GE(covered, kHeadCount * 2 / 3) << "not reached:" << missing;

    const RunResult second = run_stage();
    EXPECT_EQ(second.total_frames, first.total_frames);
    EXPECT_EQ(second.hashes, first.hashes);
    EXPECT_EQ(second.types_run, first.types_run);
    EXPECT_EQ(second.bank29_misses, first.bank29_misses);
}

}  // namespace
