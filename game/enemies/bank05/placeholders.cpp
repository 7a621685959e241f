// Behaviour routines of 8 KB bank 5 not translated yet.
#include "runtime/kit.h"

// Bank 5 entry table ($A000-$A01E)

// Three-shot thrower ($A01A-$A1A3)

// Falling and bouncing shots ($A1B4-$A392)

// Leaping shooter ($A1DD-$A349)

// Hopping enemy ($A393-$A43C)

// Bank 5 facing-direction mover ($A451-$A45D)

// Three aimed shots and the timed dash state of the hopping enemy ($A462-$A4E2)

// Homing shot, aim subroutine and straight movers of bank 5 ($A50D-$A7BB)

// Burst cannon with random volleys and side-to-side hops ($A561-$A682)

// Rising and gliding platform ($A68E-$A6E1)

// Bouncing wanderer ($A748-$A879)

// Wall crawler ($A87D-$A92B)
