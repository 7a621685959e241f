// Note start and pitch selection (8 KB bank 22 at $8000, $85A3-$8659 and $8684-$86A0, two
// segments of func_82DE_b11_body): release, note-on, the pitch of a note with the set-up of
// a slide between two notes, a pitch stored directly, the vibrato restart rule and the
// instrument pointer.
#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kPitchTableLo = 0x8959;      // pitch_table: entry e at + 2e, low byte first
constexpr uint16_t kPitchTableHi = 0x895A;
constexpr uint16_t kInstrumentBaseHi = 0x8A41;  // sound_table_header: instrument table, big-endian
constexpr uint16_t kInstrumentBaseLo = 0x8A42;
constexpr uint8_t kInstrumentVibrato = 4;       // InstrumentRecord byte 4: bit 7 restarts the vibrato
constexpr uint8_t kMusicTriangle = 0x29;
constexpr uint8_t kEffectTriangle = 0x01;
constexpr uint8_t kFirstMusicVoice = 0x28;
}  // namespace

// $85A3: release voice X: envelope phase := 3; the level is left where it is.
// $85AE: note-on of voice X: phase 0 (attack) from level 0; the triangles start in the
// sustain phase with level 1 (music) or 1 + the high byte of effect_step_timer x voice_reg0
// (effect), the length the effect step counts down. Y kept (by way of sound_param); A,
// sound_param, sound_temp, $C1-$C2 clobbered.
// $85DE: pitch of note A for voice X (indices from $60 on, also wrapped ones, play $5F):
// effect voices load the note's table value; music voices reload it for a new or untied
// note, keep the pitch of a tied repetition, and with a slide speed set up a slide from the
// previous note's value towards the new one; then the vibrato restart rule.
// $8636: voice X's pitch := A:sound_param (high, low), then the vibrato restart rule.
// $8644: vibrato restart when the instrument changed: phase 0, quadrant and flag cleared.
SEGMENT(note_start_segment, 0x85A3) {
    switch (at) {
    case 0x85A3: goto l_85A3;
    case 0x85AE: goto l_85AE;
    case 0x85B2: goto l_85B2;
    case 0x85DE: goto l_85DE;
    case 0x85E4: goto l_85E4;
    case 0x85FA: goto l_85FA;
    case 0x85FC: goto l_85FC;
    case 0x8603: goto l_8603;
    case 0x8607: goto l_8607;
    case 0x8609: goto l_8609;
    case 0x861B: goto l_861B;
    case 0x861D: goto l_861D;
    case 0x8627: goto l_8627;
    case 0x862A: goto l_862A;
    case 0x8636: goto l_8636;
    case 0x8644: goto l_8644;
    case 0x864C: goto l_864C;
    default: return segment_miss(at);
    }
l_85A3:
    lda_absx(voice_env_flags);
    and_imm(0xF8);
    ora_imm(0x03);
    sta_absx(voice_env_flags);
    return rts();
l_85AE:
    sty_zp(sound_param);
    ldy_imm(0);
l_85B2:
    lda_absx(voice_env_flags);
    and_imm(0xF8);
    sta_absx(voice_env_flags);
    cpx_imm(kMusicTriangle);
    if (beq()) goto l_85D0;
    cpx_imm(kEffectTriangle);
    if (bne()) goto l_85D7;
    lda_zp(effect_step_timer);
    sta_zp(sound_data_ptr);
    lda_absx(voice_reg0);
    sta_zp(sound_temp);
    if (!jsr(0x85CB, func_8006_b11)) return;
    ldy_zp(sound_data_ptr);
l_85D0:
    // Triangles: one more than the count, and the phase raised by 2 (sustain).
    iny();
    inc_absx(voice_env_flags);
    inc_absx(voice_env_flags);
l_85D7:
    tya();
    sta_absx(voice_level);
    ldy_zp(sound_param);
    return rts();
l_85DE:
    cmp_imm(0x60);
    if (bcc()) goto l_85E4;
    lda_imm(0x5F);
l_85E4:
    clc();
    adc_imm(1);
    sta_zp(sound_param);
    cpx_imm(kFirstMusicVoice);
    if (bcc()) goto l_862A;
    ldy_absx(voice_note);
    if (beq()) goto l_861D;
    cpy_zp(sound_param);
    if (bne()) goto l_85FE;
    // The same note again: tied, the pitch stays (only the instrument rule); untied, reload.
    lda_absx(track_flags);
    asl_a();
l_85FA:
    if (bcs()) goto l_8644;
l_85FC:
    if (bcc()) goto l_861D;
l_85FE:
    // Another note: with a slide speed, slide from the previous note (bit 7: upwards).
    lda_absx(voice_slide);
    if (beq()) goto l_861D;
l_8603:
    and_imm(0x7F);
    if (bcs()) goto l_8609;
l_8607:
    ora_imm(0x80);
l_8609:
    sta_absx(voice_slide);
    lda_absx(voice_env_flags);
    ora_imm(0x20);
    sta_absx(voice_env_flags);
    lda_zp(sound_param);
    sta_absx(voice_note);
    sty_zp(sound_param);
l_861B:
    if (bne()) goto l_862A;
l_861D:
    // A plain note: no slide, the new note is the pitch.
    lda_absx(voice_env_flags);
    and_imm(0xDF);
    sta_absx(voice_env_flags);
    lda_zp(sound_param);
l_8627:
    sta_absx(voice_note);
l_862A:
    // Load pitch_table entry sound_param: the low byte by way of sound_param.
    lda_zp(sound_param);
    asl_a();
    tay();
    lda_absy(kPitchTableLo);
    sta_zp(sound_param);
    lda_absy(kPitchTableHi);
l_8636:
    sta_absx(voice_pitch_hi);
    lda_zp(sound_param);
    sta_absx(voice_pitch_lo);
    ldy_imm(kInstrumentVibrato);
    lda_indy(instrument_ptr);
    if (bmi()) goto l_864C;
l_8644:
    lda_absx(voice_env_flags);
    and_imm(0x08);
    if (bne()) goto l_864C;
    return rts();
l_864C:
    lda_imm(0);
    sta_absx(voice_vib_phase);
    lda_absx(voice_env_flags);
    and_imm(0x37);
    sta_absx(voice_env_flags);
    return rts();
}
ENTRY(func_85A3_b11, func_82DE_b11_body, 230);
ENTRY(func_85AE_b11, func_82DE_b11_body, 231);
ENTRY(func_85B2_b11, func_82DE_b11_body, 7);
ENTRY(func_85DE_b11, func_82DE_b11_body, 232);
ENTRY(func_85E4_b11, func_82DE_b11_body, 8);
ENTRY(func_85FA_b11, func_82DE_b11_body, 9);
ENTRY(func_85FC_b11, func_82DE_b11_body, 50);
ENTRY(func_8603_b11, func_82DE_b11_body, 51);
ENTRY(func_8607_b11, func_82DE_b11_body, 52);
ENTRY(func_8609_b11, func_82DE_b11_body, 53);
ENTRY(func_861B_b11, func_82DE_b11_body, 54);
ENTRY(func_861D_b11, func_82DE_b11_body, 55);
ENTRY(func_8627_b11, func_82DE_b11_body, 56);
ENTRY(func_862A_b11, func_82DE_b11_body, 57);
ENTRY(func_8636_b11, func_82DE_b11_body, 233);
ENTRY(func_8644_b11, func_82DE_b11_body, 234);
ENTRY(func_864C_b11, func_82DE_b11_body, 58);

// $8684: instrument_ptr := the instrument table base + 8 x (Y - 1) (instrument Y, 1-based),
// a 16-bit sum. Y = 0 on return; A clobbered. The $08 stream command runs on into it.
SEGMENT(instrument_pointer_segment, 0x8684) {
    switch (at) {
    case 0x8684: goto l_8684;
    default: return segment_miss(at);
    }
l_8684:
    dey();
    tya();
    ldy_imm(0);
    sty_zp(instrument_ptr + 1);
    asl_a();
    rol_zp(instrument_ptr + 1);
    asl_a();
    rol_zp(instrument_ptr + 1);
    asl_a();
    rol_zp(instrument_ptr + 1);
    clc();
    adc_abs(kInstrumentBaseLo);
    sta_zp(instrument_ptr);
    lda_zp(instrument_ptr + 1);
    adc_abs(kInstrumentBaseHi);
    sta_zp(instrument_ptr + 1);
    return rts();
}
ENTRY(func_8684_b11, func_82DE_b11_body, 235);
