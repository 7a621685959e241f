// Behaviour routines of 8 KB bank 4 not translated yet.
#include "runtime/kit.h"

// Bank 4 entry table and shared routines ($8000-$884A)

// State-table behaviour with child waves ($8250-$831A)

// Patrolling hopper that answers the fire button ($849A-$85C1)

// Aimed object that sticks and changes type ($8633-$86BD)

// Jumping dropper ($879B-$881F)
