// Bank-4 behaviour routines that other files of this folder call by name.
#pragma once

void func_80A6_b2();  // $A0A6: the RTS that ends the ground boss's ground step
void func_82FC_b2();  // $A2FC: the RTS in front of the state-table walker handler
void func_8381_b2();  // $A381: the RTS that ends the frame-1 hold
void func_83FA_b2();  // $A3FA: the RTS that ends the one-child spawn at the parent and the row spawner
void func_8503_b2();  // $A503: the RTS after the patrolling hopper's first hop
