// Stage-select grid: the cursor steps and their limits, the portrait and the blinking frame
// drawn each pass, and the confirmation (refused positions, the entrance hand-over with the
// screen drawn into the hidden name table, the final stage from the centre).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/frontend_grid_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace {

using namespace grid_tables;

constexpr uint8_t kMarker = 0xEE;

// Steps: Right +1, Left -1, both +2; Down +3, Up -3, both +7.
constexpr std::array<uint8_t, 13> kSteps{0x00, 0x01, 0xFF, 0x02, 0x03, 0, 0, 0, 0xFD, 0, 0, 0, 0x07};
// Stage per position + progress_flags: phase 0 at 0-8, phase 9 at 9-17.
constexpr std::array<uint8_t, 18> kStages{0x01, 0x02, 0x83, 0x04, 0x07, 0x05, 0x06, 0x08, 0x09,
                                          0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x8F, 0x10, 0x11, 0x12};
constexpr Nine kFrameY{0x20, 0x20, 0x20, 0x60, 0x60, 0x60, 0xA0, 0xA0, 0xA0};
constexpr Nine kFrameX{0x18, 0x68, 0xB8, 0x18, 0x68, 0xB8, 0x18, 0x68, 0xB8};
constexpr std::array<uint8_t, 4> kDy{0xFC, 0xFC, 0x24, 0x24};
constexpr std::array<uint8_t, 4> kDx{0xFC, 0x2C, 0xFC, 0x2C};

uint8_t portrait_byte(int i) { return static_cast<uint8_t>(0x40 + 3 * i); }

CartridgeBuilder select_cart() {
    CartridgeBuilder cart;
    cart.vertical_mirroring(true);
    Sample().put(cart);
    put_cursor_steps(cart, kSteps);
    std::vector<uint8_t> portraits;
    for (int i = 0; i < 108; ++i) portraits.push_back(portrait_byte(i));
    put_portraits(cart, portraits);
    put_frame_geometry(cart, kFrameY, kFrameX, kDy, kDx);
    put_stage_choice(cart, kStages);
    std::vector<uint8_t> pal;
    for (int i = 0; i < 16; ++i) pal.push_back(static_cast<uint8_t>(0x11 + i));
    put_entrance_palettes(cart, pal);
    cart.put(3, 0xBFFF, {0x3C});  // tells bank 3 at $A000 apart
    put_drawing_tables(cart);     // the screen drawing's fixed-bank tables
    return cart;
}

void clear_sound_queue() {
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[sound_queue_write] = 0;
}
// Requests made since the queue was cleared: all of them must be the move sound.
int move_sounds() {
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (g_ram[sound_queue + i] != 0x88) {
            EXPECT_EQ(g_ram[sound_queue + i], 0x1B);
            n += 1;
        }
    return n;
}

// ---- the loop on a fiber, this test as its scheduler -------------------------------------
// Each pass ends in the loop's one-frame wait; before the next pass the test sets
// joy1_pressed itself (the kernel's joypad read would drop opposite directions).
struct Pass {
    uint8_t col, row, frame_busy, frame_counter, sounds;
    std::array<uint8_t, 256> oam;
};

std::vector<Pass> drive_loop(const std::vector<uint8_t>& presses) {
    std::vector<Pass> passes;
    g_cpu.S = 0xBF;
    g_ram[current_channel] = 0;
    g_ram[joy1_pressed] = presses.empty() ? 0 : presses[0];
    clear_sound_queue();
    coroutine_scheduler_setjmp();
    coroutine_start(0, 0x9258);
    while (coroutine_has_context(0) && passes.size() < presses.size()) {
        Pass p{g_ram[tmp_12], g_ram[tmp_13], g_ram[frame_busy], g_ram[frame_counter],
               static_cast<uint8_t>(move_sounds()), {}};
        for (int i = 0; i < 256; ++i) p.oam[i] = g_ram[oam_buffer + i];
        passes.push_back(p);
        if (passes.size() < presses.size()) g_ram[joy1_pressed] = presses[passes.size()];
        clear_sound_queue();
        int yields, resumes, starts;
        uint8_t yield_s, resume_s;
        coroutine_get_debug_counters(&yields, &resumes, &starts, &yield_s, &resume_s);
        g_cpu.S = static_cast<uint8_t>(yield_s + 4);
        coroutine_resume(0);
    }
    return passes;
}

struct LoopRig {
    LoopRig() : m(select_cart()) {
        m.map_prg(0x18, 0x13);
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = 0x13;
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(i ^ 0x5A);
        g_ram[tmp_12] = 1;
        g_ram[tmp_13] = 3;
        g_ram[frame_busy] = 1;
    }
    Machine m;
};

constexpr uint8_t R = 0x01, L = 0x02, D = 0x04, U = 0x08;

TEST(StageSelect, CursorStepsStayInsideTheGridAndSoundOnlyWhenTheyMove) {
    LoopRig rig;
    struct Step {
        uint8_t press;
        uint8_t col, row;  // after the pass
        int sounds;
    };
    const Step steps[] = {
        {0, 1, 3, 0},         {R, 2, 3, 1},         {R, 2, 3, 0},  // 3 is off the grid
        {L, 1, 3, 1},         {L, 0, 3, 1},         {L, 0, 3, 0},  // -1 gives $FF: refused
        {L | R, 2, 3, 1},     {L | R, 2, 3, 0},                    // both: step 2
        {U, 2, 0, 1},         {U, 2, 0, 0},                        // row base $FD: refused
        {U | D, 2, 0, 0},                                          // both: 7 is off the grid
        {D, 2, 3, 1},         {D, 2, 6, 1},
        {D, 2, 6, 0},         {U | D, 2, 6, 0},                    // 9 and 13: refused
        {U | R, 2, 3, 1},     {D | L, 1, 6, 2},
    };
    std::vector<uint8_t> presses;
    for (const Step& s : steps) presses.push_back(s.press);
    std::vector<Pass> passes = drive_loop(presses);
    ASSERT_EQ(passes.size(), presses.size());
    for (size_t i = 0; i < passes.size(); ++i) {
        EXPECT_EQ(passes[i].col, steps[i].col) << "pass " << i;
        EXPECT_EQ(passes[i].row, steps[i].row) << "pass " << i;
        EXPECT_EQ(passes[i].sounds, steps[i].sounds) << "pass " << i;
        EXPECT_LE(passes[i].col + passes[i].row, 8);
    }
}

TEST(StageSelect, PortraitAndBlinkingFrameFollowTheCursor) {
    LoopRig rig;
    g_ram[frame_counter] = 5;
    // Twenty passes: the cursor goes right, down, left, then waits.
    std::vector<uint8_t> presses{0, R, D, L, L, U, U};
    presses.resize(20, 0);
    std::vector<Pass> passes = drive_loop(presses);
    ASSERT_EQ(passes.size(), presses.size());
    for (size_t k = 0; k < passes.size(); ++k) {
        const Pass& p = passes[k];
        int pos = p.col + p.row;
        // frame_counter counts the passes; each wait lets the NMI commit the frame.
        EXPECT_EQ(p.frame_counter, 5 + k) << k;
        EXPECT_EQ(p.frame_busy, 0) << k;
        for (int s = 0; s < 6; ++s) {
            int o = (38 + s) * 4;
            EXPECT_EQ(p.oam[o], (o ^ 0x5A)) << "y kept, pass " << k;
            EXPECT_EQ(p.oam[o + 1], portrait_byte(12 * pos + 2 * s)) << "pass " << k << " sprite " << s;
            EXPECT_EQ(p.oam[o + 2], portrait_byte(12 * pos + 2 * s + 1)) << "pass " << k << " sprite " << s;
            EXPECT_EQ(p.oam[o + 3], ((o + 3) ^ 0x5A)) << "x kept, pass " << k;
        }
        uint8_t tile = static_cast<uint8_t>(0xE4 + (((5 + k) >> 3) & 1));
        for (int c = 0; c < 4; ++c) {
            int o = (47 + c) * 4;
            EXPECT_EQ(p.oam[o], static_cast<uint8_t>(kFrameY[pos] + kDy[c])) << k << " " << c;
            EXPECT_EQ(p.oam[o + 1], tile) << k << " " << c;
            EXPECT_EQ(p.oam[o + 2], ((o + 2) ^ 0x5A)) << "attributes kept";
            EXPECT_EQ(p.oam[o + 3], static_cast<uint8_t>(kFrameX[pos] + kDx[c])) << k << " " << c;
        }
        for (int o : {37 * 4, 44 * 4, 46 * 4, 51 * 4}) EXPECT_EQ(p.oam[o + 1], ((o + 1) ^ 0x5A));
    }
    // The tile changes every 8 passes: $E4 up to frame_counter 7, $E5 from 8 to 15, $E4 at 16.
    EXPECT_EQ(passes[2].oam[47 * 4 + 1], 0xE4);
    EXPECT_EQ(passes[3].oam[47 * 4 + 1], 0xE5);
    EXPECT_EQ(passes[11].oam[47 * 4 + 1], 0xE4);
}

// ---- confirmation, as task 0 under the real scheduler and NMI ----------------------------

struct Arrival {
    bool reached = false;
    int frame = 0;
    uint8_t y, stage, tmp_0f, prg_r7, scroll_nt, tmp_10, window_byte, draw_done, frame_busy;
    uint8_t chr1, chr_r1, upload;
    std::array<uint8_t, 16> palette_buffer, palette_base;
    std::array<uint8_t, 64> sprite_y;
};
Arrival g_entrance, g_final;
int g_frames = 0;
int g_stop_at = 0;
bool g_returned = false;
constexpr uint16_t kTaskAddr = 0xCCE8;

void frame_step() {
    frame_run_nmi();
    if (++g_frames >= g_stop_at) scheduler_request_stop();
}

Arrival arrive() {
    Arrival a;
    a.reached = true;
    a.frame = g_frames;
    a.y = g_cpu.Y;
    a.stage = g_ram[stage];
    a.tmp_0f = g_ram[tmp_0f];
    a.prg_r7 = g_ram[prg_r7];
    a.scroll_nt = g_ram[scroll_nt];
    a.tmp_10 = g_ram[tmp_10];
    a.window_byte = nes_read(0xBFFF);
    a.draw_done = g_ram[screen_draw_done];
    a.frame_busy = g_ram[frame_busy];
    a.chr1 = g_ram[chr_bank_shadow + 1];
    MapperState st{};
    mapper_get_state(&st);
    a.chr_r1 = st.mmc3_regs[1];
    a.upload = g_ram[palette_upload_flag];
    for (int i = 0; i < 16; ++i) {
        a.palette_buffer[i] = g_ram[palette_buffer + i];
        a.palette_base[i] = g_ram[palette_base + i];
    }
    for (int i = 0; i < 64; ++i) a.sprite_y[i] = g_ram[oam_buffer + 4 * i];
    return a;
}
// Bank 3's scripted entrance and the final-stage set-up, both reached by jumps.
void entrance_stand_in() {
    g_entrance = arrive();
    return rts();
}
void final_stand_in() {
    g_final = arrive();
    return rts();
}

void task() {
    ldx_imm(0xBF);
    txs();
    g_returned = jsr(0xCCEA, func_9258_b12);
    scheduler_request_stop();
}

struct ConfirmRig {
    ConfirmRig() : m(select_cart()) {
        nes_write(0xA000, 0);  // two name tables
        m.map_prg(0x18, 0x13);
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = 0x13;
        clear_sound_queue();
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        nes_write(0x2000, 0x80);
        for (uint16_t a = 0x2000; a < 0x2800; ++a) g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())] = kMarker;
        for (int slot = 1; slot < 32; ++slot) g_ram[obj_flags + slot] = 0x80;
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = 0x30;
        g_ram[chr_bank_shadow + 1] = 0x42;
        g_ram[joy1_pressed] = 0x80;  // A: the first pass confirms
    }
    void run(int frame_limit) {
        g_entrance = Arrival{};
        g_final = Arrival{};
        g_frames = 0;
        g_stop_at = frame_limit;
        g_returned = false;
        Machine::set_frame_callback(frame_step);
        ScopedRoutine t(kTaskAddr, kFixedBank, task, "grid_task");
        ScopedRoutine e(0xA000, 1, entrance_stand_in, "entrance");
        ScopedRoutine f(0x9ABC, 12, final_stand_in, "final_stage");
        uint16_t e0 = channel_table;
        g_ram[e0 + task_state] = 8;
        g_ram[e0 + task_b82] = static_cast<uint8_t>(kTaskAddr);
        g_ram[e0 + task_b83] = static_cast<uint8_t>(kTaskAddr >> 8);
        m.call(func_FEAA);
        Machine::set_frame_callback(nullptr);
    }
    Machine m;
};

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }
int written(uint16_t table) {
    int n = 0;
    for (uint16_t a = table; a < table + 0x400; ++a) n += vram(a) != kMarker;
    return n;
}

enum Outcome { kRefused, kEntrance, kFinal };
struct ConfirmCase {
    const char* what;
    uint8_t flags, count, col, row;
    Outcome outcome;
};

TEST(StageSelect, ConfirmationRefusesAcceptsOrStartsTheFinalStage) {
    const ConfirmCase cases[] = {
        {"phase 0, cleared position", 0x00, 0x01, 0, 0, kRefused},
        {"phase 0, open position", 0x00, 0x01, 1, 0, kEntrance},
        {"phase 0, stage entry with bit 7", 0x00, 0x00, 2, 0, kRefused},
        {"phase 0, centre with every bit set", 0x00, 0xFF, 1, 3, kEntrance},
        {"phase 9, open position", 0x09, 0x00, 2, 0, kEntrance},
        {"phase 9, stage entry with bit 7", 0x09, 0x00, 2, 3, kRefused},
        {"phase 9, centre", 0x09, 0x10, 1, 3, kEntrance},
        {"phase $0A", 0x0A, 0x00, 0, 0, kRefused},
        {"final phase, centre", 0x12, 0x00, 1, 3, kFinal},
        {"final phase, not the centre", 0x12, 0x00, 0, 3, kRefused},
    };
    for (const ConfirmCase& c : cases) {
        ConfirmRig rig;
        g_ram[progress_flags] = c.flags;
        g_ram[progress_count] = c.count;
        g_ram[tmp_12] = c.col;
        g_ram[tmp_13] = c.row;
        rig.run(30);
        int pos = c.col + c.row;
        // Object slots 1-31 are cleared by every confirmation, refused or not.
        for (int slot = 1; slot < 32; ++slot) EXPECT_EQ(g_ram[obj_flags + slot], 0) << c.what;
        EXPECT_EQ(g_entrance.reached, c.outcome == kEntrance) << c.what;
        EXPECT_EQ(g_final.reached, c.outcome == kFinal) << c.what;
        if (c.outcome == kRefused) {
            // Back in the loop: the cursor where it was, the grid sprites drawn every frame.
            EXPECT_EQ(g_ram[tmp_12], c.col) << c.what;
            EXPECT_EQ(g_ram[tmp_13], c.row) << c.what;
            EXPECT_EQ(g_frames, 30) << c.what;
            EXPECT_EQ(g_ram[oam_buffer + 38 * 4 + 1], portrait_byte(12 * pos)) << c.what;
            EXPECT_EQ(g_ram[prg_r7], 0x13) << c.what;
            EXPECT_EQ(written(0x2000) + written(0x2400), 0) << c.what;
        }
        if (c.outcome == kFinal) {
            EXPECT_EQ(g_final.frame, 0) << c.what;  // straight from the first pass
            EXPECT_EQ(g_final.prg_r7, 0x13) << c.what;
        }
        if (c.outcome == kEntrance) {
            int index = pos + c.flags;
            const Arrival& a = g_entrance;
            EXPECT_EQ(a.y, index) << c.what;
            EXPECT_EQ(a.tmp_0f, index) << c.what;
            EXPECT_EQ(a.stage, kStages[index]) << c.what;
            EXPECT_EQ(a.prg_r7, 3) << c.what;
            EXPECT_EQ(a.window_byte, 0x3C) << c.what;
            // The screen takes 17 drawing steps, one a frame, each frame committed.
            EXPECT_EQ(a.frame, 17) << c.what;
            EXPECT_EQ(a.draw_done, 0) << c.what;
            EXPECT_EQ(a.frame_busy, 0) << c.what;
            EXPECT_EQ(a.chr1, 0x76) << c.what;
            EXPECT_EQ(a.chr_r1, 0x76) << c.what;  // applied by the NMI
            EXPECT_EQ(a.upload, 0xFF) << c.what;
            for (int i = 0; i < 16; ++i) {
                EXPECT_EQ(a.palette_buffer[i], 0x11 + i) << c.what;
                EXPECT_EQ(a.palette_base[i], 0x11 + i) << c.what;
            }
            for (int i = 1; i < 64; ++i) EXPECT_EQ(a.sprite_y[i], 0xF8) << c.what << " sprite " << i;
            // scroll_nt was 0: table 1 is shown, the screen went into table 0 ($2000).
            EXPECT_EQ(a.scroll_nt, 1) << c.what;
            EXPECT_EQ(a.tmp_10, 0) << c.what;
            EXPECT_GT(written(0x2000), 0x3C0) << c.what;
            EXPECT_EQ(written(0x2400), 0) << c.what;
            // The entrance's return ends the call that led to the grid.
            EXPECT_TRUE(g_returned) << c.what;
        }
    }
}

TEST(StageSelect, ConfirmationDrawsIntoTheTableItHides) {
    ConfirmRig rig;
    g_ram[progress_flags] = 0;
    g_ram[progress_count] = 0;
    g_ram[tmp_12] = 1;
    g_ram[tmp_13] = 0;
    g_ram[scroll_nt] = 0x03;  // table 1 shown: it is hidden now and receives the screen
    rig.run(30);
    ASSERT_TRUE(g_entrance.reached);
    EXPECT_EQ(g_entrance.scroll_nt, 0x02);
    EXPECT_EQ(g_entrance.tmp_10, 4);
    EXPECT_EQ(written(0x2000), 0);
    EXPECT_GT(written(0x2400), 0x3C0);
}

}  // namespace
