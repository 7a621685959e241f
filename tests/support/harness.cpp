/*
 * Turns a cartridge image into a running machine for tests: the constructor hands the header
 * fields, PRG and CHR to the mapper, then starts the runtime and resets its state. The frame
 * callback is one per process, and destroying a machine clears it.
 */
#include "tests/support/harness.h"

#include <cstring>

#include "game/ram.h"
#include "host/game_hooks.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/shadow_stack.h"

namespace {
std::function<void()> s_frame_fn;
void frame_trampoline() {
    if (s_frame_fn) s_frame_fn();
}
}  // namespace

void harness_reset_runtime() {
    ppu_regs_reset();
    runtime_clock_reset();
    shadow_stack_reset();
    runtime_reset_frame_and_pads();
    runtime_transfer_reset();
}

Machine::Machine(const CartridgeBuilder& cart) : image(cart.image()) {
    host_install_hooks();  // as the program does at its start
    const uint8_t* prg = image.data() + 16;
    int prg16 = image[4];
    int chr8 = image[5];
    // The top of byte 6 is the mapper number's low nibble, the top of byte 7 its high nibble: $40
    // and $00 give 4, MMC3.
    mapper_init(prg, prg16, (image[6] >> 4) | (image[7] & 0xF0), image[6] & 1);
    g_chr_is_rom = chr8 > 0;
    mapper_init_chr(prg + prg16 * 16384, chr8);
    // NROM has no CHR banking: its loader copies the one bank itself.
    if (((image[6] >> 4) | (image[7] & 0xF0)) == 0 && chr8 > 0)
        std::memcpy(g_chr_ram, prg + prg16 * 16384, sizeof g_chr_ram);
    runtime_init();
    harness_reset_runtime();
}

Machine::~Machine() {
    s_frame_fn = nullptr;
    runtime_set_vblank_callback(nullptr);
}

void Machine::map_prg(int r6, int r7) {
    // With the upper bits of the select clear, MMC3 keeps R6 at $8000; each select must precede
    // its data write.
    nes_write(0x8000, 6);
    nes_write(0x8001, static_cast<uint8_t>(r6));
    nes_write(0x8000, 7);
    nes_write(0x8001, static_cast<uint8_t>(r7));
}

void Machine::set_ram(uint16_t addr, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) g_ram[addr++ & 0x7FF] = b;
}

int Machine::call(RoutineFn fn) { return kit_run(fn); }
int Machine::call_addr(uint16_t addr) { return kit_run_addr(addr); }

void Machine::set_frame_callback(std::function<void()> fn) {
    s_frame_fn = std::move(fn);
    runtime_set_vblank_callback(s_frame_fn ? frame_trampoline : nullptr);
}

ScopedRoutine::ScopedRoutine(uint16_t addr, int bank, RoutineFn fn, const char* name)
    : addr_(addr), bank_(bank), count_before_(runtime_routine_count()) {
    for (int i = 0; i < runtime_routine_count(); ++i) {
        const RoutineEntry* e = runtime_routine_at(i);
        if (e->addr == addr && e->bank == bank) old_name_ = e->name;
    }
    old_ = runtime_register_routine(addr, bank, fn, name);
}

ScopedRoutine::~ScopedRoutine() {
    // With no earlier routine the table is cut to its old length, which also drops anything
    // registered since, so nested objects must end in reverse order.
    if (old_) runtime_register_routine(addr_, bank_, old_, old_name_);
    else runtime_truncate_routines(count_before_);
}

void harness_tasks_wait() {
    for (int ch = 0; ch < 4; ++ch) g_ram[channel_table + 4 * ch + task_state] = ch == 0 ? 1 : 0;
}
