// The whole final sequence from $8000 as the after-stage exit leaves it, run as task 0 on
// the world cartridge (its scenes from scene_data) with nothing stood in: the real text
// engine, picture routine, credits roll and end scene. One run up
// to the end scene's last picture; the tests below check each phase's start and length
// against what the data makes of the fixed timings.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/ram.h"
#include "runtime/shadow_stack.h"
#include "tests/game/scenes/final_rig.h"
#include "tests/support/scene_data.h"
#include "tests/support/world_cartridge.h"

namespace {

using namespace final_rig;
using scene_data::kMessageChars;

// What the final rig's frame log does not keep.
struct Extra {
    uint8_t flags0, flags1, flags2, obj_pal[8], oam0[4];
};
std::vector<Extra> g_extra;
std::map<std::string, int> g_first_seen;  // routine name -> first frame on the shadow stack
int g_landed = -1;                        // first frame of the end scene's figure on the ground
constexpr int kHoldAfterLanding = 240;

void sequence_frame() {
    for (int i = 0; i < g_trelk_stack_top; ++i) g_first_seen.emplace(g_trelk_stack[i], g_frames);
    Extra e{};
    e.flags0 = g_ram[obj_flags];
    e.flags1 = g_ram[obj_flags + 1];
    e.flags2 = g_ram[obj_flags + 2];
    for (int i = 0; i < 8; ++i) e.obj_pal[i] = g_ram[palette_buffer + 0x18 + i];
    for (int i = 0; i < 4; ++i) e.oam0[i] = g_ram[oam_buffer + i];
    g_extra.push_back(e);
    // The end scene's figure back on the ground after its jump, the credits all written.
    if (g_landed < 0 && (g_ram[obj_flags] & 0x80) && g_ram[obj_anim] == 0x07 && g_ram[obj_y] == 0x7D &&
        g_ram[text_index] == scene_data::kCreditLines)
        g_landed = g_frames;
    if (g_landed >= 0 && g_frames >= g_landed + kHoldAfterLanding) scheduler_request_stop();
    final_frame();
}

CartridgeBuilder sequence_cart() {
    return world_cartridge::make();
}

// The one run all tests read: made once, its logs kept and put back in the rig's globals
// for each test (other tests of the binary use the same globals).
struct Saved {
    std::vector<Frame> log;
    std::vector<Extra> extra;
    std::map<std::string, int> first_seen;
    std::vector<uint16_t> misses;
    int landed, left_frame, frames;
    bool runaway, returned;
};

Saved record_sequence() {
    {
        Rig rig(sequence_cart());
        g_log.clear();
        g_extra.clear();
        g_first_seen.clear();
        g_landed = -1;
        g_entry = 0x8000;
        g_entry_r7 = 0x0E;
        g_limit = 30000;
        // The stage before the sequence ran the object engine, which leaves gravity at $55.
        g_ram[gravity] = 0x55;
        Machine::set_frame_callback(sequence_frame);
        ScopedRoutine l(kLauncherAddr, kFixedBank, final_launcher, "final_launcher");
        uint16_t e = channel_table;
        g_ram[e + task_state] = 8;
        g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        rig.m.call(func_FEAA);
        drain_misses();
    }
    return {g_log, g_extra, g_first_seen, g_misses, g_landed, g_left_frame, g_frames, g_runaway, g_returned};
}

void run() {
    static const Saved saved = record_sequence();
    g_log = saved.log;
    g_extra = saved.extra;
    g_first_seen = saved.first_seen;
    g_misses = saved.misses;
    g_landed = saved.landed;
    g_left_frame = saved.left_frame;
    g_frames = saved.frames;
    g_runaway = saved.runaway;
    g_returned = saved.returned;
}

int seen(const char* name) {
    auto it = g_first_seen.find(name);
    return it == g_first_seen.end() ? -1 : it->second;
}

// The entries of the credits and of the end scene are not on the shadow stack at any frame
// wait (only the roll's own loop routines show), so their starts are found by RAM marks: the hand-over shows name table
// $2400 (scroll_nt 1, which nothing else of the sequence sets), and the end scene's set-up takes slot 0 (which the
// credits' entry frees).
int credits_start() {
    const int closing = seen("func_836D_b6");
    if (closing < 0) return -1;
    for (size_t i = static_cast<size_t>(closing); i < g_log.size(); ++i)
        if (g_log[i].scroll == 0x0100) return static_cast<int>(i);
    return -1;
}
int end_start() {
    const int credits = credits_start();
    if (credits < 0) return -1;
    for (size_t i = static_cast<size_t>(credits); i < g_log.size(); ++i)
        if (g_extra[i].flags0 & 0x80) return static_cast<int>(i);
    return -1;
}

// Frames in (from, to) that satisfy `pred` when the frame before does not.
template <typename Pred>
std::vector<int> edges(int from, int to, Pred pred) {
    std::vector<int> out;
    for (size_t i = static_cast<size_t>(from) + 1; i < g_log.size() && static_cast<int>(i) < to; ++i)
        if (pred(g_log[i]) && !pred(g_log[i - 1])) out.push_back(g_log[i].frame);
    return out;
}

// Frames of the rise from y:sub $A0:00 with a speed growing by $0040 per frame from 0.
int rise_frames(uint8_t y) {
    int pos = y * 256, speed = 0, frames = 0;
    for (;;) {
        frames += 1;
        pos -= speed;
        if (pos < 0) return frames;
        speed += 0x40;
    }
}

TEST(FinalSequence, RunsToTheEndSceneWithoutReturningOrMissing) {
    run();
    EXPECT_FALSE(g_runaway) << "stopped at the frame limit, frame " << g_frames;
    EXPECT_FALSE(g_returned);
    EXPECT_LT(g_left_frame, 0) << "the launcher's return address was dropped";
    EXPECT_TRUE(g_misses.empty()) << g_misses.size() << " dispatch misses, first $" << std::hex
                                  << (g_misses.empty() ? 0 : g_misses.front());
    ASSERT_GE(g_landed, 0);
    // The phases come in order.
    const int gallery = seen("func_81E1_b6"), closing = seen("func_836D_b6");
    const int credits = credits_start(), end = end_start();
    ASSERT_GT(gallery, 0);
    EXPECT_GT(closing, gallery);
    EXPECT_GT(credits, closing);
    EXPECT_GT(end, credits);
    EXPECT_GT(g_landed, end);
}

TEST(FinalSequence, OpeningTypesMessagesBToDWithMusicFromTheSecond) {
    run();
    const int gallery = seen("func_81E1_b6");
    ASSERT_GT(gallery, 0);
    // The still picture (record list $12 in name table $2000) after the held stage picture
    // (180), its fade-out (16) and two one-frame waits (OAM cleared, CHR set).
    int still = -1;
    for (const Frame& f : g_log)
        if (still < 0 && f.buffer[0] == 0x21 && f.buffer[1] == 0x8C) still = f.frame;
    EXPECT_EQ(still, 180 + 16 + 2);
    // Message starts (text_index leaves 0), ends ($FF) and clears (back to 0).
    const auto typing = [](const Frame& f) { return f.text_index != 0 && f.text_index != 0xFF; };
    const std::vector<int> starts = edges(0, gallery, typing);
    const std::vector<int> ends = edges(0, gallery, [](const Frame& f) { return f.text_index == 0xFF; });
    const std::vector<int> clears = edges(0, gallery, [](const Frame& f) { return f.text_index == 0; });
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(ends.size(), 3u);
    ASSERT_EQ(clears.size(), 3u);
    // Still picture: fade in, 240 frames, fade out, the message screen's 17-frame draw, a
    // frame, fade in, then the first frame of the loop whose frame_counter is a multiple of 4.
    EXPECT_GE(starts[0] - still, 16 + 240 + 16 + 17 + 1 + 16 + 1);
    EXPECT_LE(starts[0] - still, 16 + 240 + 16 + 17 + 1 + 16 + 4);
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE("message " + std::to_string(0x0B + m));
        EXPECT_EQ(g_log[static_cast<size_t>(starts[static_cast<size_t>(m)])].work_a0, 0x0B + m);
        // One character every fourth frame, and the call that finds $FF four frames later.
        EXPECT_EQ(ends[static_cast<size_t>(m)] - starts[static_cast<size_t>(m)],
                  4 * kMessageChars[static_cast<size_t>(0x0B + m)]);
        // 180 frames of pause, then the window clear.
        EXPECT_EQ(clears[static_cast<size_t>(m)] - ends[static_cast<size_t>(m)], 180);
        if (m < 2) {
            // The two frames of the clear, then the next fourth frame.
            EXPECT_GE(starts[static_cast<size_t>(m + 1)] - clears[static_cast<size_t>(m)], 3);
            EXPECT_LE(starts[static_cast<size_t>(m + 1)] - clears[static_cast<size_t>(m)], 6);
        }
    }
    // Music $12 is requested with the second message, not before.
    int music = -1;
    for (const Frame& f : g_log)
        if (music < 0 && f.music == 0x12) music = f.frame;
    EXPECT_EQ(music, starts[1]);
    // The walk off: one pixel a frame from x $70 to $D0, then the rise until the figure has
    // passed the top line.
    int walk = -1, at_d0 = -1;
    for (const Frame& f : g_log) {
        if (walk < 0 && f.frame > clears[2] && f.x0 == 0x71) walk = f.frame;
        if (at_d0 < 0 && f.x0 == 0xD0) at_d0 = f.frame;
    }
    ASSERT_GT(walk, clears[2]);
    EXPECT_EQ(at_d0 - walk, 0xD0 - 0x71);
    EXPECT_EQ(gallery - at_d0, rise_frames(0xA0));
}

TEST(FinalSequence, GalleryScrolls2560FramesAndShowsNinePictures288FramesApart) {
    run();
    const int gallery = seen("func_81E1_b6"), closing = seen("func_836D_b6");
    ASSERT_GT(gallery, 0);
    ASSERT_GT(closing, gallery);
    // Walk-in from x $F8 to $80 at half a pixel a frame, then the scroll of $0500 pixels at
    // one every other frame.
    int scroll_start = -1, scroll_end = -1;
    for (size_t i = static_cast<size_t>(gallery) + 1; i < g_log.size(); ++i) {
        const Frame& a = g_log[i - 1];
        const Frame& b = g_log[i];
        if (scroll_start < 0 && a.scroll == 0x0500 && b.scroll == 0x04FF) scroll_start = b.frame;
        if (scroll_start >= 0 && scroll_end < 0 && a.scroll != 0 && b.scroll == 0) scroll_end = b.frame;
    }
    ASSERT_GT(scroll_start, gallery);
    // Fade out, a frame, two 17-frame screen draws, four record lists a frame each, a frame,
    // fade in, then the walk-in of 240 frames (one more when it starts on an odd frame).
    const int setup = 16 + 1 + 17 + 17 + 4 + 1 + 16;
    EXPECT_GE(scroll_start - gallery, setup + 2 * (0xF8 - 0x80));
    EXPECT_LE(scroll_start - gallery, setup + 2 * (0xF8 - 0x80) + 1);
    EXPECT_EQ(scroll_end - scroll_start, 2 * 0x04FF);
    // The frame after the scroll reached 0 finds it there and starts the closing.
    EXPECT_EQ(closing, scroll_end + 1);
    // Pictures: obj_work_c[0] counts them; each puts its 16 sprites first in the OAM and its
    // two palettes into palette_buffer.
    std::vector<int> shown;
    for (size_t i = static_cast<size_t>(gallery) + 1; i < static_cast<size_t>(closing); ++i)
        if (g_log[i].work_c0 != g_log[i - 1].work_c0) shown.push_back(g_log[i].frame);
    ASSERT_EQ(shown.size(), static_cast<size_t>(scene_data::kPictures));
    EXPECT_GE(shown[0] - scroll_start, 126);
    EXPECT_LE(shown[0] - scroll_start, 128);
    for (size_t n = 0; n < shown.size(); ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        // The last picture is still up when the scroll ends (the closing keeps it).
        const bool whole = shown[n] + 160 < closing;
        if (n > 0) {
            EXPECT_EQ(shown[n] - shown[n - 1], 288);
        }
        const Frame& f = g_log[static_cast<size_t>(shown[n])];
        EXPECT_EQ(f.work_c0, n + 1);
        EXPECT_EQ(f.work_d0, 4 * scene_data::kPictureSprites);
        const Extra& e = g_extra[static_cast<size_t>(shown[n])];
        EXPECT_EQ(e.obj_pal[1], 1 + n);
        // Its first sprite: y $48, tile $30 + n, palette 2 or 3, x $28.
        EXPECT_EQ(e.oam0[0], 0x48);
        EXPECT_EQ(e.oam0[1], 0x30 + n);
        EXPECT_EQ(e.oam0[2], 2 + (n & 1));
        EXPECT_EQ(e.oam0[3], 0x28);
        // Its title, record list 7 + n, queued for name table $2400 in the same frame.
        EXPECT_EQ(f.buffer[0], 0x25);
        EXPECT_EQ(f.buffer[1], 0x72);
        EXPECT_EQ(f.buffer[3], 0x1D);  // "T" of "THE ..."
        // It stays 160 frames (obj_work_a[0] counts them down), its sprites first in the OAM.
        EXPECT_EQ(whole, n + 1 < shown.size());
        if (!whole) continue;
        EXPECT_EQ(g_log[static_cast<size_t>(shown[n] + 159)].work_a0, 1);
        EXPECT_EQ(g_log[static_cast<size_t>(shown[n] + 159)].work_d0, 4 * scene_data::kPictureSprites);
        EXPECT_EQ(g_log[static_cast<size_t>(shown[n] + 160)].work_a0, 0);
    }
}

TEST(FinalSequence, ClosingSweepsScrollsGlidesAndTypesEightPortraitMessages) {
    run();
    const int closing = seen("func_836D_b6"), credits = credits_start();
    ASSERT_GT(closing, 0);
    ASSERT_GT(credits, closing);
    // Hold until slot 0's animation $64 leaves its first frame, 120 frames, then the raster
    // sweep: 95 frames with effect $10, irq_scanline $89 to $E7.
    int moved = -1, sweep = -1, sweep_end = -1;
    for (int i = closing; i < credits; ++i) {
        const Frame& f = g_log[static_cast<size_t>(i)];
        if (moved < 0 && f.anim0 == 0x64 && f.anim_frame0 != 0) moved = i;
        if (sweep < 0 && f.screen_mode == 0x10) sweep = i;
        if (sweep >= 0 && sweep_end < 0 && f.screen_mode != 0x10) sweep_end = i;
    }
    ASSERT_GT(moved, 0);
    EXPECT_EQ(moved - closing, scene_data::kFigureHold);
    EXPECT_EQ(sweep - moved, 120 + 1);
    EXPECT_EQ(sweep_end - sweep, 95);
    EXPECT_EQ(g_log[static_cast<size_t>(sweep)].irq_scanline, 0x89);
    EXPECT_EQ(g_log[static_cast<size_t>(sweep_end - 1)].irq_scanline, 0xE7);
    // The new screen (17 frames) then the 126-frame vertical scroll: scroll_y $EE down to $71.
    int vscroll = -1, vscroll_end = -1;
    for (int i = sweep_end; i < credits; ++i) {
        const Frame& f = g_log[static_cast<size_t>(i)];
        if (vscroll < 0 && f.scroll_y == 0xEE) vscroll = i;
        if (vscroll >= 0 && vscroll_end < 0 && f.scroll_y == 0x70) vscroll_end = i;
    }
    ASSERT_GT(vscroll, sweep_end);
    EXPECT_EQ(vscroll - sweep_end, 17);
    EXPECT_EQ(vscroll_end - vscroll, 126);
    // The glide: slot 2 placed at x $F0 (in the last frame of the scroll) and moved one pixel
    // on every even frame_counter to $B8, then 240 frames.
    int glide = -1, glide_end = -1;
    for (int i = vscroll_end; i < credits; ++i) {
        const Extra& e = g_extra[static_cast<size_t>(i)];
        const Frame& f = g_log[static_cast<size_t>(i)];
        if (glide < 0 && (e.flags2 & 0x80)) glide = i;
        if (glide >= 0 && glide_end < 0 && f.x2 == 0xB8) glide_end = i;
    }
    ASSERT_GT(glide, 0);
    EXPECT_GE(glide_end - glide, 2 * (scene_data::kGlideStartX - 0xB8) - 2);
    EXPECT_LE(glide_end - glide, 2 * (scene_data::kGlideStartX - 0xB8) - 1);
    // Portrait screen: 240, fade out, a screen draw, fade in, 180, then eight messages.
    const auto typing = [](const Frame& f) { return f.text_index != 0 && f.text_index != 0xFF; };
    const std::vector<int> starts = edges(glide_end, credits, typing);
    const std::vector<int> ends = edges(glide_end, credits, [](const Frame& f) { return f.text_index == 0xFF; });
    ASSERT_EQ(starts.size(), 8u);
    ASSERT_EQ(ends.size(), 8u);
    // The portrait's wait: animation frame 2 after two holds of kPortraitHold + 1 frames.
    const int wait = 2 * (scene_data::kPortraitHold + 1);
    // 240, fade out, a frame, the 17-frame draw, a frame after the fill, a frame after record
    // list $13, fade in, 180, a frame after record list $14, then the portrait's wait.
    EXPECT_EQ(starts[0] - glide_end, 240 + 16 + 1 + 17 + 1 + 1 + 16 + 180 + 1 + wait);
    for (size_t m = 0; m < 8; ++m) {
        SCOPED_TRACE("portrait message " + std::to_string(m));
        // The portrait's sprite set ($20 + m) has given sprite palette 2 its colours.
        EXPECT_EQ(g_extra[static_cast<size_t>(starts[m])].obj_pal[2], 0x11 + m);
        EXPECT_EQ(ends[m] - starts[m], 1 + 4 * (kMessageChars[m] - 1));
        const int next = m + 1 < 8 ? starts[m + 1] : credits;
        if (m + 1 < 8) {
            EXPECT_EQ(next - ends[m], 180 + 1 + wait);
            // The portrait of the message: its animation, typing from its frame.
            EXPECT_EQ(g_log[static_cast<size_t>(next)].anim_frame16, scene_data::kPortraitTypingFrame);
        } else {
            // The hand-over to the credits follows the last pause at once.
            EXPECT_EQ(next - ends[m], 180);
        }
    }
}

TEST(FinalSequence, CreditsWrite59LinesWrapTwiceAndStartTheEndScene) {
    run();
    const int credits = credits_start(), end = end_start();
    ASSERT_GT(credits, 0);
    ASSERT_GT(end, credits);
    // Each line: text_index steps by one as its row is written ($2400 + 32 x row, 32 tiles).
    std::vector<int> lines;
    for (int i = credits + 1; i < end; ++i)
        if (g_log[static_cast<size_t>(i)].text_index != g_log[static_cast<size_t>(i - 1)].text_index)
            lines.push_back(i);
    ASSERT_EQ(lines.size(),
              static_cast<size_t>(scene_data::kCreditLines) - (g_log[static_cast<size_t>(credits)].text_index == 1));
    if (g_log[static_cast<size_t>(credits)].text_index == 1) lines.insert(lines.begin(), credits);
    // Line 0 (row 0) is written in the roll's first frame.
    EXPECT_EQ(lines[0], credits);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        const Frame& f = g_log[static_cast<size_t>(lines[i])];
        EXPECT_EQ(f.text_index, i + 1);
        const int row = i + 1 < lines.size()
                            ? static_cast<int>(i % scene_data::kCreditLinesPerPass) * scene_data::kCreditRowStep
                            : scene_data::kLastCreditRow;
        const uint16_t addr = static_cast<uint16_t>(0x2400 + 32 * row);
        EXPECT_EQ(f.buffer[0], addr >> 8);
        EXPECT_EQ(f.buffer[1], addr & 0xFF);
        EXPECT_EQ(f.buffer[2], 0x1F);
        if (i == 0) continue;
        // Two frames per scroll line: rows two apart are 32 frames apart, also across a
        // wrap (row 28 to row 0); the last line waits for row 0 of the next pass.
        const int prev_row = static_cast<int>((i - 1) % scene_data::kCreditLinesPerPass) * scene_data::kCreditRowStep;
        const int lines_between = ((row - prev_row) * 8 + 240) % 240;
        EXPECT_EQ(lines[i] - lines[i - 1], 2 * lines_between);
    }
    // Two wraps of 240 lines after the last line (on row 0): the scroll step of the frame two
    // before row 0 comes round again wraps scroll_y (480 - 2 frames per wrap), and the next
    // frame finds it at 0 and starts the end scene.
    std::vector<int> wraps;
    for (int i = lines.back() + 1; i <= end; ++i)
        if (g_log[static_cast<size_t>(i)].work_c0 != g_log[static_cast<size_t>(i - 1)].work_c0) wraps.push_back(i);
    ASSERT_EQ(wraps.size(), 2u);
    EXPECT_EQ(wraps[0] - lines.back(), 480 - 2);
    EXPECT_EQ(wraps[1] - lines.back(), 960 - 2);
    EXPECT_EQ(end - wraps[1], 1);
}

TEST(FinalSequence, EndSceneWalksWritesTwelvePairsJumpsAndHoldsTheLastPicture) {
    run();
    const int end = end_start();
    ASSERT_GT(end, 0);
    ASSERT_GE(g_landed, 0);
    int jump = -1, gone = -1, pairs_done = -1;
    for (int i = end; i < static_cast<int>(g_log.size()); ++i) {
        const Frame& f = g_log[static_cast<size_t>(i)];
        if (jump < 0 && f.anim0 == 0x07) jump = i;
        if (gone < 0 && !(g_extra[static_cast<size_t>(i)].flags1 & 0x80)) gone = i;
        if (pairs_done < 0 && f.work_d0 == scene_data::kEndSceneTilePairs) pairs_done = i;
    }
    // Slot 0 walks from x $F8 to $20 (216 steps, the first in the set-up frame) before its
    // jump; slot 1 is gone when its x reaches 0 (248 steps).
    EXPECT_EQ(jump - end, 216 - 1);
    EXPECT_EQ(gone - end, 248 - 1);
    ASSERT_GT(pairs_done, end);
    EXPECT_LT(pairs_done, jump);
    // The last picture: the figure stays where it landed, the roll stays stopped.
    const Frame& landed = g_log[static_cast<size_t>(g_landed)];
    for (int i = g_landed; i < static_cast<int>(g_log.size()); ++i) {
        const Frame& f = g_log[static_cast<size_t>(i)];
        ASSERT_EQ(f.y0, 0x7D) << "frame " << i;
        ASSERT_EQ(f.x0, landed.x0) << "frame " << i;
        ASSERT_EQ(f.scroll_y, 0) << "frame " << i;
        ASSERT_EQ(f.text_index, scene_data::kCreditLines) << "frame " << i;
    }
    EXPECT_GE(static_cast<int>(g_log.size()) - g_landed, kHoldAfterLanding);
}

}  // namespace
