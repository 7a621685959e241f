// The frame history: one record per frame in a ring of 36,000, written by the frame
// callback right after the NMI, and the step and run-to events that the recording finishes.
// The ring's slots hold the registers; RAM, OAM and the other memories are kept as copies
// shared by consecutive records that saw the same bytes, and frame_history_read puts the
// full record back together.
#include "tools/frame_history.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/shadow_stack.h"
#include "runtime/written.h"
#include "tools/debug_server.h"

FrameSlot* g_frame_history = nullptr;
uint64_t g_frame_history_end = 0;

namespace {

// A verify result waiting for the next record.
struct PendingVerify {
    int pending;
    int pass;
    int diff_count;
    int words;
    uint32_t diffs[kFrameVerifyDiffMax];
};
PendingVerify s_verify = {0, -1, 0, 0, {}};

// Per slot: where the frame's code stood as it ended (no part of the record).
FrameEnd s_frame_end[kFrameHistorySize];

// The bytes of a record outside the ring's slots are kept by position: RAM and the record's
// fields from the palette to the end in blocks of 32 bytes, SRAM, pattern memory and the
// name tables in blocks of 1 KB. A copy of a block is shared by the consecutive records that
// saw the same bytes there, so a frame costs only the blocks that changed since the record
// before it. A copy goes back to its position's free list when the last record naming it is
// overwritten, and is taken from there again first: once the ring has wrapped, a frame takes
// no memory that a frame before it did not give back.
//
// The copies sit in chunks handed out in order from one region reserved with the ring, so
// that the history's memory grows at one end, where the system can back it with large
// pages: a fresh page costs far more than the bytes written to it.
//
// What changed is found by comparing the small blocks with the bytes the newest record
// holds (2.6 KB, kept side by side), and, for the large ones, only the blocks that writers
// have marked since (runtime/written.h).
constexpr size_t kSmallBlock = 32;
constexpr size_t kLargeBlock = kWrittenBlockBytes;
constexpr size_t kTailAt = offsetof(FrameRecord, pal);
constexpr size_t kTailBytes = sizeof(FrameRecord) - kTailAt;
constexpr size_t kRamPositions = sizeof(FrameRecord::ram) / kSmallBlock;
constexpr size_t kSmallPositions = kRamPositions + kTailBytes / kSmallBlock;
constexpr size_t kLargePositions = kWrittenBlocks - 1;  // SRAM, pattern memory, name tables
constexpr size_t kPositions = kSmallPositions + kLargePositions;
static_assert(kTailBytes % kSmallBlock == 0);
static_assert(sizeof(FrameRecord::ram) % kSmallBlock == 0);
// The large positions follow the write-mark blocks: SRAM, pattern memory, name tables.
static_assert(kWrittenSram == 0 && kWrittenChr == 8 && kWrittenNt == 16 && kWrittenPal == kLargePositions);
static_assert(offsetof(FrameRecord, chr) == offsetof(FrameRecord, sram) + sizeof(FrameRecord::sram));
static_assert(offsetof(FrameRecord, nt) == offsetof(FrameRecord, chr) + sizeof(FrameRecord::chr));

// A position can need one copy per ring slot, and one more while a slot changes hands.
constexpr size_t kCopies = kFrameHistorySize + 1;
// Copy numbers are stored plus one, so that 0 (never written, as the reserved pages read)
// means none.
using CopyRef = uint16_t;
static_assert(kCopies < 0xFFFF);

constexpr size_t round_up(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The region the chunks come from, in order.
struct ChunkRegion {
    uint8_t* base = nullptr;
    size_t used = 0;
    uint32_t take(size_t bytes) {
        const size_t at = used;
        used += bytes;
        return static_cast<uint32_t>(at);
    }
};
ChunkRegion s_chunks;

template <size_t kSize, size_t kChunkCopies>
struct Position {
    // A chunk holds kChunkCopies copies, then the reference count of each.
    static constexpr size_t kChunkBytes = round_up(kSize * kChunkCopies + sizeof(uint16_t) * kChunkCopies, 64);
    static constexpr size_t kChunks = (kCopies + kChunkCopies - 1) / kChunkCopies;
    static constexpr size_t kRegionBytes = kChunkBytes * kChunks;  // what a position can take at most

    uint32_t chunk[kChunks] = {};  // offsets in the region
    CopyRef* free = nullptr;       // copies given back, taken last in first out
    uint32_t free_count = 0;
    uint32_t fresh = 0;            // copies from here on never used yet
    CopyRef last = 0;              // the copy the newest record names
    size_t record_offset = 0;      // where its bytes sit in a FrameRecord

    uint8_t* chunk_of(CopyRef c) const { return s_chunks.base + chunk[(c - 1) / kChunkCopies]; }
    uint8_t* at(CopyRef c) const { return chunk_of(c) + (c - 1) % kChunkCopies * kSize; }
    uint16_t& refs(CopyRef c) const {
        return reinterpret_cast<uint16_t*>(chunk_of(c) + kSize * kChunkCopies)[(c - 1) % kChunkCopies];
    }

    CopyRef take() {
        if (free_count > 0) return free[--free_count];
        if (fresh % kChunkCopies == 0) chunk[fresh / kChunkCopies] = s_chunks.take(kChunkBytes);
        return static_cast<CopyRef>(++fresh);
    }
    void release(CopyRef c) {
        if (c == 0 || --refs(c) != 0) return;
        free[free_count++] = c;
        if (c == last) last = 0;
    }
    // Slot entry `entry` names the newest record's copy when `changed` is false (and there
    // is one), else a new copy of `src`.
    void store(CopyRef& entry, const uint8_t* src, bool changed) {
        const CopyRef old = entry;
        if (!changed && last != 0) {
            if (old == last) return;
            refs(last) += 1;
            entry = last;
            release(old);
            return;
        }
        entry = 0;
        release(old);  // first, so that its copy can be taken again at once
        const CopyRef c = take();
        std::memcpy(at(c), src, kSize);
        refs(c) = 1;
        entry = c;
        last = c;
    }
    void read(CopyRef c, uint8_t* record) const {
        if (c == 0) std::memset(record + record_offset, 0, kSize);  // never recorded
        else std::memcpy(record + record_offset, at(c), kSize);
    }
};
using SmallPosition = Position<kSmallBlock, 128>;
using LargePosition = Position<kLargeBlock, 16>;
SmallPosition s_small[kSmallPositions];
LargePosition s_large[kLargePositions];
CopyRef* s_slot_copies = nullptr;  // kPositions entries per ring slot: the small, then the large positions

// The small positions' bytes as the newest record holds them.
uint8_t s_newest_small[kSmallPositions * kSmallBlock];

// The record under construction: its fields outside RAM and the large memories are
// written here, in memory that stays warm, and stored from here.
FrameRecord s_building;

constexpr size_t kHeadBytes = sizeof(FrameSlot::head);

// What the allocation line reports: the ring as the records read from it would occupy.
constexpr size_t kRecordsBytes = sizeof(FrameRecord) * kFrameHistorySize;
constexpr size_t kRecordsMB = (kRecordsBytes + (1u << 19)) >> 20;  // rounded: 798
constexpr size_t kRingBytes = sizeof(FrameSlot) * kFrameHistorySize;

constexpr size_t kPage = 4096;
constexpr size_t kSlotCopiesBytes = round_up(sizeof(CopyRef) * kPositions * kFrameHistorySize, kPage);
constexpr size_t kFreeListBytes = round_up(sizeof(CopyRef) * kCopies, kPage);
constexpr size_t kChunkRegionBytes =
    kSmallPositions * SmallPosition::kRegionBytes + kLargePositions * LargePosition::kRegionBytes;

// Reserves pages that read as zero and are only backed by memory once written; `large`
// asks for large pages where the system has them.
void* reserve(size_t bytes, bool large) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
#if defined(MADV_HUGEPAGE)
    if (large) madvise(p, bytes, MADV_HUGEPAGE);  // a hint: without it the pages are small
#else
    (void)large;
#endif
    return p;
}

// The slots' copy numbers and, in one region each, the chunks and the free lists.
bool reserve_positions() {
    auto* copies = static_cast<uint8_t*>(reserve(kSlotCopiesBytes, true));
    auto* chunks = static_cast<uint8_t*>(reserve(kChunkRegionBytes, true));
    auto* lists = static_cast<uint8_t*>(reserve(kFreeListBytes * kPositions, false));
    if (!copies || !chunks || !lists) {
        if (copies) munmap(copies, kSlotCopiesBytes);
        if (chunks) munmap(chunks, kChunkRegionBytes);
        if (lists) munmap(lists, kFreeListBytes * kPositions);
        return false;
    }
    s_slot_copies = reinterpret_cast<CopyRef*>(copies);
    s_chunks.base = chunks;
    for (size_t p = 0; p < kSmallPositions; ++p) {
        s_small[p].record_offset = p < kRamPositions ? offsetof(FrameRecord, ram) + p * kSmallBlock
                                                     : kTailAt + (p - kRamPositions) * kSmallBlock;
        s_small[p].free = reinterpret_cast<CopyRef*>(lists + p * kFreeListBytes);
    }
    for (size_t p = 0; p < kLargePositions; ++p) {
        s_large[p].record_offset = offsetof(FrameRecord, sram) + p * kLargeBlock;
        s_large[p].free = reinterpret_cast<CopyRef*>(lists + (kSmallPositions + p) * kFreeListBytes);
    }
    return true;
}

// The live bytes of a large position: SRAM, pattern memory, name tables, in that order.
const uint8_t* large_source(size_t p) {
    if (p < 8) return g_sram + p * kLargeBlock;
    if (p < 16) return g_chr_ram + (p - 8) * kLargeBlock;
    return g_ppu_nt + (p - 16) * kLargeBlock;
}

// Stores the record's blocks for a slot.
void store_positions(int slot) {
    CopyRef* entries = s_slot_copies + static_cast<size_t>(slot) * kPositions;
    const auto* tail = reinterpret_cast<const uint8_t*>(&s_building) + kTailAt;
    for (size_t p = 0; p < kSmallPositions; ++p) {
        const uint8_t* src = p < kRamPositions ? g_ram + p * kSmallBlock : tail + (p - kRamPositions) * kSmallBlock;
        uint8_t* newest = s_newest_small + p * kSmallBlock;
        const bool changed = std::memcmp(newest, src, kSmallBlock) != 0;
        if (changed) std::memcpy(newest, src, kSmallBlock);
        s_small[p].store(entries[p], src, changed);
    }
    entries += kSmallPositions;
    const uint32_t marks = runtime_take_written(kWrittenForHistory);
    for (size_t p = 0; p < kLargePositions; ++p) {
        LargePosition& q = s_large[p];
        const uint8_t* src = large_source(p);
        const bool marked = (marks >> p) & 1;
        bool changed = q.last == 0;
        if (!changed && marked) changed = std::memcmp(q.at(q.last), src, kLargeBlock) != 0;
#ifndef NDEBUG
        if (!changed && !marked && std::memcmp(q.at(q.last), src, kLargeBlock) != 0) {
            std::fprintf(stderr, "[debug] frame history: %s block %zu was written without a write mark\n",
                         p < 8 ? "SRAM" : p < 16 ? "pattern memory" : "name table", p < 16 ? p % 8 : p - 16);
            std::abort();
        }
#endif
        q.store(entries[p], src, changed);
    }
}

}  // namespace

int frame_history_allocate() {
    if (g_frame_history) return 1;
    // Anonymous pages read as zero and are only backed by memory once written, so the
    // history costs little until the game has run for a while.
    void* ring = reserve(kRingBytes, true);
    if (!ring || !reserve_positions()) {
        if (ring) munmap(ring, kRingBytes);
        std::fprintf(stderr, "[debug] Failed to allocate ring buffer (%zu MB)\n", kRecordsMB);
        return 0;
    }
    g_frame_history = static_cast<FrameSlot*>(ring);
    std::fprintf(stderr, "[debug] Ring buffer allocated: %zu MB (%d frames × %zu bytes)\n", kRecordsMB,
                 kFrameHistorySize, sizeof(FrameRecord));
    return 1;
}

void debug_server_record_frame(uint64_t) {
    if (!g_frame_history) return;
    const uint64_t f = g_frame_count;
    const int slot = frame_history_slot(f);
    // The slot and its copy numbers were last written a ring's length ago: fetch them into
    // the cache while the record is put together.
    for (size_t at = 0; at < kHeadBytes; at += 64) __builtin_prefetch(g_frame_history[slot].head + at, 1);
    const auto* entries = reinterpret_cast<const uint8_t*>(s_slot_copies + static_cast<size_t>(slot) * kPositions);
    for (size_t at = 0; at < sizeof(CopyRef) * kPositions; at += 64) __builtin_prefetch(entries + at, 1);
    FrameRecord& r = s_building;
    r.frame = static_cast<uint32_t>(f);

    std::memset(r.verify_diffs, 0, sizeof r.verify_diffs);
    if (s_verify.pending) {
        r.verify_pass = s_verify.pass;
        r.diff_count = s_verify.diff_count;
        std::memcpy(r.verify_diffs, s_verify.diffs, sizeof(uint32_t) * static_cast<size_t>(s_verify.words));
        s_verify = {0, -1, 0, 0, {}};
    } else {
        r.verify_pass = -1;
        r.diff_count = 0;
    }

    r.a = g_cpu.A;
    r.x = g_cpu.X;
    r.y = g_cpu.Y;
    r.s = g_cpu.S;
    r.p = cpu_status_byte(0x20);
    r.n = g_cpu.N;
    r.v = g_cpu.V;
    r.d = g_cpu.D;
    r.i = g_cpu.I;
    r.z = g_cpu.Z;
    r.c = g_cpu.C;
    const PpuRegCapture ppu = ppu_capture_regs();
    r.ppuctrl = ppu.ctrl;
    r.ppumask = ppu.mask;
    r.ppustatus = ppu.status;
    r.oamaddr = ppu.oamaddr;
    r.scroll_x = ppu.scroll_x;
    r.scroll_y = ppu.scroll_y;
    r.ppuaddr = ppu.addr;
    r.addr_latch = ppu.write_latch;
    r.scroll_latch = ppu.write_latch;
    r.data_buf = ppu.data_buf;
    r.hud_scroll_x = ppu.hud_scroll_x;
    r.hud_scroll_y = ppu.hud_scroll_y;
    r.hud_ctrl = ppu.hud_ctrl;
    r.spr0_split_active = static_cast<uint32_t>(g_spr0_split_active);
    r.spr0_reads = static_cast<uint32_t>(g_spr0_reads_ctr_legacy);
    int cycles = 0, depth = 0;
    runtime_get_vblank_state(&cycles, &depth);
    r.frame_cycles = cycles;
    r.vblank_depth = depth;
    r.current_bank = static_cast<uint32_t>(g_current_bank);
    MapperState m{};  // the mapper leaves the filler bytes alone: keep them zero
    mapper_get_state(&m);
    r.mapper = m;
    r.buttons1 = g_controller1_buttons;
    r.buttons2 = g_controller2_buttons;
    runtime_get_controller_shift(&r.shift1, &r.shift2, &r.strobe);

    std::memcpy(r.pal, g_ppu_pal, sizeof r.pal);
    std::memcpy(r.oam, g_ppu_oam, sizeof r.oam);
    for (int i = 0; i < 64; ++i)
        r.sprite_x[i] = g_ws_oam_sidecar ? g_oam_x16[i] : g_ppu_oam[i * 4 + 3];

    std::memset(r.game, 0, sizeof r.game);
    if (const auto fill = debug_server_game_hooks().fill_frame_record) fill(r.game);

    const char* last = g_last_trelk_func ? g_last_trelk_func : "(none)";
    std::memset(r.last_func, 0, sizeof r.last_func);
    std::strncpy(r.last_func, last, sizeof r.last_func - 1);

    std::memcpy(g_frame_history[slot].head, &r, kHeadBytes);
    store_positions(slot);
    s_frame_end[slot] = coroutine_frame_end();
    g_frame_history_end = f + 1;

    DebugControl& c = g_debug_control;
    if (c.step_count > 0 && --c.step_count == 0) {
        g_debug_pause_flag = 1;
        debug_server_send_fmt("{\"event\":\"step_done\",\"frame\":%llu}", static_cast<unsigned long long>(f));
    }
    if (c.run_to_target != 0 && f >= c.run_to_target) {
        g_debug_pause_flag = 1;
        c.run_to_target = 0;
        debug_server_send_fmt("{\"event\":\"run_to_done\",\"frame\":%llu}", static_cast<unsigned long long>(f));
    }
}

FrameHeld frame_history_find(uint64_t frame) {
    if (!g_frame_history) return FrameHeld::kNoRing;
    const uint64_t end = g_frame_history_end;
    if (frame >= end) return FrameHeld::kNotInBuffer;
    if (end >= static_cast<uint64_t>(kFrameHistorySize) && frame < end - kFrameHistorySize)
        return FrameHeld::kNotInBuffer;
    const FrameSlot& s = g_frame_history[frame_history_slot(frame)];
    uint32_t held = 0;
    std::memcpy(&held, s.head + offsetof(FrameRecord, frame), sizeof held);
    const uint8_t p = s.head[offsetof(FrameRecord, p)];
    return held == static_cast<uint32_t>(frame) && (p & 0x20) != 0 ? FrameHeld::kHeld : FrameHeld::kMismatch;
}

bool frame_history_read(uint64_t frame, FrameRecord* out, FrameParts parts) {
    if (frame_history_find(frame) != FrameHeld::kHeld) return false;
    const int slot = frame_history_slot(frame);
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    std::memcpy(bytes, g_frame_history[slot].head, kHeadBytes);
    const CopyRef* entries = s_slot_copies + static_cast<size_t>(slot) * kPositions;
    for (size_t p = 0; p < kSmallPositions; ++p) s_small[p].read(entries[p], bytes);
    if (parts == FrameParts::kAll)
        for (size_t p = 0; p < kLargePositions; ++p) s_large[p].read(entries[kSmallPositions + p], bytes);
    return true;
}

FrameEnd frame_history_frame_end(uint64_t frame) {
    return frame_history_find(frame) == FrameHeld::kHeld ? s_frame_end[frame_history_slot(frame)] : FrameEnd{};
}

bool frame_history_continuable(uint64_t frame, const FrameRecord& r) {
    return frame_history_find(frame) == FrameHeld::kHeld && !s_frame_end[frame_history_slot(frame)].in_task &&
           coroutine_tasks_waiting(r.ram);
}

void debug_server_set_verify_result(int pass, int diff_count, const uint32_t* diffs, int count) {
    if (count < 0) count = 0;
    if (count > kFrameVerifyDiffMax) count = kFrameVerifyDiffMax;
    s_verify.pending = 1;
    s_verify.pass = pass ? 1 : 0;
    s_verify.diff_count = diff_count;
    s_verify.words = diffs ? count : 0;
    std::memset(s_verify.diffs, 0, sizeof s_verify.diffs);
    if (diffs) std::memcpy(s_verify.diffs, diffs, sizeof(uint32_t) * static_cast<size_t>(count));
}
