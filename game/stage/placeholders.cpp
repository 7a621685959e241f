// Stage-engine routines that the game flow calls directly and that are not translated yet.
#include "game/placeholders.h"
#include "game/stage/stage.h"

// Camera and horizontal scrolling.
PLACEHOLDER_ROUTINE(func_E16A, 0xE16A)
// Column streaming: one background column into the PPU update buffer.
PLACEHOLDER_ROUTINE(func_E4F1, 0xE4F1)
