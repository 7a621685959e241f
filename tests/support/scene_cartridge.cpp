#include "tests/support/scene_cartridge.h"

#include <cstdio>

#include "game/ram.h"
#include "tests/support/scene_data.h"
#include "tests/support/stage_cartridge.h"

namespace scene_cartridge {

CartridgeBuilder make() {
    CartridgeBuilder cart = stage_cartridge::small_stage();
    scene_data::put_scene_data(cart);
    return cart;
}

std::string script_to_stage() {
    char wait[64];
    // The life has started (player state 4: the cartridge's player keeps it), and the stage
    // loop runs its passes.
    std::snprintf(wait, sizeof wait, "WAIT_RAM8 %03X 04\nWAIT 20\n", player_state);
    return std::string(stage_cartridge::kScriptToStage) + wait;
}

std::string script_end_stage(int progress, int reason) {
    char s[96];
    std::snprintf(s, sizeof s, "WRITE_RAM8 %03X %02X\nWRITE_RAM8 %03X %02X\n", fortress_progress, progress & 0xFF,
                  stage_exit_reason, reason & 0xFF);
    return s;
}

}  // namespace scene_cartridge
