#include "tools/chr_codec.h"

#include <stb/stb_image.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "util/png_writer.h"
#include "util/safe_file.h"

namespace {

// Grey levels of the values 0-3 in written PNGs.
constexpr uint8_t s_pal[4] = {0, 85, 170, 255};

uint8_t quantise(int grey) {
    if (grey <= 42) return 0;
    if (grey <= 127) return 1;
    if (grey <= 212) return 2;
    return 3;
}

int64_t mtime_ns(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Reads a whole cache file of at most kChrMaxBytes, and its modification time; false when
// it is not a usable cache. The cache is the module's own file: a link at its name, or a
// file with more than one name, is not read.
bool read_cache(const std::string& dir, const std::string& leaf, std::vector<uint8_t>& out, int64_t* time_ns) {
    FILE* f = safe_file_read_own(dir.c_str(), leaf.c_str());
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f), &st) != 0) {
        std::fclose(f);
        return false;
    }
    *time_ns = mtime_ns(st);
    out.resize(kChrMaxBytes + 1);
    size_t n = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    if (n == 0 || n > static_cast<size_t>(kChrMaxBytes) || n % 16 != 0) return false;
    out.resize(n);
    return true;
}

// The grey RGB image of the tiles, `w` x `h` pixels; false (with the message) for a length
// that is not whole tiles.
bool tiles_to_rgb(const uint8_t* data, int length, std::vector<uint8_t>& rgb, int* width, int* height) {
    if (length < 16 || length % 16 != 0) {
        std::fprintf(stderr, "[ChrCodec] Invalid CHR size %d for PNG write\n", length);
        return false;
    }
    const int tiles = length / 16;
    const int limit = length < 256 ? tiles : 16;
    int per_row = limit;
    while (tiles % per_row != 0) --per_row;
    const int rows = tiles / per_row;
    const int w = per_row * 8, h = rows * 8;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    for (int t = 0; t < tiles; ++t) {
        const uint8_t* tile = data + t * 16;
        const int px = t % per_row * 8, py = t / per_row * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int v = (tile[y] >> (7 - x) & 1) | (tile[8 + y] >> (7 - x) & 1) << 1;
                uint8_t* p = &rgb[(static_cast<size_t>(py + y) * w + px + x) * 3];
                p[0] = p[1] = p[2] = s_pal[v];
            }
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace

int64_t chr_file_mtime_ns(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 ? mtime_ns(st) : 0;
}

void chr_cache_path(const char* png_path, char* out, int out_size) {
    const char* dot = std::strrchr(png_path, '.');
    if (dot)
        std::snprintf(out, static_cast<size_t>(out_size), "%.*s.chr.bin", static_cast<int>(dot - png_path), png_path);
    else
        std::snprintf(out, static_cast<size_t>(out_size), "%s.chr.bin", png_path);
}

int chr_decode_png(const char* path, uint8_t** out_data, int* out_length) {
    FILE* f = safe_file_read(path, "[ChrCodec]");
    const int result = chr_decode_png_file(f, path, out_data, out_length);
    if (f) std::fclose(f);
    return result;
}

int chr_decode_png_file(FILE* png, const char* path, uint8_t** out_data, int* out_length) {
    *out_data = nullptr;
    *out_length = 0;
    if (!png) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", path, "can't fopen");
        return -1;
    }
    struct stat st;
    if (fstat(fileno(png), &st) == 0 && st.st_size > kChrPngMaxFileBytes) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", path, "file too large");
        return -1;
    }
    int w = 0, h = 0, comp = 0;
    if (stbi_info_from_file(png, &w, &h, &comp) && static_cast<long>(w) * h > kChrMaxBytes * 4L) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", path, "more tiles than a pattern memory");
        return -1;
    }
    uint8_t* rgb = stbi_load_from_file(png, &w, &h, &comp, 3);
    if (!rgb) {
        std::fprintf(stderr, "[ChrCodec] Failed to load PNG: %s (%s)\n", path, stbi_failure_reason());
        return -1;
    }
    if (w % 8 != 0 || h % 8 != 0) {
        std::fprintf(stderr, "[ChrCodec] PNG dimensions %dx%d must be multiples of 8: %s\n", w, h, path);
        std::free(rgb);
        return -1;
    }
    std::vector<uint8_t> values(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = quantise((rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3);
    std::free(rgb);

    const int cols = w / 8, rows = h / 8;
    const int length = cols * rows * 16;
    uint8_t* chr = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(length > 0 ? length : 1), 1));
    if (!chr) {
        std::fprintf(stderr, "[ChrCodec] CHR encode failed: %s\n", path);
        return -1;
    }
    for (int t = 0; t < cols * rows; ++t) {
        const int tx = t % cols * 8, ty = t / cols * 8;
        uint8_t* tile = chr + t * 16;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t v = values[static_cast<size_t>(ty + y) * w + tx + x];
                const uint8_t bit = static_cast<uint8_t>(0x80 >> x);
                if (v & 1) tile[y] |= bit;
                if (v & 2) tile[8 + y] |= bit;
            }
    }
    *out_data = chr;
    *out_length = length;
    return 0;
}

int chr_load_cached(const char* path, uint8_t** out_data, int* out_length) {
    FILE* f = safe_file_read(path, "[ChrCodec]");
    const int result = chr_load_cached_file(f, path, out_data, out_length);
    if (f) std::fclose(f);
    return result;
}

int chr_load_cached_file(FILE* png, const char* path, uint8_t** out_data, int* out_length) {
    *out_data = nullptr;
    *out_length = 0;
    // A PNG that was not opened is missing, whatever cache its name would place: the name
    // was never checked where it leads, so nothing is read by it.
    if (!png) return chr_decode_png_file(nullptr, path, out_data, out_length);
    char cache[1024];
    chr_cache_path(path, cache, sizeof cache);
    // The cache is only used beside its PNG: a path whose last dot lies in a folder name
    // would place it in another folder, and then there is none.
    const PathParts cache_at = safe_file_split(cache);
    const std::string& cache_dir = cache_at.dir;
    const std::string& cache_leaf = cache_at.leaf;
    const bool beside = cache_dir == safe_file_split(path).dir;
    struct stat st;
    const int64_t png_time = fstat(fileno(png), &st) == 0 ? mtime_ns(st) : 0;
    int64_t cache_time = 0;
    std::vector<uint8_t> bytes;
    if (beside && read_cache(cache_dir, cache_leaf, bytes, &cache_time) && cache_time > 0 && cache_time >= png_time) {
        uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
        if (block) {
            std::memcpy(block, bytes.data(), bytes.size());
            std::printf("[ChrCodec] Loaded cached: %s (%d bytes)\n", cache, static_cast<int>(bytes.size()));
            *out_data = block;
            *out_length = static_cast<int>(bytes.size());
            return 0;
        }
    }
    uint8_t* chr = nullptr;
    int length = 0;
    if (chr_decode_png_file(png, path, &chr, &length) != 0) return -1;
    // Written whole beside the PNG and renamed into place: a link at the cache's name is
    // replaced, never written through, and a cut cache never carries the name.
    const bool written = beside && safe_file_write_all(cache_dir.c_str(), cache_leaf.c_str(), chr,
                                                       static_cast<size_t>(length), "[ChrCodec]");
    if (written)
        std::printf("[ChrCodec] Converted + cached: %s -> %s (%d bytes)\n", path, cache, length);
    else
        std::printf("[ChrCodec] Converted: %s (%d bytes) [cache write failed]\n", path, length);
    *out_data = chr;
    *out_length = length;
    return 0;
}

int chr_write_png(const char* path, const uint8_t* data, int length) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!tiles_to_rgb(data, length, rgb, &w, &h)) return -1;
    if (!stbi_write_png(path, w, h, rgb.data(), w * 3)) {
        std::fprintf(stderr, "[ChrCodec] Failed to write PNG: %s\n", path);
        return -1;
    }
    return 0;
}

int chr_write_png_in(const char* dir, const char* name, const uint8_t* data, int length) {
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    if (!tiles_to_rgb(data, length, rgb, &w, &h)) return -1;
    if (!png_write_in(dir, name, w, h, rgb.data(), w * 3, "[ChrCodec]")) {
        std::fprintf(stderr, "[ChrCodec] Failed to write PNG: %s/%s\n", dir, name);
        return -1;
    }
    return 0;
}
