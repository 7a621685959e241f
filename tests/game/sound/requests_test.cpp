// Sound requests: id reduction, music start, effect start under the priority rule, the
// driver commands and the channel hand-back, called directly and through the kernel's sound
// service.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/sound/internal.h"
#include "nes/apu.h"
#include "nes/mapper.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/sound_data.h"

void func_FF90();  // the kernel's per-frame sound service

void func_8003_b11();

namespace {

namespace sd = sound_data;

// Sound i (0-9) is an effect of priority i + 1 at $A000 + $10 i: one step, then the end.
uint16_t effect_at(int i) { return static_cast<uint16_t>(0xA000 + 0x10 * i); }
constexpr uint16_t kMusicRecord = 0xC123;  // in bank 24
constexpr uint16_t kRepeating = 0xA200;     // sound 10: repeating effect, priority 2
constexpr uint16_t kOneShot2 = 0xA210;      // sound 11: one-shot, priority 2
constexpr uint16_t kRepeating3 = 0xA220;    // sound 12: repeating effect, priority 3

// The count goes into the header apart from the pointer list, so a test can pass a smaller one:
// with 10 the three extra effects and the music are still in the cartridge, but no id reduces to
// them. The default 14 covers ids 0-13.
CartridgeBuilder sound_cart(uint8_t count = 14) {
    CartridgeBuilder cart;
    std::vector<uint16_t> sounds;
    for (int i = 0; i < 10; ++i) {
        sd::effect(cart, effect_at(i), static_cast<uint8_t>(i + 1), false,
                   sd::join({sd::step(3, 0x01, {sd::channel_entry({}, 0x20)}),
                             sd::end_step()}));
        sounds.push_back(effect_at(i));
    }
    sd::effect(cart, kRepeating, 2, true, sd::join({sd::step(1, 0), sd::end_step()}));
    sd::effect(cart, kOneShot2, 2, false, sd::join({sd::step(1, 0), sd::end_step()}));
    sd::effect(cart, kRepeating3, 3, true, sd::join({sd::step(1, 0), sd::end_step()}));
    // The order fixes the ids: these four become 10, 11, 12 and 13, which kMusicId and the
    // priority cases rely on. A new sound belongs behind them, with the default count raised to
    // match.
    sounds.insert(sounds.end(), {kRepeating, kOneShot2, kRepeating3, kMusicRecord});
    // The four addresses are the streams of pulse 1, pulse 2, triangle and noise, in that order.
    // The triangle gets $0000, which means no stream, so the tests can tell a channel with music
    // from one without.
    sd::music(cart, kMusicRecord, 0xA800, 0xA9F0, 0x0000, 0xAA00);
    sd::header(cart, count, 0x9000, sounds);
    return cart;
}
constexpr uint8_t kMusicId = 13;

// Fixture for the request tests. It maps the banks the sound code is called in, because the tests
// call $8003 directly and not through the kernel. The two readers put together the 16-bit pointers
// that the driver keeps as single bytes; a value of 0 means that nothing plays there.
struct Sound : Machine {
    explicit Sound(const CartridgeBuilder& cart = sound_cart()) : Machine(cart) { map_prg(0x16, 0x17); }
    // The request entry $8003 with A = id and Y = parameter.
    void request(uint8_t id, uint8_t param = 0) {
        g_cpu.A = id;
        g_cpu.Y = param;
        // A failed ASSERT leaves this helper but not the test that called it, so later
        // expectations still run. Bit 0 of sound_flags has to be clear again after a request,
        // whatever the id was.
        ASSERT_EQ(call(func_8003_b11), 1);
        EXPECT_EQ(ram(sound_flags) & 1, 0);
    }
    uint16_t effect_pos() const { return static_cast<uint16_t>(ram(effect_ptr) | ram(effect_ptr + 1) << 8); }
    // Low and high bytes lie in two separate arrays. The channel number runs against the $4015
    // order: 3 is pulse 1, 2 is pulse 2, 1 is the triangle and 0 is the noise. The same index is
    // used for apu_hi_cache.
    uint16_t track(int ch) const {
        return static_cast<uint16_t>(ram(track_ptr_hi + ch) << 8 | ram(track_ptr_lo + ch));
    }
};

// Every pulse, the noise and the triangle loud and running, DMC off, $4015 cleared.
void loud_registers() {
    for (uint16_t r : {0x4000, 0x4004, 0x400C}) nes_write(r, 0xBF);  // duty 2, constant volume 15
    nes_write(0x4008, 0xFF);
    // $81 turns the sweep on with negate off, the opposite of what expect_prepared_for_music looks
    // for in both bits. The check can therefore pass only if the driver has written the sweep
    // registers after this call.
    nes_write(0x4001, 0x81);
    nes_write(0x4005, 0x81);
    nes_write(0x4015, 0x00);
}
// Volume 0 alone is not enough: without the constant-volume bit the number would be an envelope
// rate, and the channel could still sound.
bool pulse_silent(const PulseChannel& p) { return p.constant_volume && p.volume == 0 && p.halt; }
bool noise_silent() { return g_apu_noise.constant_volume && g_apu_noise.volume == 0 && g_apu_noise.halt; }
// The triangle has no volume bits, so silence is read from $4008 being written as 0.
bool triangle_silent() { return g_apu_triangle.control == 0 && g_apu_triangle.linear_reload_value == 0; }
// Silent channels, pulse 1 first (bit 0), in $4015's bit order.
int silent_mask() {
    return (pulse_silent(g_apu_pulse1) ? 1 : 0) | (pulse_silent(g_apu_pulse2) ? 2 : 0) |
           (triangle_silent() ? 4 : 0) | (noise_silent() ? 8 : 0);
}
// The sweep must be off with negate set. On the APU a pulse is muted when the sweep's target
// period passes $7FF, even with the sweep disabled, and negate keeps low notes from running into
// that.
void expect_prepared_for_music() {
    EXPECT_TRUE(g_apu_pulse1.sweep_negate);
    EXPECT_FALSE(g_apu_pulse1.sweep_enable);
    EXPECT_TRUE(g_apu_pulse2.sweep_negate);
    EXPECT_FALSE(g_apu_pulse2.sweep_enable);
    EXPECT_TRUE(g_apu_pulse1.enabled && g_apu_pulse2.enabled && g_apu_triangle.enabled && g_apu_noise.enabled);
    EXPECT_FALSE(g_apu_dmc.enabled);
}

// The remainder picks the sound: 23 mod 10 is 3, $80 (128) gives 8 and $EF (239) gives 9. $EF is
// the last id before the driver commands, which begin at $F0.
TEST(SoundRequest, IdsAreReducedModuloTheCount) {
    struct Case {
        uint8_t id;
        int sound;
    } cases[] = {{3, 3}, {23, 3}, {9, 9}, {10, 0}, {0xEF, 9}, {0x80, 8}};
    for (Case c : cases) {
        Sound m(sound_cart(10));
        m.request(c.id);
        SCOPED_TRACE(int(c.id));
        // Starting an effect consumes the first byte of its record, which holds the priority, so
        // the position is one past the record's address.
        EXPECT_EQ(m.effect_pos(), effect_at(c.sound) + 1);
        EXPECT_EQ(m.ram(effect_priority), c.sound + 1);
        EXPECT_EQ(m.ram(effect_resume), 0);
    }
}

// With a count of 0 there is no remainder to take, so the request must come back without looking
// up a sound. The paused bit set beforehand has to survive, and tempo_whole staying 0 shows that
// no music started.
TEST(SoundRequest, ACountOfZeroPlaysNothingAndReturns) {
    Sound m(sound_cart(0));
    m.set_ram(sound_flags, {0x02});
    m.request(5);
    EXPECT_EQ(m.effect_pos(), 0);
    EXPECT_EQ(m.ram(effect_priority), 0);
    EXPECT_EQ(m.ram(sound_flags), 0x02);
    EXPECT_EQ(m.ram(tempo_whole), 0);
}

TEST(SoundRequest, AZeroFilledCartridgeDoesNotHangTheSoundService) {
    Machine m;  // no sound data at all: count 0
    // $88 marks an empty queue slot. The service must put it back after taking the id $21 from
    // slot 0, and move the read index on to 1.
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    g_cpu.A = 0x21;
    ASSERT_EQ(m.call(func_F89A), 1);
    ASSERT_EQ(m.call(func_FF90), 1);
    EXPECT_EQ(m.ram(sound_queue), 0x88);
    EXPECT_EQ(m.ram(sound_queue_read), 1);
    EXPECT_EQ(m.ram(effect_ptr) | m.ram(effect_ptr + 1), 0);
    EXPECT_EQ(m.ram(sound_flags), 0);
}

TEST(SoundRequest, AZeroPointerPlaysNothing) {
    CartridgeBuilder cart = sound_cart(3);
    sd::sound_pointer(cart, 1, 0x0000);
    // With a count of 3 both ids reduce to sound 1, whose pointer is 0: directly for 1, and as 4
    // mod 3 for 4. Id 5 below reduces to sound 2 and shows that its neighbour still plays.
    for (uint8_t id : {1, 4}) {
        Sound m(cart);
        m.request(id);
        EXPECT_EQ(m.effect_pos(), 0) << int(id);
        EXPECT_EQ(m.ram(effect_priority), 0) << int(id);
    }
    Sound m(cart);
    m.request(5);
    EXPECT_EQ(m.effect_pos(), effect_at(2) + 1);
}

// The playing_ fields are the state before the request and the _after fields the state expected
// from it. A resume value is twice the sound id plus 1, so 21 stands for sound 10, and 0 means
// that no repeating effect is remembered.
struct PriorityCase {
    const char* what;
    uint8_t playing_priority, playing_loop, playing_resume;
    uint8_t id;
    bool starts;
    uint8_t loop_after, resume_after;
};

// A request starts if its priority is at least that of the playing effect. A repeating effect then
// records itself for resuming. A one-shot leaves the memory alone, except when it replaces a
// repeating effect of equal priority: then the memory is cleared, as sound 11 does to sound 10.
TEST(SoundRequest, EffectPriorityRule) {
    const PriorityCase cases[] = {
        {"equal priority replaces", 5, 0x00, 0x00, 4, true, 0x00, 0x00},
        {"lower priority is dropped", 5, 0x03, 0x15, 3, false, 0x03, 0x15},
        {"any effect starts when none plays", 0, 0x00, 0x00, 0, true, 0x00, 0x00},
        {"higher one-shot keeps the repeating one", 2, 0x81, 2 * 10 + 1, 6, true, 0x00, 2 * 10 + 1},
        {"equal one-shot forgets the repeating one", 2, 0x80, 2 * 10 + 1, 11, true, 0x00, 0x00},
        {"equal one-shot after a one-shot keeps the memory", 2, 0x00, 2 * 10 + 1, 11, true, 0x00, 2 * 10 + 1},
        {"a repeating effect remembers itself", 2, 0x80, 2 * 10 + 1, 12, true, 0x80, 2 * 12 + 1},
    };
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sound m;
        m.set_ram(effect_priority, {c.playing_priority, 0x0C});
        // The bytes go to consecutive addresses: position $A334, then the values cleared on a
        // start, then loop and resume. The nonzero filling makes a cleared byte differ from an
        // untouched one.
        m.set_ram(effect_ptr, {0x34, 0xA3, 0x05, 0x06, 0x07, 0x08, c.playing_loop, c.playing_resume});
        for (int i = 0; i < 0x80; ++i) m.set_ram(static_cast<uint16_t>(sound_channel_ram + i), {0x5A});
        m.request(c.id);
        const uint16_t records[] = {effect_at(0), effect_at(1), effect_at(2), effect_at(3), effect_at(4),
                                    effect_at(5), effect_at(6), effect_at(7), effect_at(8), effect_at(9),
                                    kRepeating,   kOneShot2,    kRepeating3};
        EXPECT_EQ(m.ram(effect_channels), 0x0C);  // only the sequencer changes the mask
        EXPECT_EQ(m.ram(effect_loop), c.loop_after);
        EXPECT_EQ(m.ram(effect_resume), c.resume_after);
        if (c.starts) {
            // The low seven bits of a record's first byte are the priority.
            uint8_t b = nes_read(records[c.id]);
            EXPECT_EQ(m.ram(effect_priority), b & 0x7F);
            EXPECT_EQ(m.effect_pos(), records[c.id] + 1);
            for (uint16_t a = effect_transpose; a <= effect_gate_timer; ++a) EXPECT_EQ(m.ram(a), 0);
            // The first $28 bytes of channel RAM belong to the effect voices and are cleared on a
            // start. The rest belongs to the music and must keep its $5A whether the effect starts
            // or is refused.
            for (int i = 0; i < 0x28; ++i) EXPECT_EQ(m.ram(static_cast<uint16_t>(0x0700 + i)), 0) << i;
        } else {
            EXPECT_EQ(m.ram(effect_priority), c.playing_priority);
            EXPECT_EQ(m.effect_pos(), 0xA334);
            EXPECT_EQ(m.ram(effect_transpose), 0x05);
            EXPECT_EQ(m.ram(0x0700), 0x5A);
        }
        for (int i = 0x28; i < 0x80; ++i) EXPECT_EQ(m.ram(static_cast<uint16_t>(0x0700 + i)), 0x5A) << i;
    }
}

TEST(SoundRequest, MusicStartWhileAnEffectHoldsTheNoise) {
    Sound m;
    loud_registers();
    for (int i = 0; i < 0x80; ++i) m.set_ram(static_cast<uint16_t>(sound_channel_ram + i), {0x5A});
    // $12 is neither 0 nor the $FF that a music start writes, so each of the four entries shows
    // whether the request touched it.
    m.set_ram(apu_hi_cache, {0x12, 0x12, 0x12, 0x12});
    m.set_ram(sound_flags, {0x02});  // paused: stays paused
    m.set_ram(tempo_ticks, {0x07, 0x44, 0x03, 0x04, 0x05, 0x06, 0x07});
    m.set_ram(effect_channels, {0x08});
    m.request(kMusicId);
    EXPECT_EQ(m.ram(sound_flags), 0x02);
    EXPECT_EQ(m.ram(tempo_ticks), 0x07);
    EXPECT_EQ(m.ram(tempo_accum), 0);
    EXPECT_EQ(m.ram(tempo_whole), 1);
    EXPECT_EQ(m.ram(tempo_fraction), 0x99);
    EXPECT_EQ(m.ram(music_transpose), 0);
    EXPECT_EQ(m.ram(sound_fade_speed), 0);
    EXPECT_EQ(m.ram(sound_fade_level), 0);
    EXPECT_EQ(m.ram(effect_channels), 0x08);
    EXPECT_EQ(m.track(3), 0xA800);
    EXPECT_EQ(m.track(2), 0xA9F0);
    EXPECT_EQ(m.track(1), 0x0000);
    EXPECT_EQ(m.track(0), 0xAA00);
    // Offsets $50-$57 and those from $7C on are left out of the check; the remaining music RAM
    // must be zero.
    for (int i = 0x28; i < 0x7C; ++i)
        if (i < 0x50 || i >= 0x58) {
            EXPECT_EQ(m.ram(static_cast<uint16_t>(0x0700 + i)), 0) << i;
        }
    for (int i = 0; i < 0x28; ++i) EXPECT_EQ(m.ram(static_cast<uint16_t>(0x0700 + i)), 0x5A) << i;
    // Pulse 1 and 2 have streams: rewrite their timer high; the triangle has none; the
    // noise stays with the effect.
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0xFF);
    // $FF cannot match the high value of a real period, so the next output of the voice has to
    // write register 3 again.
    EXPECT_EQ(m.ram(apu_hi_cache + 2), 0xFF);
    EXPECT_EQ(m.ram(apu_hi_cache + 1), 0x12);
    EXPECT_EQ(m.ram(apu_hi_cache + 0), 0x12);
    // The mask lacks bit 3: a music start silences the channels it may use, but not the noise that
    // the effect holds.
    EXPECT_EQ(silent_mask(), 0x07);
    expect_prepared_for_music();
    EXPECT_EQ(g_apu_noise.volume, 15);
}

TEST(SoundCommand, F0AndItsMirrorF8StopMusicAndEffects) {
    for (uint8_t id : {0xF0, 0xF8}) {
        Sound m;
        m.request(kMusicId);
        m.request(4);
        // This must come after the two requests, since starting music silences channels itself and
        // would undo the loud state.
        loud_registers();
        m.set_ram(effect_channels, {0x04});
        m.set_ram(effect_resume, {0x15, 0x30});
        m.set_ram(apu_hi_cache, {0, 0, 0, 0});
        m.request(id);
        SCOPED_TRACE(int(id));
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(m.track(ch), 0);
        EXPECT_EQ(m.effect_pos(), 0);
        EXPECT_EQ(m.ram(effect_priority), 0);
        EXPECT_EQ(m.ram(effect_resume), 0);
        EXPECT_EQ(m.ram(effect_period_scale), 0);
        EXPECT_EQ(m.ram(effect_channels), 0);
        EXPECT_EQ(m.ram(sound_param), 0);
        EXPECT_EQ(silent_mask(), 0x0F);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(m.ram(apu_hi_cache + ch), 0);  // no streams left
        expect_prepared_for_music();
    }
}

TEST(SoundCommand, StopEffectsHandsTheEffectsChannelsBack) {
    Sound m;
    m.request(kMusicId);
    m.request(6);
    loud_registers();
    m.set_ram(apu_hi_cache, {0, 0, 0, 0});
    m.set_ram(effect_channels, {0x09});  // pulse 1 and noise
    m.set_ram(effect_resume, {0x15, 0x40});
    m.request(0xF1);
    EXPECT_EQ(m.effect_pos(), 0);
    EXPECT_EQ(m.ram(effect_priority), 0);
    EXPECT_EQ(m.ram(effect_resume), 0);
    EXPECT_EQ(m.ram(effect_period_scale), 0);
    EXPECT_EQ(m.ram(effect_channels), 0);
    EXPECT_EQ(silent_mask(), 0x09);
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0xFF);  // pulse 1 has a stream
    EXPECT_EQ(m.ram(apu_hi_cache + 0), 0xFF);  // noise has a stream
    EXPECT_EQ(m.ram(apu_hi_cache + 2), 0);
    EXPECT_EQ(m.ram(apu_hi_cache + 1), 0);
    // The two sides must differ, so the track pointer has to be 0 for channel 1, the triangle
    // without a stream, and nonzero for the others.
    for (int ch = 0; ch < 4; ++ch) EXPECT_NE(m.track(ch) == 0, ch != 1);  // music untouched
    expect_prepared_for_music();
}

// With an empty channel mask the command only resets the effect's state. $4015 still being 0 and
// the sweep still being on show that the music preparation was skipped as well.
TEST(SoundCommand, StopEffectsWithNoChannelsHeldWritesNoRegister) {
    Sound m;
    loud_registers();
    m.set_ram(effect_priority, {0x05});
    m.request(0xF9);
    EXPECT_EQ(m.ram(effect_priority), 0);
    EXPECT_EQ(silent_mask(), 0);
    EXPECT_FALSE(g_apu_pulse1.enabled);
    EXPECT_TRUE(g_apu_pulse1.sweep_enable);
}

TEST(SoundCommand, PauseSilencesTheMusicChannelsAndNewMusicStaysPaused) {
    Sound m;
    m.request(kMusicId);
    loud_registers();
    m.set_ram(effect_channels, {0x02});  // the effect keeps pulse 2
    m.set_ram(apu_hi_cache, {0, 0, 0, 0});
    m.request(0xF3);
    EXPECT_EQ(m.ram(sound_flags), 0x02);
    // All but pulse 2, which the effect holds, are silenced. Pulse 1 also gets $FF in its cache,
    // so that its register 3 is written again when the music goes on.
    EXPECT_EQ(silent_mask(), 0x0D);
    EXPECT_EQ(m.ram(apu_hi_cache + 3), 0xFF);
    EXPECT_EQ(m.ram(apu_hi_cache + 2), 0x00);
    EXPECT_EQ(m.ram(effect_channels), 0x02);
    expect_prepared_for_music();
    m.request(kMusicId);
    EXPECT_EQ(m.ram(sound_flags), 0x02);
    EXPECT_EQ(m.track(3), 0xA800);
    // Resuming may clear bit 1 alone; the upper four bits hold the fade fraction and must stay as
    // they are.
    m.set_ram(sound_flags, {0xF2});
    m.request(0xF4);
    EXPECT_EQ(m.ram(sound_flags), 0xF0);
}

struct FadeCase {
    uint8_t id, param;
    uint8_t level_before;
    uint8_t speed_after, level_after;
};

// $F6 stores the parameter as the speed, while $F5 also sets bit 7, which marks a fade in: $05
// becomes $85. A stored level of $FF means a finished fade, so a new one begins at 0. A speed of 0
// clears the level too.
TEST(SoundCommand, FadeCommands) {
    const FadeCase cases[] = {
        {0xF6, 0x10, 0x00, 0x10, 0x00},  // fade out from full volume
        {0xF6, 0x10, 0x80, 0x10, 0x80},  // goes on from the level reached
        {0xF6, 0x10, 0xFF, 0x10, 0x00},  // after a fade that ran to its end: from 0
        {0xF6, 0x00, 0x80, 0x00, 0x00},  // speed 0 ends the fade at full volume
        {0xFE, 0x90, 0x30, 0x90, 0x30},  // $FE is $F6
        {0xF5, 0x05, 0x30, 0x85, 0x30},  // fade in
        {0xF5, 0x85, 0xFF, 0x85, 0x00},
        {0xF5, 0x00, 0x40, 0x00, 0x00},
        {0xF5, 0x80, 0x40, 0x00, 0x00},  // $80 is no speed either
        {0xFD, 0x7F, 0x10, 0xFF, 0x10},
    };
    for (const FadeCase& c : cases) {
        Sound m;
        m.set_ram(sound_flags, {0xF6});
        m.set_ram(sound_fade_speed, {0x33, c.level_before});
        m.request(c.id, c.param);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.id) << " " << int(c.param));
        EXPECT_EQ(m.ram(sound_flags), 0x06);  // fade fraction cleared, bits 1-2 kept
        EXPECT_EQ(m.ram(sound_fade_speed), c.speed_after);
        EXPECT_EQ(m.ram(sound_fade_level), c.level_after);
    }
}

// The scale is the two's complement of Y: $03 gives $FD, and $80 gives itself. The $55 stored
// first shows that the 0 for parameter 0 is really written.
TEST(SoundCommand, PeriodScaleIsTheNegatedParameter) {
    struct Case {
        uint8_t id, param, scale;
    } cases[] = {{0xF7, 0x03, 0xFD}, {0xFF, 0x00, 0x00}, {0xF7, 0x80, 0x80}, {0xFF, 0xFF, 0x01}};
    for (Case c : cases) {
        Sound m;
        m.set_ram(effect_period_scale, {0x55});
        m.request(c.id, c.param);
        EXPECT_EQ(m.ram(effect_period_scale), c.scale) << int(c.param);
        EXPECT_EQ(m.ram(sound_param), c.param);
    }
}

// The ids are taken in queue order and before the update, so the priority rule works among
// requests of one frame. The mask of 1 comes from the update's first step, since a request by
// itself leaves effect_channels alone. The last two checks make sure that the service puts the
// caller's PRG banks back.
TEST(SoundRequest, TheKernelServicePassesEveryQueuedIdBeforeTheUpdate) {
    Sound m;
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    m.set_ram(prg_r6, {0x02, 0x03});
    for (uint8_t id : {kMusicId, uint8_t{2}, uint8_t{7}, uint8_t{1}}) {
        g_cpu.A = id;
        ASSERT_EQ(m.call(func_F89A), 1);
    }
    ASSERT_EQ(m.call(func_FF90), 1);
    EXPECT_EQ(m.ram(sound_queue_read), 4);
    EXPECT_EQ(m.ram(tempo_whole), 1);  // the music started
    // Effect 7 (priority 8) replaced effect 2 and then refused effect 1; the update then
    // read its first step (5 bytes).
    EXPECT_EQ(m.effect_pos(), effect_at(7) + 6);
    EXPECT_EQ(m.ram(effect_channels), 0x01);
    EXPECT_EQ(m.ram(effect_priority), 8);
    EXPECT_EQ(m.ram(sound_flags) & 1, 0);
    MapperState st{};
    mapper_get_state(&st);
    EXPECT_EQ(st.mmc3_regs[6], 0x02);
    EXPECT_EQ(st.mmc3_regs[7], 0x03);
}

}  // namespace
