// PPU record lists of 8 KB bank 3 for synthetic cartridges: the pointer pair table that the
// front end's list copier reads ($A56D low bytes, $A580 high bytes, lists 0-$12) and the
// lists themselves, placed at their real CPU addresses ($A000 window).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/cartridge.h"

namespace frontend_tables {

constexpr int kRecordListBank = 3;
constexpr uint16_t record_list_lo = 0xA56D;
constexpr uint16_t record_list_hi = 0xA580;
constexpr int kRecordLists = 0x13;

// Points record list n of bank 3 at `addr`.
inline void put_record_list_pointer(CartridgeBuilder& cart, int n, uint16_t addr) {
    cart.put(kRecordListBank, static_cast<uint16_t>(record_list_lo + n), {static_cast<uint8_t>(addr)});
    cart.put(kRecordListBank, static_cast<uint16_t>(record_list_hi + n), {static_cast<uint8_t>(addr >> 8)});
}

// Places a list (records {address high, address low, n, n + 1 data bytes}, then an end byte
// with bit 7 set) at `addr` of bank 3 and points list n at it.
inline void put_record_list(CartridgeBuilder& cart, int n, uint16_t addr, const std::vector<uint8_t>& bytes) {
    cart.put(kRecordListBank, addr, bytes);
    put_record_list_pointer(cart, n, addr);
}

}  // namespace frontend_tables
