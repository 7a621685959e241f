// Recorded runs on the world cartridge, replayed by the real program. A run from power-on is
// played through the window with real key events (xdotool), so that the program's recorder
// writes it: the front end into stage 0, then walking, jumping and shooting, with a quick
// save (F6) taken mid-stage. The recording is then played back as a script from power-on,
// and its tail from the save's frame on after the state is loaded (LOAD_STATE) into a
// program that plays stage 0; last, on the running replay, `restore_frame` rewinds to a
// frame of the run and it runs on. The frames are read back from the debug port's history
// and checked against the original's: every frame's record (CPU, PPU registers, mapper,
// input, zero page, game bytes) and, every 100th frame as the smoke report would hash it,
// the CRC-32 of the picture the renderer makes of the recorded state and the whole RAM.
// From power-on everything must be equal. After a load or a rewind the game's code is not
// interrupted by the NMI at the same instruction as before (a state holds the machine, not
// the code running on it), so there the interrupted registers and the free part of the stack
// page, where the interrupt frames keep them, are left out.
// Needs an X server and xdotool (the test command provides the server); skipped without.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/ram.h"
#include "tests/host/debug_client.h"
#include "tests/host/frame_record.h"
#include "tests/host/process_util.h"
#include "tests/support/stage_cartridge.h"
#include "tests/support/world_cartridge.h"
#include "util/crc32.h"

namespace {

constexpr const char* kWindow = "Kestrin - Brivantis";
constexpr long long kHashInterval = 100;

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

bool xdo(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }

long long frame_of(DebugClient& c) {
    const auto r = c.ask(R"({"cmd":"frame","id":1})");
    return r.is_object() && r.contains("frame") ? r["frame"].get<long long>() : -1;
}

int ram_byte(DebugClient& c, uint16_t addr) {
    char req[80];
    std::snprintf(req, sizeof req, R"({"cmd":"read_ram","id":2,"addr":"0x%04X","len":1})", addr);
    const auto r = c.ask(req);
    if (!r.is_object() || !r.contains("hex")) return -1;
    return static_cast<int>(std::stoul(r["hex"].get<std::string>(), nullptr, 16));
}

// Until the frame count reaches `target` (false when the program stops answering).
bool wait_frame(DebugClient& c, long long target, double seconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const long long f = frame_of(c);
        if (f < 0) return false;
        if (f >= target) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool wait_frames(DebugClient& c, long long n) { return wait_frame(c, frame_of(c) + n); }

bool wait_ram(DebugClient& c, uint16_t addr, int value, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const int v = ram_byte(c, addr);
        if (v == value) return true;
        if (v < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A key held for `frames` frames of the game.
bool press(DebugClient& c, const std::string& key, int frames) {
    return xdo("keydown " + key) && wait_frames(c, frames) && xdo("keyup " + key);
}

// The history's record of each frame in [from, to), as the text of its get_frame reply
// without the request id; requests go out in batches that the server's receive buffer holds.
std::vector<std::string> records(DebugClient& c, long long from, long long to) {
    std::vector<std::string> out;
    constexpr long long kBatch = 60;
    for (long long f = from; f < to; f += kBatch) {
        const long long n = std::min(kBatch, to - f);
        std::string req;
        for (long long i = 0; i < n; ++i)
            req += R"({"cmd":"get_frame","id":4,"frame":)" + std::to_string(f + i) + "}\n";
        if (!c.send_text(req)) return out;
        for (long long i = 0; i < n; ++i) {
            nlohmann::json j = c.next();
            if (!j.is_object()) return out;
            j.erase("id");
            out.push_back(j.dump());
        }
    }
    return out;
}

// Records without what tells where the NMI interrupted the game's code (the CPU registers,
// the cycles counted in the frame, the last routine entered): the machine and game state.
std::vector<std::string> machine_only(const std::vector<std::string>& recs) {
    std::vector<std::string> out;
    for (const std::string& r : recs) {
        nlohmann::json j = nlohmann::json::parse(r, nullptr, false);
        for (const char* key : {"cpu", "timing", "last_func"}) j.erase(key);
        out.push_back(j.dump());
    }
    return out;
}

// What the smoke report keeps of every 100th frame (the CRC-32 of its picture), here made by
// rendering the recorded state in this process, with the frame's whole RAM beside it.
struct Sample {
    uint32_t picture = 0;
    std::vector<uint8_t> ram;
    int s = 0xFF;  // the interrupted code's stack pointer
};

std::map<long long, Sample> samples(DebugClient& c, const CartridgeBuilder& cart, long long from, long long to) {
    std::map<long long, Sample> out;
    for (long long f = (from + kHashInterval - 1) / kHashInterval * kHashInterval; f < to; f += kHashInterval) {
        FullRecord r;
        if (!read_record(c, f, r)) continue;
        const std::vector<uint32_t> px = render_record(r, cart);
        out[f] = {crc32_compute(reinterpret_cast<const uint8_t*>(px.data()), px.size() * sizeof(uint32_t)), r.ram,
                  static_cast<int>(std::stoul(r.meta["cpu"]["S"].get<std::string>(), nullptr, 16))};
    }
    return out;
}

// The first frame whose record differs, with both texts; empty when all agree.
std::string first_difference(const std::vector<std::string>& want, const std::vector<std::string>& got,
                             long long first_frame) {
    if (want.size() != got.size())
        return "record counts differ: " + std::to_string(want.size()) + " against " + std::to_string(got.size());
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "frame " + std::to_string(first_frame + static_cast<long long>(i)) + "\n original: " + want[i] +
                   "\n replay:   " + got[i];
    return "";
}

// The RAM bytes that differ (at most eight), as "$addr original/replay"; empty when none.
// `free_stack_below` > 0 skips the stack page up to and including $100 + that pointer: the
// bytes below the stack pointer, where the interrupt frames keep the interrupted registers.
std::string ram_difference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got,
                           int free_stack_below = -1) {
    if (want.size() != got.size()) return "sizes differ";
    std::string out;
    int n = 0;
    for (size_t a = 0; a < want.size() && n < 8; ++a) {
        if (want[a] == got[a]) continue;
        if (free_stack_below >= 0 && a >= 0x100 && a <= 0x100u + static_cast<unsigned>(free_stack_below)) continue;
        char item[32];
        std::snprintf(item, sizeof item, "$%03zX %02X/%02X ", a, want[a], got[a]);
        out += item;
        ++n;
    }
    return out;
}

// One input event of a recording with the script tick it runs in.
struct Event {
    long long tick;
    std::string line;
};

// The recording read as the script player reads it: a WAIT n reached in tick T lets the
// next line run in tick T + n - 1.
std::vector<Event> events_of(const std::string& recording) {
    std::vector<Event> out;
    std::istringstream in(recording);
    std::string line;
    long long tick = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("WAIT ", 0) == 0) {
            const long long n = std::stoll(line.substr(5));
            if (n > 0) tick += n - 1;
            continue;
        }
        out.push_back({tick, line});
    }
    return out;
}

// The script that plays the events from tick `from` on (after `lead`, which ends in the tick
// of frame `from` with no button held), without its EXIT; turbo while it plays, then the
// program stays up.
std::string script_from(const std::vector<Event>& events, long long from, const std::string& lead = "") {
    std::string s = "TURBO ON\n" + lead;
    long long tick = from;
    for (const Event& e : events) {
        if (e.tick < from || e.line.rfind("EXIT", 0) == 0) continue;
        if (e.tick > tick) {
            s += "WAIT " + std::to_string(e.tick - tick + 1) + "\n";
            tick = e.tick;
        }
        s += e.line + "\n";
    }
    return s + "TURBO OFF\nWAIT 1000000\n";
}

// The original run: everything the replays are checked against.
struct Original {
    std::string recording;
    long long save_frame = -1;  // the frame of the quick save
    long long end = -1;         // frames [0, end) are compared
    long long idle_from = -1;   // no key is held from this frame on
    std::vector<std::string> recs;
    std::map<long long, Sample> hashes;
};

long long saved_frame(const std::string& out) {
    const auto at = out.find("[SaveState] Saved to ");
    if (at == std::string::npos) return -1;
    const auto f = out.find("(frame ", at);
    return f == std::string::npos ? -1 : std::stoll(out.substr(f + 7));
}

void record_run(const ScratchDir& dir, const std::string& cart, const CartridgeBuilder& builder, Original& o) {
    DebugProgram p;
    ASSERT_TRUE(p.start_and_connect(dir.path(), {cart, "--record", "run.rec"})) << "the program did not come up";
    DebugClient& c = p.c;
    ASSERT_TRUE(xdo(std::string("search --sync --name '") + kWindow + "' windowfocus --sync"));

    // The front end: Start on the first menu, Start on the grid (stage 0 in its centre).
    ASSERT_TRUE(wait_ram(c, 0x200, 0x97)) << "the first menu's cursor never showed";
    ASSERT_TRUE(wait_frames(c, 20));
    ASSERT_TRUE(press(c, "Return", 4));
    ASSERT_TRUE(wait_ram(c, 0x0F8, 0x07)) << "no slide to the grid";
    ASSERT_TRUE(wait_frames(c, 40));
    ASSERT_TRUE(press(c, "Return", 4));
    ASSERT_TRUE(wait_ram(c, player_state, 4)) << "stage 0's first life never started";
    ASSERT_TRUE(wait_frames(c, 20));

    // Stage 0: walk right, a jump on the way, then let go and quick-save. The walk stays on
    // the first screen, short of the objects placed on the second: the run's frames keep to
    // their time, so the loads below meet the same timing as the original.
    ASSERT_TRUE(xdo("keydown Right"));
    ASSERT_TRUE(wait_frames(c, 15));
    ASSERT_TRUE(press(c, "z", 12));
    ASSERT_TRUE(wait_frames(c, 5));
    ASSERT_TRUE(xdo("keyup Right"));
    ASSERT_TRUE(wait_frames(c, 10));
    ASSERT_TRUE(xdo("key F6"));
    ASSERT_TRUE(wait_frames(c, 10));

    // After the save: shoot, walk on, jump while walking, shoot again, walk back.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press(c, "x", 4));
        ASSERT_TRUE(wait_frames(c, 10));
    }
    ASSERT_TRUE(xdo("keydown Right"));
    ASSERT_TRUE(wait_frames(c, 10));
    ASSERT_TRUE(press(c, "z", 20));
    ASSERT_TRUE(press(c, "x", 4));
    ASSERT_TRUE(wait_frames(c, 5));
    ASSERT_TRUE(xdo("keyup Right"));
    ASSERT_TRUE(press(c, "Left", 40));
    o.idle_from = frame_of(c) + 2;
    ASSERT_TRUE(wait_frames(c, 300));
    o.end = frame_of(c) - 5;

    o.recs = records(c, 0, o.end);
    o.hashes = samples(c, builder, 0, o.end);
    const RunResult done = p.quit(30);
    o.save_frame = saved_frame(done.out);
    o.recording = read_text(dir / "run.rec");
    ASSERT_EQ(o.recs.size(), static_cast<size_t>(o.end));
    ASSERT_GE(o.save_frame, 0) << done.out << done.err;
    ASSERT_TRUE(std::filesystem::exists(dir / "C:/temp/quicksave.sav"));
}

// Plays `script` (after `extra` options) and checks its frames [from, end) against the
// original's; the program is left running in `p` for more checks.
// The sampled frames of a replay or rewind against the original's: the same pictures and the
// same RAM (with `exact` off, but for the free part of the stack page).
void check_samples(const std::map<long long, Sample>& got, const Original& o, bool exact) {
    ASSERT_FALSE(got.empty());
    for (const auto& [f, s] : got) {
        ASSERT_TRUE(o.hashes.count(f)) << f;
        const Sample& want = o.hashes.at(f);
        EXPECT_EQ(s.picture, want.picture) << "picture of frame " << f;
        EXPECT_EQ(s.s, want.s) << "stack pointer of frame " << f;
        EXPECT_EQ(ram_difference(want.ram, s.ram, exact ? -1 : std::max(s.s, want.s)), "") << "RAM of frame " << f << " S " << s.s << "/" << want.s;
    }
}

// `exact` asks every record to be the original's; otherwise the records are compared without
// the interrupted code's registers (see machine_only).
void replay(DebugProgram& p, const ScratchDir& dir, const std::string& cart, const CartridgeBuilder& builder,
            const Original& o, const std::string& script, long long from, const std::vector<std::string>& extra,
            bool exact) {
    write_text(dir / "replay.txt", script);
    std::vector<std::string> args = {cart, "--script", "replay.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_TRUE(p.start_and_connect(dir.path(), args));
    ASSERT_TRUE(wait_frame(p.c, o.end + 2)) << p.child->out_so_far() << p.child->err_so_far();
    const std::vector<std::string> recs = records(p.c, from, o.end);
    const std::vector<std::string> want(o.recs.begin() + from, o.recs.end());
    if (exact)
        EXPECT_EQ(first_difference(want, recs, from), "");
    else
        EXPECT_EQ(first_difference(machine_only(want), machine_only(recs), from), "");
    check_samples(samples(p.c, builder, from, o.end), o, exact);
}

TEST(WorldReplay, RecordedRunReplaysFromPowerOnAndFromAMidStageStateAndRewinds) {
    if (!have_display() || !have_xdotool()) GTEST_SKIP() << "needs an X server and xdotool";
    ScratchDir dir("world_replay");
    std::filesystem::create_directories(dir / "C:/temp");
    const CartridgeBuilder builder = world_cartridge::make();
    const std::string cart = builder.write((dir / "world.nes").string());

    Original o;
    record_run(dir, cart, builder, o);
    if (HasFatalFailure()) return;
    const std::vector<Event> events = events_of(o.recording);
    // The recording holds the front end's Starts and the stage's walking, jumps and shots.
    int holds = 0;
    for (const Event& e : events) holds += e.line.rfind("HOLD ", 0) == 0;
    EXPECT_GE(holds, 10) << o.recording;
    ASSERT_GT(o.save_frame, 0);
    ASSERT_LT(o.save_frame, o.idle_from);
    // The frames compared reach from power-on past the stage's start: the game's state moved.
    ASSERT_GT(o.end, 1000);

    {
        SCOPED_TRACE("replay from power-on");
        DebugProgram p;
        replay(p, dir, cart, builder, o, script_from(events, 0), 0, {}, true);

        // Rewind the still running replay into the idle end of the run (its input stands
        // still there, as the finished script's does) and let it run on.
        if (!HasFatalFailure()) {
            SCOPED_TRACE("restore_frame");
            const long long r = o.idle_from + 40;
            const long long n = 120;
            ASSERT_LT(r + n, o.end);
            const auto reply = p.c.ask(R"({"cmd":"restore_frame","id":6,"frame":)" + std::to_string(r) + "}");
            ASSERT_EQ(reply.value("restored_frame", -1), r) << reply.dump();
            ASSERT_TRUE(wait_frame(p.c, r + n + 2));
            // The restored frame is recorded again as it was, and the frames after follow.
            const std::vector<std::string> recs = records(p.c, r, r + n);
            const std::vector<std::string> want(o.recs.begin() + r, o.recs.begin() + r + n);
            EXPECT_EQ(first_difference(machine_only(want), machine_only(recs), r), "");
            check_samples(samples(p.c, builder, r, r + n), o, false);
        }
        p.quit(20);
    }
    {
        // The state is loaded into a program that plays stage 0 (a state holds the machine,
        // not the code that runs on it), then the recording's tail plays on.
        SCOPED_TRACE("replay from the mid-stage save state");
        std::filesystem::copy_file(dir / "C:/temp/quicksave.sav", dir / "mid.sav");
        char to_stage[64];
        std::snprintf(to_stage, sizeof to_stage, "WAIT_RAM8 %03X 04\nWAIT 30\nLOAD_STATE mid.sav\n", player_state);
        DebugProgram p;
        replay(p, dir, cart, builder, o,
               script_from(events, o.save_frame, std::string(stage_cartridge::kScriptToStage) + to_stage),
               o.save_frame, {}, false);
        p.quit(20);
    }
}

}  // namespace

namespace {

// A rewind across a change of screen: from power-on without input the opening runs into the
// first menu; restore_frame to a frame of the opening, before the menu came up, goes on as
// the first time did (the tasks go on from the restored stacks, not from where the running
// program's had got to): every frame after it is recorded again as it was.
TEST(WorldReplay, RewindToAFrameBeforeAChangeOfScreenGoesOnAsTheFirstTime) {
    if (!have_display()) GTEST_SKIP() << "no X server";
    ScratchDir dir("world_rewind");
    const CartridgeBuilder builder = world_cartridge::make();
    const std::string cart = builder.write((dir / "world.nes").string());
    write_text(dir / "idle.txt", "TURBO ON\nWAIT 60000\n");
    DebugProgram p;
    ASSERT_TRUE(p.start_and_connect(dir.path(), {cart, "--script", "idle.txt"}));
    ASSERT_TRUE(wait_ram(p.c, 0x200, 0x97)) << "the first menu's cursor never came up";
    const long long menu = frame_of(p.c);
    constexpr long long kBefore = 120, kSpan = 240;
    ASSERT_TRUE(wait_frame(p.c, menu + kSpan));
    const long long from = menu - kBefore - 10;
    const std::vector<std::string> first_time = records(p.c, from, from + kSpan + 20);

    long long r = menu - kBefore;
    auto reply = p.c.ask(R"({"cmd":"restore_frame","id":7,"frame":)" + std::to_string(r) + "}");
    if (reply.value("ok", false) == false && reply.contains("nearest") && reply["nearest"].is_number()) {
        r = reply["nearest"].get<long long>();  // a lag frame: the nearest frame that can be restored
        ASSERT_LE(std::abs(r - (menu - kBefore)), 10) << reply.dump();
        reply = p.c.ask(R"({"cmd":"restore_frame","id":8,"frame":)" + std::to_string(r) + "}");
    }
    ASSERT_EQ(reply.value("restored_frame", -1), r) << reply.dump();
    ASSERT_TRUE(wait_frame(p.c, r + kSpan + 2));
    const std::vector<std::string> again = records(p.c, r, r + kSpan);
    const std::vector<std::string> want(first_time.begin() + (r - from), first_time.begin() + (r - from) + kSpan);
    EXPECT_EQ(first_difference(machine_only(want), machine_only(again), r), "");
    // The rewound frames crossed the change of screen: the cursor came up again.
    EXPECT_EQ(ram_byte(p.c, 0x200), 0x97);
    p.quit(20);
}

}  // namespace
