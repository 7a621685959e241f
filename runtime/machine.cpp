/*
 * Holds the emulated machine's CPU state and memories as globals and brings them to a known state.
 * runtime_init does the power-up fill, runtime_put_memories overwrites blocks from caller buffers,
 * and runtime_reset_frame_and_pads clears the frame, RTI and controller state. Both memory
 * routines mark every block written after their copies or fills, so that readers look again.
 */
#include <cstdio>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/devices.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "runtime/written.h"

Cpu6502 g_cpu;
uint8_t g_ram[2048];
uint8_t g_sram[8192];
uint8_t g_chr_ram[8192];
uint8_t g_ppu_nt[4096];
uint8_t g_ppu_oam[256];
uint8_t g_ppu_pal[32];
uint8_t g_chr_is_rom = 0;
// Every block counts as written until each reader has taken its first look.
uint64_t g_written_marks = ~uint64_t{0};

uint8_t g_controller1_buttons = 0;
uint8_t g_controller2_buttons = 0;
uint64_t g_frame_count = 0;
uint8_t g_turbo = 0;
uint16_t g_rti_target = 0;
uint8_t g_rti_taken = 0;

void runtime_reset_frame_and_pads() {
    g_frame_count = 0;
    g_rti_target = 0;
    g_rti_taken = 0;
    g_controller1_buttons = g_controller2_buttons = 0;
    runtime_set_controller_shift(0, 0, 0);
}

void runtime_put_memories(const uint8_t* ram, const uint8_t* sram, const uint8_t* chr, const uint8_t* nt,
                          const uint8_t* pal, const uint8_t* oam) {
    // A null pointer leaves its block unchanged; a non-null one must supply the array's full size.
    if (ram) std::memcpy(g_ram, ram, sizeof g_ram);
    if (sram) std::memcpy(g_sram, sram, sizeof g_sram);
    if (chr) std::memcpy(g_chr_ram, chr, sizeof g_chr_ram);
    if (nt) std::memcpy(g_ppu_nt, nt, sizeof g_ppu_nt);
    if (pal) std::memcpy(g_ppu_pal, pal, sizeof g_ppu_pal);
    if (oam) std::memcpy(g_ppu_oam, oam, sizeof g_ppu_oam);
    runtime_mark_all_written();
}

void runtime_init() {
    std::memset(&g_cpu, 0, sizeof g_cpu);
    std::memset(g_ram, 0, sizeof g_ram);
    std::memset(g_sram, 0xFF, sizeof g_sram);
    // With the flag set, the array's contents survive, because nothing here would reload them.
    if (!g_chr_is_rom) std::memset(g_chr_ram, 0, sizeof g_chr_ram);
    std::memset(g_ppu_oam, 0, sizeof g_ppu_oam);
    std::memset(g_ppu_pal, 0, sizeof g_ppu_pal);
    std::memset(g_ppu_nt, 0, sizeof g_ppu_nt);
    runtime_mark_all_written();
    // Must follow the memset, which zeroes both: a 6502 leaves reset with interrupts masked.
    g_cpu.S = 0xFD;
    g_cpu.I = 1;
    apu_init();
    ppu_open_trace();
    runtime_read_policies();
    coroutine_forget_dropped_tasks();  // no load of an earlier machine is carried out on this one
}
