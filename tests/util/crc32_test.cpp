/*
 * Pins crc32_compute to a known check value, then compares it with crc32_compute_bytewise over the
 * same reproducible bytes, naming the failing length and offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "util/crc32.h"

TEST(Crc32, StandardCheckValue) {
    const char* text = "123456789";
    EXPECT_EQ(crc32_compute(reinterpret_cast<const uint8_t*>(text), 9), 0xCBF43926u);
    EXPECT_EQ(crc32_compute(nullptr, 0), 0u);
}

TEST(Crc32, FastPathMatchesTheTableForEveryLengthShape) {
    std::vector<uint8_t> data(245760 + 7);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    for (size_t len : {1u, 15u, 16u, 63u, 64u, 65u, 79u, 80u, 127u, 128u, 129u, 1000u, 245760u, 245767u})
        for (size_t off : {0u, 3u}) {
            // Skips just 245767 at offset 3, which would read to 245770, past the buffer's 245767
            // bytes; 245760 at 3 still fits.
            if (off + len > data.size()) continue;
            EXPECT_EQ(crc32_compute(data.data() + off, len), crc32_compute_bytewise(data.data() + off, len))
                << len << "+" << off;
        }
}
