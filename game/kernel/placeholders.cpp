// Routines of later subsystems that the kernel calls, not translated yet.
#include "game/kernel/k2.h"
#include "runtime/kit.h"

// Object services: draw all objects; set an object's animation.
PLACEHOLDER(func_F034);
PLACEHOLDER(func_F835);
// Sound driver (8 KB bank 22 at $8000): per-frame update, start a sound.
PLACEHOLDER(func_8000_b11);
PLACEHOLDER(func_8003_b11);
// Text engine (8 KB bank 14 at $A000): start message X, next character.
PLACEHOLDER(func_8006_b7);
PLACEHOLDER(func_8003_b7);
