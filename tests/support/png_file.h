// A big-endian word of a PNG file's bytes (chunk lengths, IHDR fields), read back in tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace png_file {

inline uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

}  // namespace png_file
