// Machine harness for tests: loads a synthetic cartridge through the real mapper, resets
// every runtime module, sets RAM and registers, and calls routines.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/support/cartridge.h"

class Machine {
public:
    // Loads the cartridge (default: an empty MMC3 image) and puts the machine in its
    // power-on state with a clean clock, shadow stack and transfer state.
    explicit Machine(const CartridgeBuilder& cart = CartridgeBuilder());
    ~Machine();

    // MMC3 bank select + data writes through the bus: R6 at $8000, R7 at $A000.
    void map_prg(int r6, int r7);

    void set_ram(uint16_t addr, std::initializer_list<uint8_t> bytes);
    uint8_t ram(uint16_t addr) const { return g_ram[addr & 0x7FF]; }

    // Calls a routine as the fiber start or an interrupt would (no JSR): 1 ran, 0 missed.
    int call(RoutineFn fn);
    int call_addr(uint16_t addr);

    // Installs a frame callback in place of the host's for the lifetime of the machine.
    static void set_frame_callback(std::function<void()> fn);

    std::vector<uint8_t> image;
};

// Clock, shadow stack, transfer state, frame count and pads back to their start values.
void harness_reset_runtime();
// The game's task channels in RAM as at a frame end where every task waits (channel 0
// sleeping, the others free): a machine that can be saved and continued.
void harness_tasks_wait();

// Registers a routine for the lifetime of the object, putting back what was there before.
class ScopedRoutine {
public:
    ScopedRoutine(uint16_t addr, int bank, RoutineFn fn, const char* name);
    ~ScopedRoutine();

private:
    uint16_t addr_;
    int bank_;
    RoutineFn old_;
    const char* old_name_ = nullptr;
    int count_before_;
};
