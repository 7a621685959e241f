// Input recording in the script language.
#pragma once
#include <cstdint>

void record_open(const char* path);
void record_close();
void record_tick(uint64_t frame, uint8_t buttons, uint8_t turbo);
void record_loadstate(uint64_t frame, const char* path);
void record_sync_frame(uint64_t frame);
