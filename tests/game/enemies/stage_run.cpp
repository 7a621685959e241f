// Behaviour banks in a running stage: the cartridge and the run (see stage_run.h).
#include "tests/game/enemies/stage_run.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/policy.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/harness.h"
#include "tests/support/player_tables.h"
#include "tests/support/stage_cartridge.h"

namespace stage_run {

// Builds a stage cartridge from a plan of behaviour routines, plays it from power-on with scripted
// input and gathers what happened. The per-frame callback does the collecting: it records the
// machine, runs the NMI, takes in new dispatch misses, samples the stage and chooses the next
// buttons. It reaches the state of the current run through one file-level pointer, so only one run
// can be active at a time. The group runner plays each cartridge twice and compares the results.
CartridgeBuilder cart(const Plan& plan) {
    CartridgeBuilder cart = stage_cartridge::small_stage();
    player_tables::put_all(cart);
    // Later writes win: every type first gets the default routine, then the children and last the
    // heads replace theirs, so a type in both lists ends with its head's routine.
    for (int t = 0; t < 256; ++t) behaviour_rig::put_pointer(cart, static_cast<uint8_t>(t), plan.other);
    for (const auto& [type, addr] : plan.children) behaviour_rig::put_pointer(cart, type, addr);
    for (const auto& [type, addr] : plan.heads) behaviour_rig::put_pointer(cart, type, addr);

    const int count = static_cast<int>(plan.heads.size());
    StageDataBuilder d = stage_cartridge::stage0_data();
    for (int i = 0; i < count; ++i) {
        // Head 20 gives screen 2, column 2, x 36 and y $90. The last column, 17, gives x 246,
        // which still fits a byte.
        const int screen = 1 + i / 18, col = i % 18;
        d.placement(i, static_cast<uint8_t>(screen), static_cast<uint8_t>(8 + col * 14),
                    static_cast<uint8_t>((col & 1) ? 0x60 : 0x90), static_cast<uint8_t>(i));
    }
    for (int i = count; i < 256; ++i) d.placement(i, 0xFF, 0xFF, 0, 0);
    d.put(cart, 0);
    for (int k = 0; k < count; ++k) {
        // Each property has its own table, indexed by kind and $100 bytes apart, so more than 256
        // heads would spill into the next table.
        const auto at = [k](uint16_t base) { return static_cast<uint16_t>(base + k); };
        cart.put(0, at(0xA000), {0x90}).put(0, at(0xA100), {plan.heads[k].first}).put(0, at(0xA200), {0x03});
        cart.put(0, at(0xA300), {0x30}).put(0, at(0xA400), {0x04}).put(0, at(0xA500), {0x00});
    }
    cart.put(0, 0xA600, {0x00}).put(0, 0xA700, {0x01});
    return cart;
}

namespace {

constexpr int kStart = 0x10, kA = 0x80, kB = 0x40, kRight = 0x01;

// The run's state, read by the frame callback.
struct Run {
    Result r;
    int stage_frames = 0;  // the run's length
    int frames = 0;
    int phase = 0;  // front end: 0 menu cursor, 1 slide, 2 grid, 3 stage entry; 4 the stage
    int phase_frames = 0;
    // Runs on the same scale as g_miss_count_any; only the ring access reduces it modulo 16.
    uint32_t misses_read = 0;
};
// Points at a local of run(), so it is valid only while that call is in progress.
Run* g_run = nullptr;

uint64_t ram_hash() {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 0x800; ++i) h = (h ^ g_ram[i]) * 1099511628211ull;
    return h;
}

uint64_t machine_print() {
    uint64_t h = ram_hash();
    const uint32_t words[] = {g_cpu.A, g_cpu.X, g_cpu.Y, g_cpu.S, g_cpu.N, g_cpu.V, g_cpu.Z, g_cpu.C,
                              static_cast<uint32_t>(g_clock.frame_cycles), g_clock.instr_count,
                              runtime_cycle_total()};
    for (uint32_t w : words) h = (h ^ w) * 1099511628211ull;
    return h;
}

void drain_misses(Run& run) {
    // The ring keeps the last 16 misses. With 10 read and 30 counted, 20 are new: 4 are added to
    // lost_misses and reading resumes at 14, the oldest one still held.
    if (g_miss_count_any - run.misses_read > 16) {
        run.r.lost_misses += g_miss_count_any - run.misses_read - 16;
        run.misses_read = g_miss_count_any - 16;
    }
    for (; run.misses_read < g_miss_count_any; ++run.misses_read) {
        const MissRecord& m = g_miss_ring[run.misses_read % 16];
        const std::string when = " frame " + std::to_string(run.frames);
        // Bank 14 is a 16 KB number covering the 8 KB banks 28 and 29, so the address tells which
        // half missed.
        if (m.address >= 0x8000 && m.address < 0xA000 && m.bank == 14)
            run.r.bank28_misses.push_back(hex4(m.address) + when);
        else if (m.address >= 0xA000 && m.address < 0xC000 && m.bank == 14)
            run.r.bank29_misses[m.address] += 1;
        else {
            run.r.other_misses.push_back(hex4(m.address) + " bank " + std::to_string(m.bank) + when);
            // Pushed together with the text above, so the same index in both vectors means the
            // same miss; run_in_groups relies on this to apply its allowed set.
            run.r.other_miss_keys.push_back(m.address);
        }
    }
}

// The pad: Start through the front end as the cartridge's script gives it, then in the stage
// Right held, A for 24 frames of every 64 and B tapped once every 32.
uint8_t pad(Run& run) {
    run.phase_frames += 1;
    switch (run.phase) {
    case 0:  // the first menu's cursor is up, its fade-in done: Start
        // Holds the count at zero until the cursor byte appears. It is tested only at count 1, so
        // once seen, the count runs on to the Start press at 21 to 23.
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
        // No button is pressed while waiting; if this state never comes, the frame cap in
        // frame_step ends the run.
        if (g_ram[player_state] == 0x04) run.phase = 4, run.phase_frames = 0;
        return 0;
    default: {
        const int f = run.phase_frames;
        uint8_t b = kRight;
        if (f % 64 < 24) b |= kA;
        // B falls on frames 8, 40, 72 and so on, so shots alternate between a frame with A held
        // (8) and one without (40).
        if (f % 32 == 8) b |= kB;
        return b;
    }
    }
}

void frame_step() {
    Run& run = *g_run;
    // Taken before the NMI runs, since the NMI would change the RAM and registers being recorded.
    run.r.frame_prints.push_back(machine_print());
    frame_run_nmi();
    drain_misses(run);
    run.frames += 1;
    if (run.phase == 4) {
        // The pad enters phase 4 further down, so the frame that detects the stage is not counted;
        // counting starts with the next callback.
        run.r.stage_frames += 1;
        // A slot counts as in use when bit 7 of its flags is set. Sampling happens once a frame,
        // so a type that comes and goes between two callbacks is not seen.
        for (int s = 16; s < 32; ++s)
            if (g_ram[obj_flags + s] & 0x80) run.r.types_run.insert(g_ram[obj_type + s]);
        if (run.r.stage_frames % 1000 == 0) run.r.hashes.push_back(ram_hash());
    }
    g_controller1_buttons = pad(run);
    if (run.r.stage_frames >= run.stage_frames || run.frames > 20000) scheduler_request_stop();
}

}  // namespace

Result run(const CartridgeBuilder& cart, int stage_frames) {
    Run run;
    run.stage_frames = stage_frames;
    // Must be set before the machine runs, because frame_step dereferences it without a check.
    g_run = &run;
    Machine m(cart);
    Machine::set_frame_callback(frame_step);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    // Starts from the current count, so that only misses from this run are drained.
    run.misses_read = g_miss_count_any;
    // Comes back once frame_step has asked the scheduler to stop, either at the wanted stage
    // length or past 20,000 frames.
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
    run.r.total_frames = run.frames;
    run.r.front_end_step = run.phase;
    g_run = nullptr;
    return run.r;
}

std::string hex4(unsigned v) {
    // The mask limits the text to five characters and a terminator, which fits the buffer.
    char buf[8];
    std::snprintf(buf, sizeof buf, "$%04X", v & 0xFFFF);
    return buf;
}

std::string listed(const std::map<uint16_t, int>& misses) {
    std::string s;
    for (const auto& [addr, n] : misses) s += " " + hex4(addr) + " x" + std::to_string(n);
    return s.empty() ? " none" : s;
}

std::vector<uint16_t> run_in_groups(const std::vector<std::pair<uint8_t, uint16_t>>& heads,
                                    const std::vector<int>& group_ends,
                                    const std::function<CartridgeBuilder(int, int)>& cart_of,
                                    int stage_frames, const std::set<uint16_t>& allowed) {
    // Collects routines over all the groups; group_ends must ascend and stay within heads, as each
    // end becomes the next group's start.
    std::vector<uint16_t> missing;
    int first_head = 0;
    for (int last_head : group_ends) {
        SCOPED_TRACE("heads " + std::to_string(first_head) + ".." + std::to_string(last_head - 1));
        const CartridgeBuilder cart = cart_of(first_head, last_head);
        const Result first = run(cart, stage_frames);
        EXPECT_EQ(first.stage_frames, stage_frames) << "the stage was reached after " << first.total_frames
                                                    << " frames, ran " << first.stage_frames
                                                    << "; front-end step " << first.front_end_step;
        // Three samples, at stage frames 1000, 2000 and 3000, exist only when stage_frames is 3000
        // to 3999. Leaving here also keeps the hash indexing below in range. The empty list then
        // does not mean that every head ran.
        if (first.stage_frames != stage_frames || first.hashes.size() != 3) return {};
        EXPECT_NE(first.hashes[0], first.hashes[1]);  // the stage goes on between the samples
        EXPECT_NE(first.hashes[1], first.hashes[2]);
        EXPECT_EQ(first.lost_misses, 0u) << "more than 16 misses in one frame";
        // Bank 28 misses are always reported, while the allowed set excuses only addresses among
        // the other misses.
        std::string others;
        for (const std::string& s : first.bank28_misses) others += " " + s;
        for (size_t i = 0; i < first.other_misses.size(); ++i)
            if (!allowed.count(first.other_miss_keys[i])) others += " " + first.other_misses[i];
        EXPECT_TRUE(first.bank29_misses.empty()) << "misses in bank 29:" << listed(first.bank29_misses);
        EXPECT_TRUE(others.empty()) << "misses outside bank 29:" << others.substr(0, 2000);
        for (int i = first_head; i < last_head; ++i)
            if (!first.types_run.count(heads[i].first)) missing.push_back(heads[i].second);

        // A fresh machine with the same cartridge and input rule has to repeat the first run; the
        // per-frame prints are not compared here.
        const Result second = run(cart, stage_frames);
        EXPECT_EQ(second.total_frames, first.total_frames);
        EXPECT_EQ(second.hashes, first.hashes);
        EXPECT_EQ(second.types_run, first.types_run);
        EXPECT_EQ(second.bank29_misses, first.bank29_misses);
        EXPECT_EQ(second.other_misses, first.other_misses);
        first_head = last_head;
    }
    return missing;
}

}  // namespace stage_run
