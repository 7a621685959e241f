// Hooks through which the generic runner reaches this game.
#pragma once
#include <cstdint>

// Non-zero when a missed dispatcher target is silent (this game: every address below $8000).
int game_dispatch_override(uint16_t addr);
// Runs the game's NMI vector.
void game_run_nmi();
// Enters the game's reset vector; does not return while the game runs.
void game_run_main();
