// Kernel services: bank switching and CHR bank shadows, the sound request queue and its
// per-frame service, the joypad read, palette fades, the table jump and the random step.
#pragma once

// Bank switch and CHR banks ($FF3C-$FFCE).
void func_FF6B_body(int entry);
void func_FF6B();
void func_FF6F();
void func_FF71();
void func_FF74();
void func_FF76();
void func_FF7B();
void func_FF7D();
void func_FF7F();
void func_FF82();
void func_FF86();
void func_FF8B();
void func_FF8D();
void func_FF96();
void func_FF99();
void func_FF9B();
void func_FF9E();
void func_FFA0();
void func_FFA3();
void func_FFA5();
void func_FFAA();
void func_FFAE();
void func_FFB0();
void func_FFB1();
void func_FFB5();
void func_FFB6();
void func_FFB7();
void func_FFB9();
void func_FFBB();
void func_FFBF();
void func_FFC5();
void func_FFC9();
void func_FF3C();
void func_FF40();
void func_FF41_body(int entry);
void func_FF41();
void func_FF43();
void func_FF47();
void func_FF49();
void func_FF4C();
void func_FF51();
void func_FF52();
void func_FF54();
void func_FF45();
void func_FF56();

// Sound requests ($F898-$F8B2) and the per-frame sound service ($FF90).
void func_F898_body(int entry);
void func_F898();
void func_F8A0();
void func_F8A2();
void func_F8A4();
void func_F8A6();
void func_F8A8();
void func_F8AA();
void func_F8AE();
void func_F8B0();
void func_F89A();
void func_FF90();

// Joypad read ($C545-$C59C).
void func_C545_body(int entry);
void func_C545();
void func_C547();
void func_C54A();
void func_C54B();
void func_C550();
void func_C556();
void func_C569();
void func_C573();
void func_C57C();
void func_C57F();
void func_C585();
void func_C593();
void func_C599();
void func_C583();

// Palette fades with frame waits ($C74C-$C797) and the background fade step ($C798-$C7DC).
void func_C74C_body(int entry);
void func_C74C();
void func_C755();
void func_C75F();
void func_C772();
void func_C774();
void func_C77E();
void func_C78F();
void func_C752();
void func_C75D();
void func_C76A();
void func_C797();
void func_C798_body(int entry);
void func_C798();
void func_C7A4();
void func_C7AF();
void func_C7B9();
void func_C7C3();
void func_C7C4();
void func_C7C6();
void func_C7C8();
void func_C7CE();
void func_C7D4();
void func_C7D8();
void func_C7DC();

// Table jump ($C7E5, $C7F0) and the random step ($C7FB-$C815).
void func_C7E5();
void func_C7F0();
void func_C7FB_body(int entry);
void func_C7FB();
void func_C7FF();
void func_C801();
void func_C803();
void func_C805();
void func_C807();
void func_C80C();
void func_C80E();
void func_C80F();
void func_C812();
void func_C811();
