// The palette cycler of bank 9, called through the bank's entry table as the stage loop
// calls it: the (L + 1)(H + 1) rhythm, the freeze under the menu window and fades, the
// upload request it keeps or drops, the order of the entries, the copy into palette_base and
// the colour offset of large colour set numbers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

constexpr int kHookBank = 9;
constexpr uint16_t kSiteCycler = 0xCB28;  // the stage loop's call of $800F

// Bank 9's $8500-$87FF: every byte a pattern of its address, then the descriptors set on top.
struct CyclerRig {
    CartridgeBuilder cart;
    std::vector<uint8_t> area = std::vector<uint8_t>(0x300);
    std::unique_ptr<Machine> m;

    CyclerRig() {
        for (int i = 0; i < 0x300; ++i) area[static_cast<size_t>(i)] = static_cast<uint8_t>(0x0B + 7 * i);
        // Colour set c: its three colours are $C0 + c, c, $80 + c (sets 0-37).
        for (int c = 0; c < 38; ++c) {
            set(static_cast<uint16_t>(palette_cycle_colours + 3 * c), static_cast<uint8_t>(0xC0 + c));
            set(static_cast<uint16_t>(palette_cycle_colours + 3 * c + 1), static_cast<uint8_t>(c));
            set(static_cast<uint16_t>(palette_cycle_colours + 3 * c + 2), static_cast<uint8_t>(0x80 + c));
        }
    }
    void set(uint16_t addr, uint8_t v) { area[static_cast<size_t>(addr - 0x8500)] = v; }
    uint8_t at(uint16_t addr) const { return area[static_cast<size_t>(addr - 0x8500)]; }
    // Descriptor `id` at offset d: last step L, hold H, palette index p, colour sets.
    void descriptor(int id, uint8_t d, uint8_t last, uint8_t hold, uint8_t p, const std::vector<uint8_t>& sets) {
        set(static_cast<uint16_t>(palette_cycle_descriptors + id), d);
        uint16_t a = static_cast<uint16_t>(palette_cycle_descriptor + d);
        set(a, last);
        set(static_cast<uint16_t>(a + 1), hold);
        set(static_cast<uint16_t>(a + 2), p);
        for (size_t s = 0; s < sets.size(); ++s) set(static_cast<uint16_t>(a + 3 + s), sets[s]);
    }
    void boot() {
        cart.put(kHookBank, 0x8500, area);
        m = std::make_unique<Machine>(cart);
        m->map_prg(kHookBank, 0);
        g_ram[prg_r6] = kHookBank;
        g_cpu.S = 0xBF;
    }
    void entry(int x, bool on, uint8_t id) {
        g_ram[palette_cycle_on + x] = on ? 0x80 : 0x7F;
        g_ram[palette_cycle_id + x] = id;
        g_ram[palette_cycle_step + x] = 0;
        g_ram[palette_cycle_timer + x] = 0;
    }
    void frame() {
        ASSERT_TRUE(jsr_addr(kSiteCycler, 0x800F));
        ASSERT_EQ(g_cpu.S, 0xBF);
    }
};

TEST(PaletteCycler, StepsEveryHoldPlusOneFramesThroughLastPlusOneSteps) {
    struct Case {
        uint8_t last, hold;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{0, 3}, Case{3, 2}, Case{1, 5}}) {
        SCOPED_TRACE(testing::Message() << "L " << int(c.last) << " H " << int(c.hold));
        CyclerRig rig;
        rig.descriptor(2, 0x10, c.last, c.hold, 0x05, {7, 8, 9, 10});
        rig.boot();
        rig.entry(1, true, 2);
        const int period = (c.last + 1) * (c.hold + 1);
        std::vector<int> change_frames;
        std::vector<int> steps;
        for (int frame = 1; frame <= 2 * period; ++frame) {
            g_ram[palette_buffer + 5] = 0;
            g_ram[palette_upload_flag] = 0;  // uploaded by the NMI in between
            rig.frame();
            if (g_ram[palette_upload_flag] != 0) {
                change_frames.push_back(frame);
                int step = g_ram[palette_cycle_step + 1];
                steps.push_back(step);
                uint8_t set = static_cast<uint8_t>(7 + step);
                // Colours of the step's set at palette entries 5-7, in the buffer and the base.
                EXPECT_EQ(g_ram[palette_buffer + 5], 0xC0 + set);
                EXPECT_EQ(g_ram[palette_buffer + 6], set);
                EXPECT_EQ(g_ram[palette_buffer + 7], 0x80 + set);
                EXPECT_EQ(g_ram[palette_base + 5], 0xC0 + set);
                EXPECT_EQ(g_ram[palette_base + 6], set);
                EXPECT_EQ(g_ram[palette_base + 7], 0x80 + set);
                EXPECT_EQ(g_ram[palette_buffer + 4], 0);
                EXPECT_EQ(g_ram[palette_buffer + 8], 0);
            } else {
                EXPECT_EQ(g_ram[palette_buffer + 5], 0) << frame;
            }
        }
        std::vector<int> want_frames, want_steps;
        for (int k = 1; k <= 2 * (c.last + 1); ++k) {
            want_frames.push_back(k * (c.hold + 1));
            want_steps.push_back(k % (c.last + 1));
        }
        EXPECT_EQ(change_frames, want_frames);
        EXPECT_EQ(steps, want_steps);
    }
}

TEST(PaletteCycler, MenuWindowAndFadesFreezeEverything) {
    struct Case {
        uint8_t zp72, fade;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{0x80, 0xFF}}) {
        SCOPED_TRACE(testing::Message() << int(c.zp72) << " " << int(c.fade));
        CyclerRig rig;
        rig.descriptor(0, 0, 1, 0, 0x00, {1, 2});
        rig.boot();
        rig.entry(0, true, 0);
        g_ram[zp_72] = c.zp72;
        g_ram[fade_active] = c.fade;
        g_ram[palette_upload_flag] = 0xFE;
        g_ram[tmp_11] = 0x44;
        for (int i = 0; i < 3; ++i) rig.frame();
        EXPECT_EQ(g_ram[palette_upload_flag], 0xFE);
        EXPECT_EQ(g_ram[palette_cycle_timer], 0);
        EXPECT_EQ(g_ram[palette_cycle_step], 0);
        EXPECT_EQ(g_ram[palette_buffer], 0);
        EXPECT_EQ(g_ram[tmp_11], 0x44);
        // Once both are clear the cycle goes on from where it stood.
        g_ram[zp_72] = 0;
        g_ram[fade_active] = 0;
        rig.frame();
        EXPECT_EQ(g_ram[palette_cycle_step], 1);
    }
}

TEST(PaletteCycler, PendingUploadKeepsOnlyBitZeroPlusTheEntriesThatStepped) {
    struct Case {
        uint8_t pending;
        int stepping;  // entries that begin a step this frame
        uint8_t want;
    };
    const Case cases[] = {{0x00, 0, 0}, {0xFF, 0, 1}, {0xFE, 0, 0}, {0x01, 0, 1}, {0xFE, 1, 1},
                          {0xFF, 1, 2}, {0x00, 3, 3}, {0xFF, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.pending) << " " << c.stepping);
        CyclerRig rig;
        rig.descriptor(0, 0, 3, 0, 0x00, {1, 2, 3, 4});  // steps every frame
        rig.descriptor(1, 8, 3, 9, 0x10, {1, 2, 3, 4});  // holds 10 frames
        rig.boot();
        for (int x = 0; x < 4; ++x) rig.entry(x, true, x < c.stepping ? 0 : 1);
        g_ram[palette_upload_flag] = c.pending;
        rig.frame();
        EXPECT_EQ(g_ram[palette_upload_flag], c.want);
    }
}

TEST(PaletteCycler, InactiveEntriesStandStillAndTheLowerEntryWins) {
    CyclerRig rig;
    rig.descriptor(0, 0, 1, 0, 0x09, {3, 4});
    rig.descriptor(1, 5, 1, 0, 0x09, {20, 21});
    rig.boot();
    rig.entry(0, true, 0);
    rig.entry(1, false, 0);
    rig.entry(2, true, 1);
    g_ram[palette_cycle_on + 3] = 0x00;
    g_ram[palette_cycle_id + 3] = 1;
    rig.frame();
    // Entry 2 wrote set 21 first, entry 0 wrote set 4 over it.
    EXPECT_EQ(g_ram[palette_buffer + 9], 0xC0 + 4);
    EXPECT_EQ(g_ram[palette_base + 11], 0x80 + 4);
    EXPECT_EQ(g_ram[palette_cycle_step + 2], 1);
    EXPECT_EQ(g_ram[palette_cycle_timer + 1], 0);
    EXPECT_EQ(g_ram[palette_cycle_timer + 3], 0);
    EXPECT_EQ(g_ram[palette_upload_flag], 2);
}

TEST(PaletteCycler, ColourOffsetAddsTheDoublingsCarry) {
    // Offset 2c + c + (bit 7 of c), 8 bits; the three reads are at $858E + offset, Y + 1, Y + 2
    // with the 8-bit Y wrapping.
    struct Case {
        uint8_t set;
        uint8_t offset;
    };
    const Case cases[] = {{0x00, 0x00}, {0x25, 0x6F}, {0x54, 0xFC}, {0x55, 0xFF}, {0x56, 0x02},
                          {0x7F, 0x7D}, {0x80, 0x81}, {0xAB, 0x02}, {0xFF, 0xFE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "set $" << int(c.set));
        CyclerRig rig;
        rig.descriptor(0, 0x20, 1, 0, 0x02, {0, c.set});
        rig.boot();
        rig.entry(3, true, 0);
        rig.frame();
        for (int k = 0; k < 3; ++k) {
            uint16_t from = static_cast<uint16_t>(palette_cycle_colours + static_cast<uint8_t>(c.offset + k));
            EXPECT_EQ(g_ram[palette_buffer + 2 + k], rig.at(from)) << k;
            EXPECT_EQ(g_ram[palette_base + 2 + k], rig.at(from)) << k;
        }
    }
}

TEST(PaletteCycler, StepEntryCountsIntoTmp11) {
    CyclerRig rig;
    rig.descriptor(4, 0x30, 2, 1, 0x0C, {5, 6, 7});
    rig.boot();
    rig.entry(2, true, 4);
    g_ram[tmp_11] = 0x10;
    g_cpu.X = 2;
    ASSERT_TRUE(jsr(0x8533, func_A53F_b4));  // hold frame: counted only
    EXPECT_EQ(g_ram[palette_cycle_timer + 2], 1);
    EXPECT_EQ(g_ram[tmp_11], 0x10);
    g_cpu.X = 2;
    ASSERT_TRUE(jsr(0x8533, func_A53F_b4));  // step 1 begins
    EXPECT_EQ(g_ram[palette_cycle_timer + 2], 0);
    EXPECT_EQ(g_ram[palette_cycle_step + 2], 1);
    EXPECT_EQ(g_ram[tmp_11], 0x11);
    EXPECT_EQ(g_ram[tmp_00], 0);
    EXPECT_EQ(g_ram[palette_buffer + 0x0C], 0xC0 + 6);
}

}  // namespace
