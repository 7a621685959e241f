/*
 * Packs ARGB pixels into one static RGB buffer and passes that to a PNG writer; each save
 * overwrites the buffer, so saves must not overlap.
 */
#include "host/screenshot.h"

#include "host/host_state.h"
#include "runtime/cpu.h"
#include "util/png_writer.h"

namespace {
uint8_t s_rgb[512 * 240 * 3];  // shared by the writers below
}  // namespace

int argb_to_rgb(uint8_t* dst, size_t capacity, const uint32_t* pixels, int width, int height) {
    if (width < 0 || height < 0) return 0;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Checked before any write: 512 x 240 needs 368640 bytes and just fits s_rgb, while 513 x 240
    // is refused.
    if (n * 3 > capacity) return 0;
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps the low byte after each shift, so alpha is dropped: 0xFF102030 becomes
        // 0x10, 0x20, 0x30.
        dst[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
        dst[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        dst[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return 1;
}

int runner_screenshot(const char* path) {
    if (!argb_to_rgb(s_rgb, sizeof s_rgb, s_framebuf, g_render_width, 240)) return 0;
    return stbi_write_png(path, g_render_width, 240, s_rgb, g_render_width * 3);
}

int runner_screenshot_in(const char* dir, const char* name, const char* tag) {
    if (!argb_to_rgb(s_rgb, sizeof s_rgb, s_framebuf, g_render_width, 240)) return 0;
    return png_write_in(dir, name, g_render_width, 240, s_rgb, g_render_width * 3, tag);
}

int runner_save_argb_png(const char* path, const uint32_t* pixels, int width, int height) {
    if (!argb_to_rgb(s_rgb, sizeof s_rgb, pixels, width, height)) return 0;
    // The last argument is the row stride in bytes; rows are packed without padding.
    return stbi_write_png(path, width, height, s_rgb, width * 3);
}
