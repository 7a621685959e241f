// Front-end entry table (8 KB bank 24 at $8000, $9000-$9008): the three jumps through which
// the stage engine enters the front end after a cleared stage, after the last life and
// after a lost life in the final phase. $9009, the fourth entry, is the opening's own code.
#include "game/frontend/internal.h"
#include "runtime/kit.h"

// $9000: stage-clear screen, then the phase logic; returns to the stage loop.
ROUTINE(func_9000_b12) {
    return jmp(func_9410_b12);
}

// $9003: game-over screen; returns to the stage loop, or leaves for good by its own jumps.
ROUTINE(func_9003_b12) {
    return jmp(func_985D_b12);
}

// $9006: final-stage set-up past the two PLA of $9ABC (the stage loop jumps here, so there
// is no return address to drop); never returns.
ROUTINE(func_9006_b12) {
    return jmp(func_9ABE_b12);
}
