/*
 * Routes CPU reads and writes by address range to RAM, PPU, APU, controller ports, SRAM or the
 * mapper. The inline accessors in the header handle RAM themselves and pass other reads here,
 * while writes from 0x8000 up go straight to the mapper. Controller state lives in three
 * file-local bytes: a strobe write to 0x4016 loads them, and reads of 0x4016 and 0x4017 consume
 * them.
 */
#include "runtime/bus.h"

#include <cstring>

#include "runtime/devices.h"
#include "runtime/written.h"

// The PRG windows and bank bookkeeping, set by the mapper.
const uint8_t* g_prg_pages[4];
int g_current_bank;
int g_mmc3_r6_odd;
int g_mmc3_r7_even;
int g_mmc3_bank_a000;

// Controller ports.
namespace {
uint8_t s_pad_strobe = 0;
uint8_t s_pad1_shift = 0;
uint8_t s_pad2_shift = 0;

uint8_t read_pad(uint8_t live, uint8_t& shift) {
    // While strobe is high, reads repeat the live top button bit and leave the shift register
    // alone.
    if (s_pad_strobe) return static_cast<uint8_t>((live >> 7) | 0x40);
    uint8_t bit = shift >> 7;
    shift = static_cast<uint8_t>(shift << 1);
    return static_cast<uint8_t>(bit | 0x40);
}

uint8_t read_zapper() {
    // Acts only on the press edge, so holding the trigger does not clear the poll state again.
    if (g_zapper_trigger && !zapper_prev_trigger) {
        ppu_clear_spr0_poll();
    }
    zapper_prev_trigger = g_zapper_trigger;
    int light = zapper_light_detected();
    // Both flags are active low: trigger pulled with light seen gives 0x40, neither gives 0x58.
    return static_cast<uint8_t>(0x40 | (light ? 0 : 0x08) | (g_zapper_trigger ? 0 : 0x10));
}

void oam_dma(uint8_t page) {
    for (int i = 0; i < 256; ++i)
        g_ppu_oam[i] = nes_read(static_cast<uint16_t>(page << 8 | i));
    if (!g_ws_oam_sidecar) return;
    // These pages all mirror RAM page 2 (0x0A00 & 0x7FF = 0x200), the one paired with the 16-bit X
    // shadow; other sources fall back to each sprite's X byte.
    if (page == 0x02 || page == 0x0A || page == 0x12 || page == 0x1A) {
        for (int i = 0; i < 64; ++i) g_oam_x16[i] = static_cast<uint16_t>(g_ws_shadow_x16[i]);
    } else {
        for (int i = 0; i < 64; ++i) g_oam_x16[i] = g_ppu_oam[i * 4 + 3];
    }
}
}  // namespace

uint8_t nes_read_io(uint16_t addr) {
    if (addr < 0x2000) return g_ram[addr & 0x7FF];
    if (addr < 0x4000) return ppu_read_reg(static_cast<uint16_t>(0x2000 + (addr & 7)));
    if (addr < 0x4020) {
        if (addr == 0x4015) return apu_read_status();
        if (addr == 0x4016) return read_pad(g_controller1_buttons, s_pad1_shift);
        if (addr == 0x4017) {
            if (g_zapper_enabled) return read_zapper();
            return read_pad(g_controller2_buttons, s_pad2_shift);
        }
        return 0;
    }
    if (addr < 0x6000) return 0xFF;
    if (addr < 0x8000) return g_sram[addr - 0x6000];
    // Picks an 8 KB window: 0xC000 gives index 2. A null window reads as 0xFF.
    const uint8_t* page = g_prg_pages[(addr - 0x8000) >> 13];
    return page ? page[addr & 0x1FFF] : 0xFF;
}

void nes_write_io(uint16_t addr, uint8_t value) {
    if (addr < 0x2000) {
        nes_write(addr, value);
        return;
    }
    if (addr < 0x4000) {
        ppu_write_reg(static_cast<uint16_t>(0x2000 + (addr & 7)), value);
        return;
    }
    if (addr < 0x4020) {
        if (addr == 0x4014) {
            oam_dma(value);
        } else if (addr == 0x4016) {
            if (value & 1) {
                s_pad_strobe = 1;
            } else if (s_pad_strobe) {
                s_pad_strobe = 0;
                s_pad1_shift = g_controller1_buttons;
                s_pad2_shift = g_controller2_buttons;
            }
        } else {
            apu_write(addr, value);
        }
        return;
    }
    if (addr < 0x6000) return;
    if (addr < 0x8000) {
        g_sram[addr & 0x1FFF] = value;
        runtime_mark_sram_written(addr & 0x1FFF);
        return;
    }
    mapper_write(addr, value);
}

uint16_t nes_read16(uint16_t addr) {
    return static_cast<uint16_t>(nes_read(addr) | nes_read(static_cast<uint16_t>(addr + 1)) << 8);
}

uint16_t nes_read16_jmpbug(uint16_t addr) {
    // The high byte stays in the same page: a pointer at 0x02FF takes it from 0x0200.
    uint16_t hi_addr = static_cast<uint16_t>((addr & 0xFF00) | ((addr + 1) & 0xFF));
    return static_cast<uint16_t>(nes_read(addr) | nes_read(hi_addr) << 8);
}

void runtime_get_controller_shift(uint8_t* pad1, uint8_t* pad2, uint8_t* strobe) {
    if (pad1) *pad1 = s_pad1_shift;
    if (pad2) *pad2 = s_pad2_shift;
    if (strobe) *strobe = s_pad_strobe;
}

void runtime_set_controller_shift(uint8_t pad1, uint8_t pad2, uint8_t strobe) {
    // Restores the shift position directly, without relatching the buttons.
    s_pad1_shift = pad1;
    s_pad2_shift = pad2;
    s_pad_strobe = strobe ? 1 : 0;
}
