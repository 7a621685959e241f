// Synthetic sound data for tests: writes the sound driver's header table, instrument
// records, sound records, effect steps and music streams into a CartridgeBuilder at their
// sound-data addresses ($8000-$9FFF: 8 KB bank 22, $A000-$BFFF: bank 23, $C000-$DFFF: bank
// 24), and encodes the bytes of effect steps, channel entries and stream items.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/cartridge.h"

namespace sound_data {

constexpr uint16_t kHeader = 0x8A40;       // count, instrument table, sound pointers
constexpr int kBank22 = 22, kBank23 = 23, kBank24 = 24;

// 8 KB bank that holds a sound-data address (22, 23 or 24); -1 outside $8000-$DFFF.
int bank_of(uint16_t addr);

// Puts bytes at a sound-data address (the bank is chosen by the address).
void put(CartridgeBuilder& cart, uint16_t addr, const std::vector<uint8_t>& bytes);

// Header table: count at $8A40, instrument table address at $8A41 (high byte first), and
// the record pointer of sound i at $8A43 + 2i (high byte first; 0 = no sound).
void header(CartridgeBuilder& cart, uint8_t count, uint16_t instruments,
            const std::vector<uint16_t>& sounds);
// Only the pointer of sound i.
void sound_pointer(CartridgeBuilder& cart, int i, uint16_t record);

// Music record: byte 0 = 0, then the stream addresses of pulse 1, pulse 2, triangle, noise.
void music(CartridgeBuilder& cart, uint16_t at, uint16_t pulse1, uint16_t pulse2,
           uint16_t triangle, uint16_t noise);
// Effect record: byte 0 = priority (1-$7F) OR $80 when repeating, then the step bytes.
void effect(CartridgeBuilder& cart, uint16_t at, uint8_t priority, bool repeating,
            const std::vector<uint8_t>& steps);
// Instrument n (1-based) of the table at `table`: its eight bytes.
void instrument(CartridgeBuilder& cart, uint16_t table, int n, const std::array<uint8_t, 8>& bytes);

// ---- encoders ---------------------------------------------------------------------------
// One channel entry of an effect step: the fields present (field 0-4 -> value) in bit
// order, then the note byte (0 rest, $01-$7F note, $80-$FF tie).
struct Field {
    int number;     // 0 instrument, 1 duty, 2 register 0, 3 slide, 4 fine pitch
    uint8_t value;
};
std::vector<uint8_t> channel_entry(const std::vector<Field>& fields, uint8_t note);

// One effect step. Channel entries must come in the order pulse 1, pulse 2, triangle, noise
// for the bits set in `mask`; their bytes are appended as given.
struct Step {
    std::optional<uint8_t> loop_count;  // with loop_target: header bit 0
    uint16_t loop_target = 0;
    std::optional<uint8_t> gate;        // header bit 1
    std::optional<uint8_t> transpose;   // header bit 2
    uint8_t length = 0;
    uint8_t mask = 0;
    std::vector<std::vector<uint8_t>> entries;
};
std::vector<uint8_t> step(const Step& s);
// A step with no loop, gate or transpose field.
std::vector<uint8_t> step(uint8_t length, uint8_t mask, const std::vector<std::vector<uint8_t>>& entries = {});
// The end of an effect.
inline std::vector<uint8_t> end_step() { return {0x80}; }
// Concatenation of byte runs.
std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& parts);

// Music stream items.
inline uint8_t note(int duration_code, int pitch) {
    return static_cast<uint8_t>((duration_code & 7) << 5 | (pitch & 0x1F));
}
inline std::vector<uint8_t> cmd(uint8_t command) { return {command}; }
inline std::vector<uint8_t> cmd(uint8_t command, uint8_t p) { return {command, p}; }
inline std::vector<uint8_t> tempo(uint8_t whole, uint8_t fraction) { return {0x05, whole, fraction}; }
inline std::vector<uint8_t> jump(uint16_t to) {
    return {0x16, static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(to)};
}
// Repeat loop (counter 0-3): play the section from `to` p + 1 times.
inline std::vector<uint8_t> repeat(int counter, uint8_t p, uint16_t to) {
    return {static_cast<uint8_t>(0x0E + counter), p, static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(to)};
}
// Loop exit (counter 0-3): on the last pass set the note flags from p and jump to `to`.
inline std::vector<uint8_t> loop_exit(int counter, uint8_t p, uint16_t to) {
    return {static_cast<uint8_t>(0x12 + counter), p, static_cast<uint8_t>(to >> 8), static_cast<uint8_t>(to)};
}
inline std::vector<uint8_t> stream_end() { return {0x17, 0x00}; }

// ---- tables of 8 KB bank 22 read by the voice output ----------------------------------------
// envelope_rate_table at $8933: the level step of rate index i is rates[i].
void envelope_rates(CartridgeBuilder& cart, const std::vector<uint8_t>& rates);
// octave_threshold_table at $8953 (8 entries).
void octave_thresholds(CartridgeBuilder& cart, const std::array<uint8_t, 8>& thresholds);
// Entry e of pitch_table ($8959 + 2e, low byte first); note index n uses entry n + 1.
void pitch_entry(CartridgeBuilder& cart, int e, uint16_t value);
// With the thresholds {0, $FF, ..., $FF} (octave index 0 for every pitch value): the pitch
// value whose conversion gives the 11-bit timer period t (t from 14 up to $7FF).
constexpr std::array<uint8_t, 8> kFlatThresholds = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
uint16_t pitch_for_period(uint16_t t);

// ---- tables of 8 KB bank 22 read by the music voices ----------------------------------------
// duration_table at $891C and duration_table_alt at $8915: ticks by duration code 1-7.
void durations(CartridgeBuilder& cart, const std::array<uint8_t, 7>& normal, const std::array<uint8_t, 7>& alt);
// octave_base_table at $8923: the note index of pitch 1 by octave index 0-15.
void octave_bases(CartridgeBuilder& cart, const std::array<uint8_t, 16>& bases);

}  // namespace sound_data
