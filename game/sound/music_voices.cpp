// Music voice sequencer (8 KB bank 22 at $8000; segments of func_82DE_b11_body at
// $8393-$85A2, $865A-$8683 and $86A1-$86B9): the music voice update that counts a note's
// gate and duration down by the frame's tempo ticks and reads the voice's stream, the note
// decoder with its duration tables, the stream command dispatch and handlers (several of
// which are also the effect's channel fields), and the stream reader.
#include <cstdio>

#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
// Stream read position by music voice (X = $28 + ch): the per-channel pointers.
constexpr uint16_t kStreamLo = 0x0728;              // track_ptr_lo - $28
constexpr uint16_t kStreamHi = 0x072C;              // track_ptr_hi - $28
constexpr uint16_t kHiCacheOfVoice = 0x0754;        // apu_hi_cache - $28
// Loop counter k of a voice, addressed with X - 4 (3 - k) (the command handlers step X
// down by 4 per counter below 3).
constexpr uint16_t kLoopCounters = 0x0750;          // track_loop + 12
constexpr uint16_t kDurationsAlt = 0x8914;          // duration_table_alt - 1, by code 1-7
constexpr uint16_t kDurations = 0x891B;             // duration_table - 1, by code 1-7
constexpr uint16_t kOctaveBase = 0x8923;            // octave_base_table, by octave index
constexpr uint8_t kNoiseVoice = 0x28;

// Stream bytes one voice may read in one update before it waits for the next frame: data
// reaches a note well before this; only commands that lead back to themselves come near.
constexpr int kMaxStreamReads = 1024;

// Counts one stream byte read by voice X's update; true once it has read too many. Logged
// when the voice's read position differs from the one logged last.
bool stream_runaway(int& reads) {
    static uint16_t last_logged = 0;
    if (++reads <= kMaxStreamReads) return false;
    uint16_t at = static_cast<uint16_t>(nes_read(static_cast<uint16_t>(kStreamLo + g_cpu.X)) |
                                        nes_read(static_cast<uint16_t>(kStreamHi + g_cpu.X)) << 8);
    if (at != last_logged) {
        std::fprintf(stderr, "[Sound] music stream at $%04X loops without reaching a note; left for this frame\n",
                     at);
        last_logged = at;
    }
    return true;
}
}  // namespace

// Command handlers, entries of func_82DE_b11_body defined below.
void func_84D9_b11();
void func_84DD_b11();
void func_84E1_b11();
void func_84E8_b11();
void func_84F1_b11();
void func_84FF_b11();
void func_8505_b11();
void func_8510_b11();
void func_8515_b11();
void func_851B_b11();
void func_851F_b11();
void func_8523_b11();
void func_8527_b11();
void func_855A_b11();
void func_8575_b11();
void func_8580_b11();

// $8393: music voice update of channel X (0-3; X becomes $28 + ch). Idle voices do
// nothing. A voice with a running note first gets its envelope and output ($86BA, when it
// has an instrument), then its gate ($83AF: release at 0 or below, $83BC) and its duration
// ($83BF) count down by tempo_ticks; when the duration is used up (or in the first frame,
// track_timer 0) the stream is read ($83CD): commands through $8497, then one note ($83DA):
// its duration (alternative table, the 1.5 rule) is added to track_timer, a rest releases
// the voice ($8491: track_gate := $FF), a note sets its gate, starts (note-on, the timer
// high register rewritten unless an effect holds the channel) unless tied, and gets its
// pitch ($8452: the noise period index or the note of octave and transposes; a tie without
// slide keeps the pitch); $847E: bit 7 of track_flags := bit 6, a tied note's gate $FF.
// $8497: stream command A for voice X: from $04 on the first parameter is read into
// sound_param first (the command kept in sound_temp); then the handler of the table behind
// the JSR at $84A4 (bytes $19-$1F are misses and are skipped).
// $84D9-$84F0: flags bits 5, 6 and 3 toggled, bit 4 set ($00-$03). $84F1: tempo. $84FF: gate
// fraction. $8505: octave index. $8510: music transpose. $8515: voice transpose.
// $851B/$851F/$8523/$8527: repeat loop ($0E-$11) or loop exit ($12-$15) on counter 0-3
// (X - 4 (3 - k) picks the counter; Y keeps that index). $855A: jump (hi in sound_param).
// $8566: skip the two address bytes. $8575: flags := (flags AND $97) OR p. $8580: end of the
// stream: the voice idles, its channel is silenced unless an effect holds it; the update
// ends at once (the dispatch's return address is pulled). $8592: A := the next stream byte.
SEGMENT(music_voice_segment, 0x8393) {
    int reads = 0;
    switch (at) {
    case 0x8393: goto l_8393;
    case 0x83AF: goto l_83AF;
    case 0x83BC: goto l_83BC;
    case 0x83BF: goto l_83BF;
    case 0x83CC: goto l_83CC;
    case 0x83CD: goto l_83CD;
    case 0x83DA: goto l_83DA;
    case 0x83ED: goto l_83ED;
    case 0x8408: goto l_8408;
    case 0x8409: goto l_8409;
    case 0x841B: goto l_841B;
    case 0x8431: goto l_8431;
    case 0x8447: goto l_8447;
    case 0x8452: goto l_8452;
    case 0x8466: goto l_8466;
    case 0x847E: goto l_847E;
    case 0x848C: goto l_848C;
    case 0x8491: goto l_8491;
    case 0x8496: goto l_8496;
    case 0x8497: goto l_8497;
    case 0x84A4: goto l_84A4;
    case 0x84D9: goto l_84D9;
    case 0x84DD: goto l_84DD;
    case 0x84E1: goto l_84E1;
    case 0x84E8: goto l_84E8;
    case 0x84F1: goto l_84F1;
    case 0x84FF: goto l_84FF;
    case 0x8505: goto l_8505;
    case 0x8510: goto l_8510;
    case 0x8515: goto l_8515;
    case 0x851B: goto l_851B;
    case 0x851F: goto l_851F;
    case 0x8523: goto l_8523;
    case 0x8525: goto l_8525;
    case 0x8527: goto l_8527;
    case 0x852E: goto l_852E;
    case 0x8534: goto l_8534;
    case 0x8546: goto l_8546;
    case 0x8550: goto l_8550;
    case 0x8555: goto l_8555;
    case 0x855A: goto l_855A;
    case 0x8566: goto l_8566;
    case 0x8574: goto l_8574;
    case 0x8575: goto l_8575;
    case 0x8580: goto l_8580;
    case 0x8592: goto l_8592;
    default: return segment_miss(at);
    }
l_8393:
    txa();
    ora_imm(0x28);
    tax();
    lda_absx(kStreamLo);
    ora_absx(kStreamHi);
    if (beq()) goto l_83CC;
    lda_absx(track_timer);
    if (beq()) goto l_83CD;
    ldy_absx(voice_instrument);
    if (beq()) goto l_83AF;
    if (!jsr(0x83A9, func_8684_b11)) return;
    if (!jsr(0x83AC, func_86BA_b11)) return;
l_83AF:
    lda_absx(track_gate);
    sec();
    sbc_zp(tempo_ticks);
    sta_absx(track_gate);
    if (beq()) goto l_83BC;
    if (bcs()) goto l_83BF;
l_83BC:
    if (!jsr(0x83BC, func_85A3_b11)) return;
l_83BF:
    lda_absx(track_timer);
    sec();
    sbc_zp(tempo_ticks);
    sta_absx(track_timer);
    if (beq()) goto l_83CD;
    if (bcc()) goto l_83CD;
l_83CC:
    return rts();
l_83CD:
    if (stream_runaway(reads)) return rts();  // layout: 0 bytes (the frame's bound)
    if (!jsr(0x83CD, func_8592_b11)) return;
    cmp_imm(0x20);
    if (bcs()) goto l_83DA;
    if (!jsr(0x83D4, func_8497_b11)) return;
    jmp_label();
    goto l_83CD;
l_83DA:
    // A note: duration code d (bits 7-5) and pitch p (bits 4-0).
    pha();
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    lsr_a();
    tay();
    lda_absx(track_flags);
    and_imm(0x20);
    if (beq()) goto l_83ED;
    lda_absy(kDurationsAlt);
    if (bne()) goto l_8409;
l_83ED:
    lda_absy(kDurations);
    tay();
    lda_absx(track_flags);
    and_imm(0x30);
    cmp_imm(0x10);
    if (bne()) goto l_8408;
    // Bit 4 alone: this note lasts 1.5 times as long, and the flag is used up.
    eor_absx(track_flags);
    sta_absx(track_flags);
    tya();
    lsr_a();
    sty_zp(sound_temp);
    clc();
    adc_zp(sound_temp);
    tay();
l_8408:
    tya();
l_8409:
    clc();
    adc_absx(track_timer);
    sta_absx(track_timer);
    pla();
    and_imm(0x1F);
    if (bne()) goto l_841B;
    if (!jsr(0x8415, func_85A3_b11)) return;
    jmp_label();
    goto l_8491;
l_841B:
    // The gate: the high byte of track_gate_frac x track_timer, at least 1.
    pha();
    lda_absx(track_timer);
    sta_zp(sound_data_ptr);
    lda_absx(track_gate_frac);
    sta_zp(sound_temp);
    if (!jsr(0x8426, func_8006_b11)) return;
    pla();
    tay();
    lda_zp(sound_data_ptr);
    if (bne()) goto l_8431;
    lda_imm(1);
l_8431:
    sta_absx(track_gate);
    lda_absx(track_flags);
    if (bmi()) goto l_8447;
    if (!jsr(0x8439, func_85AE_b11)) return;
    bit_zp(effect_channels);
    if (bmi()) goto l_8452;
    lda_imm(0xFF);
    sta_absx(kHiCacheOfVoice);
    if (bne()) goto l_8452;
l_8447:
    // Tied to the previous note: without a slide the pitch stays.
    lda_absx(voice_slide);
    if (bne()) goto l_8452;
    if (!jsr(0x844C, func_8644_b11)) return;
    jmp_label();
    goto l_847E;
l_8452:
    dey();
    cpx_imm(kNoiseVoice);
    if (bne()) goto l_8466;
    tya();
    and_imm(0x0F);
    eor_imm(0x0F);
    ldy_imm(0);
    sty_zp(sound_param);
    if (!jsr(0x8460, func_8636_b11)) return;
    jmp_label();
    goto l_847E;
l_8466:
    lda_absx(track_flags);
    and_imm(0x0F);
    sty_zp(sound_temp);
    tay();
    lda_absy(kOctaveBase);
    clc();
    adc_zp(sound_temp);
    clc();
    adc_zp(music_transpose);
    clc();
    adc_absx(track_transpose);
    if (!jsr(0x847B, func_85DE_b11)) return;
l_847E:
    // Bit 7 (tied to the next note) := bit 6; a tied note is never released by its gate.
    lda_absx(track_flags);
    asl_a();
    asl_a();
    lda_absx(track_flags);
    and_imm(0x7F);
    if (bcc()) goto l_848C;
    ora_imm(0x80);
l_848C:
    sta_absx(track_flags);
    if (bcc()) goto l_8496;
l_8491:
    lda_imm(0xFF);
    sta_absx(track_gate);
l_8496:
    return rts();
l_8497:
    cmp_imm(0x04);
    if (bcc()) goto l_84A4;
    sta_zp(sound_temp);
    if (!jsr(0x849D, func_8592_b11)) return;
    sta_zp(sound_param);
    lda_zp(sound_temp);
l_84A4:
    jsr_table(0x84A4);
    switch (g_cpu.A) {
    case 0x00: sound_table_choice(0x00, 0x84D9); return table_jump(func_84D9_b11);  // layout: 0 bytes
    case 0x01: sound_table_choice(0x01, 0x84DD); return table_jump(func_84DD_b11);  // layout: 0 bytes
    case 0x02: sound_table_choice(0x02, 0x84E1); return table_jump(func_84E1_b11);  // layout: 0 bytes
    case 0x03: sound_table_choice(0x03, 0x84E8); return table_jump(func_84E8_b11);  // layout: 0 bytes
    case 0x04: sound_table_choice(0x04, 0x8575); return table_jump(func_8575_b11);  // layout: 0 bytes
    case 0x05: sound_table_choice(0x05, 0x84F1); return table_jump(func_84F1_b11);  // layout: 0 bytes
    case 0x06: sound_table_choice(0x06, 0x84FF); return table_jump(func_84FF_b11);  // layout: 0 bytes
    case 0x07: sound_table_choice(0x07, 0x865A); return table_jump(func_865A_b11);  // layout: 0 bytes
    case 0x08: sound_table_choice(0x08, 0x866F); return table_jump(func_866F_b11);  // layout: 0 bytes
    case 0x09: sound_table_choice(0x09, 0x8505); return table_jump(func_8505_b11);  // layout: 0 bytes
    case 0x0A: sound_table_choice(0x0A, 0x8510); return table_jump(func_8510_b11);  // layout: 0 bytes
    case 0x0B: sound_table_choice(0x0B, 0x8515); return table_jump(func_8515_b11);  // layout: 0 bytes
    case 0x0C: sound_table_choice(0x0C, 0x86A1); return table_jump(func_86A1_b11);  // layout: 0 bytes
    case 0x0D: sound_table_choice(0x0D, 0x86A7); return table_jump(func_86A7_b11);  // layout: 0 bytes
    case 0x0E: sound_table_choice(0x0E, 0x851B); return table_jump(func_851B_b11);  // layout: 0 bytes
    case 0x0F: sound_table_choice(0x0F, 0x851F); return table_jump(func_851F_b11);  // layout: 0 bytes
    case 0x10: sound_table_choice(0x10, 0x8523); return table_jump(func_8523_b11);  // layout: 0 bytes
    case 0x11: sound_table_choice(0x11, 0x8527); return table_jump(func_8527_b11);  // layout: 0 bytes
    case 0x12: sound_table_choice(0x12, 0x851B); return table_jump(func_851B_b11);  // layout: 0 bytes
    case 0x13: sound_table_choice(0x13, 0x851F); return table_jump(func_851F_b11);  // layout: 0 bytes
    case 0x14: sound_table_choice(0x14, 0x8523); return table_jump(func_8523_b11);  // layout: 0 bytes
    case 0x15: sound_table_choice(0x15, 0x8527); return table_jump(func_8527_b11);  // layout: 0 bytes
    case 0x16: sound_table_choice(0x16, 0x855A); return table_jump(func_855A_b11);  // layout: 0 bytes
    case 0x17: sound_table_choice(0x17, 0x8580); return table_jump(func_8580_b11);  // layout: 0 bytes
    case 0x18: sound_table_choice(0x18, 0x86AD); return table_jump(func_86AD_b11);  // layout: 0 bytes
    default: table_miss(0x84A4, g_cpu.A); return rts();  // layout: 0 bytes
    }
    static_cast<void>(0);  // layout: 50 bytes: stream_command_table, 25 handler addresses
l_84D9:
    lda_imm(0x20);
    if (bne()) goto l_84EA;
l_84DD:
    lda_imm(0x40);
    if (bne()) goto l_84EA;
l_84E1:
    lda_imm(0x10);
    ora_absx(track_flags);
    if (bne()) goto l_84ED;
l_84E8:
    lda_imm(0x08);
l_84EA:
    eor_absx(track_flags);
l_84ED:
    sta_absx(track_flags);
    return rts();
l_84F1:
    lda_zp(sound_param);
    sta_zp(tempo_whole);
    if (!jsr(0x84F5, func_8592_b11)) return;
    sta_zp(tempo_fraction);
    lda_imm(0);
    sta_zp(tempo_accum);
    return rts();
l_84FF:
    lda_zp(sound_param);
    sta_absx(track_gate_frac);
    return rts();
l_8505:
    lda_absx(track_flags);
    and_imm(0xF8);
    ora_zp(sound_param);
    sta_absx(track_flags);
    return rts();
l_8510:
    lda_zp(sound_param);
    sta_zp(music_transpose);
    return rts();
l_8515:
    lda_zp(sound_param);
    sta_absx(track_transpose);
    return rts();
l_851B:
    dex();
    dex();
    dex();
    dex();
l_851F:
    dex();
    dex();
    dex();
    dex();
l_8523:
    dex();
    dex();
l_8525:
    dex();
    dex();
l_8527:
    // Y := the counter's index, X the voice again.
    txa();
    tay();
    and_imm(0x03);
    ora_imm(0x28);
    tax();
l_852E:
    lda_zp(sound_temp);
    cmp_imm(0x12);
    if (bcc()) goto l_8546;
l_8534:
    // Loop exit: on the last pass (counter 1) the counter ends, the flags are set from p and
    // the stream jumps; otherwise the address is skipped.
    lda_absy(kLoopCounters);
    cmp_imm(1);
    if (bne()) goto l_8566;
    lda_imm(0);
    sta_absy(kLoopCounters);
    if (!jsr(0x8540, func_8575_b11)) return;
    jmp_label();
    goto l_8555;
l_8546:
    // Repeat loop: a counter at 0 starts at p; the stream jumps back until it is 0 again.
    lda_absy(kLoopCounters);
    sec();
    sbc_imm(1);
    if (bcs()) goto l_8550;
    lda_zp(sound_param);
l_8550:
    sta_absy(kLoopCounters);
    if (beq()) goto l_8566;
l_8555:
    if (!jsr(0x8555, func_8592_b11)) return;
    sta_zp(sound_param);
l_855A:
    if (!jsr(0x855A, func_8592_b11)) return;
    sta_absx(kStreamLo);
    lda_zp(sound_param);
    sta_absx(kStreamHi);
    return rts();
l_8566:
    lda_absx(kStreamLo);
    clc();
    adc_imm(2);
    sta_absx(kStreamLo);
    if (bcc()) goto l_8574;
    inc_absx(kStreamHi);
l_8574:
    return rts();
l_8575:
    lda_absx(track_flags);
    and_imm(0x97);
    ora_zp(sound_param);
    sta_absx(track_flags);
    return rts();
l_8580:
    pla();
    pla();
    lda_imm(0);
    sta_absx(kStreamLo);
    sta_absx(kStreamHi);
    bit_zp(effect_channels);
    if (bmi()) goto l_8591;
    if (!jsr(0x858E, func_80D8_b11)) return;
l_8591:
    return rts();
l_8592:
    ldy_absx(kStreamLo);
    lda_absx(kStreamHi);
    inc_absx(kStreamLo);
    if (bne()) goto l_85A0;
    inc_absx(kStreamHi);
l_85A0:
    return jmp(func_803A_b11);
}

// $865A: stream command $07 (effect field 2): voice_reg0 := p with the bits $30 and the duty
// kept ($8662); the effect triangle (X = 1) takes a non-zero p as it is.
// $866F: command $08 (field 0): instrument p + 1, unless it is the voice's already: stored,
// the instrument-changed flag set, and on into $8684 for instrument_ptr (Y = the number).
SEGMENT(voice_setting_segment, 0x865A) {
    switch (at) {
    case 0x865A: goto l_865A;
    case 0x8662: goto l_8662;
    case 0x866E: goto l_866E;
    case 0x866F: goto l_866F;
    default: return segment_miss(at);
    }
l_865A:
    cpx_imm(1);
    if (bne()) goto l_8662;
    lda_zp(sound_param);
    if (bne()) goto l_866B;
l_8662:
    lda_absx(voice_reg0);
    and_imm(0xC0);
    ora_zp(sound_param);
    ora_imm(0x30);
l_866B:
    sta_absx(voice_reg0);
l_866E:
    return rts();
l_866F:
    lda_zp(sound_param);
    tay();
    iny();
    tya();
    cmp_absx(voice_instrument);
    if (beq_back()) goto l_866E;
    sta_absx(voice_instrument);
    lda_absx(voice_env_flags);
    ora_imm(0x08);
    sta_absx(voice_env_flags);
    return instrument_pointer_segment(0x8684);  // layout: 0 bytes (the code runs on into $8684)
}

// $86A1: command $0C (field 4): voice_fine_pitch := p. $86A7: command $0D (field 3):
// voice_slide := p. $86AD: command $18 (field 1): voice_reg0 := duty and length bits from
// p, $30, the volume kept.
SEGMENT(voice_pitch_setting_segment, 0x86A1) {
    switch (at) {
    case 0x86A1: goto l_86A1;
    case 0x86A7: goto l_86A7;
    case 0x86AD: goto l_86AD;
    default: return segment_miss(at);
    }
l_86A1:
    lda_zp(sound_param);
    sta_absx(voice_fine_pitch);
    return rts();
l_86A7:
    lda_zp(sound_param);
    sta_absx(voice_slide);
    return rts();
l_86AD:
    lda_absx(voice_reg0);
    and_imm(0x0F);
    ora_zp(sound_param);
    ora_imm(0x30);
    sta_absx(voice_reg0);
    return rts();
}

ENTRY(func_83AF_b11, func_82DE_b11_body, 23);
ENTRY(func_83BC_b11, func_82DE_b11_body, 24);
ENTRY(func_83BF_b11, func_82DE_b11_body, 25);
ENTRY(func_83CC_b11, func_82DE_b11_body, 26);
ENTRY(func_83CD_b11, func_82DE_b11_body, 27);
ENTRY(func_83DA_b11, func_82DE_b11_body, 28);
ENTRY(func_83ED_b11, func_82DE_b11_body, 29);
ENTRY(func_8408_b11, func_82DE_b11_body, 30);
ENTRY(func_8409_b11, func_82DE_b11_body, 31);
ENTRY(func_841B_b11, func_82DE_b11_body, 32);
ENTRY(func_8431_b11, func_82DE_b11_body, 33);
ENTRY(func_8447_b11, func_82DE_b11_body, 34);
ENTRY(func_8452_b11, func_82DE_b11_body, 35);
ENTRY(func_8466_b11, func_82DE_b11_body, 36);
ENTRY(func_848C_b11, func_82DE_b11_body, 37);
ENTRY(func_84A4_b11, func_82DE_b11_body, 38);
ENTRY(func_8525_b11, func_82DE_b11_body, 41);
ENTRY(func_852E_b11, func_82DE_b11_body, 42);
ENTRY(func_8534_b11, func_82DE_b11_body, 43);
ENTRY(func_8546_b11, func_82DE_b11_body, 44);
ENTRY(func_8550_b11, func_82DE_b11_body, 45);
ENTRY(func_8555_b11, func_82DE_b11_body, 46);
ENTRY(func_8566_b11, func_82DE_b11_body, 47);
ENTRY(func_8662_b11, func_82DE_b11_body, 59);
ENTRY(func_8393_b11, func_82DE_b11_body, 165);
ENTRY(func_847E_b11, func_82DE_b11_body, 166);
ENTRY(func_8491_b11, func_82DE_b11_body, 167);
ENTRY(func_8497_b11, func_82DE_b11_body, 168);
ENTRY(func_84D9_b11, func_82DE_b11_body, 169);
ENTRY(func_84DD_b11, func_82DE_b11_body, 170);
ENTRY(func_84E1_b11, func_82DE_b11_body, 171);
ENTRY(func_84E8_b11, func_82DE_b11_body, 172);
ENTRY(func_84F1_b11, func_82DE_b11_body, 173);
ENTRY(func_84FF_b11, func_82DE_b11_body, 174);
ENTRY(func_8505_b11, func_82DE_b11_body, 175);
ENTRY(func_8510_b11, func_82DE_b11_body, 176);
ENTRY(func_8515_b11, func_82DE_b11_body, 177);
ENTRY(func_851B_b11, func_82DE_b11_body, 178);
ENTRY(func_851F_b11, func_82DE_b11_body, 179);
ENTRY(func_8523_b11, func_82DE_b11_body, 180);
ENTRY(func_8527_b11, func_82DE_b11_body, 181);
ENTRY(func_855A_b11, func_82DE_b11_body, 182);
ENTRY(func_8575_b11, func_82DE_b11_body, 183);
ENTRY(func_8580_b11, func_82DE_b11_body, 184);
ENTRY(func_8592_b11, func_82DE_b11_body, 185);
ENTRY(func_865A_b11, func_82DE_b11_body, 186);
ENTRY(func_866F_b11, func_82DE_b11_body, 187);
ENTRY(func_86A1_b11, func_82DE_b11_body, 188);
ENTRY(func_86A7_b11, func_82DE_b11_body, 189);
ENTRY(func_86AD_b11, func_82DE_b11_body, 190);
