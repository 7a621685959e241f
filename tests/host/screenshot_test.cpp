/*
 * Writes framebuffer pictures as PNG files into the working directory, then checks the exact file
 * layout and decodes the pixels with stb_image as an independent reader. An oversized picture has
 * to be refused without leaving a file.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <vector>

#include "host/host_state.h"
#include "host/screenshot.h"
#include "tests/support/files.h"
#include "tests/support/png_file.h"

namespace fs = std::filesystem;

using png_file::be32;

TEST(Png, FullPictureSizeAndDecodedColours) {
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 256; ++x)
            s_framebuf[y * 256 + x] = 0xFF000000u | static_cast<uint32_t>(x) << 16 |
                                      static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>((x ^ y) & 0xFF);
    fs::path p = fs::path("brivantis_full.png");
    ASSERT_EQ(runner_screenshot(p.c_str()), 1);
    std::vector<uint8_t> bytes = read_bytes(p);
    // The sizes hold only for stored, uncompressed data: 240 rows of 1 + 768 bytes are 184560,
    // plus 3 block headers of 5 and 6 bytes of zlib framing make 184581. Signature 8, IHDR 25,
    // IDAT overhead 12 and IEND 12 bring the file to 184638.
    ASSERT_EQ(bytes.size(), 184638u);
    EXPECT_EQ(be32(bytes, 33), 184581u);  // IDAT length after signature and IHDR chunk
    int w = 0, h = 0, n = 0;
    unsigned char* img = stbi_load(p.c_str(), &w, &h, &n, 3);
    ASSERT_NE(img, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 240);
    for (int i = 0; i < 256 * 240; ++i) {
        uint32_t px = s_framebuf[i];
        ASSERT_EQ(img[i * 3], static_cast<uint8_t>(px >> 16)) << i;
        ASSERT_EQ(img[i * 3 + 1], static_cast<uint8_t>(px >> 8)) << i;
        ASSERT_EQ(img[i * 3 + 2], static_cast<uint8_t>(px)) << i;
    }
    stbi_image_free(img);
    fs::remove(p);
}

TEST(Png, ScreenshotBufferRefusesImagesLargerThanIt) {
    std::vector<uint32_t> big(513 * 240, 0);
    fs::path p = fs::path("brivantis_big.png");
    EXPECT_EQ(runner_save_argb_png(p.c_str(), big.data(), 513, 240), 0);
    EXPECT_FALSE(fs::exists(p));
}
