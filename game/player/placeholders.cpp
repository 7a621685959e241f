// Player routines that other subsystems call directly and that are not translated yet.
#include "runtime/kit.h"
#include "game/stage/stage.h"

// The player's per-frame update (object slot 0).
PLACEHOLDER(func_CD34);
