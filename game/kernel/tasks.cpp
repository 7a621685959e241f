// Task services and frame waits ($FD52-$FDAB, $FEF2-$FF39, $FF57-$FF6A).
// Task services of the fixed bank: create and free channels, end the running task, the
// frame yield and the waits built on it (end of frame, bank-keeping frame waits), and the
// wrappers that run the text engine of 8 KB bank 14 from any bank.
#include "game/kernel/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kState = channel_table + task_state;
constexpr uint8_t kTimer = channel_table + task_timer;
constexpr uint8_t kB82 = channel_table + task_b82;
constexpr uint8_t kB83 = channel_table + task_b83;
}  // namespace

// $FEF2: create a task on channel A at the entry address in sched_arg.
BODY(func_FEF2_body) {
    switch (entry) {
    case 1: goto l_FF01;
    case 2: goto l_FEFF;
    case 3: goto l_FEFD;
    case 4: goto l_FEF7;
    case 5: goto l_FEF5;
    default: break;
    }
    if (!jsr(0xFEF2, func_FF16)) return;
l_FEF5:
    lda_zp(sched_arg);
l_FEF7:
    sta_zpx(kB82);
    lda_zp(sched_arg + 1);
    sta_zpx(kB83);
l_FEFD:
    lda_imm(0x08);
l_FEFF:
    sta_zpx(kState);
l_FF01:
    return rts();
}
ENTRY(func_FEF2, func_FEF2_body, 0);
ENTRY(func_FEF5, func_FEF2_body, 5);
ENTRY(func_FEF7, func_FEF2_body, 4);

// Tails of the create routine.
ROUTINE(func_FEFD) {
    lda_imm(0x08);
    sta_zpx(kState);
    return rts();
}
ROUTINE(func_FEFF) {
    sta_zpx(kState);
    return rts();
}
ROUTINE(func_FF01) {
    return rts();
}

// $FF02: free channel A.
ROUTINE(func_FF02) {
    if (!jsr(0xFF02, func_FF16)) return;
    lda_imm(0x00);
    sta_zpx(kState);
    return rts();
}
ROUTINE(func_FF05) {
    lda_imm(0x00);
    sta_zpx(kState);
    return rts();
}
ROUTINE(func_FF07) {
    sta_zpx(kState);
    return rts();
}
ROUTINE(func_FF09) {
    return rts();
}

// $FF0A: end the running task and go back to the scheduler, which drops its fiber.
ROUTINE(func_FF0A) {
    jsr_task(0xFF0A, func_FF14);
    lda_imm(0x00);
    sta_zpx(kState);
    return jmp(func_FEAA);
}
ROUTINE(func_FF11) {
    return jmp(func_FEAA);
}

// $FF14: X := current_channel * 4; $FF16: X := A * 4 (A = X on return).
ROUTINE(func_FF14) {
    lda_zp(current_channel);
    asl_a();
    asl_a();
    tax();
    return rts();
}
ROUTINE(func_FF16) {
    asl_a();
    asl_a();
    tax();
    return rts();
}
ROUTINE(func_FF17) {
    asl_a();
    tax();
    return rts();
}
ROUTINE(func_FF18) {
    tax();
    return rts();
}

// $FF1A: wait X frames (0 means 256).
BODY(func_FF1A_body) {
    switch (entry) {
    case 1: goto l_FF1D;
    case 2: goto l_FF20;
    case 3: goto l_FF1E;
    case 0xFF1D: goto l_FF1D;
    default: break;
    }
l_FF1A:
    jsr_task(0xFF1A, func_FF21);
l_FF1D:
    dex();
l_FF1E:
    if (bne_back()) goto l_FF1A;
l_FF20:
    return rts();
}
ENTRY(func_FF1A, func_FF1A_body, 0);
ENTRY(func_FF1D, func_FF1A_body, 1);
ENTRY(func_FF1E, func_FF1A_body, 3);
RESUME(func_FF1A_body, 0xFF1D);
ROUTINE(func_FF20) {
    return rts();
}

namespace {
// The yield's last step: back to the scheduler, which pulls Y and X, pops the caller's
// return address and resumes this fiber after the NMI that wakes the channel.
void yield_to_scheduler() {
    jmp_label();
    coroutine_yield();
}
}  // namespace

// $FF21: wait one frame; $FF25: sleep sched_arg frames (0 means 256). X, Y kept, A = X.
BODY(func_FF21_body) {
    switch (entry) {
    case 1: goto l_FF34;
    case 2: goto l_FF37;
    case 3: goto l_FF39;
    case 4: goto l_FF32;
    case 5: goto l_FF28;
    case 6: goto l_FF25;
    case 7: goto l_FF27;
    case 8: goto l_FF26;
    case 9: goto l_FF35;
    case 10: goto l_FF2C;
    default: break;
    }
    lda_imm(0x01);
    sta_zp(sched_arg);
l_FF25:
    txa();
l_FF26:
    pha();
l_FF27:
    tya();
l_FF28:
    pha();
    jsr_task(0xFF29, func_FF14);
    // Timer before state: the NMI never sees a sleeping channel with a stale timer.
l_FF2C:
    lda_zp(sched_arg);
    sta_zpx(kTimer);
    lda_imm(0x01);
l_FF32:
    sta_zpx(kState);
l_FF34:
    txa();
l_FF35:
    tay();
    tsx();
l_FF37:
    stx_zpy(kB82);
l_FF39:
    yield_to_scheduler();
}
ENTRY(func_FF21, func_FF21_body, 0);
ENTRY(func_FF25, func_FF21_body, 6);
ENTRY(func_FF26, func_FF21_body, 8);
ENTRY(func_FF27, func_FF21_body, 7);
ENTRY(func_FF28, func_FF21_body, 5);
ENTRY(func_FF2C, func_FF21_body, 10);
ENTRY(func_FF32, func_FF21_body, 4);

// Tails of the yield.
ROUTINE(func_FF34) {
    txa();
    tay();
    tsx();
    stx_zpy(kB82);
    yield_to_scheduler();
}
ROUTINE(func_FF35) {
    tay();
    tsx();
    stx_zpy(kB82);
    yield_to_scheduler();
}
ROUTINE(func_FF37) {
    stx_zpy(kB82);
    yield_to_scheduler();
}
ROUTINE(func_FF39) {
    yield_to_scheduler();
}

// $FF57: end of frame from OAM offset 4; $FF5B: from the caller's oam_index. Prepares
// OAM, draws the objects, lets the next NMI commit the frame, then marks the next one busy.
BODY(func_FF57_body) {
    switch (entry) {
    case 1: goto l_FF5B;
    case 2: goto l_FF61;
    case 3: goto l_FF6A;
    case 4: goto l_FF5E;
    case 5: goto l_FF65;
    case 6: goto l_FF59;
    case 7: goto l_FF68;
    case 0xFF68: goto l_FF68;
    default: break;
    }
    lda_imm(0x04);
l_FF59:
    sta_zp(oam_index);
l_FF5B:
    if (!jsr(0xFF5B, func_C5E9)) return;
l_FF5E:
    if (!jsr(0xFF5E, func_F034)) return;
l_FF61:
    lda_imm(0x00);
    sta_zp(frame_busy);
l_FF65:
    jsr_task(0xFF65, func_FF21);
l_FF68:
    inc_zp(frame_busy);
l_FF6A:
    return rts();
}
ENTRY(func_FF57, func_FF57_body, 0);
ENTRY(func_FF5B, func_FF57_body, 1);
ENTRY(func_FF59, func_FF57_body, 6);
ENTRY(func_FF5E, func_FF57_body, 4);
ENTRY(func_FF61, func_FF57_body, 2);
// The return site of the frame wait: where a task whose fiber was dropped under a loaded
// machine goes on (see coroutine_drop_tasks).
ENTRY(func_FF68, func_FF57_body, 7);
RESUME(func_FF57_body, 0xFF68);

ROUTINE(func_FF65) {
    jsr_task(0xFF65, func_FF21);
    inc_zp(frame_busy);
    return rts();
}
ROUTINE(func_FF6A) {
    return rts();
}

// $FD52: frame wait of the bank 3 screens: sequence_flag $80 meanwhile (A with $FD54),
// OAM entries 0-2 kept; leaves bank 24 at $8000 and the caller's bank at $A000.
BODY(func_FD52_body) {
    switch (entry) {
    case 1: goto l_FD56;
    case 2: goto l_FD54;
    case 3: goto l_FD5D;
    case 0xFD60: goto l_FD60;
    default: break;
    }
    lda_imm(0x80);
l_FD54:
    sta_zp(sequence_flag);
l_FD56:
    lda_zp(prg_r7);
    pha();
    lda_imm(0x0C);
    sta_zp(oam_index);
l_FD5D:
    if (!jsr(0xFD5D, func_FF5B)) return;
l_FD60:
    lda_imm(0x00);
    sta_zp(sequence_flag);
    lda_imm(0x18);
    sta_zp(prg_r6);
    pla();
    sta_zp(prg_r7);
    return jmp(func_FF6B);
}
ENTRY(func_FD52, func_FD52_body, 0);
ENTRY(func_FD56, func_FD52_body, 1);
ENTRY(func_FD54, func_FD52_body, 2);
ENTRY(func_FD5D, func_FD52_body, 3);
RESUME(func_FD52_body, 0xFD60);

// $FD6E: end of frame ($FF57) that puts the caller's PRG banks back afterwards.
BODY(func_FD6E_body) {
    switch (entry) {
    case 1: goto l_FD77;
    case 2: goto l_FD78;
    case 3: goto l_FD70;
    case 0xFD77: goto l_FD77;
    default: break;
    }
    lda_zp(prg_r6);
l_FD70:
    pha();
    lda_zp(prg_r7);
    pha();
    if (!jsr(0xFD74, func_FF57)) return;
l_FD77:
    pla();
l_FD78:
    sta_zp(prg_r7);
    pla();
    sta_zp(prg_r6);
    return jmp(func_FF6B);
}
ENTRY(func_FD6E, func_FD6E_body, 0);
ENTRY(func_FD77, func_FD6E_body, 1);
ENTRY(func_FD78, func_FD6E_body, 2);
ENTRY(func_FD70, func_FD6E_body, 3);
RESUME(func_FD6E_body, 0xFD77);

// $FD80: as $FD6E with the caller's oam_index ($FF5B).
BODY(func_FD80_body) {
    switch (entry) {
    case 1: goto l_FD85;
    case 2: goto l_FD86;
    case 3: goto l_FD83;
    case 0xFD89: goto l_FD89;
    default: break;
    }
    lda_zp(prg_r6);
    pha();
l_FD83:
    lda_zp(prg_r7);
l_FD85:
    pha();
l_FD86:
    if (!jsr(0xFD86, func_FF5B)) return;
l_FD89:
    return jmp(func_FD77);
}
ENTRY(func_FD80, func_FD80_body, 0);
ENTRY(func_FD85, func_FD80_body, 1);
ENTRY(func_FD86, func_FD80_body, 2);
ENTRY(func_FD83, func_FD80_body, 3);
RESUME(func_FD80_body, 0xFD89);

// $FD8C: start message text_index on the text engine of bank 14; caller's X and bank kept.
BODY(func_FD8C_body) {
    switch (entry) {
    case 1: goto l_FDA5;
    case 2: goto l_FD9D;
    case 3: goto l_FD9E;
    default: break;
    }
    stx_zp(tmp_0f);
    lda_zp(prg_r7);
    pha();
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0xFD95, func_FF6B)) return;
    ldx_zp(text_index);
    if (!jsr_addr(0xFD9A, 0xA006)) return;
l_FD9D:
    pla();
l_FD9E:
    sta_zp(prg_r7);
    if (!jsr(0xFDA0, func_FF6B)) return;
    ldx_zp(tmp_0f);
l_FDA5:
    return rts();
}
ENTRY(func_FD8C, func_FD8C_body, 0);
ENTRY(func_FD9D, func_FD8C_body, 2);
ENTRY(func_FD9E, func_FD8C_body, 3);
ROUTINE(func_FDA5) {
    return rts();
}

// $FDA6: print the next character of the current message; caller's X and bank kept.
BODY(func_FDA6_body) {
    switch (entry) {
    case 1: goto l_FDAB;
    case 2: goto l_FDAA;
    case 3: goto l_FDA8;
    default: break;
    }
    stx_zp(tmp_0f);
l_FDA8:
    lda_zp(prg_r7);
l_FDAA:
    pha();
l_FDAB:
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0xFDAF, func_FF6B)) return;
    if (!jsr_addr(0xFDB2, 0xA003)) return;
    return jmp(func_FD9D);
}
ENTRY(func_FDA6, func_FDA6_body, 0);
ENTRY(func_FDAB, func_FDA6_body, 1);
ENTRY(func_FDAA, func_FDA6_body, 2);
ENTRY(func_FDA8, func_FDA6_body, 3);
