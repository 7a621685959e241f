// TEMPORARY stand-in until the APU model lands.
#include "nes/apu.h"
void apu_init() {}
void apu_write(uint16_t, uint8_t) {}
uint8_t apu_read_status() { return 0; }
void apu_generate(int16_t* buffer, int count) { for (int i = 0; i < count; ++i) buffer[i] = 0; }
uint8_t apu_dmc_read(uint16_t) { return 0xFF; }
