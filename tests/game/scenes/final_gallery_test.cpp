// The final sequence's gallery run as task 0 from $81E1: the walk-in, the 2,560-frame scroll
// with its split counters and streamed blocks, nine pictures 288 frames apart with their
// record lists, and the strip step called directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/scenes/internal.h"
#include "tests/game/scenes/final_rig.h"

namespace {

using namespace final_rig;

constexpr uint8_t kPictureOam = 0x24;  // OAM bytes the stand-in picture takes

struct PictureCall {
    int frame;
    uint8_t number;
};
std::vector<PictureCall> g_pictures;

// Stand-in for the picture routine of bank 13: logs the picture and advances to the next.
void picture_stand_in() {
    g_pictures.push_back({g_frames, g_ram[obj_work_c]});
    g_ram[obj_work_c] = static_cast<uint8_t>(g_ram[obj_work_c] + 1);
    g_ram[obj_work_d] = kPictureOam;
    rts();
}

// Record list k: one byte (k) at $2000 + $20 k, so each list shows in the buffer by its
// address low byte.
void put_record_lists(CartridgeBuilder& cart) {
    for (int k = 0; k < 0x15; ++k) {
        const uint16_t at = static_cast<uint16_t>(0x9700 + 8 * k);
        cart.put(12, static_cast<uint16_t>(0x8903 + k), {static_cast<uint8_t>(at)});
        cart.put(12, static_cast<uint16_t>(0x8918 + k), {static_cast<uint8_t>(at >> 8)});
        cart.put(12, at, {0x20, static_cast<uint8_t>(0x20 * k), 0x00, static_cast<uint8_t>(k), 0xFF});
    }
}

CartridgeBuilder gallery_cart() {
    CartridgeBuilder cart = screens_cart();
    put_record_lists(cart);
    std::vector<uint8_t> pal;
    for (int i = 0; i < 16; ++i) pal.push_back(static_cast<uint8_t>(0x01 + i));
    cart.put(12, 0x865E, pal);
    cart.put(12, 0x862C, {0x50, 0x51, 0x52, 0x53, 0x54, 0x55});
    put_animation(cart, 0x04, 3, 4);
    put_animation(cart, 0x64, 3, 4);
    return cart;
}

struct GalleryRun {
    GalleryRun() : rig(gallery_cart()) {
        g_pictures.clear();
        g_entry = 0x81E1;
        g_ram[obj_flags] = 0x80;  // slot 0 still in use from the opening
        g_stop_names = {"func_836D_b6"};
        ScopedRoutine p(0xA000, 6, picture_stand_in, "picture_stand_in");
        run_final(rig, 3400);
        g_entry = 0x8000;
    }
    Rig rig;
};

TEST(FinalGallery, WalkInThenScrollOf2560FramesWithNinePictures288FramesApart) {
    GalleryRun run;
    EXPECT_FALSE(g_runaway);
    ASSERT_TRUE(reached(0x836D, "func_836D_b6"));
    // The set-up: screens 0 and 1 of stage $14, raster effect $0F at line $40.
    ASSERT_GE(draw_runs().size(), 2u);
    EXPECT_EQ(run.rig.m.ram(stage), 0x14);
    EXPECT_EQ(run.rig.m.ram(chr_bank_shadow + 3), 0x53);
    EXPECT_EQ(run.rig.m.ram(palette_base + 0x10), 0x22);
    // Walk-in: slot 0 from x $F8 to $80, one pixel every other frame, before any scroll.
    int walk_end = -1;
    for (const Frame& f : g_log) {
        if (f.x0 == 0x80 && walk_end < 0) walk_end = f.frame;
        if (walk_end < 0 && f.scroll != 0x0500 && f.x0 != 0) ADD_FAILURE() << "scrolled during the walk-in";
    }
    ASSERT_GT(walk_end, 0);
    const int walk_start = first_frame([](const Shot& s) { return s.obj_x == 0xF7; });
    EXPECT_GE(walk_end - walk_start, 2 * (0xF7 - 0x80));
    EXPECT_LE(walk_end - walk_start, 2 * (0xF7 - 0x80) + 1);
    // The scroll: $0500 steps of one pixel, one every other frame; split_scroll_x one a frame.
    int scroll_start = -1, scroll_end = -1;
    for (size_t i = 1; i < g_log.size(); ++i) {
        const Frame& a = g_log[i - 1];
        const Frame& b = g_log[i];
        if (a.scroll == 0x0500 && b.scroll == 0x04FF) scroll_start = b.frame;
        if (a.scroll != 0 && b.scroll == 0) scroll_end = b.frame;
        if (scroll_start >= 0 && scroll_end < 0) {
            EXPECT_LE(a.scroll - b.scroll, 1) << "frame " << b.frame;
            EXPECT_EQ(static_cast<uint8_t>(a.split1 - b.split1), 1) << "frame " << b.frame;
        }
    }
    ASSERT_GT(scroll_start, walk_end);
    EXPECT_EQ(scroll_end - scroll_start, 2 * 0x04FF);
    // Nine pictures, 0 to 8, 288 frames apart, the first 128 frames into the scroll.
    ASSERT_EQ(g_pictures.size(), 9u);
    for (size_t i = 0; i < g_pictures.size(); ++i) {
        EXPECT_EQ(g_pictures[i].number, i);
        if (i > 0) {
            EXPECT_EQ(g_pictures[i].frame - g_pictures[i - 1].frame, 288);
        }
    }
    EXPECT_GE(g_pictures[0].frame - scroll_start, 126);
    EXPECT_LE(g_pictures[0].frame - scroll_start, 128);
}

TEST(FinalGallery, PictureStaysFor160FramesWithItsSpritesAndItsRecordList) {
    GalleryRun run;
    ASSERT_EQ(g_pictures.size(), 9u);
    for (const PictureCall& p : g_pictures) {
        SCOPED_TRACE("picture " + std::to_string(p.number));
        // Its record list 7 + n is what the NMI after the picture sends, into $2400.
        const Frame& next = g_log[static_cast<size_t>(p.frame + 1)];
        EXPECT_EQ(next.buffer[0], 0x24);
        EXPECT_EQ(next.buffer[1], static_cast<uint8_t>(0x20 * (7 + p.number)));
        EXPECT_EQ(next.buffer[3], 7 + p.number);
        // 160 frames from the picture's own with its sprites kept in front, then the counter runs again.
        int up = 0;
        for (int f = p.frame; f < p.frame + 200 && f < static_cast<int>(g_log.size()); ++f) {
            const Frame& s = g_log[static_cast<size_t>(f)];
            if (s.work_a0 != 0 || g_log[static_cast<size_t>(f - 1)].work_a0 != 0) {
                if (s.work_a0 != 0) {
                    // The frame end starts the objects past the picture's sprites.
                    EXPECT_EQ(s.work_d0, kPictureOam) << "frame " << f;
                    EXPECT_GE(s.oam, kPictureOam) << "frame " << f;
                }
                up += s.work_a0 != 0;
            }
        }
        // The ninth picture is still up when the scroll reaches 0 and the closing begins.
        const int to_closing = g_log.back().frame - p.frame + 1;
        if (p.number == 8) {
            EXPECT_LT(to_closing, 160);
            EXPECT_EQ(up, to_closing);
        } else {
            EXPECT_EQ(up, 160);
        }
    }
    // Between pictures the 9-bit counter counts down by 4 a frame; lists 2 to 5 are copied
    // once each while its top bit is set, each only after the last one was sent.
    const PictureCall& first = g_pictures[0];
    const PictureCall& second = g_pictures[1];
    std::vector<int> lists;
    for (int f = first.frame + 1; f <= second.frame; ++f) {
        const Frame& s = g_log[static_cast<size_t>(f)];
        if (s.update_flag != 0 && s.buffer[0] == 0x24 && s.buffer[3] >= 2 && s.buffer[3] <= 5 &&
            (lists.empty() || lists.back() != s.buffer[3])) {
            lists.push_back(s.buffer[3]);
            EXPECT_EQ(s.split2 & 0x100, 0x100) << "frame " << f;
        }
    }
    EXPECT_EQ(lists, (std::vector<int>{2, 3, 4, 5}));
}

TEST(FinalGallery, ClosingBeginsWhenTheScrollIsBackAtZero) {
    GalleryRun run;
    ASSERT_TRUE(reached(0x836D, "func_836D_b6"));
    const Frame& last = g_log.back();
    EXPECT_EQ(last.scroll, 0);
    EXPECT_EQ(last.anim0, 0x64);
    // The streamed screens: stream_screen has gone from 1 past the five screens.
    EXPECT_GE(last.stream, 5);
}

// ---- the strip step ----------------------------------------------------------------------

TEST(FinalGalleryStrip, FromBlock1FDrawsTheTopTwoRowsOfScreenOneThenMovesOn) {
    CartridgeBuilder cart = gallery_cart();
    Machine m(cart);
    m.map_prg(12, 13);
    g_ram[stage] = 0x14;
    g_ram[block_index] = 0x1F;
    g_ram[stream_screen] = 1;
    std::vector<uint8_t> drawn;
    for (int call = 0; call < 0x20; ++call) {
        const uint8_t before = g_ram[block_index];
        g_ram[ppu_update_flag] = 0;
        m.call(func_85BD_b6);
        if (g_ram[ppu_update_flag] != 0) {
            drawn.push_back(g_ram[block_index] == static_cast<uint8_t>(before - 1) ? 0xFF : before);
            // Screen 1 is odd: name table $2000.
            EXPECT_EQ(g_ram[ppu_update_buffer] & 0x0C, 0x00);
        }
        if (call == 0x1F) {
            EXPECT_EQ(g_ram[block_index], 0x3F);
            EXPECT_EQ(g_ram[stream_screen], 2);
        }
    }
    // Blocks 11, 3, 10, 2, 9, 1, 8 and 0 (row and column exchanged: t = 8 col + row).
    std::vector<uint8_t> blocks;
    for (int b = 0x1F; b >= 0; --b) {
        const uint8_t t = static_cast<uint8_t>((b & 7) << 3 | (b >> 3 & 7));
        if (t < 0x10) blocks.push_back(t);
    }
    EXPECT_EQ(blocks, (std::vector<uint8_t>{11, 3, 10, 2, 9, 1, 8, 0}));
    EXPECT_EQ(drawn.size(), blocks.size());
}

TEST(FinalGallery, PictureRecordListOverwritesTheBlockQueuedInTheSameFrame) {
    // One frame of the loop with a strip step that draws a block and a picture together.
    CartridgeBuilder cart = gallery_cart();
    Rig rig(cart);
    g_pictures.clear();
    g_entry = 0x82B6;
    g_entry_r7 = 0x0D;
    g_ram[obj_x] = 0x80;
    g_ram[scroll_nt] = 0x02;
    g_ram[scroll_x] = 0x00;           // 0 - 1 = $FF: a strip step
    g_ram[block_index] = 0x08;        // exchanged: block 1, in the top rows
    g_ram[stream_screen] = 2;         // even: name table $2400
    g_ram[split2_nametable] = 0x01;
    g_ram[split2_scroll_x] = 0x04;    // the counter reaches 1:00: a picture
    g_ram[stage] = 0x14;
    g_ram[frame_counter] = 0x00;
    g_ram[obj_work_c] = 0x02;
    g_stop_names = {};
    ScopedRoutine p(0xA000, 6, picture_stand_in, "picture_stand_in");
    run_final(rig, 1);
    g_entry = 0x8000;
    g_entry_r7 = 0x0E;
    ASSERT_EQ(g_pictures.size(), 1u);
    ASSERT_FALSE(g_log.empty());
    const Frame& f = g_log.front();
    EXPECT_EQ(f.block, 0x07);  // the strip step ran
    // The picture's list 7 + 2 starts at offset 0 and ends at offset 4; the block's later
    // records (from offset 7) are still in the buffer but never sent.
    EXPECT_EQ(f.buffer[0], 0x24);
    EXPECT_EQ(f.buffer[1], static_cast<uint8_t>(0x20 * 9));
    EXPECT_EQ(f.buffer[3], 9);
    EXPECT_EQ(g_ram[ppu_update_buffer + 4], 0xFF);
    EXPECT_EQ(g_ram[ppu_update_buffer + 7] & 0xFC, 0x24);  // the block's second tile row
}

}  // namespace
