// The column object of bank 18 through the object engine, with its tables at their run
// addresses: appearing, the fallers that end on y $98, the head's wait, its slow and fast
// bounces along y $98, the settle at its x and the sinking with a brick dropped every
// 16 px, and the dropped bricks that queue their metatile (or nothing, bit 7) while
// ppu_update_flag is 0, number $14 revealing slot 31.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Runs objects of type $E2 through engine frames and checks their slots and the tile update
// buffer. Columns have animation $7E and dropped bricks $7F; a column's obj_work_a is 0 for the
// head and another number for a faller. The head bounces to its settle x, then sinks and makes
// bricks, which later queue tiles once ppu_update_flag is 0. Slot 31 is shared state, because
// bricks write its obj_work_a, so what sits there matters. The functions declared here are entries
// inside the head's code, which two tests call directly.
void func_84DF_b9();
void func_8500_b9();
void func_8503_b9();
void func_853F_b9();

namespace {

using behaviour_rig::Rig;

// Slot 24 lies below the slots that the five bricks take, 30 down to 26.
constexpr int kHead = 24;
constexpr uint8_t kColumnType = 0xE2;
constexpr uint8_t kIdleType = 0xE7;  // entered at $A423, a lone RTS: holds slot 31 as the boss would
// The row is the high nibble of settle x + $60 in a byte: x $A0 gives row 0, $C0 row 2, $E0 row 4.
// The value is the number of the first of five bricks.
constexpr uint8_t kStarts[5] = {0x02, 0x07, 0x0C, 0x10, 0x13};  // drop_start_index_table

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

// Brick k: metatile k AND 7, bit 7 for k = 9 and k = $15; address $2300 + 2k.
uint8_t metatile(int k) { return k == 9 || k == 0x15 ? 0x80 : static_cast<uint8_t>(k & 7); }
uint8_t ppu_lo(int k) { return static_cast<uint8_t>(2 * k); }
// No two tiles share a value: metatile 6 is $B8 to $BB and metatile 7 ends at $BF, so a wrong
// metatile or order shows in the buffer.
uint8_t tile(int m, int n) { return static_cast<uint8_t>(0xA0 + 4 * m + n); }

CartridgeBuilder column_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kColumnType, 0xA006}, {kIdleType, 0xA423}});
    std::vector<uint8_t> metas, his, los, tiles;
    for (int k = 0; k < 25; ++k) metas.push_back(metatile(k)), his.push_back(0x23), los.push_back(ppu_lo(k));
    for (int m = 0; m < 8; ++m)
        for (int n = 0; n < 4; ++n) tiles.push_back(tile(m, n));
    c.put(18, 0xA70A, std::vector<uint8_t>(kStarts, kStarts + 5));
    // The tables lie back to back: three of 25 ($19) entries, then 32 tiles ending at $A779. An
    // index past one table therefore reads the next, which the last test depends on.
    c.put(18, 0xA70F, metas).put(18, 0xA728, his).put(18, 0xA741, los).put(18, 0xA75A, tiles);
    return c;
}

struct ColumnRig : Rig {
    ColumnRig() : Rig(column_cart()) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        player(0x0010, 0x40);
    }
    // A column object (animation $7E) of number n at x, y.
    void column(int s, uint8_t n, uint8_t x, uint8_t y) {
        place(s, kColumnType, x, y);
        set(obj_anim, 0x7E, s);
        set(obj_work_a, n, s);
        set(obj_yspeed_sub, 0x00, s);
        set(obj_yspeed, 0x04, s);
        set(obj_hit_attr, 0x80, s);
    }
    // A dropped brick k in slot s at frame f.
    void dropped(int s, int k, uint8_t frame) {
        // The position does not decide where the tiles go; the queued address comes from the
        // number k.
        place(s, kColumnType, 0x0060, 0x78);
        set(obj_anim, 0x7F, s);
        set(obj_work_a, static_cast<uint8_t>(k), s);
        set(obj_anim_frame, frame, s);
        set(obj_anim_timer, 0x06, s);
    }
    // The head and the fallers have the same type, so the animation is needed to single out the
    // bricks.
    int bricks() const {
        int n = 0;
        for (int s = 16; s < 32; ++s)
            n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kColumnType && at(obj_anim, s) == 0x7F;
        return n;
    }
};

TEST(B18Column, AnAppearingColumnTurnsToItsColumnAnimationAtFrameTwo) {
    // y stays $58 in both cases, so even the frame that changes the animation does not yet apply
    // the speed of 4.
    for (uint8_t frame : {0, 2}) {
        ColumnRig rig;
        rig.column(kHead, 0, 0x40, 0x58);
        set(obj_anim, 0x71, kHead);
        set(obj_anim_frame, frame, kHead);
        ASSERT_TRUE(rig.frames(1));
        EXPECT_EQ(at(obj_anim, kHead), frame == 2 ? 0x7E : 0x71);
        EXPECT_EQ(at(obj_y, kHead), 0x58) << "no move while appearing";
    }
}

TEST(B18Column, FallersDropByTheirSpeedAndVanishOnTheFloorLine) {
    ColumnRig rig;
    // From $78 to $98 is 8 frames of 4 px: frame 7 ends on $94 with the slot in use, frame 8
    // reaches the line and frees it.
    rig.column(kHead, 3, 0x40, 0x78);
    for (int f = 1; f < 8; ++f) {
        ASSERT_TRUE(rig.frames(1));
        ASSERT_EQ(at(obj_y, kHead), 0x78 + 4 * f);
        ASSERT_EQ(at(obj_flags, kHead), 0x80);
    }
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_y, kHead), 0x98);
    EXPECT_EQ(at(obj_flags, kHead), 0x00);
}

TEST(B18Column, TheHeadWaitsThenChoosesTwoSlowJumpsAndThenFastOnes) {
    ColumnRig rig;
    // Starting at x $08 leaves room for three jumps before the low byte would wrap and break the
    // check that x never falls.
    rig.column(kHead, 0, 0x08, 0x98);
    set(obj_work_b, 3, kHead);
    set(obj_work_c, 0xFF, kHead);  // never passed
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_work_b, kHead), 1);
    EXPECT_EQ(at(obj_y, kHead), 0x98) << "still waiting";
    ASSERT_TRUE(rig.frames(1));
    // The speed choice lowers obj_work_d and goes by its sign: 1 here and 0 after the first
    // landing are slow, $FF after the second and $FE after the third are fast.
    EXPECT_EQ(at(obj_work_d, kHead), 1);
    EXPECT_EQ(at(obj_yspeed, kHead), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub, kHead), 0xA3);
    EXPECT_EQ(at(obj_xspeed, kHead), 0x01);
    EXPECT_EQ(at(obj_xspeed_sub, kHead), 0xBD);
    // Jumps: each landing below the line puts the head on y $98 and chooses again.
    const uint8_t fast[2] = {0x06, 0x87};
    int landings = 0;
    uint8_t last_x = at(obj_x, kHead);
    for (int f = 0; f < 200 && landings < 3; ++f) {
        // A speed is chosen on landing and not in the air, so a change of obj_work_d marks a
        // landing.
        const uint8_t d = at(obj_work_d, kHead);
        ASSERT_TRUE(rig.frames(1));
        ASSERT_GE(at(obj_x, kHead), last_x) << "always to the right";
        last_x = at(obj_x, kHead);
        if (at(obj_work_d, kHead) != d) {
            ++landings;
            EXPECT_EQ(at(obj_y, kHead), 0x98);
            const bool is_fast = static_cast<int8_t>(at(obj_work_d, kHead)) < 0;
            EXPECT_EQ(is_fast, landings >= 2) << "landing " << landings;
            EXPECT_EQ(at(obj_yspeed, kHead), is_fast ? fast[0] : 0x04);
            EXPECT_EQ(at(obj_yspeed_sub, kHead), is_fast ? fast[1] : 0xA3);
            EXPECT_EQ(at(obj_xspeed, kHead), is_fast ? 0x02 : 0x01);
            EXPECT_EQ(at(obj_xspeed_sub, kHead), is_fast ? 0x72 : 0xBD);
        } else {
            ASSERT_LE(at(obj_y, kHead), 0x98) << "never below the line at a frame's end";
        }
    }
    EXPECT_EQ(landings, 3);
    EXPECT_EQ(at(obj_flags, kHead) & 0x0F, 0) << "still bouncing";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B18Column, AHeadWithNoWaitBouncesAtOnceWithTheSpeedsItHas) {
    ColumnRig rig;
    rig.column(kHead, 0, 0x20, 0x90);
    set(obj_work_c, 0xF0, kHead);
    set(obj_xspeed, 3, kHead);
    set(obj_yspeed, 0x02, kHead);
    // In a bounce a positive obj_yspeed moves the head up, while in the fall and the sinking the
    // same field moves it down.
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_x, kHead), 0x23);
    EXPECT_EQ(at(obj_y, kHead), 0x8E) << "up by 2 before gravity";
    // A speed choice would have taken this 0 to $FF.
    EXPECT_EQ(at(obj_work_d, kHead), 0) << "no speed choice before its first landing";
}

TEST(B18Column, TheHeadSettlesPastItsXAndSinksDroppingFiveBricks) {
    ColumnRig rig;
    const uint8_t settle = 0xC0;
    // From $BF a move of 2 reaches $C1, past the settle x, and the head is then put on $C0
    // exactly.
    rig.column(kHead, 0, settle - 1, 0x98);
    set(obj_work_c, settle, kHead);
    set(obj_xspeed, 0x02, kHead);
    set(obj_yspeed, 0x01, kHead);
    set(obj_hit_attr, 0x81, kHead);
    // $C0 + $60 is $20 in a byte, so row 2: the bricks are numbers $0C to $10.
    const uint8_t first = kStarts[((settle + 0x60) & 0xFF) >> 4];
    rig.place(31, kIdleType, 0x0000, 0x10);  // a brick in slot 31 would overwrite its own number
    // One frame: right by 2 passes the settle x: x = settle, y $58, and the first drop.
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_x, kHead), settle);
    EXPECT_EQ(at(obj_flags, kHead), 0x81);
    // obj_work_d changes its use here: it counted speed choices in the bounce, and now holds the
    // number of the next brick.
    EXPECT_EQ(at(obj_work_d, kHead), first + 1);
    EXPECT_EQ(at(obj_y, kHead), 0x5C) << "dropped at $58, then 4 down";
    EXPECT_EQ(at(obj_yspeed, kHead), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub, kHead), 0x00);
    ASSERT_EQ(rig.bricks(), 1);
    const int b = 30;
    EXPECT_EQ(at(obj_work_a, b), first);
    EXPECT_EQ(at(obj_x, b), settle);
    EXPECT_EQ(at(obj_y, b), 0x58);
    EXPECT_EQ(at(obj_x_screen, b), at(obj_x_screen, kHead));
    // The head was given $81 instead of the $80 from column(), so this shows that the brick has
    // the head's value.
    EXPECT_EQ(at(obj_hit_attr, b), 0x81);
    EXPECT_EQ(at(obj_type, b), kColumnType);
    EXPECT_EQ(at(obj_flags, b), 0x80);
    EXPECT_EQ(at(obj_anim_frame, b), 0x00);
    // The rest of the way, 4 px a frame: bricks at $68, $78, $88 and $98; the head ends on $98.
    int frames = 0;
    while ((at(obj_flags, kHead) & 0x80) && frames < 20) {
        // A brick that reached frame 3 would queue its tiles and free its slot, and the count of
        // five below would fall short.
        for (int s = 16; s < 32; ++s)
            if (s != kHead) set(obj_anim_frame, 0, s);  // the bricks wait on frame 0
        ASSERT_TRUE(rig.frames(1));
        ++frames;
    }
    // The first frame left the head at $5C. Fifteen more bring it to $98, and the sixteenth drops
    // the last brick there and frees the head without another move.
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(at(obj_y, kHead), 0x98);
    EXPECT_EQ(at(obj_flags, kHead), 0x00);
    ASSERT_EQ(rig.bricks(), 5);
    for (int n = 0; n < 5; ++n) {
        const int s = 30 - n;
        EXPECT_EQ(at(obj_work_a, s), first + n) << "slot " << s;
        EXPECT_EQ(at(obj_y, s), 0x58 + 0x10 * n) << "slot " << s;
    }
}

TEST(B18Column, WithNoFreeSlotAtADropPointTheHeadStaysForTheFrame) {
    ColumnRig rig;
    // $68 is a drop point, $10 below the start of the sink at $58.
    rig.column(kHead, 0, 0x80, 0x68);
    set(obj_flags, 0x81, kHead);
    set(obj_work_d, 7, kHead);
    for (int s = 16; s < 32; ++s)
        if (s != kHead) set(obj_flags, 0x80, s);
    ASSERT_TRUE(rig.frames(2));
    // Neither y nor the brick number moves on, so no brick is skipped: the same drop is tried
    // again until slot 20 is free and receives number 7.
    EXPECT_EQ(at(obj_y, kHead), 0x68);
    EXPECT_EQ(at(obj_work_d, kHead), 7);
    set(obj_flags, 0x00, 20);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_y, kHead), 0x6C);
    EXPECT_EQ(at(obj_work_d, kHead), 8);
    EXPECT_EQ(at(obj_work_a, 20), 7);
}

TEST(B18Column, TheSpeedChoiceEntriesSetTheFastSet) {
    // The entries start at different depths of one path. $84DF lowers obj_work_d and chooses;
    // $8500 stores A in obj_yspeed but leaves the sub speed; $8503 leaves both and sets just the
    // fast x speeds.
    struct Case {
        RoutineFn fn;
        uint8_t a, d;
        uint8_t yspeed, yspeed_sub, d_after;
    } const cases[] = {{func_84DF_b9, 0x00, 0x00, 0x06, 0x87, 0xFF},
                       {func_84DF_b9, 0x00, 0x02, 0x04, 0xA3, 0x01},
                       {func_8500_b9, 0x33, 0x05, 0x33, 0x11, 0x05},
                       {func_8503_b9, 0x33, 0x05, 0x22, 0x11, 0x05}};
    for (const Case& c : cases) {
        ColumnRig rig;
        rig.column(kHead, 0, 0x40, 0x98);
        set(obj_work_d, c.d, kHead);
        set(obj_yspeed, 0x22, kHead);
        set(obj_yspeed_sub, 0x11, kHead);
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kHead;
        g_cpu.A = c.a;
        ASSERT_TRUE(jsr(0x8074, c.fn));
        EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop);
        EXPECT_EQ(at(obj_yspeed, kHead), c.yspeed);
        EXPECT_EQ(at(obj_yspeed_sub, kHead), c.yspeed_sub);
        EXPECT_EQ(at(obj_work_d, kHead), c.d_after);
        // $A3 belongs to the slow set. The $11 that two entries leave in place counts as fast,
        // because both go on to the fast x speeds.
        const bool fast = c.yspeed_sub != 0xA3;
        EXPECT_EQ(at(obj_xspeed, kHead), fast ? 0x02 : 0x01);
        EXPECT_EQ(at(obj_xspeed_sub, kHead), fast ? 0x72 : 0xBD);
    }
}

TEST(B18Column, TheSettleEntryStartsTheSinkFromYFiftyEight) {
    ColumnRig rig;
    rig.column(kHead, 0, 0x80, 0x98);
    set(obj_work_d, 4, kHead);
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kHead;
    // The start table is not used here: x $80 would give row $0E, outside its five, and the brick
    // number is the 4 already in obj_work_d. The drop and the first 4 px both happen in this call.
    ASSERT_TRUE(jsr(0x8074, func_853F_b9));
    EXPECT_EQ(at(obj_flags, kHead), 0x81);
    EXPECT_EQ(at(obj_y, kHead), 0x5C);
    EXPECT_EQ(at(obj_work_d, kHead), 5);
    EXPECT_EQ(rig.bricks(), 1);
}

TEST(B18DroppedBrick, ItQueuesItsMetatileAtFrameThreeAndEnds) {
    ColumnRig rig;
    rig.dropped(20, 6, 3);
    for (int i = 0; i < 16; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
    ASSERT_TRUE(rig.frames(1));
    const int m = metatile(6);
    // Two runs, one for each row of the metatile: address, tile count less one, two tiles. The
    // second address is $20 further, one row of 32 tiles, so brick 6 goes to $230C and $232C. $FF
    // ends the list, and the $EE behind it is untouched.
    const std::vector<uint8_t> want = {0x23, ppu_lo(6), 1, tile(m, 0), tile(m, 1),
                                       0x23, static_cast<uint8_t>(ppu_lo(6) | 0x20), 1,
                                       tile(m, 2), tile(m, 3), 0xFF, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + 12), want);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(at(obj_flags, 20), 0x00);
    EXPECT_EQ(at(obj_work_a, 31), 0x3C);
}

TEST(B18DroppedBrick, ItWritesSlotThirtyOnesCountEveryFrameAndWaitsForItsFrameAndTheFlag) {
    ColumnRig rig;
    rig.dropped(20, 2, 1);
    for (int i = 0; i < 16; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
    // The count is zeroed before each frame, so a write made on the first frame alone would be
    // caught.
    for (int f = 0; f < 3; ++f) {
        set(obj_work_a, 0x00, 31);
        ASSERT_TRUE(rig.frames(1));
        EXPECT_EQ(at(obj_work_a, 31), 0x3C);
        EXPECT_EQ(at(obj_flags, 20), 0x80);
    }
    set(obj_anim_frame, 3, 20);
    // A set flag makes the brick leave the buffer alone and keep its slot. Its animation frame is
    // not set again below, so it has to hold frame 3 while it waits.
    g_ram[ppu_update_flag] = 0x01;
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 20), 0x80) << "an update is pending";
    EXPECT_EQ(at(obj_anim_timer, 20), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer], 0xEE);
    g_ram[ppu_update_flag] = 0x00;
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 20), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer + 1], ppu_lo(2));
}

TEST(B18DroppedBrick, BrickFourteenRevealsSlotThirtyOneUnlessItWritesNothing) {
    struct Case {
        int k;
        bool writes, reveals;
    } const cases[] = {{0x14, true, true}, {0x15, false, false}, {9, false, false}, {0x13, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "brick " << c.k);
        ColumnRig rig;
        set(obj_sprite_flags, 0x8C, 31);
        set(obj_anim, 0x22, 31);
        set(obj_anim_frame, 3, 31);
        rig.dropped(20, c.k, 3);
        // $EE marks an untouched buffer, since a brick that writes puts the address byte $23 here
        // first.
        g_ram[ppu_update_buffer] = 0xEE;
        ASSERT_TRUE(rig.frames(1));
        EXPECT_EQ(at(obj_flags, 20), 0x00) << "ends either way";
        EXPECT_EQ(g_ram[ppu_update_buffer] != 0xEE, c.writes);
        EXPECT_EQ(g_ram[ppu_update_flag], c.writes ? 0xFF : 0x00);
        // The reveal clears bit 2 of the sprite flags and leaves obj_work_a at 0 instead of the
        // $3C that bricks write there. The animation changes without its frame being reset.
        EXPECT_EQ(at(obj_sprite_flags, 31), c.reveals ? 0x88 : 0x8C);
        EXPECT_EQ(at(obj_anim, 31), c.reveals ? 0x70 : 0x22);
        EXPECT_EQ(at(obj_anim_frame, 31), 3);
        EXPECT_EQ(at(obj_work_a, 31), c.reveals ? 0x00 : 0x3C);
    }
}

}  // namespace

namespace {

// A dropped brick that is itself in slot 31 writes $3C over its own number first, and so
// queues the metatile of brick $3C (the bytes that lie there behind the tables).
TEST(B18DroppedBrick, ABrickInSlotThirtyOneTakesNumberThreeCForItsOwn) {
    ColumnRig rig;
    // Entry $3C is past the 25 entries. Its metatile byte at $A74B falls in the low address table,
    // whose entry $0A is $14; bit 7 is clear, so the brick does write. Its own low address is read
    // at $A77D, behind the tiles.
    rig.dropped(31, 2, 3);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer + 1], nes_read(0xA741 + 0x3C)) << "address of entry $3C";
    EXPECT_NE(g_ram[ppu_update_buffer + 1], ppu_lo(2));
}

}  // namespace
