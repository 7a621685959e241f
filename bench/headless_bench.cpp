// The program's headline figure: smoke mode (headless, frame history on) started from a save
// state inside a stage, in frames per second, and its resident memory once the history ring
// has been filled. The figures come from runs of the real binary.
//
// BRIVANTIS_BENCH_CART and BRIVANTIS_BENCH_STATE name a cartridge and a save state to run;
// when unset, the small-stage test cartridge is written and a state is taken inside its stage
// by an input script, which needs an X server (run the benchmarks under xvfb-run -a).
// BRIVANTIS_BENCH_PROGRAM runs another build of the program on the same subject (say, the
// build before a change, for a side-by-side figure); the state is always taken by this one.
// A measured run counts only with the history on: one that found the debug port (and so
// the ring) taken by another program is run again.
//
// The world benchmarks run the world cartridge from the busiest save state world_writer
// takes (every enemy slot in use, and they stay in use): frames per second, and the
// resident memory at start (the peak of a run that stops one frame after the load).
//
// BM_HeadlessWorldBusyFrameCost gives the cost of a frame at full load on that state, in CPU
// time of the program (user and system: page faults count): frames per second over the
// first 20,000 frames after the load, while the history ring fills, and over 20,000 frames
// once it has wrapped, and the resident memory after 36,000 frames. With
// BRIVANTIS_BENCH_BEFORE naming another build of the program, both builds are measured in
// turns, round after round (BRIVANTIS_BENCH_ROUNDS, default 3), and each one's best figures
// are printed side by side; every round is also printed to standard error with the load
// average of the machine at the time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/stage_cartridge.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    int status = -1;
    double seconds = 0;
    double cpu_seconds = 0;  // user and system time of the program
    long max_rss_kb = 0;
    bool history = false;  // the frame history ring was allocated
};

fs::path own_program() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "brivantis";
}

fs::path world_writer() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tests" / "world_writer";
}

fs::path measured_program() {
    const char* other = std::getenv("BRIVANTIS_BENCH_PROGRAM");
    return other && *other ? fs::absolute(other) : own_program();
}

Run run(const fs::path& dir, const std::vector<std::string>& args, const fs::path& program = own_program()) {
    std::vector<char*> argv;
    std::string exe = program.string();
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int fd = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err < 0 ? fd : err, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    rusage use{};
    wait4(pid, &raw, 0, &use);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    r.cpu_seconds = secs(use.ru_utime) + secs(use.ru_stime);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.max_rss_kb = use.ru_maxrss;
    std::ifstream err(dir / "stderr.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    r.history = text.find("Ring buffer allocated") != std::string::npos;
    return r;
}

// Holds the lock that programs binding the debug port share on this machine (test runs
// take it too), for the length of one run; nothing when the lock file cannot be opened.
struct PortLock {
    int fd = open("/tmp/brivantis-debug-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    PortLock() {
        if (fd >= 0) flock(fd, LOCK_EX);
    }
    ~PortLock() {
        if (fd >= 0) close(fd);
    }
};

// A measured run with the frame history on. The ring comes with the debug port, which
// another program on the machine may hold for a while: a run without it is repeated.
Run run_with_history(const fs::path& dir, const std::vector<std::string>& args,
                     const fs::path& program = measured_program()) {
    Run r;
    for (int attempt = 0; attempt < 30; ++attempt) {
        {
            PortLock lock;
            r = run(dir, args, program);
        }
        if (r.status != 0 || r.history) return r;
        sleep(1);
    }
    r.status = -2;  // never got the port
    return r;
}

// The cartridge and state to measure: given, or made once in a scratch directory.
struct Subject {
    fs::path dir, cart, state;
    std::string error;
    long frame = -2;  // the frame number the state carries; -2 not read yet, -1 unknown
};

// The scratch directory goes away when the benchmarks end.
struct ScratchRemoval {
    fs::path dir;
    ~ScratchRemoval() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Subject& subject() {
    static Subject s = [] {
        Subject s;
        s.dir = fs::temp_directory_path() / ("brivantis_headless_" + std::to_string(getpid()));
        fs::create_directories(s.dir);
        const char* cart = std::getenv("BRIVANTIS_BENCH_CART");
        const char* state = std::getenv("BRIVANTIS_BENCH_STATE");
        if (cart && state) {
            s.cart = fs::absolute(cart);
            s.state = fs::absolute(state);
            return s;
        }
        s.cart = s.dir / "stage.nes";
        s.state = s.dir / "inside.sav";
        stage_cartridge::small_stage().write(s.cart.string());
        // Into the stage, then 200 frames of play so that its objects are about.
        std::ofstream(s.dir / "to_stage.txt")
            << "TURBO ON\n" << stage_cartridge::kScriptToStage
            << "WAIT_RAM8 030 04\nWAIT 200\nSAVE_STATE " << s.state.string() << "\nEXIT 0\n";
        Run r = run(s.dir, {s.cart.string(), "--script", "to_stage.txt"});
        if (r.status != 0 || !fs::exists(s.state)) s.error = "could not take the save state (needs an X server: xvfb-run -a)";
        return s;
    }();
    static ScratchRemoval removal{s.dir};
    return s;
}

Subject& world_subject() {
    static Subject s = [] {
        Subject s;
        s.dir = fs::temp_directory_path() / ("brivantis_world_" + std::to_string(getpid()));
        fs::create_directories(s.dir);
        s.cart = s.dir / "world.nes";
        s.state = s.dir / "states" / "busy.sav";
        Run r = run(s.dir, {s.cart.string(), (s.dir / "states").string()}, world_writer());
        if (r.status != 0 || !fs::exists(s.state)) s.error = "world_writer could not take the states";
        return s;
    }();
    static ScratchRemoval removal{s.dir};
    return s;
}

// The frame number the state carries: a one-frame run ends at once and reports it plus one.
long state_frame(Subject& s) {
    if (s.frame != -2) return s.frame;
    Run r = run(s.dir, {s.cart.string(), "--loadstate", s.state.string(), "--smoke", "1",
                        "--smoke-output", "first.json"});
    std::ifstream f(s.dir / "first.json");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto at = text.find("\"frames_run\": ");
    s.frame = r.status != 0 || at == std::string::npos ? -1 : std::stol(text.substr(at + 14)) - 1;
    return s.frame;
}

// Frames per second: two runs of different length, so that start-up does not count.
void fps_of(benchmark::State& state, Subject& s) {
    const long from = state_frame(s);
    if (!s.error.empty() || from < 0) {
        state.SkipWithError(s.error.empty() ? "the state's frame is unknown" : s.error.c_str());
        return;
    }
    const int shorter = 2000, longer = static_cast<int>(state.range(0));
    double fps = 0;
    for (auto _ : state) {
        // Smoke mode counts on from the frame number the state carries.
        Run a = run_with_history(s.dir, {s.cart.string(), "--loadstate", s.state.string(), "--smoke",
                                         std::to_string(from + shorter), "--smoke-output", "a.json"});
        Run b = run_with_history(s.dir, {s.cart.string(), "--loadstate", s.state.string(), "--smoke",
                                         std::to_string(from + longer), "--smoke-output", "b.json"});
        if (a.status != 0 || b.status != 0) {
            state.SkipWithError("the program failed, or the debug port stayed busy (no frame history)");
            return;
        }
        fps = (longer - shorter) / (b.seconds - a.seconds);
    }
    state.counters["fps"] = fps;
}

void BM_HeadlessStageFps(benchmark::State& state) { fps_of(state, subject()); }
BENCHMARK(BM_HeadlessStageFps)->Arg(22000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HeadlessWorldBusyFps(benchmark::State& state) { fps_of(state, world_subject()); }
BENCHMARK(BM_HeadlessWorldBusyFps)->Arg(22000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak resident memory of a run with the history on that loads the state and goes on for
// `frames` frames.
void resident_of(benchmark::State& state, Subject& s, int frames, const char* output) {
    const long from = state_frame(s);
    if (!s.error.empty() || from < 0) {
        state.SkipWithError(s.error.empty() ? "the state's frame is unknown" : s.error.c_str());
        return;
    }
    long kb = 0;
    for (auto _ : state) {
        Run r = run_with_history(s.dir, {s.cart.string(), "--loadstate", s.state.string(), "--smoke",
                                         std::to_string(from + frames), "--smoke-output", output});
        if (r.status != 0) {
            state.SkipWithError("the program failed, or the debug port stayed busy (no frame history)");
            return;
        }
        kb = r.max_rss_kb;
    }
    state.counters["resident_MB"] = static_cast<double>(kb) / 1024.0;
}

// Resident memory at start: the peak of a run that loads the state and stops one frame on.
void BM_HeadlessWorldResidentAtStart(benchmark::State& state) { resident_of(state, world_subject(), 1, "start.json"); }
BENCHMARK(BM_HeadlessWorldResidentAtStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak resident memory of a run that fills every slot of the 36,000-frame history ring.
void BM_HeadlessResidentAfterHistoryFull(benchmark::State& state) { resident_of(state, subject(), 36000, "c.json"); }
BENCHMARK(BM_HeadlessResidentAfterHistoryFull)->Iterations(1)->Unit(benchmark::kMillisecond);

// The frame cost figures of one program on the busy world state.
struct FrameCost {
    double fill_fps = 0, wrapped_fps = 0, resident_mb = 0, load = 0;
    bool ok = false;
};

FrameCost frame_cost(Subject& s, long from, const fs::path& program) {
    FrameCost c;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) c.load = load[0];
    auto smoke = [&](long frames, const char* output) {
        return run_with_history(s.dir, {s.cart.string(), "--loadstate", s.state.string(), "--smoke",
                                        std::to_string(from + frames), "--smoke-output", output},
                                program);
    };
    // Frames after the load: the ring holds 36,000 records, so it has wrapped by 40,000.
    const Run start = smoke(1, "cost_start.json");
    const Run filled = smoke(20001, "cost_fill.json");
    const Run resident = smoke(36000, "cost_resident.json");
    const Run wrap_a = smoke(40000, "cost_wrap_a.json");
    const Run wrap_b = smoke(60000, "cost_wrap_b.json");
    for (const Run* r : {&start, &filled, &resident, &wrap_a, &wrap_b})
        if (r->status != 0) return c;
    c.fill_fps = 20000 / (filled.cpu_seconds - start.cpu_seconds);
    c.wrapped_fps = 20000 / (wrap_b.cpu_seconds - wrap_a.cpu_seconds);
    c.resident_mb = static_cast<double>(resident.max_rss_kb) / 1024.0;
    c.ok = true;
    return c;
}

// Best figures over the rounds: the highest rates and the lowest resident memory, each
// with the load average of its round.
struct BestCost {
    FrameCost best;
    double fill_load = 0, wrapped_load = 0;
    void add(const FrameCost& c) {
        if (c.fill_fps > best.fill_fps) {
            best.fill_fps = c.fill_fps;
            fill_load = c.load;
        }
        if (c.wrapped_fps > best.wrapped_fps) {
            best.wrapped_fps = c.wrapped_fps;
            wrapped_load = c.load;
        }
        if (best.resident_mb == 0 || c.resident_mb < best.resident_mb) best.resident_mb = c.resident_mb;
    }
};

void BM_HeadlessWorldBusyFrameCost(benchmark::State& state) {
    Subject& s = world_subject();
    const long from = state_frame(s);
    if (!s.error.empty() || from < 0) {
        state.SkipWithError(s.error.empty() ? "the state's frame is unknown" : s.error.c_str());
        return;
    }
    const char* before_env = std::getenv("BRIVANTIS_BENCH_BEFORE");
    const bool compare = before_env && *before_env;
    const char* rounds_env = std::getenv("BRIVANTIS_BENCH_ROUNDS");
    const int rounds = rounds_env && std::atoi(rounds_env) > 0 ? std::atoi(rounds_env) : 3;
    BestCost before, after;
    for (auto _ : state) {
        for (int round = 1; round <= rounds; ++round) {
            for (int which = compare ? 0 : 1; which < 2; ++which) {
                const FrameCost c = frame_cost(s, from, which == 0 ? fs::absolute(before_env) : measured_program());
                if (!c.ok) {
                    state.SkipWithError("the program failed, or the debug port stayed busy (no frame history)");
                    return;
                }
                std::fprintf(stderr, "round %d %-6s fill %8.0f fps  wrapped %8.0f fps  resident %6.1f MB  load %.2f\n",
                             round, which == 0 ? "before" : "after", c.fill_fps, c.wrapped_fps, c.resident_mb, c.load);
                (which == 0 ? before : after).add(c);
            }
        }
    }
    state.counters["fill_fps"] = after.best.fill_fps;
    state.counters["wrapped_fps"] = after.best.wrapped_fps;
    state.counters["resident_MB"] = after.best.resident_mb;
    state.counters["fill_load"] = after.fill_load;
    state.counters["wrapped_load"] = after.wrapped_load;
    if (compare) {
        state.counters["before_fill_fps"] = before.best.fill_fps;
        state.counters["before_wrapped_fps"] = before.best.wrapped_fps;
        state.counters["before_resident_MB"] = before.best.resident_mb;
        state.counters["before_fill_load"] = before.fill_load;
        state.counters["before_wrapped_load"] = before.wrapped_load;
    }
}
BENCHMARK(BM_HeadlessWorldBusyFrameCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
