// Verify modes without a reference emulator: the fall-back to the native run, and the
// native NMI that the game hook runs every frame (the game's own runner, registered by the
// host).
#include "tools/verify.h"

#include <cstdio>

int g_run_mode = 0;

namespace {
void (*s_native_nmi)() = nullptr;
}  // namespace

void verify_mode_set_native_nmi(void (*run_nmi)()) { s_native_nmi = run_nmi; }

void verify_mode_init(const char*) {
    if (g_run_mode == 0) return;
    std::fprintf(stderr, "[verify] Nestopia not compiled in, falling back to native\n");
    g_run_mode = 0;
}

int verify_mode_run_nmi() {
    if (s_native_nmi) s_native_nmi();
    return 1;
}

int verify_mode_get_divergence_count() { return 0; }
