// The keybinds file on arbitrary text: it loads without a fault and every binding it
// leaves is one the input path can use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "host/keybinds.h"

namespace {

void check_pad(const PadBinds* pad) {
    if (!pad) fuzz_fail("no pad bindings");
    if (pad->deadzone < 0 || pad->deadzone > 32767)
        fuzz_fail("dead zone out of range", std::to_string(pad->deadzone));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_write_file("keybinds.ini", data, size);
    keybinds_reset();
    keybinds_init((fuzz_scratch_dir() + "/brivantis").c_str());
    check_pad(keybinds_get_pad(1));
    check_pad(keybinds_get_pad(2));
    // Reading the keys must stay inside the keyboard state array whatever was bound.
    static uint8_t keys[SDL_NUM_SCANCODES];
    keybinds_read_player(keys, 1);
    keybinds_read_player(keys, 2);
    return 0;
}
