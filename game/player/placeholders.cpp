// Player routines that other subsystems call directly and that are not translated yet.
#include "game/placeholders.h"
#include "game/stage/stage.h"

// The player's per-frame update (object slot 0).
PLACEHOLDER_ROUTINE(func_CD34, 0xCD34)
