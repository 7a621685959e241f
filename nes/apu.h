// APU synthesis: register writes and 44,100 Hz mono sample generation.
#pragma once
#include <cstdint>

void apu_init();
void apu_write(uint16_t addr, uint8_t value);
uint8_t apu_read_status();
void apu_generate(int16_t* buffer, int count);
uint8_t apu_dmc_read(uint16_t addr);
