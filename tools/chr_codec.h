// Pattern data (NES tiles, 16 bytes each) to and from grey PNG images, with a cache file of
// the decoded bytes beside each PNG so that later runs skip the decoding.
#pragma once
#include <cstdint>
#include <cstdio>

// A PNG larger than this is not read; an image whose tiles hold more than a pattern memory
// (8 KB) is refused, since no more can be used.
constexpr long kChrPngMaxFileBytes = 4L << 20;
constexpr int kChrMaxBytes = 8192;

// Decodes a PNG (grey levels quantised to the values 0-3) into tiles in reading order.
// 0 with a new block (release with std::free) and its length, or -1 with a message. Only a
// regular file is read (util/safe_file.h).
int chr_decode_png(const char* path, uint8_t** out_data, int* out_length);
// The same for a PNG the caller has opened (null: it could not be), `path` naming it in
// messages. The stream is read from where it stands and left open.
int chr_decode_png_file(FILE* png, const char* path, uint8_t** out_data, int* out_length);
// The same through the cache file "<path up to its last '.'>.chr.bin", trusted when it is
// not older than the PNG and a multiple of 16 bytes long; rebuilt otherwise. The cache is
// used only when it lies in the PNG's folder, and never read or written through a link.
int chr_load_cached(const char* path, uint8_t** out_data, int* out_length);
// The same for a PNG the caller has opened, whose path places the cache; null (it could not
// be opened) fails as a missing PNG, and no cache is read. The stream is left open.
int chr_load_cached_file(FILE* png, const char* path, uint8_t** out_data, int* out_length);
// Writes tiles as a grey RGB PNG; 0, or -1 with a message.
int chr_write_png(const char* path, const uint8_t* data, int length);
// The same at `name` inside `dir`, never through a link there (util/safe_file.h).
int chr_write_png_in(const char* dir, const char* name, const uint8_t* data, int length);
// A file's modification time in nanoseconds, 0 when it cannot be examined.
int64_t chr_file_mtime_ns(const char* path);
// The cache file of a PNG path.
void chr_cache_path(const char* png_path, char* out, int out_size);
