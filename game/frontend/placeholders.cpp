// Front-end and menu routines not translated yet.
#include "runtime/kit.h"

// Weapon award screen (8 KB bank 2, $8000-$816E)

// Weapon menu (8 KB bank 2, $8003-$8477)

// Weapon sub-screen window (8 KB bank 2, $80E6-$850D)

// Password check and display (8 KB bank 3, $A020-$A9D5)
PLACEHOLDER(func_A020_b1);
PLACEHOLDER(func_A9B1_b1);
PLACEHOLDER(func_A9D5_b1);

// Front-end entry table and game start (8 KB bank 24, $9000-$9ABE)

// Final-stage set-up (8 KB bank 24, $9006-$9ABC)

// Front-end shared services (8 KB bank 24, $93E9-$9936)

