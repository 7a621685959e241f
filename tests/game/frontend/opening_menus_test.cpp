// The opening and the main menus run on task fiber 0 with this test as the scheduler: the
// opening's frames and tables, the first menu's keys (Start before directions, Up with Down,
// the item from the cursor's y alone), the slides right and left, the second menu's two
// ways (password entry of bank 3, or screen 4 and a slide) and the arrival on the grid.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/ram.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/frontend_menus_tables.h"
#include "tests/support/frontend_services_tables.h"
#include "tests/support/harness.h"

namespace {

using namespace frontend_menus_tables;

constexpr std::array<uint8_t, 6> kChr = {0x50, 0x52, 0x54, 0x55, 0x56, 0x57};
constexpr uint8_t kCursorTile = 0xEE;
constexpr uint8_t kStartY = 0xB0;  // neither line: the first key moves it visibly
constexpr std::array<uint8_t, 16> kSpritePals = {0x0F, 0x30, 0x16, 0x06, 0x0F, 0x31, 0x17, 0x07,
                                                 0x0F, 0x32, 0x18, 0x08, 0x0F, 0x33, 0x19, 0x09};
constexpr std::array<uint8_t, 16> kGridPals = {0x0F, 0x21, 0x11, 0x01, 0x0F, 0x22, 0x12, 0x02,
                                               0x0F, 0x23, 0x13, 0x03, 0x0F, 0x24, 0x14, 0x04};
constexpr std::array<uint8_t, 16> kMenu2Pals = {0x0F, 0x25, 0x15, 0x05, 0x0F, 0x26, 0x16, 0x06,
                                                0x0F, 0x27, 0x17, 0x07, 0x0F, 0x28, 0x18, 0x08};
constexpr MenuItem kItem0 = {0x21, 0x00, 0x02, 0x08, 0x00};  // slides right to the grid
constexpr MenuItem kItem1 = {0x22, 0x10, 0x03, 0xF8, 0xFF};  // slides left to the second menu

std::array<uint8_t, 32> opening_palettes() {
    std::array<uint8_t, 32> p{};
    for (int i = 0; i < 32; ++i) p[i] = static_cast<uint8_t>(0x01 + i);
    return p;
}

CartridgeBuilder menus_cart(uint8_t y_down, uint8_t y_up) {
    CartridgeBuilder cart;
    put_opening_chr_banks(cart, kChr);
    put_opening_palettes(cart, opening_palettes());
    put_palettes16(cart, 0x9C23, kSpritePals);
    put_palettes16(cart, 0x9C33, kGridPals);
    put_palettes16(cart, 0x9C43, kMenu2Pals);
    put_first_menu_cursor(cart, {kStartY, kCursorTile, 0x00, 0x30}, y_down, y_up);
    put_first_menu_item(cart, 0, kItem0);
    put_first_menu_item(cart, 1, kItem1);
    // Every record list of bank 3 is an empty list (its end byte only).
    cart.put(frontend_tables::kRecordListBank, 0xB000, {0xFF});
    for (int n = 0; n < frontend_tables::kRecordLists; ++n)
        frontend_tables::put_record_list_pointer(cart, n, 0xB000);
    return cart;
}

// ---- the task and its frames -------------------------------------------------------------
bool on_stack(const char* name) {
    for (int i = 0; i < g_trelk_stack_top; ++i)
        if (std::strcmp(g_trelk_stack[i], name) == 0) return true;
    return false;
}
// A wait of the routine itself (not of a service it called): [$9009's or $9155's copy, $FF21].
bool own_wait() {
    return g_trelk_stack_top == 2 && std::strcmp(g_trelk_stack[1], "func_FF21") == 0;
}

struct Wait {
    uint8_t scroll_x, scroll_nt, frame_busy, cursor_y, cursor_tile, cursor_x;
    bool sprites_1_63_hidden;
};

bool sprites_1_63_hidden() {
    for (int i = 4; i < 0x100; i += 4)
        if (g_ram[oam_buffer + i] != 0xF8) return false;
    return true;
}

struct MenuRun {
    std::vector<uint8_t> first_keys, second_keys;  // joy1_pressed for each menu frame
    std::vector<Wait> waits;
    int first_menu_at = -1;  // index of the first wait in the first menu
    int start_at = -1;       // index of the first wait after the first menu
    int second_menu_at = -1;
    bool reached_grid = false, reached_password = false;
    std::array<uint8_t, 0x800> ram_at_end{};

    void run(Machine& m, uint16_t entry) {
        m.map_prg(0x18, 0x03);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = 0x03;
        g_ram[current_channel] = 0;
        g_cpu.S = 0xBF;
        coroutine_scheduler_setjmp();
        coroutine_start(0, entry);
        size_t first = 0, second = 0;
        while (coroutine_has_context(0) && waits.size() < 3000) {
            const int n = static_cast<int>(waits.size());
            waits.push_back(Wait{g_ram[scroll_x], g_ram[scroll_nt], g_ram[frame_busy], g_ram[oam_buffer],
                                 g_ram[oam_buffer + 1], g_ram[oam_buffer + 3], sprites_1_63_hidden()});
            if (on_stack("func_9258_b12")) reached_grid = true;
            if (on_stack("func_A593_b1")) reached_password = true;
            if (reached_grid || reached_password) break;
            uint8_t keys = 0;
            const bool first_menu = own_wait() && g_ram[oam_buffer + 1] == kCursorTile &&
                                    g_ram[chr_bank_shadow + 4] == kChr[4];
            const bool second_menu = own_wait() && g_ram[oam_buffer + 1] == 0xED;
            if (first_menu) {
                if (first_menu_at < 0) first_menu_at = n;
                if (first < first_keys.size()) keys = first_keys[first++];
            } else if (second_menu) {
                if (second_menu_at < 0) second_menu_at = n;
                if (second < second_keys.size()) keys = second_keys[second++];
            } else if (first_menu_at >= 0 && start_at < 0) {
                start_at = n;
            }
            g_ram[joy1_pressed] = keys;
            // As the scheduler resumes a task: its saved S, then PLA/TAY, PLA/TAX and RTS.
            const uint8_t saved_s = g_ram[channel_table + task_b82];
            g_cpu.Y = g_ram[0x100 + static_cast<uint8_t>(saved_s + 1)];
            g_cpu.X = g_ram[0x100 + static_cast<uint8_t>(saved_s + 2)];
            g_cpu.A = g_cpu.X;
            g_cpu.S = static_cast<uint8_t>(saved_s + 4);
            coroutine_resume(0);
        }
        for (int i = 0; i < 0x800; ++i) ram_at_end[i] = g_ram[i];
    }
};

// Frames of the opening before the first menu: fade out 16, one frame, two record lists a
// frame each, fade in 16, 180 frames, fade out 16, one frame, 64 blocks, one frame, fade in 16.
constexpr int kOpeningFrames = 16 + 1 + 1 + 1 + 16 + 180 + 16 + 1 + 64 + 1 + 16;

TEST(OpeningMenus, OpeningTakesItsFramesAndLeavesTheFirstMenuSetUp) {
    Machine m(menus_cart(0x97, 0xA7));
    MenuRun r;
    r.first_keys = {0, 0x04, 0x10};
    r.run(m, 0x9009);
    ASSERT_EQ(r.first_menu_at, kOpeningFrames);
    const Wait& menu = r.waits[static_cast<size_t>(r.first_menu_at)];
    EXPECT_EQ(menu.cursor_y, kStartY);  // the cursor sprite from $9C69
    EXPECT_EQ(menu.cursor_tile, kCursorTile);
    EXPECT_EQ(menu.cursor_x, 0x30);
    EXPECT_EQ(menu.frame_busy, 0);
    // Three frames of the menu, then Start: the sprite banks change.
    EXPECT_EQ(r.start_at, kOpeningFrames + 3);
    const auto& ram = r.ram_at_end;
    for (int i : {0, 2, 3}) EXPECT_EQ(ram[chr_bank_shadow + i], kChr[i]) << i;
    EXPECT_EQ(ram[chr_bank_shadow + 1], 0x7E);  // the grid's bank, set after the slide
    EXPECT_EQ(ram[chr_bank_shadow + 4], 0x36);
    EXPECT_EQ(ram[chr_bank_shadow + 5], 0x34);
    const auto pals = opening_palettes();
    for (int i = 16; i < 32; ++i) EXPECT_EQ(ram[palette_base + i], pals[i]) << i;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ram[palette_buffer + 0x10 + i], kSpritePals[i]) << i;
    EXPECT_EQ(ram[block_index] & 0x3F, 0);  // 64 blocks drawn
}

struct FirstMenuCase {
    const char* what;
    uint8_t y_down, y_up;
    std::vector<uint8_t> keys;
    std::vector<uint8_t> cursor_after;  // cursor y at the wait after each key frame
    int item;
};
void PrintTo(const FirstMenuCase& c, std::ostream* os) { *os << c.what; }

const FirstMenuCase kFirstMenuCases[] = {
    // Up with Down is line 1; Start with a direction confirms the line shown before.
    {"UpDownThenDownThenStartWithUp", 0x97, 0xA7, {0x0C, 0x04, 0x18}, {0xA7, 0x97}, 0},
    {"UpThenStart", 0x97, 0xA7, {0x08, 0x10}, {0xA7}, 1},
    // Only y $97 is item 0: a Down line at another y still counts as item 1.
    {"DownLineElsewhereIsItemOne", 0x90, 0xA7, {0x04, 0x10}, {0x90}, 1},
    {"NoKeyStartOnTheInitialY", 0x97, 0xA7, {0x00, 0x10}, {kStartY}, 1},
};
class FirstMenu : public ::testing::TestWithParam<FirstMenuCase> {};

TEST_P(FirstMenu, CursorAndChosenItem) {
    const FirstMenuCase& c = GetParam();
    Machine m(menus_cart(c.y_down, c.y_up));
    MenuRun r;
    r.first_keys = c.keys;
    r.second_keys = {0x04, 0x10};  // item 1 leads on to the password entry
    r.run(m, 0x9009);
    ASSERT_GE(r.first_menu_at, 0);
    for (size_t i = 0; i < c.cursor_after.size(); ++i)
        EXPECT_EQ(r.waits[static_cast<size_t>(r.first_menu_at) + 1 + i].cursor_y, c.cursor_after[i]) << i;
    EXPECT_EQ(r.start_at, r.first_menu_at + static_cast<int>(c.keys.size()));
    const MenuItem& it = c.item == 0 ? kItem0 : kItem1;
    EXPECT_EQ(r.ram_at_end[tmp_0f], c.item);
    EXPECT_EQ(r.ram_at_end[music_id], it.music);
    EXPECT_EQ(r.reached_grid, c.item == 0);
    EXPECT_EQ(r.reached_password, c.item == 1);
    // The item's background palettes (offset $9C01[item] into $9C03) stay in palette_base.
    const auto pals = opening_palettes();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.ram_at_end[palette_base + i], pals[it.palette_offset + i]) << i;
}
INSTANTIATE_TEST_SUITE_P(Cases, FirstMenu, ::testing::ValuesIn(kFirstMenuCases));

// Index of the first wait whose scroll_x is `first` after `from`.
int slide_start(const MenuRun& r, int from, uint8_t first) {
    for (size_t i = static_cast<size_t>(from); i < r.waits.size(); ++i)
        if (r.waits[i].scroll_x == first) return static_cast<int>(i);
    return -1;
}

TEST(OpeningMenus, RightSlideEndsOnTheOtherTableAndShowsTheGridDrawnBehindIt) {
    Machine m(menus_cart(0x97, 0xA7));
    MenuRun r;
    r.first_keys = {0x04, 0x10};
    r.run(m, 0x9009);
    ASSERT_TRUE(r.reached_grid);
    const int s = slide_start(r, r.start_at, 0x08);
    ASSERT_GE(s, 0);
    for (int k = 0; k < 32; ++k) {
        const Wait& w = r.waits[static_cast<size_t>(s + k)];
        EXPECT_EQ(w.scroll_x, static_cast<uint8_t>(8 * (k + 1))) << k;
        EXPECT_EQ(w.scroll_nt, k == 31 ? 1 : 0) << k;
        EXPECT_EQ(w.frame_busy, 0) << k;
        EXPECT_EQ(w.cursor_y, 0xF8) << k;  // the cursor is hidden for the slide
    }
    const auto& ram = r.ram_at_end;
    EXPECT_EQ(ram[scroll_nt], 0);  // the grid was drawn into $2000 and is shown now
    EXPECT_EQ(ram[irq_scanline], 0x58);
    EXPECT_EQ(ram[screen_mode], 0x07);
    EXPECT_EQ(ram[chr_bank_shadow + 1], 0x7E);
    EXPECT_EQ(ram[tmp_12], 1);
    EXPECT_EQ(ram[tmp_13], 3);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ram[palette_buffer + i], kGridPals[i]) << i;
}

TEST(OpeningMenus, LeftSlideKeepsTheOtherTableAndOpensTheSecondMenu) {
    Machine m(menus_cart(0x97, 0xA7));
    MenuRun r;
    r.first_keys = {0x08, 0x10};
    r.second_keys = {0x04, 0x00, 0x10};  // lower item: password entry
    r.run(m, 0x9009);
    ASSERT_TRUE(r.reached_password);
    const int s = slide_start(r, r.start_at, 0xF8);
    ASSERT_GE(s, 0);
    for (int k = 0; k < 32; ++k) {
        const Wait& w = r.waits[static_cast<size_t>(s + k)];
        EXPECT_EQ(w.scroll_x, static_cast<uint8_t>(0xF8 - 8 * k)) << k;
        EXPECT_EQ(w.scroll_nt, 1) << k;  // the carry of each later step cancels the $FF
    }
    ASSERT_EQ(r.second_menu_at, s + 32);
    EXPECT_EQ(r.waits[static_cast<size_t>(r.second_menu_at) + 1].cursor_y, 0xC7);
    const auto& ram = r.ram_at_end;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ram[palette_buffer + i], kMenu2Pals[i]) << i;
    EXPECT_EQ(ram[prg_r7], 3);
}

TEST(OpeningMenus, UpperSecondMenuItemDrawsScreenFourAndSlidesRightToTheGrid) {
    Machine m(menus_cart(0x97, 0xA7));
    MenuRun r;
    r.first_keys = {0x08, 0x10};
    r.second_keys = {0x04, 0x08, 0x10};  // down, back up, Start on the upper item
    r.run(m, 0x9009);
    ASSERT_TRUE(r.reached_grid);
    ASSERT_GE(r.second_menu_at, 0);
    const auto& ram = r.ram_at_end;
    EXPECT_EQ(ram[music_id], 0x10);
    EXPECT_EQ(ram[chr_bank_shadow], 0x7C);
    EXPECT_TRUE(r.waits[static_cast<size_t>(r.second_menu_at) + 3].sprites_1_63_hidden);
    // Screen 4 is drawn with frame_busy 0; then a slide right at 4 pixels a frame.
    const int s = slide_start(r, r.second_menu_at + 3, 0x04);
    ASSERT_GE(s, 0);
    for (int k = 0; k < 64; ++k) {
        const Wait& w = r.waits[static_cast<size_t>(s + k)];
        EXPECT_EQ(w.scroll_x, static_cast<uint8_t>(4 * (k + 1))) << k;
        EXPECT_EQ(w.scroll_nt, k == 63 ? 0 : 1) << k;
    }
    EXPECT_EQ(ram[tmp_11], 0);
    EXPECT_EQ(ram[scroll_nt], 1);  // the grid drawn into $2400 is shown
    for (int i = 0; i < 16; ++i) EXPECT_EQ(ram[palette_buffer + i], kGridPals[i]) << i;
}

TEST(OpeningMenus, EntryAfterAPasswordHidesSpritesAndSlidesToTheGrid) {
    Machine m(menus_cart(0x97, 0xA7));
    for (int i = 0; i < 0x100; ++i) g_ram[oam_buffer + i] = 0x20;
    MenuRun r;
    r.run(m, 0x9212);
    ASSERT_TRUE(r.reached_grid);
    const auto& ram = r.ram_at_end;
    EXPECT_EQ(ram[music_id], 0x10);
    ASSERT_FALSE(r.waits.empty());
    EXPECT_TRUE(r.waits[0].sprites_1_63_hidden);
    EXPECT_EQ(r.waits[0].cursor_y, 0x20);  // sprite 0 is not hidden here
    EXPECT_EQ(r.waits[0].cursor_tile, 0x20);
    // 17 steps of screen 4, then 64 slide frames from scroll_x 4 on.
    const int s = slide_start(r, 0, 0x04);
    EXPECT_EQ(s, 17);
    for (int k = 0; k < 17; ++k) EXPECT_EQ(r.waits[static_cast<size_t>(k)].frame_busy, 0) << k;
    EXPECT_EQ(ram[scroll_x], 0);
    EXPECT_EQ(ram[scroll_nt], 0);  // slid onto $2400, the grid then drawn into $2000 shown
}

}  // namespace
