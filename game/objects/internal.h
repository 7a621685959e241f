// Object routines shared between the objects folder's own files (and their tests).
#pragma once

#include "game/objects/objects.h"

// $FC45 and $FC4D continue the free-slot search of func_FC43 from the caller's X.
void func_FC45();
void func_FC4D();
// $FC55 continues the search of func_FC53 from the caller's Y.
void func_FC55();
// $F858, $F860 and $F868 are later steps of the child set-up func_F846.
void func_F858();
void func_F860();
void func_F868();

// $800C: the object engine's loop over the slots (8 KB bank 28).
void func_800C_b14();

// Shot hits and contact damage, called by the object engine.
void func_8102_b14();  // shot hits on object X
void func_8109_b14();  // the same past the attribute test
void func_82B8_b14();  // boss defeat of object X
void func_8097_b14();  // contact damage from object X to the player

// Platform tests and pushes for the player (slot 0), called by the movers with collision.
void func_F97E();  // vertical platform test: carry set on a hit, tmp_11 = overlap
void func_FA00();  // sideways platform test: carry set on a hit, tmp_10 = overlap
void func_FA53();  // tmp_10 = A = |x of slot 0 - x of slot Y| (low byte)
void func_FA6C();  // tmp_11 = A = |obj_y of slot 0 - obj_y of slot Y|
void func_FA7D();  // push X left by tmp_10, then the x compare
void func_FA91();  // push X right by tmp_10, then the x compare
void func_FAA2();  // the x compare with tmp_03:tmp_02 alone
void func_FAAE();  // push X up by tmp_11, then the y compare
void func_FABF();  // push X down by tmp_11, then the y compare
void func_FAD6();  // the y compare with tmp_03:tmp_02 alone

// Energy meters and the end of the drawer's meter loop.
void func_F2BB();  // draw energy meter X (0-2) into the OAM buffer
void func_F2BA();  // the RTS that ends the object drawer's meter loop
// $8096: the object engine's final RTS.
void func_8096_b14();
// Shot hits: entries reached from other code of the same bank.
void func_811F_b14();  // turn shot tmp_10 back
void func_81B6_b14();  // damage application on object X
void func_824D_b14();  // common exit of the shot hits
void func_825E_b14();  // the player's contact attack on object X
void func_FBD2();  // point tmp_01:tmp_00 / tmp_02 in the shot box of object X

// Sprite renderer: cull, animate and draw object X ($F06B); animate and draw X at
// tmp_13/tmp_12 ($F108); the meter loop ($F298).
void func_F06B();
void func_F108();
void func_F298();
