// Tiles to grey PNGs and back, and the cache file beside each PNG.
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/png_file.h"
#include "tools/chr_codec.h"
#include "util/crc32.h"
#include "util/png_writer.h"

namespace fs = std::filesystem;

namespace {

using png_file::be32;
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return v;
}
// Sets a file's modification time to sec + nsec exactly.
void set_mtime(const std::string& p, time_t sec, long nsec) {
    timespec t[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}
std::vector<uint8_t> load_chr(const std::string& path, int (*fn)(const char*, uint8_t**, int*)) {
    uint8_t* data = nullptr;
    int length = 0;
    if (fn(path.c_str(), &data, &length) != 0) return {};
    std::vector<uint8_t> v(data, data + length);
    std::free(data);
    return v;
}

class ChrCodec : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("chr_codec_" + std::to_string(::getpid()) + "_" +
                                             testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string at(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

struct PngShape {
    int length;
    int width, height;
};

TEST_F(ChrCodec, WrittenPngHasTheChunkAndStoredDeflateStructure) {
    const PngShape shapes[] = {
        {16, 8, 8}, {8 * 16, 64, 8}, {24 * 16, 96, 16}, {17 * 16, 8, 136}, {32 * 16, 128, 16}, {8192, 128, 256},
    };
    for (const PngShape& s : shapes) {
        SCOPED_TRACE(s.length);
        const std::string p = at("w.png");
        const std::vector<uint8_t> chr = noise(static_cast<size_t>(s.length), 7);
        ASSERT_EQ(chr_write_png(p.c_str(), chr.data(), s.length), 0);
        const std::vector<uint8_t> f = read_bytes(p);
        const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        ASSERT_GT(f.size(), 60u);
        EXPECT_TRUE(std::equal(sig, sig + 8, f.begin()));
        // IHDR: 13 bytes, width, height, depth 8, colour type 2, no compression/filter/interlace.
        EXPECT_EQ(be32(f, 8), 13u);
        EXPECT_EQ(std::string(f.begin() + 12, f.begin() + 16), "IHDR");
        EXPECT_EQ(be32(f, 16), static_cast<uint32_t>(s.width));
        EXPECT_EQ(be32(f, 20), static_cast<uint32_t>(s.height));
        EXPECT_EQ(f[24], 8);
        EXPECT_EQ(f[25], 2);
        EXPECT_EQ(f[26] | f[27] | f[28], 0);
        EXPECT_EQ(be32(f, 29), crc32_compute(&f[12], 17));
        // IDAT: zlib header 78 01, stored blocks of at most 65,535 bytes, Adler-32 last.
        const uint32_t idat_len = be32(f, 33);
        EXPECT_EQ(std::string(f.begin() + 37, f.begin() + 41), "IDAT");
        const size_t d = 41;
        EXPECT_EQ(f[d], 0x78);
        EXPECT_EQ(f[d + 1], 0x01);
        const size_t raw = static_cast<size_t>(s.height) * (s.width * 3 + 1);
        size_t pos = d + 2, seen = 0;
        std::vector<uint8_t> filtered;
        for (;;) {
            const uint8_t final_block = f[pos];
            const unsigned len = f[pos + 1] | f[pos + 2] << 8;
            const unsigned nlen = f[pos + 3] | f[pos + 4] << 8;
            EXPECT_EQ(len ^ 0xFFFFu, nlen);
            EXPECT_LE(len, 65535u);
            filtered.insert(filtered.end(), f.begin() + static_cast<long>(pos + 5), f.begin() + static_cast<long>(pos + 5 + len));
            seen += len;
            pos += 5 + len;
            if (final_block == 1) break;
            ASSERT_EQ(final_block, 0);
        }
        EXPECT_EQ(seen, raw);
        uint32_t a = 1, b = 0;
        for (uint8_t byte : filtered) {
            a = (a + byte) % 65521;
            b = (b + a) % 65521;
        }
        EXPECT_EQ(be32(f, pos), b << 16 | a);
        EXPECT_EQ(pos + 4, d + idat_len);
        for (int y = 0; y < s.height; ++y) EXPECT_EQ(filtered[static_cast<size_t>(y) * (s.width * 3 + 1)], 0);
        EXPECT_EQ(be32(f, pos + 4 + 4), 0u);  // IEND, empty
        EXPECT_EQ(std::string(f.begin() + static_cast<long>(pos + 12), f.begin() + static_cast<long>(pos + 16)), "IEND");
        EXPECT_EQ(f.size(), pos + 4 + 4 + 12);
    }
}

TEST_F(ChrCodec, RoundTripThroughStbImageGivesTheSameTiles) {
    const std::string p = at("round.png");
    const std::vector<uint8_t> chr = noise(8192, 99);
    ASSERT_EQ(chr_write_png(p.c_str(), chr.data(), 8192), 0);
    int w = 0, h = 0, n = 0;
    uint8_t* rgb = stbi_load(p.c_str(), &w, &h, &n, 3);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 256);
    // Tile 17 (column 1, row 1), pixel (3, 5): its value in the grey palette.
    const uint8_t* t = &chr[17 * 16];
    const int v = (t[5] >> 4 & 1) | (t[13] >> 4 & 1) << 1;
    const uint8_t grey[4] = {0, 85, 170, 255};
    EXPECT_EQ(rgb[((8 + 5) * 128 + 8 + 3) * 3], grey[v]);
    std::free(rgb);
    EXPECT_EQ(load_chr(p, chr_decode_png), chr);
}

TEST_F(ChrCodec, QuantisationBoundaries) {
    // One 8x8 tile whose first row holds greys 42, 43, 127, 128, 212, 213, pure red and white.
    std::vector<uint8_t> rgb(8 * 8 * 3, 0);
    const uint8_t row[8][3] = {{42, 42, 42}, {43, 43, 43}, {127, 127, 127}, {128, 128, 128},
                               {212, 212, 212}, {213, 213, 213}, {255, 0, 0}, {255, 255, 255}};
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c) rgb[x * 3 + c] = row[x][c];
    const std::string p = at("q.png");
    ASSERT_EQ(stbi_write_png(p.c_str(), 8, 8, rgb.data(), 24), 1);
    const std::vector<uint8_t> chr = load_chr(p, chr_decode_png);
    ASSERT_EQ(chr.size(), 16u);
    const int want[8] = {0, 1, 1, 2, 2, 3, 1, 3};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ((chr[0] >> (7 - x) & 1) | (chr[8] >> (7 - x) & 1) << 1, want[x]) << x;
}

TEST_F(ChrCodec, RefusesBadSizes) {
    std::vector<uint8_t> rgb(12 * 8 * 3, 0);
    const std::string p = at("odd.png");
    ASSERT_EQ(stbi_write_png(p.c_str(), 12, 8, rgb.data(), 36), 1);
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    int length = -5;
    EXPECT_EQ(chr_decode_png(p.c_str(), &data, &length), -1);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(chr_decode_png(at("missing.png").c_str(), &data, &length), -1);
    // More tiles than a pattern memory holds cannot be used.
    std::vector<uint8_t> big(256 * 256 * 3, 0);
    ASSERT_EQ(stbi_write_png(at("big.png").c_str(), 256, 256, big.data(), 768), 1);
    EXPECT_EQ(chr_decode_png(at("big.png").c_str(), &data, &length), -1);
    const std::vector<uint8_t> chr(32, 0);
    for (int bad : {0, 15, 20})
        EXPECT_EQ(chr_write_png(at("bad.png").c_str(), chr.data(), bad), -1) << bad;
    EXPECT_EQ(chr_write_png((dir_ / "no_such_dir" / "x.png").c_str(), chr.data(), 16), -1);
}

TEST_F(ChrCodec, CachePathTakesTheLastDotOfTheWholePath) {
    char out[256];
    chr_cache_path("tiles/asset.png", out, sizeof out);
    EXPECT_STREQ(out, "tiles/asset.chr.bin");
    chr_cache_path("my.dir/asset", out, sizeof out);
    EXPECT_STREQ(out, "my.chr.bin");
    chr_cache_path("plain", out, sizeof out);
    EXPECT_STREQ(out, "plain.chr.bin");
}

TEST_F(ChrCodec, CacheIsTrustedWhenNotOlderAndWholeTilesElseRebuilt) {
    const std::string png = at("c.png");
    const std::string cache = at("c.chr.bin");
    const std::vector<uint8_t> chr = noise(64, 3);
    ASSERT_EQ(chr_write_png(png.c_str(), chr.data(), 64), 0);

    // No cache yet: decoded and cached.
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(cache), chr);

    // A cache with other tiles, as new as the PNG: trusted (its bytes come back).
    const std::vector<uint8_t> marked(32, 0xAB);
    write_bytes(cache, marked);
    set_mtime(png, 1700000000, 500);
    set_mtime(cache, 1700000000, 500);
    EXPECT_EQ(load_chr(png, chr_load_cached), marked);

    // The PNG touched a nanosecond after the cache: decoded again, cache rewritten.
    set_mtime(png, 1700000000, 501);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(cache), chr);

    // A cache of 20 bytes (not whole tiles), newer than the PNG: rebuilt.
    write_bytes(cache, std::vector<uint8_t>(20, 1));
    set_mtime(cache, 1800000000, 0);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(cache), chr);

    // An empty cache: rebuilt.
    write_bytes(cache, {});
    set_mtime(cache, 1800000000, 0);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
}

// The cache beside a PNG is the module's own file: a link planted at its name is neither
// read as tiles nor written through, and a cache outside the PNG's folder is never used.
TEST_F(ChrCodec, CacheNeverGoesThroughALinkNorLeavesThePngsFolder) {
    fs::create_directories(dir_ / "ov");
    const std::string png = at("ov/t.png");
    const std::string cache = at("ov/t.chr.bin");
    const std::string victim = at("secret.bin");
    const std::vector<uint8_t> chr = noise(32, 5);
    const std::vector<uint8_t> secret(32, 0x5E);
    ASSERT_EQ(chr_write_png(png.c_str(), chr.data(), 32), 0);
    write_bytes(victim, secret);
    fs::create_symlink("../secret.bin", cache);

    // The link is newer than the PNG: what it points to is not taken for the cache.
    set_mtime(png, 1700000000, 0);
    set_mtime(victim, 1800000000, 0);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(victim), secret);
    EXPECT_FALSE(fs::is_symlink(cache)) << "the link is replaced by the cache";
    EXPECT_EQ(read_bytes(cache), chr);

    // Older than the PNG, so due for a rewrite: written beside the PNG, not through the link.
    fs::remove(cache);
    fs::create_symlink("../secret.bin", cache);
    set_mtime(victim, 1600000000, 0);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(victim), secret);
    EXPECT_EQ(read_bytes(cache), chr);

    // A hard link at the name is not written through either.
    fs::remove(cache);
    fs::create_hard_link(victim, cache);
    EXPECT_EQ(load_chr(png, chr_load_cached), chr);
    EXPECT_EQ(read_bytes(victim), secret);
    EXPECT_EQ(read_bytes(cache), chr);

    // A name whose last dot lies in a folder name would put its cache outside that folder
    // ("my.d/tiles" -> "my.chr.bin"): such a cache is neither read nor written.
    fs::create_directories(dir_ / "my.d");
    ASSERT_EQ(chr_write_png(at("my.d/tiles").c_str(), chr.data(), 32), 0);
    write_bytes(at("my.chr.bin"), secret);
    set_mtime(at("my.chr.bin"), 1900000000, 0);
    EXPECT_EQ(load_chr(at("my.d/tiles"), chr_load_cached), chr);
    EXPECT_EQ(read_bytes(at("my.chr.bin")), secret);
}

}  // namespace
