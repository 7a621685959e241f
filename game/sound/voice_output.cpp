// Envelope, volume and pitch output of a voice (8 KB bank 22 at $8000, $86BA-$8914, a
// segment of func_82DE_b11_body): the attack, decay, sustain and release of the level, the
// register-0 value with the music fade and the tremolo, then the timer registers from the
// pitch value with vibrato, the effect period scale and the fine pitch (the high register
// only when it changes), the pitch slide and the vibrato phase.
#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kEnvelopeRates = 0x8933;      // envelope_rate_table: level step per frame
constexpr uint16_t kOctaveThresholds = 0x8953;   // octave_threshold_table, 8 entries
constexpr uint16_t kPitchTableLo = 0x8959;       // pitch_table: entry e at + 2e, low byte first
constexpr uint16_t kPitchTableHi = 0x895A;
constexpr uint8_t kAttackRate = 0, kDecayRate = 1, kSustainLevel = 2, kReleaseRate = 3;
constexpr uint8_t kVibratoSpeed = 4, kVibratoDepth = 5, kTremoloDepth = 6, kNoiseMode = 7;
constexpr uint8_t kFirstMusicVoice = 0x28;
constexpr uint8_t kMusicTriangle = 0x29;
constexpr uint8_t kFirstMusicVoiceAbove = 0x04;  // voices 0-3 are the effect voices
constexpr uint8_t kPeriodHi = sound_data_ptr;      // the period while it is built: high byte
constexpr uint8_t kPeriodLo = sound_data_ptr + 1;  //                                low byte
}  // namespace

// $86BA: envelope step and output of voice X (instrument_ptr = its instrument): the phase
// (voice_env_flags bits 0-2) picks the step through the table behind the JSR at $86C4:
// $86D1 attack, $86E6 decay, $8720 sustain (output only), $8702 release, $8914 off (nothing).
// sound_temp holds the level during the step; $871A moves to the next phase and stores A as
// the level, $871D stores it. X kept; A, Y, sound_temp, sound_param, $C1-$C2 clobbered.
// $8720: register 0 := voice_reg0 less the attenuation of the level, the music fade and the
// tremolo (the triangle only on or off); a music voice whose channel the effect holds writes
// nothing and goes on at $88A0. $87AA writes A to register 0 and goes on into the pitch.
// $87AF: registers 2 and 3 from the pitch value (vibrato from the second frame after a
// note-on, the period scale of a repeating effect on effect voices, the octave conversion,
// the fine pitch); register 3 only when its value changes.
// $88A0: the slide step (arrival on the target note's value; never for the effect noise
// voice); $88FA: the vibrato phase advance; $8914: the final RTS.
SEGMENT(voice_output_segment, 0x86BA) {
    switch (at) {
    case 0x86BA: goto l_86BA;
    case 0x86D1: goto l_86D1;
    case 0x86E2: goto l_86E2;
    case 0x86E6: goto l_86E6;
    case 0x86FB: goto l_86FB;
    case 0x8702: goto l_8702;
    case 0x8718: goto l_8718;
    case 0x871A: goto l_871A;
    case 0x871D: goto l_871D;
    case 0x8720: goto l_8720;
    case 0x872B: goto l_872B;
    case 0x8733: goto l_8733;
    case 0x8749: goto l_8749;
    case 0x8752: goto l_8752;
    case 0x875B: goto l_875B;
    case 0x8760: goto l_8760;
    case 0x8763: goto l_8763;
    case 0x877E: goto l_877E;
    case 0x8796: goto l_8796;
    case 0x87A5: goto l_87A5;
    case 0x87AA: goto l_87AA;
    case 0x87CD: goto l_87CD;
    case 0x8806: goto l_8806;
    case 0x8810: goto l_8810;
    case 0x8830: goto l_8830;
    case 0x8845: goto l_8845;
    case 0x8847: goto l_8847;
    case 0x8851: goto l_8851;
    case 0x886B: goto l_886B;
    case 0x8872: goto l_8872;
    case 0x8884: goto l_8884;
    case 0x88A0: goto l_88A0;
    case 0x88B7: goto l_88B7;
    case 0x88E3: goto l_88E3;
    case 0x88F2: goto l_88F2;
    case 0x88FA: goto l_88FA;
    case 0x8914: goto l_8914;
    default: return segment_miss(at);
    }
l_86BA:
    lda_absx(voice_level);
    sta_zp(sound_temp);
    lda_absx(voice_env_flags);
    and_imm(0x07);
    jsr_table(0x86C4);
    switch (g_cpu.A) {
    case 0: sound_table_choice(0, 0x86D1); return table_jump(func_86D1_b11);  // layout: 0 bytes
    case 1: sound_table_choice(1, 0x86E6); return table_jump(func_86E6_b11);  // layout: 0 bytes
    case 2: sound_table_choice(2, 0x8720); return table_jump(func_8720_b11);  // layout: 0 bytes
    case 3: sound_table_choice(3, 0x8702); return table_jump(func_8702_b11);  // layout: 0 bytes
    case 4: sound_table_choice(4, 0x8914); return table_jump(func_8914_b11);  // layout: 0 bytes
    default: table_miss(0x86C4, g_cpu.A); return rts();  // layout: 0 bytes
    }
    static_cast<void>(0);  // layout: 10 bytes: envelope_phase_table, five handler addresses
l_86D1:
    // Attack: up by the attack rate; at $F0 or past it the decay begins.
    ldy_imm(kAttackRate);
    lda_indy(instrument_ptr);
    tay();
    lda_absy(kEnvelopeRates);
    clc();
    adc_zp(sound_temp);
    if (bcs()) goto l_86E2;
    cmp_imm(0xF0);
    if (bcc()) goto l_871D;
l_86E2:
    lda_imm(0xF0);
    if (bne()) goto l_871A;
l_86E6:
    // Decay: down by the decay rate to the sustain level (at once for rate index 0).
    ldy_imm(kDecayRate);
    lda_indy(instrument_ptr);
    if (beq()) goto l_86FB;
    tay();
    lda_zp(sound_temp);
    sec();
    sbc_absy(kEnvelopeRates);
    if (bcc()) goto l_86FB;
    ldy_imm(kSustainLevel);
    cmp_indy(instrument_ptr);
    if (bcs()) goto l_871D;
l_86FB:
    ldy_imm(kSustainLevel);
    lda_indy(instrument_ptr);
    jmp_label();
    goto l_871A;
l_8702:
    // Release: the triangle stops at once; others fall by the release rate (0: hold).
    txa();
    and_imm(0x03);
    cmp_imm(0x01);
    if (beq()) goto l_8718;
    ldy_imm(kReleaseRate);
    lda_indy(instrument_ptr);
    if (beq()) goto l_8720;
    tay();
    lda_zp(sound_temp);
    sec();
    sbc_absy(kEnvelopeRates);
    if (bcs()) goto l_871D;
l_8718:
    lda_imm(0);
l_871A:
    inc_absx(voice_env_flags);
l_871D:
    sta_absx(voice_level);
l_8720:
    // Volume output. A music voice whose channel the effect holds writes nothing.
    cpx_imm(kFirstMusicVoice);
    if (bcc()) goto l_8752;
    bit_zp(effect_channels);
    if (bpl()) goto l_872B;
    jmp_label();
    goto l_88A0;
l_872B:
    // Fade factor F: the level fading in, its complement fading out; $FF is no fade.
    lda_zp(sound_fade_level);
    bit_zp(sound_fade_speed);
    if (bmi()) goto l_8733;
    eor_imm(0xFF);
l_8733:
    cmp_imm(0xFF);
    if (beq()) goto l_8752;
    cpx_imm(kMusicTriangle);
    if (bne()) goto l_875B;
    // The music triangle sounds while its gate count times F reaches 256.
    sta_zp(sound_data_ptr);
    lda_absx(track_gate);
    sta_zp(sound_temp);
    if (!jsr(0x8742, func_8006_b11)) return;
    lda_zp(sound_data_ptr);
    if (beq()) goto l_87AA;
l_8749:
    lda_absx(voice_level);
    if (beq()) goto l_87AA;
    lda_imm(0xFF);
    if (bne()) goto l_87AA;
l_8752:
    txa();
    and_imm(0x03);
    cmp_imm(0x01);
    if (beq_back()) goto l_8749;
    if (bne()) goto l_8760;
l_875B:
    cmp_absx(voice_level);
    if (bcc()) goto l_8763;
l_8760:
    lda_absx(voice_level);
l_8763:
    // Attenuation T = 15 - L / 16, raised to the tremolo's depth in this frame.
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    eor_imm(0x0F);
    sta_zp(sound_param);
    ldy_imm(kTremoloDepth);
    lda_indy(instrument_ptr);
    cmp_imm(5);
    if (bcc()) goto l_8796;
    sta_zp(sound_temp);
    lda_absx(voice_env_flags);
    and_imm(0x40);
    if (beq()) goto l_877E;
    lda_imm(0xFF);
l_877E:
    eor_absx(voice_vib_phase);
    if (beq()) goto l_8796;
    sta_zp(sound_data_ptr);
    if (!jsr(0x8785, func_8006_b11)) return;
    lda_zp(sound_data_ptr);
    lsr_a();
    lsr_a();
    cmp_imm(0x10);
    if (bcs()) goto l_87A5;
    cmp_zp(sound_param);
    if (bcc()) goto l_8796;
    sta_zp(sound_param);
l_8796:
    // The instrument volume less T, not below 0; duty and flag bits kept.
    lda_absx(voice_reg0);
    sec();
    sbc_zp(sound_param);
    tay();
    and_imm(0x10);
    if (beq()) goto l_87A5;
    tya();
    jmp_label();
    goto l_87AA;
l_87A5:
    lda_absx(voice_reg0);
    and_imm(0xF0);
l_87AA:
    ldy_imm(0);
    if (!jsr(0x87AC, func_80EC_b11)) return;
    // Pitch output: vibrato, skipped in the first frame after a note-on (cache $FF).
    txa();
    and_imm(0x03);
    tay();
    lda_absy(apu_hi_cache);
    asl_a();
    if (bcs()) goto l_8806;
    ldy_imm(kVibratoDepth);
    lda_indy(instrument_ptr);
    if (beq()) goto l_8806;
    sta_zp(sound_temp);
    // Wave w: the phase, complemented in the falling quadrants (bit 6).
    lda_absx(voice_env_flags);
    asl_a();
    asl_a();
    lda_absx(voice_vib_phase);
    if (bcc()) goto l_87CD;
    eor_imm(0xFF);
l_87CD:
    if (beq()) goto l_8806;
    sta_zp(sound_data_ptr);
    if (!jsr(0x87D1, func_8006_b11)) return;
    ldy_imm(4);
l_vib_shift:
    lsr_zp(kPeriodHi);
    ror_zp(kPeriodLo);
    dey();
    if (bne_back()) goto l_vib_shift;
    lda_zp(kPeriodHi);
    ora_zp(kPeriodLo);
    if (beq()) goto l_8806;
    lda_absx(voice_env_flags);
    if (bpl()) goto l_vib_add;
    // Quadrants 2 and 3: the offset is taken away.
    lda_imm(0);
    sec();
    sbc_zp(kPeriodLo);
    sta_zp(kPeriodLo);
    lda_imm(0);
    sbc_zp(kPeriodHi);
    sta_zp(kPeriodHi);
l_vib_add:
    clc();
    lda_absx(voice_pitch_lo);
    adc_zp(kPeriodLo);
    sta_zp(kPeriodLo);
    lda_absx(voice_pitch_hi);
    adc_zp(kPeriodHi);
    sta_zp(kPeriodHi);
    if (bne()) goto l_8810;
l_8806:
    lda_absx(voice_pitch_lo);
    sta_zp(kPeriodLo);
    lda_absx(voice_pitch_hi);
    sta_zp(kPeriodHi);
l_8810:
    // Effect voices while a repeating effect plays: P_lo + P_hi x effect_period_scale.
    cpx_imm(kFirstMusicVoiceAbove);
    if (bcs()) goto l_8830;
    bit_zp(effect_loop);
    if (bpl()) goto l_8830;
    lda_zp(effect_period_scale);
    if (beq()) goto l_8830;
    sta_zp(sound_temp);
    lda_zp(kPeriodLo);
    pha();
    if (!jsr(0x8821, func_8006_b11)) return;
    pla();
    clc();
    adc_zp(kPeriodLo);
    sta_zp(kPeriodLo);
    lda_zp(kPeriodHi);
    adc_imm(0);
    sta_zp(kPeriodHi);
l_8830:
    txa();
    and_imm(0x03);
    if (bne()) goto l_8845;
    // Noise: the period index with the instrument's mode bits; no high register value.
    ldy_imm(kNoiseMode);
    lda_zp(kPeriodHi);
    and_imm(0x0F);
    ora_indy(instrument_ptr);
    sta_zp(kPeriodLo);
    lda_imm(0);
    sta_zp(kPeriodHi);
    if (beq()) goto l_8884;
l_8845:
    // Octave y: the highest whose threshold is not above P_hi (index 0 at the least).
    ldy_imm(7);
l_8847:
    lda_zp(kPeriodHi);
    cmp_absy(kOctaveThresholds);
    if (bcs()) goto l_8851;
    dey();
    if (bne_back()) goto l_8847;
l_8851:
    // v = P_hi + y: mantissa ((v AND 7) + 7):P_lo, shifted right 7 - ((v >> 3) AND 7) times.
    sty_zp(sound_temp);
    clc();
    adc_zp(sound_temp);
    sta_zp(sound_temp);
    and_imm(0x07);
    clc();
    adc_imm(0x07);
    sta_zp(kPeriodHi);
    lda_zp(sound_temp);
    lsr_a();
    lsr_a();
    lsr_a();
    and_imm(0x07);
    eor_imm(0x07);
    tay();
    if (beq()) goto l_8872;
l_886B:
    lsr_zp(kPeriodHi);
    ror_zp(kPeriodLo);
    dey();
    if (bne_back()) goto l_886B;
l_8872:
    // Fine pitch, a signed byte, added to the 16-bit period.
    ldy_imm(0);
    lda_absx(voice_fine_pitch);
    if (bpl()) goto l_fine_add;
    dey();
l_fine_add:
    clc();
    adc_zp(kPeriodLo);
    sta_zp(kPeriodLo);
    tya();
    adc_zp(kPeriodHi);
    sta_zp(kPeriodHi);
l_8884:
    lda_zp(kPeriodLo);
    ldy_imm(2);
    if (!jsr(0x8888, func_80EC_b11)) return;
    txa();
    and_imm(0x03);
    tay();
    lda_zp(kPeriodHi);
    cmp_absy(apu_hi_cache);
    if (beq()) goto l_88A0;
    sta_absy(apu_hi_cache);
    ora_imm(0x08);
    ldy_imm(3);
    if (!jsr(0x889D, func_80EC_b11)) return;
l_88A0:
    // Slide step: the pitch moves by 2 x speed (bit 7: the value falls, the note rises).
    lda_absx(voice_env_flags);
    and_imm(0x20);
    if (beq()) goto l_88FA;
    lda_absx(voice_slide);
    if (beq()) goto l_88F2;
    asl_a();
    ldy_imm(0);
    if (bcc()) goto l_88B7;
    eor_imm(0xFF);
    adc_imm(0);
    ldy_imm(0xFF);
l_88B7:
    clc();
    adc_absx(voice_pitch_lo);
    sta_absx(voice_pitch_lo);
    tya();
    adc_absx(voice_pitch_hi);
    sta_absx(voice_pitch_hi);
    // Arrival against the target note's value, the current high byte masked to bits 0-5.
    lda_absx(voice_note);
    asl_a();
    tay();
    lda_absx(voice_pitch_lo);
    cmp_absy(kPitchTableLo);
    lda_absx(voice_pitch_hi);
    and_imm(0x3F);
    sbc_absy(kPitchTableHi);
    lda_absx(voice_slide);
    if (bpl()) goto l_slide_up;
    if (bcs()) goto l_88FA;
    if (bcc()) goto l_88E3;
l_slide_up:
    if (bcc()) goto l_88FA;
l_88E3:
    txa();
    if (beq()) goto l_88FA;
    lda_absy(kPitchTableLo);
    sta_absx(voice_pitch_lo);
    lda_absy(kPitchTableHi);
    sta_absx(voice_pitch_hi);
l_88F2:
    lda_absx(voice_env_flags);
    and_imm(0xDF);
    sta_absx(voice_env_flags);
l_88FA:
    // Vibrato phase: + speed; a carry moves the quadrant on (bits 6-7).
    ldy_imm(kVibratoSpeed);
    lda_indy(instrument_ptr);
    and_imm(0x7F);
    if (beq()) goto l_8914;
    clc();
    adc_absx(voice_vib_phase);
    sta_absx(voice_vib_phase);
    if (bcc()) goto l_8914;
    lda_absx(voice_env_flags);
    clc();
    adc_imm(0x40);
    sta_absx(voice_env_flags);
l_8914:
    return rts();
}
ENTRY(func_86BA_b11, func_82DE_b11_body, 236);
ENTRY(func_86D1_b11, func_82DE_b11_body, 237);
ENTRY(func_86E2_b11, func_82DE_b11_body, 62);
ENTRY(func_86E6_b11, func_82DE_b11_body, 238);
ENTRY(func_86FB_b11, func_82DE_b11_body, 63);
ENTRY(func_8702_b11, func_82DE_b11_body, 239);
ENTRY(func_8718_b11, func_82DE_b11_body, 64);
ENTRY(func_871A_b11, func_82DE_b11_body, 240);
ENTRY(func_871D_b11, func_82DE_b11_body, 65);
ENTRY(func_8720_b11, func_82DE_b11_body, 241);
ENTRY(func_872B_b11, func_82DE_b11_body, 66);
ENTRY(func_8733_b11, func_82DE_b11_body, 67);
ENTRY(func_8749_b11, func_82DE_b11_body, 68);
ENTRY(func_8752_b11, func_82DE_b11_body, 69);
ENTRY(func_875B_b11, func_82DE_b11_body, 70);
ENTRY(func_8760_b11, func_82DE_b11_body, 71);
ENTRY(func_8763_b11, func_82DE_b11_body, 72);
ENTRY(func_877E_b11, func_82DE_b11_body, 73);
ENTRY(func_8796_b11, func_82DE_b11_body, 74);
ENTRY(func_87A5_b11, func_82DE_b11_body, 75);
ENTRY(func_87AA_b11, func_82DE_b11_body, 77);
ENTRY(func_87CD_b11, func_82DE_b11_body, 78);
ENTRY(func_8806_b11, func_82DE_b11_body, 79);
ENTRY(func_8810_b11, func_82DE_b11_body, 80);
ENTRY(func_8830_b11, func_82DE_b11_body, 81);
ENTRY(func_8845_b11, func_82DE_b11_body, 82);
ENTRY(func_8847_b11, func_82DE_b11_body, 83);
ENTRY(func_8851_b11, func_82DE_b11_body, 84);
ENTRY(func_886B_b11, func_82DE_b11_body, 85);
ENTRY(func_8872_b11, func_82DE_b11_body, 86);
ENTRY(func_8884_b11, func_82DE_b11_body, 87);
ENTRY(func_88A0_b11, func_82DE_b11_body, 88);
ENTRY(func_88B7_b11, func_82DE_b11_body, 89);
ENTRY(func_88E3_b11, func_82DE_b11_body, 90);
ENTRY(func_88F2_b11, func_82DE_b11_body, 91);
ENTRY(func_88FA_b11, func_82DE_b11_body, 92);
ENTRY(func_8914_b11, func_82DE_b11_body, 242);
