// A whole cartridge for end-to-end runs of the scenes: the small playable stage with the
// scenes' tables and screens beside it, and the script text that takes the real program
// from power-on through stage 0 into the scene that follows a stage's end.
#pragma once

#include <string>

#include "tests/support/cartridge.h"

namespace scene_cartridge {

// stage_cartridge::small_stage() with scene_data::put_scene_data() added.
CartridgeBuilder make();

// The exit reason that leads past the scene after a boss: the fortress map, or the final
// sequence once six fortress stages are cleared. A reason whose low seven bits are 0 (the
// boss's teleport stores $80) plays the scene after a boss instead.
constexpr int kReasonFortress = 0xFF;
// The `fortress_progress` that turns the after-stage exit into the final sequence.
constexpr int kFinalProgress = 6;

// Script lines from power-on into stage 0's first life: the front end's way into the stage,
// the start of the life, then a few passes of the stage loop.
std::string script_to_stage();

// Script lines, to follow script_to_stage(): `fortress_progress` := `progress`, then the
// stage ended with `reason` as the running stage would end it (the stage loop tests
// `stage_exit_reason` at the end of its pass and leaves for the after-stage exit).
std::string script_end_stage(int progress, int reason = kReasonFortress);

}  // namespace scene_cartridge
