// Kernel: reset and task scheduler, task services and frame waits, NMI / post-NMI / IRQ
// entries, PPU update buffer flush, rendering switches, VRAM fill and OAM preparation.
#pragma once

#include "game/vectors.h"

// ---- reset and scheduler ($FE00-$FEF1) ----------------------------------------------
void func_FE00_body(int entry);
void func_FE00();
void func_FEAA();
void func_FE01(); void func_FE02(); void func_FE07(); void func_FE09(); void func_FE0C();
void func_FE0E(); void func_FE11(); void func_FE14(); void func_FE17(); void func_FE18();
void func_FE19(); void func_FE1B(); void func_FE1E(); void func_FE20(); void func_FE26();
void func_FE28(); void func_FE2B(); void func_FE37(); void func_FE39(); void func_FE3A();
void func_FE40(); void func_FE42(); void func_FE45(); void func_FE47(); void func_FE4D();
void func_FE51(); void func_FE54(); void func_FE5F(); void func_FE75(); void func_FE7D();
void func_FE7F(); void func_FE8B(); void func_FE96(); void func_FEA1(); void func_FEA3();
void func_FEA6(); void func_FEA8(); void func_FEAF(); void func_FEB1(); void func_FEB3();
void func_FEB7(); void func_FEB9(); void func_FEBA(); void func_FEBB(); void func_FEC3();
void func_FEC8(); void func_FEC9(); void func_FECD(); void func_FECF(); void func_FED1();
void func_FEDD(); void func_FEDF(); void func_FEE2(); void func_FEE8(); void func_FEEA();
void func_FEED(); void func_FEEE(); void func_FEEF(); void func_FEF0(); void func_FEF1();

// Makes the scheduler loop return from func_RESET / func_FEAA at its next pass through
// the head of a scan (the game itself never stops it; a host or a test may).
void scheduler_request_stop();
int scheduler_stop_requested();

// ---- task services and frame waits ---------------------------------------------------
void func_FEF2_body(int entry);
void func_FEF2(); void func_FEF5(); void func_FEF7();
void func_FEFD(); void func_FEFF(); void func_FF01();
void func_FF02(); void func_FF05(); void func_FF07(); void func_FF09();
void func_FF0A(); void func_FF11(); void func_FF14(); void func_FF16(); void func_FF17();
void func_FF18();
void func_FF1A_body(int entry);
void func_FF1A(); void func_FF1D(); void func_FF1E(); void func_FF20();
void func_FF21_body(int entry);
void func_FF21(); void func_FF25(); void func_FF26(); void func_FF27(); void func_FF28();
void func_FF2C(); void func_FF32();
void func_FF34(); void func_FF35(); void func_FF37(); void func_FF39();
void func_FF57_body(int entry);
void func_FF57(); void func_FF5B(); void func_FF59(); void func_FF5E(); void func_FF61();
void func_FF65(); void func_FF6A();
void func_FD52_body(int entry);
void func_FD52(); void func_FD54(); void func_FD56(); void func_FD5D();
void func_FD6E_body(int entry);
void func_FD6E(); void func_FD70(); void func_FD77(); void func_FD78();
void func_FD80_body(int entry);
void func_FD80(); void func_FD83(); void func_FD85(); void func_FD86();
void func_FD8C_body(int entry);
void func_FD8C(); void func_FD9D(); void func_FD9E(); void func_FDA5();
void func_FDA6_body(int entry);
void func_FDA6(); void func_FDA8(); void func_FDAA(); void func_FDAB();

// ---- NMI handler, post-NMI routine, IRQ entry ----------------------------------------
void func_C000_body(int entry);
void func_C000();
void func_C001(); void func_C002(); void func_C003(); void func_C004(); void func_C005();
void func_C006(); void func_C009(); void func_C00D(); void func_C010(); void func_C015();
void func_C017(); void func_C01D(); void func_C023(); void func_C029(); void func_C02F();
void func_C031(); void func_C040(); void func_C042(); void func_C046(); void func_C048();
void func_C04A(); void func_C05B(); void func_C05D(); void func_C05F(); void func_C068();
void func_C070(); void func_C073(); void func_C076(); void func_C077(); void func_C078();
void func_C07A(); void func_C07C(); void func_C07F(); void func_C085(); void func_C088();
void func_C08E(); void func_C098(); void func_C09D(); void func_C0A0(); void func_C0A2();
void func_C0A5(); void func_C0AA(); void func_C0AC(); void func_C0B8(); void func_C0BB();
void func_C0BD(); void func_C0C0(); void func_C0C2(); void func_C0C8(); void func_C0CD();
void func_C0CF(); void func_C0D1(); void func_C0D9(); void func_C0DD(); void func_C0E0();
void func_C0E7(); void func_C0E9(); void func_C0ED(); void func_C0EE(); void func_C0F0();
void func_C0F8(); void func_C0FA(); void func_C0FE(); void func_C0FF(); void func_C100();
void func_C101(); void func_C102(); void func_C103(); void func_C112(); void func_C120();
void func_C121_body(int entry);
void func_C121(); void func_C123(); void func_C126(); void func_C140(); void func_C141();
void func_C143_body(int entry);
void func_C143(); void func_C146();

// ---- PPU update buffer flush and PPUCTRL setters -------------------------------------
void func_C4F8_body(int entry);
void func_C4F8(); void func_C4FC();
void func_C4FF(); void func_C501(); void func_C504(); void func_C507(); void func_C50A();
void func_C50D(); void func_C510(); void func_C514(); void func_C519(); void func_C51C();
void func_C51F(); void func_C52B(); void func_C52D();

// ---- rendering switches, VRAM fill, OAM preparation, clear objects -------------------
void func_C531_body(int entry);
void func_C531(); void func_C537(); void func_C53A(); void func_C53B();
void func_C59D_body(int entry);
void func_C59D(); void func_C5A8(); void func_C5AA(); void func_C5B4(); void func_C5BF();
void func_C5C1(); void func_C5C3(); void func_C5C6(); void func_C5D0(); void func_C5E0();
void func_C5E6();
void func_C5E9_body(int entry);
void func_C5E9();
void func_C5EB(); void func_C5F1(); void func_C5F5(); void func_C600(); void func_C602();
void func_C604(); void func_C606(); void func_C608(); void func_C60A(); void func_C60C();
void func_C60F(); void func_C610(); void func_C611(); void func_C613(); void func_C62A();
void func_C62F(); void func_C63E(); void func_C644(); void func_C64D(); void func_C660();
void func_C669(); void func_C66B(); void func_C680(); void func_C682(); void func_C685();
void func_C686(); void func_C68D(); void func_C696(); void func_C69C(); void func_C6A2();
void func_C6A8(); void func_C6A9(); void func_C6AA(); void func_C6AE(); void func_C6C4();
void func_C6C9(); void func_C6CA(); void func_C6CD(); void func_C6CE(); void func_C6CF();
void func_C6D0(); void func_C6D1();
void func_C627(); void func_C628(); void func_C666(); void func_C691(); void func_C6D3();

// ---- kernel routines of the other kernel files (bank switching, sound, joypad) --------
void func_FF6B();  // apply prg_r6 / prg_r7
void func_FF3C();  // chr_update_flag := $FF
void func_FF41();  // apply the CHR bank shadows when asked
void func_FF90();  // per-frame sound service
void func_C545();  // read both joypads

// ---- routines of later subsystems (placeholders until they land) ---------------------
void func_C8D0();     // game flow, task 0
void func_F034();     // draw all objects into oam_buffer
void func_F835();     // set an object's animation
void func_8000_b11();  // sound driver: per-frame update (8 KB bank 22)
void func_8003_b11();  // sound driver: start sound A
void func_8006_b7();   // text engine: start message X (8 KB bank 14 at $A000)
void func_8003_b7();   // text engine: next character
