// The password entry screen of 8 KB bank 3: its cursor subroutines called directly, and the
// screen run as task 0 under the real scheduler and kernel with pad 1 fed frame by frame.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/support/frontend_password_entry_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace {

using namespace fe_password_entry;

constexpr uint8_t kA = 0x80, kB = 0x40, kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;
constexpr uint8_t kKind0 = 0x24, kKind1 = 0x25, kEnd = 0x26;

// Every record list of bank 3 is a lone end byte, so the check's reject path queues nothing.
void put_empty_record_lists(CartridgeBuilder& cart) {
    std::vector<uint8_t> lo(19, 0x00), hi(19, 0xBF);
    cart.put(kBank, 0xA56D, lo).put(kBank, 0xA580, hi).put(kBank, 0xBF00, {0xFF});
}

CartridgeBuilder entry_cart() {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    put_password_entry_tables(cart);
    put_empty_record_lists(cart);
    return cart;
}

// Expected cursor sprites 1-4 around position p.
void expect_cursor_at(const uint8_t* oam_bytes, int p) {
    for (int k = 0; k < 4; ++k) {
        const uint8_t* s = oam_bytes + 4 * (1 + k);
        EXPECT_EQ(s[0], static_cast<uint8_t>(position_y(p) + kDy[k])) << "sprite " << 1 + k << " y, position " << p;
        EXPECT_EQ(s[3], static_cast<uint8_t>(position_x(p) + kDx[k])) << "sprite " << 1 + k << " x, position " << p;
        EXPECT_EQ(s[1], fixed_sprite_byte(4 * k + 1)) << "sprite " << 1 + k << " tile";
        EXPECT_EQ(s[2], fixed_sprite_byte(4 * k + 2)) << "sprite " << 1 + k << " attributes";
    }
}

// ---- the cursor subroutines, called directly --------------------------------------------

void call_draw() {
    ENTER_ROUTINE();
    if (!jsr(0xA5F2, func_A681_b1)) return;
}
void call_move() {
    ENTER_ROUTINE();
    if (!jsr(0xA66D, func_A6AF_b1)) return;
}

TEST(PasswordCursor, DrawsFourSpritesAroundThePosition) {
    // Cells in each corner, a middle cell and the three buttons.
    const std::array<std::array<uint8_t, 2>, 8> cases = {{
        {0, 0}, {5, 0}, {0, 30}, {5, 30}, {3, 12}, {kKind0, 0}, {kKind1, 0}, {kEnd, 0},
    }};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tmp_10 " << int(c[0]) << " tmp_11 " << int(c[1]));
        Machine m(entry_cart());
        m.map_prg(0, 3);
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0xA0 ^ i);
        // Tiles and attributes of the cursor as the entry copies them.
        for (int k = 0; k < 4; ++k) {
            g_ram[oam_buffer + 4 * (1 + k) + 1] = fixed_sprite_byte(4 * k + 1);
            g_ram[oam_buffer + 4 * (1 + k) + 2] = fixed_sprite_byte(4 * k + 2);
        }
        g_ram[tmp_10] = c[0];
        g_ram[tmp_11] = c[1];
        g_cpu.S = 0xFD;
        ASSERT_EQ(m.call(call_draw), 1);
        EXPECT_EQ(g_cpu.S, 0xFD);
        expect_cursor_at(&g_ram[oam_buffer], c[0] + c[1]);
        EXPECT_EQ(g_ram[tmp_00], position_x(c[0] + c[1]));
        EXPECT_EQ(g_ram[tmp_01], position_y(c[0] + c[1]));
        EXPECT_EQ(g_ram[tmp_10], c[0]);
        EXPECT_EQ(g_ram[tmp_11], c[1]);
        // Nothing but the four cursor sprites changes.
        for (int i = 0; i < 256; ++i) {
            if (i >= 4 && i < 20) continue;
            EXPECT_EQ(g_ram[oam_buffer + i], static_cast<uint8_t>(0xA0 ^ i)) << "OAM byte " << i;
        }
    }
}

TEST(PasswordCursor, MovesAndWrapsOnTheGrid) {
    struct Case {
        uint8_t col, row, pressed;
        uint8_t want_col, want_row;
    };
    const Case cases[] = {
        {2, 12, 0x00, 2, 12},
        {2, 12, kRight, 3, 12},
        {5, 12, kRight, 0, 12},          // column 5 + Right: column 0
        {2, 12, kLeft, 1, 12},
        {0, 12, kLeft, 5, 12},           // column 0 + Left: column 5
        {2, 12, kDown, 2, 18},
        {2, 30, kDown, 2, 0},            // row 5 + Down: row 0
        {2, 12, kUp, 2, 6},
        {2, 0, kUp, 2, 30},              // row 0 + Up: row 5
        {5, 30, kDown | kRight, 0, 0},   // a diagonal moves both ways in one call
        {0, 0, kUp | kLeft, 5, 30},
        {2, 12, kLeft | kRight, 3, 12},  // Right before Left
        {2, 12, kUp | kDown, 2, 18},     // Down before Up
        {2, 12, kA | kB, 2, 12},         // buttons do not move it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "col " << int(c.col) << " row " << int(c.row) << " pressed $"
                                        << std::hex << int(c.pressed));
        Machine m(entry_cart());
        m.map_prg(0, 3);
        g_ram[tmp_10] = c.col;
        g_ram[tmp_11] = c.row;
        g_ram[joy1_pressed] = c.pressed;
        g_cpu.X = 0x5A;
        g_cpu.Y = 0xA5;
        g_cpu.S = 0xFD;
        ASSERT_EQ(m.call(call_move), 1);
        EXPECT_EQ(g_cpu.S, 0xFD);
        EXPECT_EQ(g_ram[tmp_10], c.want_col);
        EXPECT_EQ(g_ram[tmp_11], c.want_row);
        EXPECT_EQ(g_ram[joy1_pressed], c.pressed);
    }
}

// ---- the screen as task 0 ------------------------------------------------------------------

// State at one NMI: what the pass before it read and left.
struct Snap {
    uint8_t pressed, col, row, kind, counter, busy;
    bool in_screen;  // the screen's routine on the shadow stack
    std::array<uint8_t, 48> grid;
    std::array<uint8_t, 256> oam;
};

constexpr uint16_t kLauncherAddr = 0xCCE8;
constexpr uint16_t kLaunchSite = 0xCCF0;

std::vector<Snap> g_snaps;
std::vector<uint8_t> g_presses;  // one newly pressed byte per pass, each after a release
int g_frames = 0;
int g_limit = 0;
int g_check_frame = -1;  // first frame the task had left the screen for the check
uint32_t g_misses_seen = 0;

bool missed_at(uint16_t addr) {
    uint32_t fresh = g_miss_count_any - g_misses_seen;
    if (fresh > 16) fresh = 16;
    bool hit = false;
    for (uint32_t i = fresh; i > 0; --i)
        if (g_miss_ring[(g_miss_ring_head + 16 - i) % 16].address == addr) hit = true;
    g_misses_seen = g_miss_count_any;
    return hit;
}

bool on_shadow_stack(const char* name) {
    for (int i = 0; i < g_trelk_stack_top; ++i)
        if (std::strcmp(g_trelk_stack[i], name) == 0) return true;
    return false;
}

void frame_step() {
    Snap s{};
    s.pressed = g_ram[joy1_pressed];
    s.col = g_ram[tmp_10];
    s.row = g_ram[tmp_11];
    s.kind = g_ram[tmp_13];
    s.counter = g_ram[frame_counter];
    s.busy = g_ram[frame_busy];
    s.in_screen = on_shadow_stack("func_A593_b1");
    std::memcpy(s.grid.data(), &g_ram[password_grid], 48);
    std::memcpy(s.oam.data(), &g_ram[oam_buffer], 256);
    g_snaps.push_back(s);
    // Gone from the screen into the check: a miss at $A765 while the check is not
    // translated, else the check's name on the stack or its first writes.
    const bool in_check = missed_at(0xA765) || on_shadow_stack("func_A765_b1") ||
                          (g_ram[progress_flags] == 0 && g_ram[progress_count] == 0);
    if (g_check_frame < 0 && !s.in_screen && in_check) {
        g_check_frame = g_frames;
        scheduler_request_stop();
    }
    frame_run_nmi();
    g_frames += 1;
    // Presses on even frames, releases between them, so each is newly pressed once.
    std::size_t k = static_cast<std::size_t>(g_frames / 2);
    g_controller1_buttons = g_frames % 2 == 0 && k >= 1 && k <= g_presses.size() ? g_presses[k - 1] : 0;
    if (g_frames >= g_limit) scheduler_request_stop();
}

// Task 0: the front end's banks (bank 24 at $8000, bank 3 at $A000), then the screen.
void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    nop();
    if (!jsr(kLaunchSite, func_A593_b1)) return;
    scheduler_request_stop();
    for (;;) jsr_task(0xCCF3, func_FF21);
}

struct Screen {
    Screen() : m(entry_cart()) {
        g_snaps.clear();
        g_presses.clear();
        g_frames = 0;
        g_check_frame = -1;
        g_ram[joy1_pressed] = 0;
        g_ram[progress_flags] = 0x77;  // the check clears both first
        g_ram[progress_count] = 0x77;
        runtime_reset_miss_state();
        g_misses_seen = g_miss_count_any;
        g_controller1_buttons = 0;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        nes_write(0x2000, 0x80);
    }
    // Runs the screen with these presses, one pass each, and a few idle frames after them.
    void run(std::vector<uint8_t> presses, int extra_frames = 4) {
        g_presses = std::move(presses);
        g_limit = 2 * static_cast<int>(g_presses.size()) + extra_frames;
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "password_entry_launcher");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
    }
    // The screen's state after each of its passes that had a press, in order.
    std::vector<Snap> after_presses() const {
        std::vector<Snap> out;
        for (const Snap& s : g_snaps)
            if (s.pressed && s.in_screen) out.push_back(s);
        return out;
    }
    Machine m;
};

TEST(PasswordEntry, EntryClearsTheGridAndPutsTheCursorOnTheKind0Button) {
    Screen sc;
    for (int i = 0; i < 48; ++i) g_ram[password_grid + i] = static_cast<uint8_t>(0xF0 | (i & 1));
    g_ram[password_grid + 48] = 0x5A;  // the byte after the grid
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0x11 + i);
    g_ram[tmp_10] = 3;
    g_ram[tmp_11] = 18;
    g_ram[tmp_13] = 1;
    sc.run({});
    ASSERT_GE(g_snaps.size(), 3u);
    const Snap& s = g_snaps.back();
    ASSERT_TRUE(s.in_screen);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(s.grid[i], 0) << "cell byte " << i;
    EXPECT_EQ(g_ram[password_grid + 48], 0x5A);
    EXPECT_EQ(s.col, kKind0);
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.kind, 1);  // the selected kind is not reset by the entry
    // Sprites 5 and 6 from their pictures; the cursor's tiles too, placed on the button.
    for (int i = 16; i < 24; ++i) EXPECT_EQ(s.oam[4 + i], fixed_sprite_byte(i)) << "sprite byte " << i;
    expect_cursor_at(s.oam.data(), kKind0);
    // Sprite 0, the marks of earlier grids and sprites 43-63 are not touched.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.oam[i], 0x11 + i);
    for (int i = 0x1C; i < 256; ++i) EXPECT_EQ(s.oam[i], static_cast<uint8_t>(0x11 + i)) << "OAM byte " << i;
    EXPECT_EQ(g_check_frame, -1);
}

TEST(PasswordEntry, EachPassIsOneFrameCommittedWithFrameBusyClear) {
    Screen sc;
    g_ram[frame_counter] = 0xFE;
    sc.run({}, 8);
    ASSERT_EQ(g_snaps.size(), 8u);
    // From the first frame the screen waits in, one pass per frame: frame_counter counts
    // on from $FE (after each wait, wrapping), frame_busy is 0 at every NMI so the frame is
    // committed.
    std::size_t first = 0;
    while (first < g_snaps.size() && !g_snaps[first].in_screen) ++first;
    ASSERT_LE(first, 1u);
    for (std::size_t i = first; i < g_snaps.size(); ++i) {
        EXPECT_TRUE(g_snaps[i].in_screen) << "frame " << i;
        EXPECT_EQ(g_snaps[i].busy, 0) << "frame " << i;
        EXPECT_EQ(g_snaps[i].counter, static_cast<uint8_t>(0xFE + (i - first))) << "frame " << i;
    }
}

TEST(PasswordEntry, ButtonRowMovesBetweenTheThreeButtons) {
    Screen sc;
    const std::vector<uint8_t> presses = {kRight, kRight, kLeft, kDown, kLeft, kRight, kUp, kUp, kRight, kDown, kDown, kB};
    const uint8_t want[] = {kKind1, kKind0, kKind1, kEnd, kEnd, kEnd, kKind0, kEnd, kEnd, kKind0, kEnd, kEnd};
    sc.run(presses);
    std::vector<Snap> after = sc.after_presses();
    ASSERT_EQ(after.size(), presses.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "press " << i);
        EXPECT_EQ(after[i].pressed, presses[i]);
        EXPECT_EQ(after[i].col, want[i]);
        EXPECT_EQ(after[i].row, 0);
        expect_cursor_at(after[i].oam.data(), want[i]);
    }
    EXPECT_EQ(g_check_frame, -1);
}

TEST(PasswordEntry, AOnAKindButtonSelectsItAndEntersTheGridAtCell0) {
    struct Case {
        std::vector<uint8_t> presses;
        uint8_t kind, col, row;
    };
    const Case cases[] = {
        {{kA}, 0, 0, 0},
        {{kRight, kA}, 1, 0, 0},
        // A with a direction in the same frame: cell 0, moved at once.
        {{kA | kRight}, 0, 1, 0},
        {{kRight, kA | kDown | kLeft}, 1, 5, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "presses " << c.presses.size() << " last $" << std::hex
                                        << int(c.presses.back()));
        Screen sc;
        sc.run(c.presses);
        std::vector<Snap> after = sc.after_presses();
        ASSERT_EQ(after.size(), c.presses.size());
        const Snap& s = after.back();
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.col, c.col);
        EXPECT_EQ(s.row, c.row);
        expect_cursor_at(s.oam.data(), c.col + c.row);
        for (int i = 0; i < 48; ++i) EXPECT_EQ(s.grid[i], 0) << "cell byte " << i;  // nothing marked yet
        EXPECT_EQ(g_check_frame, -1);
    }
}

TEST(PasswordEntry, AMarksAndErasesCells) {
    Screen sc;
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0x11 + i);
    // Kind 1; mark cell 8 (row 1, column 2); erase it with A; mark it again; then back to the
    // row with B, choose kind 0, and A on the kind-1 mark of cell 8 erases it too.
    const std::vector<uint8_t> presses = {
        kRight, kA,                    // kind 1, cell 0
        kRight, kRight, kDown,         // cell 8
        kA, kA, kA,                    // mark, erase, mark
        kB, kA,                        // kind 0 at cell 0
        kRight, kRight, kDown, kA, kA  // cell 8: erase the kind-1 mark, then mark with kind 0
    };
    sc.run(presses);
    std::vector<Snap> after = sc.after_presses();
    ASSERT_EQ(after.size(), presses.size());
    const int c = 8, sp = 4 * (7 + c);
    auto check_mark = [&](const Snap& s, uint8_t kind) {
        EXPECT_EQ(s.grid[c], 0xF0 | kind);
        EXPECT_EQ(s.oam[sp], position_y(c));
        EXPECT_EQ(s.oam[sp + 1], 0xE4 + kind);
        EXPECT_EQ(s.oam[sp + 2], 0);
        EXPECT_EQ(s.oam[sp + 3], position_x(c));
    };
    auto check_erased = [&](const Snap& s, uint8_t tile) {
        EXPECT_EQ(s.grid[c], 0);
        EXPECT_EQ(s.oam[sp], 0xF8);  // hidden; its other bytes stay
        EXPECT_EQ(s.oam[sp + 1], tile);
        EXPECT_EQ(s.oam[sp + 2], 0);
        EXPECT_EQ(s.oam[sp + 3], position_x(c));
    };
    {
        SCOPED_TRACE("first mark");
        EXPECT_EQ(after[4].col + after[4].row, c);
        check_mark(after[5], 1);
    }
    {
        SCOPED_TRACE("erased");
        check_erased(after[6], 0xE5);
    }
    {
        SCOPED_TRACE("marked again");
        check_mark(after[7], 1);
    }
    EXPECT_EQ(after[8].col, kKind0);
    EXPECT_EQ(after[9].kind, 0);
    {
        SCOPED_TRACE("erased with the other kind selected");
        check_erased(after[13], 0xE5);
    }
    {
        SCOPED_TRACE("marked with kind 0");
        check_mark(after[14], 0);
    }
    // No other cell was marked and no other mark sprite touched.
    for (int i = 0; i < 48; ++i) {
        if (i == c) continue;
        EXPECT_EQ(after.back().grid[i], 0) << "cell byte " << i;
    }
    for (int i = 0x1C; i < 256; ++i) {
        if (i >= sp && i < sp + 4) continue;
        EXPECT_EQ(after.back().oam[i], static_cast<uint8_t>(0x11 + i)) << "OAM byte " << i;
    }
}

TEST(PasswordEntry, GridCursorWrapsAtEveryEdge) {
    Screen sc;
    const std::vector<uint8_t> presses = {kA, kLeft, kRight, kUp, kDown, kDown | kRight, kUp | kLeft};
    const uint8_t want_col[] = {0, 5, 0, 0, 0, 1, 0};
    const uint8_t want_row[] = {0, 0, 0, 30, 0, 6, 0};
    sc.run(presses);
    std::vector<Snap> after = sc.after_presses();
    ASSERT_EQ(after.size(), presses.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "press " << i);
        EXPECT_EQ(after[i].col, want_col[i]);
        EXPECT_EQ(after[i].row, want_row[i]);
        expect_cursor_at(after[i].oam.data(), want_col[i] + want_row[i]);
    }
}

TEST(PasswordEntry, BReturnsToTheKind0ButtonKeepingTheKind) {
    Screen sc;
    // Kind 1, into the grid; B goes to the kind-0 button with kind 1 still selected; B with
    // Right in one frame: the button row runs at once on the same buttons (kind-1 button).
    sc.run({kRight, kA, kDown, kB, kA, kB | kRight});
    std::vector<Snap> after = sc.after_presses();
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[3].col, kKind0);
    EXPECT_EQ(after[3].row, 0);
    EXPECT_EQ(after[3].kind, 1);
    expect_cursor_at(after[3].oam.data(), kKind0);
    EXPECT_EQ(after[4].kind, 0);  // A on the kind-0 button chose kind 0
    EXPECT_EQ(after[5].col, kKind1);
    EXPECT_EQ(after[5].row, 0);
    EXPECT_EQ(after[5].kind, 0);
    expect_cursor_at(after[5].oam.data(), kKind1);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(after[5].grid[i], 0);  // B marks nothing
}

TEST(PasswordEntry, AOnTheEndButtonHandsTheGridToTheCheck) {
    Screen sc;
    sc.run({kDown, kA}, 40);
    ASSERT_GE(g_check_frame, 1) << "the check at $A765 was never reached";
    // The frame before: still the screen, on the end button, after the release of Down.
    const Snap& before = g_snaps[static_cast<std::size_t>(g_check_frame - 1)];
    EXPECT_TRUE(before.in_screen);
    EXPECT_EQ(before.col, kEnd);
    EXPECT_EQ(before.pressed, 0);
    std::vector<Snap> after = sc.after_presses();
    ASSERT_EQ(after.size(), 1u);  // the pass that read A was the check's
    EXPECT_EQ(after[0].pressed, kDown);
}

}  // namespace
