// Host figures: one full frame of the frame callback in smoke mode (the game's NMI, the
// history record, the render and the picture hash), and the program's resident memory
// right after start-up.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "host/frame_callback.h"
#include "host/runner.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "tests/support/cartridge.h"
#include "tools/frame_history.h"

namespace fs = std::filesystem;

namespace {

// A busy picture (both layers, 64 sprites) whose settings the game's NMI writes back
// unchanged: its PPUMASK and PPUCTRL shadows hold them and the frame counts as busy.
void setup_frame() {
    static CartridgeBuilder cart;
    static std::vector<uint8_t> image = cart.image();
    mapper_init(image.data() + 16, image[4], 4, 0);
    g_chr_is_rom = 0;
    runtime_init();
    g_clock = ClockState{};
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<uint8_t>(s >> 24);
    };
    for (auto& b : g_chr_ram) b = next();
    for (auto& b : g_ppu_nt) b = next();
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(i * 2 + 1);
    for (int n = 0; n < 64; ++n) {
        g_ppu_oam[4 * n] = static_cast<uint8_t>(30 + (n * 3) % 200);
        g_ppu_oam[4 * n + 1] = next();
        g_ppu_oam[4 * n + 2] = next();
        g_ppu_oam[4 * n + 3] = static_cast<uint8_t>((n * 37) & 0xFF);
    }
    g_ppuctrl = 0x98;
    g_ppumask = 0x1E;
    g_ram[0xFF] = 0x98;
    g_ram[0xFE] = 0x1E;
    g_ram[0xEE] = 1;
    g_cpu.S = 0xBF;
    frame_history_allocate();
    runner_reset_options();
    smoke_frames = INT_MAX;
}

void smoke_frame(benchmark::State& state, int interval) {
    // The game's diagnostic lines go to /dev/null while the frames run.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, 1);
    setup_frame();
    s_smoke_interval = interval;
    for (auto _ : state) {
        nes_vblank_callback();
        smoke_hash_count = 0;  // keep hashing past the report's 10,000 entries
    }
    runner_reset_options();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null_fd);
}

// Every frame hashed: the worst case.
void BM_SmokeFrameHashed(benchmark::State& state) { smoke_frame(state, 1); }
BENCHMARK(BM_SmokeFrameHashed)->Unit(benchmark::kMicrosecond);

// The default interval: one frame in 100 hashed.
void BM_SmokeFrameDefaultInterval(benchmark::State& state) { smoke_frame(state, 100); }
BENCHMARK(BM_SmokeFrameDefaultInterval)->Unit(benchmark::kMicrosecond);

long resident_kb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Starts the program headless on a synthetic cartridge and reads its resident set once the
// smoke run has begun (the ROM is loaded, the machine started, the debug history reserved).
void BM_ResidentAfterStartup(benchmark::State& state) {
    const fs::path exe = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "brivantis";
    const fs::path dir = fs::temp_directory_path() / ("brivantis_rss_" + std::to_string(getpid()));
    fs::create_directories(dir);
    CartridgeBuilder().write((dir / "cart.nes").string());
    long kb = -1;
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            std::freopen("out.txt", "w", stdout);
            std::freopen("err.txt", "w", stderr);
            execl(exe.c_str(), "brivantis", "cart.nes", "--smoke", "1000000", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Read as soon as the start-up has finished (frames follow at once in smoke mode,
        // and each fills a record of the debug history).
        for (int i = 0; i < 5000; ++i) {
            std::ifstream out(dir / "out.txt");
            std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
            if (text.find("[Smoke] Headless mode") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        kb = resident_kb(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    fs::remove_all(dir);
    state.counters["resident_MB"] = static_cast<double>(kb) / 1024.0;
}
BENCHMARK(BM_ResidentAfterStartup)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
