// APU synthesis: two pulse channels with sweep and envelope, the triangle with its linear
// counter, the noise channel and the delta-modulation channel, mixed to signed 16-bit mono.
//
// Sound is quantised to video frames: register writes only change the channel records, and
// the frame callback asks for one block of samples per frame, inside which the frame
// sequencer runs its four quarter steps.
#include "nes/apu.h"

#include <algorithm>
#include <cmath>
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "nes/mapper.h"
#include "runtime/cpu.h"

const uint8_t LENGTH_TABLE[32] = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30,
};

const uint16_t NOISE_PERIOD[16] = {
    4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068,
};

const uint16_t DMC_RATE[16] = {
    428, 380, 340, 320, 286, 254, 226, 214, 190, 160, 142, 128, 106, 84, 72, 54,
};

const uint8_t DUTY_TABLE[4][8] = {
    {0, 1, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 0, 0, 0},
    {1, 0, 0, 1, 1, 1, 1, 1},
};

const uint8_t TRI_TABLE[32] = {
    15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
    0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
};

namespace {

constexpr PulseChannel pulse_at_start(int id) {
    PulseChannel p{};
    p.channel_id = id;
    return p;
}

constexpr NoiseChannel noise_at_start() {
    NoiseChannel n{};
    n.shift_register = 1;
    return n;
}

constexpr DmcChannel dmc_at_start() {
    DmcChannel d{};
    d.buffer_empty = 1;
    d.silence = 1;
    return d;
}

}  // namespace

PulseChannel g_apu_pulse1 = pulse_at_start(1);
PulseChannel g_apu_pulse2 = pulse_at_start(2);
TriangleChannel g_apu_triangle{};
NoiseChannel g_apu_noise = noise_at_start();
DmcChannel g_apu_dmc = dmc_at_start();

void apu_init() {
    g_apu_pulse1 = pulse_at_start(1);
    g_apu_pulse2 = pulse_at_start(2);
    g_apu_triangle = TriangleChannel{};
    g_apu_noise = noise_at_start();
    g_apu_dmc = dmc_at_start();
}

// ---------------------------------------------------------------------------------------
// DMC memory
// ---------------------------------------------------------------------------------------

uint8_t apu_dmc_read(uint16_t addr) {
    if (addr >= 0xC000) {
        const uint8_t* window = mapper_get_fixed_bank();
        return window ? window[addr - 0xC000] : 0xFF;
    }
    if (addr >= 0x8000) {
        const uint8_t* window = mapper_get_switchable_bank();
        return window ? window[addr - 0x8000] : 0xFF;
    }
    if (addr >= 0x6000) return g_sram[addr - 0x6000];
    return 0xFF;
}

void dmc_refill() {
    DmcChannel& d = g_apu_dmc;
    if (d.buffer_empty != 1 || d.bytes_remaining == 0) return;
    d.sample_buffer = apu_dmc_read(d.current_address);
    d.buffer_empty = 0;
    d.current_address = static_cast<uint16_t>((d.current_address + 1) | 0x8000);
    d.bytes_remaining = static_cast<uint16_t>(d.bytes_remaining - 1);
    if (d.bytes_remaining == 0 && d.loop) {
        d.current_address = d.sample_address;
        d.bytes_remaining = d.sample_length;
    }
}

// ---------------------------------------------------------------------------------------
// Frame sequencer
// ---------------------------------------------------------------------------------------

namespace {

template <typename Channel>
void clock_envelope(Channel& c) {
    if (c.envelope_start == 1) {
        c.envelope_decay = 15;
        c.envelope_start = 0;
        c.envelope_divider = c.volume;
    } else if (c.envelope_divider == 0) {
        c.envelope_divider = c.volume;
        if (c.envelope_decay != 0) --c.envelope_decay;
        else if (c.halt) c.envelope_decay = 15;
    } else {
        --c.envelope_divider;
    }
}

void clock_sweep(PulseChannel& p) {
    const uint16_t delta = static_cast<uint16_t>(p.timer >> p.sweep_shift);
    uint16_t target;
    if (p.sweep_negate)
        target = static_cast<uint16_t>(p.timer - delta - (p.channel_id == 1 ? 1 : 0));
    else
        target = static_cast<uint16_t>(p.timer + delta);
    if (p.sweep_divider == 0) {
        if (p.sweep_enable && p.sweep_shift != 0 && target < 0x800 && p.timer >= 8) p.timer = target;
        p.sweep_divider = p.sweep_period;
        p.sweep_reload = 0;
    } else if (p.sweep_reload == 1) {
        p.sweep_divider = p.sweep_period;
        p.sweep_reload = 0;
    } else {
        --p.sweep_divider;
    }
}

}  // namespace

void quarter_frame() {
    clock_envelope(g_apu_pulse1);
    clock_envelope(g_apu_pulse2);
    clock_envelope(g_apu_noise);

    TriangleChannel& t = g_apu_triangle;
    if (t.linear_reload_flag == 1) t.linear_counter = t.linear_reload_value;
    else if (t.linear_counter != 0) --t.linear_counter;
    if (!t.control) t.linear_reload_flag = 0;
}

void half_frame() {
    if (g_apu_pulse1.length != 0 && !g_apu_pulse1.halt) --g_apu_pulse1.length;
    if (g_apu_pulse2.length != 0 && !g_apu_pulse2.halt) --g_apu_pulse2.length;
    if (g_apu_triangle.length != 0 && !g_apu_triangle.control) --g_apu_triangle.length;
    if (g_apu_noise.length != 0 && !g_apu_noise.halt) --g_apu_noise.length;
    clock_sweep(g_apu_pulse1);
    clock_sweep(g_apu_pulse2);
}

// ---------------------------------------------------------------------------------------
// Registers
// ---------------------------------------------------------------------------------------

namespace {

void write_pulse(PulseChannel& p, int reg, uint8_t value) {
    switch (reg) {
    case 0:
        p.duty = value >> 6;
        p.halt = (value >> 5) & 1;
        p.constant_volume = (value >> 4) & 1;
        p.volume = value & 0x0F;
        break;
    case 1:
        p.sweep_enable = value >> 7;
        p.sweep_period = (value >> 4) & 7;
        p.sweep_negate = (value >> 3) & 1;
        p.sweep_shift = value & 7;
        p.sweep_reload = 1;
        break;
    case 2:
        p.timer = static_cast<uint16_t>((p.timer & 0x700) | value);
        break;
    default:
        p.timer = static_cast<uint16_t>((p.timer & 0xFF) | (value & 7) << 8);
        if (p.enabled) p.length = LENGTH_TABLE[value >> 3];
        p.envelope_start = 1;
        p.step = 0;
        break;
    }
}

void write_status(uint8_t value) {
    g_apu_pulse1.enabled = value & 1;
    g_apu_pulse2.enabled = (value >> 1) & 1;
    g_apu_triangle.enabled = (value >> 2) & 1;
    g_apu_noise.enabled = (value >> 3) & 1;
    g_apu_dmc.enabled = (value >> 4) & 1;
    if (!g_apu_pulse1.enabled) g_apu_pulse1.length = 0;
    if (!g_apu_pulse2.enabled) g_apu_pulse2.length = 0;
    if (!g_apu_triangle.enabled) g_apu_triangle.length = 0;
    if (!g_apu_noise.enabled) g_apu_noise.length = 0;

    DmcChannel& d = g_apu_dmc;
    if (!d.enabled) {
        d.bytes_remaining = 0;
    } else if (d.bytes_remaining == 0) {
        d.current_address = d.sample_address;
        d.bytes_remaining = d.sample_length;
        d.buffer_empty = 1;
        dmc_refill();
    }
}

}  // namespace

void apu_write(uint16_t addr, uint8_t value) {
    switch (addr) {
    case 0x4000: case 0x4001: case 0x4002: case 0x4003:
        write_pulse(g_apu_pulse1, addr - 0x4000, value);
        break;
    case 0x4004: case 0x4005: case 0x4006: case 0x4007:
        write_pulse(g_apu_pulse2, addr - 0x4004, value);
        break;
    case 0x4008:
        g_apu_triangle.control = value >> 7;
        g_apu_triangle.linear_reload_value = value & 0x7F;
        break;
    case 0x400A:
        g_apu_triangle.timer = static_cast<uint16_t>((g_apu_triangle.timer & 0x700) | value);
        break;
    case 0x400B:
        g_apu_triangle.timer =
            static_cast<uint16_t>((g_apu_triangle.timer & 0xFF) | (value & 7) << 8);
        if (g_apu_triangle.enabled) g_apu_triangle.length = LENGTH_TABLE[value >> 3];
        g_apu_triangle.linear_reload_flag = 1;
        break;
    case 0x400C:
        g_apu_noise.halt = (value >> 5) & 1;
        g_apu_noise.constant_volume = (value >> 4) & 1;
        g_apu_noise.volume = value & 0x0F;
        break;
    case 0x400E:
        g_apu_noise.mode = value >> 7;
        g_apu_noise.period_index = value & 0x0F;
        break;
    case 0x400F:
        if (g_apu_noise.enabled) g_apu_noise.length = LENGTH_TABLE[value >> 3];
        g_apu_noise.envelope_start = 1;
        break;
    case 0x4010:
        g_apu_dmc.irq_enable = value >> 7;
        g_apu_dmc.loop = (value >> 6) & 1;
        g_apu_dmc.rate_index = value & 0x0F;
        break;
    case 0x4011:
        g_apu_dmc.output_level = value & 0x7F;
        break;
    case 0x4012:
        g_apu_dmc.sample_address = static_cast<uint16_t>(0xC000 | value << 6);
        break;
    case 0x4013:
        g_apu_dmc.sample_length = static_cast<uint16_t>(value << 4 | 1);
        break;
    case 0x4015:
        write_status(value);
        break;
    case 0x4017:
        if (value & 0x80) {
            quarter_frame();
            half_frame();
        }
        break;
    default:  // $4009, $400D and everything without a register
        break;
    }
}

uint8_t apu_read_status() {
    return static_cast<uint8_t>((g_apu_pulse1.length != 0) | (g_apu_pulse2.length != 0) << 1 |
                                (g_apu_triangle.length != 0) << 2 |
                                (g_apu_noise.length != 0) << 3 |
                                (g_apu_dmc.bytes_remaining != 0) << 4);
}

// ---------------------------------------------------------------------------------------
// Sample generation
// ---------------------------------------------------------------------------------------

namespace {

// Takes every whole period out of `phase` and answers how many there were: the same as
// subtracting the period while the phase has reached it, one period at a time. Phases stay
// far below 2^24 and periods are integers, so each of those differences is exact in single
// precision and the direct computation below lands on the same remainder.
inline uint32_t take_periods(float& phase, uint32_t period) {
    const float p = static_cast<float>(period);
    if (phase < p) return 0;
    if (phase < p + p) {
        phase -= p;
        return 1;
    }
    uint32_t n = static_cast<uint32_t>(phase / p);
    float rest = phase - static_cast<float>(n * period);
    while (rest < 0.0f) {
        --n;
        rest += p;
    }
    while (rest >= p) {
        ++n;
        rest -= p;
    }
    phase = rest;
    return n;
}

// Loudness of a pulse while its duty step is high; 0 when the channel is muted.
inline int pulse_level(const PulseChannel& p) {
    if (p.enabled != 1 || p.length == 0 || p.timer < 8) return 0;
    const unsigned reach =
        p.timer + (p.sweep_negate ? 0u : static_cast<unsigned>(p.timer >> p.sweep_shift));
    if (reach >= 0x800) return 0;
    return p.constant_volume ? p.volume : p.envelope_decay;
}

// n steps of the noise shift register: feedback = bit 0 XOR bit `tap`, shifted in at bit 14.
// Up to 15 - tap steps read only bits of the register as it was before them, so they are
// done together: their feedback bits are (r ^ r >> tap) and land on top in step order.
inline unsigned lfsr_steps(unsigned r, uint32_t n, unsigned tap) {
    if (n != 0 && (r & 0x8000)) {  // a stray bit 15 falls into bit 14 on the first step
        r = (r >> 1) | ((r ^ r >> tap) & 1) << 14;
        --n;
    }
    const uint32_t block = 15 - tap;
    while (n != 0) {
        const uint32_t k = n < block ? n : block;
        const unsigned feedback = (r ^ r >> tap) & ((1u << k) - 1);
        r = (r >> k) | feedback << (15 - k);
        n -= k;
    }
    return r;
}

// Samples are produced in chunks: the sequencers run over a chunk, leaving each channel's
// output per sample here, then the chunk is mixed.
constexpr int kChunk = 256;

struct ChunkOutputs {
    uint8_t pulses[kChunk];    // pulse 1 + pulse 2
    uint8_t triangle[kChunk];  // table value, 0 when silent
    uint8_t noise[kChunk];
    uint8_t dmc[kChunk];
};

// After a sample a phase is below its period. A period above the 40.58 cycles of a sample
// is then reached at most once by the next sample, so the loops for that case test once
// instead of dividing. The first sample of each chunk takes the general path, because a
// period may have changed since the sample before.
constexpr uint32_t kOneStepPeriod = 41;

inline uint32_t advance(float& phase, uint32_t period) {
    phase += APU_CYCLES_PER_SAMPLE;
    return take_periods(phase, period);
}

inline uint32_t advance_once(float& phase, float period) {
    phase += APU_CYCLES_PER_SAMPLE;
    const bool reached = phase >= period;
    phase = reached ? phase - period : phase;
    return reached;
}

// The two pulses and the triangle, in one loop: their sequencers are independent chains
// that the processor overlaps.
struct Tones {
    const uint8_t* duty1;
    const uint8_t* duty2;
    uint32_t period1, period2, tri_period;
    int level1, level2;
    unsigned tri_gate;
    float phase1, phase2, tri_phase;
    unsigned step1, step2, tri_step;

    void run_general(uint8_t* pulses, uint8_t* triangle, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            step1 = (step1 + advance(phase1, period1)) & 7;
            step2 = (step2 + advance(phase2, period2)) & 7;
            tri_step = (tri_step + advance(tri_phase, tri_period)) & 31;
            pulses[i] = static_cast<uint8_t>(duty1[step1] * level1 + duty2[step2] * level2);
            triangle[i] = static_cast<uint8_t>(TRI_TABLE[tri_step] & tri_gate);
        }
    }

    // All periods of kOneStepPeriod or more: steps are rare, and the outputs are worked out
    // again only when one happens.
    void run_one_step(uint8_t* pulses, uint8_t* triangle, int begin, int end) {
        const float f1 = static_cast<float>(period1);
        const float f2 = static_cast<float>(period2);
        const float ft = static_cast<float>(tri_period);
        float ph1 = phase1, ph2 = phase2, pht = tri_phase;
        unsigned s1 = step1, s2 = step2, st = tri_step;
        int out1 = duty1[s1] * level1;
        int out2 = duty2[s2] * level2;
        unsigned outt = TRI_TABLE[st] & tri_gate;
        for (int i = begin; i < end; ++i) {
            ph1 += APU_CYCLES_PER_SAMPLE;
            if (ph1 >= f1) {
                ph1 -= f1;
                s1 = (s1 + 1) & 7;
                out1 = duty1[s1] * level1;
            }
            ph2 += APU_CYCLES_PER_SAMPLE;
            if (ph2 >= f2) {
                ph2 -= f2;
                s2 = (s2 + 1) & 7;
                out2 = duty2[s2] * level2;
            }
            pht += APU_CYCLES_PER_SAMPLE;
            if (pht >= ft) {
                pht -= ft;
                st = (st + 1) & 31;
                outt = TRI_TABLE[st] & tri_gate;
            }
            pulses[i] = static_cast<uint8_t>(out1 + out2);
            triangle[i] = static_cast<uint8_t>(outt);
        }
        phase1 = ph1;
        phase2 = ph2;
        tri_phase = pht;
        step1 = s1;
        step2 = s2;
        tri_step = st;
    }
};

void run_tones(int level1, int level2, uint8_t* pulses, uint8_t* triangle, int n) {
    PulseChannel& p1 = g_apu_pulse1;
    PulseChannel& p2 = g_apu_pulse2;
    TriangleChannel& t = g_apu_triangle;
    Tones tones{DUTY_TABLE[p1.duty & 3],
                DUTY_TABLE[p2.duty & 3],
                p1.timer * 2u + 2u,
                p2.timer * 2u + 2u,
                t.timer + 1u,
                level1,
                level2,
                (t.enabled == 1 && t.length != 0 && t.linear_counter != 0) ? 0xFFu : 0u,
                p1.phase,
                p2.phase,
                t.phase,
                p1.step,
                p2.step,
                t.step};
    tones.run_general(pulses, triangle, 0, 1);
    if (tones.period1 >= kOneStepPeriod && tones.period2 >= kOneStepPeriod &&
        tones.tri_period >= kOneStepPeriod)
        tones.run_one_step(pulses, triangle, 1, n);
    else
        tones.run_general(pulses, triangle, 1, n);
    p1.phase = tones.phase1;
    p1.step = static_cast<uint8_t>(tones.step1);
    p2.phase = tones.phase2;
    p2.step = static_cast<uint8_t>(tones.step2);
    t.phase = tones.tri_phase;
    t.step = static_cast<uint8_t>(tones.tri_step);
}

void run_noise(uint8_t* out, int n) {
    NoiseChannel& c = g_apu_noise;
    const int level = (c.enabled == 1 && c.length != 0)
                          ? (c.constant_volume ? c.volume : c.envelope_decay)
                          : 0;
    const uint32_t period = NOISE_PERIOD[c.period_index & 15];
    const unsigned tap = c.mode ? 6 : 1;
    float phase = c.phase;
    unsigned r = lfsr_steps(c.shift_register, advance(phase, period), tap);
    out[0] = static_cast<uint8_t>((r & 1) ? 0 : level);
    if (period >= kOneStepPeriod && !(r & 0x8000)) {
        // One step at most per sample, taken by selection: noise steps come too often and
        // too irregularly for a branch.
        const float p = static_cast<float>(period);
        for (int i = 1; i < n; ++i) {
            const unsigned stepped = (r >> 1) | ((r ^ r >> tap) & 1) << 14;
            r = advance_once(phase, p) ? stepped : r;
            out[i] = static_cast<uint8_t>((r & 1) ? 0 : level);
        }
    } else {
        for (int i = 1; i < n; ++i) {
            r = lfsr_steps(r, advance(phase, period), tap);
            out[i] = static_cast<uint8_t>((r & 1) ? 0 : level);
        }
    }
    c.phase = phase;
    c.shift_register = static_cast<uint16_t>(r);
}

// The DMC output unit over a chunk, its own fields in locals; only the reload of the shift
// register touches the sample buffer, which `dmc_refill` fills from memory.
struct DmcOutput {
    DmcChannel& d;
    uint8_t shift, bits, silence, level;

    explicit DmcOutput(DmcChannel& channel)
        : d(channel), shift(channel.shift_register), bits(channel.bits_remaining),
          silence(channel.silence), level(channel.output_level) {}

    void reload() {
        bits = 8;
        if (d.buffer_empty == 1) {
            silence = 1;
        } else {
            silence = 0;
            shift = d.sample_buffer;
            d.buffer_empty = 1;
            if (d.bytes_remaining != 0) dmc_refill();
        }
    }
    // One output period when `reached` is 1, nothing when it is 0. The sample bits are noise
    // to a branch predictor, so the level moves by arithmetic: +2 for a set bit below 126,
    // -2 for a clear bit above 1.
    void clock(unsigned reached) {
        if (reached & (bits == 0)) reload();
        const int bit = shift & 1;
        const int up = bit & (level < 126);
        const int down = (bit ^ 1) & (level > 1);
        const int live = static_cast<int>(reached) & (silence == 0);
        level = static_cast<uint8_t>(level + ((up - down) * 2 & -live));
        shift = static_cast<uint8_t>(shift >> reached);
        bits = static_cast<uint8_t>(bits - reached);
    }
    void store() {
        d.shift_register = shift;
        d.bits_remaining = bits;
        d.silence = silence;
        d.output_level = level;
    }
};

void run_dmc(uint8_t* out, int n) {
    DmcChannel& d = g_apu_dmc;
    const uint32_t period = DMC_RATE[d.rate_index & 15];  // all of kOneStepPeriod or more
    const float p = static_cast<float>(period);
    float phase = d.phase;
    DmcOutput unit(d);
    for (uint32_t k = advance(phase, period); k != 0; --k) unit.clock(1);
    out[0] = unit.level;
    for (int i = 1; i < n; ++i) {
        unit.clock(advance_once(phase, p));
        out[i] = unit.level;
    }
    unit.store();
    d.phase = phase;
}

// One sample from the channel outputs. The mix is a fixed chain of single-precision fused
// multiply-adds, written out as explicit fmaf calls (contraction is off for the rest of the
// build): each step rounds exactly once, so the samples, and any hash of them, are the same
// on every compiler and machine.
inline int16_t mix_sample(int pulses, int triangle, int noise, int dmc) {
    const float tri = static_cast<float>(triangle) * 0.00851f;
    float s = std::fmaf(static_cast<float>(pulses), 0.00752f, tri);
    s = std::fmaf(static_cast<float>(noise), 0.00494f, s);
    s = std::fmaf(static_cast<float>(dmc), 0.00335f, s);
    s = s * 65534.0f;
    // Truncating toward zero and then clamping to +-32767 equals clamping the float to
    // +-32767.0 and then truncating; |s| stays far below 2^31.
    const int v = static_cast<int>(s);
    return static_cast<int16_t>(std::min(std::max(v, -32767), 32767));
}

#if defined(__GNUC__) && defined(__x86_64__)
#define APU_VECTOR_MIX 1
// The same chain for eight samples at a time on processors with AVX2 and FMA: each lane of
// a fused multiply-add instruction rounds exactly as fmaf does, so the samples are identical
// to the scalar path's.
__attribute__((target("avx2,fma"))) void mix_chunk_avx2(const ChunkOutputs& c, int16_t* out,
                                                        int n) {
    const __m256 k_pulse = _mm256_set1_ps(0.00752f);
    const __m256 k_tri = _mm256_set1_ps(0.00851f);
    const __m256 k_noise = _mm256_set1_ps(0.00494f);
    const __m256 k_dmc = _mm256_set1_ps(0.00335f);
    const __m256 k_scale = _mm256_set1_ps(65534.0f);
    const __m256i low = _mm256_set1_epi32(-32767);
    const __m256i high = _mm256_set1_epi32(32767);
#define APU_WIDEN(p) \
    _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))))
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 tri = _mm256_mul_ps(APU_WIDEN(c.triangle + i), k_tri);
        __m256 s = _mm256_fmadd_ps(APU_WIDEN(c.pulses + i), k_pulse, tri);
        s = _mm256_fmadd_ps(APU_WIDEN(c.noise + i), k_noise, s);
        s = _mm256_fmadd_ps(APU_WIDEN(c.dmc + i), k_dmc, s);
        s = _mm256_mul_ps(s, k_scale);
        __m256i v = _mm256_cvttps_epi32(s);
        v = _mm256_min_epi32(_mm256_max_epi32(v, low), high);
        const __m128i packed =
            _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
#undef APU_WIDEN
    for (; i < n; ++i) out[i] = mix_sample(c.pulses[i], c.triangle[i], c.noise[i], c.dmc[i]);
}
#endif

void mix_chunk(const ChunkOutputs& c, int16_t* out, int n) {
#ifdef APU_VECTOR_MIX
    static const bool vector_mix = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    if (vector_mix) {
        mix_chunk_avx2(c, out, n);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        out[i] = mix_sample(c.pulses[i], c.triangle[i], c.noise[i], c.dmc[i]);
}

// Samples [begin, end) of a block, between two frame-sequencer points. Between the points
// only the sequencers move, so the channels' loudness, gates and periods are fixed, and
// each channel can run over a chunk on its own.
void render_span(int16_t* buffer, int begin, int end) {
    const int level1 = pulse_level(g_apu_pulse1);
    const int level2 = pulse_level(g_apu_pulse2);
    ChunkOutputs chunk;
    for (int at = begin; at < end; at += kChunk) {
        const int n = end - at < kChunk ? end - at : kChunk;
        run_tones(level1, level2, chunk.pulses, chunk.triangle, n);
        run_noise(chunk.noise, n);
        run_dmc(chunk.dmc, n);
        mix_chunk(chunk, buffer + at, n);
    }
}

}  // namespace

void apu_generate(int16_t* buffer, int count) {
    if (!buffer || count <= 0) return;
    // Quarter-frame points; the second and the fourth also carry a half-frame step.
    const int points[4] = {0, count / 4, count / 2,
                           static_cast<int>(static_cast<int64_t>(count) * 3 / 4)};
    int next = 0;
    int j = 0;
    while (j < count) {
        while (next < 4 && points[next] == j) {
            quarter_frame();
            if (next == 1 || next == 3) half_frame();
            ++next;
        }
        const int end = next < 4 ? points[next] : count;
        render_span(buffer, j, end);
        j = end;
    }
}
