// The save-state loader on arbitrary file contents: a refused file changes nothing, an
// accepted one leaves a state that saves and loads again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "tools/savestate.h"

namespace {

// Copies RAM, video memory, CPU state and the frame counter into one byte vector in a fixed order,
// so that two snapshots can be compared with a single !=.
std::vector<uint8_t> machine_bytes() {
    std::vector<uint8_t> b;
    auto add = [&](const void* p, size_t n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    };
    add(g_ram, sizeof g_ram);
    add(g_chr_ram, sizeof g_chr_ram);
    add(g_ppu_nt, sizeof g_ppu_nt);
    add(g_ppu_pal, sizeof g_ppu_pal);
    add(g_ppu_oam, sizeof g_ppu_oam);
    add(&g_cpu, sizeof g_cpu);
    add(&g_frame_count, sizeof g_frame_count);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_machine();
    const std::string path = fuzz_write_file("state.sav", data, size);
    // Taken after fuzz_machine and before the load, so that a difference found below comes from
    // the load.
    const std::vector<uint8_t> before = machine_bytes();
    if (savestate_load(path.c_str()) == 0) {
        if (machine_bytes() != before) fuzz_fail("a refused save state changed the machine");
        return 0;
    }
    // Only an accepted input gets here. It is saved under a second name, and the return codes of
    // that save and of the reload decide the result.
    const std::string again = fuzz_scratch_dir() + "/again.sav";
    if (savestate_save(again.c_str()) != 1) fuzz_fail("a loaded state cannot be saved again");
    if (savestate_load(again.c_str()) != 1) fuzz_fail("a state just saved is refused");
    return 0;
}
