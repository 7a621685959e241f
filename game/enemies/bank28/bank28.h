// What other folders use of the bank-28 behaviour code by name: ROM tables of 8 KB bank 28
// that behaviours of other banks read too.
#pragma once
#include <cstdint>

// $8F4A-$8F89: 16 entries of signed 8.8 speed pairs: the y speed of entry e at +2e
// (fraction, whole), its x speed at +$20 + 2e. Read by the pattern flyer of this bank and
// by the flier of bank 29 with its own course list.
constexpr uint16_t velocity_pair_table = 0x8F4A;
