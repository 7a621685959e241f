// Sound driver per-frame update and effect sequencer (8 KB bank 22 at $8000, $806C-$80D7,
// $8252-$82DD, and $82DE-$8385 as a segment of func_82DE_b11_body): the update with its
// tempo, channel loop and fade step, the reader of an effect's steps with their loop, gate,
// transpose, length and channel mask, and the effect voice step that reads a step's channel
// entries and keeps each effect note going until its release.
#include <cstdio>

#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
// Step headers one update may read before the effect is left alone for the frame: sound
// data reaches a step after a few jumps, so only a circle of jumps (or a repeating effect
// with no step before its end) comes near this.
constexpr int kMaxStepHeaders = 256;

// Counts one step header of this update; true once the effect has read too many. Logged
// when the effect's read position differs from the one logged last.
bool effect_runaway(int& headers) {
    static uint16_t last_logged = 0;
    if (++headers <= kMaxStepHeaders) return false;
    uint16_t at = static_cast<uint16_t>(nes_read(effect_ptr) | nes_read(effect_ptr + 1) << 8);
    if (at != last_logged) {
        std::fprintf(stderr, "[Sound] effect at $%04X jumps without reaching a step; left for this frame\n", at);
        last_logged = at;
    }
    return true;
}
}  // namespace

// $806C: the per-frame update. Nothing while a request runs (sound_flags bit 0). Effect
// steps when an effect plays; tempo_ticks := tempo_whole + the carry of tempo_accum +
// tempo_fraction; then for ch = 3..0 the effect voice step when the effect holds ch
// (effect_channels bit 7 set meanwhile) and, unless the music is paused, the music voice
// update; effect_channels restored, bit 0 of sound_flags cleared; last the fade step on
// the 12-bit accumulator sound_fade_level:sound_flags bits 4-7, which ends at $FF.
// $80D5 stores the fade level, $80D7 is the RTS. A, X, Y clobbered.
BODY(func_806C_b11_body) {
    switch (entry) {
    case 1: goto l_807A;
    case 2: goto l_8099;
    case 3: goto l_809D;
    case 4: goto l_80A6;
    case 5: goto l_80BC;
    case 6: goto l_80CB;
    case 7: goto l_80D5;
    case 8: goto l_80D7;
    default: break;
    }
    lda_zp(sound_flags);
    lsr_a();
    if (bcs()) goto l_80D7;
    lda_zp(effect_ptr);
    ora_zp(effect_ptr + 1);
    if (beq()) goto l_807A;
    if (!jsr(0x8077, func_8252_b11)) return;
l_807A:
    lda_zp(tempo_accum);
    clc();
    adc_zp(tempo_fraction);
    sta_zp(tempo_accum);
    lda_zp(tempo_whole);
    adc_imm(0);
    sta_zp(tempo_ticks);
    lda_zp(effect_channels);
    pha();
    ldx_imm(3);
l_808C:
    lsr_zp(effect_channels);
    if (bcc()) goto l_8099;
    lda_zp(effect_channels);
    ora_imm(0x80);
    sta_zp(effect_channels);
    if (!jsr(0x8096, func_82DE_b11)) return;
l_8099:
    lda_imm(0x02);
    bit_zp(sound_flags);
l_809D:
    if (bne()) goto l_80A6;
    txa();
    pha();
    if (!jsr(0x80A1, func_8393_b11)) return;
    pla();
    tax();
l_80A6:
    dex();
    if (bpl_back()) goto l_808C;
    pla();
    sta_zp(effect_channels);
    lda_zp(sound_flags);
    and_imm(0xFE);
    sta_zp(sound_flags);
    lda_zp(sound_fade_speed);
    and_imm(0x7F);
    if (beq()) goto l_80D7;
    // The speed as a 12-bit step: its low nibble to bits 4-7 of A, the rest in $C1.
    sta_zp(sound_data_ptr);
    ldy_imm(4);
l_80BC:
    asl_a();
    lsr_zp(sound_data_ptr);
    dey();
    if (bne_back()) goto l_80BC;
    clc();
    adc_zp(sound_flags);
    sta_zp(sound_flags);
    lda_zp(sound_data_ptr);
    adc_zp(sound_fade_level);
l_80CB:
    if (bcc()) goto l_80D5;
    // Past $FFF: the fade ends at full level; its direction bit stays.
    lda_zp(sound_fade_speed);
    and_imm(0x80);
    sta_zp(sound_fade_speed);
    lda_imm(0xFF);
l_80D5:
    sta_zp(sound_fade_level);
l_80D7:
    return rts();
}
ENTRY(func_806C_b11, func_806C_b11_body, 0);
ENTRY(func_807A_b11, func_806C_b11_body, 1);
ENTRY(func_8099_b11, func_806C_b11_body, 2);
ENTRY(func_809D_b11, func_806C_b11_body, 3);
ENTRY(func_80A6_b11, func_806C_b11_body, 4);
ENTRY(func_80BC_b11, func_806C_b11_body, 5);
ENTRY(func_80CB_b11, func_806C_b11_body, 6);
ENTRY(func_80D5_b11, func_806C_b11_body, 7);
ENTRY(func_80D7_b11, func_806C_b11_body, 8);

// $8252: one tick of the playing effect. While effect_step_timer runs, it and the gate
// timer count down. Otherwise steps are read ($825B) until one that is not a taken jump:
// an end marker restarts the remembered repeating effect ($8118) and reads on, or stops
// effects ($8270: JMP $81C8); the loop field ($8273) jumps ($8289) or, after n jumps,
// skips its target ($8296); then gate ($82A6), transpose ($82AF), length ($82B8: the gate
// timer is 1 + the high byte of length x gate), sound_flags + 1, and the channel mask,
// which hands the channels that change hands back to the music ($81D4) and is stored at
// $82DA. An effect whose jumps never reach a step is left alone for the frame.
BODY(func_8252_b11_body) {
    int headers = 0;
    switch (entry) {
    case 1: goto l_8273;
    case 2: goto l_8289;
    case 3: goto l_8296;
    case 4: goto l_82A6;
    case 5: goto l_82AF;
    case 6: goto l_82B8;
    case 7: goto l_8270;
    case 8: goto l_82DA;
    default: break;
    }
    lda_zp(effect_step_timer);
    if (beq()) goto l_825B;
    dec_zp(effect_step_timer);
    dec_zp(effect_gate_timer);
    return rts();
l_825B:
    if (effect_runaway(headers)) return rts();  // layout: 0 bytes (the frame's bound)
    if (!jsr(0x825B, func_8386_b11)) return;
    sta_zp(sound_temp);
    if (bpl()) goto l_8273;
    // End of the effect: the remembered repeating effect starts again (its start leaves N
    // set), or effects stop.
    lda_imm(0);
    sta_zp(effect_priority);
    lda_zp(effect_resume);
    lsr_a();
    if (bcc()) goto l_8270;
    if (!jsr(0x826B, func_8118_b11)) return;
    if (bmi_back()) goto l_825B;
l_8270:
    return jmp(func_81C8_b11);
l_8273:
    lsr_zp(sound_temp);
    if (bcc()) goto l_82A6;
    if (!jsr(0x8277, func_8386_b11)) return;
    asl_a();
    if (beq()) goto l_8289;
    // Bits 0-6 of the count against the loop counter, both shifted left once.
    sta_zp(sound_param);
    lda_zp(effect_loop);
    asl_a();
    cmp_zp(sound_param);
    if (beq()) goto l_8296;
    inc_abs(effect_loop);  // zero page through an absolute operand, as the layout counts it
l_8289:
    // Jump: the target's high and low byte; the reader leaves the carry clear.
    if (!jsr(0x8289, func_8386_b11)) return;
    tax();
    if (!jsr(0x828D, func_8386_b11)) return;
    sta_zp(effect_ptr);
    stx_zp(effect_ptr + 1);
    if (bcc_back()) goto l_825B;
l_8296:
    // The loop is done (carry set by the compare): the counter to 0, the target skipped.
    lda_zp(effect_loop);
    and_imm(0x80);
    sta_zp(effect_loop);
    lda_zp(effect_ptr);
    adc_imm(1);
    sta_zp(effect_ptr);
    if (bcc()) goto l_82A6;
    inc_zp(effect_ptr + 1);
l_82A6:
    lsr_zp(sound_temp);
    if (bcc()) goto l_82AF;
    if (!jsr(0x82AA, func_8386_b11)) return;
    sta_zp(effect_gate);
l_82AF:
    lsr_zp(sound_temp);
    if (bcc()) goto l_82B8;
    if (!jsr(0x82B3, func_8386_b11)) return;
    sta_zp(effect_transpose);
l_82B8:
    if (!jsr(0x82B8, func_8386_b11)) return;
    sta_zp(effect_step_timer);
    sta_zp(sound_data_ptr);
    lda_zp(effect_gate);
    sta_zp(sound_temp);
    if (!jsr(0x82C3, func_8006_b11)) return;
    inc_zp(sound_data_ptr);
    lda_zp(sound_data_ptr);
    sta_zp(effect_gate_timer);
    inc_zp(sound_flags);
    // The channel mask: the channels that change hands go back to the music (none when
    // the mask is the same), then the mask is the step's.
    if (!jsr(0x82CE, func_8386_b11)) return;
    pha();
    eor_zp(effect_channels);
    sta_zp(effect_channels);
    if (!jsr(0x82D6, func_81D4_b11)) return;
    pla();
l_82DA:
    sta_zp(effect_channels);
    return rts();
}
ENTRY(func_8252_b11, func_8252_b11_body, 0);
ENTRY(func_8273_b11, func_8252_b11_body, 1);
ENTRY(func_8289_b11, func_8252_b11_body, 2);
ENTRY(func_8296_b11, func_8252_b11_body, 3);
ENTRY(func_82A6_b11, func_8252_b11_body, 4);
ENTRY(func_82AF_b11, func_8252_b11_body, 5);
ENTRY(func_82B8_b11, func_8252_b11_body, 6);
ENTRY(func_8270_b11, func_8252_b11_body, 7);
ENTRY(func_82DA_b11, func_8252_b11_body, 8);

// $82DE: effect voice step of channel X (0-3): instrument_ptr for its instrument; in an
// update that read a step ($830A) the channel's entry: field mask, the fields through the
// handlers of $8326, the note byte ($8333); otherwise the envelope and output, and the
// release when the step's gate timer (the triangle: its own level count) reaches 0 while
// the step timer still runs ($82FB triangle, $8300 release unless the envelope is off;
// $82FA the RTS). X kept.
// $8326: field handler sound_temp through effect_field_table behind the JSR (fields 5-7
// are misses). $8333: the note byte: 0 a rest (level 0, envelope off, channel silenced);
// otherwise the slide flag and voice_note := $54 with a slide of bit 7, else $0A; a tie
// ($80-$FF) runs only the triangle's note-on, then the vibrato restart rule ($8368); a
// note ($836B) the note-on, apu_hi_cache := $FF and the pitch: the noise period index
// (b - 1) XOR $0F ($837F), a tone's note b - 1 + effect_transpose.
SEGMENT(effect_voice_segment, 0x82DE) {
    switch (at) {
    case 0x82DE: goto l_82DE;
    case 0x82E6: goto l_82E6;
    case 0x82FA: goto l_82FA;
    case 0x82FB: goto l_82FB;
    case 0x8300: goto l_8300;
    case 0x830A: goto l_830A;
    case 0x8320: goto l_8320;
    case 0x8326: goto l_8326;
    case 0x8333: goto l_8333;
    case 0x8349: goto l_8349;
    case 0x835B: goto l_835B;
    case 0x8368: goto l_8368;
    case 0x836B: goto l_836B;
    case 0x837F: goto l_837F;
    default: return segment_miss(at);
    }
l_82DE:
    ldy_absx(voice_instrument);
    if (beq()) goto l_82E6;
    if (!jsr(0x82E3, func_8684_b11)) return;
l_82E6:
    lda_zp(sound_flags);
    lsr_a();
    if (bcs()) goto l_830A;
    if (!jsr(0x82EB, func_86BA_b11)) return;
    lda_zp(effect_step_timer);
    if (beq()) goto l_82FA;
    cpx_imm(1);
    if (beq()) goto l_82FB;
    lda_zp(effect_gate_timer);
    if (beq()) goto l_8300;
l_82FA:
    return rts();
l_82FB:
    dec_absx(voice_level);
    if (bne_back()) goto l_82FA;
l_8300:
    lda_absx(voice_env_flags);
    and_imm(0x04);
    if (bne_back()) goto l_82FA;
    return jmp(func_85A3_b11);
l_830A:
    lda_imm(0);
    sta_zp(sound_temp);
    if (!jsr(0x830E, func_8386_b11)) return;
l_8311:
    lsr_a();
    pha();
    if (bcc()) goto l_831F;
    if (!jsr(0x8315, func_8386_b11)) return;
    sta_zp(sound_param);
    lda_zp(sound_temp);
    if (!jsr(0x831C, func_8326_b11)) return;
l_831F:
    pla();
l_8320:
    if (beq()) goto l_8333;
    inc_zp(sound_temp);
    if (bne_back()) goto l_8311;
l_8326:
    jsr_table(0x8326);
    switch (g_cpu.A) {
    case 0: sound_table_choice(0, 0x866F); return table_jump(func_866F_b11);  // layout: 0 bytes
    case 1: sound_table_choice(1, 0x86AD); return table_jump(func_86AD_b11);  // layout: 0 bytes
    case 2: sound_table_choice(2, 0x865A); return table_jump(func_865A_b11);  // layout: 0 bytes
    case 3: sound_table_choice(3, 0x86A7); return table_jump(func_86A7_b11);  // layout: 0 bytes
    case 4: sound_table_choice(4, 0x86A1); return table_jump(func_86A1_b11);  // layout: 0 bytes
    default: table_miss(0x8326, g_cpu.A); return rts();  // layout: 0 bytes
    }
    static_cast<void>(0);  // layout: 10 bytes: effect_field_table, five handler addresses
l_8333:
    if (!jsr(0x8333, func_8386_b11)) return;
    tay();
    if (bne()) goto l_8349;
    // A rest: level 0, envelope off, channel silent.
    sta_absx(voice_level);
    lda_absx(voice_env_flags);
    and_imm(0xF8);
    ora_imm(0x04);
    sta_absx(voice_env_flags);
    return jmp(func_80D8_b11);
l_8349:
    lda_absx(voice_env_flags);
    ora_imm(0x20);
    sta_absx(voice_env_flags);
    lda_absx(voice_slide);
    asl_a();
    lda_imm(0x0A);
    if (bcc()) goto l_835B;
    lda_imm(0x54);
l_835B:
    sta_absx(voice_note);
    tya();
    if (bpl()) goto l_836B;
    // A tie: only the triangle restarts its note (its level is its length).
    cpx_imm(1);
    if (bne()) goto l_8368;
    if (!jsr(0x8365, func_85AE_b11)) return;
l_8368:
    return jmp(func_8644_b11);
l_836B:
    if (!jsr(0x836B, func_85AE_b11)) return;
    lda_imm(0xFF);
    sta_absx(apu_hi_cache);
    dey();
    tya();
    cpx_imm(0);
    if (beq()) goto l_837F;
    clc();
    adc_zp(effect_transpose);
    return jmp(func_85DE_b11);
l_837F:
    eor_imm(0x0F);
    stx_zp(sound_param);
    return jmp(func_8636_b11);
}
ENTRY(func_82DE_b11, func_82DE_b11_body, 0);
ENTRY(func_82E6_b11, func_82DE_b11_body, 1);
ENTRY(func_82FB_b11, func_82DE_b11_body, 2);
ENTRY(func_8300_b11, func_82DE_b11_body, 3);
ENTRY(func_830A_b11, func_82DE_b11_body, 4);
ENTRY(func_8320_b11, func_82DE_b11_body, 5);
ENTRY(func_8349_b11, func_82DE_b11_body, 6);
ENTRY(func_835B_b11, func_82DE_b11_body, 10);
ENTRY(func_836B_b11, func_82DE_b11_body, 11);
ENTRY(func_82FA_b11, func_82DE_b11_body, 160);
ENTRY(func_8326_b11, func_82DE_b11_body, 161);
ENTRY(func_8333_b11, func_82DE_b11_body, 162);
ENTRY(func_8368_b11, func_82DE_b11_body, 163);
ENTRY(func_837F_b11, func_82DE_b11_body, 164);
