// Screenshots as PNG: 8-bit RGB, stored (uncompressed) deflate blocks, one IDAT chunk.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes an RGB image; 1 when the whole file was written and closed, 0 otherwise.
int stbi_write_png(const char* path, int width, int height, const uint8_t* rgb, int stride);
// The same into an open file (left open); 1 when every write succeeded.
int png_write(FILE* f, int width, int height, const uint8_t* rgb, int stride);
// The same at `name` inside `dir`, a file the program names itself or a client chose: never
// written through a link, never outside `dir`, and only ever complete under its name
// (runtime/safe_file.h; `tag` prefixes a refusal's message).
int png_write_in(const char* dir, const char* name, int width, int height, const uint8_t* rgb, int stride,
                 const char* tag);
// Writes one chunk (length, type, data, CRC); 1 on success.
int stbi__write_chunk(FILE* f, const char* type, const uint8_t* data, uint32_t length);
// The current picture (the first g_render_width x 240 pixels of the framebuffer).
int runner_screenshot(const char* path);
// The current picture at `name` inside `dir`, as png_write_in writes it.
int runner_screenshot_in(const char* dir, const char* name, const char* tag);
// width x height ARGB pixels; images larger than the shared 512 x 240 buffer are refused.
int runner_save_argb_png(const char* path, const uint32_t* pixels, int width, int height);
int save_png(const char* path, int width, int height, const uint8_t* rgb, int stride);
