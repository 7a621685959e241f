// Behaviour routines of 8 KB bank 28 not translated yet.
#include "runtime/kit.h"

// Walker and hopper boss pair (types $52 and $53): the head at $9FF7 runs on into bank 29
PLACEHOLDER(func_9FF7_b14);
