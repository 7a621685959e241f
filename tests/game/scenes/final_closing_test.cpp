// The final sequence's closing scenes run as task 0 from $836D: the hold, the raster sweep,
// the vertical scroll, the glide with its bob, the eight portrait messages and the hand-over
// to the credits roll.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/hw.h"
#include "game/ram.h"
#include "game/scenes/internal.h"
#include "tests/game/scenes/final_rig.h"

namespace {

using namespace final_rig;

int g_credits_frame = -1;
std::vector<uint8_t> g_sets;  // sprite sets loaded, in order

void sprite_set_stand_in() {
    g_sets.push_back(g_cpu.A);
    rts();
}
// The credits roll never comes back: it ends the run and waits.
void credits_stand_in() {
    if (g_credits_frame < 0) g_credits_frame = g_frames;
    scheduler_request_stop();
    for (;;) jsr_task(0x8010, func_FF21);
}

constexpr uint8_t kPortraitFrame = 2;

CartridgeBuilder closing_cart() {
    CartridgeBuilder cart = screens_cart();
    for (int k = 0; k < 0x15; ++k) {
        const uint16_t at = static_cast<uint16_t>(0x9700 + 8 * k);
        cart.put(12, static_cast<uint16_t>(0x8903 + k), {static_cast<uint8_t>(at)});
        cart.put(12, static_cast<uint16_t>(0x8918 + k), {static_cast<uint8_t>(at >> 8)});
        cart.put(12, at, {0x20, static_cast<uint8_t>(0x20 * k), 0x00, static_cast<uint8_t>(k), 0xFF});
    }
    std::vector<uint8_t> chr, credits_pal;
    for (int i = 0; i < 12; ++i) chr.push_back(static_cast<uint8_t>(0x60 + i));
    for (int i = 0; i < 32; ++i) credits_pal.push_back(static_cast<uint8_t>(0x10 + i));
    cart.put(12, 0x8632, chr).put(12, 0x867E, credits_pal);
    // Slots 1 and 2: animations, y, x.
    cart.put(12, 0x86A6, {0x41, 0x42, 0x50, 0x60, 0x30, 0xD0});
    cart.put(12, 0x86AC, {0x01, 0x00, 0x01, 0x00});
    cart.put(12, 0x86B0, {0x0F, 0x01, 0x02, 0x03, 0x0F, 0x04, 0x05, 0x06});
    // Portraits: animation $70 + m, sprite set $20 + m, typing from frame 2.
    for (int m = 0; m < 8; ++m) {
        cart.put(12, static_cast<uint16_t>(0x86B8 + m), {static_cast<uint8_t>(0x70 + m)});
        cart.put(12, static_cast<uint16_t>(0x86C0 + m), {static_cast<uint8_t>(0x20 + m)});
        cart.put(12, static_cast<uint16_t>(0x86C8 + m), {kPortraitFrame});
        put_animation(cart, static_cast<uint8_t>(0x70 + m), 3, 2, 21);
    }
    put_animation(cart, 0x64, 3, 6);
    put_animation(cart, 0x65, 3, 6);
    put_animation(cart, 0x41, 1, 8);
    put_animation(cart, 0x42, 1, 8);
    cart.put(21, 0x8101, {0x10}).put(21, 0x8201, {0x88}).put(21, 0x8810, {0x00, 0x00, 0x01, 0x00});
    return cart;
}

struct ClosingRun {
    ClosingRun() : rig(closing_cart()) {
        g_credits_frame = -1;
        g_sets.clear();
        g_lengths = {{0, 2}, {1, 3}, {2, 0}, {3, 1}, {4, 2}, {5, 1}, {6, 1}, {7, 2}};
        g_entry = 0x836D;
        g_entry_r7 = 0x0D;
        // The gallery's end: slot 0 with animation $64 on its first frame, stage $14.
        g_ram[obj_flags] = 0x80;
        g_ram[obj_sprite_flags] = 0x80;
        g_ram[obj_anim] = 0x64;
        g_ram[obj_x] = 0x80;
        g_ram[obj_y] = 0x34;
        g_ram[obj_work_d] = 0x04;
        g_ram[stage] = 0x14;
        ScopedRoutine sets(0xA000, 0, sprite_set_stand_in, "sprite_set_stand_in");
        ScopedRoutine credits(0xA000, 7, credits_stand_in, "credits_stand_in");
        run_final(rig, 6000);
        g_entry = 0x8000;
        g_entry_r7 = 0x0E;
    }
    Rig rig;
};

TEST(FinalClosing, RasterSweepThenVerticalScrollOf126Frames) {
    ClosingRun run;
    EXPECT_FALSE(g_runaway);
    ASSERT_GE(g_credits_frame, 0);
    // The sweep: irq_scanline $89 to $E7, one frame each, under effect $10.
    std::vector<uint8_t> lines;
    for (const Frame& f : g_log)
        if (f.screen_mode == 0x10) lines.push_back(f.irq_scanline);
    ASSERT_EQ(lines.size(), 95u);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], 0x89 + i);
    // The vertical scroll: scroll_y $EE down to $71 one a frame, slot 0 moving down with it.
    std::vector<const Frame*> slide;
    for (const Frame& f : g_log)
        if (f.scroll_y >= 0x71 && f.scroll_y <= 0xEE && f.anim0 == 0x64) slide.push_back(&f);
    ASSERT_EQ(slide.size(), 126u);
    for (size_t i = 1; i < slide.size(); ++i) {
        EXPECT_EQ(slide[i]->scroll_y, slide[i - 1]->scroll_y - 1);
        EXPECT_EQ(slide[i]->y0, slide[i - 1]->y0 + 1);
        EXPECT_EQ(slide[i]->frame, slide[i - 1]->frame + 1);
    }
}

TEST(FinalClosing, GlideMovesSlotTwoLeftEveryOtherFrameAndBobsEightStepsPerPhase) {
    ClosingRun run;
    std::vector<const Frame*> glide;
    for (const Frame& f : g_log)
        if (f.anim0 == 0x65 && f.x2 != 0) glide.push_back(&f);
    ASSERT_GT(glide.size(), 40u);
    const uint8_t from = glide.front()->x2;
    EXPECT_GE(from, 0xCF);  // $D0, less the first step when the first frame was even
    std::vector<int> moves;  // y steps, one per pixel to the left
    int last_move = -1;
    for (size_t i = 1; i < glide.size(); ++i) {
        const Frame& a = *glide[i - 1];
        const Frame& b = *glide[i];
        if (a.x2 == b.x2) {
            EXPECT_EQ(a.y2, b.y2);
            continue;
        }
        EXPECT_EQ(a.x2 - b.x2, 1);
        if (last_move >= 0) {
            EXPECT_EQ(b.frame - last_move, 2);
        }
        last_move = b.frame;
        if (b.x2 == 0xB8) {
            EXPECT_EQ(a.y2, b.y2);  // the pass that reaches $B8 makes no bob step
        } else {
            moves.push_back(b.y2 - a.y2);
        }
    }
    EXPECT_EQ(glide.back()->x2, 0xB8);
    ASSERT_EQ(moves.size(), static_cast<size_t>(from - 0xB9));
    const int first = 0xD0 - from;  // bob steps made before the first snapshot
    for (size_t i = 0; i < moves.size(); ++i)
        EXPECT_EQ(moves[i], ((i + first) / 8) % 2 == 0 ? -1 : 1) << "step " << i;
}

TEST(FinalClosing, EightPortraitMessagesTypedThenTheCreditsHandOver) {
    ClosingRun run;
    ASSERT_GE(g_credits_frame, 0);
    std::vector<TextCall> starts;
    for (const TextCall& c : g_text)
        if (c.kind == 'S') starts.push_back(c);
    ASSERT_EQ(starts.size(), 8u);
    EXPECT_EQ(g_sets, (std::vector<uint8_t>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}));
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE("message " + std::to_string(m));
        EXPECT_EQ(starts[m].x, m);
        // The portrait had reached its frame when the typing started.
        EXPECT_EQ(g_log[static_cast<size_t>(starts[m].frame)].anim_frame16, kPortraitFrame);
        std::vector<int> next;
        const int until = m < 7 ? starts[m + 1].frame : g_credits_frame;
        for (const TextCall& c : g_text)
            if (c.kind == 'N' && c.frame > starts[m].frame - 1 && c.frame < until) next.push_back(c.frame);
        const int length = g_lengths[static_cast<uint8_t>(m)];
        // The second character one frame after the start, then one every four frames; the
        // call that finds the end is one more (a message of no characters: just that one).
        ASSERT_EQ(next.size(), static_cast<size_t>(length == 0 ? 1 : length));
        EXPECT_EQ(next.front() - starts[m].frame, 1);
        for (size_t i = 1; i < next.size(); ++i) EXPECT_EQ(next[i] - next[i - 1], 4);
        // 180 frames after the last call the next portrait's record list $14 comes.
        EXPECT_GE(until - next.back(), 180);
    }
    // Hand-over: the credits palette without a fade, chr sets, scroll_nt 1, bank 15.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(run.rig.m.ram(palette_buffer + i), 0x10 + i) << i;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run.rig.m.ram(chr_bank_shadow + i), 0x66 + i) << i;
    EXPECT_EQ(run.rig.m.ram(scroll_nt), 1);
    EXPECT_EQ(run.rig.m.ram(text_index), 0);
    EXPECT_EQ(run.rig.m.ram(prg_r7), 0x0F);
    EXPECT_EQ(run.rig.m.ram(sequence_flag), 0x80);
    EXPECT_EQ(run.rig.m.ram(obj_work_a), 8);
}

}  // namespace
