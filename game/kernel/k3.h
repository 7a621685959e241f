// Raster-effect IRQ handlers, stage and room graphics set-up, the stage data bank switch
// and the sprite set loader; plus the kernel routines of other files that these call.
#pragma once
#include "game/kernel/k1.h"  // func_FF6B, func_FF3C, func_FF45

// ---- raster-effect handlers ($C152-$C4C3), reached through irq_vector ----------------
void func_C152_body(int entry);
// Effect e finds its handler through two byte tables: effect 2 takes its low byte from $C4CA and
// its high byte from $C4DC. The tables start $12 bytes apart, so effects run from 0 to $11; effect
// $12 would read its low byte out of the high-byte table.
void func_C152();
void func_C156();
void func_C160();
void func_C162();
void func_C165();
void func_C17B();
void func_C17E();
void func_C185();
void func_C18D();

// In the bodies of fades.cpp and joypad.cpp, entry numbers do not follow address order:
// func_C545_body takes 8 for $C547 but 4 for $C54A. An unlisted number falls through to the top of
// the routine, so a wrong one runs the whole routine without any error.
void func_C198_body(int entry);
void func_C198();
void func_C19D();
void func_C1A5();
void func_C1A9();
void func_C1AC();
void func_C1AE();
void func_C1B1();
void func_C1B4();
void func_C1B9();
void func_C1BB();
void func_C1BE();

void func_C1C1_body(int entry);
void func_C1C1();
void func_C1D0();
void func_C1D2();
void func_C1D5();
void func_C1DA();
void func_C1E5();
void func_C1F3();

void func_C200_body(int entry);
void func_C200();
void func_C203();
void func_C205();
void func_C208();
void func_C219();
void func_C21C();
void func_C220();
void func_C230();

void func_C235_body(int entry);
void func_C235();
void func_C240();
void func_C241();
void func_C244();
void func_C265();

void func_C26F_body(int entry);
void func_C26F();
void func_C279();
void func_C285();
void func_C28F();

void func_C297_body(int entry);
void func_C297();
void func_C29F();
void func_C2A1();
void func_C2A5();
void func_C2A9();
void func_C2B1();
void func_C2B8();
void func_C2BD();
void func_C2C0();
void func_C2C2();
void func_C2CA();

void func_C2D2_body(int entry);
void func_C2D2();
void func_C2E5();
void func_C2EE();
void func_C2F0();
void func_C2F2();
void func_C2F5();
void func_C2F7();
void func_C2FA();
void func_C2FF();

void func_C302_body(int entry);
void func_C302();
void func_C305();
void func_C309();
void func_C30C();
void func_C326();

void func_C32B_body(int entry);
void func_C32B();
void func_C341();
void func_C343();
void func_C355();
void func_C35F();
void func_C362();
void func_C365();
void func_C372();

void func_C375_body(int entry);
void func_C375();
void func_C37D();
void func_C384();
void func_C396();

void func_C3A3_body(int entry);
void func_C3A3();
void func_C3A8();
void func_C3AD();
void func_C3B6();
void func_C3BC();
void func_C3BF();
void func_C3C1();
void func_C3C9();

void func_C3CC_body(int entry);
void func_C3CC();
void func_C3D2();
void func_C3D5();
void func_C3F8();
void func_C3FB();
void func_C3FE();
void func_C400();
void func_C403();
void func_C405();

void func_C408_body(int entry);
void func_C408();
void func_C40C();
void func_C411();
void func_C417();
void func_C41F();
void func_C421();
void func_C424();
void func_C426();
void func_C430();
// Listed after $C430, though its address lies between $C411 and $C417; the order of these
// declarations is not the order of execution.
void func_C414();
void func_C447();

void func_C44A_body(int entry);
void func_C44A();
void func_C44D();
void func_C457();

void func_C469_body(int entry);
void func_C469();
void func_C478();
void func_C485();

void func_C49C_body(int entry);
void func_C49C();
void func_C49E();
void func_C4A2();
void func_C4A4();
void func_C4A8();
void func_C4AA();

// Common exit: $C4BA disables the raster interrupt, $C4BD restores Y, X, A, P and RTIs.
void func_C4BA_body(int entry);
// Leaving here means no further raster interrupt until something enables it again; a handler that
// needs another one has to leave by $C4BD.
void func_C4BA();
void func_C4BE();
void func_C4C0();
// Y comes off the stack first and P last, so a handler must have pushed A, X and Y in that order
// and balanced its own pushes before jumping here.
void func_C4BD();
void func_C4C2();
void func_C4C3();

// ---- stage and room graphics ($C816/$C83D), stage data bank ($C8A0) -------------------
void func_C816_body(int entry);
void func_C816();
void func_C818();
void func_C820();
void func_C829();
void func_C835();
void func_C840();
void func_C841();
void func_C848();
void func_C84C();
void func_C84D();
void func_C850();
void func_C851();
void func_C853();
void func_C860();
void func_C864();
void func_C868();
void func_C86E();
void func_C878();
// The second half of $C816, entered alone: it skips the stage-wide set-up and so relies on the
// background CHR banks already being chosen.
void func_C83D();

void func_C8A0_body(int entry);
// When screen data occupies $A000 the mapping is left alone, so a caller cannot assume level data
// is readable there afterwards.
void func_C8A0();
void func_C8A1();
void func_C8A8();
void func_C8AA();
void func_C8AC();
void func_C8B4();
void func_C8B8();

// ---- sprite set loader ($A000 of 8 KB bank 1) ----------------------------------------
void func_A000_b0();
