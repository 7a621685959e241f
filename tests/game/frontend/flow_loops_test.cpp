// The front end and the stage loop together on the real scheduler, kernel and NMI: from
// power-on, hundreds of game-over -> continue -> stage loops through every way the game over
// and the final phase leave (return, grid and entrance, bank 3's exit into the after-stage
// transition, the final-stage set-up by PLA/PLA and by the lost-life jump) with the 6502
// stack, the shadow stack and the host stack the same at the same point of every loop; and
// the weapon window opened in stage 16, before and after the boss wait has drawn its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/frontend_cartridge.h"
#include "tests/support/frontend_weapon_menu_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr uint8_t kStart = 0x10, kDown = 0x04;

// The screen a frame belongs to: the first of these routines on the shadow stack.
const char* screen_of_frame() {
    static const std::pair<const char*, const char*> kScreens[] = {
        {"func_8000_b1", "award"},          {"func_815B_b1", "award"},
        {"func_A000_b1", "entrance"},       {"func_985D_b12", "game over"},
        {"func_9410_b12", "stage clear"},   {"func_968C_b12", "password"},
        {"func_9212_b12", "grid"},          {"func_9155_b12", "grid"},
        {"func_9258_b12", "grid"},          {"func_92F2_b12", "grid"},
        {"func_9300_b12", "grid"},          {"func_9581_b12", "phase"},
        {"func_9ABC_b12", "final set-up"},  {"func_9ABE_b12", "final set-up"},
    };
    for (const auto& [name, screen] : kScreens)
        for (int i = 0; i < g_trelk_stack_top; ++i)
            if (std::strcmp(g_trelk_stack[i], name) == 0) return screen;
    return "stage";
}

// Frames: the host's NMI step, then pad 1. Start is pressed on every other frame, so each
// screen that waits for Start takes it at once; with `g_lower` Down comes with it, which
// puts the game-over cursor on the lower item before Start is read.
int g_frames = 0;
int g_frame_limit = 0;
bool g_runaway = false;
bool g_lower = false;
bool g_grid_seen = false;  // a frame of the stage-select grid

// The grid runs inside the game over's call; its routines on the shadow stack show it.
bool in_grid() {
    for (const char* name : {"func_9212_b12", "func_9155_b12", "func_9258_b12", "func_92F2_b12", "func_9300_b12"})
        for (int i = 0; i < g_trelk_stack_top; ++i)
            if (std::strcmp(g_trelk_stack[i], name) == 0) return true;
    return false;
}

void frame_step() {
    if (in_grid()) g_grid_seen = true;
    frame_run_nmi();
    g_frames += 1;
    g_controller1_buttons = (g_frames & 1) ? static_cast<uint8_t>(kStart | (g_lower ? kDown : 0)) : 0;
    if (g_frames > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// ---- one loop ---------------------------------------------------------------------------
// The object engine is a stand-in. In the first pass of each life it takes the measures,
// checks that the last loop arrived where its way out leads, then ends the life at once
// (lives 0, or 1 for the lost-life jump) and sets up the next way out.
enum class Way {
    Return,         // phase 0, stage 0, lower item: the game over returns to the stage loop
    Grid,           // phase 0, stage 0, upper item: grid, entrance, then the return
    Bank3Exit,      // phase 0, stage 12, upper item: $A879 drops the call, $CBCE, the set-up
    FinalGameOver,  // final phase, lower item: $9ABC drops the call, final stage, $C9B3
    FinalLostLife,  // final phase, a life left: the stage loop's jump to $9006, $C9B3
};

Way way_of_loop(int k) {
    if (k % 40 == 39) return Way::Grid;
    switch (k % 4) {
    case 0: return Way::Return;
    case 1: return Way::Bank3Exit;
    case 2: return Way::FinalGameOver;
    default: return Way::FinalLostLife;
    }
}

struct Point {  // the measures at the stand-in, for one chain of host functions
    uintptr_t host;
    uint8_t s;
    int depth;
    int count;
};
std::map<std::string, Point> g_points;
int g_unsteady = 0;     // measures that differed from the first ones of their chain
int g_loops = 0;        // lives ended so far
int g_target_loops = 0;
int g_wrong_arrival = 0;
int g_arrivals[5] = {};
int g_first_wrong = -1;
Way g_pending = Way::Return;

// Where the last way out must have led, read at the next life's first pass.
bool arrived(Way w) {
    const uint8_t st = g_ram[stage], lv = g_ram[lives], room = g_ram[room_index];
    switch (w) {
    case Way::Return: return st == 0 && lv == 2 && room == 0 && !g_grid_seen;
    case Way::Grid: return st == 0 && lv == 2 && room == 0 && g_grid_seen;
    case Way::Bank3Exit: return st == 12 && g_ram[fortress_progress] == 0 && room == 0 && !g_grid_seen;
    case Way::FinalGameOver: return st == 3 && lv == 2 && room == 0x0D && !g_grid_seen;
    case Way::FinalLostLife: return st == 3 && lv == 0 && room == 0x0D && !g_grid_seen;
    }
    return false;
}

std::string chain() {
    std::string key;
    for (int i = 0; i < g_trelk_stack_top; ++i) {
        key += g_trelk_stack[i];
        key += '/';
    }
    return key;
}

void killing_engine() {
    volatile char here = 0;
    const uintptr_t host = reinterpret_cast<uintptr_t>(&here);
    const std::string key = chain();
    auto it = g_points.find(key);
    if (it == g_points.end()) {
        g_points[key] = Point{host, g_cpu.S, g_trelk_true_depth, 1};
    } else {
        Point& p = it->second;
        if (p.host != host || p.s != g_cpu.S || p.depth != g_trelk_true_depth) g_unsteady += 1;
        p.count += 1;
    }
    if (g_loops > 0) {
        if (arrived(g_pending)) {
            g_arrivals[static_cast<int>(g_pending)] += 1;
        } else {
            g_wrong_arrival += 1;
            if (g_first_wrong < 0) g_first_wrong = g_loops;
        }
    }
    if (g_loops == g_target_loops) {
        scheduler_request_stop();
        return rts();
    }
    // The next way out.
    const Way w = way_of_loop(g_loops);
    g_loops += 1;
    g_pending = w;
    g_grid_seen = false;
    g_ram[death_done] = 1;
    g_ram[lives] = w == Way::FinalLostLife ? 1 : 0;
    g_ram[fortress_progress] = 5;
    g_ram[room_index] = 0x77;
    const bool final_phase = w == Way::FinalGameOver || w == Way::FinalLostLife;
    g_ram[progress_flags] = final_phase ? 0x12 : 0x00;
    g_ram[progress_count] = 0;
    g_ram[stage] = w == Way::Bank3Exit ? 12 : final_phase ? 3 : 0;
    g_lower = w == Way::Return || w == Way::FinalGameOver;
    return rts();
}

// The scenes after a stage (bank 11, entered from $CBCE) return at once here: on this
// cartridge their walker never lands on its walking frame, and their own tests play them.
void scenes_stand_in() { rts(); }

void run_loops(int loops, int frame_limit) {
    Machine m(frontend_cartridge::make());
    Machine::set_frame_callback(frame_step);
    ScopedRoutine engine(0x8000, 14, killing_engine, "killing_engine");
    ScopedRoutine scenes(0xA000, 5, scenes_stand_in, "scenes_stand_in");
    g_frames = 0;
    g_frame_limit = frame_limit;
    g_runaway = false;
    g_lower = false;
    g_grid_seen = false;
    g_points.clear();
    g_unsteady = 0;
    g_loops = 0;
    g_target_loops = loops;
    g_wrong_arrival = 0;
    g_first_wrong = -1;
    for (int& a : g_arrivals) a = 0;
    m.call(runtime_find_routine("func_FE00")->fn);  // the reset
}

// Loops per run: each takes some 270 frames, so the count is what the test budget allows
// (fewer under the sanitizers); BRIVANTIS_FLOW_LOOPS asks for another count (thousands
// take minutes).
int loop_count() {
    if (const char* env = std::getenv("BRIVANTIS_FLOW_LOOPS")) return std::max(8, std::atoi(env));
#if defined(BRIVANTIS_ASAN)
    return 60;
#else
    return 200;
#endif
}

TEST(FrontEndFlowLoops, HundredsOfGameOverContinueStageLoopsKeepEveryStackFlat) {
    const int loops = loop_count();
    run_loops(loops, loops * 400 + 3000);
    ASSERT_FALSE(g_runaway) << g_loops << " loops in " << g_frames << " frames";
    EXPECT_EQ(g_loops, loops);
    // Each loop arrived where its way out leads, and every way was taken as planned.
    EXPECT_EQ(g_wrong_arrival, 0) << "first at loop " << g_first_wrong;
    int planned[5] = {};
    for (int k = 0; k < loops; ++k) planned[static_cast<int>(way_of_loop(k))] += 1;
    for (int w = 0; w < 5; ++w) EXPECT_EQ(g_arrivals[w], planned[w]) << "way " << w;
    EXPECT_GT(planned[static_cast<int>(Way::Grid)], 0);
    // The same point of each loop is reached along three chains of host functions: the
    // power-on call's, the stage set-up's ($C8FF, after bank 3's exit) and the start of a
    // life's ($C9B3, after the final-stage set-up). Along each the host stack pointer, the
    // 6502 S and the shadow-stack depth never move.
    EXPECT_EQ(g_unsteady, 0);
    EXPECT_EQ(g_points.size(), 3u);
    for (const auto& [key, p] : g_points) {
        SCOPED_TRACE(key);
        EXPECT_EQ(p.s, 0xBD);  // the stage loop's JSR of the object engine, from $BF
        EXPECT_EQ(p.depth, 2);  // the reset's scheduler, then the flow's routine
    }
    const auto count = [](const char* key) { return g_points.count(key) ? g_points[key].count : 0; };
    EXPECT_EQ(count("func_FE00/func_C8D0/"), 2);  // power-on, then the first return
    EXPECT_GE(count("func_FE00/func_C8FF/"), loops / 3);
    EXPECT_GE(count("func_FE00/func_C9B3/"), loops / 3);
}


// ---- the screens between stages, in one flow -------------------------------------------
// From power-on the game plays four cleared stages and a game over. The object engine of
// each stage pass is again a stand-in, acting for what lies outside the front end: the first
// stage's boss is beaten (the player's after-boss state with its award pending), each later
// stage is cleared at once (the teleport-out's bookkeeping: progress bits, zp_59), and the
// last life is lost at once. The front end runs on its own; pad 1 presses Start every other
// frame on the screens that wait for it, on the second-phase grid first the directions to
// position 0, and Down with Start on the game over (its lower item).
struct FlowShot {
    int frame;
    const char* screen;
    uint8_t progress_flags, progress_count, stage, lives;
    uint8_t obj_x, obj_y, obj_anim;
    uint8_t energy[12];
    bool full_palette;            // palette_buffer at palette_base's brightness
    std::vector<uint8_t> sounds;  // requested since the previous frame
};
std::vector<FlowShot> g_flow;
bool g_recording = false;

void take_sounds(std::vector<uint8_t>& out) {
    for (int i = 0; i < 8; ++i) {
        const uint16_t slot = static_cast<uint16_t>(sound_queue + ((g_ram[sound_queue_write] + i) & 7));
        if (g_ram[slot] != 0x88) {
            out.push_back(g_ram[slot]);
            g_ram[slot] = 0x88;
        }
    }
}

const char* g_pad_screen = "";
int g_pad_screen_frames = 0;  // frames the current screen has lasted

uint8_t flow_pad(const char* screen) {
    if (std::strcmp(screen, g_pad_screen) != 0) g_pad_screen_frames = 0;
    g_pad_screen = screen;
    g_pad_screen_frames += 1;
    // Every screen is shown a few frames before a button reaches it; after power-on only
    // the screens that wait for one get it.
    if (!(g_frames & 1) || g_pad_screen_frames < 4) return 0;
    const bool waits = std::strcmp(screen, "grid") == 0 || std::strcmp(screen, "password") == 0 ||
                       std::strcmp(screen, "game over") == 0;
    if (g_recording && !waits) return 0;
    if (std::strcmp(screen, "grid") == 0 && g_ram[progress_flags] == 0x09) {
        if (g_ram[tmp_13] != 0) return 0x08;  // up a row
        if (g_ram[tmp_12] != 0) return 0x02;  // left a column
    }
    return static_cast<uint8_t>(kStart | (g_lower ? kDown : 0));
}

void flow_frame() {
    const char* screen = screen_of_frame();
    if (g_recording) {
        FlowShot s{g_frames, screen, g_ram[progress_flags], g_ram[progress_count], g_ram[stage], g_ram[lives],
                   g_ram[obj_x], g_ram[obj_y], g_ram[obj_anim], {}, true, {}};
        for (int i = 0; i < 12; ++i) s.energy[i] = g_ram[weapon_energy + i];
        for (int i = 0; i < 32; ++i) s.full_palette &= g_ram[palette_buffer + i] == g_ram[palette_base + i];
        take_sounds(s.sounds);
        g_flow.push_back(std::move(s));
    }
    frame_run_nmi();
    g_frames += 1;
    g_controller1_buttons = flow_pad(screen);
    if (g_frames > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

constexpr uint8_t kAwardedWeapon = 1;
int g_lives_started = 0;  // first passes seen (player_state 4, the beam)

void directing_engine() {
    const bool first_pass = g_ram[player_state] == 4;
    if (first_pass) g_lives_started += 1;
    if (first_pass && g_lives_started == 1) {
        // Stage 0, the boss beaten: hanging at the top of the after-boss jump, the bursts
        // done and gone, the award next. Weapon 2 owned and part-used, for the refill.
        g_recording = true;
        g_ram[player_state] = 0x0C;
        g_ram[obj_work_a] = 4;
        g_ram[obj_yspeed] = 0xFF;
        g_ram[obj_y] = 0x70;
        g_ram[weapon_energy + kAwardedWeapon] = 0;
        g_ram[weapon_energy + 2] = 0x85;
        return rts();
    }
    if (g_ram[player_state] == 0x0C) {
        for (int slot = 16; slot < 32; ++slot) g_ram[obj_flags + slot] = 0;  // no enemy left
        return rts();
    }
    if (g_ram[player_state] == 0x0D && g_lives_started == 1) {
        // The teleport-out after the award: stage 0's progress bit, the clear.
        g_ram[progress_count] = g_ram[progress_count] | 0x01;
        g_ram[zp_59] = 1;
        g_ram[player_state] = 0;
        return rts();
    }
    if (!first_pass) return rts();
    switch (g_lives_started) {
    case 3:  // stage 9: the last of the second phase, weapon 3 part-used
        g_ram[weapon_energy + 3] = 0x83;
        [[fallthrough]];
    case 2:  // stage 0 again: the last open position of the first phase
    case 4:  // the final stage, cleared
        g_ram[progress_count] = 0xFF;
        g_ram[zp_59] = 1;
        break;
    case 5:  // the final stage again: the last life lost
        g_ram[death_done] = 1;
        g_ram[lives] = 0;
        g_lower = true;
        break;
    default:  // back from the game over
        scheduler_request_stop();
        break;
    }
    return rts();
}

// The screens in the order they came, each once per visit.
std::vector<std::string> screen_sequence() {
    std::vector<std::string> seq;
    for (const FlowShot& s : g_flow)
        if (seq.empty() || seq.back() != s.screen) seq.push_back(s.screen);
    return seq;
}

// Frames of the k-th visit (0-based) of a screen.
std::vector<const FlowShot*> visit(const char* screen, int k) {
    std::vector<const FlowShot*> out;
    int n = -1;
    const char* prev = "";
    for (const FlowShot& s : g_flow) {
        if (std::strcmp(s.screen, screen) == 0) {
            if (std::strcmp(prev, screen) != 0) n += 1;
            if (n == k) out.push_back(&s);
        }
        prev = s.screen;
    }
    return out;
}

TEST(FrontEndBetweenStages, ClearAwardPhasesGridAndGameOverInOneFlow) {
    CartridgeBuilder cart = frontend_cartridge::make();
    // The after-boss state's award for stage 0: weapon 1 (cursor 1, page 0); the player's
    // state table sends state $0C to its handler, the others stay a standing player.
    cart.put(30, 0xDD04, {kAwardedWeapon}).put(30, 0xDD0C, {0x00});
    cart.put(30, 0xCD9A + 0x0C, {0xD3}).put(30, 0xCDB0 + 0x0C, {0xD9});
    Machine m(cart);
    Machine::set_frame_callback(flow_frame);
    ScopedRoutine engine(0x8000, 14, directing_engine, "directing_engine");
    g_frames = 0;
    g_frame_limit = 20000;
    g_runaway = false;
    g_lower = false;
    g_recording = false;
    g_flow.clear();
    g_lives_started = 0;
    g_pad_screen = "";
    g_pad_screen_frames = 0;
    m.call(runtime_find_routine("func_FE00")->fn);
    ASSERT_FALSE(g_runaway) << g_frames << " frames, " << g_lives_started << " lives";
    ASSERT_EQ(g_lives_started, 6);

    const std::vector<std::string> want = {
        "stage", "award", "stage", "stage clear", "password", "grid", "entrance",  // phase 0, open
        "stage", "stage clear", "phase", "grid", "entrance",                      // phase 0 done
        "stage", "phase", "grid", "final set-up",                                 // stage 9: phase 9 done
        "stage", "stage clear", "phase", "grid", "final set-up",                  // final phase
        "stage", "game over", "final set-up", "stage"};
    ASSERT_EQ(screen_sequence(), want);

    // The award: weapon 1 filled from $80 to $9C, one sound $1C per unit.
    const auto award = visit("award", 0);
    ASSERT_FALSE(award.empty());
    EXPECT_EQ(award.front()->energy[kAwardedWeapon], 0x80);
    EXPECT_EQ(visit("stage", 1).front()->energy[kAwardedWeapon], 0x9C);
    int unit_sounds = 0;
    for (const FlowShot* s : award)
        for (uint8_t id : s->sounds) unit_sounds += id == 0x1C;
    EXPECT_EQ(unit_sounds, 28);

    // The stage-clear screen of stage 0: weapon 2 refilled before its first frame, the
    // figure's rise up to y $74 and walk up to x $C0; the award kept.
    EXPECT_EQ(visit("stage", 1).back()->energy[2], 0x85);
    const auto clear0 = visit("stage clear", 0);
    uint8_t top = 0xFF, right = 0;
    for (const FlowShot* s : clear0) {
        EXPECT_EQ(s->energy[2], 0x9C);
        EXPECT_EQ(s->energy[kAwardedWeapon], 0x9C);
        if (s->obj_anim == 0xB0 && s->obj_y < top) top = s->obj_y;
        if (s->obj_anim == 0x1A && s->obj_x > right) right = s->obj_x;
    }
    EXPECT_EQ(top, 0x74);
    EXPECT_EQ(right, 0xC0);

    // Phase 0 with a position open: the password display, the phase unchanged.
    for (const FlowShot* s : visit("password", 0)) EXPECT_EQ(s->progress_flags, 0);

    // Phase 0 done: the finished grid faded in and shown 240 frames before the second
    // phase, which starts with $3A; its grid then leads to position 0, stage 9.
    const auto phase0 = visit("phase", 0);
    int shown = 0;
    for (const FlowShot* s : phase0) shown += s->progress_flags == 0 && s->full_palette;
    EXPECT_EQ(shown, 4 + 240);  // the fade in's last step holds 4 frames, then the pause
    EXPECT_EQ(phase0.back()->progress_flags, 9);
    EXPECT_EQ(phase0.back()->progress_count, 0x3A);
    for (const FlowShot* s : visit("stage", 3)) EXPECT_EQ(s->stage, 9);

    // Stage 9 cleared (stages from 8 on only refill: no screen) ends the second phase: the
    // final phase opens as soon as the grid has faded in, with no pause.
    const auto phase9 = visit("phase", 1);
    EXPECT_EQ(phase9.front()->energy[3], 0x9C);
    int shown9 = 0;
    for (const FlowShot* s : phase9) shown9 += s->progress_flags == 9 && s->full_palette;
    EXPECT_EQ(shown9, 4);  // only the fade in's last step
    EXPECT_EQ(phase9.back()->progress_flags, 0x12);
    EXPECT_EQ(phase9.back()->progress_count, 0xFF);
    for (const FlowShot* s : visit("stage", 4)) EXPECT_EQ(s->stage, 3);

    // The final stage cleared: its clear screen, the phase stays $12, the grid's centre
    // sets the final stage up again.
    const auto clear3 = visit("stage clear", 2);
    ASSERT_FALSE(clear3.empty());
    EXPECT_EQ(clear3.front()->stage, 3);
    for (const FlowShot* s : visit("phase", 2)) EXPECT_EQ(s->progress_flags, 0x12);

    // The game over in the final phase: the lower item, two lives, the final stage again.
    const auto after = visit("stage", 6);
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front()->lives, 2);
    EXPECT_EQ(after.front()->stage, 3);
    EXPECT_EQ(after.front()->progress_flags, 0x12);
}

// ---- the weapon window in stage 16 ------------------------------------------------------
// Stage 16's boss wait draws screen $1A into name table $2400 once, marking it started by
// menu_nt_hi = $26 (with vertical mirroring); the weapon window reads menu_nt_hi for the
// name table of its rows and never writes it. Task 0 here plays the stage loop's part: the
// boss wait's per-frame code after the landing ($D942) until the meter is full, then the
// weapon menu as the loop calls it (bank 2 at $A000), then the boss wait's code again.
constexpr uint16_t kWindowBorderRow = 0x22C0;  // the window tables' first row, before the name-table bits
constexpr uint8_t kBorderTile = 0x26;

enum class Order { BossScreenFirst, MenuFirst };
Order g_order = Order::BossScreenFirst;
bool g_in_menu = false;
int g_menu_frames = 0;
uint8_t g_nt_hi_before_menu = 0, g_nt_hi_after_menu = 0;
std::vector<uint8_t> g_row_before_menu, g_row_after_menu;
std::vector<uint8_t> g_label_before_menu, g_label_after_menu;  // label record 1's two tiles
int g_redraw_steps_after_menu = 0;  // boss-wait frames after the menu with a draw under way

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }
namespace fwm = frontend_weapon_menu;
// Where label record 1 lands with menu_nt_hi $26: its high byte ORed with $26 AND $2C.
constexpr uint16_t kLabel1 = static_cast<uint16_t>((fwm::label_record_high(1) | 0x24) << 8 | fwm::label_record_low(1));
std::vector<uint8_t> label1() { return {vram(kLabel1), vram(kLabel1 + 1)}; }
std::vector<uint8_t> nt_row(uint16_t a) {
    std::vector<uint8_t> row;
    for (int i = 0; i < 32; ++i) row.push_back(vram(static_cast<uint16_t>(a + i)));
    return row;
}

void stage16_frame() {
    frame_run_nmi();
    g_frames += 1;
    if (g_in_menu) g_menu_frames += 1;
    // A, on every other frame once the window has had time to open: the menu selects the
    // weapon in use and closes.
    g_controller1_buttons = (g_in_menu && g_menu_frames > 20 && (g_frames & 1)) ? 0x80 : 0;
    if (g_frames > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

RoutineFn g_boss_wait = nullptr;  // $D942, reached only through the dispatcher

// One boss-wait pass and the end of the frame, as the stage loop makes them.
bool boss_wait_frame() {
    ldx_imm(0x00);
    if (!jsr(0xCCEA, g_boss_wait)) return false;
    return jsr(0xCCED, func_FF57);
}

bool open_menu() {
    lda_imm(0x02);
    sta_zp(prg_r7);
    if (!jsr(0xCCF0, func_FF6B)) return false;
    g_nt_hi_before_menu = g_ram[menu_nt_hi];
    g_row_before_menu = nt_row(static_cast<uint16_t>(kWindowBorderRow | 0x0400));
    g_label_before_menu = label1();
    g_in_menu = true;
    if (!jsr_addr(0xCCF3, 0xA003)) return false;
    g_in_menu = false;
    g_nt_hi_after_menu = g_ram[menu_nt_hi];
    g_row_after_menu = nt_row(static_cast<uint16_t>(kWindowBorderRow | 0x0400));
    g_label_after_menu = label1();
    lda_imm(0x10);
    sta_zp(prg_r7);
    return jsr(0xCCF8, func_FF6B);
}

void stage16_task() {
    ldx_imm(0xBF);
    txs();
    if (g_order == Order::MenuFirst && !open_menu()) return;
    for (int i = 0; i < 200 && g_ram[player_state] != 0; ++i)
        if (!boss_wait_frame()) return;
    if (g_order == Order::BossScreenFirst) {
        if (!open_menu()) return;
        // The boss wait's code once more (a later entry of the state): nothing is redrawn.
        for (int i = 0; i < 20; ++i) {
            if (!boss_wait_frame()) return;
            if (g_ram[screen_draw_done] != 0) g_redraw_steps_after_menu += 1;
        }
    }
    scheduler_request_stop();
    for (;;) jsr_task(0xCCFB, func_FF21);
}

struct Stage16Run {
    explicit Stage16Run(Order order) : m(cart()) {
        g_order = order;
        g_frames = 0;
        g_frame_limit = 600;
        g_runaway = false;
        g_in_menu = false;
        g_menu_frames = 0;
        g_redraw_steps_after_menu = 0;
        g_row_before_menu.clear();
        g_row_after_menu.clear();
        g_boss_wait = runtime_find_routine("func_D942")->fn;
        Machine::set_frame_callback(stage16_frame);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 0;
        nes_write(0x2000, 0x80);
        // Stage 16 as its set-up leaves it: horizontal mirroring, the window's area $2A.
        g_ram[stage] = 0x10;
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = 0x10;
        m.map_prg(0x18, 0x10);
        nes_write(0xA000, 0x01);
        g_ram[menu_nt_hi] = 0x2A;
        g_ram[menu_split] = 0;
        g_ram[menu_split_line] = 0xE8;
        g_ram[irq_scanline] = 0xE8;
        g_ram[screen_mode] = 0;
        g_ram[player_state] = 0x0F;  // waiting for the boss meter, landed
        g_ram[boss_energy] = 0x98;
        g_ram[weapon] = 0;
        g_ram[menu_page] = 0;
        g_ram[menu_cursor] = 0;
        g_ram[weapon_energy] = 0x9C;
        g_ram[oam_index] = 4;
        ScopedRoutine l(0xCCE8, kFixedBank, stage16_task, "stage16_task");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = 0xE8;
        g_ram[channel_table + task_b83] = 0xCC;
        m.call(func_FEAA);
    }
    static CartridgeBuilder cart() {
        CartridgeBuilder c = frontend_cartridge::make();
        // Stage 16's level data is stage 0's (bank 0), its screen $1A the default pattern.
        put_stage_bank_table(c, std::vector<uint8_t>(17, 0x00));
        return c;
    }
    Machine m;
};

TEST(FrontEndStage16Window, OpenedAfterTheBossScreenTheWindowLeaves26AndDrawsOverThatScreen) {
    Stage16Run run(Order::BossScreenFirst);
    ASSERT_FALSE(g_runaway) << g_frames << " frames";
    ASSERT_FALSE(g_row_after_menu.empty()) << "the menu did not return";
    // The boss wait started the screen: $26, vertical mirroring, screen $1A in $2400.
    EXPECT_EQ(g_nt_hi_before_menu, 0x26);
    const std::vector<uint8_t> border(32, kBorderTile);
    EXPECT_NE(g_row_before_menu, border);
    // The window keeps $26: its rows go to name table $2400, over the boss screen, and stay
    // there after it has closed (mirroring unchanged).
    EXPECT_EQ(g_nt_hi_after_menu, 0x26);
    EXPECT_EQ(mapper_get_mirroring(), 2);
    EXPECT_EQ(g_row_after_menu, border);
    // Marked as started, the screen is never drawn again: the window's row stays.
    EXPECT_EQ(g_redraw_steps_after_menu, 0);
    EXPECT_EQ(nt_row(static_cast<uint16_t>(kWindowBorderRow | 0x0400)), border);
    EXPECT_EQ(run.m.ram(menu_nt_hi), 0x26);
    EXPECT_EQ(run.m.ram(player_state), 0);
    // The label records take menu_nt_hi AND $2C = $24: they land in the same name table
    // (entry 1, not owned, shows its two table tiles).
    const std::vector<uint8_t> label{fwm::unowned_tile(1, 0), fwm::unowned_tile(1, 1)};
    EXPECT_NE(g_label_before_menu, label);
    EXPECT_EQ(g_label_after_menu, label);
}

TEST(FrontEndStage16Window, OpenedBeforeTheBossScreenTheWindowLeaves2AAndTheScreenIsDrawnWhole) {
    Stage16Run run(Order::MenuFirst);
    ASSERT_FALSE(g_runaway) << g_frames << " frames";
    ASSERT_FALSE(g_row_after_menu.empty()) << "the menu did not return";
    // The window ran on $2A and left it: its rows went to the lower name tables.
    EXPECT_EQ(g_nt_hi_before_menu, 0x2A);
    EXPECT_EQ(g_nt_hi_after_menu, 0x2A);
    // The boss wait then started and finished its screen: $26, and the screen's own row
    // where the window would have drawn.
    EXPECT_EQ(run.m.ram(menu_nt_hi), 0x26);
    EXPECT_EQ(run.m.ram(player_state), 0);
    EXPECT_EQ(mapper_get_mirroring(), 2);
    EXPECT_NE(nt_row(static_cast<uint16_t>(kWindowBorderRow | 0x0400)), std::vector<uint8_t>(32, kBorderTile));
}

}  // namespace
