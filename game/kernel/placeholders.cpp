// Routines of later subsystems that the kernel calls, not translated yet.
#include "game/kernel/k2.h"
#include "game/placeholders.h"

// Object services: draw all objects; set an object's animation.
PLACEHOLDER_ROUTINE(func_F034, 0xF034)
PLACEHOLDER_ROUTINE(func_F835, 0xF835)
// Sound driver (8 KB bank 22 at $8000): per-frame update, start a sound.
PLACEHOLDER_BANKED_ROUTINE(func_8000_b11, 0x8000, 11)
PLACEHOLDER_BANKED_ROUTINE(func_8003_b11, 0x8003, 11)
// Text engine (8 KB bank 14 at $A000): start message X, next character.
PLACEHOLDER_BANKED_ROUTINE(func_8006_b7, 0x8006, 7)
PLACEHOLDER_BANKED_ROUTINE(func_8003_b7, 0x8003, 7)
