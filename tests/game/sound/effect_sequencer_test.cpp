// The per-frame update and the effect sequencer: tempo, fade, step timing, loop fields,
// gate and release, the channel mask hand-back, the channel entries and their fields,
// repeating effects, the bound on step headers per update, and an effect through the
// kernel's sound service to the APU.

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

void func_FF90();      // the kernel's per-frame sound service
void func_8000_b11();  // the driver's update entry
void func_8003_b11();  // the driver's request entry

namespace {

namespace sd = sound_data;

constexpr uint16_t kInstruments = 0x9000;
// Instrument 1: attack to $F0 in one frame, sustain at once, release held (rate 0).
constexpr std::array<uint8_t, 8> kInstrument = {1, 0, 0x80, 0, 0x00, 0x00, 0x00, 0x00};
constexpr uint8_t kPulse1 = 3, kPulse2 = 2, kTriangle = 1, kNoise = 0;
constexpr uint16_t kEffect = 0xA000;    // sound 0
constexpr uint16_t kEffect2 = 0xA100;   // sound 1
constexpr uint16_t kEffect3 = 0xA200;   // sound 2
constexpr uint16_t kMusic = 0xA300;     // sound 3
constexpr uint16_t kStream = 0xA400;

// Sound 0 plays `steps` (priority 5, repeating when asked); sounds 1 and 2 are whatever the
// test puts at kEffect2 and kEffect3; sound 3 is a music record whose four streams are a
// long note each.
CartridgeBuilder effect_cart(const std::vector<uint8_t>& steps, bool repeating = false) {
    CartridgeBuilder cart;
    sd::header(cart, 4, kInstruments, {kEffect, kEffect2, kEffect3, kMusic});
    sd::instrument(cart, kInstruments, 1, kInstrument);
    sd::envelope_rates(cart, {0x00, 0xF0});
    sd::octave_thresholds(cart, sd::kFlatThresholds);
    for (int e = 1; e < 0x60; ++e) sd::pitch_entry(cart, e, static_cast<uint16_t>(0x3800 + 8 * e));
    sd::durations(cart, {0x30, 0x30, 0x30, 0x30, 0x30, 0x30, 0x30}, {0, 0, 0, 0, 0, 0, 0});
    sd::effect(cart, kEffect, 5, repeating, steps);
    sd::music(cart, kMusic, kStream, kStream, kStream, kStream);
    sd::put(cart, kStream, {sd::note(1, 5)});
    return cart;
}

struct Driver : Machine {
    explicit Driver(const CartridgeBuilder& cart) : Machine(cart) {
        map_prg(0x16, 0x17);
        apu_init();
    }
    void request(uint8_t id) {
        g_cpu.A = id;
        ASSERT_EQ(call(func_8003_b11), 1);
    }
    void update() { ASSERT_EQ(call(func_8000_b11), 1); }
    uint16_t effect_pos() const { return static_cast<uint16_t>(ram(effect_ptr) | ram(effect_ptr + 1) << 8); }
    uint8_t phase(uint8_t x) const { return ram(voice_env_flags + x) & 7; }
};

TEST(SoundUpdate, DoesNothingInsideARequest) {
    Driver m(effect_cart(sd::join({sd::step(3, 0), sd::end_step()})));
    m.request(0);
    m.set_ram(sound_flags, {0x01});
    m.set_ram(tempo_ticks, {0x00, 0x10, 0x01, 0x99});
    m.update();
    EXPECT_EQ(m.effect_pos(), kEffect + 1);
    EXPECT_EQ(m.ram(tempo_accum), 0x10);
    EXPECT_EQ(m.ram(tempo_ticks), 0x00);
    EXPECT_EQ(m.ram(sound_flags), 0x01);
}

TEST(SoundUpdate, TempoTicksFromTheWholeAndTheFraction) {
    struct Case {
        uint8_t whole, fraction, accum;
        uint8_t ticks, accum_after;
    } cases[] = {
        {1, 0x99, 0x00, 1, 0x99}, {1, 0x99, 0x99, 2, 0x32}, {0, 0x80, 0x80, 1, 0x00},
        {0, 0x80, 0x00, 0, 0x80}, {3, 0x00, 0xFF, 3, 0xFF},
    };
    for (const Case& c : cases) {
        Driver m(effect_cart({0x80}));
        m.set_ram(tempo_accum, {c.accum, c.whole, c.fraction});
        m.update();
        EXPECT_EQ(m.ram(tempo_ticks), c.ticks) << int(c.whole) << ":" << int(c.fraction) << " from " << int(c.accum);
        EXPECT_EQ(m.ram(tempo_accum), c.accum_after);
    }
}

TEST(SoundUpdate, FadeAtSpeed10ReachesFFAndEndsInThe256thUpdate) {
    Driver m(effect_cart({0x80}));
    m.set_ram(sound_flags, {0x02});  // paused music: bits 0-3 stay as they are
    m.set_ram(sound_fade_speed, {0x90, 0x00});
    for (int i = 1; i <= 255; ++i) {
        m.update();
        ASSERT_EQ(m.ram(sound_fade_level), i) << i;
        ASSERT_EQ(m.ram(sound_flags), 0x02) << i;
        ASSERT_EQ(m.ram(sound_fade_speed), 0x90);
    }
    m.update();
    EXPECT_EQ(m.ram(sound_fade_level), 0xFF);
    EXPECT_EQ(m.ram(sound_fade_speed), 0x80);  // ended; the direction bit stays
    m.update();
    EXPECT_EQ(m.ram(sound_fade_level), 0xFF);
}

TEST(SoundUpdate, FadeSpeedMovesTheLevelBySixteenths) {
    Driver m(effect_cart({0x80}));
    m.set_ram(sound_fade_speed, {0x7F, 0x00});
    m.update();
    EXPECT_EQ(m.ram(sound_fade_level), 0x07);
    EXPECT_EQ(m.ram(sound_flags), 0xF0);
    m.update();
    EXPECT_EQ(m.ram(sound_fade_level), 0x0F);
    EXPECT_EQ(m.ram(sound_flags), 0xE0);
    int updates = 2;
    while (m.ram(sound_fade_speed) != 0) {
        m.update();
        ASSERT_LT(++updates, 40);
    }
    EXPECT_EQ(updates, 33);
    EXPECT_EQ(m.ram(sound_fade_level), 0xFF);
}

TEST(EffectSequencer, AStepOfLengthLLastsLPlusOneUpdates) {
    // Steps of length 2 and 0, then the end.
    Driver m(effect_cart(sd::join({sd::step(2, 0), sd::step(0, 0), sd::end_step()})));
    m.request(0);
    m.update();  // the first step (header, length, mask) is read in the update of the start
    EXPECT_EQ(m.effect_pos(), kEffect + 4);
    EXPECT_EQ(m.ram(effect_step_timer), 2);
    m.update();
    m.update();
    EXPECT_EQ(m.effect_pos(), kEffect + 4);
    EXPECT_EQ(m.ram(effect_step_timer), 0);
    m.update();  // the second step
    EXPECT_EQ(m.effect_pos(), kEffect + 7);
    EXPECT_EQ(m.ram(effect_priority), 5);
    m.update();  // the end marker: effects stop
    EXPECT_EQ(m.effect_pos(), 0);
    EXPECT_EQ(m.ram(effect_priority), 0);
}

TEST(EffectSequencer, AnEndMarkerFirstEndsTheEffectInTheUpdateOfItsStart) {
    Driver m(effect_cart(sd::end_step()));
    m.request(0);
    m.update();
    EXPECT_EQ(m.effect_pos(), 0);
    EXPECT_EQ(m.ram(effect_priority), 0);
    EXPECT_EQ(m.ram(sound_flags) & 1, 0);
}

TEST(EffectSequencer, ALoopFieldJumpsBackNTimesThenReadsOn) {
    // A: step 0 (length 0); B: loop 3 to A, length 0, mask 0; end.
    std::vector<uint8_t> a = sd::step(0, 0);
    sd::Step b;
    b.loop_count = 3;
    b.loop_target = kEffect + 1;
    std::vector<uint8_t> steps = sd::join({a, sd::step(b), sd::end_step()});
    Driver m(effect_cart(steps));
    m.request(0);
    const uint16_t after_a = kEffect + 1 + a.size();
    m.update();
    EXPECT_EQ(m.effect_pos(), after_a);
    for (int pass = 1; pass <= 3; ++pass) {
        m.update();  // B jumps back to A, which is read in the same update
        EXPECT_EQ(m.effect_pos(), after_a) << pass;
        EXPECT_EQ(m.ram(effect_loop), pass);
    }
    m.update();  // the fourth time B skips its target and is read to its end
    EXPECT_EQ(m.effect_pos(), kEffect + 1 + steps.size() - 1);
    EXPECT_EQ(m.ram(effect_loop), 0);
    m.update();
    EXPECT_EQ(m.effect_pos(), 0);
}

TEST(EffectSequencer, ALoopCountOf80JumpsEveryTime) {
    sd::Step b;
    b.loop_count = 0x80;
    b.loop_target = kEffect + 1;
    b.gate = 0x11;  // never read: the rest of the step lies behind a taken jump
    std::vector<uint8_t> steps = sd::join({sd::step(0, 0), sd::step(b), sd::end_step()});
    Driver m(effect_cart(steps, true));
    m.request(0);
    for (int i = 0; i < 20; ++i) m.update();
    EXPECT_EQ(m.effect_pos(), kEffect + 4);
    EXPECT_EQ(m.ram(effect_loop), 0x80);  // the counter does not move; the repeat bit stays
    EXPECT_EQ(m.ram(effect_gate), 0);
    EXPECT_EQ(m.ram(effect_priority), 5);
}

TEST(EffectSequencer, ATakenJumpAndAnEndThatNeverReachAStepLeaveTheEffectForTheFrame) {
    sd::Step self;
    self.loop_count = 0;
    self.loop_target = kEffect + 1;
    CartridgeBuilder cart = effect_cart(sd::step(self));
    sd::effect(cart, kEffect2, 5, true, sd::end_step());  // sound 1: repeating, no step
    struct Case {
        const char* what;
        uint8_t id;
        uint16_t pos;
    } cases[] = {
        {"a step that jumps to itself", 0, kEffect + 1},
        {"a repeating effect with no step", 1, kEffect2 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver m(cart);
        m.request(c.id);
        m.set_ram(sound_fade_speed, {0x10});
        Output first = capture([&] { m.update(); });
        EXPECT_EQ(m.effect_pos(), c.pos);
        EXPECT_EQ(m.ram(sound_fade_level), 1);  // the rest of the update ran
        EXPECT_EQ(m.ram(sound_flags) & 1, 0);
        Output second = capture([&] { m.update(); });
        EXPECT_EQ(m.effect_pos(), c.pos);
        EXPECT_EQ(m.ram(sound_fade_level), 2);
        EXPECT_NE(first.err.find("[Sound] effect at $"), std::string::npos) << first.err;
        EXPECT_EQ(second.err.find("[Sound]"), std::string::npos) << second.err;
    }
}

// One note on pulse 1 with the instrument, gate and length as given.
std::vector<uint8_t> pulse_note_step(uint8_t length, uint8_t gate) {
    sd::Step s;
    s.gate = gate;
    s.length = length;
    s.mask = 0x01;
    s.entries = {sd::channel_entry({{0, 0}}, 0x20)};
    return sd::join({sd::step(s), sd::step(0, 0x01, {sd::channel_entry({}, 0x80)}), sd::end_step()});
}

TEST(EffectSequencer, GateZeroReleasesInTheUpdateAfterTheStep) {
    Driver m(effect_cart(pulse_note_step(3, 0x00)));
    m.request(0);
    m.update();
    EXPECT_EQ(m.ram(effect_gate_timer), 1);
    EXPECT_EQ(m.phase(kPulse1), 0);  // note-on: attack
    m.update();
    EXPECT_EQ(m.phase(kPulse1), 3);  // released
    EXPECT_EQ(m.ram(effect_gate_timer), 0);
}

TEST(EffectSequencer, AGateThatRunsOutWithTheStepDoesNotRelease) {
    Driver m(effect_cart(pulse_note_step(10, 0xFF)));
    m.request(0);
    m.update();
    EXPECT_EQ(m.ram(effect_gate_timer), 10);
    for (int i = 0; i < 10; ++i) {
        m.update();
        ASSERT_NE(m.phase(kPulse1), 3) << i;
    }
    EXPECT_EQ(m.ram(effect_step_timer), 0);
    EXPECT_EQ(m.ram(effect_gate_timer), 0);
    m.update();  // the next step: a tie, the note goes on
    EXPECT_EQ(m.phase(kPulse1), 2);
}

TEST(EffectSequencer, TheTriangleCountsItsOwnLevelDown) {
    sd::Step s;
    s.length = 4;
    s.mask = 0x04;
    s.entries = {sd::channel_entry({{2, 0x02}}, 0x20)};  // register 0 := 2: two step lengths
    Driver m(effect_cart(sd::join({sd::step(s), sd::end_step()})));
    m.request(0);
    m.update();
    // 1 + the high byte of 4 x 2: level 1; it reaches 0 in the next update.
    EXPECT_EQ(m.ram(voice_level + kTriangle), 1);
    EXPECT_EQ(m.phase(kTriangle), 2);
    m.update();
    EXPECT_EQ(m.ram(voice_level + kTriangle), 0);
    EXPECT_EQ(m.phase(kTriangle), 3);
}

TEST(EffectSequencer, TheChannelMaskHandsDroppedChannelsBackToTheMusic) {
    std::vector<uint8_t> steps = sd::join({
        sd::step(0, 0x05, {sd::channel_entry({}, 0x20), sd::channel_entry({}, 0x20)}),
        sd::step(0, 0x05, {sd::channel_entry({}, 0x80), sd::channel_entry({}, 0x80)}),
        sd::step(0, 0x01, {sd::channel_entry({}, 0x80)}),
        sd::end_step(),
    });
    Driver m(effect_cart(steps));
    m.request(3);  // music: all four streams
    m.request(0);
    m.update();
    EXPECT_EQ(m.ram(effect_channels), 0x05);
    m.set_ram(apu_hi_cache, {0x11, 0x11, 0x11, 0x11});
    nes_write(0x4008, 0xFF);
    m.update();  // the same mask: nothing handed back
    EXPECT_EQ(m.ram(effect_channels), 0x05);
    EXPECT_EQ(m.ram(apu_hi_cache + kTriangle), 0x11);
    m.update();  // the triangle is dropped: silenced, its music voice rewrites register 3
    EXPECT_EQ(m.ram(effect_channels), 0x01);
    EXPECT_EQ(g_apu_triangle.control, 0);
    EXPECT_EQ(g_apu_triangle.linear_reload_value, 0);
    EXPECT_EQ(m.ram(apu_hi_cache + kTriangle), 0xFF);
    EXPECT_EQ(m.ram(apu_hi_cache + kPulse1), 0x11);
    m.update();  // the end: pulse 1 too
    EXPECT_EQ(m.ram(effect_channels), 0x00);
    EXPECT_EQ(m.ram(apu_hi_cache + kPulse1), 0xFF);
}

TEST(EffectSequencer, TheMusicVoiceOfAHeldChannelSeesBit7) {
    // The effect holds pulse 2; its music voice, run with bit 7 of effect_channels set as
    // the update sets it, starts its note without touching apu_hi_cache.
    Driver m(effect_cart(sd::join({sd::step(5, 0x02, {sd::channel_entry({}, 0x20)}), sd::end_step()})));
    m.request(3);
    m.request(0);
    m.update();
    EXPECT_EQ(m.ram(effect_channels), 0x02);
    // The music voice of pulse 2 again at the start of its stream.
    m.set_ram(apu_hi_cache + kPulse2, {0x11});
    m.set_ram(track_timer + 0x28 + kPulse2, {0x00});
    m.set_ram(track_ptr_lo + kPulse2, {static_cast<uint8_t>(kStream)});
    m.set_ram(track_ptr_hi + kPulse2, {static_cast<uint8_t>(kStream >> 8)});
    m.set_ram(effect_channels, {0x82});
    g_cpu.X = kPulse2;
    ASSERT_EQ(m.call(func_8393_b11), 1);
    EXPECT_EQ(m.ram(apu_hi_cache + kPulse2), 0x11);
    EXPECT_EQ(m.ram(voice_note + 0x28 + kPulse2), 5);
}

TEST(EffectSequencer, EffectVoicesRunWhileTheMusicIsPaused) {
    Driver m(effect_cart(sd::join({sd::step(5, 0x01, {sd::channel_entry({}, 0x20)}), sd::end_step()})));
    m.request(3);
    m.request(0);
    m.set_ram(sound_flags, {0x02});
    m.update();
    EXPECT_EQ(m.ram(voice_note + kPulse1), 0x0A);
    EXPECT_EQ(m.ram(voice_pitch_hi + kPulse1), nes_read(0x8959 + 2 * 0x20 + 1));
    EXPECT_EQ(m.ram(track_timer + 0x28 + kPulse1), 0);  // the music voices did not run
    EXPECT_EQ(m.ram(track_ptr_lo + kPulse1), static_cast<uint8_t>(kStream));
}

TEST(EffectSequencer, ChannelFieldsAndNoteBytes) {
    // Pulse 1: all five fields, then a note with transpose 2; triangle: a rest; noise: a
    // note (period index (b - 1) XOR $0F); pulse 2 in the next step: a tie.
    sd::Step s;
    s.transpose = 2;
    s.length = 3;
    s.mask = 0x0D;
    s.entries = {sd::channel_entry({{0, 0}, {1, 0x80}, {2, 0x0B}, {3, 0x85}, {4, 0xFE}}, 0x10),
                 sd::channel_entry({}, 0x00), sd::channel_entry({}, 0x03)};
    std::vector<uint8_t> steps = sd::join({sd::step(s), sd::step(3, 0x02, {sd::channel_entry({}, 0x90)}),
                                           sd::end_step()});
    Driver m(effect_cart(steps));
    m.request(0);
    m.set_ram(voice_env_flags + kTriangle, {0x02});
    m.set_ram(voice_level + kTriangle, {0x40});
    m.set_ram(voice_env_flags + kPulse2, {0x02});
    m.update();
    // Field 1 then field 2: register 0 is (duty $80 | $30) and then $0B with $30 and the duty.
    EXPECT_EQ(m.ram(voice_instrument + kPulse1), 1);
    EXPECT_EQ(m.ram(voice_reg0 + kPulse1), 0xBB);
    EXPECT_EQ(m.ram(voice_slide + kPulse1), 0x85);
    EXPECT_EQ(m.ram(voice_fine_pitch + kPulse1), 0xFE);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 0x54);  // the slide target by the slide's bit 7
    EXPECT_EQ(m.ram(voice_env_flags + kPulse1) & 0x20, 0x20);
    EXPECT_EQ(m.ram(apu_hi_cache + kPulse1), 0xFF);
    const uint16_t entry = 0x8959 + 2 * (0x0F + 2 + 1);  // note $0F + transpose 2
    EXPECT_EQ(m.ram(voice_pitch_lo + kPulse1), nes_read(entry));
    EXPECT_EQ(m.ram(voice_pitch_hi + kPulse1), nes_read(entry + 1));
    EXPECT_EQ(m.ram(voice_level + kTriangle), 0);
    EXPECT_EQ(m.phase(kTriangle), 4);
    EXPECT_EQ(g_apu_triangle.linear_reload_value, 0);
    EXPECT_EQ(m.ram(voice_pitch_hi + kNoise), 0x02 ^ 0x0F);
    EXPECT_EQ(m.ram(voice_pitch_lo + kNoise), 0);
    EXPECT_EQ(m.ram(effect_channels), 0x0D);
    for (int i = 0; i < 4; ++i) m.update();
    // The tie on pulse 2: no note-on, the pitch and the cache untouched.
    EXPECT_EQ(m.ram(effect_channels), 0x02);
    EXPECT_EQ(m.phase(kPulse2), 2);
    EXPECT_EQ(m.ram(voice_pitch_hi + kPulse2), 0);
    EXPECT_EQ(m.ram(voice_note + kPulse2), 0x0A);
    EXPECT_NE(m.ram(apu_hi_cache + kPulse2), 0xFF);
}

TEST(EffectSequencer, AFieldNumberOutsideTheTableIsAMissAndTheEntryGoesOn) {
    // Field mask $21: field 0, then bit 5 (field 5); both take a value byte.
    std::vector<uint8_t> entry = {0x21, 0x00, 0x77, 0x20};
    Driver m(effect_cart(sd::join({sd::step(3, 0x01, {entry}), sd::end_step()})));
    m.request(0);
    const uint64_t misses = g_inline_dispatch_miss_count;
    capture([&] { m.update(); });
    EXPECT_EQ(g_inline_dispatch_miss_count, misses + 1);
    EXPECT_EQ(m.ram(voice_instrument + kPulse1), 1);
    EXPECT_EQ(m.ram(voice_note + kPulse1), 0x0A);  // the note byte after the fields was read
    EXPECT_EQ(m.effect_pos(), kEffect + 1 + 3 + entry.size());
    EXPECT_EQ(m.ram(effect_step_timer), 3);
}

TEST(EffectSequencer, ARepeatingEffectComesBackAfterAHigherOneShot) {
    CartridgeBuilder cart = effect_cart(sd::join({sd::step(0, 0), sd::step(0, 0), sd::end_step()}), true);
    sd::effect(cart, kEffect2, 7, false, sd::join({sd::step(1, 0), sd::end_step()}));  // sound 1
    sd::effect(cart, kEffect3, 5, false, sd::join({sd::step(1, 0), sd::end_step()}));  // sound 2
    Driver m(cart);
    m.request(0);  // repeating, priority 5
    m.update();
    m.request(1);  // one-shot, priority 7: plays, sound 0 stays remembered
    m.update();
    EXPECT_EQ(m.ram(effect_priority), 7);
    EXPECT_EQ(m.ram(effect_resume), 2 * 0 + 1);
    m.update();
    m.update();  // the one-shot ends: sound 0 starts again and its first step is read
    EXPECT_EQ(m.ram(effect_priority), 5);
    EXPECT_EQ(m.effect_pos(), kEffect + 4);
    EXPECT_EQ(m.ram(effect_loop), 0x80);
    // Its own end restarts it too.
    m.update();
    EXPECT_EQ(m.effect_pos(), kEffect + 7);
    m.update();
    EXPECT_EQ(m.effect_pos(), kEffect + 4);
    // An equal one-shot cancels the memory: after it, effects stop.
    m.request(2);
    m.update();
    EXPECT_EQ(m.ram(effect_resume), 0);
    m.update();
    m.update();
    EXPECT_EQ(m.effect_pos(), 0);
    EXPECT_EQ(m.ram(effect_priority), 0);
}

TEST(EffectSequencer, AnEffectThroughTheSoundServiceSoundsOnPulse1) {
    // One pulse-1 note of note index $1F held for 8 updates with the instrument, then the end.
    sd::Step s;
    s.gate = 0xFF;
    s.length = 8;
    s.mask = 0x01;
    s.entries = {sd::channel_entry({{0, 0}, {2, 0x0F}}, 0x20)};
    CartridgeBuilder cart = effect_cart(sd::join({sd::step(s), sd::end_step()}));
    const uint16_t period = 0x1A3;
    sd::pitch_entry(cart, 0x20, sd::pitch_for_period(period));
    Machine m(cart);
    apu_init();
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    g_cpu.A = 0;
    ASSERT_EQ(m.call(func_F89A), 1);
    ASSERT_EQ(m.call(func_FF90), 1);  // request and the first update: the step is read
    EXPECT_EQ(m.ram(effect_channels), 0x01);
    ASSERT_EQ(m.call(func_FF90), 1);  // the output of the note
    EXPECT_EQ(g_apu_pulse1.timer, period);
    EXPECT_EQ(g_apu_pulse1.volume, 0x0F);
    EXPECT_TRUE(g_apu_pulse1.constant_volume);
    for (int i = 0; i < 8; ++i) ASSERT_EQ(m.call(func_FF90), 1);
    EXPECT_EQ(m.ram(effect_ptr) | m.ram(effect_ptr + 1), 0);  // ended; pulse 1 handed back
    EXPECT_EQ(g_apu_pulse1.volume, 0);
    EXPECT_EQ(m.ram(effect_channels), 0);
}

}  // namespace
