// Save states continue the game wherever they are taken. The world cartridge's paths (the
// front end into a stage, the rooms with their enemies, a death, the last life, game over
// and its continue, a password, a boss fight with the stage clear, the award, the
// stage-clear screen and the grid, the fortress map, the final sequence into the credits)
// are played twice from power-on with the same input script: once as they are, once with a
// state saved and loaded back at the end of every frame at which every task waits, with the
// place the scheduler's scan stood at (which a file does not hold). Each load
// drops the task fibers and has the task go on from the return addresses on its saved
// stack, so a return address without a resume entry ends the task (a dispatch miss) and the
// run parts from the first. The second run must match the first frame for frame: RAM, the
// PPU's memories and registers, and the picture every 8th frame. Lag frames are no save
// points: a load of a machine saved while a task ran is refused and changes nothing, and a
// save asked for then is taken at the first frame end at which every task waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/scene_cartridge.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_cartridge.h"
#include "tests/support/world_scripts.h"
#include "tools/savestate.h"
#include "tools/script.h"
#include "util/crc32.h"

namespace {

namespace wc = world_cartridge;
namespace ws = world_scripts;

constexpr int kPictureEvery = 8;

struct Trace {
    std::vector<uint32_t> frames;  // one hash of the machine a frame
    std::vector<std::string> misses;
    int round_trips = 0;
    int lag_frames = 0;  // frame ends at which a task was running
    bool script_ended = false;
    std::vector<uint8_t> ram_at;  // RAM after the frame asked for, when one was
    std::vector<std::string> failed_asserts;  // the script's, each a wait never met
};

uint32_t s_pixels[512 * 240];

// The frame's picture as the program renders it after the NMI (its raster interrupts and
// sprite-0 hit included); the pixels only where they are compared.
void render(bool picture) {
    if (picture) ppu_render_frame(s_pixels);
    else ppu_render_frame_unseen(s_pixels);
}

uint32_t machine_hash(bool picture) {
    const uint32_t* pixels = s_pixels;
    // RAM but the scheduler's stack ($01C0-$01FF), which holds nothing from frame to frame:
    // the scheduler starts it afresh at each pass, and the interrupts push into it.
    uint32_t h = crc32_compute(g_ram, 0x1C0) ^ crc32_compute(g_ram + 0x200, 0x600) * 19u;
    h ^= crc32_compute(g_ppu_nt, sizeof g_ppu_nt) * 3u;
    h ^= crc32_compute(g_ppu_pal, sizeof g_ppu_pal) * 5u;
    h ^= crc32_compute(g_ppu_oam, sizeof g_ppu_oam) * 7u;
    h ^= crc32_compute(g_chr_ram, sizeof g_chr_ram) * 11u;
    const uint8_t regs[6] = {g_ppuctrl, g_ppumask, static_cast<uint8_t>(g_ppuscroll_x),
                             static_cast<uint8_t>(g_ppuscroll_y), g_cpu.S, g_cpu.A};
    h ^= crc32_compute(regs, sizeof regs) * 13u;
    if (picture) h ^= crc32_compute(reinterpret_cast<const uint8_t*>(pixels), 256 * 240 * 4) * 17u;
    return h;
}

// Plays `script` on the world cartridge from power-on for at most `limit` frames; with
// `round_trips`, a state is saved and loaded back at each frame end where every task waits.
Trace play(const std::string& script, int limit, bool round_trips, int ram_frame = -1) {
    static const CartridgeBuilder cart = wc::make();
    TempDir dir("world_resume");
    const std::string path = dir.file("script.txt");
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(("TURBO ON\n" + script + "EXIT 0\n").c_str(), f);
        std::fclose(f);
    }
    Trace t;
    Machine m(cart);
    script_reset();
    EXPECT_EQ(script_load(path.c_str()), 1);
    nes_set_dispatch_miss_policy(0);
    runtime_reset_miss_state();
    uint32_t misses_read = g_miss_count_any;
    static SaveStateRecord record;
    Machine::set_frame_callback([&] {
        const int n = static_cast<int>(t.frames.size());
        if (!coroutine_at_save_point()) t.lag_frames += 1;
        else if (round_trips) {
            // With the place the scheduler stood at: a load goes on exactly from there.
            SchedulerPlace place;
            savestate_capture(&record, &place);
            if (savestate_load_record(record, "round trip", nullptr, &place)) t.round_trips += 1;
        }
        const int buttons = script_get_buttons();
        g_controller1_buttons = static_cast<uint8_t>(buttons < 0 ? 0 : buttons);
        script_tick(g_frame_count, g_ram);
        // As the program's frame callback: the vblank flag, the NMI, the sprite-0 line, the
        // picture (with its raster interrupts).
        g_ppustatus = static_cast<uint8_t>(
            (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit | kPpuStatusOverflow)) | kPpuStatusVblank);
        frame_run_nmi();
        g_predicted_spr0_scanline = ppu_predict_spr0_hit_scanline();
        render(n % kPictureEvery == 0);
        for (; misses_read < g_miss_count_any; ++misses_read) {
            const MissRecord& miss = g_miss_ring[misses_read % 16];
            char text[64];
            std::snprintf(text, sizeof text, "$%04X bank %d frame %d", miss.address, miss.bank, n);
            t.misses.push_back(text);
        }
        t.frames.push_back(machine_hash(n % kPictureEvery == 0));
        if (n == ram_frame) t.ram_at.assign(g_ram, g_ram + 0x800);
        g_frame_count += 1;
        if (script_check_exit() >= 0) t.script_ended = true;
        if (t.script_ended || n + 1 >= limit) scheduler_request_stop();
    });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m.call(runtime_find_routine("func_FE00")->fn);
    testing::internal::GetCapturedStdout();
    // The script's waits are each followed by an assertion of what they waited for.
    const std::string err = testing::internal::GetCapturedStderr();
    for (size_t at = err.find("ASSERT FAIL"); at != std::string::npos; at = err.find("ASSERT FAIL", at + 1))
        t.failed_asserts.push_back(err.substr(at, err.find('\n', at) - at));
    script_reset();
    return t;
}

struct Path {
    const char* name;
    std::string (*script)();
    int limit;
};

std::string rooms() { return ws::rooms_script(0, 240); }
std::string lives() { return ws::lives_script(); }
std::string password() { return ws::password_script(); }
std::string boss() { return ws::boss_fight_script(); }
std::string fortress_map() { return ws::to_fortress_map() + "WAIT 120\n"; }
std::string final_sequence() { return ws::to_final_gallery() + "WAIT 30\n" + ws::gallery_to_credits() + "WAIT 40\n"; }

const Path kPaths[] = {
    {"RoomsOfStage0", rooms, 12000},
    {"DeathRestartGameOverContinue", lives, 12000},
    {"Password", password, 12000},
    {"BossFightStageClearAwardGrid", boss, 20000},
    {"FortressMap", fortress_map, 12000},
    {"FinalSequenceIntoTheCredits", final_sequence, 30000},
};

class WorldResume : public ::testing::TestWithParam<Path> {};

TEST_P(WorldResume, StateSavedAndLoadedBackAtEveryFrameGoesOnAsTheUninterruptedRun) {
    const Path& p = GetParam();
    const std::string script = p.script();
    const Trace plain = play(script, p.limit, false);
    ASSERT_TRUE(plain.script_ended) << "the script did not reach its end in " << p.limit << " frames";
    ASSERT_TRUE(plain.failed_asserts.empty()) << "the path was not followed: " << plain.failed_asserts.front();
    ASSERT_TRUE(plain.misses.empty()) << "the uninterrupted run missed: " << plain.misses.front();
    const Trace looped = play(script, p.limit, true);
    std::string misses;
    for (size_t i = 0; i < looped.misses.size() && i < 8; ++i) misses += " " + looped.misses[i];
    EXPECT_TRUE(looped.misses.empty()) << "dispatch misses after loads:" << misses;
    // Nearly every frame end is a save point; the lag frames are the same in both runs.
    EXPECT_EQ(looped.lag_frames, plain.lag_frames);
    EXPECT_EQ(looped.round_trips, static_cast<int>(looped.frames.size()) - looped.lag_frames);
    EXPECT_GT(looped.round_trips, static_cast<int>(looped.frames.size()) * 9 / 10);
    ASSERT_EQ(looped.frames.size(), plain.frames.size());
    size_t first = 0;
    while (first < plain.frames.size() && plain.frames[first] == looped.frames[first]) ++first;
    if (first == plain.frames.size()) return;
    // Where they part: the RAM bytes that differ after that frame.
    const Trace a = play(script, p.limit, false, static_cast<int>(first));
    const Trace b = play(script, p.limit, true, static_cast<int>(first));
    std::string diff;
    for (size_t i = 0; i < a.ram_at.size() && i < b.ram_at.size(); ++i)
        if (a.ram_at[i] != b.ram_at[i] && diff.size() < 600) {
            char text[24];
            std::snprintf(text, sizeof text, " $%03zX:%02X/%02X", i, a.ram_at[i], b.ram_at[i]);
            diff += text;
        }
    ADD_FAILURE() << "the runs part at frame " << first << " of " << plain.frames.size()
                  << "; RAM (uninterrupted/loaded):" << diff;
}

INSTANTIATE_TEST_SUITE_P(Paths, WorldResume, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(i.param.name); });

}  // namespace
