// Cartridge mappers: MMC3 (used by the game), MMC1, GxROM and NROM.
#pragma once
#include <cstdint>

// Bank bookkeeping read by the dispatcher and the tools.
extern int g_current_bank;     // 16 KB bank whose names cover the $8000 window
extern int g_mmc3_r6_odd;
extern int g_mmc3_r7_even;
extern int g_mmc3_bank_a000;

// The four 8 KB CPU pages $8000, $A000, $C000, $E000 as the bus sees them (null: no data).
extern const uint8_t* g_prg_pages[4];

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

void mapper_init(const uint8_t* prg, int prg_banks_16k, int mapper_number, int mirroring_flag);
void mapper_init_chr(const uint8_t* chr, int chr_banks_8k);
void mapper_write(uint16_t addr, uint8_t value);
int mapper_clock_scanline();
const uint8_t* mapper_get_switchable_bank();
const uint8_t* mapper_get_fixed_bank();
uint8_t mapper_peek_prg(uint16_t addr);
int mapper_get_mirroring();
int mapper_get_type();
void mapper_set_bank(int bank);
void mapper_get_mmc3_chr_regs(uint8_t* regs6, uint8_t* bank_select);
void mapper_get_state(MapperState* out);
void mapper_set_state(const MapperState* in);
void mapper_set_chr_callback(void (*fn)(uint8_t* chr, int size, void* ctx), void* ctx);
