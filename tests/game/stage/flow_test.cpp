// The game flow run as task 0 on the real scheduler and kernel: the stage set-up and the
// start of a life frame by frame, the order of the services in a pass of the stage loop,
// the weapon-menu gate, the lost-life path with its BCD count and game over, the choice of
// the checkpoint, the exits of a stage, and thousands of lives on one flat host stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/vectors.h"
#include "game/stage/internal.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

// ---- call log -----------------------------------------------------------------------------
// Stand-ins for the routines the flow reaches through the dispatcher log themselves with the
// banks wanted at that moment; the untranslated routines it calls directly show up as
// dispatch misses, which are merged into the same log in the order they happened.
int g_nmis = 0;  // frames so far: the NMIs the test's frame callback has run

struct Call {
    uint16_t addr;
    int frame;
    int r6, r7;  // prg_r6 / prg_r7 at the call; -1 for a miss
};
std::vector<Call> g_calls;
uint32_t g_misses_seen = 0;

void drain_misses() {
    uint32_t fresh = g_miss_count_any - g_misses_seen;
    if (fresh > 16) fresh = 16;  // older ones were overwritten in the ring
    for (uint32_t i = fresh; i > 0; --i) {
        const MissRecord& r = g_miss_ring[(g_miss_ring_head + 16 - i) % 16];
        g_calls.push_back(Call{r.address, g_nmis, -1, -1});
    }
    g_misses_seen = g_miss_count_any;
}

void log_call(uint16_t addr) {
    drain_misses();
    g_calls.push_back(Call{addr, g_nmis, g_ram[prg_r6], g_ram[prg_r7]});
}

// Calls of a stand-in, or (misses = true) dispatch misses, at one address.
std::vector<Call> calls_to(uint16_t addr, bool misses = false) {
    std::vector<Call> out;
    for (const Call& c : g_calls)
        if (c.addr == addr && (c.r6 < 0) == misses) out.push_back(c);
    return out;
}

// ---- task rig -----------------------------------------------------------------------------
// The flow runs as task 0 under the real scheduler, with the host's NMI step as the frame
// callback. A frame that ends with ppu_column_flag raised queued a column (the NMI performs
// the list and clears the flag). A run that does not stop within `frame_limit` frames fails.
struct FrameShot {
    uint8_t frame_counter, oam_index, pal11;
    uint8_t oam[256];
};
std::vector<FrameShot> g_shots;
std::vector<int> g_column_frames;
int g_frame_limit = 0;
bool g_runaway = false;

void frame_step() {
    drain_misses();
    if (g_ram[ppu_column_flag] != 0) g_column_frames.push_back(g_nmis);
    FrameShot s{g_ram[frame_counter], g_ram[oam_index], g_ram[palette_buffer + 0x11], {}};
    for (int i = 0; i < 256; ++i) s.oam[i] = g_ram[oam_buffer + i];
    if (g_shots.size() < 4000) g_shots.push_back(s);
    frame_run_nmi();
    if (++g_nmis > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

void reset_logs(int frame_limit) {
    g_calls.clear();
    g_shots.clear();
    g_column_frames.clear();
    runtime_reset_miss_state();
    g_misses_seen = 0;
    g_nmis = 0;
    g_runaway = false;
    g_frame_limit = frame_limit;
}

// Kernel state the reset would leave, for runs that start the task at a label of their own.
void kernel_ready() {
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[nmi_enable] = 0x80;
    g_ram[frame_busy] = 1;
    g_ram[prg_r6] = 0x1C;
    g_ram[prg_r7] = 0x1D;
    nes_write(0x2000, 0x80);
}

// Task 0 starts here: the main task's stack, A from g_entry_a, then a jump to g_entry.
RoutineFn g_entry = nullptr;
uint8_t g_entry_a = 0;
void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(g_entry_a);
    return jmp(g_entry);
}
constexpr uint16_t kLauncherAddr = 0xCCE8;

void run_task_at(Machine& m, RoutineFn entry, uint8_t a = 0) {
    g_entry = entry;
    g_entry_a = a;
    ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
    uint16_t e = channel_table;
    g_ram[e + task_state] = 8;
    g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
    g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
    m.call(func_FEAA);
}

// ---- stand-ins ----------------------------------------------------------------------------
// A JSR target ends with RTS; `stop_after` makes the run end at the next frame wait.
int g_stop_at_engine = 0;  // stop when the object engine has run this many times
int g_engine_runs = 0;
void stop_now() { scheduler_request_stop(); }

void fe_9009() {
    log_call(0x9009);
    g_ram[stage] = 3;
    return rts();
}
void fe_9000() {
    log_call(0x9000);
    stop_now();
    return rts();
}
void fe_9003() {
    log_call(0x9003);
    stop_now();
    return rts();
}
void fe_9006() {  // jumped to: ends the task
    log_call(0x9006);
    stop_now();
}
void weapon_menu() {
    log_call(0xA003);
    return rts();
}
// With the only routine at $8000 a stand-in, the dispatcher runs it for every bank, the
// sound service's call of the driver included: the stand-ins act for bank 28 only.
bool engine_bank() { return g_current_bank == 14; }

void object_engine() {
    if (!engine_bank()) return rts();
    log_call(0x8000);
    g_engine_runs += 1;
    if (g_engine_runs == g_stop_at_engine) stop_now();
    return rts();
}
void spawner() {
    log_call(0x9C00);
    return rts();
}
// The hooks log as $08xx (their bank 9 entry $80xx), apart from the other $80xx routines.
template <uint16_t kAddr>
void hook() {
    log_call(kAddr);
    return rts();
}
uint8_t g_mode_at_scene = 0;
template <uint16_t kAddr>
void scene() {
    log_call(kAddr);
    g_mode_at_scene = g_ram[screen_mode];
    stop_now();
    return rts();
}

// Every routine the flow reaches through the dispatcher, at its name and bank.
struct StandIns {
    ScopedRoutine r[16] = {
        {0x9009, 12, fe_9009, "fe_9009"},
        {0x9000, 12, fe_9000, "fe_9000"},
        {0x9003, 12, fe_9003, "fe_9003"},
        {0x9006, 12, fe_9006, "fe_9006"},
        {0x8003, 1, weapon_menu, "weapon_menu"},
        {0x8000, 14, object_engine, "object_engine"},
        {0x9C00, 13, spawner, "spawner"},
        {0xA003, 4, hook<0x0803>, "hook_8003"},
        {0xA006, 4, hook<0x0806>, "hook_8006"},
        {0xA00F, 4, hook<0x080F>, "hook_800F"},
        {0xA009, 4, hook<0x0809>, "hook_8009"},
        {0xA00C, 4, hook<0x080C>, "hook_800C"},
        {0xA000, 4, hook<0x0800>, "hook_8000"},
        {0xA012, 4, hook<0x0812>, "hook_8012"},
        {0xA000, 5, scene<0xB000>, "scene_boss"},   // logged as $B000: bank 11's $8000
        {0xA003, 5, scene<0xB003>, "scene_map"},    // logged as $B003: bank 11's $8003
    };
    ScopedRoutine final_scene{0x8000, 6, scene<0xC000>, "scene_final"};  // bank 12's $8000
};

CartridgeBuilder flow_cart() {
    CartridgeBuilder cart;
    std::vector<uint8_t> sprites;
    for (int i = 0; i < 20; ++i) sprites.push_back(static_cast<uint8_t>(0x40 + i));
    cart.put(30, stage_start_sprites, sprites);
    for (int s = 0; s < 18; ++s) cart.put(30, stage_music_table + s, {static_cast<uint8_t>(0x20 + s)});
    cart.put(30, menu_lock_by_state + 5, {0x80});
    // Every player state's handler is the player update's own closing RTS at $CE35.
    cart.put(30, 0xCD9A, std::vector<uint8_t>(22, 0x35)).put(30, 0xCDB0, std::vector<uint8_t>(22, 0xCE));
    cart.put(31, 0xE5C3, {0xFF, 0x01});  // the column streaming's step: left, right
    // The player's animation $13 for the object drawer (8 KB bank 26): one frame whose one
    // sprite sits below the y limit, so the player stays in its slot and draws nothing.
    cart.put(26, 0x8013, {0x00}).put(26, 0x8093, {0x88});
    cart.put(26, 0x8800, {0x00, 0x00, 0x01});
    cart.put(26, 0x8101, {0x10}).put(26, 0x8201, {0x88});
    cart.put(26, 0x8810, {0x00, 0x00, 0x01, 0x00});
    cart.put(25, 0xBE00, {0x00}).put(25, 0xBF00, {0xA0});
    cart.put(25, 0xA000, {0xF0, 0x00});
    return cart;
}

// ---- the set-up, frame by frame -----------------------------------------------------------

TEST(StageFlow, NewGameSetUpTakesItsFramesThenFirstPassCallsServicesInOrder) {
    CartridgeBuilder cart = flow_cart();
    cart.put(3, room_table, {0x85});  // stage 3, room 0: vertical link, last screen offset 5
    Machine m(cart);
    Machine::set_frame_callback(frame_step);
    StandIns stand_ins;
    // Room 0 does not scroll: the camera goes straight to the exit checks, logged here.
    ScopedRoutine exit_checks(0xE228, kFixedBank, hook<0xE228>, "exit_checks");
    // The player update's jump to the state handler, logged as the player's pass.
    ScopedRoutine player_handler(0xCE35, kFixedBank, hook<0xCE35>, "player_handler");
    reset_logs(400);
    g_engine_runs = 0;
    g_stop_at_engine = 1;
    m.call(func_RESET);
    ASSERT_FALSE(g_runaway);
    drain_misses();

    std::vector<Call> fe = calls_to(0x9009);
    ASSERT_EQ(fe.size(), 1u);
    EXPECT_EQ(fe[0].r6, 0x18);
    EXPECT_EQ(m.ram(lives), 2);
    EXPECT_EQ(m.ram(weapon_energy + 7), 0x9C);
    const int f0 = fe[0].frame;

    // 16 frames of fade-out and one frame, then one column a frame for 33 frames.
    ASSERT_EQ(g_column_frames.size(), 33u);
    EXPECT_EQ(g_column_frames.front(), f0 + 17);
    for (size_t i = 1; i < g_column_frames.size(); ++i)
        EXPECT_EQ(g_column_frames[i], g_column_frames[i - 1] + 1);
    // One frame, 16 of fade-in and 60 of start display before the first pass.
    std::vector<Call> player = calls_to(0xCE35);
    ASSERT_GE(player.size(), 1u);
    EXPECT_EQ(player[0].frame, g_column_frames.back() + 1 + 1 + 16 + 60);
    EXPECT_EQ(player[0].frame, f0 + 127);

    // The start display: 60 frames with palette entry $11 bright; the five start sprites
    // show while frame_counter bit 4 is set, every other sprite is hidden.
    int display = 0, shown = 0;
    for (const FrameShot& s : g_shots) {
        if (s.pal11 != 0x30) continue;
        display += 1;
        bool on = s.frame_counter & 0x10;
        shown += on;
        EXPECT_EQ(s.oam_index, on ? 0x14 : 0x00);
        for (int i = 0; i < 20 && on; ++i) EXPECT_EQ(s.oam[i], 0x40 + i);
        for (int i = on ? 0x14 : 0; i < 256; i += 4) EXPECT_EQ(s.oam[i], 0xF8) << "byte " << i;
    }
    EXPECT_EQ(display, 60);
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 60);

    // Stage 3's set-up from its room 0 and music.
    EXPECT_EQ(m.ram(room_flags), 0x80);
    EXPECT_EQ(m.ram(menu_nt_hi), 0x26);
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);  // from the room's link bits
    EXPECT_EQ(m.ram(room_last_offset), 5);
    EXPECT_EQ(m.ram(stream_screen), 1);

    // The first pass: player, camera (at its exit checks), object engine, spawner, the seven
    // hooks (the drawer that follows them is translated and leaves no miss behind).
    size_t first = 0;
    while (g_calls[first].addr != 0xCE35) ++first;
    const uint16_t want[] = {0xCE35, 0xE228, 0x8000, 0x9C00, 0x0803, 0x0806,
                             0x080F, 0x0809, 0x080C, 0x0800, 0x0812};
    const int banks[][2] = {{-1, -1}, {-1, -1}, {28, 29}, {26, 3}, {9, 3}, {9, 3},
                            {9, 3},   {9, 3},   {9, 3},   {9, 3},  {9, 3}};
    ASSERT_GE(g_calls.size(), first + 11);
    for (int i = 0; i < 11; ++i) {
        const Call& c = g_calls[first + i];
        EXPECT_EQ(c.addr, want[i]) << "call " << i;
        EXPECT_EQ(c.frame, player[0].frame) << "call " << i;
        if (banks[i][0] >= 0) {
            EXPECT_EQ(c.r6, banks[i][0]) << "call " << i;
            EXPECT_EQ(c.r7, banks[i][1]) << "call " << i;
        }
    }
    EXPECT_TRUE(calls_to(0xA003).empty());  // no Start: no weapon menu
    EXPECT_EQ(m.ram(player_state), 4);
    EXPECT_EQ(m.ram(obj_flags), 0x80);
    EXPECT_EQ(m.ram(weapon_energy), 0x9C);
}

// ---- one pass on the host stack -----------------------------------------------------------
// The object engine's stand-in leaves without its RTS, so the pass bails out right there:
// everything before it in the pass has run, nothing after it.
void engine_that_ends_the_pass() {
    if (!engine_bank()) return rts();
    log_call(0x8000);
}

struct PassRig {
    PassRig() : m(flow_cart()), engine(0x8000, 14, engine_that_ends_the_pass, "engine_stop") {
        reset_logs(0);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[stage] = 3;
        g_cpu.S = 0xBF;
    }
    void run() { m.call(func_CA73); }
    Machine m;
    ScopedRoutine menu{0x8003, 1, weapon_menu, "weapon_menu"};
    ScopedRoutine engine;
};

TEST(StageFlow, WeaponMenuOpensOnlyWhenStateAndShotsAllowIt) {
    struct Case {
        uint8_t pressed, state, weapon, slot1, slot2, slot3;
        bool opens;
        uint8_t slot1_after;
    };
    const Case cases[] = {
        {0x00, 0, 0, 0, 0, 0, false, 0},          // no Start
        {0x10, 0, 0, 0, 0, 0, true, 0},
        {0x10, 8, 0, 0, 0, 0, true, 0},           // last state that is looked up
        {0x10, 4, 0, 0, 0, 0, false, 0},
        {0x10, 7, 0, 0, 0, 0, false, 0},
        {0x10, 9, 0, 0, 0, 0, false, 0},
        {0x10, 0x0E, 0, 0, 0, 0, false, 0},
        {0x10, 5, 0, 0, 0, 0, false, 0},          // locked by the state table
        {0x10, 0, 0, 0, 0x80, 0, false, 0},       // a shot in slot 2
        {0x10, 0, 6, 0x80, 0, 0, false, 0x80},    // weapon 6: a shot in slot 1 blocks
        {0x10, 0, 8, 0, 0, 0x81, false, 0},       // weapon 8: slot 3 blocks
        {0x10, 0, 7, 0x80, 0, 0, true, 0},        // weapon 7: slot 1 freed, menu opens
        {0x10, 0, 9, 0x80, 0x80, 0x80, true, 0},  // odd weapons skip the shot test
        {0x10, 5, 11, 0x80, 0, 0, false, 0},      // slot 1 freed though the state locks
    };
    for (const Case& c : cases) {
        PassRig rig;
        g_ram[joy1_pressed] = c.pressed;
        g_ram[player_state] = c.state;
        g_ram[weapon] = c.weapon;
        g_ram[obj_flags + 1] = c.slot1;
        g_ram[obj_flags + 2] = c.slot2;
        g_ram[obj_flags + 3] = c.slot3;
        rig.run();
        std::vector<Call> menu = calls_to(0xA003);
        SCOPED_TRACE("state " + std::to_string(c.state) + " weapon " + std::to_string(c.weapon));
        ASSERT_EQ(menu.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(menu[0].r7, 2);
        }
        EXPECT_EQ(rig.m.ram(obj_flags + 1), c.slot1_after);
        ASSERT_EQ(calls_to(0x8000).size(), 1u);  // the pass went on to the engine
        EXPECT_EQ(calls_to(0x8000)[0].r7, 0x1D);
        EXPECT_EQ(rig.m.ram(prg_r6), 0x1C);
    }
}

TEST(StageFlow, PassTakesThePendingStateAndKeepsTheCameraBookkeeping) {
    struct Case {
        uint8_t pending, mode, cam, sx, px_screen, furthest;
        uint8_t want_state, want_split, want_furthest;
        uint8_t sounds[2];
    };
    const Case cases[] = {
        {0x0E, 0, 0, 0x10, 2, 5, 0x0E, 0x00, 5, {0xF2, 0x17}},  // death: two sounds
        {0x06, 0, 0, 0x10, 7, 5, 0x06, 0x00, 7, {0x88, 0x88}},  // hurt: none
        {0x00, 2, 1, 0x40, 1, 0, 0x03, 0x50, 1, {0x88, 0x88}},  // quarter-speed split
        {0x00, 2, 3, 0xFF, 0, 0, 0x03, 0xFF, 0, {0x88, 0x88}},
    };
    for (const Case& c : cases) {
        PassRig rig;
        g_ram[player_state] = 3;
        g_ram[pending_player_state] = c.pending;
        g_ram[screen_mode] = c.mode;
        g_ram[camera_screen] = c.cam;
        g_ram[scroll_x] = c.sx;
        g_ram[obj_x_screen] = c.px_screen;
        g_ram[obj_x] = 0x77;
        g_ram[furthest_screen] = c.furthest;
        rig.run();
        EXPECT_EQ(rig.m.ram(player_state), c.want_state);
        EXPECT_EQ(rig.m.ram(pending_player_state), 0);
        EXPECT_EQ(rig.m.ram(nmi_split_scroll_x), c.want_split);
        EXPECT_EQ(rig.m.ram(furthest_screen), c.want_furthest);
        EXPECT_EQ(rig.m.ram(prev_scroll_x), c.sx);
        EXPECT_EQ(rig.m.ram(prev_player_x), 0x77);
        EXPECT_EQ(rig.m.ram(sound_queue), c.sounds[0]);
        EXPECT_EQ(rig.m.ram(sound_queue + 1), c.sounds[1]);
    }
}

// ---- leaving the loop ---------------------------------------------------------------------

TEST(StageFlow, LostLifeCountsLivesInBcdAndEndsTheGameAfterZero) {
    struct Case {
        uint8_t lives_before, lives_after;
        uint16_t reached;
    };
    const Case cases[] = {
        {0x10, 0x09, 0x9006}, {0x01, 0x00, 0x9006}, {0x45, 0x44, 0x9006},
        {0x99, 0x98, 0x9006}, {0x00, 0x00, 0x9003},
    };
    for (const Case& c : cases) {
        Machine m(flow_cart());
        Machine::set_frame_callback(frame_step);
        StandIns stand_ins;
        reset_logs(300);
        kernel_ready();
        g_ram[lives] = c.lives_before;
        g_ram[death_done] = 1;
        g_ram[sequence_flag] = 0x80;
        g_ram[progress_flags] = 0x12;
        g_ram[zp_71] = 1;
        run_task_at(m, func_CB4C);
        ASSERT_FALSE(g_runaway);
        SCOPED_TRACE("lives " + std::to_string(c.lives_before));
        EXPECT_EQ(m.ram(death_done), 0);
        EXPECT_EQ(m.ram(sequence_flag), 0);
        EXPECT_EQ(m.ram(zp_71), 0);
        EXPECT_EQ(m.ram(lives), c.lives_after);
        std::vector<Call> r = calls_to(c.reached);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].r6, 0x18);
        if (c.reached == 0x9003) {
            EXPECT_EQ(r[0].r7, 0x13);
        }
    }
}

TEST(StageFlow, EndOfPassTestsTakeTheFrontEndFirstThenTheDeathThenTheExit) {
    struct Case {
        uint8_t z59, death, reason;
        uint16_t reached;
        int r6, r7;
    };
    const Case cases[] = {
        {1, 1, 0x80, 0x9000, 0x18, 0x10},
        {0, 1, 0x80, 0x9006, 0x18, -1},
        {0, 0, 0x80, 0xB000, 0x0B, 0x0E},
    };
    for (const Case& c : cases) {
        Machine m(flow_cart());
        Machine::set_frame_callback(frame_step);
        StandIns stand_ins;
        reset_logs(300);
        kernel_ready();
        g_ram[lives] = 3;
        g_ram[progress_flags] = 0x12;
        g_ram[zp_59] = c.z59;
        g_ram[death_done] = c.death;
        g_ram[stage_exit_reason] = c.reason;
        run_task_at(m, func_CB4C);
        ASSERT_FALSE(g_runaway);
        std::vector<Call> r = calls_to(c.reached);
        ASSERT_EQ(r.size(), 1u) << std::hex << c.reached;
        EXPECT_EQ(r[0].r6, c.r6);
        if (c.r7 >= 0) {
            EXPECT_EQ(r[0].r7, c.r7);
        }
        EXPECT_EQ(g_calls.front().addr, c.reached);  // nothing else ran before it
    }
}

TEST(StageFlow, AfterStageExitChoosesTheSceneByReasonAndFortressProgress) {
    struct Case {
        uint8_t reason, fortress;
        uint16_t scene;
        int r6;
        uint8_t mode;
    };
    const Case cases[] = {
        {0x80, 2, 0xB000, 0x0B, 0x00},  // teleport after a boss
        {0x00, 2, 0xB000, 0x0B, 0x00},  // accepted password
        {0xFF, 2, 0xB003, 0x0B, 0x00},  // fortress map
        {0xFF, 6, 0xC000, 0x0C, 0x11},  // final scenes
    };
    for (const Case& c : cases) {
        Machine m(flow_cart());
        Machine::set_frame_callback(frame_step);
        StandIns stand_ins;
        reset_logs(300);
        kernel_ready();
        g_ram[fortress_progress] = c.fortress;
        g_ram[stage_exit_reason] = c.reason;
        g_ram[meter_slots + 1] = 0x80;
        g_ram[camera_screen] = 4;
        g_ram[screen_mode] = 2;
        g_ram[furthest_screen] = 9;
        g_ram[spawn_done_bits + 3] = 0x10;
        // The scene stand-in stops the run at the first frame wait of the set-up that
        // follows it, so the jump back to $C8FF is visible too.
        g_mode_at_scene = 0xEE;
        run_task_at(m, func_CBCE, c.reason);
        ASSERT_FALSE(g_runaway);
        std::vector<Call> r = calls_to(c.scene);
        ASSERT_EQ(r.size(), 1u) << std::hex << int(c.reason);
        EXPECT_EQ(r[0].r6, c.r6);
        EXPECT_EQ(r[0].r7, 0x0E);
        EXPECT_EQ(g_mode_at_scene, c.mode);
        EXPECT_EQ(m.ram(stage_exit_reason), 0);
        EXPECT_EQ(m.ram(meter_slots + 1), 0);
        EXPECT_EQ(m.ram(camera_screen), 0);
        // Then the full set-up from $C8FF: placements all available again.
        EXPECT_EQ(m.ram(spawn_done_bits + 3), 0);
        EXPECT_EQ(m.ram(frame_busy), 0);
    }
}

// ---- restart from a checkpoint --------------------------------------------------------------

TEST(StageFlow, RestartGoesToTheLastCheckpointReachedOrToTheSetUp) {
    // Stage 5: restart points at screens 3, 6 and 9 in rooms 1, 2 and 3.
    CartridgeBuilder cart = flow_cart();
    cart.put(5, checkpoint_screens, {0x03, 0x06, 0x09, 0xFF});
    cart.put(5, checkpoint_rooms, {0x01, 0x02, 0x03});
    cart.put(5, checkpoint_spawn_index, {0x10, 0x20, 0x30});
    cart.put(5, room_table, {0x00, 0x25, 0x86, 0xE3});
    struct Case {
        uint8_t furthest;
        uint8_t screen, room, spawn, flags, nt_hi, last;
        int mirroring;
    };
    const Case cases[] = {
        {0x02, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x00, kMirrorHorizontal},  // none reached: the set-up
        {0x03, 0x03, 0x01, 0x10, 0x20, 0x2A, 0x05, kMirrorHorizontal},  // exactly the first
        {0x05, 0x03, 0x01, 0x10, 0x20, 0x2A, 0x05, kMirrorHorizontal},  // between the first two
        {0x06, 0x06, 0x02, 0x20, 0x80, 0x26, 0x06, kMirrorVertical},  // vertical room
        {0x0A, 0x09, 0x03, 0x30, 0x20, 0x2A, 0x03, kMirrorHorizontal},  // horizontal bit wins
    };
    for (const Case& c : cases) {
        Machine m(cart);
        Machine::set_frame_callback(frame_step);
        StandIns stand_ins;
        reset_logs(400);
        kernel_ready();
        g_engine_runs = 0;
        g_stop_at_engine = 1;
        g_ram[stage] = 5;
        g_ram[lives] = 3;
        g_ram[death_done] = 1;
        g_ram[furthest_screen] = c.furthest;
        g_ram[spawn_done_bits + 7] = 0x44;
        g_ram[weapon] = 3;
        g_ram[weapon_energy] = 0x81;
        run_task_at(m, func_CB4C);
        ASSERT_FALSE(g_runaway);
        SCOPED_TRACE("furthest " + std::to_string(c.furthest));
        ASSERT_EQ(calls_to(0x8000).size(), 1u);  // back in the loop after the start display
        EXPECT_EQ(m.ram(camera_screen), c.screen);
        EXPECT_EQ(m.ram(obj_x_screen), c.screen);
        EXPECT_EQ(m.ram(room_index), c.room);
        EXPECT_EQ(m.ram(spawn_index_right), c.spawn);
        EXPECT_EQ(m.ram(spawn_index_left), c.spawn);
        EXPECT_EQ(m.ram(room_flags), c.flags);
        EXPECT_EQ(m.ram(menu_nt_hi), c.nt_hi);
        EXPECT_EQ(m.ram(room_last_offset), c.last);
        EXPECT_EQ(mapper_get_mirroring(), c.mirroring);
        EXPECT_EQ(m.ram(stream_screen), c.screen + 1);  // 33 columns from the screen before
        EXPECT_EQ(m.ram(lives), 2);
        EXPECT_EQ(m.ram(weapon), 0);
        EXPECT_EQ(m.ram(weapon_energy), 0x9C);
        EXPECT_EQ(m.ram(obj_x), 0x80);
        // Progress through the stage is kept either way.
        EXPECT_EQ(m.ram(spawn_done_bits + 7), 0x44);
        EXPECT_EQ(m.ram(furthest_screen), c.furthest == 2 ? 0 : c.furthest);
        EXPECT_EQ(g_column_frames.size(), 33u);
    }
}

// The set-up and the restart derive room 0's scrolling flags and mirroring by different
// rules: the set-up keeps bits 7-5 and follows the link bits, the restart takes bit 5 alone
// when it is set. A room 0 that both scrolls and has link bits thus starts vertical and
// restarts horizontal.
TEST(StageFlow, SetUpAndRestartDeriveRoomZeroMirroringByDifferentRules) {
    CartridgeBuilder cart = flow_cart();
    cart.put(5, room_table, {0xE3});
    cart.put(5, checkpoint_screens, {0x00, 0xFF});
    cart.put(5, checkpoint_rooms, {0x00});
    cart.put(5, checkpoint_spawn_index, {0x00});
    struct Case {
        const char* what;
        bool restart;
        uint8_t flags, nt_hi;
        int mirroring;
    };
    const Case cases[] = {
        {"set-up", false, 0xE0, 0x26, kMirrorVertical},
        {"restart", true, 0x20, 0x2A, kMirrorHorizontal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m(cart);
        Machine::set_frame_callback(frame_step);
        StandIns stand_ins;
        reset_logs(400);
        kernel_ready();
        g_engine_runs = 0;
        g_stop_at_engine = 1;
        g_ram[stage] = 5;
        g_ram[lives] = 3;
        if (c.restart) {
            g_ram[death_done] = 1;
            g_ram[furthest_screen] = 0;
            run_task_at(m, func_CB4C);
        } else {
            run_task_at(m, func_C909);
        }
        ASSERT_FALSE(g_runaway);
        EXPECT_EQ(m.ram(room_index), 0);
        EXPECT_EQ(m.ram(room_flags), c.flags);
        EXPECT_EQ(m.ram(menu_nt_hi), c.nt_hi);
        EXPECT_EQ(mapper_get_mirroring(), c.mirroring);
        EXPECT_EQ(m.ram(room_last_offset), 3);
    }
}

// ---- thousands of lives -------------------------------------------------------------------
// Every pass the object engine kills the player. Most lives are restarted by the front
// end's stage start (its stand-in jumps straight back into the loop); every 40th goes
// through the checkpoint restart and the start display; each game over runs the title and
// the whole stage set-up. The stage start is always reached by a jump from the loop, so
// its host stack depth and the 6502 stack pointer there must be the same every time.
int g_deaths = 0;
int g_target_deaths = 0;
int g_stage_starts = 0;
uintptr_t g_depth_min = 0, g_depth_max = 0;
uint8_t g_s_min = 0xFF, g_s_max = 0;

void killing_engine() {
    if (!engine_bank()) return rts();
    g_deaths += 1;
    g_ram[death_done] = 1;
    g_ram[progress_flags] = g_deaths % 40 == 0 ? 0x00 : 0x12;
    if (g_deaths >= g_target_deaths) stop_now();
    return rts();
}
void stage_start_back_to_loop() {
    volatile char here = 0;
    uintptr_t d = reinterpret_cast<uintptr_t>(&here);
    if (!g_depth_min || d < g_depth_min) g_depth_min = d;
    if (d > g_depth_max) g_depth_max = d;
    if (g_cpu.S < g_s_min) g_s_min = g_cpu.S;
    if (g_cpu.S > g_s_max) g_s_max = g_cpu.S;
    g_stage_starts += 1;
    return jmp(func_CA73);
}
int g_titles = 0;
void title_refills_lives() {
    g_titles += 1;
    g_ram[lives] = 0x99;
    return rts();
}

TEST(StageFlow, ThousandsOfLostLivesKeepTheHostStackFlat) {
    CartridgeBuilder cart = flow_cart();
    cart.put(3, checkpoint_screens, {0x00, 0xFF});
    Machine m(cart);
    Machine::set_frame_callback(frame_step);
    reset_logs(40000);
    kernel_ready();
    ScopedRoutine engine(0x8000, 14, killing_engine, "killing_engine");
    ScopedRoutine start(0x9006, 12, stage_start_back_to_loop, "stage_start");
    ScopedRoutine title(0x9003, 12, title_refills_lives, "title");
    g_deaths = 0;
    g_stage_starts = 0;
    g_titles = 0;
    g_target_deaths = 3000;
    g_depth_min = g_depth_max = 0;
    g_s_min = 0xFF;
    g_s_max = 0;
    g_ram[stage] = 3;
    g_ram[lives] = 0x99;
    g_ram[progress_flags] = 0x12;
    run_task_at(m, func_CA73);
    ASSERT_FALSE(g_runaway) << g_deaths << " deaths in " << g_nmis << " frames";
    EXPECT_EQ(g_deaths, 3000);
    // The last death stops the run before it is counted. Of the 2,999 others, every
    // 100th is a game over (29), every 40th that is none of those a checkpoint restart
    // (74 - 14 = 60), the rest go through the stage start.
    EXPECT_EQ(g_titles, 29);
    EXPECT_EQ(g_stage_starts, 2999 - 29 - 60);
    EXPECT_EQ(g_depth_min, g_depth_max) << "host stack moved by " << (g_depth_max - g_depth_min);
    EXPECT_EQ(g_s_min, 0xBF);
    EXPECT_EQ(g_s_max, 0xBF);
}

}  // namespace
