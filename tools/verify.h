// Verify modes (a reference emulator is not part of this system) and machine snapshots.
#pragma once
#include <cstdint>

extern int g_run_mode;  // 0 native, 1 verify, 2 emulated

// With a verify mode asked for, reports that no reference emulator is built in and falls
// back to the native run (run mode 0). Does nothing in native mode.
void verify_mode_init(const char* rom_path);
// The game's native NMI, registered by the host at start.
void verify_mode_set_native_nmi(void (*run_nmi)());
// Runs the game's NMI natively (nothing when none is registered); always 1.
int verify_mode_run_nmi();
// Frames where the native run differed from the reference: always 0 here.
int verify_mode_get_divergence_count();

// A copy of the machine state, in this field order.
struct NesSnapshot {
    uint8_t cpu[11];  // A, X, Y, S, P, N, V, D, I, Z, C
    uint8_t ram[2048];
    uint8_t sram[8192];
    uint8_t chr[8192];
    uint8_t oam[256];
    uint8_t pal[32];
    uint8_t nt[4096];
    uint8_t ppuctrl, ppumask, ppustatus, scroll_x, scroll_y;
    uint32_t current_bank;
    uint64_t frame_count;
};

// One differing byte between two snapshots.
struct NesSnapshotDiff {
    uint16_t addr;       // $0000- RAM, $6000- SRAM, 0-255 OAM, $3F00- palette, $2000- nametables
    uint8_t first;       // the byte in the first snapshot
    uint8_t second;      // the byte in the second snapshot
    const char* region;  // "ram", "sram", "oam", "pal" or "nt"
};

void nes_snapshot_capture(NesSnapshot* snap);
// Puts the fields back; the mapper's banks, the PPU address, the write latch and the HUD
// copies are left as they are.
void nes_snapshot_restore(const NesSnapshot* snap);
// Number of differing bytes over RAM, SRAM, OAM, palette and nametables (in that order);
// the first `capacity` of them are described in `entries` when it is not null.
int nes_snapshot_compare(const NesSnapshot* a, const NesSnapshot* b, NesSnapshotDiff* entries, int capacity);
