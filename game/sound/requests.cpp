// Sound driver entry points and requests (8 KB bank 22 at $8000, $8000-$8005 and
// $80FE-$8251): the entry table, the request entry, id reduction, music start, effect start
// under the priority rule, the eight driver commands ($F0-$FF), and the channel loops that
// stop the music and hand channels between the effect and the music.
#include "game/hw.h"
#include "game/ram.h"
#include "game/sound/internal.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kSoundCount = 0x8A40;        // sound_table_header: number of sound ids
constexpr uint16_t kSoundPtrHi = 0x8A43;        // pointer of sound i: high byte at + 2i
constexpr uint16_t kSoundPtrLo = 0x8A44;        //                     low byte at + 2i
constexpr uint16_t kEffectVoices = 0x0700;      // $0700-$0727
constexpr uint16_t kMusicVoices = 0x0728;       // $0728-$077B
constexpr uint16_t kPulse1Sweep = 0x4001;
constexpr uint16_t kPulse2Sweep = 0x4005;
}  // namespace

void func_816F_b11();
void func_819F_b11();
void func_81C5_b11();
void func_81E4_b11();
void func_8234_b11();
void func_821E_b11();
void func_8226_b11();
void func_822D_b11();
void func_824A_b11();

// $8000: JMP $806C, the per-frame update.
ROUTINE(func_8000_b11) {
    return jmp(func_806C_b11);
}

// $8003: JMP $80FE, the request entry (A = sound id, Y = a command's parameter).
ROUTINE(func_8003_b11) {
    return jmp(func_80FE_b11);
}

// $80FE: request A: sound_flags bit 0 is set around the start routine, so that an update
// cannot run inside it.
ROUTINE(func_80FE_b11) {
    inc_zp(sound_flags);
    if (!jsr(0x8100, func_8106_b11)) return;
    dec_zp(sound_flags);
    return rts();
}

// $8106: start sound A: ids $F0-$FF are driver commands ($81AE); others are reduced modulo
// the sound count, then ($8118, A = a reduced id) their record starts music ($816F, a
// subroutine that the start follows with the channel preparation) or an effect. A count of
// 0 is taken as no sound at all (the reduction would never end).
// $81AE: command A AND 7 with parameter Y, through the handler table behind $81B2:
// $81C5 stop all, $81C8 stop effects (then $81D4 hands their channels back), $81E4 stop
// music, $81F1 silence the channels the effect does not hold, $81E3 the shared RTS.
// $81E8 and $820A are the channel loops of stop-music and of the preparation.
BODY(func_8106_b11_body) {
    switch (entry) {
    case 1: goto l_8118;
    case 2: goto l_811A;
    case 3: goto l_816F;
    case 4: goto l_8181;
    case 5: goto l_818F;
    case 6: goto l_819F;
    case 7: goto l_81AE;
    case 8: goto l_81C5;
    case 9: goto l_81C8;
    case 10: goto l_81D4;
    case 11: goto l_81E3;
    case 12: goto l_81E4;
    case 13: goto l_81E8;
    case 14: goto l_81F1;
    case 15: goto l_820A;
    default: break;
    }
    cmp_imm(0xF0);
    if (bcc()) goto l_810D;
    jmp_label();
    goto l_81AE;
l_810D:
    if (nes_read(kSoundCount) == 0) return rts();  // layout: 0 bytes (count 0: no sound)
    cmp_abs(kSoundCount);
    if (bcc()) goto l_8118;
    sbc_abs(kSoundCount);
    jmp_label();
    goto l_810D;
l_8118:
    asl_a();
    tax();
l_811A:
    lda_absx(kSoundPtrLo);
    tay();
    ora_absx(kSoundPtrHi);
    if (beq()) goto l_816E;
    lda_absx(kSoundPtrHi);
    if (!jsr(0x8126, func_803A_b11)) return;
    if (bne()) goto l_8131;
    if (!jsr(0x812B, func_816F_b11)) return;
    return jmp(func_81F1_b11);
l_8131:
    // Effect start: byte 0 in A (priority, bit 7 repeating), Y = 0, X := 2 * id + 1.
    inx();
    sta_zp(sound_temp);
    and_imm(0x7F);
    cmp_zp(effect_priority);
    if (bcc()) goto l_816E;
    if (bne()) goto l_8146;
    bit_zp(effect_loop);
    if (bpl()) goto l_8146;
    bit_zp(sound_temp);
    if (bmi()) goto l_8146;
    sty_zp(effect_resume);
l_8146:
    sta_zp(effect_priority);
    lda_zp(sound_temp);
    and_imm(0x80);
    sta_zp(effect_loop);
    if (bpl()) goto l_8152;
    stx_zp(effect_resume);
l_8152:
    lda_zp(sound_data_ptr);
    clc();
    adc_imm(1);
    sta_zp(effect_ptr);
    lda_zp(sound_data_ptr + 1);
    adc_imm(0);
    sta_zp(effect_ptr + 1);
    tya();
    ldx_imm(0x27);
l_8162:
    // The effect voices, and below X = 4 also effect_transpose to effect_gate_timer.
    sta_absx(kEffectVoices);
    cpx_imm(4);
    if (bcs()) goto l_816B;
    sta_zpx(effect_transpose);
l_816B:
    dex();
    if (bpl_back()) goto l_8162;
l_816E:
    return rts();
l_816F:
    // Music start: tempo $01:$99, no transposition or fade, music voices cleared, then the
    // four stream pointers (pulse 1 first) from the record at sound_data_ptr. The zero-page
    // stores below are absolute ones, as the code's addresses lay them out.
    lda_imm(1);
    sta_zp(tempo_whole);
    lda_imm(0x99);
    sta_zp(tempo_fraction);
    lda_imm(0);
    ldx_imm(0x53);
l_817B:
    sta_absx(kMusicVoices);
    dex();
    if (bpl_back()) goto l_817B;
l_8181:
    sta_abs(tempo_accum);
    sta_abs(music_transpose);
    sta_abs(sound_fade_speed);
    sta_abs(sound_fade_level);
    ldx_imm(3);
l_818F:
    if (!jsr(0x818F, func_819F_b11)) return;
    sta_absx(track_ptr_hi);
    if (!jsr(0x8195, func_819F_b11)) return;
    sta_absx(track_ptr_lo);
    dex();
    if (bpl_back()) goto l_818F;
    return rts();
l_819F:
    // The next byte of the record: sound_data_ptr + 1, read.
    inc_abs(sound_data_ptr);
    if (bne()) goto l_81A7;
    inc_abs(sound_data_ptr + 1);
l_81A7:
    lda_zp(sound_data_ptr + 1);
    ldy_zp(sound_data_ptr);
    return jmp(func_803A_b11);
l_81AE:
    sty_zp(sound_param);
    and_imm(7);
    jsr_table(0x81B2);
    switch (g_cpu.A) {
    case 0: sound_table_choice(0, 0x81C5); return table_jump(func_81C5_b11);  // layout: 0 bytes
    case 1: sound_table_choice(1, 0x81C8); return table_jump(func_81C8_b11);  // layout: 0 bytes
    case 2: sound_table_choice(2, 0x81E4); return table_jump(func_81E4_b11);  // layout: 0 bytes
    case 3: sound_table_choice(3, 0x821E); return table_jump(func_821E_b11);  // layout: 0 bytes
    case 4: sound_table_choice(4, 0x8226); return table_jump(func_8226_b11);  // layout: 0 bytes
    case 5: sound_table_choice(5, 0x822D); return table_jump(func_822D_b11);  // layout: 0 bytes
    case 6: sound_table_choice(6, 0x8234); return table_jump(func_8234_b11);  // layout: 0 bytes
    case 7: sound_table_choice(7, 0x824A); return table_jump(func_824A_b11);  // layout: 0 bytes
    default: table_miss(0x81B2, g_cpu.A); return rts();  // layout: 0 bytes
    }
    static_cast<void>(0);  // layout: 16 bytes: driver_command_table, eight handler addresses
l_81C5:
    if (!jsr(0x81C5, func_81E4_b11)) return;
l_81C8:
    lda_imm(0);
    sta_zp(effect_priority);
    sta_zp(effect_ptr);
    sta_zp(effect_ptr + 1);
    sta_zp(effect_resume);
    sta_zp(effect_period_scale);
l_81D4:
    lda_zp(effect_channels);
    if (beq()) goto l_81E3;
    eor_imm(0x0F);
    sta_zp(effect_channels);
    if (!jsr(0x81DC, func_81F1_b11)) return;
    lda_imm(0);
    sta_zp(effect_channels);
l_81E3:
    return rts();
l_81E4:
    lda_imm(0);
    ldx_imm(3);
l_81E8:
    sta_absx(track_ptr_lo);
    sta_absx(track_ptr_hi);
    dex();
    if (bpl_back()) goto l_81E8;
l_81F1:
    // For ch = 3..0 whose bit of effect_channels is clear: silence it, and make its music
    // voice rewrite the timer-high register when it has a stream. Then sweeps off, $4015.
    lda_zp(effect_channels);
    pha();
    ldx_imm(3);
l_81F6:
    lsr_zp(effect_channels);
    if (bcs()) goto l_820A;
    if (!jsr(0x81FA, func_80D8_b11)) return;
    lda_absx(track_ptr_lo);
    ora_absx(track_ptr_hi);
    if (beq()) goto l_820A;
    lda_imm(0xFF);
    sta_absx(apu_hi_cache);
l_820A:
    dex();
    if (bpl_back()) goto l_81F6;
    pla();
    sta_zp(effect_channels);
    lda_imm(0x08);
    sta_abs(kPulse1Sweep);
    sta_abs(kPulse2Sweep);
    lda_imm(0x0F);
    sta_abs(APU_STATUS);
    return rts();
}
ENTRY(func_8106_b11, func_8106_b11_body, 0);
ENTRY(func_8118_b11, func_8106_b11_body, 1);
ENTRY(func_811A_b11, func_8106_b11_body, 2);
ENTRY(func_816F_b11, func_8106_b11_body, 3);
ENTRY(func_8181_b11, func_8106_b11_body, 4);
ENTRY(func_818F_b11, func_8106_b11_body, 5);
ENTRY(func_819F_b11, func_8106_b11_body, 6);
ENTRY(func_81AE_b11, func_8106_b11_body, 7);
ENTRY(func_81C5_b11, func_8106_b11_body, 8);
ENTRY(func_81C8_b11, func_8106_b11_body, 9);
ENTRY(func_81D4_b11, func_8106_b11_body, 10);
ENTRY(func_81E3_b11, func_8106_b11_body, 11);
ENTRY(func_81E4_b11, func_8106_b11_body, 12);
ENTRY(func_81E8_b11, func_8106_b11_body, 13);
ENTRY(func_81F1_b11, func_8106_b11_body, 14);
ENTRY(func_820A_b11, func_8106_b11_body, 15);

// $821E: command $F3, pause the music: sound_flags bit 1 := 1, then the channel preparation
// (the branch is always taken).
ROUTINE(func_821E_b11) {
    lda_imm(0x02);
    ora_zp(sound_flags);
    sta_zp(sound_flags);
    if (bne_back()) return tail(func_81F1_b11);
    return fall_into(0x8226);
}

// $8226: command $F4, resume the music: sound_flags bit 1 := 0.
ROUTINE(func_8226_b11) {
    lda_zp(sound_flags);
    and_imm(0xFD);
    sta_zp(sound_flags);
    return rts();
}

// $822D: command $F5, fade in: a parameter with bits 0-6 set gets bit 7, else it becomes 0;
// then as $F6. $8234: command $F6, start a fade at speed sound_param (bit 7: in): fade
// fraction cleared; speed 0 sets the level to 0, and so does a new fade after one that ran
// to its end ($FF); otherwise the level goes on. $8247 stores the level, $8249 returns.
BODY(func_822D_b11_body) {
    switch (entry) {
    case 1: goto l_8234;
    case 2: goto l_8247;
    case 3: goto l_8249;
    default: break;
    }
    asl_zp(sound_param);
    if (beq()) goto l_8234;
    sec();
    ror_zp(sound_param);
l_8234:
    lda_zp(sound_flags);
    and_imm(0x0F);
    sta_zp(sound_flags);
    lda_zp(sound_param);
    sta_zp(sound_fade_speed);
    if (beq()) goto l_8247;
    ldy_zp(sound_fade_level);
    iny();
    if (bne()) goto l_8249;
    lda_imm(0);
l_8247:
    sta_zp(sound_fade_level);
l_8249:
    return rts();
}
ENTRY(func_822D_b11, func_822D_b11_body, 0);
ENTRY(func_8234_b11, func_822D_b11_body, 1);
ENTRY(func_8247_b11, func_822D_b11_body, 2);
ENTRY(func_8249_b11, func_822D_b11_body, 3);

// $824A: command $F7: effect_period_scale := 0 - sound_param.
ROUTINE(func_824A_b11) {
    lda_imm(0);
    sec();
    sbc_zp(sound_param);
    sta_zp(effect_period_scale);
    return rts();
}
