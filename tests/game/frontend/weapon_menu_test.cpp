// Weapon menu: the cursor rules with their auto-repeat, the label redraw, and the menu
// called from a stand-in of the stage loop and run frame by frame over the weapon window on
// a task fiber (refill, selection, page switch).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "game/frontend/internal.h"
#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "tests/support/frontend_weapon_menu_tables.h"
#include "tests/support/harness.h"

namespace {

using namespace frontend_weapon_menu;

constexpr uint8_t kA = 0x80, kB = 0x40, kStart = 0x10;
constexpr uint8_t kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;
constexpr uint8_t kEmptySlot = 0x88;
constexpr uint8_t kCursorSound = 0x1B;
constexpr uint8_t kMeterSound = 0x1C;
constexpr uint8_t kIcon = 0x80, kTank = 0xFF;

// The window the menu runs over: every opening step sends an empty record list, the
// tank sprites and the entry pictures are empty lists, the weapon colours and banks are
// plain values.
void put_plain_window(CartridgeBuilder& c) {
    c.put(kMenuBank, 0xA569, std::vector<uint8_t>(12, 0x22));  // meter rows
    c.put(kMenuBank, 0xA575, std::vector<uint8_t>(8, 0x00));   // step offsets
    c.put(kMenuBank, 0xA57D, {0xFF});                          // step records: end mark
    c.put(kMenuBank, 0xA5F0, {0x30, 0x31, 0x32, 0x33, 0x34});  // meter segments
    c.put(kMenuBank, 0xA624, std::vector<uint8_t>(16, 0x16));  // window sprite colours
    c.put(kMenuBank, 0xA634, std::vector<uint8_t>(12, 0x40));  // weapon CHR banks
    c.put(kMenuBank, 0xA641, std::vector<uint8_t>(48, 0x21));  // weapon colours
    std::vector<uint8_t> tank(32, 0);
    for (int s = 0; s < 8; ++s) tank[4 * s] = 0x10;  // y offsets of the tank sprites
    c.put(kMenuBank, 0xA670, tank);
    c.put(kMenuBank, 0xA690, std::vector<uint8_t>(30, 0x00));  // entry pictures at $A700:
    c.put(kMenuBank, 0xA6AE, std::vector<uint8_t>(30, 0xA7));  // an empty list
    c.put(kMenuBank, 0xA700, {0xFF});
}

CartridgeBuilder menu_cart() {
    CartridgeBuilder c;
    put_weapon_menu_tables(c);
    put_plain_window(c);
    return c;
}

// A machine with bank 2 in the $A000 window and the kernel's queues ready.
struct MenuMachine {
    MenuMachine() : m(menu_cart()) {
        m.map_prg(0x18, kMenuBank);
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = kMenuBank;
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = kEmptySlot;
        g_ram[sound_queue_write] = 0;
        g_ram[oam_index] = 4;
        g_ram[menu_split] = 0;
        g_ram[menu_split_line] = 0xE8;
        g_ram[screen_mode] = 0;
        g_ram[hold_repeat_timer] = 0xF0;
        g_cpu.S = 0xF0;
    }
    // Marks the weapons of `owned` (0-11) owned, the others not.
    void own(std::initializer_list<int> owned, uint8_t energy = 0x9C) {
        for (int w = 0; w < 12; ++w) g_ram[weapon_energy + w] = 0x00;
        for (int w : owned) g_ram[weapon_energy + w] = energy;
    }
    Machine m;
};

// Sound requests queued since the last call, in order; the queue is emptied.
std::vector<uint8_t> take_sounds() {
    std::vector<uint8_t> out;
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        uint8_t& slot = g_ram[sound_queue + ((r + i) & 7)];
        if (slot != kEmptySlot) out.push_back(slot);
        slot = kEmptySlot;
    }
    g_ram[sound_queue_write] = 0;
    return out;
}

// One pass of the cursor movement as the loop tail calls it; true when S came back.
bool move_cursor(uint8_t held) {
    g_ram[joy1_held] = held;
    return jsr(0xA023, func_8398_b1);
}

// ---- cursor rules ------------------------------------------------------------------------

struct MoveCase {
    const char* what;
    std::initializer_list<int> owned;
    uint8_t page, from, held, to;
};

TEST(WeaponMenuCursor, RulesOfTheFourDirections) {
    const MoveCase cases[] = {
        // Page 0 with only weapons 0 and 2 owned.
        {"down 0 to 2", {0, 2}, 0, 0, kDown, 2},
        {"down 2 to 0", {0, 2}, 0, 2, kDown, 0},
        {"up 0 stays: 5 unowned, the down search from 5 reaches 0", {0, 2}, 0, 0, kUp, 0},
        {"up 2 to 0", {0, 2}, 0, 2, kUp, 0},
        {"right 0 to the tank entry: 1 unowned, 2 even", {0, 2}, 0, 0, kRight, kTank},
        {"left 2 to the icon", {0, 2}, 0, 2, kLeft, kIcon},
        {"right on the tank entry to 0", {0, 2}, 0, kTank, kRight, 0},
        {"left on the tank entry to 0: 1 unowned", {0, 2}, 0, kTank, kLeft, 0},
        {"left 0 to the icon", {0, 2}, 0, 0, kLeft, kIcon},
        // The icon and the tank entry.
        {"right on the icon", {0, 2}, 0, kIcon, kRight, kIcon},
        {"left on the icon", {0, 2}, 0, kIcon, kLeft, kIcon},
        {"up on the icon", {0, 2}, 0, kIcon, kUp, kIcon},
        {"down on the icon", {0, 2}, 0, kIcon, kDown, kIcon},
        {"up on the tank entry", {0, 2}, 0, kTank, kUp, kTank},
        {"down on the tank entry", {0, 2}, 0, kTank, kDown, kTank},
        // Everything owned: the Down order 0 2 4 1 3 5 and back.
        {"down 4 to 1", {0, 1, 2, 3, 4, 5}, 0, 4, kDown, 1},
        {"down 5 to 0", {0, 1, 2, 3, 4, 5}, 0, 5, kDown, 0},
        {"up 1 to 4", {0, 1, 2, 3, 4, 5}, 0, 1, kUp, 4},
        {"up 0 to 5", {0, 1, 2, 3, 4, 5}, 0, 0, kUp, 5},
        {"up 3 to 1", {0, 1, 2, 3, 4, 5}, 0, 3, kUp, 1},
        {"left 1 to 0", {0, 1, 2, 3, 4, 5}, 0, 1, kLeft, 0},
        {"left 3 to 2", {0, 1, 2, 3, 4, 5}, 0, 3, kLeft, 2},
        {"right 3 to the tank entry", {0, 1, 2, 3, 4, 5}, 0, 3, kRight, kTank},
        {"right 2 to 3", {0, 1, 2, 3, 4, 5}, 0, 2, kRight, 3},
        {"left on the tank entry to 1", {0, 1, 2, 3, 4, 5}, 0, kTank, kLeft, 1},
        // Page 6 (weapons 6-11).
        {"page 6: right ends on an unowned right neighbour", {6}, 6, 0, kRight, 1},
        {"page 6: right from the right column", {6, 7}, 6, 1, kRight, 1},
        {"page 6: down skips unowned entries", {6, 9}, 6, 0, kDown, 3},
        {"page 6: left 0 to the icon", {6}, 6, 0, kLeft, kIcon},
        // No owned entry on the page: Up and Down leave the cursor where it is.
        {"no owned entry: down stays", {0}, 6, 4, kDown, 4},
        {"no owned entry: up stays", {0}, 6, 2, kUp, 2},
        {"no owned entry: up from 0 stays", {0}, 6, 0, kUp, 0},
        {"only the cursor's own entry: down comes round to it", {9}, 6, 3, kDown, 3},
        {"up from 0 tries all six before it finds the last one", {9}, 6, 0, kUp, 3},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        MenuMachine mm;
        mm.own(c.owned);
        g_ram[menu_page] = c.page;
        g_ram[menu_cursor] = c.from;
        uint8_t s = g_cpu.S;
        ASSERT_TRUE(move_cursor(c.held));
        EXPECT_EQ(g_cpu.S, s);
        EXPECT_EQ(g_ram[menu_cursor], c.to);
        // A move is heard once; a refused one not at all.
        std::vector<uint8_t> expected;
        if (c.to != c.from) expected.push_back(kCursorSound);
        EXPECT_EQ(take_sounds(), expected);
    }
}

TEST(WeaponMenuCursor, HeldDirectionMovesFirstThenEverySixteenFrames) {
    MenuMachine mm;
    mm.own({0, 1, 2, 3, 4, 5});
    g_ram[menu_page] = 0;
    g_ram[menu_cursor] = 0;
    ASSERT_TRUE(move_cursor(0));
    EXPECT_EQ(g_ram[hold_repeat_timer], 0xF0);
    std::vector<int> moved_at;
    std::vector<uint8_t> path;
    for (int frame = 0; frame < 40; ++frame) {
        uint8_t before = g_ram[menu_cursor];
        ASSERT_TRUE(move_cursor(kDown));
        if (g_ram[menu_cursor] != before) {
            moved_at.push_back(frame);
            path.push_back(g_ram[menu_cursor]);
        }
    }
    EXPECT_EQ(moved_at, (std::vector<int>{0, 16, 32}));
    EXPECT_EQ(path, (std::vector<uint8_t>{2, 4, 1}));
    EXPECT_EQ(take_sounds(), (std::vector<uint8_t>{kCursorSound, kCursorSound, kCursorSound}));
    // Releasing resets the timer: the next press moves at once.
    ASSERT_TRUE(move_cursor(0));
    EXPECT_EQ(g_ram[hold_repeat_timer], 0xF0);
    ASSERT_TRUE(move_cursor(kDown));
    EXPECT_EQ(g_ram[menu_cursor], 3);
    EXPECT_EQ(take_sounds(), (std::vector<uint8_t>{kCursorSound}));
}

// ---- label redraw --------------------------------------------------------------------------

uint8_t buf(int i) { return g_ram[ppu_update_buffer + i]; }

TEST(WeaponMenuLabels, OwnedWeaponsShowTheirLabelsOverTheTableRows) {
    MenuMachine mm;
    mm.own({0, 8, 11});
    g_ram[menu_page] = 6;
    g_ram[menu_cursor] = 2;
    g_ram[menu_nt_hi] = 0x2B;  // name-table bits $28 are ORed in, $03 are not
    g_ram[frame_counter] = 0x07;  // bit 3 clear: nothing blinks
    g_ram[ppu_update_flag] = 4;
    ASSERT_TRUE(move_cursor(0));
    for (int r = 0; r < 8; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(buf(5 * r), label_record_high(r) | 0x28);
        EXPECT_EQ(buf(5 * r + 1), label_record_low(r));
        EXPECT_EQ(buf(5 * r + 2), 0x01);
        const int w = 6 + r;
        const bool owned = r < 6 && (w == 8 || w == 11);
        EXPECT_EQ(buf(5 * r + 3), owned ? weapon_tile(w, 0) : unowned_tile(r, 0));
        EXPECT_EQ(buf(5 * r + 4), owned ? weapon_tile(w, 1) : unowned_tile(r, 1));
    }
    EXPECT_EQ(buf(40), 0xFF);
    EXPECT_EQ(g_ram[ppu_update_flag], 5);
    EXPECT_TRUE(take_sounds().empty());
}

struct BlinkCase {
    uint8_t cursor;
    std::vector<int> blank;  // buffer offsets that hold the blank tile
};

TEST(WeaponMenuLabels, EntryUnderTheCursorBlinksEightFramesOfSixteen) {
    const BlinkCase cases[] = {
        {0, {3, 4}},
        {5, {28, 29}},
        {kIcon, {33, 34, 38, 39}},
        {kTank, {}},
    };
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cursor));
        for (uint8_t fc : {0x08, 0x17}) {
            MenuMachine mm;
            mm.own({0, 1, 2, 3, 4, 5});
            g_ram[menu_page] = 0;
            g_ram[menu_cursor] = c.cursor;
            g_ram[frame_counter] = fc;
            ASSERT_TRUE(move_cursor(0));
            for (int i = 3; i < 40; ++i) {
                bool data = i % 5 == 3 || i % 5 == 4;
                if (!data) continue;
                bool blank = (fc & 8) && std::find(c.blank.begin(), c.blank.end(), i) != c.blank.end();
                EXPECT_EQ(buf(i) == 0x25, blank) << "offset " << i << " frame " << int(fc);
            }
        }
    }
}

TEST(WeaponMenuLabels, ScreenModeBMovesEveryRecordToTheFirstNameTable) {
    MenuMachine mm;
    mm.own({0});
    g_ram[menu_page] = 0;
    g_ram[menu_cursor] = 0;
    g_ram[menu_nt_hi] = 0x2C;
    g_ram[screen_mode] = 0x0B;
    g_ram[frame_counter] = 0;
    ASSERT_TRUE(move_cursor(0));
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(buf(5 * r), 0x20) << r;
        EXPECT_EQ(buf(5 * r + 1), static_cast<uint8_t>(label_record_low(r) - 0xC0)) << r;
    }
    EXPECT_EQ(buf(40), 0xFF);
}

// ---- the menu over the window, frame by frame ------------------------------------------

// Stand-in for the stage loop's call of the menu entry at $A003.
constexpr uint16_t kStageLoopAddr = 0xFFF0;
bool g_menu_returned;
uint8_t g_s_before_call, g_s_after_call;
void stage_loop_call() {
    ENTER_ROUTINE();
    g_s_before_call = g_cpu.S;
    if (!jsr_addr(kStageLoopAddr, 0xA003)) return;
    g_s_after_call = g_cpu.S;
    g_menu_returned = true;
    return rts();
}

struct Wait {
    uint8_t cursor, page, split_line, split, frame_counter, life, tanks;
    std::vector<uint8_t> sounds;  // requested since the previous wait
};

// Runs the menu on task fiber 0 with this test as the scheduler: at every frame wait the
// state is recorded, then `pads(n)` sets the buttons for the frame after wait n (1-based),
// and the task is resumed as the scheduler would (Y and X pulled, the return popped).
std::vector<Wait> run_menu(const std::function<void(int)>& pads, int limit = 300) {
    ScopedRoutine stand_in(kStageLoopAddr, kFixedBank, stage_loop_call, "stage_loop_call");
    g_menu_returned = false;
    g_cpu.S = 0xBF;
    g_ram[current_channel] = 0;
    std::vector<Wait> waits;
    coroutine_scheduler_setjmp();
    coroutine_start(0, kStageLoopAddr);
    while (coroutine_has_context(0) && static_cast<int>(waits.size()) < limit) {
        waits.push_back(Wait{g_ram[menu_cursor], g_ram[menu_page], g_ram[menu_split_line],
                             g_ram[menu_split], g_ram[frame_counter], g_ram[weapon_energy],
                             g_ram[energy_tanks], take_sounds()});
        g_ram[joy1_pressed] = 0;
        pads(static_cast<int>(waits.size()));
        int yields, resumes, starts;
        uint8_t yield_s, resume_s;
        coroutine_get_debug_counters(&yields, &resumes, &starts, &yield_s, &resume_s);
        g_cpu.Y = g_ram[0x100 + static_cast<uint8_t>(yield_s + 1)];
        g_cpu.X = g_ram[0x100 + static_cast<uint8_t>(yield_s + 2)];
        g_cpu.S = static_cast<uint8_t>(yield_s + 4);
        coroutine_resume(0);
    }
    // A menu still waiting when the test stops: a start at $0000 misses and ends the fiber.
    if (coroutine_has_context(0)) coroutine_start(0, 0x0000);
    return waits;
}

// The window opens in 15 frames; at the 15th wait it is fully open and the next pass of
// the menu sees the buttons set then.
constexpr int kOpenWaits = 15;

// Presses `buttons` for the frame after the window has opened, holding `held` throughout.
std::function<void(int)> press_when_open(uint8_t buttons, uint8_t held = 0) {
    return [buttons, held](int n) {
        g_ram[joy1_held] = held;
        if (n == kOpenWaits) g_ram[joy1_pressed] = buttons;
    };
}

// The menu's start state: page 0 fully owned, weapon 0 in use, ten tanks, and sprite banks
// the closing must give back.
void menu_start_state(MenuMachine& mm) {
    mm.own({0, 1, 2, 3, 4, 5});
    g_ram[menu_page] = 0;
    g_ram[weapon] = 0;
    g_ram[weapon_use_count] = 7;
    g_ram[meter_slots] = 0x55;
    g_ram[energy_tanks] = 0x10;
    g_ram[frame_counter] = 0;
    g_ram[joy1_pressed] = 0;
    g_ram[joy1_held] = 0;
    g_ram[chr_bank_shadow + 2] = 0x61;
    g_ram[chr_bank_shadow + 3] = 0x62;
    g_ram[chr_bank_shadow + 4] = 0x63;
    g_ram[chr_bank_shadow + 5] = 0x64;
    // Background palette 0 dimmed in the buffer, palette 1 too.
    const uint8_t base[8] = {0x0F, 0x11, 0x21, 0x31, 0x0F, 0x16, 0x26, 0x36};
    for (int i = 0; i < 8; ++i) {
        g_ram[palette_base + i] = base[i];
        g_ram[palette_buffer + i] = static_cast<uint8_t>(base[i] & 0x0F);
    }
}

TEST(WeaponMenuRun, RefillFromNinetyFourAddsEightUnitsInTwentyNineFrames) {
    MenuMachine mm;
    menu_start_state(mm);
    g_ram[weapon_energy] = 0x94;
    g_ram[menu_cursor] = kTank;
    // Right is held through the refill: the first loop pass after it moves 0 to 1. Then A
    // selects weapon 1 to end the menu.
    auto waits = run_menu([](int n) {
        g_ram[joy1_held] = n >= kOpenWaits && n < kOpenWaits + 30 ? kRight : 0;
        if (n == kOpenWaits || n == kOpenWaits + 30) g_ram[joy1_pressed] = kA;
    });
    ASSERT_GT(waits.size(), static_cast<size_t>(kOpenWaits + 30));
    for (int k = 1; k <= 29; ++k) {
        const Wait& w = waits[kOpenWaits + k - 1];
        SCOPED_TRACE(k);
        EXPECT_EQ(w.cursor, 0);
        EXPECT_EQ(w.tanks, 0x09);  // BCD: $10 less one tank
        EXPECT_EQ(w.frame_counter, k - 1);  // restarted at the press
        EXPECT_EQ(w.life, 0x94 + (k + 3) / 4);  // one unit every 4 frames
        std::vector<uint8_t> unit;
        if ((k - 1) % 4 == 0) unit.push_back(kMeterSound);
        EXPECT_EQ(w.sounds, unit);
    }
    // Back in the loop after the 29th frame: the held Right moves the cursor at once.
    const Wait& back = waits[kOpenWaits + 29];
    EXPECT_EQ(back.cursor, 1);
    EXPECT_EQ(back.life, 0x9C);
    EXPECT_EQ(back.sounds, (std::vector<uint8_t>{kCursorSound}));
    EXPECT_TRUE(g_menu_returned);
    EXPECT_EQ(g_ram[weapon], 1);
}

TEST(WeaponMenuRun, RefillWithFullLifeUsesATankAndOnlyMovesTheCursor) {
    MenuMachine mm;
    menu_start_state(mm);
    g_ram[weapon_energy] = 0x9C;
    g_ram[menu_cursor] = kTank;
    g_ram[energy_tanks] = 0x03;
    g_ram[weapon] = 2;
    auto waits = run_menu([](int n) {
        if (n == kOpenWaits || n == kOpenWaits + 1) g_ram[joy1_pressed] = kA;  // then on 0: selects
    });
    ASSERT_GT(waits.size(), static_cast<size_t>(kOpenWaits + 1));
    const Wait& w = waits[kOpenWaits];
    EXPECT_EQ(w.tanks, 0x02);
    EXPECT_EQ(w.cursor, 0);
    EXPECT_EQ(w.life, 0x9C);
    EXPECT_TRUE(w.sounds.empty());
    EXPECT_TRUE(g_menu_returned);
    EXPECT_EQ(g_ram[weapon], 0);
}

TEST(WeaponMenuRun, RefillIsIgnoredOnPageSixAndWithoutTanks) {
    struct Case {
        uint8_t page, tanks, counter_at_next_wait;
    };
    // Page 6 leaves frame_counter running; with no tank left it is restarted all the same.
    for (Case c : {Case{6, 0x05, kOpenWaits}, Case{0, 0x00, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.page));
        MenuMachine mm;
        menu_start_state(mm);
        mm.own({0, 1, 2, 3, 4, 5, 6});
        g_ram[weapon_energy] = 0x90;
        g_ram[menu_page] = c.page;
        g_ram[menu_cursor] = kTank;
        g_ram[energy_tanks] = c.tanks;
        auto waits = run_menu(press_when_open(kA), kOpenWaits + 3);
        ASSERT_EQ(waits.size(), static_cast<size_t>(kOpenWaits + 3));
        for (int k = 0; k < 3; ++k) {
            const Wait& w = waits[kOpenWaits + k];
            EXPECT_EQ(w.tanks, c.tanks) << k;
            EXPECT_EQ(w.life, 0x90) << k;
            EXPECT_EQ(w.cursor, kTank) << k;
            EXPECT_EQ(w.frame_counter, c.counter_at_next_wait + k) << k;
            EXPECT_TRUE(w.sounds.empty()) << k;
        }
    }
}

TEST(WeaponMenuRun, SelectingWeaponThreeShowsTheEffectThenClosesOnCursorThree) {
    MenuMachine mm;
    menu_start_state(mm);
    g_ram[menu_cursor] = 3;
    auto waits = run_menu(press_when_open(kA));
    ASSERT_TRUE(g_menu_returned);
    EXPECT_EQ(g_s_after_call, g_s_before_call);  // the closing pulled the four pushed banks
    // 15 opening, 15 effect frames, 30 held frames, 14 closing.
    ASSERT_EQ(waits.size(), static_cast<size_t>(kOpenWaits + 15 + 30 + 14));
    for (int k = 0; k < 15; ++k) {
        const Wait& w = waits[kOpenWaits + k];
        EXPECT_EQ(w.cursor, 7) << k;
        EXPECT_EQ(w.frame_counter, k) << k;
    }
    for (int k = 0; k < 30; ++k) {
        const Wait& w = waits[kOpenWaits + 15 + k];
        EXPECT_EQ(w.cursor, 7) << k;
        EXPECT_EQ(w.frame_counter, 15) << k;  // the held picture: no sub-screen frame runs
        EXPECT_EQ(w.split_line, 0xB0) << k;
    }
    for (int k = 0; k < 14; ++k) EXPECT_EQ(waits[kOpenWaits + 45 + k].split_line, 0xB4 + 4 * k) << k;
    EXPECT_EQ(g_ram[menu_cursor], 3);
    EXPECT_EQ(g_ram[weapon], 3);
    EXPECT_EQ(g_ram[meter_slots], 0x83);
    EXPECT_EQ(g_ram[weapon_use_count], 0);
    EXPECT_EQ(g_ram[menu_split], 0);
    EXPECT_EQ(g_ram[chr_bank_shadow + 2], 0x61);
    EXPECT_EQ(g_ram[chr_bank_shadow + 4], 0x63);
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], 0x64);
    // Background palette 0 was put back to full brightness on entry; palette 1 was not.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_ram[palette_buffer + i], g_ram[palette_base + i]) << i;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(g_ram[palette_buffer + i], g_ram[palette_base + i] & 0x0F) << i;
}

TEST(WeaponMenuRun, SelectionSetsWeaponMeterSlotAndUseCount) {
    struct SelectCase {
        uint8_t weapon_before, page, cursor, use_count_before, button;
        uint8_t weapon_after, meter_slot, use_count_after;
    };
    const SelectCase cases[] = {
        // The weapon in use keeps its count; weapon 0 clears the meter slot.
        {0, 0, 0, 7, kA, 0, 0x00, 7},
        // Another weapon clears the count; Start selects like A; even entries close at once.
        {0, 0, 2, 7, kStart, 2, 0x82, 0},
        {4, 6, 4, 9, kA, 10, 0x8A, 0},
        {10, 6, 4, 9, kStart, 10, 0x8A, 9},
        // Page 6 has no selection effect for odd entries.
        {0, 6, 1, 5, kA, 7, 0x87, 0},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weapon_after));
        MenuMachine mm;
        menu_start_state(mm);
        mm.own({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        g_ram[weapon] = c.weapon_before;
        g_ram[menu_page] = c.page;
        g_ram[menu_cursor] = c.cursor;
        g_ram[weapon_use_count] = c.use_count_before;
        auto waits = run_menu(press_when_open(c.button));
        ASSERT_TRUE(g_menu_returned);
        EXPECT_EQ(waits.size(), static_cast<size_t>(kOpenWaits + 14));
        EXPECT_EQ(g_ram[weapon], c.weapon_after);
        EXPECT_EQ(g_ram[meter_slots], c.meter_slot);
        EXPECT_EQ(g_ram[weapon_use_count], c.use_count_after);
        EXPECT_EQ(g_ram[menu_cursor], c.cursor);
        EXPECT_EQ(g_s_after_call, g_s_before_call);
    }
}

TEST(WeaponMenuRun, BOnPageSixTurnsToPageZeroWithTheCursorOnTheIcon) {
    MenuMachine mm;
    menu_start_state(mm);
    mm.own({0, 6, 7, 8});
    g_ram[menu_page] = 6;
    g_ram[menu_cursor] = 2;
    constexpr int kSwitch = 14 + kOpenWaits;  // lowering, then the other page opens
    // A together with B switches; then A, then Start on the icon switch again.
    auto waits = run_menu(
        [](int n) {
            if (n == kOpenWaits) g_ram[joy1_pressed] = kA | kB;
            if (n == kOpenWaits + kSwitch) g_ram[joy1_pressed] = kA;
            if (n == kOpenWaits + 2 * kSwitch) g_ram[joy1_pressed] = kStart;
        },
        kOpenWaits + 3 * kSwitch);
    ASSERT_EQ(waits.size(), static_cast<size_t>(kOpenWaits + 3 * kSwitch));
    for (int k = 0; k < 14; ++k) EXPECT_EQ(waits[kOpenWaits + k].split_line, 0xB4 + 4 * k) << k;
    EXPECT_EQ(waits[kOpenWaits + 13].page, 6);
    const uint8_t pages[3] = {0, 6, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Wait& reopened = waits[kOpenWaits + (i + 1) * kSwitch - 1];
        EXPECT_EQ(reopened.page, pages[i]);
        EXPECT_EQ(reopened.cursor, kIcon);
        EXPECT_EQ(reopened.split_line, 0xB0);
        EXPECT_EQ(reopened.split, 8);
        // The other page's opening starts with the window closed and its steps undrawn.
        const Wait& closed = waits[kOpenWaits + i * kSwitch + 14];
        EXPECT_EQ(closed.split_line, 0xE8);
        EXPECT_EQ(closed.page, pages[i]);
    }
    EXPECT_FALSE(g_menu_returned);
}

}  // namespace
