// Stage-engine routines not translated yet.
#include "runtime/kit.h"

// Game flow and main stage loop ($CABC)
PLACEHOLDER(func_CABC);

// Life loss, restart and stage exits ($CD0C)
PLACEHOLDER(func_CD0C);

