// The final sequence's opening run as task 0 from $8000: the held stage picture, the still
// picture, the message screen with its typing, pauses, music and colour cycle, the walk off
// and the accelerating rise into the gallery; and the record-list copier called directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/scenes/internal.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "tests/game/scenes/final_rig.h"

namespace {

using namespace final_rig;

constexpr uint8_t kStandAnim = 0x22;   // slot 1
constexpr uint8_t kFigureAnim = 0x21;  // slot 0 while the messages run
constexpr uint8_t kFigureX = 0xC8;
constexpr uint8_t kFigureY = 0x58;

uint8_t opening_palette(int i) { return static_cast<uint8_t>(0x01 + i); }
uint8_t cycle_colour(int i) { return static_cast<uint8_t>(0x31 + i); }

CartridgeBuilder opening_cart() {
    CartridgeBuilder cart = screens_cart();
    std::vector<uint8_t> chr, pal, cycle;
    for (int i = 0; i < 24; ++i) chr.push_back(static_cast<uint8_t>(0x40 + i));
    for (int i = 0; i < 32; ++i) pal.push_back(opening_palette(i));
    for (int i = 0; i < 18; ++i) cycle.push_back(cycle_colour(i));
    cart.put(12, 0x8626, chr).put(12, 0x863E, pal).put(12, 0x86D6, cycle);
    cart.put(12, 0x869E, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    cart.put(12, 0x86D0, {kFigureAnim, kStandAnim, kFigureX, 0x40, kFigureY, 0x60});
    // Record list $12 (the still picture) in bank 13.
    cart.put(12, 0x8903 + 0x12, {0x00}).put(12, 0x8918 + 0x12, {0xA8});
    cart.put(13, 0xA800, {0x21, 0x04, 0x01, 0xAB, 0xCD, 0xFF});
    put_animation(cart, kFigureAnim, 1, 8);
    put_animation(cart, kStandAnim, 3, 2);
    put_animation(cart, 0x04, 3, 4);
    put_animation(cart, 0x13, 3, 5);
    return cart;
}

// One run of the opening up to the gallery, shared by the tests below.
struct OpeningRun {
    OpeningRun() : rig(opening_cart()) {
        g_lengths = {{0x0B, 3}, {0x0C, 0}, {0x0D, 2}};
        // The stage picture the sequence starts from.
        for (int i = 0; i < 32; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x30;
        g_stop_names = {"func_81E1_b6"};
        run_final(rig, 2500);
    }
    Rig rig;
};

std::vector<TextCall> calls(char kind) {
    std::vector<TextCall> out;
    for (const TextCall& c : g_text)
        if (c.kind == kind) out.push_back(c);
    return out;
}

TEST(FinalOpening, StagePictureHeldThenStillPictureThenMessageScreen) {
    OpeningRun run;
    EXPECT_FALSE(g_runaway);
    ASSERT_TRUE(reached(0x81E1, "func_81E1_b6"));
    // 180 frames of the held picture before the fade-out's first step.
    const int fade = first_frame([](const Shot& s) { return s.pal[0] != 0x30; });
    EXPECT_GE(fade, 180);
    EXPECT_LE(fade, 182);
    // The still picture: record list $12 queued for name table $2000.
    bool still = false;
    for (const Frame& f : g_log)
        still = still || (f.buffer[0] == 0x21 && f.buffer[1] == 0x04 && f.buffer[3] == 0xAB && f.buffer[4] == 0xCD);
    EXPECT_TRUE(still);
    // Faded in on the opening palette, held 240 frames, faded out: the full palette shows for
    // 240 frames (plus the frame of the fade-in's last step).
    const int draw = first_frame([](const Shot& s) { return s.screen_draw_done != 0; });
    ASSERT_GT(draw, 0);
    int full = 0;
    for (const Shot& s : g_shots) {
        bool all = true;
        for (int i = 0; i < 32; ++i) all = all && s.pal[i] == opening_palette(i);
        if (all && s.frame < draw) full += 1;
    }
    // Fade steps come every fourth frame: the fade-in's last step and up to three frames
    // before the fade-out's first one show the full palette too.
    EXPECT_GE(full, 240);
    EXPECT_LE(full, 244);
    // The message screen: stage $16's screen drawn in 17 steps, chr bank 0 = $78 over the
    // opening's set, the two fixed sprites and the raster effect $11 at line $C0.
    ASSERT_FALSE(draw_runs().empty());
    EXPECT_EQ(draw_runs().back(), 16);
    EXPECT_EQ(run.rig.m.ram(chr_bank_shadow), 0x78);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(run.rig.m.ram(chr_bank_shadow + i), 0x40 + i);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(run.rig.m.ram(oam_buffer + i), 0x10 + i);
    const Frame& typing = g_log[static_cast<size_t>(g_text.front().frame)];
    EXPECT_EQ(typing.screen_mode, 0x11);
    EXPECT_EQ(typing.irq_scanline, 0xC0);
    EXPECT_EQ(run.rig.m.ram(obj_x + 1), 0x40);
    EXPECT_EQ(run.rig.m.ram(obj_anim + 1), kStandAnim);
}

TEST(FinalOpening, ThreeMessagesTypedEveryFourthFramePausedAndClearedMusicFromTheSecond) {
    OpeningRun run;
    const std::vector<TextCall> starts = calls('S');
    ASSERT_EQ(starts.size(), 3u);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(starts[m].x, 0x0B + m);
    const std::vector<TextCall> clears = calls('C');
    ASSERT_EQ(clears.size(), 3u);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE("message " + std::to_string(0x0B + m));
        // Characters after the start: one every fourth frame until the message ends; the
        // message of no characters still takes one call to end.
        std::vector<int> next;
        for (const TextCall& c : g_text)
            if (c.kind == 'N' && c.frame > starts[m].frame && c.frame < clears[m].frame) next.push_back(c.frame);
        const int length = g_lengths[static_cast<uint8_t>(0x0B + m)];
        ASSERT_EQ(next.size(), static_cast<size_t>(length == 0 ? 1 : length));
        EXPECT_EQ(next.front() - starts[m].frame, 4);
        for (size_t i = 1; i < next.size(); ++i) EXPECT_EQ(next[i] - next[i - 1], 4);
        // 180 frames after the last character the window is cleared; text_index is then 0 and
        // the next message starts on the next fourth frame after the two frames of the clear.
        EXPECT_EQ(clears[m].frame - next.back(), 180);
        EXPECT_EQ(g_log[static_cast<size_t>(clears[m].frame + 2)].text_index, 0);
        if (m < 2) {
            EXPECT_GE(starts[m + 1].frame - clears[m].frame, 3);
            EXPECT_LE(starts[m + 1].frame - clears[m].frame, 6);
        }
    }
    // Music $12 is requested with the second message and not before.
    for (const Frame& f : g_log) {
        if (f.frame < starts[1].frame) {
            EXPECT_NE(f.music, 0x12) << "frame " << f.frame;
        }
    }
    EXPECT_EQ(g_log[static_cast<size_t>(starts[1].frame + 1)].music, 0x12);
}

TEST(FinalOpening, StandingFigureHoldsItsFrameOnlyDuringPauses) {
    OpeningRun run;
    const std::vector<TextCall> starts = calls('S');
    const std::vector<TextCall> clears = calls('C');
    ASSERT_EQ(clears.size(), 3u);
    bool moved_while_typing = false;
    for (size_t i = 1; i < g_log.size(); ++i) {
        const Frame& a = g_log[i - 1];
        const Frame& b = g_log[i];
        if (a.work_b0 > 1 && b.work_b0 > 1) {
            EXPECT_EQ(a.anim_frame1, b.anim_frame1) << "pause frame " << b.frame;
        }
        if (b.frame > starts[0].frame && b.frame < clears[0].frame - 180 && a.anim_frame1 != b.anim_frame1)
            moved_while_typing = true;
    }
    EXPECT_TRUE(moved_while_typing);
}

TEST(FinalOpening, ColourCycleStepsEveryFourthFrameThroughSixSets) {
    OpeningRun run;
    const int from = calls('S').front().frame;
    std::vector<int> sets;  // index of the set shown, at each change
    int last_change = -1;
    for (const Frame& f : g_log) {
        if (f.frame < from) continue;
        if (f.frame == g_log.back().frame) break;  // the gallery's first frame: its fade-out
        int set = -1;
        for (int s = 0; s < 6; ++s)
            if (f.colours[0] == cycle_colour(3 * s) && f.colours[1] == cycle_colour(3 * s + 1) &&
                f.colours[2] == cycle_colour(3 * s + 2))
                set = s;
        ASSERT_GE(set, 0) << "frame " << f.frame;
        if (sets.empty() || sets.back() != set) {
            if (!sets.empty() && last_change >= 0 && f.frame < calls('C').front().frame) {
                EXPECT_EQ(f.frame - last_change, 4) << "frame " << f.frame;
            }
            last_change = f.frame;
            sets.push_back(set);
        }
    }
    ASSERT_GE(sets.size(), 12u);
    for (size_t i = 1; i < sets.size(); ++i) EXPECT_EQ(sets[i], (sets[i - 1] + 1) % 6);
}

TEST(FinalOpening, FigureWalksOffRightThenRisesFasterEachFrameIntoTheGallery) {
    OpeningRun run;
    ASSERT_TRUE(reached(0x81E1, "func_81E1_b6"));
    const int last_clear = calls('C').back().frame;
    // The walk: one pixel a frame from the table's x to $D0, facing right, animation 4.
    std::vector<uint8_t> xs;
    for (const Frame& f : g_log)
        if (f.frame > last_clear && (xs.empty() || xs.back() != f.x0)) xs.push_back(f.x0);
    ASSERT_GE(xs.size(), 2u);
    EXPECT_EQ(xs.front(), kFigureX);
    EXPECT_EQ(xs.back(), 0xD0);
    EXPECT_EQ(xs.size(), static_cast<size_t>(0xD0 - kFigureX + 1));
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 1);
    // The rise: y:y_sub falls by the speed, which grows by $0040 from 0 on every step.
    std::vector<const Frame*> rise;
    for (const Frame& f : g_log)
        if (f.x0 == 0xD0) rise.push_back(&f);
    ASSERT_GT(rise.size(), 10u);
    EXPECT_EQ(rise.front()->sprite_flags0 & 0x40, 0x40);
    int steps = 0;
    int moved = 0;  // sub-pixels moved up so far
    const Frame* top = rise.front();
    for (size_t i = 1; i < rise.size(); ++i) {
        const int before = rise[i - 1]->y0 << 8 | rise[i - 1]->ysub0;
        const int after = rise[i]->y0 << 8 | rise[i]->ysub0;
        const int speed = rise[i - 1]->yspeed0 << 8 | rise[i - 1]->yspeedsub0;
        const int speed_after = rise[i]->yspeed0 << 8 | rise[i]->yspeedsub0;
        if (after > before) break;  // the step that passed the top line: the gallery
        top = rise[i];
        if (speed_after == speed) continue;  // no step in this frame
        EXPECT_EQ(before - after, speed);
        EXPECT_EQ(speed_after, speed + 0x40);
        EXPECT_EQ(rise[i]->anim0, 0x13);
        steps += 1;
        moved += before - after;
        EXPECT_EQ(moved, 0x40 * steps * (steps - 1) / 2);
    }
    EXPECT_GT(steps, 10);
    // It left at the top: the step after the last one would have borrowed.
    EXPECT_LT((top->y0 << 8 | top->ysub0), (top->yspeed0 << 8 | top->yspeedsub0));
}

// ---- the record-list copier ----------------------------------------------------------------

struct CopyCase {
    const char* what;
    std::vector<uint8_t> list;
    uint8_t nt;                     // tmp_10
    std::vector<uint8_t> buffer;    // expected bytes from $0780
    uint8_t flag;                   // expected ppu_update_flag
};

TEST(RecordListCopy, CopiesRecordsOringTheNameTableIntoEveryHighByte) {
    const std::vector<CopyCase> cases = {
        {"two records into $2400", {0x20, 0x10, 0x01, 0xA1, 0xA2, 0x23, 0xC0, 0x00, 0x55, 0xFF}, 0x04,
         {0x24, 0x10, 0x01, 0xA1, 0xA2, 0x27, 0xC0, 0x00, 0x55, 0xFF}, 0xFF},
        {"end mark only", {0x80, 0x21, 0x00, 0x99}, 0x08, {0x88, 0x00, 0x00, 0x00}, 0x88},
        {"name table $2000", {0x21, 0x00, 0x02, 0x01, 0x02, 0x03, 0xFE}, 0x00,
         {0x21, 0x00, 0x02, 0x01, 0x02, 0x03, 0xFE}, 0xFE},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CartridgeBuilder cart;
        cart.put(12, 0x8903 + 5, {0x40}).put(12, 0x8918 + 5, {0x97}).put(12, 0x9740, c.list);
        Machine m(cart);
        m.map_prg(12, 13);
        for (int i = 0; i < 16; ++i) g_ram[ppu_update_buffer + i] = 0x00;
        g_ram[tmp_10] = c.nt;
        g_ram[ppu_update_flag] = 0;
        g_cpu.X = 5;
        m.call(func_85F3_b6);
        for (size_t i = 0; i < c.buffer.size(); ++i) EXPECT_EQ(m.ram(ppu_update_buffer + i), c.buffer[i]) << i;
        EXPECT_EQ(m.ram(ppu_update_flag), c.flag);
        EXPECT_EQ(g_cpu.X, 5);
    }
}

TEST(RecordListCopy, ListLongerThanTheBufferRunsOnIntoTheRamAfterIt) {
    // Two records of 60 data bytes: 126 bytes with the end mark, past the 77-byte buffer.
    std::vector<uint8_t> list;
    for (int r = 0; r < 2; ++r) {
        list.insert(list.end(), {0x20, static_cast<uint8_t>(0x40 * r), 59});
        for (int i = 0; i < 60; ++i) list.push_back(static_cast<uint8_t>(0x80 * r + i));
    }
    list.push_back(0xFF);
    CartridgeBuilder cart;
    cart.put(12, 0x8903, {0x00}).put(12, 0x8918, {0x90}).put(12, 0x9000, list);
    Machine m(cart);
    m.map_prg(12, 13);
    for (int i = 0; i < 0x80; ++i) g_ram[0x0780 + i] = 0xEE;
    g_ram[tmp_10] = 0;
    g_cpu.X = 0;
    m.call(func_85F3_b6);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(m.ram(static_cast<uint16_t>(0x0780 + i)), list[i]) << i;
    EXPECT_EQ(m.ram(0x0780 + 127), 0xEE);  // nothing after the end mark
    EXPECT_EQ(m.ram(ppu_update_flag), 0xFF);
}

}  // namespace
