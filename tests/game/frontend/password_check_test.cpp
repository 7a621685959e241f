// The password check of bank 3 run as task 0 on the real scheduler and kernel: what each
// accepted grid decodes to (phase, cleared-stage bits, weapons, tanks, lives) and where it
// leaves for; every kind of invalid grid rejected with the state it leaves; the reject's
// message, wait and return to the entry screen; the final exit's two dropped stack bytes.
// The display: the cells and sprites it marks for a game state, the mark routine, and the
// display -> check round trip that gives the state back.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/support/frontend_password_check_tables.h"
#include "tests/support/frontend_screens_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace {

using namespace frontend_password_check_tables;

// ---- grids -----------------------------------------------------------------------------
struct Grid {
    std::array<uint8_t, 48> cell{};
    Grid& mark(int c, int kind = 0) {
        cell[static_cast<size_t>(c)] = static_cast<uint8_t>(0xF0 | kind);
        return *this;
    }
    // Pair y holding value v: 1 first cell kind 0, 2 second cell, 3 first cell kind 1.
    Grid& pair(int y, int v) {
        if (v == 1) mark(kFirstCell[static_cast<size_t>(y)], 0);
        if (v == 2) mark(kSecondCell[static_cast<size_t>(y)], 0);
        if (v == 3) mark(kFirstCell[static_cast<size_t>(y)], 1);
        return *this;
    }
    // Pairs 0-3 from the bits of a phase-0 progress_count.
    Grid& count(uint8_t bits) {
        for (int y = 0; y < 4; ++y) pair(y, bits >> (2 * y) & 3);
        return *this;
    }
    Grid& tank(int i) { return mark(kTankCell[static_cast<size_t>(i)]); }
};

// ---- the task rig --------------------------------------------------------------------------
constexpr uint16_t kLauncherAddr = 0xCCE8;
constexpr uint16_t kLaunchSite = 0xCCF0;

// The reject's message: record list 15 writes two tiles at $210C (name table per tmp_10);
// list 0 writes two blanks there.
constexpr uint16_t kMessageAddr = 0x210C;
constexpr uint8_t kMessageTile = 0x5A;

struct Snap {
    uint8_t msg0, msg1;   // the message's two tiles after the NMI, in name table 1
    bool in_entry_screen;
    uint8_t sprite7_y;
};
std::vector<Snap> g_snaps;
std::set<std::string> g_names;           // routines on the shadow stack at some frame
std::vector<std::string> g_stop_names;   // seeing one ends the run
int g_limit = 0;
bool g_returned = false;
uint8_t g_s_launch = 0;  // S before the launcher's JSR
RoutineFn g_entry = nullptr;

struct ExitSeen {
    bool hit = false;
    uint8_t s = 0, a = 0;
    uint8_t reason = 0, fortress = 0;
    std::array<uint8_t, 48> grid{};
    std::array<uint8_t, 256> oam{};
};
ExitSeen g_exit;

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

void frame_step() {
    bool stop = false;
    bool entry_screen = false;
    for (int i = 0; i < g_trelk_stack_top; ++i) {
        const std::string name = g_trelk_stack[i];
        g_names.insert(name);
        if (name == "func_A593_b1") entry_screen = true;
        for (const std::string& s : g_stop_names)
            if (name == s) stop = true;
    }
    frame_run_nmi();
    g_snaps.push_back(Snap{vram(kMessageAddr | 0x0400), vram((kMessageAddr + 1) | 0x0400), entry_screen,
                           g_ram[oam_buffer + 28]});
    if (stop || static_cast<int>(g_snaps.size()) >= g_limit) scheduler_request_stop();
}

// Task 0: the stage loop's stack, bank 24 and bank 3 mapped, then the JSR that entered the
// front end; the check is reached from there by jumps, so it finds that return address.
void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    nop();
    g_s_launch = g_cpu.S;
    // A JSR that finds its return address pulled ends the launcher; the jump its callee
    // made then runs at the start of the fiber.
    if (!jsr(kLaunchSite, g_entry)) return;
    g_returned = true;
    scheduler_request_stop();
    for (int i = 0; i < 1000; ++i) jsr_task(0xCCF3, func_FF21);
}

// Stands in for the after-stage transition $CBCE: notes how it was reached and waits.
void after_stage_stand_in() {
    g_exit.hit = true;
    g_exit.s = g_cpu.S;
    g_exit.a = g_cpu.A;
    g_exit.reason = g_ram[stage_exit_reason];
    g_exit.fortress = g_ram[fortress_progress];
    for (int i = 0; i < 48; ++i) g_exit.grid[static_cast<size_t>(i)] = g_ram[password_grid + i];
    for (int i = 0; i < 256; ++i) g_exit.oam[static_cast<size_t>(i)] = g_ram[oam_buffer + i];
    scheduler_request_stop();
    for (int i = 0; i < 1000; ++i) jsr_task(0xCBD0, func_FF21);
}

CartridgeBuilder check_cart() {
    CartridgeBuilder cart;
    cart.vertical_mirroring(true);
    put_fixed_stage_tables(cart);
    put_password_check_tables(cart);
    fe_screens::put_record_list(cart, 15, 0xB100, {0x21, 0x0C, 0x01, kMessageTile, kMessageTile + 1, 0xFF});
    fe_screens::put_record_list(cart, 0, 0xB110, {0x21, 0x0C, 0x01, 0x00, 0x00, 0xFF});
    return cart;
}

constexpr uint8_t kLivesBefore = 0x05;
constexpr uint8_t kTanksBefore = 0x44;
uint8_t energy_before(int w) { return static_cast<uint8_t>(0x10 + w); }

struct Rig {
    Machine m;
    explicit Rig(const CartridgeBuilder& cart = check_cart()) : m(cart) {
        g_snaps.clear();
        g_names.clear();
        g_stop_names.clear();
        g_returned = false;
        g_exit = ExitSeen{};
        runtime_reset_miss_state();
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        g_ram[scroll_nt] = 1;
        g_ram[lives] = kLivesBefore;
        g_ram[energy_tanks] = kTanksBefore;
        g_ram[progress_flags] = 0x77;
        g_ram[progress_count] = 0x66;
        for (int w = 0; w < 12; ++w) g_ram[weapon_energy + w] = energy_before(w);
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0x40 + (i & 0x1F));
        nes_write(0x2000, 0x80);
    }
    void grid(const Grid& g) {
        for (int i = 0; i < 48; ++i) g_ram[password_grid + i] = g.cell[static_cast<size_t>(i)];
    }
    // Runs `entry` from the launcher's JSR until a stop name shows, the launcher gets its
    // return, $CBCE is reached, or `limit` frames have passed.
    void run(RoutineFn entry, int limit, std::vector<std::string> stop) {
        g_entry = entry;
        g_limit = limit;
        g_stop_names = std::move(stop);
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "check_launcher");
        ScopedRoutine cbce(0xCBCE, kFixedBank, after_stage_stand_in, "after_stage_stand_in");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
    }
};

bool missed(uint16_t addr) {
    const int n = g_miss_ring_count < 16 ? g_miss_ring_count : 16;
    for (int i = 0; i < n; ++i)
        if (g_miss_ring[i].address == addr) return true;
    return false;
}
// The screen that follows an accepted password: its name at a frame, or its miss while it
// is not translated.
bool reached_9212() { return g_names.count("func_9212_b12") > 0 || missed(0x9212); }
// The reject's first frame: record list 15 committed.
bool message_shown() {
    for (const Snap& s : g_snaps)
        if (s.msg0 == kMessageTile && s.msg1 == kMessageTile + 1) return true;
    return false;
}

// ---- accepted grids ------------------------------------------------------------------------
enum class Exit { Grid9212, Final };

struct Accept {
    const char* what;
    Grid grid;
    uint8_t flags, count, tanks;
    std::vector<int> owned;  // weapons that become $9C (7 always)
    Exit exit;
};

std::vector<Accept> accept_cases() {
    return {
        {"phase 0: pairs 0, 1, 3, 2 -> $B4, tank cell 3", Grid().count(0xB4).tank(3), 0x00, 0xB4, 3,
         {3, 5, 6, 10}, Exit::Grid9212},
        {"a kind-1 mark in a second cell counts as its high bit; cells 20 and 33 ($F1)",
         Grid().pair(0, 1).pair(2, 2).mark(kSecondCell[3], 1).tank(0), 0x00, 0xA1, 0,
         {1, 6, 10, 11, 9}, Exit::Grid9212},
        {"empty pairs 0-3 with a tank: phase 0, nothing cleared", Grid().tank(7), 0x00, 0x00, 7, {},
         Exit::Grid9212},
        {"pairs 0-3 all set: phase 9 from $3A, cell 23 owns weapon 9", Grid().count(0xFF).tank(9), 0x09,
         0x3A, 9, {1, 2, 3, 4, 5, 6, 8, 10, 9}, Exit::Grid9212},
        {"phase 9: pairs 4 and 5 add $01 and $80", Grid().count(0xFF).pair(4, 1).pair(5, 2).tank(2), 0x09,
         0xBB, 2, {1, 2, 3, 4, 5, 6, 8, 10, 9}, Exit::Grid9212},
        {"phase 9: pairs 4 and 5 add $04 and $C0, one bit short", Grid().count(0xFF).pair(4, 2).pair(5, 3).tank(5),
         0x09, 0xFE, 5, {1, 2, 3, 4, 5, 6, 8, 10, 9}, Exit::Grid9212},
        {"phase 9 completed by pairs 4 and 5: phase $12", Grid().count(0xFF).pair(4, 3).pair(5, 3).tank(1), 0x12,
         0xFF, 1, {1, 2, 3, 4, 5, 6, 8, 10, 9}, Exit::Grid9212},
        {"phase $12 with the final-phase cell: the final phase", Grid().count(0xFF).pair(4, 3).pair(5, 3).mark(24).tank(4),
         0xFF, 0xFF, 4, {1, 2, 3, 4, 5, 6, 8, 10, 9}, Exit::Final},
    };
}

TEST(PasswordCheck, AcceptedGridsDecodeToPhaseBitsWeaponsTanksAndLives) {
    for (const Accept& c : accept_cases()) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.grid(c.grid);
        rig.run(func_A765_b1, 60, {"func_9212_b12"});

        EXPECT_EQ(rig.m.ram(progress_flags), c.flags);
        EXPECT_EQ(rig.m.ram(progress_count), c.count);
        EXPECT_EQ(rig.m.ram(energy_tanks), kTankValue[c.tanks]);
        EXPECT_EQ(rig.m.ram(lives), 2);
        for (int w = 0; w < 12; ++w) {
            bool owned = w == 7;
            for (int o : c.owned) owned = owned || o == w;
            EXPECT_EQ(rig.m.ram(weapon_energy + w), owned ? 0x9C : energy_before(w)) << "weapon " << w;
        }
        EXPECT_FALSE(message_shown());
        if (c.exit == Exit::Grid9212) {
            EXPECT_TRUE(reached_9212());
            EXPECT_FALSE(g_exit.hit);
        } else {
            EXPECT_FALSE(reached_9212());
            ASSERT_TRUE(g_exit.hit);
        }
    }
}

TEST(PasswordCheck, FinalPhaseLeavesByTheFinalExitWithTwoStackBytesDropped) {
    Rig rig;
    Grid g = Grid().count(0xFF).pair(4, 3).pair(5, 3).mark(24).tank(4);
    g.cell[40] = 0xF1;  // past the 36 cells: nothing reads it
    rig.grid(g);
    rig.run(func_A765_b1, 60, {});
    ASSERT_TRUE(g_exit.hit);
    EXPECT_FALSE(g_returned);
    // The launcher's return address is gone: S is where it was before that JSR.
    EXPECT_EQ(g_exit.s, g_s_launch);
    EXPECT_EQ(g_exit.a, 0x00);
    EXPECT_EQ(g_exit.reason, 0x80);
    EXPECT_EQ(g_exit.fortress, 0x00);
    // spawn_done_bits ($0150-$016F) cleared; the grid bytes above them kept.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(g_exit.grid[static_cast<size_t>(i)], 0) << i;
    EXPECT_EQ(g_exit.grid[40], 0xF1);
    // Sprites 1-63 hidden, sprite 0 and the other sprite bytes kept.
    for (int i = 0; i < 64; ++i) {
        const uint8_t y = g_exit.oam[static_cast<size_t>(4 * i)];
        EXPECT_EQ(y, i == 0 ? 0x40 : 0xF8) << "sprite " << i;
        EXPECT_EQ(g_exit.oam[static_cast<size_t>(4 * i + 1)], 0x40 + ((4 * i + 1) & 0x1F)) << "sprite " << i;
    }
}

TEST(PasswordCheck, FinalExitFromTheGameOverScreenDropsTheSameTwoBytes) {
    Rig rig;
    g_ram[progress_flags] = 0x12;
    for (int i = 0; i < 48; ++i) g_ram[password_grid + i] = 0x33;
    rig.run(func_A879_b1, 60, {});
    ASSERT_TRUE(g_exit.hit);
    EXPECT_FALSE(g_returned);
    EXPECT_EQ(g_exit.s, g_s_launch);
    EXPECT_EQ(g_exit.a, 0x00);
    EXPECT_EQ(g_exit.reason, 0x80);
    EXPECT_EQ(g_exit.fortress, 0x00);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(g_exit.grid[static_cast<size_t>(i)], i < 32 ? 0x00 : 0x33) << i;
    // Reached by jump, nothing of the check runs: the game state stays.
    EXPECT_EQ(rig.m.ram(progress_flags), 0x12);
    EXPECT_EQ(rig.m.ram(lives), kLivesBefore);
    EXPECT_EQ(rig.m.ram(energy_tanks), kTanksBefore);
}

// ---- rejected grids ------------------------------------------------------------------------
struct Reject {
    const char* what;
    Grid grid;
    uint8_t flags, count;  // as the check left them
};

std::vector<Reject> reject_cases() {
    std::vector<Reject> r = {
        {"the empty grid: no tank cell", Grid(), 0x00, 0x00},
        {"two tank cells", Grid().count(0x12).tank(1).tank(8), 0x00, 0x12},
        {"a cell that must stay empty", Grid().count(0x12).tank(1).mark(34), 0x00, 0x00},
        {"both cells of pair 1", Grid().pair(0, 1).mark(kFirstCell[1]).mark(kSecondCell[1]).tank(1), 0x00, 0x01},
        {"both cells of pair 2, the first of kind 1", Grid().mark(kFirstCell[2], 1).mark(kSecondCell[2]).tank(1),
         0x00, 0x00},
        {"phase 9, both cells of pair 5", Grid().count(0xFF).mark(kFirstCell[5]).mark(kSecondCell[5]).tank(1), 0x09,
         0x3A},
        {"phase 9 not complete with the final-phase cell", Grid().count(0xFF).pair(4, 3).pair(5, 1).mark(24).tank(1),
         0x09, 0x7F},
    };
    // While pairs 0-3 are not all set, the cells of pairs 4 and 5 and the final-phase cell.
    for (int c : {0, 3, 7, 11, 24}) r.push_back({"phase 0 with a later-phase cell", Grid().count(0x7F).tank(2).mark(c), 0x00, 0x7F});
    return r;
}

TEST(PasswordCheck, InvalidGridsAreRejectedBeforeWeaponsTanksAndLivesChange) {
    for (const Reject& c : reject_cases()) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.grid(c.grid);
        rig.run(func_A765_b1, 3, {"func_9212_b12", "func_A593_b1"});
        EXPECT_TRUE(message_shown());
        EXPECT_FALSE(reached_9212());
        EXPECT_FALSE(g_exit.hit);
        EXPECT_EQ(rig.m.ram(progress_flags), c.flags);
        EXPECT_EQ(rig.m.ram(progress_count), c.count);
        EXPECT_EQ(rig.m.ram(frame_busy), 0);
        EXPECT_EQ(rig.m.ram(lives), kLivesBefore);
        EXPECT_EQ(rig.m.ram(energy_tanks), kTanksBefore);
        for (int w = 0; w < 12; ++w) EXPECT_EQ(rig.m.ram(weapon_energy + w), energy_before(w)) << "weapon " << w;
    }
}

TEST(PasswordCheck, RejectShowsTheMessageFor180FramesThenHidesSpritesAndReturnsToTheEntryScreen) {
    Rig rig;
    rig.grid(Grid().tank(1).tank(2));
    rig.run(func_A765_b1, 400, {"func_A593_b1"});
    int shown = -1, erased = -1, entry = -1;
    for (size_t i = 0; i < g_snaps.size(); ++i) {
        const Snap& s = g_snaps[i];
        if (shown < 0 && s.msg0 == kMessageTile) shown = static_cast<int>(i);
        if (shown >= 0 && erased < 0 && s.msg0 == 0x00 && s.msg1 == 0x00) erased = static_cast<int>(i);
        if (entry < 0 && s.in_entry_screen) entry = static_cast<int>(i);
    }
    ASSERT_EQ(shown, 0);  // queued at once, committed by the first NMI (frame_busy is 0)
    ASSERT_GT(erased, 0);
    EXPECT_EQ(erased - shown, 180);
    // Record list 0 and the hidden sprites go out together; one frame later the entry screen.
    EXPECT_EQ(g_snaps[static_cast<size_t>(erased) - 1].sprite7_y, 0x5C);
    EXPECT_EQ(g_snaps[static_cast<size_t>(erased)].sprite7_y, 0xF8);
    EXPECT_FALSE(g_snaps[static_cast<size_t>(erased)].in_entry_screen);
    EXPECT_EQ(entry, erased + 1);
    EXPECT_FALSE(g_returned);
    EXPECT_FALSE(reached_9212());
}

TEST(PasswordCheck, TheRecordListsFollowTheNameTableOfScrollNt) {
    Rig rig;
    g_ram[scroll_nt] = 0x02;  // bit 0 clear: name table $2000
    rig.grid(Grid());
    rig.run(func_A765_b1, 3, {"func_A593_b1"});
    EXPECT_EQ(vram(kMessageAddr), kMessageTile);
    EXPECT_EQ(vram(kMessageAddr | 0x0400), 0x00);
}

// ---- the display -------------------------------------------------------------------------
// Calls a routine as a JSR would and checks that it returns by RTS.
void call_by_jsr(RoutineFn fn) {
    g_cpu.S = 0xF0;
    ASSERT_TRUE(jsr(0xCCF0, fn));
    EXPECT_EQ(g_cpu.S, 0xF0);
}

struct Shown {
    const char* what;
    uint8_t flags, count, tanks;
    Grid grid;  // the marks expected
};

TEST(PasswordDisplay, MarksTheCellsAndSpritesOfTheGameState) {
    const Shown cases[] = {
        {"phase 0: pairs from progress_count, tank 3", 0x00, 0xB4, 3, Grid().count(0xB4).tank(3)},
        {"phase 0 with nothing cleared and no tank", 0x00, 0x00, 0, Grid().tank(0)},
        {"phase 0: pair 3 of kind 1, the tank cell still of kind 0", 0x00, 0xC1, 4, Grid().count(0xC1).tank(4)},
        {"phase 9: pairs 0-3 all set, pairs 4 and 5 from masks 5 and $C0; BCD $12 tanks show cell 9", 0x09, 0xBB,
         0x12, Grid().count(0xFF).pair(4, 1).pair(5, 2).tank(9)},
        {"phase 9: $3A alone marks nothing of pairs 4 and 5", 0x09, 0x3A, 9, Grid().count(0xFF).tank(9)},
        {"phase 9: masks 4 and $40", 0x09, 0x7E, 8, Grid().count(0xFF).pair(4, 2).pair(5, 1).tank(8)},
        {"phase $12: everything set whatever progress_count", 0x12, 0x3A, 2,
         Grid().count(0xFF).pair(4, 3).pair(5, 3).tank(2)},
        {"final phase: the final-phase cell too; $FF tanks show cell 9", 0xFF, 0x00, 0xFF,
         Grid().count(0xFF).pair(4, 3).pair(5, 3).mark(24).tank(9)},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m(check_cart());
        m.map_prg(0x18, 0x03);
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = 0xAA;
        g_ram[progress_flags] = c.flags;
        g_ram[progress_count] = c.count;
        g_ram[energy_tanks] = c.tanks;
        call_by_jsr(func_A8DD_b1);
        for (int cell = 0; cell < 48; ++cell) {
            const uint8_t want = c.grid.cell[static_cast<size_t>(cell)];
            EXPECT_EQ(m.ram(password_grid + cell), want) << "cell " << cell;
            const uint16_t sprite = static_cast<uint16_t>(oam_buffer + 4 * (7 + cell));
            if (cell >= 36) continue;
            if (want == 0) {
                EXPECT_EQ(m.ram(sprite), 0xAA) << "sprite of cell " << cell;
                continue;
            }
            EXPECT_EQ(m.ram(sprite), position_y(cell)) << "sprite of cell " << cell;
            EXPECT_EQ(m.ram(sprite + 1), 0xE4 + (want & 1)) << "sprite of cell " << cell;
            EXPECT_EQ(m.ram(sprite + 2), 0x00) << "sprite of cell " << cell;
            EXPECT_EQ(m.ram(sprite + 3), position_x(cell)) << "sprite of cell " << cell;
        }
        // The display keeps the game state and sprites 0-6.
        EXPECT_EQ(m.ram(progress_flags), c.flags);
        EXPECT_EQ(m.ram(progress_count), c.count);
        EXPECT_EQ(m.ram(energy_tanks), c.tanks);
        for (int i = 0; i < 28; ++i) EXPECT_EQ(m.ram(oam_buffer + i), 0xAA) << i;
    }
}

TEST(PasswordDisplay, MarkRoutinesWriteCellAndSpriteAndKeepY) {
    Machine m(check_cart());
    m.map_prg(0x18, 0x03);
    // $A988: cell A, kind tmp_13.
    g_ram[tmp_13] = 1;
    g_cpu.A = 17;
    g_cpu.Y = 0x5C;
    call_by_jsr(func_A988_b1);
    EXPECT_EQ(m.ram(password_grid + 17), 0xF1);
    const uint16_t s17 = oam_buffer + 4 * (7 + 17);
    EXPECT_EQ(m.ram(s17), position_y(17));
    EXPECT_EQ(m.ram(s17 + 1), 0xE5);
    EXPECT_EQ(m.ram(s17 + 2), 0x00);
    EXPECT_EQ(m.ram(s17 + 3), position_x(17));
    EXPECT_EQ(g_cpu.Y, 0x5C);
    EXPECT_EQ(m.ram(tmp_00), 0x5C);
    // $A985: cell $A9B1[Y], here the final-phase cell (index 12), kind 0.
    g_ram[tmp_13] = 0;
    g_cpu.Y = 12;
    call_by_jsr(func_A985_b1);
    EXPECT_EQ(m.ram(password_grid + kFinalPhaseCell), 0xF0);
    const uint16_t s24 = oam_buffer + 4 * (7 + kFinalPhaseCell);
    EXPECT_EQ(m.ram(s24), position_y(kFinalPhaseCell));
    EXPECT_EQ(m.ram(s24 + 1), 0xE4);
    EXPECT_EQ(m.ram(s24 + 3), position_x(kFinalPhaseCell));
    EXPECT_EQ(g_cpu.Y, 12);
}

TEST(PasswordCheck, WeaponsAndLivesSubroutineKeepsY) {
    Machine m(check_cart());
    m.map_prg(0x18, 0x03);
    for (int w = 0; w < 12; ++w) g_ram[weapon_energy + w] = energy_before(w);
    // Pair 0 kind 1, pair 1 second cell, cell 20 (pair 2's second cell).
    const Grid g = Grid().pair(0, 3).pair(1, 2).mark(20);
    for (int i = 0; i < 48; ++i) g_ram[password_grid + i] = g.cell[static_cast<size_t>(i)];
    g_cpu.Y = 0x37;
    call_by_jsr(func_A88E_b1);
    EXPECT_EQ(g_cpu.Y, 0x37);
    EXPECT_EQ(m.ram(lives), 2);
    for (int w = 0; w < 12; ++w) {
        const bool owned = w == 1 || w == 2 || w == 4 || w == 6 || w == 7 || w == 11;
        EXPECT_EQ(m.ram(weapon_energy + w), owned ? 0x9C : energy_before(w)) << "weapon " << w;
    }
}

// ---- display -> check ----------------------------------------------------------------------
TEST(PasswordRoundTrip, TheDisplayedGridChecksBackToTheSameState) {
    struct State {
        uint8_t flags, count, tanks;
        uint8_t count_back, tanks_back;  // 9 and more tanks come back as 9
    };
    const State states[] = {
        {0x00, 0x00, 0, 0x00, 0}, {0x00, 0xB4, 3, 0xB4, 3}, {0x00, 0x6D, 0x12, 0x6D, 9}, {0x00, 0xFE, 8, 0xFE, 8},
        {0x09, 0x3A, 1, 0x3A, 1}, {0x09, 0xBB, 5, 0xBB, 5}, {0x09, 0xFE, 9, 0xFE, 9},    {0x09, 0x7F, 6, 0x7F, 6},
        {0x12, 0xFF, 2, 0xFF, 2}, {0xFF, 0xFF, 7, 0xFF, 7},
        // From phase $12 on the grid shows every bit: the count comes back complete.
        {0x12, 0x3A, 4, 0xFF, 4},
    };
    for (const State& st : states) {
        SCOPED_TRACE(testing::Message() << "flags " << int(st.flags) << " count " << int(st.count) << " tanks "
                                        << int(st.tanks));
        Rig rig;
        rig.m.map_prg(0x18, 0x03);
        rig.grid(Grid());
        g_ram[progress_flags] = st.flags;
        g_ram[progress_count] = st.count;
        g_ram[energy_tanks] = st.tanks;
        call_by_jsr(func_A8DD_b1);
        g_ram[progress_flags] = 0x55;
        g_ram[progress_count] = 0x55;
        g_ram[energy_tanks] = 0x55;
        rig.run(func_A765_b1, 60, {"func_9212_b12", "func_A593_b1"});
        EXPECT_FALSE(message_shown());
        EXPECT_EQ(rig.m.ram(progress_flags), st.flags);
        EXPECT_EQ(rig.m.ram(progress_count), st.count_back);
        EXPECT_EQ(rig.m.ram(energy_tanks), st.tanks_back);
        EXPECT_EQ(g_exit.hit, st.flags == 0xFF);
        EXPECT_EQ(reached_9212(), st.flags != 0xFF);
    }
}

}  // namespace
