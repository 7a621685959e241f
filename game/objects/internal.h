// Object routines shared between the objects folder's own files (and their tests).
#pragma once

#include "game/objects/objects.h"

// $FC43: X := the highest free slot of 31..16, carry clear; none: carry set, X = 15.
// $FC45 and $FC4D continue the search from the caller's X.
void func_FC43();
void func_FC45();
void func_FC4D();
// $FC53: the same search in Y, X kept; $FC55 continues from the caller's Y.
void func_FC53();
void func_FC55();
// $F846: set up slot Y as a child of slot X with animation A; $F858, $F860 and $F868 are
// its later steps.
void func_F846();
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
void func_FB7B();      // which player shot hits object X
