// The 6502 register record and the machine memories every translated routine works on.
#pragma once
#include <cstdint>

// Eleven bytes in this order; the flag bytes are the truth, P is only reported.
struct Cpu6502 {
    uint8_t A, X, Y, S, P;
    uint8_t N, V, D, I, Z, C;
};
static_assert(sizeof(Cpu6502) == 11);

extern Cpu6502 g_cpu;

extern uint8_t g_ram[2048];      // $0000-$07FF, mirrored through $1FFF; page 1 is the stack
extern uint8_t g_sram[8192];     // $6000-$7FFF, not saved
extern uint8_t g_chr_ram[8192];  // pattern memory
extern uint8_t g_ppu_nt[4096];   // four 1 KB nametables
extern uint8_t g_ppu_oam[256];
extern uint8_t g_ppu_pal[32];
extern uint8_t g_chr_is_rom;

extern uint8_t g_controller1_buttons;  // bit 7 A, 6 B, 5 SELECT, 4 START, 3 UP, 2 DOWN, 1 LEFT, 0 RIGHT
extern uint8_t g_controller2_buttons;
extern uint64_t g_frame_count;
extern uint8_t g_turbo;
extern uint16_t g_rti_target;  // address popped by the last translated RTI
extern uint8_t g_rti_taken;    // set by every translated RTI (see kit_run_interrupt)

// Light gun: present and switched off (nothing sets g_zapper_enabled).
extern uint8_t g_zapper_enabled;
extern int g_zapper_x, g_zapper_y;
extern uint8_t g_zapper_trigger;
extern const uint32_t* zapper_framebuf;
extern uint8_t zapper_framebuf_mask;
extern void (*zapper_render_callback)();
extern uint8_t zapper_prev_trigger;
extern int g_render_width;

// Widescreen sprite side tables: present and switched off (nothing sets g_ws_oam_sidecar).
extern uint8_t g_ws_oam_sidecar;
extern int16_t g_ws_shadow_x16[64];
extern uint16_t g_oam_x16[64];
extern uint8_t g_ws_obj_ctx_valid;
extern uint8_t g_ws_obj_rel8;
extern int16_t g_ws_obj_true_rel;

// Status byte assembled from the flag bytes (bits 5 and 4 as given in `extra`).
inline uint8_t cpu_status_byte(uint8_t extra) {
    return static_cast<uint8_t>(g_cpu.N << 7 | g_cpu.V << 6 | g_cpu.D << 3 | g_cpu.I << 2 |
                                g_cpu.Z << 1 | g_cpu.C | extra);
}
// Takes N, V, D, I, Z, C from a status byte; bits 5 and 4 are ignored.
inline void cpu_set_status(uint8_t p) {
    g_cpu.N = p >> 7 & 1;
    g_cpu.V = p >> 6 & 1;
    g_cpu.D = p >> 3 & 1;
    g_cpu.I = p >> 2 & 1;
    g_cpu.Z = p >> 1 & 1;
    g_cpu.C = p & 1;
}
inline void cpu_push(uint8_t v) {
    g_ram[0x100 + g_cpu.S] = v;
    g_cpu.S = static_cast<uint8_t>(g_cpu.S - 1);
}
inline uint8_t cpu_pull() {
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 1);
    return g_ram[0x100 + g_cpu.S];
}
// The three-byte frame of an interrupt: return address 0, status with bit 5; I unchanged.
inline void cpu_push_interrupt_frame() {
    cpu_push(0);
    cpu_push(0);
    cpu_push(cpu_status_byte(0x20));
}

// Power-on state of the machine; run once after the mapper and CHR banks are set up.
void runtime_init();
// Puts whole memories back (RAM, SRAM, pattern memory, name tables, palette, OAM; a null
// one is kept) and marks them written, for the readers of the write marks: state loads,
// rewinds and snapshots.
void runtime_put_memories(const uint8_t* ram, const uint8_t* sram, const uint8_t* chr, const uint8_t* nt,
                          const uint8_t* pal, const uint8_t* oam);
// Frame count, RTI target and both pads (buttons and shift registers) back to their start.
void runtime_reset_frame_and_pads();

void runtime_get_controller_shift(uint8_t* pad1, uint8_t* pad2, uint8_t* strobe);
void runtime_set_controller_shift(uint8_t pad1, uint8_t pad2, uint8_t strobe);
void runtime_set_zapper_framebuf(const uint32_t* framebuf);
void runtime_set_zapper_render_callback(void (*fn)());
int zapper_light_detected();
