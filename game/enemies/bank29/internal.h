// Bank-29 behaviour routines that other files of this folder call by name.
#pragma once

void func_ABE9_b14();  // $ABE9: the RTS in front of the homing step
void func_ABEA_b14();  // $ABEA: homing step toward the player (tail, ends the frame)
void func_AC27_b14();  // $AC27: spawn gate: C = 0 with Y = a free slot below X, else C = 1
void func_B18E_b14();  // $B18E: walker tail: turn on C = blocked, then the 300-frame lifetime count
void func_B198_b14();  // $B198: walker tail from the lifetime count on (no turn)
void func_B1D8_b14();  // $B1D8: hopper tail: fall step, random jump speed on landing
void func_B2AF_b14();  // $B2AF: descending step that presses a player on top down with it
void func_B2AE_b14();  // $B2AE: the RTS that ends the wrap-around vertical mover
void func_B34B_b14();  // $B34B: the RTS that ends the periodic emerger
void func_B500_b14();  // $B500: walker tail: wall jumps on the ground, turn on the fourth
void func_BB01_b14();  // $BB01: shot-hit step keeping obj_anim; at 0 hp frees X and the upper-half enemies
void func_AD65_b14();  // $AD65: swooper tail: far from the player once, on to the hover state
void func_ADC2_b14();  // $ADC2: swooper tail: reverse obj_dir every 60 frames
void func_ADD9_b14();  // $ADD9: drop one child (type $2F) ahead of and below slot X
void func_AE27_b14();  // $AE27: the RTS of the one-child drop
void func_AE42_b14();  // $AE42: row launcher: pieces tmp_01..4 of type $3B from the offset tables
void func_A4AF_b14();  // $A4AF: approach trigger: next state with the player under $40 px away
void func_A561_b14();  // $A561: rise: y speed $03:$00, up without collision (ends the frame)
void func_A698_b14();  // $A698: wall drop on C = blocked, else next state near the player
void func_AA55_b14();  // $AA55: landing hop: fall step, on landing jump $03:$44 and next state
void func_AA9A_b14();  // $AA9A: forward shot (type $1D) ahead of X; none free: C = 1
void func_A82E_b14();  // $A82E: A = a random fire wait from its table (stirs rng_state with the carry)
void func_A95F_b14();  // $A95F: the RTS in front of the debris burst
void func_A180_b14();  // $A180: boss death exit: fall, death animation, fly off, free the slot
void func_A1A2_b14();  // $A1A2: death exit from the rise on (nothing while the frame is not 0)
void func_A1E1_b14();  // $A1E1: the RTS that ends the death exit
void func_A249_b14();  // $A249: entrance wait (obj_work_d set once the introduction is over)
void func_B7DF_b14();  // $B7DF: boss fight start: player state 9, empty boss meter, music $0C
void func_BB27_b14();  // $BB27: the sweep's loop step (Y - 1, next slot 16 + Y while Y >= 0), then the rest of $BB01
