// APU synthesis: register writes and 44,100 Hz mono sample generation.
//
// Register writes change the channel records at once and make no sound; once per video
// frame `apu_generate` synthesises a block of samples from the records as they then stand,
// running the frame sequencer (four quarter steps, two half steps) inside the block.
#pragma once
#include <cstdint>

#include "runtime/devices.h"  // apu_init, apu_write, apu_read_status

struct PulseChannel {
    uint8_t duty;             // 0-3
    uint8_t halt;             // length-counter halt and envelope loop
    uint8_t constant_volume;
    uint8_t volume;           // 0-15: constant volume and envelope period
    uint8_t sweep_enable;
    uint8_t sweep_period;     // 0-7
    uint8_t sweep_negate;
    uint8_t sweep_shift;      // 0-7
    uint8_t sweep_reload;
    uint8_t sweep_divider;
    uint16_t timer;           // 11 bits used
    float phase;              // CPU cycles
    uint8_t step;             // 0-7
    uint8_t envelope_divider;
    uint8_t envelope_decay;   // 0-15
    uint8_t envelope_start;
    uint8_t length;
    uint8_t enabled;
    int channel_id;           // 1 for pulse 1, 2 for pulse 2
};

struct TriangleChannel {
    uint8_t control;              // length halt and linear-counter control
    uint8_t linear_reload_value;  // 0-127
    uint8_t linear_counter;
    uint8_t linear_reload_flag;
    uint16_t timer;
    float phase;
    uint8_t step;                 // 0-31
    uint8_t length;
    uint8_t enabled;
};

struct NoiseChannel {
    uint8_t halt;
    uint8_t constant_volume;
    uint8_t volume;
    uint8_t mode;             // 0/1
    uint8_t period_index;     // 0-15
    float phase;
    uint16_t shift_register;  // 15 bits used
    uint8_t envelope_divider;
    uint8_t envelope_decay;
    uint8_t envelope_start;
    uint8_t length;
    uint8_t enabled;
};

struct DmcChannel {
    uint8_t loop;
    uint8_t irq_enable;       // stored, never used: there are no APU interrupts
    uint8_t rate_index;
    uint16_t sample_address;
    uint16_t sample_length;
    uint16_t current_address;
    uint16_t bytes_remaining;
    uint8_t sample_buffer;
    uint8_t buffer_empty;
    uint8_t shift_register;
    uint8_t bits_remaining;
    uint8_t silence;
    uint8_t output_level;     // 0-127
    float phase;
    int enabled;
};

extern PulseChannel g_apu_pulse1;
extern PulseChannel g_apu_pulse2;
extern TriangleChannel g_apu_triangle;
extern NoiseChannel g_apu_noise;
extern DmcChannel g_apu_dmc;

// NTSC APU tables.
extern const uint8_t LENGTH_TABLE[32];    // indexed by value >> 3
extern const uint16_t NOISE_PERIOD[16];   // CPU cycles
extern const uint16_t DMC_RATE[16];       // CPU cycles
extern const uint8_t DUTY_TABLE[4][8];
extern const uint8_t TRI_TABLE[32];

// CPU cycles per output sample at 44,100 Hz.
inline constexpr float APU_CYCLES_PER_SAMPLE = 40.584423f;

// apu_init, apu_write and apu_read_status: runtime/devices.h.
void apu_generate(int16_t* buffer, int count);
uint8_t apu_dmc_read(uint16_t addr);

// Internal steps of the model, also run by `apu_write` ($4015, $4017).
void dmc_refill();
void quarter_frame();
void half_frame();
