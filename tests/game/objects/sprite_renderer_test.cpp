// Object-to-sprite renderer: culling, animation stepping, the OAM entries it writes, and
// the set-animation service, on synthetic animation, metasprite and offset tables.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// Animation bank 26: animation 1 at $8400 shows metasprite 1 then 2 (hold 1); animation 2
// at $8410 has one frame whose metasprite id is 0; animation 3 at $8420 stays on frame 0
// with hold 1. Metasprite 1: two sprites, offset bank 20, set 4 (mirrored: set 5).
// Metasprite 2: one sprite, offset bank 25, set 7. Metasprite $AF: one sprite (boss flash),
// bank 20, set 6. Animation bank 27 holds animation $81 (a = 1) showing metasprite 2 only.
struct Offsets {
    // Offset of metasprite 2's single sprite, signed and in pixels. The hiding tests replace it to
    // push that sprite over a chosen screen edge.
    int8_t dy0 = -8, dx0 = -4;
};

CartridgeBuilder renderer_cart(Offsets one = {}) {
    CartridgeBuilder c;
    // Splits an address over a low-byte and a high-byte table at the same index. Animation 2 at
    // $8410, for example, puts $10 at $8002 and $84 at $8082.
    auto ptr = [&](int bank, uint16_t lo_tab, uint16_t hi_tab, int i, uint16_t to) {
        c.put(bank, static_cast<uint16_t>(lo_tab + i), {static_cast<uint8_t>(to & 0xFF)});
        c.put(bank, static_cast<uint16_t>(hi_tab + i), {static_cast<uint8_t>(to >> 8)});
    };
    ptr(26, 0x8000, 0x8080, 1, 0x8400);
    ptr(26, 0x8000, 0x8080, 2, 0x8410);
    ptr(26, 0x8000, 0x8080, 3, 0x8420);
    // An animation starts with its last frame number and its hold value, followed by one
    // metasprite id per frame. Here the last frame is 1 and the hold is 1, and the frames show
    // metasprites 1 and 2.
    c.put(26, 0x8400, {0x01, 0x01, 0x01, 0x02});
    c.put(26, 0x8410, {0x00, 0x00, 0x00});
    c.put(26, 0x8420, {0x00, 0x01, 0x02});
    ptr(26, 0x8100, 0x8200, 1, 0x8500);
    ptr(26, 0x8100, 0x8200, 2, 0x8520);
    ptr(26, 0x8100, 0x8200, 0xAF, 0x8540);
    // In the first byte bit 7 selects offset bank 20 instead of 25 and the low bits hold the
    // sprite count minus one, so $81 means two sprites. The next byte is the offset set, then come
    // tile and attribute pairs.
    c.put(26, 0x8500, {0x81, 0x04, 0x10, 0x01, 0x11, 0x02});
    c.put(26, 0x8520, {0x00, 0x07, 0x20, 0x03});
    c.put(26, 0x8540, {0x80, 0x06, 0xAF, 0x00});
    // Bank 27: animation a = 1 shows metasprite 2 (its own pointer tables).
    ptr(27, 0x8000, 0x8080, 1, 0x8400);
    c.put(27, 0x8400, {0x00, 0x00, 0x02});
    ptr(27, 0x8100, 0x8200, 2, 0x8520);
    c.put(27, 0x8520, {0x00, 0x07, 0x20, 0x03});
    // Offset sets; the table address is P, read at P + 2k (dy) and P + 2k + 1 (dx).
    ptr(20, 0xBE00, 0xBF00, 4, 0xA100);
    ptr(20, 0xBE00, 0xBF00, 5, 0xA200);
    ptr(20, 0xBE00, 0xBF00, 6, 0xA300);
    // The pairs are dy, dx: (-8, -4) and (0, 4). The next set keeps dy and negates dx, because a
    // mirrored object uses its set number plus one.
    c.put(20, 0xA100, {0xF8, 0xFC, 0x00, 0x04});
    c.put(20, 0xA200, {0xF8, 0x04, 0x00, 0xFC});
    c.put(20, 0xA300, {0x00, 0x00});
    ptr(25, 0xBE00, 0xBF00, 7, 0xA180);
    // The casts keep the two's complement bit pattern, so -8 is stored as $F8, the form in which
    // the renderer adds it to the position.
    c.put(25, 0xA180, {static_cast<uint8_t>(one.dy0), static_cast<uint8_t>(one.dx0)});
    return c;
}

// One object in screen coordinates (never culled) at x, y with animation anim.
void place(int slot, uint8_t x, uint8_t y, uint8_t anim, uint8_t sprite_flags = 0x80) {
    // Only bit 7 is set by default and bit 4 is clear, so x and y are taken as screen coordinates
    // and the camera plays no part. The screen bytes are not written here; tests that use bit 4
    // have to set them.
    g_ram[obj_flags + slot] = 0x80;
    g_ram[obj_x + slot] = x;
    g_ram[obj_y + slot] = y;
    g_ram[obj_sprite_flags + slot] = sprite_flags;
    g_ram[obj_anim + slot] = anim;
    g_ram[obj_anim_frame + slot] = 0;
    g_ram[obj_anim_timer + slot] = 0;
}

// A frame's start as the end-of-frame routine leaves it: oam_index 4, the buffer marked.
void start_frame(uint8_t frame_counter_before = 0xFF) {
    // $EE differs from the $F8 written for a hidden sprite and from the values expected in drawn
    // entries, so an untouched entry can be told apart from both.
    std::memset(&g_ram[oam_buffer], 0xEE, 0x100);
    g_ram[oam_index] = 4;
    // The renderer increments the counter before it uses the parity. The default $FF becomes 0, an
    // even frame, in which slots are handled from 0 upwards.
    g_ram[frame_counter] = frame_counter_before;
}

// The four bytes are in the order of the NES sprite memory: y, tile, attributes, x.
std::array<uint8_t, 4> entry_at(int offset) {
    return {g_ram[oam_buffer + offset], g_ram[oam_buffer + offset + 1],
            g_ram[oam_buffer + offset + 2], g_ram[oam_buffer + offset + 3]};
}
using E = std::array<uint8_t, 4>;

TEST(SpriteRenderer, WritesTheFramesSpritesAtTheirOffsets) {
    Machine m(renderer_cart());
    start_frame();
    place(3, 0x80, 0x60, 1);
    ASSERT_TRUE(call_jsr(func_F034));
    // Object y $60 with dy -8 gives $58 and x $80 with dx -4 gives $7C. The second sprite has
    // offsets 0 and 4, hence $60 and $84.
    EXPECT_EQ(entry_at(4), (E{0x58, 0x10, 0x01, 0x7C}));
    EXPECT_EQ(entry_at(8), (E{0x60, 0x11, 0x02, 0x84}));
    EXPECT_EQ(g_ram[oam_index], 0x0C);
    EXPECT_EQ(entry_at(0), (E{0xEE, 0xEE, 0xEE, 0xEE}));  // entry 0 is never written
    EXPECT_EQ(entry_at(0x0C)[0], 0xEE);
    EXPECT_EQ(g_ram[obj_sprite_flags + 3], 0x80);
    // The copies are left at the last banks used, 26 for the animation and 20 for the offsets, and
    // the renderer does not put earlier ones back. A caller that needs its own banks afterwards
    // has to map them again.
    EXPECT_EQ(g_ram[prg_r6], 0x1A);
    EXPECT_EQ(g_ram[prg_r7], 0x14);
    EXPECT_EQ(g_ram[frame_counter], 0x00);
}

TEST(SpriteRenderer, MirroredObjectsUseTheNextSetAndFlipBit6BehindSetsBit5) {
    Machine m(renderer_cart());
    start_frame();
    place(3, 0x80, 0x60, 1, 0x80 | 0x40 | 0x20);
    ASSERT_TRUE(call_jsr(func_F034));
    // Attribute 1 becomes $61: bit 6 is flipped for the mirroring and bit 5 is added for standing
    // behind the background. The x offsets come from set 5, so the two sprites swap sides, $84 and
    // $7C.
    EXPECT_EQ(entry_at(4), (E{0x58, 0x10, 0x61, 0x84}));
    EXPECT_EQ(entry_at(8), (E{0x60, 0x11, 0x62, 0x7C}));
    EXPECT_EQ(g_ram[tmp_11], 0x20);
}

TEST(SpriteRenderer, AnimationBit7AndTheSequenceFlagChooseTheBank) {
    Machine m(renderer_cart());
    start_frame();
    place(3, 0x40, 0x40, 0x81);  // bank 27: metasprite 2 (offset bank 25)
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(entry_at(4), (E{0x38, 0x20, 0x03, 0x3C}));
    EXPECT_EQ(g_ram[prg_r6], 0x1B);
    EXPECT_EQ(g_ram[prg_r7], 0x19);

    // Slots 16-31 take bank 21 under sequence_flag (empty here: no record, nothing drawn
    // but the pointer bytes read from bank 21); slots 0-15 never do.
    start_frame();
    g_ram[sequence_flag] = 0x01;
    place(3, 0x40, 0x40, 0x01);
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[prg_r6], 0x1A);
    start_frame();
    // Slot 3 is freed so that slot 20 is the only object left and the bank copy read below can
    // come only from it.
    g_ram[obj_flags + 3] = 0;
    place(20, 0x40, 0x40, 0x01);
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[prg_r6], 0x15);
}

struct HideCase {
    const char* what;
    uint8_t x, y;
    int8_t dy, dx;
    uint8_t stage, camera;
    bool shown;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.what; }
// A sprite is hidden when adding its offset leaves the 0 to 255 range: y 4 with dy -8 is gone, y 8
// just reaches 0, and x $EF plus 16 just fits at $FF. Otherwise y must be below $F0. In stage 8 on
// camera screens $15 and $1A the limit is lower, so $B0 is already hidden.
const HideCase kHideCases[] = {
    {"NegativeDyWithoutCarry", 0x40, 0x04, -8, 0, 0, 0, false},
    {"NegativeDyStaysOnScreen", 0x40, 0x08, -8, 0, 0, 0, true},
    {"PositiveDxCarries", 0xF8, 0x40, 0, 16, 0, 0, false},
    {"PositiveDxJustFits", 0xEF, 0x40, 0, 16, 0, 0, true},
    {"NegativeDxWithoutCarry", 0x02, 0x40, 0, -4, 0, 0, false},
    {"YAtTheLimit", 0x40, 0xF0, 0, 0, 0, 0, false},
    {"YBelowTheLimit", 0x40, 0xEF, 0, 0, 0, 0, true},
    {"Stage8Screen15LowerLimit", 0x40, 0xB0, 0, 0, 8, 0x15, false},
    {"Stage8Screen1ALowerLimit", 0x40, 0xB0, 0, 0, 8, 0x1A, false},
    {"Stage8Screen16NormalLimit", 0x40, 0xB0, 0, 0, 8, 0x16, true},
    {"Stage7Screen15NormalLimit", 0x40, 0xB0, 0, 0, 7, 0x15, true},
};
class SpriteHiding : public ::testing::TestWithParam<HideCase> {};

TEST_P(SpriteHiding, HiddenSpritesTakeNoEntry) {
    const HideCase& c = GetParam();
    Machine m(renderer_cart({c.dy, c.dx}));
    start_frame();
    g_ram[stage] = c.stage;
    g_ram[camera_screen] = c.camera;
    place(3, c.x, c.y, 0x81);  // one sprite through the parameterised offsets
    ASSERT_TRUE(call_jsr(func_F034));
    if (c.shown) {
        EXPECT_EQ(entry_at(4), (E{static_cast<uint8_t>(c.y + c.dy), 0x20, 0x03,
                                  static_cast<uint8_t>(c.x + c.dx)}));
        EXPECT_EQ(g_ram[oam_index], 8);
    } else {
        // The hidden sprite leaves $F8 in the y byte but does not move the index, so the next
        // visible sprite reuses this entry and no room is lost.
        EXPECT_EQ(entry_at(4)[0], 0xF8);
        EXPECT_EQ(g_ram[oam_index], 4);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SpriteHiding, ::testing::ValuesIn(kHideCases));

TEST(SpriteRenderer, AFullBufferEndsDrawingButLaterObjectsStillStep) {
    Machine m(renderer_cart());
    start_frame();
    // Only the last entry is free. The first sprite of slot 3 takes it and the index wraps from
    // $FC to 0, which is the sign that the buffer is full. The second sprite is dropped and entry
    // 0 stays untouched.
    g_ram[oam_index] = 0xFC;
    place(3, 0x80, 0x60, 1);
    place(4, 0x20, 0x20, 1);
    ASSERT_TRUE(call_jsr(func_F034));  // even: slot 3 first
    EXPECT_EQ(entry_at(0xFC), (E{0x58, 0x10, 0x01, 0x7C}));
    EXPECT_EQ(g_ram[oam_index], 0);
    EXPECT_EQ(entry_at(0), (E{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(entry_at(4), (E{0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(g_ram[obj_anim_timer + 4], 1);  // stepped, not drawn
    EXPECT_EQ(g_ram[obj_sprite_flags + 4], 0x80);
}

TEST(SpriteRenderer, FrameParityPicksTheSlotOrder) {
    Machine m(renderer_cart());
    for (uint8_t before : {0xFF, 0x00}) {
        start_frame(before);
        place(1, 0x10, 0x40, 0x81);
        place(30, 0x90, 0x40, 0x81);
        ASSERT_TRUE(call_jsr(func_F034));
        bool even = ((before + 1) & 1) == 0;
        // Slot 1 draws at x $0C and slot 30 at $8C, so the x byte tells which came first.
        // Alternating the order changes which object loses out when there are too many sprites.
        EXPECT_EQ(entry_at(4)[3], even ? 0x0C : 0x8C) << int(before);
        EXPECT_EQ(entry_at(8)[3], even ? 0x8C : 0x0C) << int(before);
        // The slot counter is left one step past the end of its run: $20 after counting up to 31,
        // $FF after counting down past 0.
        EXPECT_EQ(g_ram[draw_slot], even ? 0x20 : 0xFF);
    }
}

TEST(SpriteRenderer, MetersComeFirstInEvenFramesAndLastInOddOnes) {
    CartridgeBuilder cart = renderer_cart();
    cart.put(31, 0xF31B, {0xA0, 0xB0, 0xC0});  // meter x of meters 0-2 (fixed bank)
    Machine m(cart);
    for (uint8_t before : {0xFF, 0x00}) {
        start_frame(before);
        g_ram[meter_slots] = 0x80;
        g_ram[meter_slots + 1] = 0x00;  // not shown
        g_ram[meter_slots + 2] = 0x80;
        place(3, 0x10, 0x40, 0x81);  // one sprite at x $0C
        ASSERT_TRUE(call_jsr(func_F034));
        bool even = ((before + 1) & 1) == 0;
        // Seven sprites per meter: meters 0, 2, object (even); object, meters 2, 0 (odd).
        const uint8_t order_even[] = {0xA0, 0xC0, 0x0C};
        const uint8_t order_odd[] = {0x0C, 0xC0, 0xA0};
        int offset = 4;
        for (int part = 0; part < 3; ++part) {
            uint8_t x = even ? order_even[part] : order_odd[part];
            // The x value identifies the part, since $0C belongs only to the object with its
            // single sprite. Two meters of seven sprites and one object make 15 entries, so the
            // index ends at 4 + 60 = $40.
            int sprites = x == 0x0C ? 1 : 7;
            for (int k = 0; k < sprites; ++k, offset += 4)
                EXPECT_EQ(entry_at(offset)[3], x) << int(before) << " entry " << offset;
        }
        EXPECT_EQ(g_ram[oam_index], offset);
    }
}

TEST(SpriteRenderer, AnimationStepsByHoldValueAndWraps) {
    Machine m(renderer_cart());
    place(3, 0x40, 0x40, 3);  // one frame, hold 1
    for (int i = 0; i < 3; ++i) {
        start_frame();
        ASSERT_TRUE(call_jsr(func_F034));
    }
    EXPECT_EQ(g_ram[obj_anim_frame + 3], 0);  // the last frame is 0: stays on frame 0
    EXPECT_EQ(g_ram[obj_anim_timer + 3], 1);  // 0 -> 1 -> advance (0) -> 1

    place(3, 0x40, 0x40, 1);  // frames 0, 1, hold 1
    g_ram[obj_anim_timer + 3] = 0x81;  // the blink bit survives the advance
    g_ram[obj_anim_frame + 3] = 1;
    start_frame();
    // The timer's bit 7 makes the object blink, and bit 2 of this counter would hide it. With 0 it
    // is drawn, so the entry shows which frame the advance led to.
    g_ram[nmi_counter] = 0;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_anim_frame + 3], 0);
    EXPECT_EQ(g_ram[obj_anim_timer + 3], 0x80);
    EXPECT_EQ(entry_at(4)[1], 0x10);  // drawn with the frame it advanced to
}

TEST(SpriteRenderer, PadTwoUpSlowsAndUpWithAStopsZp58Stops) {
    struct Case {
        uint8_t joy2, zp58, fc_before;
        bool steps;
    };
    // The counter is incremented first, so $07 is seen as 8 and $00 as 1. Up alone on pad two lets
    // the step through at 8 but not at 1; Up with A blocks it even at 8; A alone changes nothing;
    // a nonzero zp_58 blocks it by itself.
    const Case cases[] = {{0x08, 0, 0x07, true},  {0x08, 0, 0x00, false},
                          {0x88, 0, 0x07, false}, {0x80, 0, 0x00, true},
                          {0x00, 1, 0x07, false}};
    for (const Case& c : cases) {
        Machine m(renderer_cart());
        place(3, 0x40, 0x40, 1);
        start_frame(c.fc_before);
        g_ram[joy2_held] = c.joy2;
        g_ram[zp_58] = c.zp58;
        ASSERT_TRUE(call_jsr(func_F034));
        EXPECT_EQ(g_ram[obj_anim_timer + 3], c.steps ? 1 : 0) << int(c.joy2) << " " << int(c.fc_before);
        EXPECT_EQ(g_ram[oam_index], 0x0C);  // drawn either way
    }
}

TEST(SpriteRenderer, MetaspriteZeroFreesTheSlotBeforeAnySprite) {
    Machine m(renderer_cart());
    start_frame();
    place(5, 0x40, 0x40, 2);
    g_ram[obj_spawn_id + 5] = 0x12;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_flags + 5], 0);
    // Spawn id $FF is written together with the cleared flags, as is also done when an object is
    // culled, so the freed slot no longer carries its former id.
    EXPECT_EQ(g_ram[obj_spawn_id + 5], 0xFF);
    EXPECT_EQ(g_ram[oam_index], 4);

    // Not while it is hidden by the blink.
    start_frame();
    place(5, 0x40, 0x40, 2);
    g_ram[obj_anim_timer + 5] = 0x80;
    // Blink bit and counter bit 2 together hide the object, and the metasprite id is then not
    // acted on. The slot would be freed only in a frame in which the object is visible.
    g_ram[nmi_counter] = 0x04;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_flags + 5], 0x80);
}

TEST(SpriteRenderer, BlinkingObjectsAreAbsentOnNmiBit2ButStillStep) {
    Machine m(renderer_cart());
    start_frame();
    place(3, 0x40, 0x40, 1);
    g_ram[obj_anim_timer + 3] = 0x80;
    g_ram[nmi_counter] = 0x04;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[oam_index], 4);
    // The low bits count up while the object is hidden. The next call finds 1, equal to the hold
    // value, and moves on to frame 1, whose metasprite 2 has one sprite; that is why the index
    // below ends at 8 and not at $0C.
    EXPECT_EQ(g_ram[obj_anim_timer + 3], 0x81);
    start_frame();
    g_ram[nmi_counter] = 0x03;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[oam_index], 8);  // frame 1 by now: one sprite
}

TEST(SpriteRenderer, InvisibleObjectsNeitherStepNorDraw) {
    Machine m(renderer_cart());
    start_frame();
    place(3, 0x40, 0x40, 1, 0x84);
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[oam_index], 4);
    EXPECT_EQ(g_ram[obj_anim_frame + 3], 0);
    EXPECT_EQ(g_ram[obj_anim_timer + 3], 0);
}

TEST(SpriteRenderer, NonBossHitFlashHidesAndCountsDownEveryFrame) {
    Machine m(renderer_cart());
    start_frame();
    place(20, 0x40, 0x40, 1);
    // The top three bits are the flash count and the low five the energy. One frame takes off $20,
    // so $45 becomes $25 and the energy of 5 is untouched. The object is not drawn while this
    // happens.
    g_ram[obj_hp + 20] = 0x45;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_hp + 20], 0x25);
    EXPECT_EQ(g_ram[oam_index], 4);
    // Slots 0-15 have no hit flash: their obj_hp is not read.
    start_frame();
    g_ram[obj_flags + 20] = 0;
    place(3, 0x40, 0x40, 1);
    g_ram[obj_hp + 3] = 0x45;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_hp + 3], 0x45);
    EXPECT_EQ(g_ram[oam_index], 0x0C);
}

TEST(SpriteRenderer, BossFlashShowsMetaspriteAFOnEveryFourthCount) {
    Machine m(renderer_cart());
    // draw_counter becomes 4 (AND 3 = 0): $45 -> $25, bit 5 set: the flash image.
    start_frame();
    place(20, 0x40, 0x40, 1);
    g_ram[obj_flags + 20] = 0xC0;
    g_ram[obj_hp + 20] = 0x45;
    // For a boss the count goes down only when the incremented draw_counter is a multiple of 4.
    // Starting at 3 makes this first call count and the next two not.
    g_ram[draw_counter] = 3;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_hp + 20], 0x25);
    EXPECT_EQ(entry_at(4), (E{0x40, 0xAF, 0x00, 0x40}));
    EXPECT_EQ(g_ram[oam_index], 8);
    // draw_counter becomes 5: no count; bit 5 still set: the flash image again.
    start_frame();
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_hp + 20], 0x25);
    EXPECT_EQ(entry_at(4)[1], 0xAF);
    // $45 at a non-counting value: bit 5 clear, drawn normally.
    start_frame();
    g_ram[obj_hp + 20] = 0x45;
    // Animation state is put back to the start so that the tile checked below is certain to be
    // metasprite 1's $10, whatever stepping took place during the two flash frames.
    g_ram[obj_anim_frame + 20] = 0;
    g_ram[obj_anim_timer + 20] = 0;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_hp + 20], 0x45);
    EXPECT_EQ(entry_at(4)[1], 0x10);
}

// Objects in camera coordinates (obj_sprite_flags bit 4).
struct CullCase {
    const char* what;
    // Bit 4 of sprite_flags means level coordinates and bit 3 lets the object live a little beyond
    // the sides. With the camera at screen 5, $40, an object at screen 4, $F9 is 71 pixels to the
    // left and stays, while $F8 is 72 away and is freed. Below the screen it is freed, above it is
    // only hidden.
    uint8_t x, x_screen, y_screen, sprite_flags;
    bool kept, on_screen;
};
void PrintTo(const CullCase& c, std::ostream* os) { *os << c.what; }
// Camera: screen 5, scroll_x $40.
const CullCase kCullCases[] = {
    {"OnScreen", 0x60, 5, 0, 0x10, true, true},
    {"BelowFreed", 0x60, 5, 1, 0x10, false, false},
    {"AboveKeptHidden", 0x60, 5, 0xFF, 0x10, true, false},
    {"BesideWithoutBit3Freed", 0x60, 6, 0, 0x10, false, false},
    {"LeftBy71Kept", 0xF9, 4, 0, 0x18, true, false},
    {"LeftBy72Freed", 0xF8, 4, 0, 0x18, false, false},
    {"RightBy71Kept", 0x87, 6, 0, 0x18, true, false},
    {"RightBy72Freed", 0x88, 6, 0, 0x18, false, false},
    // Two pages out: only the low byte of the screen x is measured.
    {"TwoPagesRightLowByteNearKept", 0x50, 7, 0, 0x18, true, false},
    {"ScreenCoordinatesNeverCulled", 0x60, 9, 3, 0x00, true, true},
};
class SpriteCulling : public ::testing::TestWithParam<CullCase> {};

TEST_P(SpriteCulling, FreesOrKeepsBySpriteFlagsAndDistance) {
    const CullCase& c = GetParam();
    Machine m(renderer_cart());
    start_frame();
    g_ram[camera_screen] = 5;
    g_ram[scroll_x] = 0x40;
    // Bit 7 starts set in each case, so finding it clear afterwards shows that the renderer itself
    // marks an object as off screen.
    place(7, c.x, 0x40, 1, c.sprite_flags | 0x80);
    g_ram[obj_x_screen + 7] = c.x_screen;
    g_ram[obj_y_screen + 7] = c.y_screen;
    g_ram[obj_spawn_id + 7] = 0x33;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_flags + 7], c.kept ? 0x80 : 0x00);
    EXPECT_EQ(g_ram[obj_spawn_id + 7], c.kept ? 0x33 : 0xFF);
    if (c.kept) {
        EXPECT_EQ(g_ram[obj_sprite_flags + 7] >> 7, c.on_screen ? 1 : 0);
        EXPECT_EQ(g_ram[obj_anim_timer + 7], 1);  // kept objects are animated
        EXPECT_EQ(g_ram[oam_index], c.on_screen ? 0x0C : 4);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, SpriteCulling, ::testing::ValuesIn(kCullCases));

TEST(SpriteRenderer, OnScreenUsesTheCameraRelativeX) {
    Machine m(renderer_cart());
    start_frame();
    g_ram[camera_screen] = 5;
    g_ram[scroll_x] = 0x40;
    place(7, 0x60, 0x40, 0x81, 0x90);
    g_ram[obj_x_screen + 7] = 5;
    ASSERT_TRUE(call_jsr(func_F034));
    // The object's x $60 minus scroll $40 is $20 on the screen, and the sprite offset of -4 makes
    // it $1C.
    EXPECT_EQ(entry_at(4), (E{0x38, 0x20, 0x03, 0x1C}));
}

// The player below or beside the screen.
struct PitCase {
    const char* what;
    uint8_t y_screen, x_screen, joy2, state_before;
    uint8_t state_after;
    bool sounds, bounced;
};
void PrintTo(const PitCase& c, std::ostream* os) { *os << c.what; }
// The fall sets state $0E and queues $F2 and $17, but only once: a player already in $0E gets no
// second pair. Right held on pad two replaces the fall by a bounce, and only exactly one screen
// below; two screens below nothing happens.
const PitCase kPitCases[] = {
    {"FallsBelow", 1, 5, 0x00, 0x02, 0x0E, true, false},
    {"AlreadyFallen", 1, 5, 0x00, 0x0E, 0x0E, false, false},
    {"FarBelow", 3, 5, 0x00, 0x02, 0x0E, true, false},
    {"AboveNothing", 0xFF, 5, 0x00, 0x02, 0x02, false, false},
    {"BesideAtLevelFalls", 0, 6, 0x00, 0x02, 0x0E, true, false},
    {"PadTwoRightOneBelowBounces", 1, 5, 0x01, 0x02, 0x01, false, true},
    {"PadTwoRightTwoBelowNothing", 2, 5, 0x01, 0x02, 0x02, false, false},
};
class PlayerPit : public ::testing::TestWithParam<PitCase> {};

TEST_P(PlayerPit, FallOrBounce) {
    const PitCase& c = GetParam();
    Machine m(renderer_cart());
    start_frame();
    g_ram[camera_screen] = 5;
    g_ram[scroll_x] = 0x00;
    // Bits 4 and 3 are set, so the player is measured against the camera and may stay beside the
    // screen. At x $10 on the next screen it is 16 pixels out, less than 72, so its slot is not
    // culled.
    place(0, 0x10, 0x40, 1, 0x98);
    g_ram[obj_x_screen] = c.x_screen;
    g_ram[obj_y_screen] = c.y_screen;
    g_ram[joy2_held] = c.joy2;
    g_ram[player_state] = c.state_before;
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[sound_queue_write] = 0;
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_flags], 0x80);  // slot 0 is never freed
    EXPECT_EQ(g_ram[obj_sprite_flags] & 0x80, 0);
    EXPECT_EQ(g_ram[oam_index], 4);
    EXPECT_EQ(g_ram[player_state], c.state_after);
    EXPECT_EQ(g_ram[sound_queue], c.sounds ? 0xF2 : 0x88);
    EXPECT_EQ(g_ram[sound_queue + 1], c.sounds ? 0x17 : 0x88);
    EXPECT_EQ(g_ram[obj_yspeed], c.bounced ? 0x0D : 0x00);
    EXPECT_EQ(g_ram[obj_yspeed_sub], c.bounced ? 0x10 : 0x00);
    // In the cases where the fall branch is taken, the already fallen one included, the object is
    // left without an animation step. Above the screen, or with Right held, the player goes on
    // being animated though not drawn.
    bool animated = c.joy2 != 0 || c.y_screen == 0xFF;
    EXPECT_EQ(g_ram[obj_anim_timer], animated ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Cases, PlayerPit, ::testing::ValuesIn(kPitCases));

TEST(SpriteRenderer, PlayerBesideTheScreenFarOutIsFreed) {
    Machine m(renderer_cart());
    start_frame();
    g_ram[camera_screen] = 5;
    place(0, 0x60, 0x40, 1, 0x98);  // $60 px past the right edge
    g_ram[obj_x_screen] = 6;
    // Slot 0 has no protection against the side distance: $60 is 96 pixels, past the limit of 71,
    // so the player is freed like any other object.
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[obj_flags], 0);
    EXPECT_EQ(g_ram[obj_spawn_id], 0xFF);
}

TEST(SetAnimation, RestartsAtFrameZeroKeepingBlink) {
    Machine m;
    g_ram[obj_anim_frame + 9] = 5;
    // Only bit 7 of the timer may survive, so $C3 must become $80. The leftover count is dropped,
    // as otherwise the new animation would begin in the middle of a hold.
    g_ram[obj_anim_timer + 9] = 0xC3;
    g_cpu.X = 9;
    g_cpu.Y = 0x77;
    g_cpu.C = 1;
    g_cpu.A = 0x25;
    ASSERT_TRUE(call_jsr(func_F835));
    EXPECT_EQ(g_ram[obj_anim + 9], 0x25);
    EXPECT_EQ(g_ram[obj_anim_frame + 9], 0);
    EXPECT_EQ(g_ram[obj_anim_timer + 9], 0x80);
    // A and the flags reflect the timer value stored last, while X, Y and carry come back as they
    // went in. Callers can go on using the object slot in X after setting an animation.
    EXPECT_EQ(g_cpu.A, 0x80);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.X, 9);
    EXPECT_EQ(g_cpu.Y, 0x77);
    EXPECT_EQ(g_cpu.C, 1);

    g_cpu.A = 0x43;
    // Entry $F840 also clears the blink bit, so the $80 left by the call above becomes 0 and the
    // zero flag is set.
    ASSERT_TRUE(jsr_addr(0xC800, 0xF840));  // through the dispatcher
    EXPECT_EQ(g_ram[obj_anim_timer + 9], 0x00);
    EXPECT_EQ(g_cpu.Z, 1);
}

TEST(SetAnimation, AnimationZeroStopsDrawingAndStepping) {
    Machine m(renderer_cart());
    place(3, 0x40, 0x40, 1);
    g_cpu.X = 3;
    // Animation 0 means no image. The object keeps its slot and its on-screen flag, but it takes
    // no sprite entry and its timer stands still.
    g_cpu.A = 0;
    ASSERT_TRUE(call_jsr(func_F835));
    start_frame();
    ASSERT_TRUE(call_jsr(func_F034));
    EXPECT_EQ(g_ram[oam_index], 4);
    EXPECT_EQ(g_ram[obj_anim_timer + 3], 0);
    EXPECT_EQ(g_ram[obj_sprite_flags + 3], 0x80);
}

}  // namespace
