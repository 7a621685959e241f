// Bank-28 behaviour routines that other files of this folder call by name.
#pragma once

void func_9776_b14();  // $9776: one x step by the speed along obj_dir bit 1
void func_8C80_b14();  // $8C80: shot (type $2D) ahead of slot X into a free slot 31..16
void func_9B43_b14();  // $9B43: the RTS that ends the carrier
