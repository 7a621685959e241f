// Input recording in the script language: the live player-1 input and turbo switch of a run,
// written so that the file replayed with --script gives the game the same input on the
// same frames.
#pragma once
#include <cstdint>

void record_open(const char* path);
void record_close();
void record_tick(uint64_t frame, uint8_t buttons, uint8_t turbo);
void record_loadstate(uint64_t frame, const char* path);
void record_sync_frame(uint64_t frame);
