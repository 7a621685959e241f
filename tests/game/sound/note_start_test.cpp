// Note start and pitch selection: release, note-on, the pitch of a note with the slide set-up,
// a pitch stored directly, the vibrato restart rule and the instrument pointer, called
// directly on a synthetic cartridge.

#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "game/sound/internal.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

namespace {

namespace sd = sound_data;

// Calls the driver's note routines one at a time and checks the RAM and registers they leave.
// note_cart builds a pitch table whose entries all differ and two instruments that differ in one
// bit, and Notes maps the driver banks and presets voice state. Notes also sets the instrument
// pointer, which the pitch routine needs before play runs, since it decides from that record
// whether the vibrato restarts. Voice numbers matter throughout: music voices remember their last
// note for slides and ties, effect voices do not, and the triangle starts its envelope
// differently.
constexpr uint16_t kInstruments = 0x9000;
constexpr uint8_t kPulse1Music = 0x2B, kTriangleMusic = 0x29, kNoiseMusic = 0x28;
constexpr uint8_t kPulse1Effect = 0x03, kTriangleEffect = 0x01;

// pitch_table entry e holds $1000 + $0111 e, so every entry is told apart by both bytes.
uint16_t entry_value(int e) { return static_cast<uint16_t>(0x1000 + 0x0111 * e); }

CartridgeBuilder note_cart() {
    CartridgeBuilder cart;
    sd::header(cart, 1, kInstruments, {0});
    for (int e = 0; e <= 0x60; ++e) sd::pitch_entry(cart, e, entry_value(e));
    // The two records differ only in bit 7 of byte 4, the bit that asks for a vibrato restart at
    // every note.
    sd::instrument(cart, kInstruments, 1, {0, 0, 0, 0, 0x03, 0, 0, 0});  // vibrato runs on
    sd::instrument(cart, kInstruments, 2, {0, 0, 0, 0, 0x83, 0, 0, 0});  // restarts at every note
    return cart;
}

struct Notes : Machine {
    Notes() : Machine(note_cart()) { map_prg(0x16, 0x17); }
    // Writes the pointer directly, with 8 bytes per instrument counted from 1: n = 2 gives $9008.
    // The driver's own calculation is tested on its own at the end.
    void instrument(int n) {
        uint16_t at = static_cast<uint16_t>(kInstruments + 8 * (n - 1));
        set_ram(instrument_ptr, {static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8)});
    }
    uint16_t pitch(uint8_t x) const {
        return static_cast<uint16_t>(ram(voice_pitch_hi + x) << 8 | ram(voice_pitch_lo + x));
    }
    void set_pitch(uint8_t x, uint16_t v) {
        set_ram(voice_pitch_lo + x, {static_cast<uint8_t>(v)});
        set_ram(voice_pitch_hi + x, {static_cast<uint8_t>(v >> 8)});
    }
    // Pitch set of note index `note` for voice x.
    void play(uint8_t x, uint8_t note) {
        // The routine takes the voice in X and a note index from 0 in A. X must come back
        // unchanged, as checked below.
        g_cpu.X = x;
        g_cpu.A = note;
        ASSERT_EQ(call(func_85DE_b11), 1);
        EXPECT_EQ(g_cpu.X, x);
    }
};

// Starting from phase 4 shows that the phase bits are replaced, not merged: $EC must become $EB,
// while OR-ing in 3 would give $EF.
TEST(SoundRelease, SetsPhase3AndKeepsTheLevelAndOtherFlags) {
    for (uint8_t phase : {0, 2, 4}) {
        Notes m;
        m.set_ram(voice_env_flags + kPulse1Music, {static_cast<uint8_t>(0xE8 | phase)});
        m.set_ram(voice_level + kPulse1Music, {0x77});
        g_cpu.X = kPulse1Music;
        ASSERT_EQ(m.call(func_85A3_b11), 1);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0xEB) << int(phase);
        EXPECT_EQ(m.ram(voice_level + kPulse1Music), 0x77);
    }
}

struct NoteOnCase {
    uint8_t x;
    uint8_t step_timer, reg0;
    uint8_t level, phase;
};

// Pulse and noise voices start at level 0 in phase 0, the triangle in phase 2. The effect
// triangle's level is 1 + (timer x reg0) / 256, so $10 x $80 gives 9. It lies between 1 and $FF,
// since even $FF x $FF adds only $FE. The music triangle ignores the product: 9 x $FF would give
// 9, but its level is 1.
TEST(SoundNoteOn, RestartsTheEnvelopeByVoice) {
    const NoteOnCase cases[] = {
        {kPulse1Music, 9, 0xBF, 0x00, 0},
        {kNoiseMusic, 9, 0x3F, 0x00, 0},
        {kPulse1Effect, 9, 0xBF, 0x00, 0},
        {kTriangleMusic, 9, 0xFF, 0x01, 2},
        {kTriangleEffect, 0x10, 0x80, 0x09, 2},  // 1 + ($10 x $80) >> 8
        {kTriangleEffect, 0xFF, 0xFF, 0xFF, 2},  // 1 + $FE
        {kTriangleEffect, 0x00, 0xFF, 0x01, 2},
    };
    for (const NoteOnCase& c : cases) {
        Notes m;
        m.set_ram(voice_env_flags + c.x, {0xEB});  // release, flags above the phase set
        m.set_ram(voice_level + c.x, {0x55});
        m.set_ram(voice_reg0 + c.x, {c.reg0});
        m.set_ram(effect_step_timer, {c.step_timer});
        g_cpu.X = c.x;
        // An arbitrary value that shows Y is preserved, even where the level needs a
        // multiplication.
        g_cpu.Y = 0x5A;
        ASSERT_EQ(m.call(func_85AE_b11), 1);
        SCOPED_TRACE(testing::Message() << "voice " << int(c.x) << " timer " << int(c.step_timer));
        EXPECT_EQ(m.ram(voice_level + c.x), c.level);
        EXPECT_EQ(m.ram(voice_env_flags + c.x), 0xE8 | c.phase);
        EXPECT_EQ(g_cpu.Y, 0x5A);
        EXPECT_EQ(g_cpu.X, c.x);
    }
}

TEST(SoundPitch, IndicesFrom60AndWrappedOnesPlayTheLastNote) {
    // $5F is the last index and uses entry $60. Higher ones are held there, including $FE, which
    // is what a transpose below 0 wraps to.
    for (uint8_t note : {0x5F, 0x60, 0x7F, 0xFE}) {
        Notes m;
        m.instrument(1);
        m.play(kPulse1Music, note);
        EXPECT_EQ(m.pitch(kPulse1Music), entry_value(0x60)) << int(note);
        EXPECT_EQ(m.ram(voice_note + kPulse1Music), 0x60);
    }
    Notes m;
    m.instrument(1);
    m.play(kPulse1Music, 0);
    EXPECT_EQ(m.pitch(kPulse1Music), entry_value(1));
    EXPECT_EQ(m.ram(voice_note + kPulse1Music), 1);
}

TEST(SoundPitch, EffectVoicesLoadThePitchWithoutAPreviousNote) {
    Notes m;
    m.instrument(1);
    // A previous note and a slide speed would make a music voice slide. The effect voice loads
    // entry $21 at once and leaves both voice_note and the slide flag, bit 5, alone.
    m.set_ram(voice_note + kPulse1Effect, {0x0A});
    m.set_ram(voice_slide + kPulse1Effect, {0x05});
    m.set_ram(voice_env_flags + kPulse1Effect, {0x20});
    m.play(kPulse1Effect, 0x20);
    EXPECT_EQ(m.pitch(kPulse1Effect), entry_value(0x21));
    EXPECT_EQ(m.ram(voice_note + kPulse1Effect), 0x0A);  // the slide target stays
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Effect), 0x20);
}

struct RepeatCase {
    bool tied;
    uint8_t slide;
    uint16_t pitch;     // pitch value after the repeated note
    uint8_t flags;      // voice_env_flags after it
};

// $1234 lies between table entries, so it is easy to tell a pitch that was kept from one that was
// reloaded.
TEST(SoundPitch, ARepeatedNoteReloadsUnlessTied) {
    // Previous note 12 (index 11), its slide still running from elsewhere.
    const RepeatCase cases[] = {
        {false, 0x00, entry_value(12), 0x02},  // plain: exact table value, slide ended
        {false, 0x05, entry_value(12), 0x02},  // the same note never slides
        {true, 0x05, 0x1234, 0x22},            // tied: pitch and slide untouched
        {true, 0x00, 0x1234, 0x22},
    };
    for (const RepeatCase& c : cases) {
        Notes m;
        m.instrument(1);
        m.set_ram(voice_note + kPulse1Music, {12});
        m.set_ram(voice_slide + kPulse1Music, {c.slide});
        m.set_ram(voice_env_flags + kPulse1Music, {0x22});
        m.set_ram(track_flags + kPulse1Music, {static_cast<uint8_t>(c.tied ? 0x80 : 0x00)});
        m.set_pitch(kPulse1Music, 0x1234);
        m.play(kPulse1Music, 11);
        SCOPED_TRACE(testing::Message() << "tied " << c.tied << " slide " << int(c.slide));
        EXPECT_EQ(m.pitch(kPulse1Music), c.pitch);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), c.flags);
        EXPECT_EQ(m.ram(voice_note + kPulse1Music), 12);
        EXPECT_EQ(m.ram(voice_slide + kPulse1Music), c.slide);
    }
}

struct SlideCase {
    uint8_t from, to;   // note indices
    uint8_t slide_in, slide_out;
};

// Bit 7 of the slide byte is the direction and is rewritten from the two notes: up from 10 to 12
// turns $05 into $85, down turns $85 into $05. The test is on the whole byte, so $80 still counts
// as a slide although its speed bits are 0.
TEST(SoundPitch, ANewNoteWithASlideSpeedSlidesFromThePreviousNote) {
    const SlideCase cases[] = {
        {10, 12, 0x05, 0x85},  // upwards: direction bit set
        {12, 10, 0x85, 0x05},  // downwards: cleared
        {12, 10, 0x05, 0x05},
        {10, 12, 0x80, 0x80},
    };
    for (const SlideCase& c : cases) {
        Notes m;
        m.instrument(1);
        m.set_ram(voice_note + kPulse1Music, {static_cast<uint8_t>(c.from + 1)});
        m.set_ram(voice_slide + kPulse1Music, {c.slide_in});
        m.set_ram(voice_env_flags + kPulse1Music, {0x01});
        m.set_ram(track_flags + kPulse1Music, {0x80});  // tied or not, a new note slides
        m.play(kPulse1Music, c.to);
        SCOPED_TRACE(testing::Message() << int(c.from) << " -> " << int(c.to));
        EXPECT_EQ(m.ram(voice_slide + kPulse1Music), c.slide_out);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x21);
        EXPECT_EQ(m.ram(voice_note + kPulse1Music), c.to + 1);
        // The test never stores a pitch, so this value shows that the routine loads the old note's
        // table entry as the starting point.
        EXPECT_EQ(m.pitch(kPulse1Music), entry_value(c.from + 1));  // starts on the old note
    }
}

TEST(SoundPitch, ANewNoteWithoutSlideChangesAtOnceAndEndsASlide) {
    // voice_note holds the index plus one, which leaves 0 free to mean that no note has been
    // played.
    for (uint8_t previous : {0, 11}) {  // none, or note 10
        Notes m;
        m.instrument(1);
        m.set_ram(voice_note + kPulse1Music, {previous});
        m.set_ram(voice_slide + kPulse1Music, {0});
        m.set_ram(voice_env_flags + kPulse1Music, {0x21});
        m.play(kPulse1Music, 20);
        EXPECT_EQ(m.pitch(kPulse1Music), entry_value(21));
        EXPECT_EQ(m.ram(voice_note + kPulse1Music), 21);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x01);
    }
    // A slide speed without a previous note is a plain note too.
    Notes m;
    // With voice_note still 0 there is no pitch to slide from, so the speed of 5 is ignored and
    // the slide flag is cleared.
    m.instrument(1);
    m.set_ram(voice_slide + kPulse1Music, {0x05});
    m.set_ram(voice_env_flags + kPulse1Music, {0x20});
    m.play(kPulse1Music, 20);
    EXPECT_EQ(m.pitch(kPulse1Music), entry_value(21));
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), 0x00);
}

struct VibratoCase {
    int instrument;
    uint8_t flags_in;   // bit 3 instrument changed, quadrant in bits 6-7
    bool tied_repeat;   // the same note again, tied
    bool restarts;
};

// There are two separate reasons to restart: the instrument's bit, looked at only when a pitch is
// loaded, and the changed flag, looked at even on a tied repetition. A restart zeroes the vibrato
// phase and masks the flags with $37, which drops the quadrant and the changed flag: $CA becomes
// $02.
TEST(SoundPitch, VibratoRestartRule) {
    const VibratoCase cases[] = {
        {1, 0xC2, false, false},  // runs on
        {2, 0xC2, false, true},   // instrument asks for a restart at every note
        {1, 0xCA, false, true},   // instrument changed
        {2, 0xC2, true, false},   // a tied repetition loads no pitch
        {1, 0xCA, true, true},    // ... but the changed instrument still restarts
    };
    for (const VibratoCase& c : cases) {
        Notes m;
        m.instrument(c.instrument);
        m.set_ram(voice_env_flags + kPulse1Music, {c.flags_in});
        m.set_ram(voice_vib_phase + kPulse1Music, {0x9C});
        if (c.tied_repeat) {
            // 8 is index 7 plus one, the note played below; with bit 7 of the track flags set it
            // counts as a tied repetition.
            m.set_ram(voice_note + kPulse1Music, {8});
            m.set_ram(track_flags + kPulse1Music, {0x80});
        }
        m.play(kPulse1Music, 7);
        SCOPED_TRACE(testing::Message() << "instrument " << c.instrument << " flags " << int(c.flags_in));
        EXPECT_EQ(m.ram(voice_vib_phase + kPulse1Music), c.restarts ? 0 : 0x9C);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), c.restarts ? (c.flags_in & 0x37) : c.flags_in);
    }
}

TEST(SoundPitch, DirectPitchStoresTheValueThenAppliesTheRule) {
    for (int n : {1, 2}) {
        Notes m;
        m.instrument(n);
        m.set_ram(voice_env_flags + 0, {0xC0});
        m.set_ram(voice_vib_phase + 0, {0x40});
        // The low byte comes from sound_param and the high byte from A, giving $0C00. No table
        // lookup takes place, but the instrument's restart bit still counts.
        m.set_ram(sound_param, {0x00});
        g_cpu.X = 0;
        g_cpu.A = 0x0C;
        ASSERT_EQ(m.call(func_8636_b11), 1);
        EXPECT_EQ(m.pitch(0), 0x0C00);
        EXPECT_EQ(m.ram(voice_vib_phase), n == 2 ? 0x00 : 0x40);
        EXPECT_EQ(m.ram(voice_env_flags), n == 2 ? 0x00 : 0xC0);
    }
}

// No instrument pointer is set here, because this entry decides by flag bit 3 alone. $CB becomes
// $03: the quadrant and the flag itself are cleared, so one change causes one restart.
TEST(SoundPitch, InstrumentChangedRuleAlone) {
    for (uint8_t flags : {0xC3, 0xCB}) {
        Notes m;
        m.set_ram(voice_env_flags + kPulse1Music, {flags});
        m.set_ram(voice_vib_phase + kPulse1Music, {0x33});
        g_cpu.X = kPulse1Music;
        ASSERT_EQ(m.call(func_8644_b11), 1);
        bool changed = flags & 0x08;
        EXPECT_EQ(m.ram(voice_vib_phase + kPulse1Music), changed ? 0 : 0x33);
        EXPECT_EQ(m.ram(voice_env_flags + kPulse1Music), changed ? 0x03 : 0xC3);
    }
}

struct PointerCase {
    uint16_t base;
    uint8_t n;
    uint16_t want;
};

// The address is base + 8 x (n - 1), with the base taken from the sound header. For n = $FF the
// offset is 8 x $FE = $7F0, so the carry into the high byte has to work repeatedly, not just once.
TEST(SoundInstrumentPointer, BasePlusEightPerInstrument) {
    const PointerCase cases[] = {
        {0x9000, 1, 0x9000},
        {0x9000, 3, 0x9010},
        {0x9FF0, 3, 0xA000},   // the carry reaches the high byte
        {0xA123, 0x21, 0xA223},
        {0x9000, 0xFF, 0x97F0},
    };
    for (const PointerCase& c : cases) {
        CartridgeBuilder cart;
        sd::header(cart, 1, c.base, {0});
        Machine m(cart);
        m.map_prg(0x16, 0x17);
        g_cpu.Y = c.n;
        ASSERT_EQ(m.call(func_8684_b11), 1);
        EXPECT_EQ(m.ram(instrument_ptr) | m.ram(instrument_ptr + 1) << 8, c.want) << int(c.n);
        // Y does not keep the instrument number: it comes back as 0, so a caller that still needs
        // the number must save it first.
        EXPECT_EQ(g_cpu.Y, 0);
    }
}

}  // namespace
