// The sliding background boss of bank 18 ($B03B): the lower split's scroll pushed from 0
// with a speed rising $0010 a frame up to $0300 until it clamps at $A0, returned at $0180
// until it would pass 0, then 241 frames of rest; an aimed shot every 181 frames (put off
// while no slot is free); the brick step ($A003) every frame; and, with no hit points,
// black background palettes, the record list in the update buffer (never past its end)
// and slot 16 turned into a type $EF object on every such frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr uint16_t kRoutine = 0xB03B;
constexpr uint16_t kRecords = 0xB167;
constexpr int kBoss = 31;
constexpr uint8_t kType = 0xEB;

constexpr behaviour_rig::SlotReader<kBoss> at;
constexpr behaviour_rig::SlotWriter<kBoss> set;

int g_brick_steps = 0;
// Replaces the real brick step, so the tests count its calls without running it. The X check
// proves the boss's slot number is still in X when the routine makes the call.
void brick_step_probe() {
    EXPECT_EQ(g_cpu.X, kBoss);
    ++g_brick_steps;
    rts();
}

// The $FF at index 7 ends the list and is copied with it. The $66 behind it must not be copied: if
// it showed up in the update buffer, the copy would have run one byte too far.
const std::vector<uint8_t> kList = {0x22, 0x10, 0x03, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x66};

// Puts the test's own list at the address the routine reads, so a test decides where the $FF
// comes, or that there is none.
CartridgeBuilder boss_cart(const std::vector<uint8_t>& list) {
    CartridgeBuilder cart = behaviour_rig::cart({{kType, kRoutine}});
    cart.put(18, kRecords, list);
    return cart;
}

// The base is built first, then the probe is installed, and only then does the body write the
// start state, which tests adjust field by field. A step calls the boss's routine alone, so
// spawned shots are never run and stay in their slots.
struct SlideRig : Rig {
    // Registered at $8003 with number 9 although the step is called at $A003 in bank 18: the
    // address is $2000 lower and the number is half the bank's.
    ScopedRoutine brick{0x8003, 9, brick_step_probe, "brick_step_probe"};
    explicit SlideRig(const std::vector<uint8_t>& list = kList) : Rig(boss_cart(list)) {
        m.map_prg(28, 18);
        // Keeps the bank number held in RAM equal to the bank just mapped.
        g_ram[prg_r7] = 18;
        g_brick_steps = 0;
        player(0x0140, 0x98);
        place(kBoss, kType, 0x0180, 0x40);
        set(obj_hp, 28);
        set(obj_work_a, 0xFF);  // no shot in the first 255 frames unless a test wants one
        g_ram[split_scroll_x] = 0;
        g_ram[split2_scroll_x] = 0;
        // Starts at 1 so that both outcomes can be seen: sliding must leave it alone, defeat must
        // clear it.
        g_ram[split2_nametable] = 1;
    }
    bool step() { return call_addr(kBoss, kRoutine); }
    // Stops at the first call that fails, so a test does not go on to check state left by a broken
    // run.
    bool steps(int n) {
        for (int i = 0; i < n; ++i)
            if (!step()) return false;
        return true;
    }
    // The scroll as 8.8 fixed point: whole pixels in split2_scroll_x, the fraction in
    // split_scroll_x. $4680 is 70.5 pixels.
    uint16_t scroll() const { return static_cast<uint16_t>(g_ram[split2_scroll_x] << 8 | g_ram[split_scroll_x]); }
    uint16_t speed() const { return static_cast<uint16_t>(at(obj_xspeed) << 8 | at(obj_xspeed_sub)); }
    // Counts slots 16 to 30 that are in use (bit 7) and hold type $50. Both are needed, because a
    // slot can be occupied by something else.
    int shots() const {
        int n = 0;
        for (int s = 16; s < 31; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == 0x50;
        return n;
    }
};

TEST(B18SlidingBackgroundBoss, APushFromRestAcceleratesToThreePixelsAndClampsAt160) {
    SlideRig rig;
    ASSERT_TRUE(rig.steps(47));
    EXPECT_EQ(rig.speed(), 0x02F0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.speed(), 0x0300) << "48 frames of $0010";
    // The scroll moves by the old speed before the speed rises, so 48 frames add only 47 nonzero
    // steps: $10 * (47 * 48 / 2) = $4680.
    EXPECT_EQ(rig.scroll(), 0x4680) << "0 + $10 + ... + $2F0";
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.speed(), 0x0300) << "held";
    // Frames 49 to 77 are 29 moves at full speed: $4680 + 29 * $0300 = $9D80.
    ASSERT_TRUE(rig.steps(28));  // frame 77
    EXPECT_EQ(rig.scroll(), 0x9D80);
    EXPECT_EQ(at(obj_work_c), 0);
    ASSERT_TRUE(rig.step());  // frame 78: $A080 is the first sum at or above $A0
    EXPECT_EQ(rig.scroll(), 0xA080) << "the whole byte clamped, the fraction kept";
    EXPECT_EQ(rig.speed(), 0x0180);
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(g_brick_steps, 78);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B18SlidingBackgroundBoss, TheReturnEndsBelowZeroAndTheBossRests241Frames) {
    SlideRig rig;
    // Starts from the state in which the push ends: $A080, speed $0180, phase 1.
    g_ram[split2_scroll_x] = 0xA0;
    g_ram[split_scroll_x] = 0x80;
    set(obj_xspeed, 0x01);
    set(obj_xspeed_sub, 0x80);
    set(obj_work_c, 1);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.scroll(), 0x9F00);
    ASSERT_TRUE(rig.steps(106));  // 107 steps of 1.5 px: exactly 0, no borrow yet
    EXPECT_EQ(rig.scroll(), 0x0000);
    EXPECT_EQ(at(obj_work_c), 1);
    // $0000 - $0180 borrows, and the borrow is what ends the return. Landing exactly on 0 in the
    // frame before did not.
    ASSERT_TRUE(rig.step());  // would pass 0: the return ends
    EXPECT_EQ(rig.scroll(), 0x0000);
    EXPECT_EQ(rig.speed(), 0x0000);
    EXPECT_EQ(at(obj_work_c), 2);
    EXPECT_EQ(at(obj_work_b), 0xF0);
    // 240 more frames of rest: the scroll and the speed stay.
    ASSERT_TRUE(rig.steps(239));
    EXPECT_EQ(at(obj_work_b), 0x01);
    // The frame that brings the counter to 0 still rests. With the frame that loaded $F0 this
    // makes 1 + 240 = 241 frames without speed.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_b), 0x00);
    EXPECT_EQ(rig.speed(), 0x0000) << "still resting";
    // Then phase 2 pushes like phase 0.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.speed(), 0x0010);
    EXPECT_EQ(rig.scroll(), 0x0000);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.scroll(), 0x0010);
    EXPECT_EQ(at(obj_work_c), 2);
}

TEST(B18SlidingBackgroundBoss, OnePushOrReturnFrame) {
    struct Case {
        const char* what;
        // Even phases push and odd ones return. The end of a run sets a fixed phase instead of
        // adding one: a push ends in 1 even from phase 4, a return in 2 even from phase 3.
        uint8_t phase;
        uint16_t scroll, speed;
        // Values after one frame. For the push past $A0, $9FF0 + $0300 = $A2F0, and clamping only
        // the whole byte gives $A0F0. The limit on the speed acts when its whole byte is 3: $02F8
        // + $10 = $0308 becomes $0300, while $0400 goes on to $0410.
        uint16_t scroll_after, speed_after;
        uint8_t phase_after, rest_after;
    } cases[] = {
        {"push below the clamp", 0, 0x9E00, 0x0100, 0x9F00, 0x0110, 0, 0},
        {"push onto $A0 exactly", 0, 0x9F80, 0x0080, 0xA000, 0x0180, 1, 0},
        {"push past $A0", 4, 0x9FF0, 0x0300, 0xA0F0, 0x0180, 1, 0},
        {"the speed reaching 3 loses its fraction", 0, 0x1000, 0x02F8, 0x12F8, 0x0300, 0, 0},
        {"a speed above 3 keeps rising", 2, 0x1000, 0x0400, 0x1400, 0x0410, 2, 0},
        {"return to exactly 0", 1, 0x0180, 0x0180, 0x0000, 0x0180, 1, 0},
        {"return past 0", 3, 0x0100, 0x0180, 0x0000, 0x0000, 2, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideRig rig;
        set(obj_work_c, c.phase);
        g_ram[split2_scroll_x] = static_cast<uint8_t>(c.scroll >> 8);
        g_ram[split_scroll_x] = static_cast<uint8_t>(c.scroll);
        set(obj_xspeed, static_cast<uint8_t>(c.speed >> 8));
        set(obj_xspeed_sub, static_cast<uint8_t>(c.speed));
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(rig.scroll(), c.scroll_after);
        EXPECT_EQ(rig.speed(), c.speed_after);
        EXPECT_EQ(at(obj_work_c), c.phase_after);
        EXPECT_EQ(at(obj_work_b), c.rest_after);
        EXPECT_EQ(at(obj_x), 0x80) << "the boss's own position is not moved";
        EXPECT_EQ(g_ram[split2_nametable], 1);
        EXPECT_EQ(g_cpu.X, kBoss);
    }
}

// The shot starts at $D0 + $38 = $108, kept as $08 with the screen byte still 0. From there the
// player is $40 left and $20 below, so the speeds are in the ratio 4 to 2.
TEST(B18SlidingBackgroundBoss, AnAimedShotLeaves56PixelsBelowTheBoss) {
    SlideRig rig;
    set(obj_work_a, 0);
    set(obj_y, 0xD0);  // + $38 wraps within the byte
    set(obj_sprite_flags, 0xC4);
    g_ram[obj_y] = 0x28;  // the player: $40 left of the shot and $20 below it ($08)
    ASSERT_TRUE(rig.step());
    // With slots 16 to 30 free, the highest one is taken first.
    const int s = 30;
    EXPECT_EQ(at(obj_flags, s), 0x80);
    EXPECT_EQ(at(obj_type, s), 0x50);
    EXPECT_EQ(at(obj_anim, s), 0x77);
    EXPECT_EQ(at(obj_sprite_flags, s), 0xD0);
    EXPECT_EQ(at(obj_hit_attr, s), 0x80);
    EXPECT_EQ(at(obj_x, s), 0x80);
    EXPECT_EQ(at(obj_x_screen, s), 0x01);
    EXPECT_EQ(at(obj_y, s), 0x08);
    EXPECT_EQ(at(obj_y_screen, s), 0x00);
    EXPECT_EQ(at(obj_dir, s), 0x02 | 0x04) << "left and below";
    EXPECT_EQ(at(obj_xspeed, s), 0x04);
    EXPECT_EQ(at(obj_xspeed_sub, s), 0x00);
    EXPECT_EQ(at(obj_yspeed, s), 0x02) << "half the speed for half the distance";
    EXPECT_EQ(at(obj_work_a), 0xB4) << "reloaded with 181, then this frame's count";
    EXPECT_EQ(g_cpu.X, kBoss);
}

// The shot timer runs independently of the slide. A shot leaves $B4 = 180 in it, 180 more frames
// bring it to 0, and the frame after that fires: 1, 182, 363.
TEST(B18SlidingBackgroundBoss, ShotsCome181FramesApartAlsoWhileResting) {
    SlideRig rig;
    set(obj_work_a, 0);
    std::vector<int> shot_frames;
    bool resting_at_last_shot = false;
    for (int frame = 1; frame <= 400; ++frame) {
        const int before = rig.shots();
        ASSERT_TRUE(rig.step());
        if (rig.shots() > before) {
            shot_frames.push_back(frame);
            // The push takes 78 frames and the return 108, so the rest begins on frame 186. On
            // frame 363 its counter is 240 - 177 = 63, which is why the last shot falls within the
            // rest.
            resting_at_last_shot = at(obj_work_b) != 0;
        }
    }
    EXPECT_EQ(shot_frames, (std::vector<int>{1, 182, 363}));
    EXPECT_TRUE(resting_at_last_shot);
}

TEST(B18SlidingBackgroundBoss, WithNoFreeSlotTheShotWaitsForOne) {
    SlideRig rig;
    set(obj_work_a, 0);
    // Slots are marked in use without type $50, so they block the search but are not counted by
    // shots().
    for (int s = 16; s < 31; ++s) set(obj_flags, 0x80, s);
    ASSERT_TRUE(rig.steps(3));
    EXPECT_EQ(at(obj_work_a), 0x00) << "no count while the shot waits";
    EXPECT_EQ(rig.shots(), 0);
    EXPECT_EQ(g_ram[split_scroll_x], 0x30) << "the slide goes on meanwhile";
    set(obj_flags, 0x00, 20);
    // Slot 20 is now the one free slot, and the waiting shot must take it on the very next frame.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_type, 20), 0x50);
    EXPECT_EQ(at(obj_work_a), 0xB4);
}

TEST(B18SlidingBackgroundBoss, DefeatBlacksOutThePalettesAndStartsTheNextObjectEveryFrame) {
    SlideRig rig;
    set(obj_hp, 0);
    g_ram[split2_scroll_x] = 0x50;
    g_ram[split_scroll_x] = 0x40;
    set(obj_work_c, 1);
    set(obj_xspeed, 0x01);
    set(obj_xspeed_sub, 0x80);
    // Each entry gets its own value, none of them $0F, so both a blackened and a wrongly changed
    // entry show up.
    for (int i = 0; i < 0x20; ++i) {
        g_ram[palette_buffer + i] = static_cast<uint8_t>(0x20 + i);
        g_ram[palette_base + i] = static_cast<uint8_t>(0x40 + i);
    }
    for (int i = 0; i < 0x80; ++i) g_ram[ppu_update_buffer + i] = 0x55;
    // Slot 16 holds something else; it keeps its position.
    set(obj_flags, 0x83, 16);
    set(obj_type, 0x19, 16);
    set(obj_x, 0x33, 16);
    set(obj_y, 0x44, 16);
    set(obj_anim_frame, 5, 16);
    set(obj_anim_timer, 0x87, 16);
    set(obj_hit_attr, 0x8B, 16);
    // The second pass proves that defeat is not a one-time event: the slot 16 fields and the
    // update flag changed at the end of the first pass must be written again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first frame" : "second frame");
        ASSERT_TRUE(rig.step());
        for (int i = 0; i < 0x20; ++i) {
            // Entries 4 to 15 are background palettes 1 to 3. Background palette 0 and the sprite
            // palettes from 16 on keep their colours.
            const bool black = i >= 4 && i < 16;
            EXPECT_EQ(g_ram[palette_buffer + i], black ? 0x0F : 0x20 + i) << i;
            EXPECT_EQ(g_ram[palette_base + i], black ? 0x0F : 0x40 + i) << i;
        }
        EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(g_ram[ppu_update_buffer + i], kList[i]) << i;
        EXPECT_EQ(g_ram[ppu_update_buffer + 8], 0x55);
        // The flag receives the last byte copied, here the list's own $FF.
        EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
        EXPECT_EQ(at(obj_flags, 16), 0x80);
        EXPECT_EQ(at(obj_sprite_flags, 16), 0x90);
        EXPECT_EQ(at(obj_anim, 16), 0x6D);
        EXPECT_EQ(at(obj_anim_timer, 16), 0x00);
        EXPECT_EQ(at(obj_anim_frame, 16), 0x00);
        EXPECT_EQ(at(obj_hit_attr, 16), 0x00);
        EXPECT_EQ(at(obj_type, 16), 0xEF);
        EXPECT_EQ(at(obj_yspeed_sub, 16), 0xA3);
        EXPECT_EQ(at(obj_yspeed, 16), 0x04);
        EXPECT_EQ(at(obj_x, 16), 0x33);
        EXPECT_EQ(at(obj_y, 16), 0x44);
        EXPECT_EQ(g_ram[split2_scroll_x], 0x00);
        EXPECT_EQ(g_ram[split2_nametable], 0x00);
        // The slide still runs before the defeat code: $5040 - $0180 = $4EC0, then the whole byte
        // is cleared and $C0 remains. On the second pass $00C0 - $0180 borrows, which ends the
        // return and clears the fraction too, so $C0 holds for the first pass only.
        if (pass == 0) {
            EXPECT_EQ(g_ram[split_scroll_x], 0xC0) << "the fraction is not cleared";
        }
        EXPECT_EQ(at(obj_flags), 0x80) << "the boss's own slot stays";
        EXPECT_EQ(at(obj_type), kType);
        EXPECT_EQ(g_cpu.X, kBoss);
        // Let the new object change itself; the next defeated frame writes it again.
        set(obj_anim, 0x12, 16);
        set(obj_flags, 0x81, 16);
        g_ram[ppu_update_flag] = 0;
    }
    EXPECT_EQ(g_brick_steps, 2);
}

TEST(B18SlidingBackgroundBoss, ARecordListWithoutItsEndByteStopsAtTheEndOfTheBuffer) {
    std::vector<uint8_t> list(0x100);
    // Values run from $41 to $80, so no byte can be taken for the $FF end.
    for (int i = 0; i < 0x100; ++i) list[i] = static_cast<uint8_t>(0x80 - (i & 0x3F));
    SlideRig rig(list);
    set(obj_hp, 0);
    // Markers from $A0 to $B7, values the list does not contain, would reveal a copy that ran on
    // into page 0.
    for (int i = 0; i < 0x18; ++i) g_ram[i] = static_cast<uint8_t>(0xA0 + i);
    ASSERT_TRUE(rig.step());
    for (int i = 0; i < 0x80; ++i) EXPECT_EQ(g_ram[ppu_update_buffer + i], list[i]) << i;
    for (int i = 0; i < 0x18; ++i) EXPECT_EQ(g_ram[i], 0xA0 + i) << "page 0 byte " << i;
    // Without an $FF the flag still gets the last byte copied, $80 - $3F = $41, which is not zero.
    EXPECT_EQ(g_ram[ppu_update_flag], list[0x7F]);
    EXPECT_EQ(at(obj_type, 16), 0xEF);
}

}  // namespace
