// The sound request queue and the per-frame sound service, run on a synthetic cartridge.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/game/kernel/kernel_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace kernel_test;

// ---- sound queue and service ---------------------------------------------------------

struct DriverCall {
    char kind;  // 'r' request, 'u' update
    uint8_t a, x;
    uint8_t r6, r7;
};
std::vector<DriverCall> g_driver_calls;

// Notes the registers and the mapper's R6 and R7 at the moment of the call. The service puts the
// caller's banks back before it returns, so a later look could not show which banks the driver ran
// in.
void record_driver(char kind) {
    MapperState st = mapper_state();
    g_driver_calls.push_back({kind, g_cpu.A, g_cpu.X, st.mmc3_regs[6], st.mmc3_regs[7]});
}
// Overwrites Y on purpose: the service has to reach all eight slots even though the driver does
// not preserve that register.
void test_driver_request() { record_driver('r'); g_cpu.Y = 0x5A; rts(); }
void test_driver_update() { record_driver('u'); rts(); }

// Stands in for the driver's two entries. Bank 11 matches the 8 KB pair 0x16 and 0x17 expected in
// R6 and R7, as 0x16 is 22, twice 11. It must be alive while the service runs, and it empties the
// call log for each test.
struct DriverFixture {
    ScopedRoutine request{0x8003, 11, test_driver_request, "test_driver_request"};
    ScopedRoutine update{0x8000, 11, test_driver_update, "test_driver_update"};
    DriverFixture() { g_driver_calls.clear(); }
};

// The id is passed in A. Both entries queue it; func_F898 also records it in music_id.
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
        // The request uses these two bytes as scratch for X and the id, so a caller cannot keep
        // values of its own there.
        EXPECT_EQ(m.ram(tmp_00), 0x70);
        EXPECT_EQ(m.ram(tmp_01), id);
        // The carry of the slot test: clear while the slot was free, set when it was taken.
        EXPECT_EQ(g_cpu.C, id == 9 ? 0 : 1) << int(id);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ram(sound_queue + i), i + 1);
    // Eight accepted requests wrap the index from 7 to 0, and the dropped ninth does not move it.
    EXPECT_EQ(m.ram(sound_queue_write), 0);

    ASSERT_EQ(m.call(func_FF90), 1);
    // Eight requests and one update, which comes last, once the queue is drained.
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
    // The banks mapped before the service are back, although the driver ran in 0x16 and 0x17.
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
    // Equal indices occur with an empty ring as well as a full one, so what decides is whether the
    // slot at the write index holds 0x88. Here slot 3 holds 4, the very id requested next, and the
    // request is still dropped.
    g_ram[sound_queue_write] = 3;
    g_ram[sound_queue_read] = 3;
    request_sound(m, func_F89A, 4);
    request_sound(m, func_F898, 0x21);
    EXPECT_EQ(m.ram(music_id), 0x21);
    EXPECT_EQ(m.ram(sound_queue_write), 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.ram(sound_queue + i), i + 1);
    // The queue wraps from slot 7 to slot 0.
    m.set_ram(sound_queue, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88});
    // 0x30 goes into slot 7 and the index wraps to 0; 0x31 goes into slot 0 and leaves it at 1.
    // The read index, still 3, holds up neither request.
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
    // These start values match no expectation, so the test fails if the frame callback never runs.
    uint8_t switching_at_nmi = 0xEE, pending_after_nmi = 0xEE;
    size_t driver_calls_in_nmi = 99;
    Machine::set_frame_callback([&] {
        switching_at_nmi = g_ram[bank_switching];
        nmi_mapper_work();
        // The service changes registers that the interrupted switch is still using, so they are
        // put back as an interrupt's return would do.
        Cpu6502 saved = g_cpu;
        kit_run(func_FF90);  // the post-NMI routine's service
        g_cpu = saved;
        pending_after_nmi = g_ram[sound_pending];
        driver_calls_in_nmi = g_driver_calls.size();
    });
    g_clock.frame_cycles = kFrameCycles - 20;  // falls on the store into prg_r6_applied
    // The routine's final RTS takes two bytes off the stack, so 0xFD must end as 0xFF. Another
    // value would mean that the put-off service left the stack unbalanced.
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call(func_FF6B), 1);
    EXPECT_EQ(switching_at_nmi, 1);
    EXPECT_EQ(pending_after_nmi, 1);
    EXPECT_EQ(driver_calls_in_nmi, 0u);
    // The one put-off service does its full work: both queued ids in order, then the update.
    ASSERT_EQ(g_driver_calls.size(), 3u);
    EXPECT_EQ(g_driver_calls[0].a, 0x11);
    EXPECT_EQ(g_driver_calls[1].a, 0x12);
    EXPECT_EQ(g_driver_calls[2].kind, 'u');
    EXPECT_EQ(g_driver_calls[2].r6, 0x16);
    EXPECT_EQ(g_driver_calls[2].r7, 0x17);
    EXPECT_EQ(m.ram(sound_pending), 0);
    EXPECT_EQ(m.ram(bank_switching), 0);
    MapperState st = mapper_state();
    // The switch ends on the banks it was asked for, not on the driver's 0x16 and 0x17 or the 0x1C
    // and 0x1D mapped before it.
    EXPECT_EQ(st.mmc3_regs[6], 0x04);
    EXPECT_EQ(st.mmc3_regs[7], 0x09);
    EXPECT_EQ(g_cpu.S, 0xFF);
}

TEST(KernelSound, SwitchWithoutPendingServiceNeverCallsTheDriver) {
    Machine m;
    DriverFixture driver;
    set_bank_start_values(m, 0x04, 0x09);
    request_sound(m, func_F89A, 0x11);
    // With no service pending the queued id stays where it is; a bank switch alone does not drain
    // the queue.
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

}  // namespace
