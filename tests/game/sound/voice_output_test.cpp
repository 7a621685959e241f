// Envelope, volume and pitch output of a voice: the envelope phases, the register-0 value
// with fade and tremolo, the timer registers from the pitch value (octave conversion,
// vibrato, period scale, fine pitch, register 3 only on a change), the slide and the vibrato
// phase, called directly on a synthetic cartridge and read back from the APU model.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/ram.h"
#include "game/sound/internal.h"
#include "nes/apu.h"
#include "runtime/policy.h"
#include "tests/support/capture.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

namespace {

namespace sd = sound_data;

constexpr uint16_t kInstruments = 0x9000;
// The low two bits of a voice index select the channel (3 pulse 1, 1 triangle, 0 noise). Music
// voices start at $28 and effect voices at 0, so $2B and $03 both drive pulse 1.
constexpr uint8_t kPulse1Music = 0x2B, kTriangleMusic = 0x29, kNoiseMusic = 0x28;
constexpr uint8_t kPulse1Effect = 0x03, kNoiseEffect = 0x00;
constexpr uint8_t kPhaseOff = 4;

// Rate index i steps the level by kRates[i].
const std::vector<uint8_t> kRates = {0x00, 0x50, 0x20, 0x30, 0xFF};

// Instrument record bytes: attack, decay, sustain, release, vibrato control, vibrato depth,
// tremolo depth, noise mode.
using Instrument = std::array<uint8_t, 8>;
// The first, second and fourth bytes are indices into kRates, so the attack adds $50, the decay
// takes off $20 and the release $30 per frame. The sustain byte is a level itself. Vibrato and
// tremolo are off, so a test switches on just the part it looks at.
constexpr Instrument kPlain = {1, 2, 0x80, 3, 0x00, 0x00, 0x00, 0x00};

// Pitch values $3800-$3FFF lie in the top octave: with the flat thresholds their timer
// period is the value less $3100, so periods can be read off directly.

CartridgeBuilder output_cart(const Instrument& ins, const std::array<uint8_t, 8>& thresholds = sd::kFlatThresholds) {
    CartridgeBuilder cart;
    sd::header(cart, 1, kInstruments, {0});
    sd::instrument(cart, kInstruments, 1, ins);
    sd::envelope_rates(cart, kRates);
    sd::octave_thresholds(cart, thresholds);
    return cart;
}

// Fixture for a single voice. A test writes the voice's RAM through voice(), runs output() once
// per frame and reads the result from RAM and the APU model. RAM that voice() does not set, such
// as slide speed, vibrato phase and gate, has to be filled in by the test that needs it.
struct Voice : Machine {
    explicit Voice(const Instrument& ins = kPlain) : Voice(output_cart(ins)) {}
    explicit Voice(const CartridgeBuilder& cart) : Machine(cart) {
        map_prg(0x16, 0x17);
        apu_init();
        // The channels must be enabled first: the APU loads a length counter from register 3 only
        // while its channel is on, and the register 3 test checks that length.
        nes_write(0x4015, 0x0F);
        set_ram(instrument_ptr, {static_cast<uint8_t>(kInstruments), static_cast<uint8_t>(kInstruments >> 8)});
    }
    // A voice in the sustain phase at `level` with register-0 value `reg0` and pitch `pitch`.
    void voice(uint8_t x, uint8_t level, uint8_t reg0, uint16_t pitch, uint8_t flags = 2) {
        set_ram(voice_env_flags + x, {flags});
        set_ram(voice_level + x, {level});
        set_ram(voice_reg0 + x, {reg0});
        set_ram(voice_pitch_lo + x, {static_cast<uint8_t>(pitch)});
        set_ram(voice_pitch_hi + x, {static_cast<uint8_t>(pitch >> 8)});
    }
    uint16_t pitch(uint8_t x) const {
        return static_cast<uint16_t>(ram(voice_pitch_hi + x) << 8 | ram(voice_pitch_lo + x));
    }
    // One entry serves both the music and the effect voice of a channel, because it mirrors a
    // register and not a voice.
    uint8_t cache(uint8_t x) const { return ram(apu_hi_cache + (x & 3)); }
    // One envelope step and output of voice x.
    void output(uint8_t x) {
        g_cpu.X = x;
        ASSERT_EQ(call(func_86BA_b11), 1);
        EXPECT_EQ(g_cpu.X, x);
    }
};

// Packs the model's separate fields back into the $4000 layout, so that one hex value checks duty,
// halt, constant volume and volume together.
uint8_t pulse_reg0(const PulseChannel& p) {
    return static_cast<uint8_t>(p.duty << 6 | p.halt << 5 | p.constant_volume << 4 | p.volume);
}
// A pulse 1 whose registers hold values the driver never writes, and no register-3 write yet.
void mark_pulse1() {
    nes_write(0x4000, 0x4A);
    g_apu_pulse1.timer = 0x555;
    g_apu_pulse1.envelope_start = 0;
}
// envelope_start is set by a register 3 write, so together the three conditions cover writes to
// registers 0, 2 and 3.
bool pulse1_untouched() {
    return pulse_reg0(g_apu_pulse1) == 0x4A && g_apu_pulse1.timer == 0x555 && !g_apu_pulse1.envelope_start;
}

struct EnvelopeCase {
    const char* what;
    Instrument ins;
    uint8_t phase, level;
    uint8_t level_out, phase_out;
};

// Attack stops at $F0 and decay at the sustain level. Landing exactly on sustain, $A0 - $20 = $80,
// keeps phase 1 for another frame, while going below it moves on to phase 2. Release behaves
// alike: $30 - $30 gives 0 still in phase 3, and only a borrow or a level of 0 turns the voice
// off.
TEST(SoundEnvelope, PhasesMoveTheLevel) {
    Instrument no_decay = kPlain, hold = kPlain, overflow = kPlain;
    no_decay[1] = 0;
    hold[3] = 0;
    // Rate index 4 adds $FF: $10 + $FF leaves $0F with a carry. The low byte alone looks like a
    // level below $F0, so the carry has to end the attack.
    overflow[0] = 4;
    const EnvelopeCase cases[] = {
        {"attack from silence", kPlain, 0, 0x00, 0x50, 0},
        {"attack reaching $F0", kPlain, 0, 0xA0, 0xF0, 1},
        {"attack past $F0", kPlain, 0, 0xC0, 0xF0, 1},
        {"attack carrying", overflow, 0, 0x10, 0xF0, 1},
        {"decay", kPlain, 1, 0xF0, 0xD0, 1},
        {"decay onto sustain", kPlain, 1, 0xA0, 0x80, 1},
        {"decay below sustain", kPlain, 1, 0x90, 0x80, 2},
        {"decay borrowing", kPlain, 1, 0x10, 0x80, 2},
        {"decay rate 0", no_decay, 1, 0xF0, 0x80, 2},
        {"sustain", kPlain, 2, 0x66, 0x66, 2},
        {"release", kPlain, 3, 0x40, 0x10, 3},
        {"release to exactly 0", kPlain, 3, 0x30, 0x00, 3},
        {"release borrowing", kPlain, 3, 0x20, 0x00, 4},
        {"release at level 0", kPlain, 3, 0x00, 0x00, 4},
        {"release rate 0 holds", hold, 3, 0x40, 0x40, 3},
    };
    for (const EnvelopeCase& c : cases) {
        Voice m(c.ins);
        // Bit 4 is set as a marker: a change of phase must leave the other flag bits alone.
        m.voice(kPulse1Music, c.level, 0xBF, 0x3A00, static_cast<uint8_t>(0x10 | c.phase));
        m.output(kPulse1Music);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m.ram(voice_level + kPulse1Music), c.level_out);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x10 | c.phase_out);
        // Register 0: instrument volume 15 less 15 - level / 16.
        EXPECT_EQ(pulse_reg0(g_apu_pulse1), 0xB0 | c.level_out >> 4);
    }
}

// The triangle cannot fade by volume, so its release sets the level to 0, turns the voice off and
// clears $4008 within one frame.
TEST(SoundEnvelope, TriangleReleaseStopsAtOnce) {
    Voice m;
    m.voice(kTriangleMusic, 0x05, 0xFF, 0x3A00, 3);
    // The channel is switched on beforehand, so the zeros expected below must come from a write.
    g_apu_triangle.control = 1;
    g_apu_triangle.linear_reload_value = 0x7F;
    m.output(kTriangleMusic);
    EXPECT_EQ(m.ram(voice_level + kTriangleMusic), 0);
    EXPECT_EQ(m.ram(voice_env_flags + kTriangleMusic), kPhaseOff);
    EXPECT_EQ(g_apu_triangle.control, 0);  // $4008 := $00
    EXPECT_EQ(g_apu_triangle.linear_reload_value, 0);
}

// The frame that turns the voice off still writes volume 0, otherwise the channel would keep its
// last volume. From the next frame on the voice writes no register, and its pitch stands still
// even with the slide flag set.
TEST(SoundEnvelope, AVoiceReleasedAtLevel0WritesVolume0ThenNothing) {
    Voice m;
    m.voice(kPulse1Music, 0x00, 0xBF, 0x3A00, 3);
    m.set_ram(voice_vib_phase + kPulse1Music, {0x10});
    m.output(kPulse1Music);
    EXPECT_EQ(pulse_reg0(g_apu_pulse1), 0xB0);
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), kPhaseOff);
    mark_pulse1();
    m.set_ram(voice_env_flags + kPulse1Music, {0x20 | kPhaseOff});  // even a slide waits
    m.set_ram(voice_slide + kPulse1Music, {0x05});
    m.output(kPulse1Music);
    EXPECT_TRUE(pulse1_untouched());
    EXPECT_EQ(m.pitch(kPulse1Music), 0x3A00);
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x20 | kPhaseOff);
}

TEST(SoundEnvelope, APhaseOutsideTheTableIsAnInlineMiss) {
    Voice m;
    // The miss count is global, so it is reset to make the expected 1 belong to this test.
    runtime_reset_miss_state();
    m.voice(kPulse1Music, 0x80, 0xBF, 0x3A00, 5);
    mark_pulse1();
    // The message must name the phase, 5, as A. Both captured streams are searched, so the test
    // does not depend on which of them it is printed to.
    Output out = capture([&] { m.output(kPulse1Music); });
    EXPECT_EQ(g_inline_dispatch_miss_count, 1u);
    EXPECT_NE((out.out + out.err).find("INLINE MISS @$86C4 A=5"), std::string::npos) << out.out << out.err;
    EXPECT_TRUE(pulse1_untouched());
}

struct VolumeCase {
    const char* what;
    uint8_t x;
    uint8_t level, reg0;
    uint8_t fade_speed, fade_level;
    uint8_t tremolo, vib_phase, flags;
    uint8_t want;
};

// The volume drops by T = 15 - level / 16 and never below 0. In a fade the lower of level and F
// counts, where F is the fade level with bit 7 of the speed set and $FF minus it otherwise: $C0
// gives $3F, hence volume 3. Tremolo gives t = wave x depth / 1024, so $80 x $40 gives 8, and the
// larger of t and T is taken, not their sum.
TEST(SoundVolume, Register0FromLevelFadeAndTremolo) {
    const VolumeCase cases[] = {
        {"T = 3", kPulse1Music, 0xC0, 0xBF, 0, 0, 0, 0, 2, 0xBC},
        {"T = 15", kPulse1Music, 0x0F, 0xBF, 0, 0, 0, 0, 2, 0xB0},
        {"volume not below 0", kPulse1Music, 0x70, 0x75, 0, 0, 0, 0, 2, 0x70},
        {"duty bits kept", kPulse1Music, 0xF0, 0x3C, 0, 0, 0, 0, 2, 0x3C},
        {"fade out", kPulse1Music, 0xF0, 0xBF, 0x05, 0xC0, 0, 0, 2, 0xB3},  // F = $3F
        {"fade in", kPulse1Music, 0xF0, 0xBF, 0x85, 0x40, 0, 0, 2, 0xB4},   // F = $40
        {"fade above the level", kPulse1Music, 0x50, 0xBF, 0x85, 0xC0, 0, 0, 2, 0xB5},
        {"fade ended (F = $FF)", kPulse1Music, 0xF0, 0xBF, 0x80, 0xFF, 0, 0, 2, 0xBF},
        {"after a music start", kPulse1Music, 0xF0, 0xBF, 0x00, 0x00, 0, 0, 2, 0xBF},
        {"effect voices ignore the fade", kPulse1Effect, 0xF0, 0xBF, 0x05, 0xC0, 0, 0, 2, 0xBF},
        {"tremolo depth 4 does nothing", kPulse1Music, 0xF0, 0xBF, 0, 0, 4, 0xFF, 2, 0xBF},
        {"tremolo t = 8", kPulse1Music, 0xF0, 0xBF, 0, 0, 0x40, 0x80, 2, 0xB7},
        {"tremolo falling wave", kPulse1Music, 0xF0, 0xBF, 0, 0, 0x40, 0x7F, 0x42, 0xB7},
        {"tremolo below T", kPulse1Music, 0x40, 0xBF, 0, 0, 0x40, 0x80, 2, 0xB4},
        {"tremolo wave 0", kPulse1Music, 0xF0, 0xBF, 0, 0, 0xFF, 0xFF, 0x42, 0xBF},
        {"tremolo silences", kPulse1Music, 0xF0, 0xBF, 0, 0, 0xFF, 0xFF, 2, 0xB0},
    };
    for (const VolumeCase& c : cases) {
        Instrument ins = kPlain;
        // Byte 6 is the tremolo depth. The vibrato speed stays 0, so the phase set below is the
        // one the wave is taken from.
        ins[6] = c.tremolo;
        Voice m(ins);
        m.voice(c.x, c.level, c.reg0, 0x3A00, c.flags);
        m.set_ram(voice_vib_phase + c.x, {c.vib_phase});
        m.set_ram(sound_fade_speed, {c.fade_speed});
        m.set_ram(sound_fade_level, {c.fade_level});
        m.output(c.x);
        EXPECT_EQ(pulse_reg0(g_apu_pulse1), c.want) << c.what;
    }
}

// Having no volume, the triangle fades by going silent earlier in its notes. During a fade it
// sounds while gate x F is at least 256, with F = $FF - $AA = $55 here. As F falls a larger gate
// count is needed. A level of 0 keeps it off in any case.
TEST(SoundVolume, MusicTriangleFadesByItsGateCount) {
    struct Case {
        uint8_t gate, fade_level, level;
        bool on;
    };
    const Case cases[] = {
        {3, 0xAA, 1, false},   // 3 x $55 = $FF: below 256
        {4, 0xAA, 1, true},    // $154
        {4, 0xAA, 0, false},   // on by the gate, off by the level
        {0, 0x00, 1, true},    // no fade: on by the level alone
    };
    for (const Case& c : cases) {
        Voice m;
        m.voice(kTriangleMusic, c.level, 0xFF, 0x3A00, 2);
        m.set_ram(track_gate + kTriangleMusic, {c.gate});
        m.set_ram(sound_fade_speed, {0x10});
        m.set_ram(sound_fade_level, {c.fade_level});
        // The registers start in the opposite state from the expected one, so a missing write
        // fails the test.
        g_apu_triangle.control = c.on ? 0 : 1;
        g_apu_triangle.linear_reload_value = c.on ? 0 : 0x7F;
        m.output(kTriangleMusic);
        EXPECT_EQ(g_apu_triangle.control, c.on ? 1 : 0) << int(c.gate);
        EXPECT_EQ(g_apu_triangle.linear_reload_value, c.on ? 0x7F : 0);
    }
}

// While an effect holds the channel, the music voice goes on in RAM without touching the
// registers, so the music is in the right place when the channel comes back. One frame takes the
// level from $A0 to $F0 and the phase to decay, the pitch up by 2 x 5, and the vibrato phase from
// $20 to $30.
TEST(SoundVolume, AMusicVoiceHeldByTheEffectWritesNothingButModulates) {
    Instrument ins = kPlain;
    ins[4] = 0x10;  // vibrato speed
    CartridgeBuilder cart = output_cart(ins);
    sd::pitch_entry(cart, 0x30, 0x3F00);  // the slide's target, out of reach
    Voice m(cart);
    m.voice(kPulse1Music, 0xA0, 0xBF, 0x3A00, 0x20 | 0);
    m.set_ram(voice_slide + kPulse1Music, {0x05});
    m.set_ram(voice_note + kPulse1Music, {0x30});
    m.set_ram(voice_vib_phase + kPulse1Music, {0x20});
    // With $80 here the pulse 1 voice counts as held, when the routine is called directly. The
    // request tests mark pulse 1 with bit 0 instead.
    m.set_ram(effect_channels, {0x80});
    mark_pulse1();
    m.output(kPulse1Music);
    EXPECT_TRUE(pulse1_untouched());
    EXPECT_EQ(m.ram(voice_level + kPulse1Music), 0xF0);  // the envelope runs
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x21);
    EXPECT_EQ(m.pitch(kPulse1Music), 0x3A0A);            // the slide runs
    EXPECT_EQ(m.ram(voice_vib_phase + kPulse1Music), 0x30);
}

// Timer period written to pulse 1: the low byte from $4002, the high value from the cache.
uint16_t pulse1_period(const Voice& m) {
    return static_cast<uint16_t>(m.cache(kPulse1Music) << 8 | (g_apu_pulse1.timer & 0xFF));
}

struct ConvertCase {
    const char* what;
    std::array<uint8_t, 8> thresholds;
    uint16_t pitch;
    uint16_t period;
};

// Let v be the high byte plus the index y of the last threshold not above it. Bits 3-5 of v are
// the octave. The mantissa is the 11 bits below them plus $700, shifted right by 7 minus the
// octave. For $1B40: octave 3, $0340 + $0700 = $0A40, and four shifts give $00A4.
TEST(SoundPitchOutput, PitchValueToTimerPeriod) {
    constexpr std::array<uint8_t, 8> kSteps = {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38};
    constexpr std::array<uint8_t, 8> kAllHigh = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    const ConvertCase cases[] = {
        // octave 7 (bits 3-5 of v set): the mantissa unshifted
        {"top octave", sd::kFlatThresholds, 0x3A00, 0x0900},
        {"top octave, highest value", sd::kFlatThresholds, 0x3FFF, 0x0EFF},
        // bits 3-5 of v clear: shifted right seven times
        {"bottom octave", sd::kFlatThresholds, 0x0580, 0x0019},  // $0C80 >> 7
        {"octave 3", sd::kFlatThresholds, 0x1B40, 0x00A4},       // $0A40 >> 4
        // y = 2 from the thresholds: v = $12 + 2 = $14, mantissa $0B40 >> 5
        {"threshold index 2", kSteps, 0x1240, 0x005A},
        {"threshold index 7", kSteps, 0x3810, 0x0E10},           // v = $3F: $0E10 unshifted
        // every threshold above the value: the search stops at index 0 (v = P_hi)
        {"search stops at index 0", kAllHigh, 0x2080, 0x00F0},   // $0780 >> 3
        {"pitch_for_period", sd::kFlatThresholds, sd::pitch_for_period(0x0123), 0x0123},
    };
    for (const ConvertCase& c : cases) {
        Voice m(output_cart(kPlain, c.thresholds));
        m.voice(kPulse1Music, 0xF0, 0xBF, c.pitch);
        m.set_ram(apu_hi_cache + 3, {0xFF});
        m.output(kPulse1Music);
        EXPECT_EQ(pulse1_period(m), c.period) << c.what;
        EXPECT_EQ(g_apu_pulse1.timer, c.period & 0x7FF) << c.what;
    }
}

// The byte is sign-extended before the 16-bit addition, so $80 means -128: $3A00 becomes $3980 and
// the period $0880. The pitches lie in the top octave, where a step in value is a step in period.
TEST(SoundPitchOutput, FinePitchIsASignedOffsetWithCarry) {
    const struct {
        uint8_t fine;
        uint16_t pitch, period;
    } cases[] = {
        {0xFF, 0x3900, 0x07FF},  // borrow into the high byte
        {0x01, 0x3900, 0x0801},
        {0x01, 0x38FF, 0x0800},  // carry into it
        {0x80, 0x3A00, 0x0880},
        {0x7F, 0x3A00, 0x097F},
    };
    for (const auto& c : cases) {
        Voice m;
        m.voice(kPulse1Music, 0xF0, 0xBF, c.pitch);
        m.set_ram(voice_fine_pitch + kPulse1Music, {c.fine});
        m.set_ram(apu_hi_cache + 3, {0xFF});
        m.output(kPulse1Music);
        EXPECT_EQ(pulse1_period(m), c.period) << int(c.fine);
    }
}

// Writing register 3 restarts the pulse's waveform and envelope, which can be heard as a click, so
// the driver compares the new high value with its cache and skips the write if they match.
TEST(SoundPitchOutput, Register3OnlyWhenItsValueChanges) {
    Voice m;
    m.voice(kPulse1Music, 0xF0, 0xBF, 0x3A00);
    m.set_ram(apu_hi_cache + 3, {0xFF});  // as after a note-on
    g_apu_pulse1.envelope_start = 0;
    m.output(kPulse1Music);
    EXPECT_TRUE(g_apu_pulse1.envelope_start);
    EXPECT_EQ(m.cache(kPulse1Music), 0x09);
    EXPECT_EQ(g_apu_pulse1.length, LENGTH_TABLE[(0x09 | 0x08) >> 3]);  // $09 OR $08 written
    // Same high value, another low byte: register 2 only.
    g_apu_pulse1.envelope_start = 0;
    // The period moves from $0900 to $0942, so the high value stays 9. The timer shows $142, the
    // low 11 bits.
    m.voice(kPulse1Music, 0xF0, 0xBF, 0x3A42);
    m.output(kPulse1Music);
    EXPECT_FALSE(g_apu_pulse1.envelope_start);
    EXPECT_EQ(g_apu_pulse1.timer, 0x142);
    // A new high value: written again.
    m.voice(kPulse1Music, 0xF0, 0xBF, 0x3B00);
    m.output(kPulse1Music);
    EXPECT_TRUE(g_apu_pulse1.envelope_start);
    EXPECT_EQ(m.cache(kPulse1Music), 0x0A);
    EXPECT_EQ(g_apu_pulse1.timer, 0x200);
}

// Noise skips the octave conversion: the low four bits of the pitch's high byte are the period
// index, $1C giving $0C, and instrument byte 7 adds the mode bit. The cached high value is 0 from
// the first frame on, so the second pitch changes the period without another write to $400F.
TEST(SoundPitchOutput, NoisePeriodIndexWithTheModeBits) {
    Instrument ins = kPlain;
    ins[7] = 0x80;
    for (uint8_t x : {kNoiseMusic, kNoiseEffect}) {
        Voice m(ins);
        m.voice(x, 0xF0, 0x3F, 0x1C00);
        m.set_ram(apu_hi_cache + 0, {0xFF});
        g_apu_noise.envelope_start = 0;
        m.output(x);
        EXPECT_EQ(g_apu_noise.period_index, 0x0C);
        EXPECT_EQ(g_apu_noise.mode, 1);
        EXPECT_EQ(g_apu_noise.volume, 0x0F);
        EXPECT_TRUE(g_apu_noise.envelope_start);  // $400F := $08
        EXPECT_EQ(m.cache(x), 0);
        g_apu_noise.envelope_start = 0;
        m.voice(x, 0xF0, 0x3F, 0x0300);
        m.output(x);
        EXPECT_EQ(g_apu_noise.period_index, 0x03);
        EXPECT_FALSE(g_apu_noise.envelope_start);
    }
}

struct VibratoCase {
    const char* what;
    uint8_t flags;        // quadrant in bits 6-7
    uint8_t phase;
    uint8_t depth;
    uint16_t pitch;
    uint16_t period;      // in the frame after the first one
};

// The offset is wave x depth / 16, added to the pitch value. Bit 6 of the flags inverts the wave,
// $20 becoming $DF, and bit 7 subtracts the offset. If the result has a high byte of 0, the plain
// pitch is used. The vibrato speed is 0, so both frames see the same phase.
TEST(SoundPitchOutput, VibratoFromTheSecondFrameOn) {
    const VibratoCase cases[] = {
        {"rising", 0x02, 0x20, 0x40, 0x3A00, 0x0980},      // + $20 x $40 / 16
        {"falling", 0x42, 0x20, 0x40, 0x3A00, 0x0C7C},     // + $DF x $40 / 16
        {"below", 0x82, 0x20, 0x40, 0x3A00, 0x0880},       // - $80
        {"below, falling", 0xC2, 0xFF, 0x40, 0x3A00, 0x0900},  // wave 0
        {"depth 0", 0x02, 0x20, 0x00, 0x3A00, 0x0900},
        {"offset 0", 0x02, 0x01, 0x08, 0x3A00, 0x0900},    // $08 / 16 = 0
        {"high byte 0", 0x82, 0x20, 0x40, 0x0150, 0x0010},  // $0150 - $80 = $00D0: unmodulated
    };
    for (const VibratoCase& c : cases) {
        Instrument ins = kPlain;
        ins[5] = c.depth;
        Voice m(ins);
        m.voice(kPulse1Music, 0xF0, 0xBF, c.pitch, c.flags);
        m.set_ram(voice_vib_phase + kPulse1Music, {c.phase});
        m.set_ram(apu_hi_cache + 3, {0xFF});
        m.output(kPulse1Music);
        SCOPED_TRACE(c.what);
        uint16_t first = pulse1_period(m);
        m.output(kPulse1Music);
        EXPECT_EQ(pulse1_period(m), c.period);
        // A voice at the same pitch but with depth 0 supplies the period expected in the first
        // frame.
        Voice plain;
        plain.voice(kPulse1Music, 0xF0, 0xBF, c.pitch, c.flags);
        plain.set_ram(apu_hi_cache + 3, {0xFF});
        plain.output(kPulse1Music);
        EXPECT_EQ(first, pulse1_period(plain));  // the first frame is unmodulated
    }
}

// The scaled pitch is the low byte plus high byte x scale, so a scale takes the place of the usual
// factor 256: $F0 lowers the value by about a sixteenth. It applies to effect voices while bit 7
// of effect_loop is set. A scale of 0 means off, not a pitch of 0.
TEST(SoundPitchOutput, PeriodScaleOnEffectVoicesOfARepeatingEffect) {
    const struct {
        uint8_t x, loop, scale;
        uint16_t period;
    } cases[] = {
        {kPulse1Effect, 0x80, 0xF0, 0x0750},  // $10 + $3C x $F0 = $3850
        {kPulse1Effect, 0x80, 0x00, 0x0B10},  // no scale
        {kPulse1Effect, 0x05, 0xF0, 0x0B10},  // the effect does not repeat
        {kPulse1Music, 0x80, 0xF0, 0x0B10},   // music voices never scale
    };
    for (const auto& c : cases) {
        Voice m;
        m.voice(c.x, 0xF0, 0xBF, 0x3C10);
        m.set_ram(effect_loop, {c.loop});
        m.set_ram(effect_period_scale, {c.scale});
        m.set_ram(apu_hi_cache + 3, {0xFF});
        m.output(c.x);
        EXPECT_EQ(pulse1_period(m), c.period) << int(c.x) << " " << int(c.scale);
    }
}

struct SlideCase {
    const char* what;
    uint8_t x, slide;
    uint16_t from, target;
    std::vector<uint16_t> values;  // pitch after each frame; the last one arrives
};

// The low seven bits of the slide byte give the speed and bit 7 the direction, so $85 moves by
// -$0A. Going up, a value that reaches or passes the target arrives. Going down, reaching it is
// not enough: the next frame falls below and is set back, which is why $3A00 is listed twice.
TEST(SoundSlide, MovesTwiceItsSpeedAndStopsOnTheTarget) {
    const SlideCase cases[] = {
        {"speed 5 upwards in value", kPulse1Music, 0x05, 0x3A00, 0x3A32,
         {0x3A0A, 0x3A14, 0x3A1E, 0x3A28, 0x3A32}},
        {"overshoot is cut", kPulse1Music, 0x07, 0x3A00, 0x3A32, {0x3A0E, 0x3A1C, 0x3A2A, 0x3A32}},
        // Downwards the value must pass below the target before it arrives.
        {"speed 5 downwards", kPulse1Music, 0x85, 0x3A32, 0x3A00,
         {0x3A28, 0x3A1E, 0x3A14, 0x3A0A, 0x3A00, 0x3A00}},
        {"$80 steps by -256", kPulse1Music, 0x80, 0x3A50, 0x3800, {0x3950, 0x3850, 0x3800}},
        {"the effect pulse arrives", kPulse1Effect, 0x05, 0x3A00, 0x3A0A, {0x3A0A}},
        // The high byte is masked to bits 0-5 for the comparison only.
        {"high bits masked", kPulse1Music, 0x05, 0xFA00, 0x3A0A, {0x3A0A}},
    };
    for (const SlideCase& c : cases) {
        CartridgeBuilder cart = output_cart(kPlain);
        // The target is not stored with the slide; it is looked up in the pitch table through the
        // voice's note, $20 here.
        sd::pitch_entry(cart, 0x20, c.target);
        Voice m(cart);
        m.voice(c.x, 0xF0, 0xBF, c.from, 0x22);
        m.set_ram(voice_slide + c.x, {c.slide});
        m.set_ram(voice_note + c.x, {0x20});
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.values.size(); ++i) {
            m.output(c.x);
            EXPECT_EQ(m.pitch(c.x), c.values[i]) << "frame " << i;
            bool last = i + 1 == c.values.size();
            // Arriving clears bit 5, which ends the slide, and leaves the sustain phase in place.
            EXPECT_EQ(m.ram(voice_env_flags + c.x), last ? 0x02 : 0x22) << "frame " << i;
        }
    }
}

// For voice 0 the comparison with the target has no effect: the pitch goes through $0300 and on by
// $80 per frame, and the slide flag stays set.
TEST(SoundSlide, TheEffectNoiseVoiceNeverArrives) {
    CartridgeBuilder cart = output_cart(kPlain);
    sd::pitch_entry(cart, 0x20, 0x0300);
    Voice m(cart);
    m.voice(kNoiseEffect, 0xF0, 0x3F, 0x0200, 0x22);
    m.set_ram(voice_slide + kNoiseEffect, {0x40});  // +$80 per frame
    m.set_ram(voice_note + kNoiseEffect, {0x20});
    for (uint16_t want : {0x0280, 0x0300, 0x0380, 0x0400}) {
        m.output(kNoiseEffect);
        EXPECT_EQ(m.pitch(kNoiseEffect), want);
        EXPECT_EQ(m.ram(voice_env_flags + kNoiseEffect), 0x22);
    }
}

// The slide byte is left at 0. Such a slide could never reach a target, so the flag is cleared at
// once and the pitch stays as it was.
TEST(SoundSlide, ASpeedOf0EndsTheSlide) {
    Voice m;
    m.voice(kPulse1Music, 0xF0, 0xBF, 0x3A00, 0x22);
    m.output(kPulse1Music);
    EXPECT_EQ(m.pitch(kPulse1Music), 0x3A00);
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x02);
}

// The phase is an 8-bit sum: $FE + $03 leaves $01 with a carry, and the carry adds $40 to the
// flags. From quadrant 3 this wraps to 0, $C2 becoming $02, without disturbing the envelope phase
// in the low bits. With speed 0 neither byte changes.
TEST(SoundVibratoPhase, AdvancesBySpeedAndTurnsTheQuadrantOnACarry) {
    const struct {
        uint8_t control, phase, flags;
        uint8_t phase_out, flags_out;
    } cases[] = {
        {0x03, 0x10, 0x02, 0x13, 0x02},
        {0x83, 0xFE, 0x02, 0x01, 0x42},  // bit 7 is the restart flag, not speed
        {0x03, 0xFE, 0x82, 0x01, 0xC2},
        {0x03, 0xFE, 0xC2, 0x01, 0x02},  // quadrant 3 -> 0
        {0x00, 0xFE, 0x42, 0xFE, 0x42},
    };
    for (const auto& c : cases) {
        Instrument ins = kPlain;
        ins[4] = c.control;
        Voice m(ins);
        m.voice(kPulse1Music, 0xF0, 0xBF, 0x3A00, c.flags);
        m.set_ram(voice_vib_phase + kPulse1Music, {c.phase});
        m.output(kPulse1Music);
        EXPECT_EQ(m.ram(voice_vib_phase + kPulse1Music), c.phase_out) << int(c.control) << " " << int(c.flags);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), c.flags_out);
    }
}

}  // namespace
