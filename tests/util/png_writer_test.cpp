/*
 * Checks what stbi_write_png returns and the bytes of the file it leaves behind. The 8-byte PNG
 * signature and the 25-byte IHDR chunk put the IDAT length at offset 33.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "util/png_writer.h"

namespace fs = std::filesystem;

using png_file::be32;

TEST(Png, TinyAndEmptyImages) {
    const uint8_t one[3] = {1, 2, 3};
    fs::path p = fs::path("brivantis_one.png");
    ASSERT_EQ(stbi_write_png(p.c_str(), 1, 1, one, 3), 1);
    std::vector<uint8_t> b = read_bytes(p);
    EXPECT_EQ(be32(b, 33), 2u + 5 + 4 + 4);  // header, one block of 4 bytes, Adler-32
    EXPECT_EQ(b[33 + 8 + 2], 1);             // the only block is the last
    ASSERT_EQ(stbi_write_png(p.c_str(), 4, 0, one, 12), 1);
    b = read_bytes(p);
    // No rows still give a complete stream: 2 header bytes, one empty block of 5 and 4 bytes of
    // Adler-32.
    EXPECT_EQ(be32(b, 33), 11u);
    fs::remove(p);
}

TEST(Png, FailuresAreReported) {
    const uint8_t px[3] = {0, 0, 0};
    EXPECT_EQ(stbi_write_png("/nonexistent-dir/x.png", 1, 1, px, 3), 0);
    EXPECT_FALSE(fs::exists("/nonexistent-dir/x.png"));
}
