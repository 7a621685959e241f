// TEMPORARY stand-in until the mapper models land: plain 8 KB pages for MMC3 R6/R7.
#include "nes/mapper.h"
int g_current_bank, g_mmc3_r6_odd, g_mmc3_r7_even, g_mmc3_bank_a000;
const uint8_t* g_prg_pages[4];
static const uint8_t* s_prg;
static int s_banks8;
static uint8_t s_select, s_regs[8];
static void apply() {
    if (!s_prg || !s_banks8) return;
    int r6 = s_regs[6] % s_banks8, r7 = s_regs[7] % s_banks8;
    g_prg_pages[0] = s_prg + r6 * 0x2000;
    g_prg_pages[1] = s_prg + r7 * 0x2000;
    g_prg_pages[2] = s_prg + (s_banks8 - 2) * 0x2000;
    g_prg_pages[3] = s_prg + (s_banks8 - 1) * 0x2000;
    g_current_bank = r6 / 2; g_mmc3_r6_odd = r6 & 1; g_mmc3_r7_even = !(r7 & 1); g_mmc3_bank_a000 = r7 / 2;
}
void mapper_init(const uint8_t* prg, int banks16, int, int) { s_prg = prg; s_banks8 = banks16 * 2; apply(); }
void mapper_init_chr(const uint8_t*, int) {}
void mapper_write(uint16_t addr, uint8_t v) {
    if (addr < 0xA000 && !(addr & 1)) s_select = v;
    else if (addr < 0xA000) { s_regs[s_select & 7] = v; apply(); }
}
int mapper_clock_scanline() { return 0; }
const uint8_t* mapper_get_switchable_bank() { return g_prg_pages[0]; }
const uint8_t* mapper_get_fixed_bank() { return g_prg_pages[2]; }
uint8_t mapper_peek_prg(uint16_t addr) {
    if (addr < 0x8000) return 0;
    const uint8_t* p = g_prg_pages[(addr - 0x8000) >> 13];
    return p ? p[addr & 0x1FFF] : 0;
}
int mapper_get_mirroring() { return 2; }
int mapper_get_type() { return 4; }
void mapper_set_bank(int b) { g_current_bank = b; }
void mapper_get_mmc3_chr_regs(uint8_t*, uint8_t*) {}
void mapper_get_state(MapperState*) {}
void mapper_set_state(const MapperState*) {}
void mapper_set_chr_callback(void (*)(uint8_t*, int, void*), void*) {}
