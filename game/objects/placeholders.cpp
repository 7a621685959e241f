// Object-service routines that the object engine calls, not translated yet.
#include "game/objects/objects.h"
#include "game/placeholders.h"

// Shot hits and weapon damage (8 KB bank 28 at $8000, and the fixed bank).
PLACEHOLDER_ROUTINE(func_8102_b14, 0x8102)
PLACEHOLDER_ROUTINE(func_8109_b14, 0x8109)
PLACEHOLDER_ROUTINE(func_82B8_b14, 0x82B8)
PLACEHOLDER_ROUTINE(func_FB7B, 0xFB7B)
// Contact damage to the player (8 KB bank 28 at $8000).
PLACEHOLDER_ROUTINE(func_8097_b14, 0x8097)
