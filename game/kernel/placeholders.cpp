// Routines of later subsystems that the kernel calls, not translated yet.
#include "game/kernel/k2.h"
#include "game/placeholders.h"

// Stage engine: the game flow, run as task 0.
PLACEHOLDER_ROUTINE(func_C8D0, 0xC8D0)
// Object services: draw all objects; set an object's animation.
PLACEHOLDER_ROUTINE(func_F034, 0xF034)
PLACEHOLDER_ROUTINE(func_F835, 0xF835)
// Sound driver (8 KB bank 22 at $8000): per-frame update, start a sound.
PLACEHOLDER_ROUTINE(func_8000_b11, 0x8000)
PLACEHOLDER_ROUTINE(func_8003_b11, 0x8003)
// Text engine (8 KB bank 14 at $A000): start message X, next character.
PLACEHOLDER_ROUTINE(func_8006_b7, 0xA006)
PLACEHOLDER_ROUTINE(func_8003_b7, 0xA003)
