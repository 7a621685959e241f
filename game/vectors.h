// The game's three vectors.
#pragma once

void func_RESET();
void func_NMI();
void func_IRQ();
