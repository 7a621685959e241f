// The music voice sequencer: the first note of a track, durations (alternative table, the
// 1.5 rule), the countdown with its overshoot, gates, ties, rests, repeat loops and loop
// exits, jumps and the end of a stream, the stream commands, note pitches, the bound on
// stream bytes per update, and a track through the kernel's sound service to the APU.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/sound/internal.h"
#include "nes/apu.h"
#include "runtime/policy.h"
#include "tests/support/capture.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

// Feeds small hand-built music streams to the sound driver and checks the RAM it leaves behind
// and, where the output matters, the emulated APU. music_cart places a stream and its tables on a
// synthetic cartridge, Music requests sound 0 from it, and each update then runs the driver for
// one frame. Some tests skip update and call a command or field handler directly, with registers
// and RAM preset. Voice state is indexed by the full voice number, stream pointers only by its low
// two bits. The last test goes through the kernel's sound service instead of the driver entries.
void func_FF90();      // the kernel's per-frame sound service
void func_8000_b11();  // the driver's update entry
void func_8003_b11();  // the driver's request entry

namespace {

namespace sd = sound_data;

constexpr uint16_t kInstruments = 0x9000;
constexpr std::array<uint8_t, 8> kInstrument = {1, 0, 0x80, 0, 0x00, 0x00, 0x00, 0x00};
constexpr uint16_t kMusic = 0xA000;
constexpr uint16_t kPulse1Stream = 0xA100, kNoiseStream = 0xA400;
// The low two bits of a voice number pick its channel slot: $2B gives 3 for pulse 1, $28 gives 0
// for noise.
constexpr uint8_t kPulse1 = 0x2B, kNoise = 0x28;  // music voices
// Note code c, from 1 to 7, takes entry c - 1, so code 2 lasts 8 ticks. A 0 in the alternative
// table falls back to the plain one. The plain $F0 is there because 1.5 times it overflows a byte.
constexpr std::array<uint8_t, 7> kDurations = {4, 8, 16, 32, 5, 6, 0xF0};
constexpr std::array<uint8_t, 7> kAltDurations = {2, 0, 3, 0, 0, 0, 0};

// Pitch table entry e.
uint16_t pitch_of(int e) { return static_cast<uint16_t>(0x3800 + 8 * e); }

// Sound 0: music with the pulse-1 stream and the noise stream given (the others idle).
CartridgeBuilder music_cart(const std::vector<uint8_t>& pulse1, const std::vector<uint8_t>& noise = {}) {
    CartridgeBuilder cart;
    sd::header(cart, 1, kInstruments, {kMusic});
    sd::instrument(cart, kInstruments, 1, kInstrument);
    sd::envelope_rates(cart, {0x00, 0xF0});
    sd::octave_thresholds(cart, sd::kFlatThresholds);
    // Entries start at 1 because the driver looks a note up by its index plus one; the highest
    // index, $5F, therefore needs entry $60.
    for (int e = 1; e < 0x61; ++e) sd::pitch_entry(cart, e, pitch_of(e));
    sd::durations(cart, kDurations, kAltDurations);
    std::array<uint8_t, 16> bases{};
    // The low three bits of i choose an octave of 12 notes and bit 3 adds one note: i = 2 gives
    // 24, i = 10 gives 25.
    for (int i = 0; i < 16; ++i) bases[i] = static_cast<uint8_t>(12 * (i & 7) + (i >> 3));
    sd::octave_bases(cart, bases);
    // Address 0 marks a voice without a stream, the same value the driver leaves in the pointer
    // when a stream ends.
    sd::music(cart, kMusic, kPulse1Stream, 0, 0, noise.empty() ? 0 : kNoiseStream);
    sd::put(cart, kPulse1Stream, pulse1);
    if (!noise.empty()) sd::put(cart, kNoiseStream, noise);
    return cart;
}

// Tempo of exactly `whole` ticks per update, then the rest of the stream.
std::vector<uint8_t> at_tempo(uint8_t whole, const std::vector<std::vector<uint8_t>>& rest) {
    // The tempo command takes three bytes, so the caller's own bytes start at kPulse1Stream + 3.
    // The addresses in the loop tests depend on that.
    std::vector<std::vector<uint8_t>> parts = {sd::tempo(whole, 0)};
    parts.insert(parts.end(), rest.begin(), rest.end());
    return sd::join(parts);
}
std::vector<uint8_t> n(int code, int pitch) { return {sd::note(code, pitch)}; }

struct Music : Machine {
    explicit Music(const CartridgeBuilder& cart) : Machine(cart) {
        map_prg(0x16, 0x17);
        apu_init();
        g_cpu.A = 0;
        // The ASSERT macros compile only in functions returning void, so a constructor has to use
        // EXPECT. The request reads nothing from the stream; its first byte waits for the first
        // update.
        EXPECT_EQ(call(func_8003_b11), 1);
    }
    // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
    void update() { ASSERT_EQ(call(func_8000_b11), 1); }
    uint16_t stream(uint8_t x) const {
        return static_cast<uint16_t>(ram(track_ptr_hi + (x & 3)) << 8 | ram(track_ptr_lo + (x & 3)));
    }
    uint8_t phase(uint8_t x) const { return ram(voice_env_flags + x) & 7; }
};

TEST(MusicVoice, AFreshTrackReadsItsFirstNoteAtOnceAndSoundsInTheNextFrame) {
    const uint16_t period = 0x2B4;
    CartridgeBuilder cart = music_cart(at_tempo(1, {sd::cmd(0x08, 0), n(1, 1)}));
    sd::pitch_entry(cart, 1, sd::pitch_for_period(period));
    Music m(cart);
    m.update();
    EXPECT_EQ(m.ram(track_timer + kPulse1), 4);
    // Three tempo bytes, two for the instrument command and one for the note: the pointer already
    // stands behind the note.
    EXPECT_EQ(m.stream(kPulse1), kPulse1Stream + 6);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0xFF);
    EXPECT_EQ(g_apu_pulse1.timer, 0);  // nothing written yet
    EXPECT_EQ(m.stream(0x28), 0);      // the idle voices stay idle
    // This update outputs the pitch that the first one loaded and takes one tick off the timer.
    // The pointer stays put, because the stream is read again only when the timer runs out.
    m.update();
    EXPECT_EQ(g_apu_pulse1.timer, period);
    EXPECT_EQ(m.ram(track_timer + kPulse1), 3);
    EXPECT_EQ(m.stream(kPulse1), kPulse1Stream + 6);
}

// Command $00 switches flag bit 5 and $02 turns on bit 4. Code 2 then lasts 8 + 4 = 12 ticks and
// uses bit 4 up; code 7 gives $F0 + $78 = $168, kept as $68. While bit 5 is set the 1.5 rule is
// not applied, not even to a plain duration taken as the fallback, and bit 4 waits for a later
// note.
TEST(MusicVoice, DurationsAlternativeTableAndTheOnePointFiveRule) {
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        int code;
        uint8_t timer, flags;
    } cases[] = {
        {"plain", {}, 2, 8, 0x00},
        {"alternative", {0x00}, 1, 2, 0x20},
        {"alternative entry 0: the plain duration", {0x00}, 2, 8, 0x20},
        {"1.5 times", {0x02}, 2, 12, 0x00},
        {"1.5 times, carry dropped", {0x02}, 7, 0x68, 0x00},
        {"1.5 stays armed under the alternative table", {0x00, 0x02}, 2, 8, 0x30},
        {"1.5 stays armed, alternative entry", {0x00, 0x02}, 1, 2, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Music m(music_cart(at_tempo(1, {c.before, n(c.code, 1)})));
        m.update();
        EXPECT_EQ(m.ram(track_timer + kPulse1), c.timer);
        EXPECT_EQ(m.ram(track_flags + kPulse1), c.flags);
    }
}

TEST(MusicVoice, TheCountdownKeepsItsOvershoot) {
    Music m(music_cart(at_tempo(3, {n(1, 1), n(1, 2), n(1, 3)})));
    m.update();
    EXPECT_EQ(m.ram(track_timer + kPulse1), 4);
    // The first note set the timer to its full 4 without paying for a frame. From here each update
    // subtracts 3, so 4 becomes 1 and no note is due yet.
    m.update();
    EXPECT_EQ(m.ram(track_timer + kPulse1), 1);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
    m.update();  // 1 - 3 borrows: the next note adds its 4 to $FE
    EXPECT_EQ(m.ram(track_timer + kPulse1), 2);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 2);
}

TEST(MusicVoice, NoTicksMoveNothing) {
    // A fresh track reads its first note even at tempo 0, which is why timer and gate get values
    // at all: 8 ticks, and a gate of 8 x $80 / 256 = 4.
    Music m(music_cart(at_tempo(0, {sd::cmd(0x06, 0x80), n(2, 1), n(1, 2)})));
    m.update();
    EXPECT_EQ(m.ram(track_timer + kPulse1), 8);
    EXPECT_EQ(m.ram(track_gate + kPulse1), 4);
    for (int i = 0; i < 5; ++i) m.update();
    EXPECT_EQ(m.ram(track_timer + kPulse1), 8);
    EXPECT_EQ(m.ram(track_gate + kPulse1), 4);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
}

// The gate is the duration times the fraction over 256: 8 x $40 / 256 = 2. Fraction 0 gives 1, not
// 0. At one tick per update the phase must stay 0 for gate - 1 further updates and turn to 3 in
// the next.
TEST(MusicVoice, TheGateReleasesTheNote) {
    struct Case {
        uint8_t fraction;
        uint8_t gate;
    } cases[] = {{0x80, 4}, {0x00, 1}, {0x40, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fraction));
        Music m(music_cart(at_tempo(1, {sd::cmd(0x06, c.fraction), n(2, 1)})));
        m.update();
        EXPECT_EQ(m.ram(track_gate + kPulse1), c.gate);
        for (int i = 1; i < c.gate; ++i) {
            m.update();
            ASSERT_EQ(m.phase(kPulse1), 0) << i;
        }
        m.update();
        EXPECT_EQ(m.phase(kPulse1), 3);
    }
}

TEST(MusicVoice, TiedNotesKeepTheEnvelopeAndThePitch) {
    // $01 ties the notes that follow; the note after the second $01 is the last tied one.
    Music m(music_cart(at_tempo(4, {sd::cmd(0x01), n(1, 1), n(1, 3), sd::cmd(0x01), n(1, 5), n(1, 7)})));
    m.update();
    EXPECT_EQ(m.phase(kPulse1), 0);
    // Bit 6 is the tie switch that $01 flips. Bit 7 is set when a note is read with the switch on,
    // and tells the note after it that it continues a tie.
    EXPECT_EQ(m.ram(track_flags + kPulse1), 0xC0);
    EXPECT_EQ(m.ram(track_gate + kPulse1), 0xFF);
    // Phase 2 is written by hand so that an unwanted note-on would show, as it would set the phase
    // back to 0.
    m.set_ram(voice_env_flags + kPulse1, {0x02});
    m.update();  // tied: no note-on, the pitch of the first note
    EXPECT_EQ(m.phase(kPulse1), 2);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
    EXPECT_EQ(m.ram(voice_pitch_hi + kPulse1) << 8 | m.ram(voice_pitch_lo + kPulse1), pitch_of(1));
    EXPECT_EQ(m.ram(track_gate + kPulse1), 0xFF);
    m.update();  // tied to the previous one, but not to the next: its gate runs
    EXPECT_EQ(m.phase(kPulse1), 2);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
    EXPECT_EQ(m.ram(track_flags + kPulse1), 0x00);
    EXPECT_EQ(m.ram(track_gate + kPulse1), 1);
    // Four ticks use up the gate of 1 and the timer of 4 in the same update. Bit 7 is clear by
    // now, so this note gets its own note-on and pitch.
    m.update();  // released by its gate, then the next note starts
    EXPECT_EQ(m.phase(kPulse1), 0);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 7);
}

TEST(MusicVoice, ARestReleasesAndKeepsPitchAndFlags) {
    Music m(music_cart(at_tempo(4, {sd::cmd(0x09, 0x03), n(1, 3), n(1, 0), n(1, 3)})));
    m.update();
    const uint8_t pitch_hi = m.ram(voice_pitch_hi + kPulse1);
    m.set_ram(voice_env_flags + kPulse1, {0x02});
    // A note-on overwrites this byte with $FF, so $11 surviving the next update shows that the
    // rest did not start a note.
    m.set_ram(apu_hi_cache + 3, {0x11});
    m.update();
    EXPECT_EQ(m.phase(kPulse1), 3);
    EXPECT_EQ(m.ram(track_gate + kPulse1), 0xFF);
    EXPECT_EQ(m.ram(track_timer + kPulse1), 4);
    EXPECT_EQ(m.ram(voice_pitch_hi + kPulse1), pitch_hi);
    EXPECT_EQ(m.ram(track_flags + kPulse1), 0x03);
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0x11);
    m.update();
    EXPECT_EQ(m.phase(kPulse1), 0);
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0xFF);
}

TEST(MusicVoice, ARepeatLoopPlaysItsSectionPPlusOneTimes) {
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const uint16_t section = kPulse1Stream + 3;
        Music m(music_cart(at_tempo(4, {n(1, 1), sd::repeat(k, 2, section), n(1, 9)})));
        // A voice has one counter for each loop number k, spaced 4 bytes apart.
        const uint16_t counter = static_cast<uint16_t>(track_loop + kPulse1 + 4 * k);
        std::vector<int> notes;
        std::vector<int> counters;
        for (int f = 0; f < 4; ++f) {
            m.update();
            notes.push_back(m.ram(voice_note + kPulse1));
            counters.push_back(m.ram(counter));
        }
        EXPECT_EQ(notes, (std::vector<int>{1, 1, 1, 9}));
        // The counter is 0 until the repeat command is first reached, which loads 2 and jumps
        // back. The next time it drops to 1 and jumps again; then it reaches 0 and the stream runs
        // on to note 9.
        EXPECT_EQ(counters, (std::vector<int>{0, 2, 1, 0}));
    }
}

TEST(MusicVoice, ALoopExitLeavesOnTheLastPass) {
    const uint16_t section = kPulse1Stream + 3;
    // Skips the tempo, the first note, the 4-byte exit, the 4-byte repeat and note 5. Note 5 would
    // be heard if the loop ran out through its repeat instead of the exit.
    const uint16_t out = kPulse1Stream + 3 + 1 + 4 + 4 + 1;  // the note 9
    Music m(music_cart(at_tempo(4, {n(1, 1), sd::loop_exit(1, 0x40, out), sd::repeat(1, 2, section), n(1, 5),
                                    n(1, 9)})));
    std::vector<int> notes;
    for (int f = 0; f < 4; ++f) {
        m.update();
        notes.push_back(m.ram(voice_note + kPulse1));
    }
    // The exit is passed over with the counter at 0 and at 2. In the fourth update it finds 1, the
    // last pass, so it clears the counter, sets the flags from its $40 parameter and jumps to note
    // 9.
    EXPECT_EQ(notes, (std::vector<int>{1, 1, 1, 9}));
    EXPECT_EQ(m.ram(track_loop + kPulse1 + 4), 0);
    EXPECT_EQ(m.ram(track_flags + kPulse1), 0xC0);  // bit 6 from the exit, so 9 ties on
}

TEST(MusicVoice, AJumpAndTheEndOfTheStream) {
    const uint16_t target = 0xA180;
    CartridgeBuilder cart = music_cart(at_tempo(4, {n(1, 1), sd::jump(target)}));
    // Note 2 stands behind the end mark, so reading on past the end would show in voice_note.
    sd::put(cart, target, sd::join({sd::stream_end(), n(1, 2)}));
    Music m(cart);
    m.update();
    // $BF sets constant volume 15, so the volume of 0 checked below has to come from the end of
    // the stream.
    nes_write(0x4000, 0xBF);
    m.update();
    EXPECT_EQ(m.stream(kPulse1), 0);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
    EXPECT_TRUE(g_apu_pulse1.constant_volume);
    EXPECT_EQ(g_apu_pulse1.volume, 0);
    m.update();  // idle from now on
    EXPECT_EQ(m.stream(kPulse1), 0);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 1);
}

TEST(MusicVoice, TheEndOfAStreamWhileAnEffectHoldsTheChannelLeavesItSounding) {
    Music m(music_cart(sd::stream_end()));
    nes_write(0x4000, 0xBF);
    // Bit 7 marks pulse 1 as held by an effect. The music pointer is still cleared, but register 0
    // keeps the $BF written above.
    m.set_ram(effect_channels, {0x80});
    // This routine is called with the channel slot 3, not with the voice number $2B.
    g_cpu.X = 3;
    ASSERT_EQ(m.call(func_8393_b11), 1);
    EXPECT_EQ(m.stream(kPulse1), 0);
    EXPECT_EQ(g_apu_pulse1.volume, 0x0F);
}

// One command on one voice: the byte at addr starts as before and must end as after, while the
// stream pointer moves by consumed bytes.
struct CommandCase {
    const char* what;
    uint8_t x;
    uint8_t command;
    std::vector<uint8_t> params;
    uint16_t addr;
    uint8_t before, after;
    int consumed;
};

// The values before are chosen to show which bits survive. $07 on pulse 1 turns $C7 into $F5: the
// top two bits stay, bits 4 and 5 are set and the low four are replaced. $18 replaces only the top
// two, $3A to $7A, and $09 only the low three, $FF to $FB. On the effect triangle $07 stores the
// whole value, except that 0 becomes $F0.
TEST(MusicVoice, StreamCommands) {
    const CommandCase cases[] = {
        {"$00 alternative durations", kPulse1, 0x00, {}, track_flags + kPulse1, 0x21, 0x01, 0},
        {"$01 tie", kPulse1, 0x01, {}, track_flags + kPulse1, 0x01, 0x41, 0},
        {"$02 1.5 times", kPulse1, 0x02, {}, track_flags + kPulse1, 0x01, 0x11, 0},
        {"$03 octave bit 3", kPulse1, 0x03, {}, track_flags + kPulse1, 0x0A, 0x02, 0},
        {"$04 note flags", kPulse1, 0x04, {0x05}, track_flags + kPulse1, 0xF0, 0x95, 1},
        {"$05 tempo", kPulse1, 0x05, {0x03, 0x40}, tempo_fraction, 0x99, 0x40, 2},
        {"$06 gate fraction", kPulse1, 0x06, {0x80}, track_gate_frac + kPulse1, 0x00, 0x80, 1},
        {"$07 register 0", kPulse1, 0x07, {0x05}, voice_reg0 + kPulse1, 0xC7, 0xF5, 1},
        {"$07 effect triangle", 1, 0x07, {0x05}, voice_reg0 + 1, 0xC7, 0x05, 1},
        {"$07 effect triangle, 0", 1, 0x07, {0x00}, voice_reg0 + 1, 0xC7, 0xF0, 1},
        {"$08 instrument", kPulse1, 0x08, {0x00}, voice_instrument + kPulse1, 0x00, 0x01, 1},
        {"$09 octave", kPulse1, 0x09, {0x03}, track_flags + kPulse1, 0xFF, 0xFB, 1},
        {"$0A music transpose", kPulse1, 0x0A, {0xFE}, music_transpose, 0x00, 0xFE, 1},
        {"$0B voice transpose", kPulse1, 0x0B, {0x0C}, track_transpose + kPulse1, 0x00, 0x0C, 1},
        {"$0C fine pitch", kPulse1, 0x0C, {0xFF}, voice_fine_pitch + kPulse1, 0x00, 0xFF, 1},
        {"$0D slide", kPulse1, 0x0D, {0x83}, voice_slide + kPulse1, 0x00, 0x83, 1},
        {"$18 duty", kPulse1, 0x18, {0x40}, voice_reg0 + kPulse1, 0x3A, 0x7A, 1},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.params;
        // The command byte travels in A, so the stream holds just its parameters. $EE follows them
        // as a byte that must stay unread.
        bytes.push_back(0xEE);
        Music m(music_cart(bytes));
        m.set_ram(c.addr, {c.before});
        m.set_ram(tempo_accum, {0x55});
        g_cpu.X = c.x;
        if (c.x == kPulse1) {
            g_cpu.A = c.command;
            ASSERT_EQ(m.call(func_8497_b11), 1);
        } else {  // an effect voice: its field handler with the value in sound_param
            m.set_ram(sound_param, {c.params[0]});
            ASSERT_EQ(m.call(func_865A_b11), 1);
        }
        EXPECT_EQ(m.ram(c.addr), c.after);
        if (c.x == kPulse1) {
            EXPECT_EQ(m.stream(kPulse1), kPulse1Stream + c.consumed);
        }
        if (c.command == 0x05) {
            EXPECT_EQ(m.ram(tempo_whole), 0x03);
            EXPECT_EQ(m.ram(tempo_accum), 0x00);
        }
        if (c.command == 0x08) {
            EXPECT_EQ(m.ram(voice_env_flags + kPulse1), 0x08);
            // Parameter 0 was stored as instrument 1, the first record, so the pointer equals the
            // table base.
            EXPECT_EQ(m.ram(instrument_ptr) | m.ram(instrument_ptr + 1) << 8, kInstruments);
        }
    }
}

TEST(MusicVoice, TheSameInstrumentAgainChangesNothing) {
    Music m(music_cart({0x00}));
    // Parameter 0 means instrument 1, which the voice already has. Bit 3, instrument changed, must
    // then stay clear, or the next note would restart the vibrato.
    m.set_ram(voice_instrument + kPulse1, {0x01});
    g_cpu.A = 0x08;
    g_cpu.X = kPulse1;
    ASSERT_EQ(m.call(func_8497_b11), 1);
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1), 0x00);
}

TEST(MusicVoice, JumpCommandSetsTheStreamPosition) {
    // Addresses in a stream have the high byte first, unlike the 6502's own order.
    Music m(music_cart({0xA1, 0x23}));
    g_cpu.A = 0x16;
    g_cpu.X = kPulse1;
    ASSERT_EQ(m.call(func_8497_b11), 1);
    EXPECT_EQ(m.stream(kPulse1), 0xA123);
}

// The index is octave base + pitch - 1 + both transposes, and voice_note holds it plus one. Octave
// 2 with pitch 4 gives 24 + 4 = 28; transposes 3 and $FE (-2) make it 29. Pitch 1 with $F0 (-16)
// wraps below 0 and is held at index $5F.
TEST(MusicVoice, NotePitchFromOctaveAndTransposes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> before;
        int pitch;
        uint8_t note;  // note index + 1
    } cases[] = {
        {"octave 0", {}, 4, 4},
        {"octave 2", {0x09, 0x02}, 4, 28},
        {"octave 2 and both transposes", {0x09, 0x02, 0x0A, 0x03, 0x0B, 0xFE}, 4, 29},
        {"bit 3 of the octave index", {0x09, 0x02, 0x03}, 4, 29},
        {"a wrapped index plays $5F", {0x0B, 0xF0}, 1, 0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Music m(music_cart(at_tempo(1, {c.before, n(1, c.pitch)})));
        m.update();
        EXPECT_EQ(m.ram(voice_note + kPulse1), c.note);
        EXPECT_EQ(m.ram(voice_pitch_hi + kPulse1) << 8 | m.ram(voice_pitch_lo + kPulse1), pitch_of(c.note));
    }
}

TEST(MusicVoice, NoiseNotesAreAPeriodIndex) {
    // The pitch table here holds nothing below $3808, so a noise pitch of $0D00 cannot have come
    // from it.
    Music m(music_cart(at_tempo(1, {n(1, 1)}), {n(1, 0x13)}));
    m.update();
    EXPECT_EQ(m.ram(voice_pitch_hi + kNoise), 0x0D);
    EXPECT_EQ(m.ram(voice_pitch_lo + kNoise), 0x00);
    EXPECT_EQ(m.ram(apu_hi_cache + 0), 0xFF);
}

TEST(MusicVoice, ACommandOutsideTheTableIsAMissAndIsSkipped) {
    // Like every byte from $04 up, $19 has its parameter byte read before the dispatch.
    Music m(music_cart(at_tempo(1, {sd::cmd(0x19, 0x77), n(1, 2)})));
    // The miss counter is global, so the test compares it with its value just before the update.
    const uint64_t misses = g_inline_dispatch_miss_count;
    capture([&] { m.update(); });
    EXPECT_EQ(g_inline_dispatch_miss_count, misses + 1);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 2);
    EXPECT_EQ(m.stream(kPulse1), kPulse1Stream + 6);
}

TEST(MusicVoice, AStreamThatLoopsWithoutANoteLeavesTheVoiceForTheFrame) {
    const uint16_t loop = kPulse1Stream + 3;
    Music m(music_cart(at_tempo(1, {sd::cmd(0x0B, 0x01), sd::jump(loop)})));
    // The fade level rises by one in each update here, which shows that the driver got past the
    // stuck voice to its later work.
    m.set_ram(sound_fade_speed, {0x10});
    Output first = capture([&] { m.update(); });
    EXPECT_EQ(m.ram(track_timer + kPulse1), 0);
    EXPECT_EQ(m.ram(sound_fade_level), 1);  // the update went on after the voice
    const uint16_t at = m.stream(kPulse1);
    // The loop holds a 2-byte command and a jump, so the voice must stop at the start of one of
    // them, not between a command and its parameters.
    EXPECT_TRUE(at == loop || at == loop + 2) << std::hex << at;
    EXPECT_NE(first.err.find("[Sound] music stream at $"), std::string::npos) << first.err;
    Output second = capture([&] { m.update(); });
    EXPECT_EQ(m.ram(sound_fade_level), 2);
    // The message comes once: the second update meets the same loop and stays silent.
    EXPECT_EQ(second.err.find("[Sound]"), std::string::npos) << second.err;
}

TEST(MusicVoice, ATrackThroughTheSoundServiceSoundsOnPulse1) {
    const uint16_t period = 0x1C0;
    CartridgeBuilder cart = music_cart(at_tempo(1, {sd::cmd(0x08, 0), sd::cmd(0x07, 0x0F), n(2, 1)}));
    sd::pitch_entry(cart, 1, sd::pitch_for_period(period));
    // A plain Machine, because Music would map the driver banks and make the request itself; here
    // both are left to the kernel.
    Machine m(cart);
    apu_init();
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    g_cpu.A = 0;
    ASSERT_EQ(m.call(func_F898), 1);
    ASSERT_EQ(m.call(func_FF90), 1);
    // One service call both takes the queued request and reads the first note. The pitch reaches
    // the APU in the second call.
    EXPECT_EQ(m.ram(track_timer + kPulse1), 8);
    ASSERT_EQ(m.call(func_FF90), 1);
    EXPECT_EQ(g_apu_pulse1.timer, period);
    EXPECT_EQ(g_apu_pulse1.volume, 0x0F);
}

}  // namespace
