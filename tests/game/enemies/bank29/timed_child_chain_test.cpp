// Timed child chain of bank 29: a type-$19 child every 11 frames at the offsets of the
// current step, each with sound $27 and the step's colours in both copies of background
// palette 3; the fourth launch frees the object, a launch with no free slot costs a period,
// and steps past 7 read the bytes behind the tables.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Runs the object in slot 17 by whole engine passes or by direct calls, and watches the child
// slots, the sound queue and both palette copies. obj_work_b times the launches and obj_work_c is
// the step, which picks the offsets and colours of a launch and is then incremented. The object
// frees itself when the new step is a multiple of 4. Expected values come from the same arrays
// that fill the cartridge tables, so a changed array changes both sides together.
void func_A83F_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 17;
constexpr uint8_t kType = 0x20, kChild = 0x19;
// Offsets are added within one byte, so values from $80 up move the child back: $F8 is 8 px up.
constexpr uint8_t kDy[8] = {0x30, 0x08, 0xF8, 0x10, 0x20, 0xE0, 0x04, 0x40};
constexpr uint8_t kDx[8] = {0x20, 0x00, 0xF0, 0x08, 0x18, 0xE8, 0x30, 0x02};
constexpr uint8_t kPastTables = 0x5A;  // the first byte of the code behind the tables

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
// Gives each step and colour index its own value: step 2, colour 3 is $33. The low digit runs from
// 1 to 8, so no value equals the $0F the palettes are filled with, and a missing write shows.
uint8_t colour(int step, int c) { return static_cast<uint8_t>(0x01 + 0x10 * c + step); }

// The tables follow each other without a gap: 32 colour bytes from $A8BC, then the y offsets at
// $A8DC, the x offsets at $A8E4 and one more byte at $A8EC. Reads past step 7 depend on this
// order.
CartridgeBuilder chain_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA83F}, {kChild, 0xA82D}});
    std::vector<uint8_t> colours;
    for (int s = 0; s < 8; ++s)
        for (int i = 0; i < 4; ++i) colours.push_back(colour(s, i));
    c.put(29, 0xA8BC, colours);
    c.put(29, 0xA8DC, std::vector<uint8_t>(kDy, kDy + 8));
    c.put(29, 0xA8E4, std::vector<uint8_t>(kDx, kDx + 8));
    c.put(29, 0xA8EC, {kPastTables});
    return c;
}

struct ChainRig : Rig {
    explicit ChainRig(uint8_t first_step) : Rig(chain_cart()) {
        player(0x0010, 0x30);
        place(kSlot, kType, 0x01F0, 0xE0);
        set(obj_work_c, first_step);
        for (int i = 0; i < 0x20; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x0F;
        // The mark $77 in the other slots shows that a launch really clears the child's
        // obj_work_a.
        for (int s = 16; s < 32; ++s)
            if (s != kSlot) set(obj_work_a, 0x77, s);
    }
    int children() const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += at(obj_flags, s) == 0x80 && at(obj_type, s) == kChild;
        return n;
    }
};

// Callers expect a running total, so requests have to stay in the queue from launch to launch;
// four of them fit its eight entries.
int sound_requests(uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += g_ram[sound_queue + i] == id;
    return n;
}

// Checks all 32 colours of both copies, so a write outside $0C-$0F fails as well.
void expect_palette(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    const uint8_t want[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 0x20; ++i) {
        uint8_t w = i >= 0x0C && i < 0x10 ? want[i - 0x0C] : 0x0F;
        EXPECT_EQ(g_ram[palette_buffer + i], w) << i;
        EXPECT_EQ(g_ram[palette_base + i], w) << i;
    }
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
}

// Starting at 2, steps 2 and 3 launch and the count reaches 4, which ends the chain after two. The
// first launch needs no wait, so four launches fall on frames 1, 12, 23 and 34.
TEST(TimedChildChain, LaunchesEveryElevenFramesUntilTheStepCountReachesAMultipleOfFour) {
    struct Case {
        uint8_t first_step;
        int launches;
    } cases[] = {{0, 4}, {4, 4}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_step);
        ChainRig rig(c.first_step);
        int frame = 0;
        for (int n = 0; n < c.launches; ++n) {
            int step = c.first_step + n;
            int slot = 31 - n;
            // Cleared before each launch, so that the $FF checked afterwards comes from this
            // launch.
            g_ram[palette_upload_flag] = 0;
            for (int wait = 0; wait < (n == 0 ? 0 : 10); ++wait) {
                ASSERT_TRUE(rig.pass());
                ++frame;
                ASSERT_EQ(rig.children(), n) << "frame " << frame;
            }
            ASSERT_TRUE(rig.pass());
            ++frame;
            ASSERT_EQ(rig.children(), n + 1) << "frame " << frame;
            EXPECT_EQ(frame, 1 + 11 * n);
            SCOPED_TRACE(step);
            EXPECT_EQ(at(obj_type, slot), kChild);
            EXPECT_EQ(at(obj_anim, slot), 0x71);
            EXPECT_EQ(at(obj_hit_attr, slot), 0x00);
            EXPECT_EQ(at(obj_work_a, slot), 0x00);
            EXPECT_EQ(at(obj_x_screen, slot), 0x01);
            EXPECT_EQ(at(obj_x, slot), static_cast<uint8_t>(0xF0 + kDx[step])) << "no carry to the screen";
            EXPECT_EQ(at(obj_y, slot), static_cast<uint8_t>(0xE0 + kDy[step]));
            expect_palette(colour(step, 0), colour(step, 1), colour(step, 2), colour(step, 3));
            EXPECT_EQ(sound_requests(0x27), n + 1);
            EXPECT_EQ(at(obj_work_c), step + 1);
        }
        EXPECT_EQ(at(obj_flags), 0x00) << "freed on its last launch frame";
        EXPECT_EQ(at(obj_work_b), 9);
        // Thirty frames cover more than two periods, enough for a chain still running to show
        // another child.
        ASSERT_TRUE(rig.frames(30));
        EXPECT_EQ(rig.children(), c.launches);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// The step stays at 0 after the failed launch, so its child is delayed and not dropped. Slot 22 is
// freed straight after the first call, yet ten calls pass before the eleventh uses it: a free slot
// does not shorten the wait.
TEST(TimedChildChain, ALaunchWithNoFreeSlotCostsAPeriod) {
    ChainRig rig(0);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, 0x60, 0x0020, 0x20);
    ASSERT_TRUE(rig.call(kSlot, func_A83F_b14));
    EXPECT_EQ(at(obj_work_b), 10);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(g_ram[palette_upload_flag], 0x00);
    EXPECT_EQ(g_ram[palette_buffer + 0x0C], 0x0F);
    EXPECT_EQ(sound_requests(0x27), 0);
    set(obj_flags, 0x00, 22);
    for (int frame = 1; frame <= 10; ++frame) {
        ASSERT_TRUE(rig.call(kSlot, func_A83F_b14));
        ASSERT_EQ(at(obj_type, 22), 0x60) << frame;
    }
    ASSERT_TRUE(rig.call(kSlot, func_A83F_b14));
    EXPECT_EQ(at(obj_type, 22), kChild);
    EXPECT_EQ(at(obj_work_c), 1);
}

// Step 8 puts the child at y $E0 + $20 = $00 and x $F0 + $5A = $4A, and takes its four colours
// from the start of the y offsets.
TEST(TimedChildChain, StepsPastSevenReadTheBytesBehindTheTables) {
    ChainRig rig(8);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y, 31), static_cast<uint8_t>(0xE0 + kDx[0])) << "y offset 8 is x offset 0";
    EXPECT_EQ(at(obj_x, 31), static_cast<uint8_t>(0xF0 + kPastTables));
    expect_palette(kDy[0], kDy[1], kDy[2], kDy[3]);
    EXPECT_EQ(at(obj_work_c), 9);
    EXPECT_EQ(at(obj_flags), 0x80) << "9 is no multiple of 4: it goes on";
}

}  // namespace
