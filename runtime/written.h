// Write marks. The memories too large to compare on every frame (SRAM, pattern memory and
// the name tables) and the palette are marked in blocks by whatever writes them: the bus
// (SRAM), the PPU's data port, the mapper's CHR bank copies, and the writers that replace
// whole memories (power-on, the ROM's CHR, state loads, rewinds, snapshots). Code that
// writes these memories in any other way marks what it wrote with runtime_mark_written.
//
// Each reader of the marks (the frame history, the renderer's pictures kept for later)
// has its own copy of them and clears only its own when it takes them. Builds with
// assertions check, where the marks are read, that every block left unmarked really held
// its bytes.
#pragma once
#include <cstddef>
#include <cstdint>

enum WrittenBlock : int {
    kWrittenSram = 0,   // SRAM, 8 blocks of 1 KB
    kWrittenChr = 8,    // pattern memory, 8 blocks of 1 KB
    kWrittenNt = 16,    // the four 1 KB name tables
    kWrittenPal = 20,   // the palette
    kWrittenBlocks = 21,
};
constexpr size_t kWrittenBlockBytes = 1024;

enum WrittenReader : int { kWrittenForHistory = 0, kWrittenForPicture = 1 };

// Bit b: block b written since the history took its marks; bit 32 + b: since the renderer did.
extern uint64_t g_written_marks;

inline void runtime_mark_written(int first_block, int count = 1) {
    const uint64_t bits = ((uint64_t{1} << count) - 1) << first_block;
    g_written_marks |= bits | bits << 32;
}
inline void runtime_mark_sram_written(size_t offset) { runtime_mark_written(kWrittenSram + static_cast<int>(offset >> 10)); }
inline void runtime_mark_nt_written(size_t offset) { runtime_mark_written(kWrittenNt + static_cast<int>(offset >> 10)); }
// Pattern memory bytes [offset, offset + size), size at least 1.
inline void runtime_mark_chr_written(size_t offset, size_t size) {
    const int first = static_cast<int>(offset >> 10);
    const int last = static_cast<int>((offset + size - 1) >> 10);
    runtime_mark_written(kWrittenChr + first, last - first + 1);
}
inline void runtime_mark_all_written() { runtime_mark_written(0, kWrittenBlocks); }

// The blocks written since this reader last took its marks (bit b = block b); clears them.
inline uint32_t runtime_take_written(WrittenReader reader) {
    const int shift = 32 * static_cast<int>(reader);
    const auto marks = static_cast<uint32_t>(g_written_marks >> shift);
    g_written_marks &= ~(uint64_t{0xFFFFFFFF} << shift);
    return marks;
}
