// The fortress map scene run as task 0 with NMIs on a synthetic cartridge: entered from the
// after-stage transition and on its own; its frame count, the backdrop flash, the covered
// and the new route segments, the blinking marker and the stage it leaves.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/stage.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace {

constexpr int kSceneBank = 11;
// Route segments of the synthetic map: sprite counts minus one, and where each starts in
// the sprite data and in the OAM (both packed one after the other).
constexpr std::array<uint8_t, 6> kCount = {1, 1, 0, 1, 1, 2};
constexpr std::array<uint8_t, 6> kStartByte = {0x00, 0x08, 0x10, 0x14, 0x1C, 0x24};
constexpr std::array<uint8_t, 4> kBlink = {0x04, 0x0C, 0x14, 0x1C};

uint8_t palette_byte(int i) { return static_cast<uint8_t>(0x01 + i); }
uint8_t base_sprite_byte(int i) { return static_cast<uint8_t>(0x40 + i); }
uint8_t late_sprite_byte(int i) { return static_cast<uint8_t>(0x90 + i); }
uint8_t segment_byte(int i) { return static_cast<uint8_t>(0xB0 + i); }

CartridgeBuilder map_cart() {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    std::vector<uint8_t> pal, base, late, seg;
    for (int i = 0; i < 32; ++i) pal.push_back(palette_byte(i));
    for (int i = 0; i < 40; ++i) base.push_back(base_sprite_byte(i));
    for (int i = 0; i < 20; ++i) late.push_back(late_sprite_byte(i));
    for (int i = 0; i < 48; ++i) seg.push_back(segment_byte(i));
    cart.put(kSceneBank, 0x8695, pal);
    cart.put(kSceneBank, 0x86C1, {0x30, 0x32, 0x34, 0x35, 0x36, 0x37});
    cart.put(kSceneBank, 0x86F1, base);
    cart.put(kSceneBank, 0x8719, late);
    cart.put(kSceneBank, 0x875E, {kBlink[0], kBlink[1], kBlink[2], kBlink[3]});
    std::vector<uint8_t> table;
    for (uint8_t b : kStartByte) table.push_back(b);
    for (uint8_t c : kCount) table.push_back(c);
    for (uint8_t b : kStartByte) table.push_back(b);  // OAM offsets from $0240
    cart.put(kSceneBank, 0x8762, table);
    cart.put(kSceneBank, 0x8774, seg);
    return cart;
}

struct Shot {
    uint8_t backdrop;      // palette_buffer[$10]
    uint8_t blink_attr[4];  // attribute byte of each possible blink sprite
    std::vector<uint8_t> requests;  // sound ids queued during the frame
};

int g_frames = 0;
int g_limit = 0;
bool g_runaway = false;
bool g_returned = false;
bool g_flow_reached = false;  // the game flow's stage set-up runs after the scene
int g_flow_frame = -1;        // the frame on which it first waits
uint16_t g_target = 0;
uint8_t g_reason = 0;
std::vector<Shot> g_shots;
std::array<uint8_t, 256> g_oam_at_end{};
uint8_t g_busy_at_return = 0xAA;

void frame_step() {
    Shot s{};
    s.backdrop = g_ram[palette_buffer + 0x10];
    for (int i = 0; i < 4; ++i) s.blink_attr[i] = g_ram[oam_buffer + kBlink[i] + 2];
    for (uint8_t i = g_ram[sound_queue_read]; i != g_ram[sound_queue_write]; i = (i + 1) & 7)
        s.requests.push_back(g_ram[sound_queue + i]);
    g_shots.push_back(s);
    for (int i = 0; i < g_trelk_stack_top; ++i) {
        if (std::string(g_trelk_stack[i]) == "func_C8FF") {
            if (!g_flow_reached) g_flow_frame = g_frames;
            g_flow_reached = true;
            scheduler_request_stop();
        }
    }
    if (!g_flow_reached)
        for (int i = 0; i < 256; ++i) g_oam_at_end[i] = g_ram[oam_buffer + i];
    frame_run_nmi();
    g_frames += 1;
    if (g_frames > g_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: the game flow's stack, bank 11 at $8000 and bank 14 at $A000 as the transition
// maps them, then A = the exit reason and a JSR to the target.
void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x0B);
    sta_zp(prg_r6);
    lda_imm(0x0E);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    lda_imm(g_reason);
    if (!jsr_addr(0xCCF0, g_target)) return;
    g_returned = true;
    g_busy_at_return = g_ram[frame_busy];
    scheduler_request_stop();
    for (int i = 0; i < 100000; ++i) jsr_task(0xCCF3, func_FF21);
}

struct MapRun {
    MapRun(uint8_t progress, uint16_t target, uint8_t reason) : m(map_cart()) {
        g_frames = 0;
        g_limit = 600;
        g_runaway = g_returned = g_flow_reached = false;
        g_flow_frame = -1;
        g_busy_at_return = 0xAA;
        g_shots.clear();
        g_target = target;
        g_reason = reason;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[fortress_progress] = progress;
        nes_write(0x2000, 0x80);
        ScopedRoutine l(0xCCE8, kFixedBank, launcher, "map_launcher");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = 0xE8;
        g_ram[channel_table + task_b83] = 0xCC;
        m.call(func_FEAA);
    }
    Machine m;
};

// Frames of the scene: fade out, a wait, 17 drawing frames, a wait, fade in, the 48-frame
// flash, 60 map frames, four per sprite of the new segment, 60 map frames.
int scene_frames(int progress) { return 16 + 1 + 17 + 1 + 16 + 48 + 60 + 4 * (kCount[progress] + 1) + 60; }
constexpr int kFlashStart = 16 + 1 + 17 + 1 + 16;
constexpr int kFirstMapFrame = kFlashStart + 48;

TEST(FortressMap, TransitionWithAnyOtherReasonPlaysTheMapAloneAndStartsTheNextFortressStage) {
    for (uint8_t progress = 0; progress <= 5; ++progress) {
        SCOPED_TRACE(progress);
        MapRun run(progress, 0xCBCE, 0xFF);
        ASSERT_FALSE(g_runaway);
        ASSERT_TRUE(g_flow_reached);
        // The stage loop's first frame wait comes right after the scene's last frame.
        EXPECT_EQ(g_flow_frame, scene_frames(progress));
        EXPECT_EQ(run.m.ram(stage), progress + 12);
        EXPECT_EQ(run.m.ram(prg_r7), progress + 12);
        EXPECT_EQ(run.m.ram(prg_r6), 11);
        EXPECT_EQ(run.m.ram(music_id), 0x36);
        // The map music is requested once the fade out is over.
        ASSERT_GT(g_shots.size(), 16u);
        ASSERT_EQ(g_shots[16].requests.size(), 1u);
        EXPECT_EQ(g_shots[16].requests[0], 0x36);
    }
}

TEST(FortressMap, ReturnsToItsCallerWithTheFrameStillBusy) {
    MapRun run(3, 0x8439, 0);
    ASSERT_TRUE(g_returned);
    EXPECT_EQ(g_frames, scene_frames(3));
    EXPECT_EQ(g_busy_at_return, 1);
    EXPECT_EQ(run.m.ram(stage), 15);
    EXPECT_EQ(run.m.ram(prg_r7), 15);
    // The marker object's place in slot 0 stays for the game flow.
    EXPECT_EQ(run.m.ram(obj_anim), 0x7B);
    EXPECT_EQ(run.m.ram(obj_x), 0x60);
    EXPECT_EQ(run.m.ram(obj_y), 0x24);
    EXPECT_EQ(run.m.ram(obj_work_a), 3);  // segment counter left at the progress
}

TEST(FortressMap, BackdropFlashesSixTimesEightFramesAndEndsBlack) {
    MapRun run(0, 0x8439, 0);
    ASSERT_TRUE(g_returned);
    for (int k = 0; k < 48; ++k) {
        uint8_t want = (k / 8) % 2 == 0 ? 0x20 : 0x0F;
        EXPECT_EQ(g_shots[kFlashStart + k].backdrop, want) << "flash frame " << k;
    }
    EXPECT_EQ(g_shots.back().backdrop, 0x0F);
    EXPECT_EQ(run.m.ram(palette_buffer + 0x10), 0x0F);
}

// OAM after the scene: the fixed sprites, the covered segments packed from entry 16 and the
// new one at its own offset; each new sprite came with sound $1C, four frames apart.
TEST(FortressMap, CoveredSegmentsAtOnceAndTheNewOneSpriteBySprite) {
    for (uint8_t progress = 0; progress <= 5; ++progress) {
        SCOPED_TRACE(progress);
        MapRun run(progress, 0x8439, 0);
        ASSERT_TRUE(g_returned);
        for (int i = 0; i < 40; ++i) {
            // The blinking sprite's attribute byte is rewritten by the map frames.
            if (progress < 4 && i == kBlink[progress] + 2) continue;
            EXPECT_EQ(g_oam_at_end[i], base_sprite_byte(i)) << "base byte " << i;
        }
        for (int i = 0; i < 20; ++i) EXPECT_EQ(g_oam_at_end[0x28 + i], late_sprite_byte(i)) << "late byte " << i;
        int drawn_bytes = kStartByte[progress] + 4 * (kCount[progress] + 1);
        for (int i = 0; i < drawn_bytes; ++i) EXPECT_EQ(g_oam_at_end[0x40 + i], segment_byte(i)) << "segment byte " << i;

        std::vector<int> sprite_frames;
        for (size_t f = 0; f < g_shots.size(); ++f)
            for (uint8_t id : g_shots[f].requests)
                if (id == 0x1C) sprite_frames.push_back(static_cast<int>(f));
        ASSERT_EQ(sprite_frames.size(), kCount[progress] + 1u);
        EXPECT_EQ(sprite_frames[0], kFirstMapFrame + 60);
        for (size_t k = 1; k < sprite_frames.size(); ++k) EXPECT_EQ(sprite_frames[k] - sprite_frames[k - 1], 4);

        // The second marker only after the last segment has been drawn (its obj_flags are
        // left to the object drawer, which runs the synthetic cartridge's empty animation).
        bool second_marker = run.m.ram(obj_y + 1) == 0x4C && run.m.ram(obj_x + 1) == 0x60 &&
                             run.m.ram(obj_anim + 1) == 0x7B;
        EXPECT_EQ(second_marker, progress == 5);
    }
}

TEST(FortressMap, NextStageMarkerAlternatesSpritePalettesTwoAndThreeEveryEightFrames) {
    struct Case {
        uint8_t progress;
        bool blinks;
    };
    for (Case c : {Case{0, true}, Case{3, true}, Case{4, false}, Case{5, false}}) {
        SCOPED_TRACE(static_cast<int>(c.progress));
        MapRun run(c.progress, 0x8439, 0);
        ASSERT_TRUE(g_returned);
        for (int k = 0; k < 60; ++k) {
            const Shot& s = g_shots[kFirstMapFrame + k];
            for (int b = 0; b < 4; ++b) {
                uint8_t plain = base_sprite_byte(kBlink[b] + 2);
                // frame_counter runs on from $30, so the map frames start on palette 2.
                uint8_t want = c.blinks && b == c.progress ? ((k / 8) % 2 == 0 ? 2 : 3) : plain;
                EXPECT_EQ(s.blink_attr[b], want) << "map frame " << k << " sprite " << b;
            }
        }
    }
}

}  // namespace
