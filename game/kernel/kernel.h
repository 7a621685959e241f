// Kernel services other subsystems call by name: bank switching, frame waits, PPU services,
// palette fades, the random step, stage graphics set-up and sound requests.
#pragma once
#include <cstdint>

// $FF6B: map prg_r6 / prg_r7 as the two switchable 8 KB banks, then run a put-off sound service.
void func_FF6B();
// $FF3C: ask the next NMI to apply the CHR bank shadows.
void func_FF3C();

// $FEAA: the scheduler loop, entered without the reset's set-up.
void func_FEAA();
// Makes the scheduler loop return from func_RESET / func_FEAA at its next pass through
// the head of a scan (the game itself never stops it; a host or a test may).
void scheduler_request_stop();
int scheduler_stop_requested();
// Idle passes of the scan taken whole (on by default); off runs every instruction of them.
void scheduler_set_idle_skip(bool on);
uint64_t scheduler_idle_passes_skipped();  // passes taken whole since start
// $FF21: wait one frame. X, Y kept, A = X.
void func_FF21();
// $FF57: end of frame from OAM offset 4: prepare OAM, draw the objects, let the NMI commit.
void func_FF57();
// $FD6E: the same end of frame ($FF57) that puts the caller's PRG banks back afterwards.
void func_FD6E();
// $FD80: end of frame keeping the caller's sprites below oam_index and its PRG banks.
void func_FD80();
// $FF1A: wait X frames (0 means 256).
void func_FF1A();

// $C531: picture off; $C53B: picture on.
void func_C531();
void func_C53B();
// $C59D: fill the name table (A >= $20) or the pattern pages at A with X.
void func_C59D();

// $C5E9: hide every sprite the frame has not claimed.
void func_C5E9();
// $C628: clear the object table except the player's slot 0; A = 0, X = 0, Y kept.
void func_C628();

// $C74C: fade in over 16 frames; $C752: fade out over 16 frames, ending black.
void func_C74C();
void func_C752();
// $C798: one step of the background fade, every fourth frame while fade_active is set.
void func_C798();

// $C7FB: one step of the random generator; A = feedback bit in bit 1, carry = bit shifted out.
void func_C7FB();

// $C816: background CHR banks and default sprite palettes of the stage, then the room part.
void func_C816();
// $C83D: the room's background palettes, palette-cycle entries and sprite set.
void func_C83D();

// $F898: music request (remember the id in music_id, then queue it); $F89A: sound request.
void func_F898();
void func_F89A();

// $C8A0: map the current stage's level-data bank at $A000 unless screen data is there.
void func_C8A0();
