// The iNES loader on arbitrary file contents: it must refuse or load without a fault.
#include <cstddef>
#include <cstdint>

#include "fuzz/support.h"
#include "host/runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_file("cart.nes", data, size);
    runner_load_rom(path.c_str());
    return 0;
}
