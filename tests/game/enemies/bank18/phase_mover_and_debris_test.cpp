// Phase-offset mover and falling debris of bank 18, run by the object engine (types $E3 and
// $E5 pointed at $AC97 and $AD25) and at the mover's two inner entries: the straight move by
// direction, the signed phase offsets with their screen test and carry, the phase timing,
// and the falling piece's gravity step and drift.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kMover = 0xE3;
constexpr uint8_t kDebris = 0xE5;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint32_t x24() { return at(obj_x_screen) << 16 | at(obj_x) << 8 | at(obj_x_sub); }

struct Phase {
    uint8_t y_sub, y, x_sub, x;
};

// Phase p of the four tables; the other phases move nothing. A byte behind the x table
// (in the launcher's wait table) is marked.
CartridgeBuilder mover_cart(std::initializer_list<std::pair<int, Phase>> phases) {
    CartridgeBuilder c = behaviour_rig::cart({{kMover, 0xAC97}, {kDebris, 0xAD25}});
    std::vector<uint8_t> ys(16), y(16), xs(16), x(16);
    for (auto [p, ph] : phases) {
        ys[p] = ph.y_sub;
        y[p] = ph.y;
        xs[p] = ph.x_sub;
        x[p] = ph.x;
    }
    c.put(18, 0xAD8E, ys);
    c.put(18, 0xAD9E, y);
    c.put(18, 0xADAE, xs);
    c.put(18, 0xADBE, x);
    c.put(18, 0xADD0, {0x05});
    return c;
}

struct MoverRig : Rig {
    explicit MoverRig(const CartridgeBuilder& c, uint8_t type = kMover) : Rig(c) {
        player(0x0020, 0x20);
        place(kSlot, type, 0x0180, 0x80);
        set(obj_work_b, 0x10);
        set(obj_work_c, 0x10);
    }
    bool entry(uint16_t addr) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        return call_addr(kSlot, addr) && g_cpu.X == kSlot;
    }
};

TEST(B18PhaseMover, StraightMoveByDirectionThenThePhaseOffset) {
    struct Case {
        uint8_t dir;
        uint32_t x;  // screen:x:sub
        uint8_t y, y_sub;
    } cases[] = {
        {0x09, 0x018140, 0x7F, 0x40},  // right 1.5, up 2, then x -0.25, y +1.25
        {0x06, 0x017E40, 0x83, 0x40},  // left, down
        {0x01, 0x018140, 0x83, 0x40},  // bit 3 clear: down
        {0x0A, 0x017E40, 0x7F, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        MoverRig rig(mover_cart({{0, {0x40, 0x01, 0xC0, 0xFF}}}));
        set(obj_dir, c.dir);
        set(obj_xspeed, 0x01);
        set(obj_xspeed_sub, 0x80);
        set(obj_yspeed, 0x02);
        set(obj_yspeed_sub, 0x00);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x24(), c.x);
        EXPECT_EQ(at(obj_y), c.y);
        EXPECT_EQ(at(obj_y_sub), c.y_sub);
        EXPECT_EQ(at(obj_y_screen), 0);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(g_ram[tmp_01], 0xFF) << "the x offset's sign";
        EXPECT_EQ(g_ram[tmp_00], 0x00) << "the y offset's sign";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B18PhaseMover, TheXOffsetCarriesIntoTheScreenByte) {
    struct Case {
        uint16_t x;
        uint8_t off;
        uint32_t after;
    } cases[] = {{0x0100, 0xFF, 0x00FF00}, {0x01FF, 0x01, 0x020000}, {0x0280, 0x7F, 0x02FF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MoverRig rig(mover_cart({{0, {0x00, 0x00, 0x00, c.off}}}));
        rig.place(kSlot, kMover, c.x, 0x80);
        set(obj_xspeed, 0);
        set(obj_yspeed, 0);
        set(obj_yspeed_sub, 0);
        set(obj_work_b, 0x10);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(x24(), c.after);
    }
}

TEST(B18PhaseMover, AYOffsetLeavingTheScreenFreesTheSlot) {
    struct Case {
        uint8_t y, off, y_speed, dir;
        bool freed;
        uint8_t y_after;
    } cases[] = {
        {0xF8, 0x10, 0, 0x08, true, 0x08},   // past $FF going down (an up move keeps $F8)
        {0x04, 0xF0, 0, 0x00, true, 0xF4},   // below 0 going up
        {0x40, 0xF0, 0, 0x00, false, 0x30},
        {0x40, 0x10, 0, 0x00, false, 0x50},
        {0xEF, 0x00, 2, 0x00, true, 0x01},   // the down move wraps the screen
        {0x01, 0x00, 2, 0x08, true, 0xEF},   // the up move wraps it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << int(c.y) << " offset " << int(c.off));
        MoverRig rig(mover_cart({{0, {0x00, c.off, 0x00, 0x01}}}));
        rig.place(kSlot, kMover, 0x0180, c.y);
        set(obj_dir, c.dir);
        set(obj_xspeed, 0);
        set(obj_yspeed, c.y_speed);
        set(obj_yspeed_sub, 0);
        set(obj_work_b, 0x10);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_y), c.y_after);
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x80);
        EXPECT_EQ(at(obj_x), c.freed ? 0x80 : 0x81) << "a freed mover skips the x offset";
        EXPECT_EQ(at(obj_work_b), c.freed ? 0x10 : 0x0F);
    }
}

TEST(B18PhaseMover, EachPhaseLastsWorkCFramesWhichGrowsAfterEverySixteenth) {
    struct Case {
        uint8_t a, b, c;
        uint8_t a_after, b_after, c_after;
    } cases[] = {
        {0x00, 0x02, 0x03, 0x00, 0x01, 0x03},  // phase goes on
        {0x00, 0x01, 0x03, 0x01, 0x03, 0x03},  // next phase, held c frames
        {0x0F, 0x01, 0x05, 0x00, 0x06, 0x06},  // a full cycle: c + 1
        {0x05, 0x00, 0x03, 0x05, 0xFF, 0x03},  // created with b = 0: 256 frames
        {0x05, 0x01, 0x00, 0x06, 0x00, 0x00},  // c = 0: the next phase lasts 256 frames
        {0x0F, 0x01, 0x00, 0x00, 0x01, 0x01},  // the same step ends a cycle: c = 1
        {0x12, 0x01, 0x02, 0x03, 0x02, 0x02},  // an unmasked phase masked on its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.a) << "/" << int(c.b) << "/" << int(c.c));
        MoverRig rig(mover_cart({}));
        set(obj_xspeed, 0);
        set(obj_yspeed, 0);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, c.a);
        set(obj_work_b, c.b);
        set(obj_work_c, c.c);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_work_a), c.a_after);
        EXPECT_EQ(at(obj_work_b), c.b_after);
        EXPECT_EQ(at(obj_work_c), c.c_after);
    }
}

TEST(B18PhaseMover, APhaseBeyondFifteenReadsTheBytesBehindEachTable) {
    // Phase $12 reads y_sub at $ADA0 (y[2]), y at $ADB0 (x_sub[2]), x_sub at $ADC0 (x[2]) and
    // x at $ADD0 (the launcher's wait table).
    MoverRig rig(mover_cart({{2, {0x00, 0x20, 0x40, 0x03}}}));
    rig.place(kSlot, kMover, 0x0110, 0x40);
    set(obj_xspeed, 0);
    set(obj_yspeed, 0);
    set(obj_yspeed_sub, 0);
    set(obj_work_a, 0x12);
    set(obj_work_b, 0x10);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y_sub), 0x20);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_x_sub), 0x03);
    EXPECT_EQ(at(obj_x), 0x15);
}

TEST(B18PhaseMover, InnerEntriesSkipTheMovesBeforeThem) {
    struct Case {
        uint16_t addr;
        uint8_t x, y;
    } cases[] = {{0xAC97, 0x82, 0x7D}, {0xACA7, 0x80, 0x7D}, {0xACB7, 0x80, 0x80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addr);
        MoverRig rig(mover_cart({}));
        set(obj_dir, 0x09);
        set(obj_xspeed, 0x02);
        set(obj_yspeed, 0x03);
        set(obj_yspeed_sub, 0x00);
        ASSERT_TRUE(rig.entry(c.addr));
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_y), c.y);
        EXPECT_EQ(at(obj_work_b), 0x0F) << "the phase step runs in every case";
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B18FallingDebris, FallsWithGravityAndDriftsByDirection) {
    struct Case {
        uint8_t dir;
        uint8_t x;
    } cases[] = {{0x01, 0x82}, {0x02, 0x7E}, {0x05, 0x82}, {0x00, 0x7E}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.dir));
        MoverRig rig(mover_cart({}), kDebris);
        set(obj_dir, c.dir);
        set(obj_xspeed, 0x02);
        set(obj_yspeed, 0x01);  // rising 1 px per frame
        set(obj_yspeed_sub, 0x00);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_x), c.x);
        EXPECT_EQ(at(obj_y), 0x7F);
        EXPECT_EQ(at(obj_yspeed), 0x00);
        EXPECT_EQ(at(obj_yspeed_sub), 0xAB) << "less gravity $55";
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
