// Cartridge mappers: MMC3 (used by the game), MMC1, GxROM and NROM.
#pragma once
#include <cstdint>

#include "runtime/devices.h"  // mapper_write, mapper_peek_prg, the PRG windows and banks

// Mirroring codes as mapper_get_mirroring answers them.
enum : int {
    kMirrorOneScreenLower = 0,
    kMirrorOneScreenUpper = 1,
    kMirrorVertical = 2,
    kMirrorHorizontal = 3,
};

// Snapshot of the mapper registers, stored as is (44 bytes, little-endian) in save
// states and the debug history. The padding bytes are never written by mapper_get_state.
#pragma pack(push, 1)
struct MapperState {
    int32_t type;
    uint8_t mmc1_shift;
    uint8_t pad0[3];
    int32_t mmc1_shift_count;
    uint8_t mmc1_control;
    uint8_t mmc1_chr0;
    uint8_t mmc1_chr1;
    uint8_t mmc1_prg;
    int32_t current_bank;
    int32_t mirroring;
    uint8_t mmc3_bank_select;
    uint8_t mmc3_regs[8];
    uint8_t mmc3_irq_latch;
    uint8_t mmc3_irq_counter;
    uint8_t pad1;
    int32_t mmc3_irq_reload;
    int32_t mmc3_irq_enable;
};
#pragma pack(pop)
static_assert(sizeof(MapperState) == 44);

// One $A000 (mirroring) write as the debug server shows it.
struct A000TraceEntry {
    uint64_t frame;
    uint8_t value;
    const char* func;  // routine on top of the shadow stack at the write
};

// One MMC3 CHR bank application.
struct ChrTraceEntry {
    uint64_t frame;
    uint8_t r0_r3[4];   // R0-R3
    uint8_t r4_r5[2];   // R4-R5
    uint8_t bank_select;
    const char* func;   // routine on top of the shadow stack at the write
};

constexpr int kMapperA000TraceSize = 64;
constexpr int kMapperChrTraceSize = 256;
// The CSV trace stops after this many event lines (the header line not counted).
constexpr int kMapperTraceMaxLines = 50000;

void mapper_init(const uint8_t* prg, int prg_banks_16k, int mapper_number, int mirroring_flag);
void mapper_init_chr(const uint8_t* chr, int chr_banks_8k);
int mapper_clock_scanline();
// 16 contiguous KB seen at $8000-$BFFF / $C000-$FFFF, or null without PRG data. The
// pointer stays valid until the next bank change; call again after one.
const uint8_t* mapper_get_switchable_bank();
const uint8_t* mapper_get_fixed_bank();
int mapper_get_mirroring();
int mapper_get_type();
void mapper_set_bank(int bank);
void mapper_get_mmc3_chr_regs(uint8_t* regs6, uint8_t* bank_select);
void mapper_get_state(MapperState* out);
void mapper_set_state(const MapperState* in);
// 1 when `in` could have come from this cartridge's mapper: same type, mirroring 0-3,
// bank number and MMC1 registers in range, flags 0/1. Callers refuse a record that is not.
int mapper_state_valid(const MapperState* in);
void mapper_set_chr_callback(void (*fn)(uint8_t* chr, int size, void* ctx), void* ctx);

// Debug getters; any out pointer may be null. Ring heads are the next slot to write.
void mapper_get_a000_debug(int* count, uint8_t* last_value, uint64_t* last_frame);
void mapper_get_a000_trace(int* count, int* head);
const A000TraceEntry* mapper_get_a000_trace_buf();
void mapper_get_chr_trace(int* count, int* head);
const ChrTraceEntry* mapper_get_chr_trace_buf();
