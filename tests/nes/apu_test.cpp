// APU model: register decoding, frame sequencer, channel gates and exact sample values.
//
// Expected samples are worked out from the mix: sample = trunc(65534 x (0.00752 x pulses +
// 0.00851 x triangle step value + 0.00494 x noise + 0.00335 x DMC level)), e.g. a pulse at
// volume 10 alone gives 0.0752 x 65534 = 4928.16 -> 4928. Sequencer timing: after sample j
// a channel has seen (j + 1) x 40.584423 CPU cycles, so a pulse with timer $0FF (period 512)
// first leaves step 0 at sample 12 (13 x 40.58 = 527.6 >= 512).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nes/apu.h"
#include "nes/mapper.h"
#include "runtime/cpu.h"
#include "tests/support/harness.h"

namespace {

constexpr int kPulse10 = 4928;     // pulse volume 10
constexpr int kPulse15 = 7392;     // pulse volume 15 (or 10 + 5)
constexpr int kPulse17 = 8377;     // pulses 10 + 7
constexpr int kTri15 = 8365;       // triangle steps of value 15, 14, 13, 12
constexpr int kTri14 = 7807;
constexpr int kTri13 = 7250;
constexpr int kTri12 = 6692;
constexpr int kNoise9 = 2913;      // noise volume 9
constexpr int kDmc64 = 14050;      // DMC levels 64 ... 72
constexpr int kDmc66 = 14489;
constexpr int kDmc68 = 14928;
constexpr int kDmc70 = 15367;
constexpr int kDmc72 = 15806;
constexpr int kDmc32 = 7025;

class ApuTest : public ::testing::Test {
protected:
    void SetUp() override { apu_init(); }

    static void w(uint16_t addr, uint8_t value) { apu_write(addr, value); }

    static std::vector<int16_t> gen(int count) {
        std::vector<int16_t> out(count, -1);
        apu_generate(out.data(), count);
        return out;
    }

    // Pulse 1 at constant volume 10, duty 3 (1 0 0 1 1 1 1 1), length halted, given timer.
    static void pulse1_on(uint16_t timer, uint8_t sweep = 0x00) {
        w(0x4015, 0x01);
        w(0x4000, 0xFA);
        w(0x4001, sweep);
        w(0x4002, static_cast<uint8_t>(timer & 0xFF));
        w(0x4003, static_cast<uint8_t>(timer >> 8));
    }
};

TEST_F(ApuTest, InitialState) {
    EXPECT_EQ(g_apu_pulse1.channel_id, 1);
    EXPECT_EQ(g_apu_pulse2.channel_id, 2);
    EXPECT_EQ(g_apu_noise.shift_register, 1);
    EXPECT_EQ(g_apu_dmc.buffer_empty, 1);
    EXPECT_EQ(g_apu_dmc.silence, 1);
    EXPECT_EQ(apu_read_status(), 0);
    // Nothing enabled: every sample is 0.
    for (int16_t s : gen(735)) ASSERT_EQ(s, 0);
}

TEST_F(ApuTest, RegisterDecoding) {
    w(0x4015, 0x1F);
    w(0x4004, 0x9B);  // duty 2, halt 0, constant 1, volume 11
    EXPECT_EQ(g_apu_pulse2.duty, 2);
    EXPECT_EQ(g_apu_pulse2.halt, 0);
    EXPECT_EQ(g_apu_pulse2.constant_volume, 1);
    EXPECT_EQ(g_apu_pulse2.volume, 11);
    w(0x4005, 0xDD);  // enable, period 5, negate, shift 5
    EXPECT_EQ(g_apu_pulse2.sweep_enable, 1);
    EXPECT_EQ(g_apu_pulse2.sweep_period, 5);
    EXPECT_EQ(g_apu_pulse2.sweep_negate, 1);
    EXPECT_EQ(g_apu_pulse2.sweep_shift, 5);
    EXPECT_EQ(g_apu_pulse2.sweep_reload, 1);
    g_apu_pulse2.step = 5;
    w(0x4006, 0x34);
    w(0x4007, 0xFE);  // length index 31 -> 30, timer high 6
    EXPECT_EQ(g_apu_pulse2.timer, 0x634);
    EXPECT_EQ(g_apu_pulse2.length, 30);
    EXPECT_EQ(g_apu_pulse2.envelope_start, 1);
    EXPECT_EQ(g_apu_pulse2.step, 0);
    w(0x4006, 0x12);
    EXPECT_EQ(g_apu_pulse2.timer, 0x612);

    w(0x4008, 0xC5);
    EXPECT_EQ(g_apu_triangle.control, 1);
    EXPECT_EQ(g_apu_triangle.linear_reload_value, 0x45);
    w(0x400A, 0x80);
    w(0x400B, 0x0B);  // length index 1 -> 254
    EXPECT_EQ(g_apu_triangle.timer, 0x380);
    EXPECT_EQ(g_apu_triangle.length, 254);
    EXPECT_EQ(g_apu_triangle.linear_reload_flag, 1);

    w(0x400C, 0x27);
    EXPECT_EQ(g_apu_noise.halt, 1);
    EXPECT_EQ(g_apu_noise.constant_volume, 0);
    EXPECT_EQ(g_apu_noise.volume, 7);
    w(0x400E, 0x8A);
    EXPECT_EQ(g_apu_noise.mode, 1);
    EXPECT_EQ(g_apu_noise.period_index, 10);
    w(0x400F, 0x10);  // length index 2 -> 20
    EXPECT_EQ(g_apu_noise.length, 20);
    EXPECT_EQ(g_apu_noise.envelope_start, 1);

    w(0x4010, 0xC7);
    EXPECT_EQ(g_apu_dmc.irq_enable, 1);
    EXPECT_EQ(g_apu_dmc.loop, 1);
    EXPECT_EQ(g_apu_dmc.rate_index, 7);
    w(0x4011, 0xFF);
    EXPECT_EQ(g_apu_dmc.output_level, 0x7F);
    w(0x4012, 0x81);
    EXPECT_EQ(g_apu_dmc.sample_address, 0xE040);
    w(0x4013, 0x12);
    EXPECT_EQ(g_apu_dmc.sample_length, 0x121);
}

TEST_F(ApuTest, WritesWithoutRegisterDoNothing) {
    w(0x4015, 0x0F);
    pulse1_on(0x123);
    auto snapshot = [] {
        std::vector<uint8_t> bytes;
        auto add = [&bytes](const void* p, size_t n) {
            const auto* b = static_cast<const uint8_t*>(p);
            bytes.insert(bytes.end(), b, b + n);
        };
        add(&g_apu_pulse1, sizeof g_apu_pulse1);
        add(&g_apu_pulse2, sizeof g_apu_pulse2);
        add(&g_apu_triangle, sizeof g_apu_triangle);
        add(&g_apu_noise, sizeof g_apu_noise);
        add(&g_apu_dmc, sizeof g_apu_dmc);
        return bytes;
    };
    const auto before = snapshot();
    for (uint16_t addr : {0x4009, 0x400D, 0x4014, 0x4016, 0x4018, 0x401F, 0x3FFF})
        for (uint8_t v : {0x00, 0xFF}) w(addr, v);
    w(0x4017, 0x7F);  // bit 7 clear: no sequencer step
    EXPECT_EQ(snapshot(), before);
}

// ---------------------------------------------------------------------------------------
// Exact samples per channel
// ---------------------------------------------------------------------------------------

TEST_F(ApuTest, PulseSamplesFollowDutySteps) {
    pulse1_on(0x0FF);  // period 512 cycles: steps change at samples 12, 25, 37, 50, ...
    const auto s = gen(120);
    for (int j = 0; j <= 11; ++j) EXPECT_EQ(s[j], kPulse10) << j;   // step 0: high
    for (int j = 12; j <= 36; ++j) EXPECT_EQ(s[j], 0) << j;         // steps 1-2: low
    for (int j = 37; j <= 99; ++j) EXPECT_EQ(s[j], kPulse10) << j;  // steps 3-7: high
    EXPECT_EQ(s[100], kPulse10);                                    // step 0 again
    EXPECT_EQ(s[113], 0);                                           // step 1 again
}

TEST_F(ApuTest, TwoPulsesAreSummedBeforeScaling) {
    pulse1_on(0x0FF);
    w(0x4015, 0x03);
    w(0x4004, 0xF7);  // duty 3, constant volume 7
    w(0x4006, 0xFF);
    w(0x4007, 0x00);
    const auto s = gen(13);
    EXPECT_EQ(s[0], kPulse17);
    EXPECT_EQ(s[11], kPulse17);
    EXPECT_EQ(s[12], 0);
}

TEST_F(ApuTest, PulseUsesEnvelopeWithoutConstantVolume) {
    w(0x4015, 0x01);
    w(0x4000, 0xC3);  // duty 3, envelope period 3
    w(0x4002, 0xFF);
    w(0x4003, 0x00);
    // The quarter step before sample 0 restarts the envelope at 15.
    EXPECT_EQ(gen(1)[0], kPulse15);
}

TEST_F(ApuTest, TriangleSamplesWalkDownTheTable) {
    w(0x4015, 0x04);
    w(0x4008, 0x81);  // control set, linear reload 1
    w(0x400A, 0xFF);
    w(0x400B, 0x00);  // period 256 cycles: steps change at samples 6, 12, 18
    const auto s = gen(24);
    for (int j = 0; j <= 5; ++j) EXPECT_EQ(s[j], kTri15) << j;
    for (int j = 6; j <= 11; ++j) EXPECT_EQ(s[j], kTri14) << j;
    for (int j = 12; j <= 17; ++j) EXPECT_EQ(s[j], kTri13) << j;
    EXPECT_EQ(s[18], kTri12);
    EXPECT_EQ(g_apu_triangle.linear_counter, 1);  // control keeps reloading it
}

TEST_F(ApuTest, TriangleIsSilentWithLinearCounterZeroButKeepsStepping) {
    w(0x4015, 0x04);
    w(0x4008, 0x00);
    w(0x400A, 0xFF);
    w(0x400B, 0x00);
    for (int16_t s : gen(24)) ASSERT_EQ(s, 0);
    EXPECT_EQ(g_apu_triangle.step, 3);  // 24 x 40.58 = 974 cycles of 256
}

TEST_F(ApuTest, TriangleWithShortPeriodTakesManyStepsPerSample) {
    w(0x4015, 0x04);
    w(0x4008, 0x81);
    w(0x400A, 0x00);
    w(0x400B, 0x00);  // period 1 cycle
    // Phases 40.58 -> 40 steps (step 8), 41.17 -> 41 (step 17), 40.75 -> 40 (step 25),
    // 41.34 -> 41 (step 2): table values 7, 1, 9, 13.
    const auto s = gen(4);
    EXPECT_EQ(s[0], 3903);
    EXPECT_EQ(s[1], 557);
    EXPECT_EQ(s[2], 5019);
    EXPECT_EQ(s[3], kTri13);
    EXPECT_EQ(g_apu_triangle.step, 2);
}

TEST_F(ApuTest, NoiseSamplesFollowShiftRegisterBitZero) {
    w(0x4015, 0x08);
    w(0x400C, 0x39);  // halt, constant volume 9
    w(0x400E, 0x04);  // mode 0, period 64 cycles
    w(0x400F, 0x00);
    // Register 1 -> $4000 (step 1, sample 1), then halves down to $0002 (step 14);
    // step 15 (sample 23) gives $4001 (bit 0 set: silent), step 16 (sample 25) gives $6000.
    const auto s = gen(27);
    EXPECT_EQ(s[0], 0);
    for (int j = 1; j <= 22; ++j) EXPECT_EQ(s[j], kNoise9) << j;
    EXPECT_EQ(s[23], 0);
    EXPECT_EQ(s[24], 0);
    EXPECT_EQ(s[25], kNoise9);
    EXPECT_EQ(s[26], kNoise9);
}

TEST_F(ApuTest, NoiseModeSelectsFeedbackTap) {
    struct Case {
        uint8_t reg;
        uint16_t after_one_sample;  // 10 steps of 4 cycles from register 1
    };
    // Mode 0: $4000, then nine halvings to $0020. Mode 1: $4000 ... $0040, whose bit 6
    // feeds back: $4020.
    for (Case c : {Case{0x00, 0x0020}, Case{0x80, 0x4020}}) {
        apu_init();
        w(0x400E, c.reg);
        gen(1);
        EXPECT_EQ(g_apu_noise.shift_register, c.after_one_sample) << int(c.reg);
    }
}

TEST_F(ApuTest, MixOfAllChannels) {
    w(0x4015, 0x0D);
    w(0x4000, 0xFA);
    w(0x4002, 0xFF);
    w(0x4003, 0x00);  // pulse 1: volume 10, step 0 high
    w(0x4008, 0x81);
    w(0x400A, 0xFF);
    w(0x400B, 0x00);  // triangle: value 15
    w(0x400C, 0x39);
    w(0x400E, 0x03);  // noise: one step of 32 cycles -> $4000, bit 0 clear: volume 9
    w(0x400F, 0x00);
    w(0x4011, 64);
    // 65534 x (10 x 0.00752 + 15 x 0.00851 + 9 x 0.00494 + 64 x 0.00335) = 30257.70
    EXPECT_EQ(gen(1)[0], 30257);
}

TEST_F(ApuTest, LoudMixClipsAtFullScale) {
    w(0x4015, 0x07);
    w(0x4000, 0xFF);
    w(0x4002, 0xFF);
    w(0x4003, 0x00);
    w(0x4004, 0xFF);
    w(0x4006, 0xFF);
    w(0x4007, 0x00);
    w(0x4008, 0x81);
    w(0x400A, 0xFF);
    w(0x400B, 0x00);
    w(0x4011, 0x7F);
    // 65534 x (30 x 0.00752 + 15 x 0.00851 + 127 x 0.00335) = 51031 -> clipped.
    EXPECT_EQ(gen(1)[0], 32767);
}

// ---------------------------------------------------------------------------------------
// DMC (sample bytes from the cartridge)
// ---------------------------------------------------------------------------------------

class ApuDmcTest : public ApuTest {
protected:
    // Sample byte $0F at $C000 (fixed window, bank 30); bytes for the window read test.
    ApuDmcTest()
        : machine_(CartridgeBuilder()
                       .put(30, 0xC000, {0x0F, 0x11})
                       .put(31, 0xE000, {0x22})
                       .put(31, 0xFFFF, {0x33})
                       .put(4, 0x8000, {0x44})
                       .put(9, 0xA000, {0x55})) {}

    void SetUp() override {
        ApuTest::SetUp();
        machine_.map_prg(4, 9);
    }

    // DMC at its fastest rate (54 cycles), level 64, one byte at $C000.
    static void start(uint8_t flags = 0x0F) {
        w(0x4010, flags);
        w(0x4011, 64);
        w(0x4012, 0x00);
        w(0x4013, 0x00);
        w(0x4015, 0x10);
    }

    Machine machine_;
};

TEST_F(ApuDmcTest, MemoryReadWindows) {
    g_sram[0x0123] = 0x66;
    EXPECT_EQ(apu_dmc_read(0xC000), 0x0F);
    EXPECT_EQ(apu_dmc_read(0xE000), 0x22);
    EXPECT_EQ(apu_dmc_read(0xFFFF), 0x33);
    EXPECT_EQ(apu_dmc_read(0x8000), 0x44);  // R6 bank
    EXPECT_EQ(apu_dmc_read(0xA000), 0x55);  // R7 bank
    EXPECT_EQ(apu_dmc_read(0x6123), 0x66);
    EXPECT_EQ(apu_dmc_read(0x5FFF), 0xFF);
    EXPECT_EQ(apu_dmc_read(0x0000), 0xFF);
}

TEST_F(ApuDmcTest, StartFetchesFirstByte) {
    start();
    EXPECT_EQ(g_apu_dmc.sample_buffer, 0x0F);
    EXPECT_EQ(g_apu_dmc.buffer_empty, 0);
    EXPECT_EQ(g_apu_dmc.current_address, 0xC001);
    EXPECT_EQ(g_apu_dmc.bytes_remaining, 0);
    EXPECT_EQ(apu_read_status() & 0x10, 0);  // one byte, no loop: done after the fetch
}

TEST_F(ApuDmcTest, SamplesStepOutputLevelByTwo) {
    start();
    // Byte $0F: four set bits (+2 each), four clear bits (-2 each), then silence.
    // Output steps at samples 1, 2, 3, 5, 6, 7, 9, 10, 11 (k x 54 cycles).
    const auto s = gen(14);
    const int expected[14] = {kDmc64, kDmc66, kDmc68, kDmc70, kDmc70, kDmc72, kDmc70,
                              kDmc68, kDmc68, kDmc66, kDmc64, kDmc64, kDmc64, kDmc64};
    for (int j = 0; j < 14; ++j) EXPECT_EQ(s[j], expected[j]) << j;
    EXPECT_EQ(g_apu_dmc.silence, 1);
}

TEST_F(ApuDmcTest, LoopReplaysTheByte) {
    start(0x4F);
    EXPECT_EQ(g_apu_dmc.bytes_remaining, 1);
    EXPECT_EQ(g_apu_dmc.current_address, 0xC000);
    EXPECT_NE(apu_read_status() & 0x10, 0);
    const auto s = gen(14);
    EXPECT_EQ(s[10], kDmc64);  // end of the first pass
    EXPECT_EQ(s[11], kDmc66);  // the byte again: +2
    EXPECT_EQ(s[13], kDmc68);
    EXPECT_NE(apu_read_status() & 0x10, 0);
}

TEST_F(ApuDmcTest, OutputLevelStaysWithinRange) {
    struct Case {
        uint8_t start_level, byte_bits_set;
        uint8_t after_two_steps;
    };
    // Set bits raise only below 126, clear bits lower only above 1.
    for (Case c : {Case{125, 1, 127}, Case{124, 1, 126}, Case{2, 0, 0}, Case{3, 0, 1}}) {
        apu_init();
        g_apu_dmc.output_level = c.start_level;
        g_apu_dmc.silence = 0;
        g_apu_dmc.bits_remaining = 8;
        g_apu_dmc.shift_register = c.byte_bits_set ? 0xFF : 0x00;
        g_apu_dmc.rate_index = 15;
        gen(3);  // 121.75 cycles: two steps of 54
        EXPECT_EQ(g_apu_dmc.output_level, c.after_two_steps) << int(c.start_level);
    }
}

TEST_F(ApuDmcTest, RefillWrapsAddressIntoRom) {
    g_apu_dmc.current_address = 0xFFFF;
    g_apu_dmc.bytes_remaining = 2;
    g_apu_dmc.buffer_empty = 1;
    dmc_refill();
    EXPECT_EQ(g_apu_dmc.sample_buffer, 0x33);
    EXPECT_EQ(g_apu_dmc.current_address, 0x8000);
    EXPECT_EQ(g_apu_dmc.bytes_remaining, 1);
    // A full buffer is not refilled.
    dmc_refill();
    EXPECT_EQ(g_apu_dmc.current_address, 0x8000);
    EXPECT_EQ(g_apu_dmc.bytes_remaining, 1);
}

TEST_F(ApuDmcTest, DisableClearsBytesButKeepsLevel) {
    start(0x4F);
    w(0x4015, 0x00);
    EXPECT_EQ(g_apu_dmc.bytes_remaining, 0);
    EXPECT_EQ(apu_read_status(), 0);
    w(0x4011, 32);
    // The byte already fetched still plays out (32 -> 40 -> 32); then the held level stays
    // in the output.
    auto s = gen(14);
    EXPECT_EQ(s[0], kDmc32);
    EXPECT_NE(s[5], kDmc32);
    EXPECT_EQ(s[10], kDmc32);
    for (int16_t v : gen(40)) ASSERT_EQ(v, kDmc32);
    EXPECT_EQ(g_apu_dmc.silence, 1);
}

TEST(ApuNoCartridge, DmcReadsFFWithoutPrg) {
    mapper_init(nullptr, 0, 4, 0);
    EXPECT_EQ(apu_dmc_read(0xC000), 0xFF);
    EXPECT_EQ(apu_dmc_read(0x8000), 0xFF);
}

// ---------------------------------------------------------------------------------------
// Frame sequencer
// ---------------------------------------------------------------------------------------

TEST_F(ApuTest, QuarterFramePointsSilenceTriangleOnTime) {
    struct Case {
        uint8_t linear_reload;
        int first_silent;  // 735 = never in this block
    };
    // Quarter steps before samples 0, 183, 367 and 551: the first loads the counter.
    for (Case c : {Case{1, 183}, Case{2, 367}, Case{3, 551}, Case{4, 735}}) {
        apu_init();
        w(0x4015, 0x04);
        w(0x4008, c.linear_reload);
        w(0x400A, 0xFF);
        w(0x400B, 0x0F);  // timer $7FF: steps 0-14 only, all non-zero values
        const auto s = gen(735);
        for (int j = 0; j < 735; ++j) {
            if (j < c.first_silent) ASSERT_NE(s[j], 0) << "reload " << int(c.linear_reload) << " j " << j;
            else ASSERT_EQ(s[j], 0) << "reload " << int(c.linear_reload) << " j " << j;
        }
    }
}

TEST_F(ApuTest, HalfFramePointsAt183And551) {
    // Length 2 without halt runs out at the second half step, before sample 551.
    // Timer $7FF with negate set stays audible; duty 3 is high from step 3 (sample 302).
    w(0x4015, 0x01);
    w(0x4000, 0xDA);  // duty 3, no halt, constant volume 10
    w(0x4001, 0x08);
    w(0x4002, 0xFF);
    w(0x4003, 0x1F);  // length index 3 -> 2
    auto s = gen(735);
    EXPECT_EQ(s[302], kPulse10);
    EXPECT_EQ(s[550], kPulse10);
    EXPECT_EQ(s[551], 0);
    EXPECT_EQ(g_apu_pulse1.length, 0);

    // The first half step (before 183) sweeps timer $400 up to $600, which mutes it
    // ($600 + $300 >= $800).
    apu_init();
    pulse1_on(0x400, 0x81);  // sweep on, period 0, shift 1
    s = gen(735);
    EXPECT_EQ(s[182], kPulse10);  // step 3 (183 x 40.58 / 2050 = 3.6)
    for (int j = 183; j < 735; ++j) ASSERT_EQ(s[j], 0) << j;
    EXPECT_EQ(g_apu_pulse1.timer, 0x600);
}

TEST_F(ApuTest, FourQuarterStepsPerBlockAndNoneWithoutSamples) {
    w(0x4015, 0x04);
    w(0x4008, 0x0A);  // control clear, reload 10
    w(0x400B, 0x00);
    gen(735);
    EXPECT_EQ(g_apu_triangle.linear_counter, 7);  // load 10, then three decrements
    gen(2);                                       // points 0, 0, 1, 1: still four steps
    EXPECT_EQ(g_apu_triangle.linear_counter, 3);
    // No samples, no sequencer steps.
    apu_generate(nullptr, 735);
    int16_t none[1] = {0};
    apu_generate(none, 0);
    EXPECT_EQ(g_apu_triangle.linear_counter, 3);
    gen(8);                                       // points 0, 2, 4, 6
    EXPECT_EQ(g_apu_triangle.linear_counter, 0);
}

TEST_F(ApuDmcTest, LongBlocksMatchShortBlocks) {
    // With nothing for the frame sequencer to change (constant volumes, halted lengths,
    // triangle control set, no sweep), the samples do not depend on how they are split
    // into calls: 1,200 samples at once (spans of 300) equal two calls of 600.
    auto setup = [] {
        apu_init();
        w(0x4015, 0x1F);
        w(0x4000, 0xBF);
        w(0x4002, 0x37);
        w(0x4003, 0x01);
        w(0x4004, 0x78);
        w(0x4006, 0x15);
        w(0x4007, 0x00);
        w(0x4008, 0xFF);
        w(0x400A, 0x51);
        w(0x400B, 0x00);
        w(0x400C, 0x36);
        w(0x400E, 0x05);
        w(0x400F, 0x00);
        w(0x4010, 0x4E);  // loop
        w(0x4012, 0x00);
        w(0x4013, 0x01);  // 17 bytes from $C000
        w(0x4015, 0x1F);
    };
    setup();
    const auto whole = gen(1200);
    setup();
    auto parts = gen(600);
    const auto second = gen(600);
    parts.insert(parts.end(), second.begin(), second.end());
    EXPECT_EQ(whole, parts);
    EXPECT_NE(*std::min_element(whole.begin(), whole.end()),
              *std::max_element(whole.begin(), whole.end()));
}

TEST_F(ApuTest, FrameCounterWriteRunsQuarterAndHalfStep) {
    w(0x4015, 0x01);
    w(0x4000, 0x05);  // envelope period 5, no halt
    w(0x4003, 0x18);  // length 2
    w(0x4017, 0x80);
    EXPECT_EQ(g_apu_pulse1.envelope_decay, 15);
    EXPECT_EQ(g_apu_pulse1.envelope_start, 0);
    EXPECT_EQ(g_apu_pulse1.length, 1);
}

TEST_F(ApuTest, EnvelopeDecaysAndLoops) {
    w(0x400C, 0x01);  // noise envelope period 1, no loop
    w(0x400F, 0x00);
    const uint8_t decay[] = {15, 15, 14, 14, 13};
    for (uint8_t d : decay) {
        quarter_frame();
        EXPECT_EQ(g_apu_noise.envelope_decay, d);
    }
    g_apu_noise.envelope_decay = 0;
    g_apu_noise.envelope_divider = 0;
    quarter_frame();
    EXPECT_EQ(g_apu_noise.envelope_decay, 0);  // stays at 0 without loop
    g_apu_noise.envelope_divider = 0;
    w(0x400C, 0x20);  // loop (halt), period 0
    const uint8_t looped[] = {15, 14, 13};
    for (uint8_t d : looped) {
        quarter_frame();
        EXPECT_EQ(g_apu_noise.envelope_decay, d);
    }
}

TEST_F(ApuTest, LinearCounterReloadFlagFollowsControl) {
    w(0x4008, 0x83);  // control set: the flag stays and reloads every quarter step
    w(0x400B, 0x00);
    quarter_frame();
    quarter_frame();
    EXPECT_EQ(g_apu_triangle.linear_counter, 3);
    EXPECT_EQ(g_apu_triangle.linear_reload_flag, 1);
    w(0x4008, 0x03);
    quarter_frame();
    EXPECT_EQ(g_apu_triangle.linear_reload_flag, 0);
    quarter_frame();
    EXPECT_EQ(g_apu_triangle.linear_counter, 2);
}

TEST_F(ApuTest, LengthCountersHonourHalt) {
    w(0x4015, 0x0F);
    w(0x4000, 0x20);  // pulse 1 halted
    w(0x4003, 0x18);  // 2
    w(0x4007, 0x18);
    w(0x4008, 0x80);  // triangle halted (control)
    w(0x400B, 0x18);
    w(0x400F, 0x18);
    half_frame();
    EXPECT_EQ(g_apu_pulse1.length, 2);
    EXPECT_EQ(g_apu_pulse2.length, 1);
    EXPECT_EQ(g_apu_triangle.length, 2);
    EXPECT_EQ(g_apu_noise.length, 1);
    half_frame();
    half_frame();
    EXPECT_EQ(g_apu_pulse2.length, 0);
    EXPECT_EQ(apu_read_status(), 0x05);
}

// ---------------------------------------------------------------------------------------
// Sweep and silence rules
// ---------------------------------------------------------------------------------------

TEST_F(ApuTest, SweepTargets) {
    struct Case {
        int channel;
        uint16_t timer;
        uint8_t sweep;
        uint16_t after;
    };
    const Case cases[] = {
        {1, 0x100, 0x89, 0x07F},  // negate, shift 1: pulse 1 subtracts one more
        {2, 0x100, 0x89, 0x080},
        {1, 0x100, 0x82, 0x140},  // add, shift 2
        {1, 0x100, 0x88, 0x100},  // shift 0 never changes the timer
        {2, 0x100, 0x80, 0x100},
        {1, 0x100, 0x01, 0x100},  // sweep disabled
        {1, 0x007, 0x81, 0x007},  // timer below 8
        {1, 0x600, 0x81, 0x600},  // target $900 beyond $7FF
        {1, 0x555, 0x81, 0x7FF},  // target $7FF is taken
    };
    for (const Case& c : cases) {
        apu_init();
        const uint16_t base = c.channel == 1 ? 0x4000 : 0x4004;
        w(static_cast<uint16_t>(base + 1), c.sweep);
        w(static_cast<uint16_t>(base + 2), static_cast<uint8_t>(c.timer & 0xFF));
        w(static_cast<uint16_t>(base + 3), static_cast<uint8_t>(c.timer >> 8));
        half_frame();
        const PulseChannel& p = c.channel == 1 ? g_apu_pulse1 : g_apu_pulse2;
        EXPECT_EQ(p.timer, c.after) << "pulse " << c.channel << " timer " << c.timer
                                    << " sweep " << int(c.sweep);
    }
}

TEST_F(ApuTest, SweepDividerPacesUpdates) {
    w(0x4001, 0xA3);  // enable, period 2, shift 3, add
    w(0x4002, 0x00);
    w(0x4003, 0x01);  // timer $100
    const uint16_t timers[] = {0x120, 0x120, 0x120, 0x144, 0x144, 0x144, 0x16C};
    for (uint16_t t : timers) {
        half_frame();
        EXPECT_EQ(g_apu_pulse1.timer, t);
    }
    // A new $4001 write while the divider runs only reloads it.
    EXPECT_EQ(g_apu_pulse1.sweep_divider, 2);
    half_frame();
    EXPECT_EQ(g_apu_pulse1.sweep_divider, 1);
    w(0x4001, 0xA3);
    half_frame();
    EXPECT_EQ(g_apu_pulse1.sweep_divider, 2);
    EXPECT_EQ(g_apu_pulse1.sweep_reload, 0);
    EXPECT_EQ(g_apu_pulse1.timer, 0x16C);
}

TEST_F(ApuTest, PulseSilenceRules) {
    struct Case {
        uint16_t timer;
        uint8_t sweep;
        bool audible;
    };
    // Muted when the timer is below 8, or when timer + (timer >> shift) reaches $800 with
    // negate clear (shift 0 adds the timer itself); whether the sweep is enabled does not
    // matter.
    const Case cases[] = {
        {0x007, 0x00, false}, {0x008, 0x00, true},  {0x3FF, 0x00, true},
        {0x400, 0x00, false}, {0x400, 0x80, false}, {0x400, 0x01, true},
        {0x555, 0x01, true},  {0x556, 0x01, false}, {0x7FF, 0x08, true},
        {0x7FF, 0x0F, true},  {0x7FF, 0x07, false},
    };
    for (const Case& c : cases) {
        apu_init();
        pulse1_on(c.timer, c.sweep);
        // Duty 3 is high on 6 of 8 steps: an audible channel reaches volume 10 within
        // 128 samples whatever its period.
        int16_t peak = 0;
        for (int16_t s : gen(128)) peak = std::max(peak, s);
        EXPECT_EQ(peak, c.audible ? kPulse10 : 0)
            << "timer " << c.timer << " sweep " << int(c.sweep);
    }
}

// ---------------------------------------------------------------------------------------
// $4015: status, length loading, channel disable
// ---------------------------------------------------------------------------------------

TEST_F(ApuTest, StatusReportsLengthCounters) {
    w(0x4015, 0x0F);
    EXPECT_EQ(apu_read_status(), 0x00);
    w(0x4003, 0x08);
    EXPECT_EQ(apu_read_status(), 0x01);
    w(0x4007, 0x08);
    EXPECT_EQ(apu_read_status(), 0x03);
    w(0x400B, 0x08);
    EXPECT_EQ(apu_read_status(), 0x07);
    w(0x400F, 0x08);
    EXPECT_EQ(apu_read_status(), 0x0F);
    EXPECT_EQ(g_apu_pulse1.length, 254);
    g_apu_dmc.bytes_remaining = 0xFFFF;  // bits 5-7 always read 0
    EXPECT_EQ(apu_read_status(), 0x1F);
}

TEST_F(ApuTest, DisabledChannelDoesNotLoadLength) {
    w(0x4015, 0x00);
    w(0x4003, 0x08);
    w(0x400B, 0x08);
    w(0x400F, 0x08);
    EXPECT_EQ(g_apu_pulse1.length, 0);
    EXPECT_EQ(g_apu_triangle.length, 0);
    EXPECT_EQ(g_apu_noise.length, 0);
    // Enabling does not bring a length back; the next length write does.
    w(0x4015, 0x01);
    EXPECT_EQ(apu_read_status(), 0x00);
    w(0x4003, 0x08);
    EXPECT_EQ(apu_read_status(), 0x01);
}

TEST_F(ApuTest, DisablingSilencesAtOnceWhileSequencersRun) {
    pulse1_on(0x0FF);
    w(0x4015, 0x0F);
    w(0x4004, 0xFF);
    w(0x4006, 0xFF);
    w(0x4007, 0x00);
    w(0x4008, 0x81);
    w(0x400A, 0xFF);
    w(0x400B, 0x00);
    w(0x400C, 0x3F);
    w(0x400F, 0x00);
    const auto loud = gen(4);
    EXPECT_NE(loud[0], 0);

    w(0x4015, 0x00);
    EXPECT_EQ(g_apu_pulse1.length, 0);
    EXPECT_EQ(g_apu_pulse2.length, 0);
    EXPECT_EQ(g_apu_triangle.length, 0);
    EXPECT_EQ(g_apu_noise.length, 0);
    const uint8_t tri_step = g_apu_triangle.step;
    const uint16_t lfsr = g_apu_noise.shift_register;
    for (int16_t s : gen(100)) ASSERT_EQ(s, 0);
    EXPECT_NE(g_apu_triangle.step, tri_step);
    EXPECT_NE(g_apu_noise.shift_register, lfsr);

    // Enabled again without new length writes: still silent.
    w(0x4015, 0x0F);
    for (int16_t s : gen(100)) ASSERT_EQ(s, 0);
}

TEST_F(ApuTest, SingleChannelDisableLeavesOthers) {
    pulse1_on(0x0FF);
    w(0x4015, 0x03);
    w(0x4004, 0xF5);  // pulse 2: duty 3, volume 5
    w(0x4006, 0xFF);
    w(0x4007, 0x00);
    EXPECT_EQ(gen(1)[0], kPulse15);
    w(0x4015, 0x01);  // pulse 2 off
    EXPECT_EQ(gen(1)[0], kPulse10);
}

}  // namespace
