// Entry table of 8 KB bank 5 ($A000-$A020): JMPs to the bank's behaviours, reached through
// the object engine's pointer table like the routines' own addresses. Slots 4-8 ($A00C-
// $A01A) hold no code of their own (a jump there is a dispatch miss); $A021 is an RTS byte.
#include "game/enemies/bank05/internal.h"
#include "runtime/kit.h"

// $A000: JMP $A1DD, the leaping shooter.
ROUTINE(func_A000_b2) { return jmp(func_A1DD_b2); }
// $A003: JMP $A022, the three-shot thrower.
ROUTINE(func_A003_b2) { return jmp(func_A022_b2); }
// $A006: JMP $A393, the hopping enemy.
ROUTINE(func_A006_b2) { return jmp(func_A393_b2); }
// $A009: JMP $A561, the burst cannon.
ROUTINE(func_A009_b2) { return jmp(func_A561_b2); }
// $A01B: JMP $A7BE, the bouncing wanderer.
ROUTINE(func_A01B_b2) { return jmp(func_A7BE_b2); }
// $A01E: JMP $A87D, the wall crawler.
ROUTINE(func_A01E_b2) { return jmp(func_A87D_b2); }
