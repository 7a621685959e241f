// The front end's shared services of 8 KB bank 24: the record-list copier, the two-item
// cursor, the front-end state clear and the sprite-set trampoline for bank 3.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "runtime/kit.h"
#include "tests/support/frontend_services_tables.h"
#include "tests/support/harness.h"
#include "tests/support/sprite_sets.h"

namespace {

using namespace frontend_tables;

// Calls a routine as a JSR from game code would; S is checked by the tests.
RoutineFn g_callee = nullptr;
// Reaches the routine through one more JSR, so a return address lies on the stack while it runs. A
// false result from jsr means that address was dropped, and the wrapper must then return at once
// instead of going on.
void jsr_callee() {
    ENTER_ROUTINE();
    if (!jsr(0x9C00, g_callee)) return;
}
// Machine::call is handed a routine without arguments, so the target travels in g_callee.
// Registers and RAM have to be set before this call; the tests expect 1 back and S unchanged.
int call_jsr(Machine& m, RoutineFn fn) {
    g_callee = fn;
    return m.call(jsr_callee);
}

// Reads the bank from the mapper itself, while prg_r7 is the copy in RAM. The tests check both,
// because a routine could update one and leave the other stale.
uint8_t reg_r7() {
    MapperState st{};
    mapper_get_state(&st);
    return st.mmc3_regs[7];
}

// ---- record-list copier ($939E) ----------------------------------------------------------

constexpr uint16_t kPageCrossList = 0xA6FC;  // its data runs over into page $A7
constexpr uint8_t kCallerBank = 0x13;        // the caller's bank at $A000, put back afterwards
constexpr uint8_t kCallerMark = 0x5C;        // first byte of that bank

// A record is address high, address low, data count minus one, then the data: 21 08 02 puts three
// bytes at $2108, and 22 C4 00 puts one at $22C4. A byte with bit 7 set where an address would
// start ends the list.
std::vector<uint8_t> two_records() {
    return {0x21, 0x08, 0x02, 0x11, 0x12, 0x13, 0x22, 0xC4, 0x00, 0x14, 0xFF};
}
// Six bytes from $A6FC: 20 40 01 77 fill the page up to $A6FF, then 78 and the end byte fall on
// $A700 and $A701. An index that failed to carry into the high byte would read the wrong data
// here.
std::vector<uint8_t> page_cross_record() { return {0x20, 0x40, 0x01, 0x77, 0x78, 0x80}; }
// Count $1F stands for 32 data bytes, so the whole list takes 3 + 32 + 1 = 36 bytes.
std::vector<uint8_t> long_record() {
    std::vector<uint8_t> l = {0x23, 0xC0, 0x1F};
    for (int i = 0; i < 32; ++i) l.push_back(static_cast<uint8_t>(0x40 + i));
    l.push_back(0xFE);
    return l;
}

// Uses the first and last list numbers and one between, so both ends of the pointer table are
// read.
CartridgeBuilder record_list_cart() {
    CartridgeBuilder cart;
    put_record_list(cart, 0, 0xA600, two_records());
    put_record_list(cart, 7, 0xA640, long_record());
    put_record_list(cart, kRecordLists - 1, kPageCrossList, page_cross_record());
    cart.put(kCallerBank, 0xA000, {kCallerMark});
    return cart;
}

TEST(RecordListCopier, CopiesTheListIntoTheUpdateBufferWithTheNameTableBits) {
    struct Case {
        uint8_t list, nt;
        std::vector<uint8_t> want;  // buffer from $0780, end byte included
        uint16_t addr;
    };
    // With tmp_10 = 4 the address high byte goes from $23 to $27, which is the same place in the
    // next name table. The end byte $FE already has bit 2 set and stays as it is; the data bytes
    // are not touched.
    std::vector<uint8_t> long_nt = long_record();
    long_nt[0] = 0x27;
    long_nt.back() = 0xFE;
    const Case cases[] = {
        {0, 0, two_records(), 0xA600},
        {0, 4, {0x25, 0x08, 0x02, 0x11, 0x12, 0x13, 0x26, 0xC4, 0x00, 0x14, 0xFF}, 0xA600},
        {7, 0, long_record(), 0xA640},
        {7, 4, long_nt, 0xA640},
        {kRecordLists - 1, 0, page_cross_record(), kPageCrossList},
        // The end byte takes the bits too and keeps bit 7.
        {kRecordLists - 1, 4, {0x24, 0x40, 0x01, 0x77, 0x78, 0x84}, kPageCrossList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "list " << int(c.list) << ", tmp_10 " << int(c.nt));
        Machine m(record_list_cart());
        m.map_prg(0x18, kCallerBank);
        // The RAM copies must agree with the banks just mapped, since both are compared with
        // kCallerBank after the call.
        m.set_ram(prg_r6, {0x18, kCallerBank});
        for (int i = 0; i < 0x80; ++i) g_ram[ppu_update_buffer + i] = 0xEE;  // an older list
        g_ram[ppu_update_flag] = 0;
        g_ram[tmp_10] = c.nt;
        g_cpu.S = 0xFD;
        g_cpu.X = c.list;
        g_cpu.Y = 0x5A;
        ASSERT_EQ(call_jsr(m, func_939E_b12), 1);
        EXPECT_EQ(g_cpu.S, 0xFD);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(m.ram(static_cast<uint16_t>(ppu_update_buffer + i)), c.want[i]) << "byte " << i;
        for (size_t i = c.want.size(); i < 0x80; ++i)
            EXPECT_EQ(m.ram(static_cast<uint16_t>(ppu_update_buffer + i)), 0xEE) << "past the end, byte " << i;
        // The flag takes the end byte as stored, name table bits included: $80 with tmp_10 = 4
        // gives $84. Bit 7 keeps it non-zero.
        EXPECT_EQ(m.ram(ppu_update_flag), c.want.back());
        // X and Y as the caller had them, its bank back at $A000.
        EXPECT_EQ(g_cpu.X, c.list);
        EXPECT_EQ(g_cpu.Y, 0x5A);
        EXPECT_EQ(m.ram(prg_r7), kCallerBank);
        EXPECT_EQ(reg_r7(), kCallerBank);
        EXPECT_EQ(nes_read(0xA000), kCallerMark);
        // Scratch: the list pointer, the saved registers, the last count run out.
        EXPECT_EQ(m.ram(tmp_02), static_cast<uint8_t>(c.addr));
        // The pointer still holds the start of the list, even for the one that crosses a page, so
        // the copy advances an index and not the pointer.
        EXPECT_EQ(m.ram(tmp_03), static_cast<uint8_t>(c.addr >> 8));
        EXPECT_EQ(m.ram(tmp_04), 0x5A);
        EXPECT_EQ(m.ram(tmp_05), c.list);
        // The count is used down through zero: 2, 1, 0 copy three bytes and the next step leaves
        // $FF.
        EXPECT_EQ(m.ram(tmp_00), 0xFF);
    }
}

TEST(RecordListCopier, AnEmptyListQueuesOnlyItsEndByte) {
    CartridgeBuilder cart = record_list_cart();
    put_record_list(cart, 3, 0xA6A0, {0x81});
    Machine m(cart);
    m.map_prg(0x18, 0x03);
    m.set_ram(prg_r6, {0x18, 0x03});
    g_ram[ppu_update_buffer + 1] = 0xEE;
    g_ram[tmp_10] = 0x04;
    g_cpu.S = 0xFD;
    g_cpu.X = 3;
    g_cpu.Y = 0;
    ASSERT_EQ(call_jsr(m, func_939E_b12), 1);
    // $81 with the bits of tmp_10 = 4 gives $85, in the buffer and in the flag alike.
    EXPECT_EQ(m.ram(ppu_update_buffer), 0x85);
    EXPECT_EQ(m.ram(ppu_update_buffer + 1), 0xEE);
    EXPECT_EQ(m.ram(ppu_update_flag), 0x85);
    EXPECT_EQ(g_cpu.X, 3);
    EXPECT_EQ(g_cpu.Y, 0);
    EXPECT_EQ(g_cpu.S, 0xFD);
}

// ---- two-item cursor ($93E9, $93FE) ------------------------------------------------------

TEST(TwoItemCursor, PlaceSetsSpriteZeroOnTheUpperItem) {
    Machine m;
    // The filler shows that the four bytes of sprite 0 are written and sprite 1 is left alone.
    for (int i = 0; i < 8; ++i) g_ram[oam_buffer + i] = 0x99;
    g_cpu.S = 0xFD;
    ASSERT_EQ(call_jsr(m, func_93E9_b12), 1);
    // Sprite bytes go in the order Y, tile, attributes, X, so the upper item is at Y $B7 and X
    // $40.
    EXPECT_EQ(m.ram(oam_buffer + 0), 0xB7);
    EXPECT_EQ(m.ram(oam_buffer + 1), 0xED);
    EXPECT_EQ(m.ram(oam_buffer + 2), 0x00);
    EXPECT_EQ(m.ram(oam_buffer + 3), 0x40);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + i)), 0x99);
    EXPECT_EQ(g_cpu.S, 0xFD);
}

TEST(TwoItemCursor, UpAndDownMoveItAndOtherButtonsLeaveIt) {
    struct Case {
        uint8_t pressed, y_before, y_after;
    };
    // The two items are 16 lines apart, $B7 and $C7. Up wins when both directions are down, and a
    // start at $10 shows that Y is set outright, not moved by a step.
    const Case cases[] = {
        {0x00, 0xC7, 0xC7},  // nothing pressed
        {0xF3, 0xC7, 0xC7},  // every button but Up and Down
        {0x08, 0xC7, 0xB7},  // Up
        {0x04, 0xB7, 0xC7},  // Down
        {0x04, 0xC7, 0xC7},
        {0x0C, 0xC7, 0xB7},  // both: the upper item
        {0x8C, 0x10, 0xB7},
        {0x14, 0x10, 0xC7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pressed " << int(c.pressed) << ", y " << int(c.y_before));
        Machine m;
        m.set_ram(oam_buffer, {c.y_before, 0xED, 0x00, 0x40, 0x66});
        g_ram[joy1_pressed] = c.pressed;
        g_cpu.S = 0xFD;
        ASSERT_EQ(call_jsr(m, func_93FE_b12), 1);
        EXPECT_EQ(m.ram(oam_buffer), c.y_after);
        EXPECT_EQ(m.ram(oam_buffer + 1), 0xED);
        EXPECT_EQ(m.ram(oam_buffer + 2), 0x00);
        EXPECT_EQ(m.ram(oam_buffer + 3), 0x40);
        EXPECT_EQ(m.ram(oam_buffer + 4), 0x66);
        // The buttons stay in place, so the caller can still test them after the cursor has moved.
        EXPECT_EQ(m.ram(joy1_pressed), c.pressed);
        EXPECT_EQ(g_cpu.S, 0xFD);
    }
}

// ---- front-end state clear ($9936) -------------------------------------------------------

TEST(FrontEndStateClear, ZeroesTheStateAndSetsVerticalMirroring) {
    Machine m;
    // An odd value at $A000 selects horizontal mirroring on the MMC3, so the vertical setting
    // found later must come from the routine.
    nes_write(0xA000, 0x01);
    ASSERT_EQ(mapper_get_mirroring(), kMirrorHorizontal);
    const uint16_t cleared[] = {zp_59, camera_screen, obj_x_screen, obj_y_screen, meter_slots,
                                meter_slots + 1, meter_slots + 2, scroll_nt, scroll_x,
                                menu_cursor, menu_page, weapon, spawn_index_right,
                                spawn_index_left, screen_draw_done};
    // Neighbours that stay: other slots' screens, the bytes around the zero-page ones.
    const uint16_t kept[] = {obj_x_screen + 1, obj_y_screen + 1, obj_x, zp_59 + 1, meter_slots - 1,
                             screen_draw_done + 1, stage, progress_flags, progress_count, lives};
    // Both fill values are non-zero, so a missed clear and a stray one each show up.
    for (uint16_t a : cleared) g_ram[a] = 0x5D;
    for (uint16_t a : kept) g_ram[a] = 0x3C;
    g_cpu.S = 0xFD;
    g_cpu.A = 0x77;
    ASSERT_EQ(call_jsr(m, func_9936_b12), 1);
    for (uint16_t a : cleared) EXPECT_EQ(m.ram(a), 0) << std::hex << a;
    for (uint16_t a : kept) EXPECT_EQ(m.ram(a), 0x3C) << std::hex << a;
    EXPECT_EQ(mapper_get_mirroring(), kMirrorVertical);
    EXPECT_EQ(g_cpu.A, 0);
    EXPECT_EQ(g_cpu.Z, 1);
    EXPECT_EQ(g_cpu.S, 0xFD);
}

// ---- sprite set for bank 3 ($938B) -------------------------------------------------------

TEST(SpriteSetTrampoline, LoadsFromBankOneAndComesBackWithBankThree) {
    using namespace sprite_set_fixture;
    // Bank 3 is mapped on return even when the caller had bank 5, unlike the record-list copier,
    // which puts the caller's bank back. Code running from another bank at $A000 would lose it.
    for (uint8_t r7_before : {uint8_t{0x03}, uint8_t{0x05}}) {
        SCOPED_TRACE(int(r7_before));
        Machine m(sprite_set_cart());
        m.map_prg(0x18, r7_before);
        m.set_ram(prg_r6, {0x18, r7_before});
        g_cpu.S = 0xFD;
        g_cpu.A = 33;
        ASSERT_EQ(call_jsr(m, func_938B_b12), 1);
        EXPECT_EQ(g_cpu.S, 0xFD);
        EXPECT_EQ(m.ram(chr_bank_shadow + 4), chr_at(0xA242));
        EXPECT_EQ(m.ram(chr_bank_shadow + 5), chr_at(0xA243));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(m.ram(static_cast<uint16_t>(palette_base + 0x18 + i)), colour_at(static_cast<uint16_t>(0xA138 + i)));
        EXPECT_EQ(m.ram(palette_upload_flag), 0xFF);
        EXPECT_EQ(m.ram(prg_r7), 0x03);
        EXPECT_EQ(reg_r7(), 0x03);
        EXPECT_EQ(m.ram(prg_r6), 0x18);
    }
}

}  // namespace
