// Screenshots of the picture the program shows, as PNG files (util/png_writer.h).
#pragma once
#include <cstddef>
#include <cstdint>

// width x height ARGB pixels as 8-bit RGB into dst (capacity bytes); 0 when they do not fit.
int argb_to_rgb(uint8_t* dst, size_t capacity, const uint32_t* pixels, int width, int height);
// The current picture (the first g_render_width x 240 pixels of the framebuffer).
int runner_screenshot(const char* path);
// The current picture at `name` inside `dir`, as png_write_in writes it.
int runner_screenshot_in(const char* dir, const char* name, const char* tag);
// width x height ARGB pixels; images larger than the shared 512 x 240 buffer are refused.
int runner_save_argb_png(const char* path, const uint32_t* pixels, int width, int height);
