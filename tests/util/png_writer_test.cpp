#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "util/png_writer.h"

namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}
fs::path temp_png(const char* name) { return fs::temp_directory_path() / name; }
}  // namespace

TEST(Png, TinyAndEmptyImages) {
    const uint8_t one[3] = {1, 2, 3};
    fs::path p = temp_png("brivantis_one.png");
    ASSERT_EQ(stbi_write_png(p.c_str(), 1, 1, one, 3), 1);
    std::vector<uint8_t> b = read_file(p);
    EXPECT_EQ(be32(b, 33), 2u + 5 + 4 + 4);  // header, one block of 4 bytes, Adler-32
    EXPECT_EQ(b[33 + 8 + 2], 1);             // the only block is the last
    ASSERT_EQ(stbi_write_png(p.c_str(), 4, 0, one, 12), 1);
    b = read_file(p);
    EXPECT_EQ(be32(b, 33), 11u);
    fs::remove(p);
}

TEST(Png, FailuresAreReported) {
    const uint8_t px[3] = {0, 0, 0};
    EXPECT_EQ(stbi_write_png("/nonexistent-dir/x.png", 1, 1, px, 3), 0);
    EXPECT_FALSE(fs::exists("/nonexistent-dir/x.png"));
}
