// Kernel routines not translated yet.
#include "game/placeholders.h"
#include "game/vectors.h"

PLACEHOLDER_ROUTINE(func_RESET, 0xFE00)
PLACEHOLDER_ROUTINE(func_NMI, 0xC000)
PLACEHOLDER_ROUTINE(func_IRQ, 0xC143)
