/*
 * Layers the front end's tables over the small stage cartridge, one helper per group of screens,
 * with make() calling them in turn on the same builder. Most values come from constants and small
 * formulas in the header or fixtures, so a test can compute what it expects to see instead of
 * repeating bytes. Puts overwrite, so where two helpers touch the same address the later one wins.
 */
#include "tests/support/frontend_cartridge.h"

#include <vector>

#include "tests/support/frontend_entrance_tables.h"
#include "tests/support/frontend_final_stage_tables.h"
#include "tests/support/frontend_grid_tables.h"
#include "tests/support/frontend_menus_tables.h"
#include "tests/support/frontend_password_check_tables.h"
#include "tests/support/frontend_password_entry_tables.h"
#include "tests/support/frontend_screens_tables.h"
#include "tests/support/frontend_weapon_menu_tables.h"
#include "tests/support/frontend_window_tables.h"
#include "tests/support/player_tables.h"
#include "tests/support/sprite_sets.h"
#include "tests/support/stage_cartridge.h"
#include "tests/support/stage_data.h"

namespace frontend_cartridge {

namespace {

void put_opening(CartridgeBuilder& cart) {
    using namespace frontend_menus_tables;
    put_opening_chr_banks(cart, {0x40, 0x42, 0x44, 0x45, 0x46, 0x47});
    std::array<uint8_t, 32> pal{};
    // The first argument is the table's own address, which a test must pass again to get the same
    // colours.
    for (int i = 0; i < 32; ++i) pal[i] = fe_screens::palette_pattern(0x9C03, i);
    put_opening_palettes(cart, pal);
    // The last two arguments follow the table order, Down before Up.
    put_first_menu_cursor(cart, {kItem0Y, 0xED, 0x00, 0x40}, kCursorYDown, kCursorYUp);
    put_first_menu_item(cart, 0, {0x00, 0x00, 0x00, 0x00, 0x00});
    // The speed $FC is -4 as a signed byte, hence the slide to the left.
    put_first_menu_item(cart, 1, {0x00, 0x10, 0x02, kItem1SlideSpeed, kItem1SlideDir});
}

void put_grid(CartridgeBuilder& cart) {
    grid_tables::Sample().put(cart);
    // Steps by direction bits: 1 right, 2 left, 3 both; 4 down, 8 up, 12 both.
    grid_tables::put_cursor_steps(cart, {0x00, 0x01, 0xFF, 0x00, 0x03, 0x00, 0x00, 0x00, 0xFD, 0x00, 0x00,
                                         0x00, 0x00});
    // Tile and attribute alternate, six pairs per position, 108 bytes in all. Position 8 ends with
    // tile $A5.
    std::vector<uint8_t> portraits;
    for (int p = 0; p < 9; ++p)
        for (int k = 0; k < 6; ++k) portraits.insert(portraits.end(), {portrait_tile(p, k), portrait_attr(p, k)});
    grid_tables::put_portraits(cart, portraits);
    grid_tables::Nine y{}, x{};
    // Positions run row by row, three to a row: position 5 is row 1, column 2, so its frame is at
    // y $68, x $C0. The four corner offsets are shared by all nine frames.
    for (int p = 0; p < 9; ++p) {
        y[p] = grid_frame_y(p);
        x[p] = grid_frame_x(p);
    }
    grid_tables::put_frame_geometry(cart, y, x, kCornerDy, kCornerDx);
    // Nine entries for phase 0, then nine for phase 9. Position 2 holds $83 in the first set, so
    // it is refused there.
    grid_tables::put_stage_choice(cart, kGridStage);
    std::vector<uint8_t> entrance_palettes;
    for (int i = 0; i < 16; ++i) entrance_palettes.push_back(fe_screens::palette_pattern(0x9C53, i));
    grid_tables::put_entrance_palettes(cart, entrance_palettes);
}

void put_entrance(CartridgeBuilder& cart) {
    using namespace frontend_entrance_tables;
    // The script tables lie 18 bytes apart, so 18 columns fill each one exactly; a nineteenth
    // would overwrite the start of the next table. Speed $01 with fraction $80 is 1.5 pixels a
    // frame.
    for (int y = 0; y < 18; ++y)
        put_entrance_script(cart, y, {kEntranceAnim, 0x80, 0x01, 0x00, 0x00, kEntranceStartY, kEntranceStartX, 0x00});
    // Sixteen entries fill $A1C9-$A1D8, right up to the colours at $A1D9.
    for (int s = 0; s < 16; ++s) put_pose_frame(cart, s, kPoseFrame);
    put_entrance_colours(cart, {0x0F, 0x16, 0x27, 0x30, 0x0F, 0x01, 0x11, 0x21});
    for (int s = 0; s < 8; ++s) {
        std::array<uint8_t, 10> row{};
        // Ten distinct tiles per stage, from $90 for stage 0 up to $DF for the last tile of stage
        // 7, so a wrong row or column shows.
        for (int i = 0; i < 10; ++i) row[i] = text_tile(s, i);
        put_text_row(cart, s, row);
    }
    // Animation kEntranceAnim of bank 21: four frames (indexes 0-3) held two frames each,
    // all metasprite 1: one sprite through offset set 7 of bank 25.
    cart.put(21, 0x8000 + kEntranceAnim, {0x00}).put(21, 0x8080 + kEntranceAnim, {0x84});
    // This is where the pointer above leads: low byte $00 at $8005, high byte $84 at $8085.
    cart.put(21, 0x8400, {0x03, 0x01, 0x01, 0x01, 0x01, 0x01});
    // Metasprite 1 is found the same way, through $8101 and $8201, at $8500.
    cart.put(21, 0x8101, {0x00}).put(21, 0x8201, {0x85});
    cart.put(21, 0x8500, {0x00, 0x07, 0x42, 0x01});
    // Offset set 7 points to $A180 in the same bank; its bytes $F8 and $FC are -8 and -4 when
    // signed.
    cart.put(25, 0xBE07, {0x80}).put(25, 0xBF07, {0xA1});
    cart.put(25, 0xA180, {0xF8, 0xFC});
}

void put_passwords(CartridgeBuilder& cart) {
    namespace pc = frontend_password_check_tables;
    fe_password_entry::put_password_entry_tables(cart);
    // The check's cell tables; the cell positions are the entry screen's.
    pc::put_cell_numbers(cart);
    pc::put_pair_bits(cart);
    pc::put_tank_values(cart);
    pc::put_empty_cells(cart);
    pc::put_pair_weapons(cart);
}

void put_screens(CartridgeBuilder& cart) {
    fe_screens::put_menu_palettes(cart);
    fe_screens::put_stage_clear_tables(cart);
    fe_screens::put_all_record_lists(cart);
    std::vector<uint8_t> final_palettes;
    // $9E2A repeats final_stage_palettes, where the bytes are put; keep the two equal.
    for (int i = 0; i < 32; ++i) final_palettes.push_back(fe_screens::palette_pattern(0x9E2A, i));
    frontend_tables::put_final_stage_palettes(cart, final_palettes);
}

void put_weapon_screens(CartridgeBuilder& cart) {
    frontend_window_tables::put_window_tables(cart);
    frontend_weapon_menu::put_label_record_list(cart);
    frontend_weapon_menu::put_label_data_offsets(cart);
}

void put_sprite_sets(CartridgeBuilder& cart) {
    std::vector<uint8_t> colours, chr;
    // Each byte is computed from the address it will occupy, so the loop bounds must match the put
    // below: $A030-$A1FF for colours, $A200-$A2FF for CHR.
    for (uint16_t a = 0xA030; a < 0xA200; ++a) colours.push_back(sprite_set_fixture::colour_at(a));
    for (uint16_t a = 0xA200; a < 0xA300; ++a) chr.push_back(sprite_set_fixture::chr_at(a));
    cart.put(1, 0xA030, colours).put(1, 0xA200, chr);
}

}  // namespace

// Returns a new builder each time, so a test can patch its copy without affecting another.
CartridgeBuilder make() {
    CartridgeBuilder cart = stage_cartridge::small_stage();
    player_tables::put_all(cart);
    // Put after small_stage() so that these sixteen zeros stand. Grid position 8 in phase 0, for
    // example, picks stage 8 and still gets bank 0.
    put_stage_bank_table(cart, std::vector<uint8_t>(16, 0x00));
    // The front end's screen layouts (8 KB bank 19): the default pattern, every screen its own.
    StageDataBuilder().put(cart, 19);
    put_opening(cart);
    put_grid(cart);
    put_entrance(cart);
    put_passwords(cart);
    put_screens(cart);
    put_weapon_screens(cart);
    put_sprite_sets(cart);
    return cart;
}

}  // namespace frontend_cartridge
