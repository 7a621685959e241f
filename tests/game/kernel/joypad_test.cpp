// The joypad read: button edges, opposite directions and the second pad.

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
#include "tests/support/harness.h"

namespace {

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

}  // namespace
