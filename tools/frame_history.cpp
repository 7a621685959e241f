// The frame history: one record per frame in a ring of 36,000, written by the frame
// callback right after the NMI, and the step and run-to events that the recording finishes.
// The ring's slots hold the registers; RAM, OAM and the other memories are kept as copies
// shared by consecutive records that saw the same bytes, and frame_history_read puts the
// full record back together.
#include "tools/frame_history.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/game_hooks.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/shadow_stack.h"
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

// Copies of a memory of kBytes shared by the records that saw the same bytes. A record names
// its copy by index; a copy is made only when the memory differs from the one the previous
// record named, and goes back to the free list when the last record naming it is replaced.
template <size_t kBytes>
class SharedCopies {
public:
    void reserve_slots() { slot_copy_.assign(kFrameHistorySize, -1); }

    void store(int slot, const uint8_t* bytes) {
        int c = last_;
        if (c < 0 || std::memcmp(copies_[static_cast<size_t>(c)].get(), bytes, kBytes) != 0) {
            c = take();
            std::memcpy(copies_[static_cast<size_t>(c)].get(), bytes, kBytes);
            last_ = c;
        }
        refs_[static_cast<size_t>(c)] += 1;
        const int old = slot_copy_[static_cast<size_t>(slot)];
        slot_copy_[static_cast<size_t>(slot)] = c;
        if (old >= 0 && --refs_[static_cast<size_t>(old)] == 0) {
            free_.push_back(old);
            if (old == last_) last_ = -1;
        }
    }

    // Copies the bytes a slot names into out; zeros when the slot was never recorded.
    void read(int slot, uint8_t* out) const {
        const int c = slot_copy_[static_cast<size_t>(slot)];
        if (c < 0)
            std::memset(out, 0, kBytes);
        else
            std::memcpy(out, copies_[static_cast<size_t>(c)].get(), kBytes);
    }

private:
    int take() {
        if (!free_.empty()) {
            const int c = free_.back();
            free_.pop_back();
            return c;
        }
        copies_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBytes));  // filled at once by store
        refs_.push_back(0);
        return static_cast<int>(copies_.size() - 1);
    }

    std::vector<std::unique_ptr<uint8_t[]>> copies_;
    std::vector<int> refs_;
    std::vector<int> free_;
    std::vector<int> slot_copy_;  // per ring slot, -1 = none
    int last_ = -1;               // the copy the newest record named
};
SharedCopies<sizeof(FrameRecord::sram)> s_sram_copies;
SharedCopies<sizeof(FrameRecord::chr)> s_chr_copies;
SharedCopies<sizeof(FrameRecord::nt)> s_nt_copies;

// RAM in blocks of 256 bytes, and the record's fields from pal to the end in two blocks
// (palette and OAM; sprite X, verify differences and the last routine's name), each shared
// the same way: most frames change only a few of them.
constexpr size_t kRamBlock = 256;
constexpr size_t kRamBlocks = sizeof(FrameRecord::ram) / kRamBlock;
constexpr size_t kTailAt = offsetof(FrameRecord, pal);
constexpr size_t kTailBlock = (sizeof(FrameRecord) - kTailAt) / 2;
static_assert(kTailBlock * 2 == sizeof(FrameRecord) - kTailAt);
static_assert(kTailBlock == sizeof(FrameRecord::pal) + sizeof(FrameRecord::oam));
SharedCopies<kRamBlock> s_ram_blocks[kRamBlocks];
SharedCopies<kTailBlock> s_tail_blocks[2];

// The record under construction: its fields outside the ring's shared memories are
// written here, in memory that stays warm, and copied into the slot in two pieces.
FrameRecord s_building;

constexpr size_t kHeadBytes = sizeof(FrameSlot::head);

// What the allocation line reports: the ring as the records read from it would occupy.
constexpr size_t kRecordsBytes = sizeof(FrameRecord) * kFrameHistorySize;
constexpr size_t kRecordsMB = (kRecordsBytes + (1u << 19)) >> 20;  // rounded: 798
constexpr size_t kRingBytes = sizeof(FrameSlot) * kFrameHistorySize;

}  // namespace

int frame_history_allocate() {
    if (g_frame_history) return 1;
    // Anonymous pages read as zero and are only backed by memory once written, so the
    // ring costs little until the game has run for a while.
    void* p = mmap(nullptr, kRingBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "[debug] Failed to allocate ring buffer (%zu MB)\n", kRecordsMB);
        return 0;
    }
    g_frame_history = static_cast<FrameSlot*>(p);
    s_sram_copies.reserve_slots();
    s_chr_copies.reserve_slots();
    s_nt_copies.reserve_slots();
    for (auto& b : s_ram_blocks) b.reserve_slots();
    for (auto& b : s_tail_blocks) b.reserve_slots();
    std::fprintf(stderr, "[debug] Ring buffer allocated: %zu MB (%d frames × %zu bytes)\n", kRecordsMB,
                 kFrameHistorySize, sizeof(FrameRecord));
    return 1;
}

void debug_server_record_frame(uint64_t) {
    if (!g_frame_history) return;
    const uint64_t f = g_frame_count;
    const int slot = frame_history_slot(f);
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

    s_sram_copies.store(slot, g_sram);
    s_chr_copies.store(slot, g_chr_ram);
    s_nt_copies.store(slot, g_ppu_nt);
    std::memcpy(r.pal, g_ppu_pal, sizeof r.pal);
    std::memcpy(r.oam, g_ppu_oam, sizeof r.oam);
    for (int i = 0; i < 64; ++i)
        r.sprite_x[i] = g_ws_oam_sidecar ? g_oam_x16[i] : g_ppu_oam[i * 4 + 3];

    std::memset(r.game, 0, sizeof r.game);
    game_fill_frame_record(r.game);

    const char* last = g_last_trelk_func ? g_last_trelk_func : "(none)";
    std::memset(r.last_func, 0, sizeof r.last_func);
    std::strncpy(r.last_func, last, sizeof r.last_func - 1);

    std::memcpy(g_frame_history[slot].head, &r, kHeadBytes);
    for (size_t b = 0; b < kRamBlocks; ++b) s_ram_blocks[b].store(slot, g_ram + b * kRamBlock);
    const auto* tail = reinterpret_cast<const uint8_t*>(&r) + kTailAt;
    for (size_t b = 0; b < 2; ++b) s_tail_blocks[b].store(slot, tail + b * kTailBlock);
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
    const FrameSlot& s = g_frame_history[slot];
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    std::memcpy(bytes, s.head, kHeadBytes);
    for (size_t b = 0; b < kRamBlocks; ++b) s_ram_blocks[b].read(slot, out->ram + b * kRamBlock);
    for (size_t b = 0; b < 2; ++b) s_tail_blocks[b].read(slot, bytes + kTailAt + b * kTailBlock);
    if (parts == FrameParts::kAll) {
        s_sram_copies.read(slot, out->sram);
        s_chr_copies.read(slot, out->chr);
        s_nt_copies.read(slot, out->nt);
    }
    return true;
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
