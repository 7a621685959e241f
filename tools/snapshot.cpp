// Machine snapshots: capture, restore and compare copies of the machine state.
#include <cstring>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "tools/verify.h"

// Sizes come from the snapshot's arrays, so the live ones must be at least that long. The CPU is
// taken as its first 11 raw bytes, which ties a snapshot to the layout of g_cpu.
void nes_snapshot_capture(NesSnapshot* s) {
    std::memcpy(s->cpu, &g_cpu, sizeof s->cpu);
    std::memcpy(s->ram, g_ram, sizeof s->ram);
    std::memcpy(s->sram, g_sram, sizeof s->sram);
    std::memcpy(s->chr, g_chr_ram, sizeof s->chr);
    std::memcpy(s->oam, g_ppu_oam, sizeof s->oam);
    std::memcpy(s->pal, g_ppu_pal, sizeof s->pal);
    std::memcpy(s->nt, g_ppu_nt, sizeof s->nt);
    const PpuRegCapture ppu = ppu_capture_regs();
    s->ppuctrl = ppu.ctrl;
    s->ppumask = ppu.mask;
    s->ppustatus = ppu.status;
    s->scroll_x = ppu.scroll_x;
    s->scroll_y = ppu.scroll_y;
    s->current_bank = static_cast<uint32_t>(g_current_bank);
    s->frame_count = g_frame_count;
}

void nes_snapshot_restore(const NesSnapshot* s) {
    std::memcpy(&g_cpu, s->cpu, sizeof s->cpu);
    // The order here is ram, sram, chr, nt, pal, oam, not the struct's; as these are all byte
    // arrays, a swapped pair is easy to miss.
    runtime_put_memories(s->ram, s->sram, s->chr, s->nt, s->pal, s->oam);
    g_ppuctrl = s->ppuctrl;
    g_ppumask = s->ppumask;
    g_ppustatus = s->ppustatus;
    g_ppuscroll_x = s->scroll_x;
    g_ppuscroll_y = s->scroll_y;
    g_current_bank = static_cast<int>(s->current_bank);
    g_frame_count = s->frame_count;
}

// Differences in the CPU, CHR RAM, PPU registers, bank or frame count do not show in the result.
int nes_snapshot_compare(const NesSnapshot* a, const NesSnapshot* b, NesSnapshotDiff* entries, int capacity) {
    struct Region {
        const uint8_t* x;
        const uint8_t* y;
        int size;
        uint16_t base;
        const char* name;
    };
    const Region regions[] = {
        {a->ram, b->ram, 2048, 0x0000, "ram"}, {a->sram, b->sram, 8192, 0x6000, "sram"},
        {a->oam, b->oam, 256, 0x0000, "oam"},  {a->pal, b->pal, 32, 0x3F00, "pal"},
        {a->nt, b->nt, 4096, 0x2000, "nt"},
    };
    int count = 0;
    for (const Region& r : regions) {
        for (int i = 0; i < r.size; ++i) {
            if (r.x[i] == r.y[i]) continue;
            // Counting goes on past capacity, so the result can exceed the entries filled. SRAM
            // byte 5 is reported as $6005; RAM and OAM both start at 0, so the region name tells
            // them apart.
            if (entries && count < capacity)
                entries[count] = {static_cast<uint16_t>(r.base + i), r.x[i], r.y[i], r.name};
            ++count;
        }
    }
    return count;
}
