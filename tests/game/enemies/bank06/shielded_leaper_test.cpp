// Shielded leaper of bank 6 through the object engine (bank 28 at $8000, bank 6 at $A000):
// the step counter asks for sound $2A on each of its calls and leaps after the third; the
// shield countdown keeps hit attributes $AA until it runs out and then makes a vulnerable
// boss in state 3, also after the 256 calls of a countdown that starts at 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kType = 0xC2;
constexpr uint16_t kLoneReturn = 0xA1C7;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// State tables at $A261/$A266: the step counter in state 0, the countdown in state 2 and
// the lone RTS in states 1 and 3.
CartridgeBuilder leaper_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA003}});
    const uint16_t handlers[5] = {0xA348, kLoneReturn, 0xA3E0, kLoneReturn, kLoneReturn};
    std::vector<uint8_t> lo, hi;
    for (uint16_t h : handlers) {
        lo.push_back(static_cast<uint8_t>(h));
        hi.push_back(static_cast<uint8_t>(h >> 8));
    }
    c.put(6, 0xA261, lo);
    c.put(6, 0xA266, hi);
    return c;
}

struct LeaperRig : Rig {
    LeaperRig() : Rig(leaper_cart()) {
        m.map_prg(28, 6);
        g_ram[prg_r7] = 6;
        player(0x0040, 0x80);
        place(kSlot, kType, 0x00A0, 0x80);
        set(obj_work_a, 0x44);
        set(obj_work_c, 0x55);
    }
    std::vector<uint8_t> sounds() const {
        std::vector<uint8_t> out;
        for (int i = 0; i < 8; ++i)
            if (g_ram[sound_queue + i] != 0x88) out.push_back(g_ram[sound_queue + i]);
        return out;
    }
};

TEST(B06ShieldedLeaper, StepCounterSoundsEachStepAndLeapsAfterTheThird) {
    LeaperRig rig;
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(testing::Message() << "call " << call);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(rig.sounds(), std::vector<uint8_t>(static_cast<size_t>(call), 0x2A));
        EXPECT_EQ(at(obj_work_b), call);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_work_a), 0x44);
        EXPECT_EQ(at(obj_work_c), 0x55);
        EXPECT_EQ(at(obj_yspeed), 0xFF);
    }
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.sounds(), std::vector<uint8_t>(3, 0x2A));  // the leaping call sounds too
    EXPECT_EQ(at(obj_work_b), 3);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_a), 0x00);
    EXPECT_EQ(at(obj_work_c), 0x1E);
    EXPECT_EQ(at(obj_anim), 0x20);
    EXPECT_EQ(at(obj_anim_frame), 0x00);
    EXPECT_EQ(at(obj_yspeed), 0x06);
    EXPECT_EQ(at(obj_yspeed_sub), 0x80);
    // State 1 names the lone RTS: nothing more happens.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(rig.sounds().size(), 3u);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B06ShieldedLeaper, StepCounterPastThreeLeapsOnEveryCall) {
    LeaperRig rig;
    set(obj_work_b, 7);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_work_b), 8);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_c), 0x1E);
}

TEST(B06ShieldedLeaper, ShieldCountdownTurnsIntoAVulnerableBossInStateThree) {
    struct Case {
        uint8_t start;
        int shielded_calls;  // calls that keep the shield before the one that ends it
    };
    const Case cases[] = {{1, 0}, {2, 1}, {0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << int(c.start));
        LeaperRig rig;
        set(obj_flags, 0x82);
        set(obj_work_c, c.start);
        for (int i = 0; i < c.shielded_calls; ++i) {
            ASSERT_TRUE(rig.pass());
            ASSERT_EQ(at(obj_hit_attr), 0xAA) << "call " << i + 1;
            ASSERT_EQ(at(obj_flags), 0x82) << "call " << i + 1;
            ASSERT_EQ(at(obj_work_a), 0x44) << "call " << i + 1;
        }
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_c), 0);
        EXPECT_EQ(at(obj_flags), 0xC3);
        EXPECT_EQ(at(obj_hit_attr), 0xCA);
        EXPECT_EQ(at(obj_work_a), 0xCA);
        EXPECT_EQ(at(obj_anim_frame), 0xA3);  // the handler's high byte the dispatch left in A
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
