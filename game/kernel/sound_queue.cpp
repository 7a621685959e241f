// Sound request queue ($F898-$F8B2) and the per-frame sound service ($FF90). Game code
// queues a sound or music id in an eight-slot ring ($88 = free slot); once per frame, after
// the NMI, the service maps the sound driver's two banks, hands every queued id to the
// driver, runs the driver's update once and puts the game's banks back through $FF6B.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t kDriverUpdate = 0x8000;   // sound driver, 8 KB bank 22 at $8000
constexpr uint16_t kDriverRequest = 0x8003;
constexpr uint8_t kEmptySlot = 0x88;
}  // namespace

// $F898: music request: remember the id in music_id, then queue it as $F89A does.
// A request whose slot is still taken is dropped; returns with the carry of CMP #$88.
BODY(func_F898_body) {
    switch (entry) {
    case 7: goto l_F8A0;
    case 8: goto l_F8A2;
    case 3: goto l_F8A4;
    case 1: goto l_F8A6;
    case 5: goto l_F8A8;
    case 2: goto l_F8AA;
    case 4: goto l_F8AE;
    case 6: goto l_F8B0;
    default: break;
    }
    sta_zp(music_id);
    stx_zp(tmp_00);
    ldx_zp(sound_queue_write);
    sta_zp(tmp_01);
l_F8A0:
    lda_zpx(sound_queue);
l_F8A2:
    cmp_imm(kEmptySlot);
l_F8A4:
    if (bne()) goto l_F8B0;
l_F8A6:
    lda_zp(tmp_01);
l_F8A8:
    sta_zpx(sound_queue);
l_F8AA:
    inx();
    txa();
    and_imm(7);
l_F8AE:
    sta_zp(sound_queue_write);
l_F8B0:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_F898, func_F898_body, 0);
ENTRY(func_F8A0, func_F898_body, 7);
ENTRY(func_F8A2, func_F898_body, 8);
ENTRY(func_F8A4, func_F898_body, 3);
ENTRY(func_F8A6, func_F898_body, 1);
ENTRY(func_F8A8, func_F898_body, 5);
ENTRY(func_F8AA, func_F898_body, 2);

// $F89A: sound request: queue A in the slot at sound_queue_write when that slot is free.
// X and Y are kept (X through tmp_00); the id passes through tmp_01.
ROUTINE(func_F89A) {
    stx_zp(tmp_00);
    ldx_zp(sound_queue_write);
    sta_zp(tmp_01);
    lda_zpx(sound_queue);
    cmp_imm(kEmptySlot);
    if (bne()) goto l_F8B0;
    lda_zp(tmp_01);
    sta_zpx(sound_queue);
    inx();
    txa();
    and_imm(7);
    sta_zp(sound_queue_write);
l_F8B0:
    ldx_zp(tmp_00);
    return rts();
}

// $F8AE: the write-index store and X restore that end a request.
ROUTINE(func_F8AE) {
    sta_zp(sound_queue_write);
    ldx_zp(tmp_00);
    return rts();
}

// $F8B0: the X restore that ends a request.
ROUTINE(func_F8B0) {
    ldx_zp(tmp_00);
    return rts();
}

// $FF90: per-frame sound service. While a bank switch is in progress it only counts the
// frame in sound_pending ($FF6B runs it when the switch ends). Otherwise banks 22/23 go
// straight into R6/R7 (the shadows keep the game's banks), each queued id is passed to
// the driver's request entry in queue order, the driver's update runs once, and the
// game's banks come back through $FF6B.
ROUTINE(func_FF90) {
    lda_zp(bank_switching);
    if (bne()) goto l_FFCC;
    lda_imm(6);
    sta_abs(MMC3_BANK_SELECT);
    lda_imm(0x16);
    sta_abs(MMC3_BANK_DATA);
    lda_imm(7);
    sta_abs(MMC3_BANK_SELECT);
    lda_imm(0x17);
    sta_abs(MMC3_BANK_DATA);
l_FFA8:
    ldx_zp(sound_queue_read);
    lda_zpx(sound_queue);
    cmp_imm(kEmptySlot);
    if (beq()) goto l_FFC2;
    pha();
    lda_imm(kEmptySlot);
    sta_zpx(sound_queue);
    inx();
    txa();
    and_imm(7);
    sta_zp(sound_queue_read);
    pla();
    if (!jsr_addr(0xFFBC, kDriverRequest)) return;  // reaches: func_8003_b11
    jmp_label();
    goto l_FFA8;
l_FFC2:
    if (!jsr_addr(0xFFC2, kDriverUpdate)) return;  // reaches: func_8000_b11
    lda_imm(0);
    sta_zp(sound_pending);
    return jmp(func_FF6B);
l_FFCC:
    inc_zp(sound_pending);
    return rts();
}
