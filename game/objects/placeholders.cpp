// Object-service routines that the object engine calls, not translated yet.
#include "game/objects/objects.h"
#include "runtime/kit.h"

// Shot hits and weapon damage (8 KB bank 28 at $8000, and the fixed bank).
PLACEHOLDER(func_8102_b14);
PLACEHOLDER(func_8109_b14);
PLACEHOLDER(func_82B8_b14);
PLACEHOLDER(func_FB7B);
// Contact damage to the player (8 KB bank 28 at $8000).
PLACEHOLDER(func_8097_b14);
