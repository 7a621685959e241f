// Bank switching, sound queue and service, joypad read, palette fades, table jump and
// random generator, run on a synthetic cartridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/kernel/k1.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

namespace {

MapperState mapper_state() {
    MapperState st{};
    mapper_get_state(&st);
    return st;
}

// What the NMI does to the mapper: apply the CHR shadows on request, then put the
// bank-select register back from its shadow. Registers are saved around it as the
// host's NMI delivery does.
void nmi_mapper_work() {
    Cpu6502 saved = g_cpu;
    kit_run(func_FF41);
    nes_write(0x8000, g_ram[bank_select_shadow]);
    g_cpu = saved;
}

void set_bank_start_values(Machine& m, uint8_t r6, uint8_t r7) {
    m.set_ram(prg_r6, {r6, r7});
    m.set_ram(chr_bank_shadow, {0x40, 0x42, 0x00, 0x01, 0x0A, 0x0B});
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_cpu.S = 0xFD;
}

// ---- bank switching ------------------------------------------------------------------

TEST(KernelBanks, SwitchMapsWantedBanksAndRecordsThem) {
    Machine m;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.map_prg(0, 1);
    g_ram[prg_r7] = 0x05;
    g_cpu.X = 0x33;
    g_cpu.Y = 0x44;
    ASSERT_EQ(m.call(func_FF6B), 1);
    MapperState st = mapper_state();
    EXPECT_EQ(st.mmc3_regs[6], 0x1C);
    EXPECT_EQ(st.mmc3_regs[7], 0x05);
    EXPECT_EQ(st.mmc3_bank_select & 7, 7);
    EXPECT_EQ(m.ram(prg_r6_applied), 0x1C);
    EXPECT_EQ(m.ram(prg_r7_applied), 0x05);
    EXPECT_EQ(m.ram(bank_select_shadow), 7);
    EXPECT_EQ(m.ram(bank_switching), 0);
    EXPECT_EQ(g_cpu.X, 0x33);
    EXPECT_EQ(g_cpu.Y, 0x44);
    EXPECT_EQ(g_cpu.S, 0xFF);  // the RTS of a routine entered without a JSR
}

// An NMI landing on any instruction of the switch, even between a bank-select write and
// its data write, and updating the CHR banks on the way, leaves the wanted PRG banks.
TEST(KernelBanks, NmiOnAnyInstructionOfTheSwitchRestoresTheSelectedRegister) {
    std::vector<int> select_seen_by_nmi;
    for (int k = 1; k <= 59; ++k) {
        Machine m;
        set_bank_start_values(m, 0x08, 0x0B);
        m.map_prg(0, 1);
        g_ram[chr_update_flag] = 0xFF;
        nes_write(0x2000, 0x80);
        int fired = 0;
        Machine::set_frame_callback([&] {
            fired += 1;
            select_seen_by_nmi.push_back(mapper_state().mmc3_bank_select & 7);
            nmi_mapper_work();
        });
        g_clock.frame_cycles = kFrameCycles - k;
        ASSERT_EQ(m.call(func_FF6B), 1);
        SCOPED_TRACE(k);
        EXPECT_EQ(fired, 1);
        MapperState st = mapper_state();
        EXPECT_EQ(st.mmc3_regs[6], 0x08);
        EXPECT_EQ(st.mmc3_regs[7], 0x0B);
        EXPECT_EQ(st.mmc3_regs[0], 0x40);
        EXPECT_EQ(st.mmc3_regs[5], 0x0B);
        EXPECT_EQ(m.ram(chr_update_flag), 0);
    }
    // The NMI did fall while R6 and while R7 was selected and not yet written.
    EXPECT_NE(std::count(select_seen_by_nmi.begin(), select_seen_by_nmi.end(), 6), 0);
    EXPECT_NE(std::count(select_seen_by_nmi.begin(), select_seen_by_nmi.end(), 7), 0);
}

TEST(KernelBanks, ChrApplyWritesSixPairsOnlyWhenAsked) {
    Machine m;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.set_ram(chr_bank_shadow, {0x10, 0x12, 0x21, 0x22, 0x23, 0x24});
    g_ram[chr_update_flag] = 0;
    m.call(func_FF41);
    EXPECT_NE(mapper_state().mmc3_regs[0], 0x10);

    g_ram[chr_update_flag] = 0xFF;
    m.call(func_FF41);
    MapperState st = mapper_state();
    const uint8_t want[6] = {0x10, 0x12, 0x21, 0x22, 0x23, 0x24};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(st.mmc3_regs[r], want[r]) << r;
    EXPECT_EQ(st.mmc3_bank_select & 7, 5);
    EXPECT_EQ(m.ram(chr_update_flag), 0);
    EXPECT_EQ(g_cpu.X, 6);

    // $FF45 writes whatever the flag says; $FF3C raises the flag with A = $FF.
    g_ram[chr_bank_shadow + 5] = 0x30;
    g_ram[chr_update_flag] = 0;
    m.call(func_FF45);
    EXPECT_EQ(mapper_state().mmc3_regs[5], 0x30);
    g_cpu.X = 9;
    m.call(func_FF3C);
    EXPECT_EQ(m.ram(chr_update_flag), 0xFF);
    EXPECT_EQ(g_cpu.A, 0xFF);
    EXPECT_EQ(g_cpu.X, 9);
}

// Entries reached through the dispatcher start at their own instruction.
TEST(KernelBanks, DispatcherEntriesStartMidRoutine) {
    Machine m;
    set_bank_start_values(m, 0x08, 0x0B);
    m.map_prg(0x02, 0x03);
    // $FF7B: from the R7 half of the switch on; R6 stays as mapped.
    ASSERT_EQ(m.call_addr(0xFF7B), 1);
    EXPECT_EQ(mapper_state().mmc3_regs[6], 0x02);
    EXPECT_EQ(mapper_state().mmc3_regs[7], 0x0B);
    // $FFC5: the end of the service: clears the put-off count and re-applies both banks.
    g_ram[sound_pending] = 4;
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call_addr(0xFFC5), 1);
    EXPECT_EQ(m.ram(sound_pending), 0);
    EXPECT_EQ(mapper_state().mmc3_regs[6], 0x08);
    // $F8A6: the store of a request whose slot was found free.
    m.set_ram(tmp_00, {0x09, 0x55});
    g_cpu.X = 2;
    ASSERT_EQ(m.call_addr(0xF8A6), 1);
    EXPECT_EQ(m.ram(sound_queue + 2), 0x55);
    EXPECT_EQ(m.ram(sound_queue_write), 3);
    EXPECT_EQ(g_cpu.X, 0x09);
}

// ---- sound queue and service ---------------------------------------------------------

struct DriverCall {
    char kind;  // 'r' request, 'u' update
    uint8_t a, x;
    uint8_t r6, r7;
};
std::vector<DriverCall> g_driver_calls;

void record_driver(char kind) {
    MapperState st = mapper_state();
    g_driver_calls.push_back({kind, g_cpu.A, g_cpu.X, st.mmc3_regs[6], st.mmc3_regs[7]});
}
void test_driver_request() { record_driver('r'); g_cpu.Y = 0x5A; rts(); }
void test_driver_update() { record_driver('u'); rts(); }

struct DriverFixture {
    ScopedRoutine request{0x8003, 11, test_driver_request, "test_driver_request"};
    ScopedRoutine update{0x8000, 11, test_driver_update, "test_driver_update"};
    DriverFixture() { g_driver_calls.clear(); }
};

void request_sound(Machine& m, RoutineFn fn, uint8_t id) {
    g_cpu.A = id;
    m.call(fn);
}

TEST(KernelSound, NineRequestsQueueEightInOrderAndTheServiceDrainsThem) {
    Machine m;
    DriverFixture driver;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.map_prg(0x1C, 0x1D);
    for (uint8_t id = 1; id <= 9; ++id) {
        g_cpu.X = 0x70;
        g_cpu.Y = 0x71;
        request_sound(m, func_F89A, id);
        EXPECT_EQ(g_cpu.X, 0x70);
        EXPECT_EQ(g_cpu.Y, 0x71);
        EXPECT_EQ(m.ram(tmp_00), 0x70);
        EXPECT_EQ(m.ram(tmp_01), id);
        // The carry of the slot test: clear while the slot was free, set when it was taken.
        EXPECT_EQ(g_cpu.C, id == 9 ? 0 : 1) << int(id);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ram(sound_queue + i), i + 1);
    EXPECT_EQ(m.ram(sound_queue_write), 0);

    ASSERT_EQ(m.call(func_FF90), 1);
    ASSERT_EQ(g_driver_calls.size(), 9u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_driver_calls[i].kind, 'r');
        EXPECT_EQ(g_driver_calls[i].a, i + 1);
        EXPECT_EQ(g_driver_calls[i].x, i + 1);  // slot index plus one
        EXPECT_EQ(g_driver_calls[i].r6, 0x16);
        EXPECT_EQ(g_driver_calls[i].r7, 0x17);
    }
    EXPECT_EQ(g_driver_calls[8].kind, 'u');
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ram(sound_queue + i), 0x88);
    EXPECT_EQ(m.ram(sound_queue_read), 0);
    MapperState st = mapper_state();
    EXPECT_EQ(st.mmc3_regs[6], 0x1C);
    EXPECT_EQ(st.mmc3_regs[7], 0x1D);
    EXPECT_EQ(m.ram(bank_select_shadow), 7);

    // The ring is empty again: a new request is accepted.
    request_sound(m, func_F89A, 0x42);
    EXPECT_EQ(m.ram(sound_queue), 0x42);
    EXPECT_EQ(m.ram(sound_queue_write), 1);
}

TEST(KernelSound, FullRingDropsEvenARepeatedIdAndMusicIdIsStillStored) {
    Machine m;
    set_bank_start_values(m, 0x1C, 0x1D);
    m.set_ram(sound_queue, {1, 2, 3, 4, 5, 6, 7, 8});
    g_ram[sound_queue_write] = 3;
    g_ram[sound_queue_read] = 3;
    request_sound(m, func_F89A, 4);
    request_sound(m, func_F898, 0x21);
    EXPECT_EQ(m.ram(music_id), 0x21);
    EXPECT_EQ(m.ram(sound_queue_write), 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ram(sound_queue + i), i + 1);
    // The queue wraps from slot 7 to slot 0.
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    g_ram[sound_queue_write] = 7;
    request_sound(m, func_F898, 0x30);
    request_sound(m, func_F898, 0x31);
    EXPECT_EQ(m.ram(sound_queue + 7), 0x30);
    EXPECT_EQ(m.ram(sound_queue + 0), 0x31);
    EXPECT_EQ(m.ram(sound_queue_write), 1);
    EXPECT_EQ(m.ram(music_id), 0x31);
}

// The sound service falls due while $FF6B is writing the mapper: it only counts the
// frame; the interrupted switch then runs it before returning.
TEST(KernelSound, ServiceInsideBankSwitchIsPutOffAndRunByTheSwitch) {
    Machine m;
    DriverFixture driver;
    set_bank_start_values(m, 0x04, 0x09);
    m.map_prg(0x1C, 0x1D);
    request_sound(m, func_F89A, 0x11);
    request_sound(m, func_F898, 0x12);
    nes_write(0x2000, 0x80);
    uint8_t switching_at_nmi = 0xEE, pending_after_nmi = 0xEE;
    size_t driver_calls_in_nmi = 99;
    Machine::set_frame_callback([&] {
        switching_at_nmi = g_ram[bank_switching];
        nmi_mapper_work();
        Cpu6502 saved = g_cpu;
        kit_run(func_FF90);  // the post-NMI routine's service
        g_cpu = saved;
        pending_after_nmi = g_ram[sound_pending];
        driver_calls_in_nmi = g_driver_calls.size();
    });
    g_clock.frame_cycles = kFrameCycles - 20;  // falls on the store into prg_r6_applied
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call(func_FF6B), 1);
    EXPECT_EQ(switching_at_nmi, 1);
    EXPECT_EQ(pending_after_nmi, 1);
    EXPECT_EQ(driver_calls_in_nmi, 0u);
    ASSERT_EQ(g_driver_calls.size(), 3u);
    EXPECT_EQ(g_driver_calls[0].a, 0x11);
    EXPECT_EQ(g_driver_calls[1].a, 0x12);
    EXPECT_EQ(g_driver_calls[2].kind, 'u');
    EXPECT_EQ(g_driver_calls[2].r6, 0x16);
    EXPECT_EQ(g_driver_calls[2].r7, 0x17);
    EXPECT_EQ(m.ram(sound_pending), 0);
    EXPECT_EQ(m.ram(bank_switching), 0);
    MapperState st = mapper_state();
    EXPECT_EQ(st.mmc3_regs[6], 0x04);
    EXPECT_EQ(st.mmc3_regs[7], 0x09);
    EXPECT_EQ(g_cpu.S, 0xFF);
}

TEST(KernelSound, SwitchWithoutPendingServiceNeverCallsTheDriver) {
    Machine m;
    DriverFixture driver;
    set_bank_start_values(m, 0x04, 0x09);
    request_sound(m, func_F89A, 0x11);
    m.call(func_FF6B);
    EXPECT_TRUE(g_driver_calls.empty());
    EXPECT_EQ(m.ram(sound_queue), 0x11);
    // A switch nested in another only counts the put-off service.
    g_ram[bank_switching] = 1;
    g_ram[sound_pending] = 2;
    m.call(func_FF6B);
    EXPECT_TRUE(g_driver_calls.empty());
    EXPECT_EQ(m.ram(sound_pending), 3);
    EXPECT_EQ(m.ram(bank_switching), 1);
}

// ---- joypad --------------------------------------------------------------------------

constexpr uint8_t kA = 0x80, kB = 0x40, kSelect = 0x20, kStart = 0x10;
constexpr uint8_t kUp = 0x08, kDown = 0x04, kLeft = 0x02, kRight = 0x01;

struct PadCase {
    const char* what;
    uint8_t before, now;        // pad 1 at the previous read and at this one
    uint8_t pressed, held;      // expected joy1_pressed, joy1_held
};

TEST(KernelJoypad, EdgesAndOppositeDirections) {
    const PadCase cases[] = {
        {"new press", 0, kA | kRight, kA | kRight, kA | kRight},
        {"held over two reads", kA | kRight, kA | kRight, 0, kA | kRight},
        {"left and right", 0, kLeft | kRight | kA | kStart, kA | kStart, kA | kStart},
        {"up with left and right", 0, kUp | kLeft | kRight | kB, kB, kB},
        {"up and down while left held", kLeft, kLeft | kUp | kDown | kSelect, kSelect, kSelect},
        {"all released", kA | kB | kUp, 0, 0, 0},
    };
    for (const PadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        g_cpu.S = 0xFD;
        g_controller1_buttons = c.before;
        m.call(func_C545);
        g_controller1_buttons = c.now;
        m.call(func_C545);
        EXPECT_EQ(m.ram(joy1_pressed), c.pressed);
        EXPECT_EQ(m.ram(joy1_held), c.held);
        EXPECT_EQ(g_cpu.X, 0xFF);
        EXPECT_EQ(g_cpu.Y, c.now);  // raw byte of pad 1
        EXPECT_EQ(m.ram(joy2_pressed), 0);
        EXPECT_EQ(m.ram(joy2_held), 0);
    }
}

TEST(KernelJoypad, PadTwoAndNextEdgeAgainstTheRawState) {
    Machine m;
    g_cpu.S = 0xFD;
    g_controller2_buttons = kLeft | kRight;
    m.call(func_C545);
    EXPECT_EQ(m.ram(joy2_pressed), 0);
    EXPECT_EQ(m.ram(joy2_held), 0);
    // The held byte is stored masked, so Right still down after Left's release shows as
    // a new press.
    g_controller2_buttons = kRight | kA;
    m.call(func_C545);
    EXPECT_EQ(m.ram(joy2_pressed), kA | kRight);
    EXPECT_EQ(m.ram(joy2_held), kRight | kA);
    EXPECT_EQ(m.ram(joy1_held), 0);
}

// ---- palette fades -------------------------------------------------------------------

// Runs a fade on task fiber 0 with this test as the scheduler, resuming it after each
// frame wait (the scheduler pulls the saved Y and X and returns from the wait), and
// returns palette_buffer as it stood at every wait.
std::vector<std::array<uint8_t, 32>> run_fade_task(uint16_t entry) {
    std::vector<std::array<uint8_t, 32>> waits;
    g_cpu.S = 0xBF;
    g_ram[current_channel] = 0;
    coroutine_scheduler_setjmp();
    coroutine_start(0, entry);
    while (coroutine_has_context(0) && waits.size() < 64) {
        std::array<uint8_t, 32> pal{};
        for (int i = 0; i < 32; ++i) pal[i] = g_ram[palette_buffer + i];
        waits.push_back(pal);
        int yields, resumes, starts;
        uint8_t yield_s, resume_s;
        coroutine_get_debug_counters(&yields, &resumes, &starts, &yield_s, &resume_s);
        g_cpu.S = static_cast<uint8_t>(yield_s + 4);
        coroutine_resume(0);
    }
    return waits;
}

void set_base_palette(Machine& m) {
    for (int i = 0; i < 32; ++i) g_ram[palette_base + i] = static_cast<uint8_t>((i * 7) & 0x3F);
    m.set_ram(palette_base, {0x30, 0x0F, 0x21, 0x10});
}

uint8_t darkened(uint8_t colour, uint8_t level) {
    int v = colour - level;
    return v < 0 || (v & 0x80) ? 0x0F : static_cast<uint8_t>(v);
}

TEST(KernelFades, FadeOutTakesSixteenFramesAndEndsBlack) {
    Machine m;
    set_base_palette(m);
    auto waits = run_fade_task(0xC752);
    ASSERT_EQ(waits.size(), 16u);
    const uint8_t levels[4] = {0x10, 0x20, 0x30, 0x40};
    for (int step = 0; step < 4; ++step)
        for (int w = 0; w < 4; ++w)
            for (int i = 0; i < 32; ++i)
                EXPECT_EQ(waits[step * 4 + w][i], darkened(g_ram[palette_base + i], levels[step]))
                    << "step " << step << " entry " << i;
    // White fades $20, $10, $00, then black.
    EXPECT_EQ(waits[0][0], 0x20);
    EXPECT_EQ(waits[8][0], 0x00);
    EXPECT_EQ(waits[12][0], 0x0F);
    EXPECT_EQ(waits[0][1], 0x0F);  // black minus $10 has bit 7 set
    for (int i = 0; i < 32; ++i) EXPECT_EQ(m.ram(palette_buffer + i), 0x0F);
    EXPECT_EQ(m.ram(palette_upload_flag), 0xFF);
    EXPECT_EQ(m.ram(tmp_0f), 0x50);
}

TEST(KernelFades, FadeInTakesSixteenFramesAndEndsAtFullBrightness) {
    Machine m;
    set_base_palette(m);
    auto waits = run_fade_task(0xC74C);
    ASSERT_EQ(waits.size(), 16u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(waits[0][i], darkened(g_ram[palette_base + i], 0x30)) << i;
        EXPECT_EQ(waits[15][i], g_ram[palette_base + i]) << i;
        EXPECT_EQ(m.ram(palette_buffer + i), g_ram[palette_base + i]);
    }
    EXPECT_EQ(m.ram(tmp_0f), 0xF0);
}

TEST(KernelFades, BackgroundStepPacingAndSpritePalettes) {
    Machine m;
    set_base_palette(m);
    m.set_ram(fade_active, {0xFF, 0x10, 0x10});
    g_ram[frame_counter] = 5;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0);
    EXPECT_EQ(m.ram(fade_level), 0x10);

    g_ram[frame_counter] = 8;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0xFF);
    EXPECT_EQ(m.ram(fade_level), 0x20);
    EXPECT_EQ(g_cpu.Y, 0xFF);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.ram(palette_buffer + i), darkened(g_ram[palette_base + i], 0x10)) << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ(m.ram(palette_buffer + i), g_ram[palette_base + i]);

    g_ram[fade_active] = 0;
    g_ram[palette_upload_flag] = 0;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0);
}

struct BackgroundEnd {
    const char* what;
    uint8_t level, delta, zp71_before;
    uint8_t active_after, zp71_after, zp72_after;
};

TEST(KernelFades, BackgroundFadeEnds) {
    const BackgroundEnd cases[] = {
        {"fade out ends", 0x40, 0x10, 0x00, 0x00, 0x01, 0xFC},
        {"fade out wraps zp_71", 0x40, 0x10, 0xFF, 0x00, 0x00, 0x00},
        {"fade in ends", 0x00, 0xF0, 0x00, 0x00, 0x00, 0x00},
        {"fade goes on", 0x20, 0x10, 0x00, 0xFF, 0x00, 0xFC},
    };
    for (const BackgroundEnd& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        set_base_palette(m);
        m.set_ram(fade_active, {0xFF, c.level, c.delta});
        g_ram[zp_71] = c.zp71_before;
        g_ram[zp_72] = 0xFC;
        m.call(func_C798);
        EXPECT_EQ(m.ram(fade_active), c.active_after);
        EXPECT_EQ(m.ram(zp_71), c.zp71_after);
        EXPECT_EQ(m.ram(zp_72), c.zp72_after);
    }
}

// ---- table jump and random generator -------------------------------------------------

uint8_t g_jump_x, g_jump_y;
int g_jump_hits;
void test_jump_target() {
    g_jump_hits += 1;
    g_jump_x = g_cpu.X;
    g_jump_y = g_cpu.Y;
    rts();
}

TEST(KernelTableJump, JumpsThroughTheChosenEntryWithXAndYFromScratch) {
    Machine m;
    ScopedRoutine target(0xE321, kFixedBank, test_jump_target, "test_jump_target");
    g_jump_hits = 0;
    m.set_ram(0x0300, {0x00, 0x00, 0x21, 0xE3});  // entry 1 -> $E321
    m.set_ram(tmp_0e, {0x12, 0x34});
    g_cpu.S = 0xFD;
    g_ram[0x1FD] = 0x03;  // table high byte on top of the stack
    g_cpu.S = 0xFC;
    g_cpu.A = 0x00;
    g_cpu.Y = 2;
    m.call(func_C7E5);
    EXPECT_EQ(g_jump_hits, 1);
    EXPECT_EQ(g_jump_x, 0x12);
    EXPECT_EQ(g_jump_y, 0x34);
    EXPECT_EQ(m.ram(tmp_0c), 0x21);
    EXPECT_EQ(m.ram(tmp_0d), 0xE3);

    g_cpu.A = 0xE3;
    g_cpu.X = 0x21;
    g_cpu.S = 0xFD;
    m.call(func_C7F0);
    EXPECT_EQ(g_jump_hits, 2);
    EXPECT_EQ(g_jump_x, 0x12);
}

struct RngCase {
    uint32_t before, after;
    uint8_t a, carry;
};

TEST(KernelRandom, StepVectors) {
    const RngCase cases[] = {
        {0x88000000, 0x44000000, 0, 0},
        {0x02000000, 0x81000000, 2, 0},
        {0x02020000, 0x01010000, 0, 0},
        {0x00020001, 0x80010000, 2, 1},
        {0x00000000, 0x00000000, 0, 0},
    };
    for (const RngCase& c : cases) {
        SCOPED_TRACE(c.before);
        Machine m;
        g_cpu.S = 0xFD;
        for (int i = 0; i < 4; ++i) g_ram[rng_state + i] = static_cast<uint8_t>(c.before >> (24 - 8 * i));
        g_cpu.C = 1;
        m.call(func_C7FB);
        uint32_t after = 0;
        for (int i = 0; i < 4; ++i) after = after << 8 | g_ram[rng_state + i];
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(g_cpu.A, c.a);
        EXPECT_EQ(g_cpu.C, c.carry);
        EXPECT_EQ(g_cpu.X, 4);
        EXPECT_EQ(g_cpu.Y, 0);
    }
}

// $C811 carries on the shift loop from its increment and re-enters at $C80F.
TEST(KernelRandom, LoopTailReentersTheShift) {
    Machine m;
    g_cpu.S = 0xFD;
    m.set_ram(rng_state, {0x00, 0x80, 0x80, 0x80});
    g_cpu.X = 0;  // $E4 has been rotated; three more bytes to go
    g_cpu.Y = 4;
    g_cpu.C = 1;
    m.call(func_C811);
    EXPECT_EQ(m.ram(rng_state + 1), 0xC0);
    EXPECT_EQ(m.ram(rng_state + 2), 0x40);
    EXPECT_EQ(m.ram(rng_state + 3), 0x40);
    EXPECT_EQ(g_cpu.X, 4);
    EXPECT_EQ(g_cpu.Y, 0);
}

}  // namespace
