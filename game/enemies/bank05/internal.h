// Bank-5 behaviour routines that other files of this folder call by name.
#pragma once

void func_A43C_b2();  // $A43C: the RTS that ends the hopping enemy's switch to its dash state
void func_A451_b2();  // $A451: one step along the facing with wall probe sets $20/$21; C = blocked
void func_A498_b2();  // $A498: three shots (type $B6) aimed above/at/below the player; X kept
void func_A518_b2();  // $A518: aim object X at the player at 4 px per frame (speeds, obj_dir)
void func_A553_b2();  // $A553: the RTS of the four-way mover's off-screen branch
void func_A554_b2();  // $A554: one horizontal step along obj_dir bit 1, no collision
void func_A7BE_b2();  // $A7BE: bouncing wanderer, one frame (diagonal steps, bounces while obj_work_a runs)
void func_A022_b2();  // $A022: three-shot thrower, one frame (state dispatch through tmp_00/tmp_01)
void func_A1DC_b2();  // $A1DC: the RTS that ends the falling shot
void func_A1DD_b2();  // $A1DD: leaping shooter, one frame (bursts standing, leaps, bursts in the air)
void func_A252_b2();  // $A252: the leaping shooter's shooting subroutine (faces, bursts, starts the leap)
void func_A393_b2();  // $A393: hopping enemy, one frame
void func_A561_b2();  // $A561: burst cannon, one frame
void func_A87D_b2();  // $A87D: wall crawler, one frame
