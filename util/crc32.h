#pragma once
#include <cstddef>
#include <cstdint>

// Standard CRC-32 (reflected polynomial $EDB88320, as zlib and PNG); 0 for no data.
uint32_t crc32_compute(const uint8_t* data, size_t length);
// The same CRC one byte at a time through the table (the reference the fast path matches).
uint32_t crc32_compute_bytewise(const uint8_t* data, size_t length);
