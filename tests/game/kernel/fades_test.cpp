// Palette fades with their frame waits and the background fade step.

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

// ---- palette fades -------------------------------------------------------------------

// Runs a fade on task fiber 0 with this test as the scheduler, resuming it after each
// frame wait (the scheduler pulls the saved Y and X and returns from the wait), and
// returns palette_buffer as it stood at every wait.
std::vector<std::array<uint8_t, 32>> run_fade_task(uint16_t entry) {
    // One entry per frame wait, copied before the task is resumed. What the fade does after its
    // last wait is not in the list, so callers check that in RAM.
    std::vector<std::array<uint8_t, 32>> waits;
    g_cpu.S = 0xBF;
    g_ram[current_channel] = 0;
    coroutine_scheduler_setjmp();
    coroutine_start(0, entry);
    // The cap of 64 waits ends the loop for a fade that never finishes; the callers' check for 16
    // entries then fails instead of the test hanging.
    while (coroutine_has_context(0) && waits.size() < 64) {
        std::array<uint8_t, 32> pal{};
        for (int i = 0; i < 32; ++i) pal[i] = g_ram[palette_buffer + i];
        waits.push_back(pal);
        int yields, resumes, starts;
        uint8_t yield_s, resume_s;
        coroutine_get_debug_counters(&yields, &resumes, &starts, &yield_s, &resume_s);
        // Four bytes above the stack pointer at the yield: the saved Y and X, then the two-byte
        // return address.
        g_cpu.S = static_cast<uint8_t>(yield_s + 4);
        coroutine_resume(0);
    }
    return waits;
}

void set_base_palette(Machine& m) {
    // The mask keeps each entry within $00-$3F: entry 10 gives 70 AND $3F = $06. The first four
    // are then replaced by fixed colours, so entry 0 is white and entry 1 black.
    for (int i = 0; i < 32; ++i) g_ram[palette_base + i] = static_cast<uint8_t>((i * 7) & 0x3F);
    m.set_ram(palette_base, {0x30, 0x0F, 0x21, 0x10});
}

// Expected colour at a fade level: $21 at level $10 gives $11, while $0F at $10 goes below zero
// and becomes black, $0F.
uint8_t darkened(uint8_t colour, uint8_t level) {
    int v = colour - level;
    return v < 0 || (v & 0x80) ? 0x0F : static_cast<uint8_t>(v);
}

TEST(KernelFades, FadeOutTakesSixteenFramesAndEndsBlack) {
    Machine m;
    set_base_palette(m);
    auto waits = run_fade_task(0xC752);
    ASSERT_EQ(waits.size(), 16u);
    // Each level holds for four waits, so waits[8] is the first at $30. The last level, $40, is
    // above the highest base colour, $3F, and so turns every entry black.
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
    // The level has moved one step of $10 past the last one shown, $40.
    EXPECT_EQ(m.ram(tmp_0f), 0x50);
}

TEST(KernelFades, FadeInTakesSixteenFramesAndEndsAtFullBrightness) {
    Machine m;
    set_base_palette(m);
    auto waits = run_fade_task(0xC74C);
    ASSERT_EQ(waits.size(), 16u);
    for (int i = 0; i < 32; ++i) {
        // The fade starts at level $30, not fully black: white is already $00 here, and colours
        // from $30 up show.
        EXPECT_EQ(waits[0][i], darkened(g_ram[palette_base + i], 0x30)) << i;
        EXPECT_EQ(waits[15][i], g_ram[palette_base + i]) << i;
        EXPECT_EQ(m.ram(palette_buffer + i), g_ram[palette_base + i]);
    }
    // One step of $10 below level 0, wrapped to eight bits.
    EXPECT_EQ(m.ram(tmp_0f), 0xF0);
}

TEST(KernelFades, BackgroundStepPacingAndSpritePalettes) {
    Machine m;
    set_base_palette(m);
    // Sets three bytes in a row: the active flag, the level and the amount added to the level at
    // each step.
    m.set_ram(fade_active, {0xFF, 0x10, 0x10});
    g_ram[frame_counter] = 5;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0);
    EXPECT_EQ(m.ram(fade_level), 0x10);

    g_ram[frame_counter] = 8;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0xFF);
    // The level is advanced after use: the colours below are darkened by the old $10, while $20 is
    // stored for the next step.
    EXPECT_EQ(m.ram(fade_level), 0x20);
    EXPECT_EQ(g_cpu.Y, 0xFF);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.ram(palette_buffer + i), darkened(g_ram[palette_base + i], 0x10)) << i;
    for (int i = 16; i < 32; ++i) EXPECT_EQ(m.ram(palette_buffer + i), g_ram[palette_base + i]);

    g_ram[fade_active] = 0;
    // The step above raised this flag, so it is cleared by hand. The counter still stands at 8,
    // which leaves the inactive fade as the only reason for no upload.
    g_ram[palette_upload_flag] = 0;
    m.call(func_C798);
    EXPECT_EQ(m.ram(palette_upload_flag), 0);
}

struct BackgroundEnd {
    const char* what;
    // Adding $F0 lowers the level by $10 in eight bits, which makes a fade in.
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
        // A nonzero start value tells a cleared zp_72 from an untouched one. It is cleared when
        // the fade in ends and when zp_71 wraps from $FF to 0.
        g_ram[zp_72] = 0xFC;
        m.call(func_C798);
        EXPECT_EQ(m.ram(fade_active), c.active_after);
        EXPECT_EQ(m.ram(zp_71), c.zp71_after);
        EXPECT_EQ(m.ram(zp_72), c.zp72_after);
    }
}

}  // namespace
