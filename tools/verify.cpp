// Verify modes without a reference emulator: the fall-back to the native run, and the
// native NMI that the game hook runs every frame.
#include "tools/verify.h"

#include <cstdio>

#include "game/vectors.h"
#include "runtime/dispatch.h"

int g_run_mode = 0;

void verify_mode_init(const char*) {
    if (g_run_mode == 0) return;
    std::fprintf(stderr, "[verify] Nestopia not compiled in, falling back to native\n");
    g_run_mode = 0;
}

int verify_mode_run_nmi() {
    kit_run(func_NMI);
    return 1;
}

int verify_mode_get_divergence_count() { return 0; }
