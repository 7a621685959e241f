#include "host/game_hooks.h"

#include "game/vectors.h"
#include "runtime/dispatch.h"

int game_dispatch_override(uint16_t addr) { return addr < 0x8000 ? 1 : 0; }

void game_run_nmi() { kit_run(func_NMI); }

void game_run_main() { kit_run(func_RESET); }
