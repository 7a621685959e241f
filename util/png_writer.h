// PNG files: 8-bit RGB, stored (uncompressed) deflate blocks, one IDAT chunk.
#pragma once
#include <cstdint>
#include <cstdio>

// Writes an RGB image; 1 when the whole file was written and closed, 0 otherwise.
int stbi_write_png(const char* path, int width, int height, const uint8_t* rgb, int stride);
// The same into an open file (left open); 1 when every write succeeded.
int png_write(FILE* f, int width, int height, const uint8_t* rgb, int stride);
// The same at `name` inside `dir`, a file the program names itself or a client chose: never
// written through a link, never outside `dir`, and only ever complete under its name
// (util/safe_file.h; `tag` prefixes a refusal's message).
int png_write_in(const char* dir, const char* name, int width, int height, const uint8_t* rgb, int stride,
                 const char* tag);
// Writes one chunk (length, type, data, CRC); 1 on success.
int stbi__write_chunk(FILE* f, const char* type, const uint8_t* data, uint32_t length);
int save_png(const char* path, int width, int height, const uint8_t* rgb, int stride);
