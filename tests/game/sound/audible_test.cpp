// The driver heard through the APU: short songs from synthetic sound data, requested through
// the kernel's queue and played by its per-frame sound service for a second or more, give
// samples whose fundamental (counted from zero crossings) is the frequency the notes ask for.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "nes/apu.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

void func_FF90();  // the kernel's per-frame sound service

namespace {

namespace sd = sound_data;

constexpr double kCpuHz = 1789773.0;
constexpr int kSampleRate = 44100;
constexpr int kSamplesPerFrame = 735;
constexpr uint16_t kInstruments = 0x9000;
constexpr uint16_t kMusic = 0xA000;
constexpr uint16_t kStreams = 0xA100;  // one stream every $40 bytes

// Equal temperament: note index n sounds 440 Hz x 2^((n - 45) / 12) on a pulse (n = 45 is
// the A above middle C). The triangle's 32-step wave sounds an octave below.
double note_hz(int n) { return 440.0 * std::pow(2.0, (n - 45) / 12.0); }
uint16_t pulse_period(int n) { return static_cast<uint16_t>(std::lround(kCpuHz / (16.0 * note_hz(n))) - 1); }

enum Channel { kPulse1, kPulse2, kTriangle };

// Sound 0: music with one stream per channel in `notes` (-1: idle); each stream selects the
// one instrument (full level at once, held), a loud register-0 value, a gate of the whole note
// and the octave, plays its note for 240 ticks at one tick per update and ends.
CartridgeBuilder song(const std::array<int, 3>& notes) {
    CartridgeBuilder cart;
    sd::header(cart, 1, kInstruments, {kMusic});
    sd::instrument(cart, kInstruments, 1, {1, 0, 0xF0, 0, 0x00, 0x00, 0x00, 0x00});
    sd::envelope_rates(cart, {0x00, 0xF0});
    sd::octave_thresholds(cart, sd::kFlatThresholds);
    for (int n = 0; n < 0x60; ++n) {
        if (pulse_period(n) >= 14 && pulse_period(n) <= 0x7FF) sd::pitch_entry(cart, n + 1, sd::pitch_for_period(pulse_period(n)));
    }
    sd::durations(cart, {240, 240, 240, 240, 240, 240, 240}, {0, 0, 0, 0, 0, 0, 0});
    std::array<uint8_t, 16> bases{};
    for (int i = 0; i < 8; ++i) bases[i] = static_cast<uint8_t>(12 * i);
    sd::octave_bases(cart, bases);
    std::array<uint16_t, 3> streams{};
    for (int ch = 0; ch < 3; ++ch) {
        if (notes[ch] < 0) continue;
        streams[ch] = static_cast<uint16_t>(kStreams + 0x40 * ch);
        sd::put(cart, streams[ch],
                sd::join({sd::tempo(1, 0), sd::cmd(0x08, 0), sd::cmd(0x07, 0x8F), sd::cmd(0x06, 0xFF),
                          sd::cmd(0x09, static_cast<uint8_t>(notes[ch] / 12)),
                          {sd::note(1, notes[ch] % 12 + 1)}, sd::stream_end()}));
    }
    sd::music(cart, kMusic, streams[kPulse1], streams[kPulse2], streams[kTriangle], 0);
    return cart;
}

// Plays sound 0 through the kernel's queue and sound service for `frames` frames (one
// service run and one frame of samples each) and returns the samples after the first 10
// frames.
std::vector<int16_t> play(const CartridgeBuilder& cart, int frames) {
    Machine m(cart);
    apu_init();
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    g_cpu.A = 0;
    EXPECT_EQ(m.call(func_F898), 1);
    std::vector<int16_t> out;
    std::vector<int16_t> frame(kSamplesPerFrame);
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(m.call(func_FF90), 1);
        apu_generate(frame.data(), kSamplesPerFrame);
        if (f >= 10) out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// Fundamental from the zero crossings around the mean: two per period.
double fundamental_hz(const std::vector<int16_t>& s) {
    double mean = 0;
    for (int16_t v : s) mean += v;
    mean /= static_cast<double>(s.size());
    int crossings = 0;
    size_t first = 0, last = 0;
    bool above = s[0] > mean;
    for (size_t i = 1; i < s.size(); ++i) {
        bool now = s[i] > mean;
        if (now == above) continue;
        above = now;
        if (crossings == 0) first = i;
        last = i;
        ++crossings;
    }
    if (crossings < 3) return 0;
    return (crossings - 1) / 2.0 / (static_cast<double>(last - first) / kSampleRate);
}

struct Tone {
    const char* what;
    std::array<int, 3> notes;
    double hz;
};

TEST(SoundAudible, EachChannelSoundsThePitchItsNoteAsksFor) {
    const Tone tones[] = {
        {"pulse 1, A4", {45, -1, -1}, note_hz(45)},
        {"pulse 1, C6", {63, -1, -1}, note_hz(63)},
        {"pulse 1, E3", {31, -1, -1}, note_hz(31)},
        {"pulse 2, G4", {-1, 43, -1}, note_hz(43)},
        {"pulse 2, D5", {-1, 50, -1}, note_hz(50)},
        {"triangle, A4 (an octave down)", {-1, -1, 45}, note_hz(45) / 2},
        {"triangle, C5 (an octave down)", {-1, -1, 48}, note_hz(48) / 2},
    };
    for (const Tone& t : tones) {
        std::vector<int16_t> s = play(song(t.notes), 100);
        double hz = fundamental_hz(s);
        EXPECT_NEAR(hz, t.hz, t.hz * 0.01) << t.what;
    }
}

TEST(SoundAudible, AStoppedSongFallsSilent) {
    CartridgeBuilder cart = song({45, -1, 45});
    Machine m(cart);
    apu_init();
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    g_cpu.A = 0;
    ASSERT_EQ(m.call(func_F898), 1);
    std::vector<int16_t> frame(kSamplesPerFrame);
    for (int f = 0; f < 20; ++f) {
        ASSERT_EQ(m.call(func_FF90), 1);
        apu_generate(frame.data(), kSamplesPerFrame);
    }
    EXPECT_GT(fundamental_hz(frame), 100.0);
    g_cpu.A = 0xF2;  // stop music
    ASSERT_EQ(m.call(func_F89A), 1);
    for (int f = 0; f < 5; ++f) {
        ASSERT_EQ(m.call(func_FF90), 1);
        apu_generate(frame.data(), kSamplesPerFrame);
    }
    int16_t lo = frame[0], hi = frame[0];
    for (int16_t v : frame) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LE(hi - lo, 2);  // no wave left
}

}  // namespace
