#include "util/crc32.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {
uint32_t s_table[256];
bool s_ready = false;

void build_table() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        s_table[i] = c;
    }
    s_ready = true;
}

// The CRC register without the initial value or the final complement.
uint32_t crc_bytes(uint32_t c, const uint8_t* data, size_t n) {
    for (size_t i = 0; i < n; ++i) c = s_table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c;
}

#if defined(__x86_64__)
// Carry-less multiplication folding (the frame hashes run over 240 KB pictures): the
// message is folded 64 bytes at a time into four 128-bit lanes, the lanes into one, and
// the last 16 bytes plus the tail go through the table. Folding keeps the CRC of the
// message unchanged, so the result is the table's, bit for bit.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i load(const uint8_t* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t crc_folded(uint32_t c, const uint8_t* p,
                                                              size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596LL, 0x154442bd4LL);  // fold by 64 bytes
    const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009eLL, 0x1751997d0LL);  // fold by 16 bytes
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    while (n >= 64) {
        x0 = fold(x0, k1k2, load(p));
        x1 = fold(x1, k1k2, load(p + 16));
        x2 = fold(x2, k1k2, load(p + 32));
        x3 = fold(x3, k1k2, load(p + 48));
        p += 64;
        n -= 64;
    }
    x0 = fold(x0, k3k4, x1);
    x0 = fold(x0, k3k4, x2);
    x0 = fold(x0, k3k4, x3);
    while (n >= 16) {
        x0 = fold(x0, k3k4, load(p));
        p += 16;
        n -= 16;
    }
    alignas(16) uint8_t last[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(last), x0);
    return crc_bytes(crc_bytes(0, last, 16), p, n);
}

bool have_clmul() {
    static const bool ok = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return ok;
}
#endif
}  // namespace

uint32_t crc32_compute(const uint8_t* data, size_t length) {
    if (length == 0) return 0;
    if (!s_ready) build_table();
#if defined(__x86_64__)
    if (length >= 64 && have_clmul()) return crc_folded(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
#endif
    return crc_bytes(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}

uint32_t crc32_compute_bytewise(const uint8_t* data, size_t length) {
    if (length == 0) return 0;
    if (!s_ready) build_table();
    return crc_bytes(0xFFFFFFFFu, data, length) ^ 0xFFFFFFFFu;
}
