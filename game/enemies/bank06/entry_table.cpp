// Bank 6's entry table and its lone-RTS entries (8 KB bank 6, run at $A000-$A014, $A1C7,
// $A539, $A576, $A5BB): the seven entry JMPs to the bank's behaviours, made through the
// dispatcher at their run addresses, and the single RTS bytes other code branches to.
// layout: runs at $A000
#include "runtime/kit.h"

// The entry table: one JMP per behaviour. The bank runs below its names, so each target is
// reached through the dispatcher with its run address.
// $A000: hopping gunner ($A01C).
ROUTINE(func_8000_b3) { return jmp_addr(0xA01C); }
// $A003: shielded leaper ($A24E).
ROUTINE(func_8003_b3) { return jmp_addr(0xA24E); }
// $A006: triple-shot launcher ($A4B3).
ROUTINE(func_8006_b3) { return jmp_addr(0xA4B3); }
// $A009: hopping walker ($A698).
ROUTINE(func_8009_b3) { return jmp_addr(0xA698); }
// $A00C: dropping crawler ($A472).
ROUTINE(func_800C_b3) { return jmp_addr(0xA472); }
// $A00F: homing shot ($A62B).
ROUTINE(func_800F_b3) { return jmp_addr(0xA62B); }
// $A012: twin shot ($A8E0).
ROUTINE(func_8012_b3) { return jmp_addr(0xA8E0); }

// $A1C7: the RTS that ends the random hop set-up.
ROUTINE(func_81C7_b3) { return rts(); }
// $A539: a lone RTS inside the triple-shot launcher's code.
ROUTINE(func_8539_b3) { return rts(); }
// $A576: a lone RTS inside the triple-shot launcher's code.
ROUTINE(func_8576_b3) { return rts(); }
// $A5BB: the RTS in front of the three-shot spawner.
ROUTINE(func_85BB_b3) { return rts(); }
