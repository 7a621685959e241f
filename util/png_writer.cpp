/*
 * Encodes 8-bit RGB pixels as a PNG without compressing them. Opening by path and opening under a
 * temporary name in a folder both lead to the same encoder, which builds the filtered image and
 * then the whole zlib stream in memory before IDAT goes out. Chunks must follow in order, and a
 * failed write stops the later ones through a short-circuited success flag.
 */
#include "util/png_writer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/crc32.h"
#include "util/safe_file.h"

namespace {
void put_be32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
}  // namespace

int stbi__write_chunk(FILE* f, const char* type, const uint8_t* data, uint32_t length) {
    uint8_t head[8];
    put_be32(head, length);
    std::memcpy(head + 4, type, 4);
    // The CRC covers the type and the data but not the length, so those two are joined in one
    // buffer.
    std::vector<uint8_t> crc_input(4 + length);
    std::memcpy(crc_input.data(), type, 4);
    if (length > 0 && data) std::memcpy(crc_input.data() + 4, data, length);
    uint8_t crc[4];
    put_be32(crc, crc32_compute(crc_input.data(), crc_input.size()));
    bool ok = std::fwrite(head, 1, 8, f) == 8;
    if (length > 0 && data) ok = ok && std::fwrite(data, 1, length, f) == length;
    ok = ok && std::fwrite(crc, 1, 4, f) == 4;
    return ok ? 1 : 0;
}

int stbi_write_png(const char* path, int width, int height, const uint8_t* rgb, int stride) {
    // Tested before fopen, because mode "wb" would already have emptied an existing file.
    if (width < 0 || height < 0) return 0;
    FILE* f = std::fopen(path, "wb");
    if (!f) return 0;
    const int ok = png_write(f, width, height, rgb, stride);
    // fclose stands first so that the file is closed even after a failed write; an error while
    // flushing buffered bytes also gives 0.
    return (std::fclose(f) == 0 && ok) ? 1 : 0;
}

int png_write_in(const char* dir, const char* name, int width, int height, const uint8_t* rgb, int stride,
                 const char* tag) {
    if (width < 0 || height < 0) return 0;
    SafeFile out;
    if (!safe_file_begin(&out, dir, name, tag)) return 0;
    if (!png_write(out.f, width, height, rgb, stride)) {
        safe_file_abort(&out);
        return 0;
    }
    return safe_file_commit(&out);
}

int png_write(FILE* f, int width, int height, const uint8_t* rgb, int stride) {
    if (width < 0 || height < 0) return 0;
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bool ok = std::fwrite(sig, 1, 8, f) == 8;
    uint8_t ihdr[13];
    put_be32(ihdr, static_cast<uint32_t>(width));
    put_be32(ihdr + 4, static_cast<uint32_t>(height));
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    ok = ok && stbi__write_chunk(f, "IHDR", ihdr, 13);

    // Filtered image: filter byte 0 and the row, for every row.
    size_t row = static_cast<size_t>(width) * 3;
    size_t size = static_cast<size_t>(height) * (row + 1);
    std::vector<uint8_t> filtered(size);
    for (int y = 0; y < height; ++y) {
        filtered[y * (row + 1)] = 0;
        // With width 0 the index after the last row's filter byte would lie past the vector, so
        // the copy is skipped.
        if (row) std::memcpy(&filtered[y * (row + 1) + 1], rgb + static_cast<size_t>(y) * stride, row);
    }
    // A stored block holds at most 65535 bytes, so the count rounds up: 70000 bytes give 2 blocks,
    // of 65535 and 4465. With no bytes, one block is still needed to carry the final flag.
    size_t blocks = size == 0 ? 1 : (size + 65534) / 65535;
    std::vector<uint8_t> stream;
    stream.reserve(size + 5 * blocks + 6);
    stream.push_back(0x78);
    stream.push_back(0x01);
    // Adler-32 runs over the filtered bytes, not the block headers; it is appended high byte
    // first, unlike the block lengths.
    uint32_t s1 = 1, s2 = 0;
    for (uint8_t b : filtered) {
        s1 = (s1 + b) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    size_t pos = 0;
    for (size_t b = 0; b < blocks; ++b) {
        size_t len = size - pos < 65535 ? size - pos : 65535;
        stream.push_back(b + 1 == blocks ? 1 : 0);
        // The length and its complement go low byte first: 14 gives 0E 00 F1 FF.
        stream.push_back(static_cast<uint8_t>(len));
        stream.push_back(static_cast<uint8_t>(len >> 8));
        stream.push_back(static_cast<uint8_t>(~len));
        stream.push_back(static_cast<uint8_t>(~len >> 8));
        stream.insert(stream.end(), filtered.begin() + static_cast<long>(pos),
                      filtered.begin() + static_cast<long>(pos + len));
        pos += len;
    }
    stream.push_back(static_cast<uint8_t>(s2 >> 8));
    stream.push_back(static_cast<uint8_t>(s2));
    stream.push_back(static_cast<uint8_t>(s1 >> 8));
    stream.push_back(static_cast<uint8_t>(s1));
    ok = ok && stbi__write_chunk(f, "IDAT", stream.data(), static_cast<uint32_t>(stream.size()));
    ok = ok && stbi__write_chunk(f, "IEND", nullptr, 0);
    return ok ? 1 : 0;
}

int save_png(const char* path, int width, int height, const uint8_t* rgb, int stride) {
    return stbi_write_png(path, width, height, rgb, stride);
}
