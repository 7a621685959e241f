/*
 * Computes the reflected CRC-32 of a byte buffer with one table lookup per byte; the shared
 * 256-entry table is built on the first call with data.
 */
#include "host/crc32.h"

namespace {
uint32_t s_table[256];
bool s_ready = false;

void build_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        s_table[i] = c;
    }
    s_ready = true;
}
}  // namespace

uint32_t crc32_compute(const uint8_t* data, size_t length) {
    // The loop would give the same: 0xFFFFFFFF ^ 0xFFFFFFFF is 0.
    if (length == 0) return 0;
    if (!s_ready) build_table();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) c = s_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
