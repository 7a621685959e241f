// Stage-engine routines that the game flow calls directly and that are not translated yet.
#include "runtime/kit.h"
#include "game/stage/stage.h"

// Camera and horizontal scrolling.
PLACEHOLDER(func_E16A);
// Column streaming: one background column into the PPU update buffer.
PLACEHOLDER(func_E4F1);
