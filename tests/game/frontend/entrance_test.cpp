// The scripted entrance of bank 3 run as task 0 on the real scheduler, kernel, movers and
// object drawer, frame by frame: set-up from the script column, the sideways slide with the
// fall and the landing hold, the 60-frame hold and the pose, the typed text row and the
// final wait; the pose that is never reached; the later phases without text.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/frontend_entrance_tables.h"
#include "tests/support/harness.h"
#include "tests/support/sprite_sets.h"

namespace {

using namespace frontend_entrance_tables;

constexpr uint8_t kStage = 2;
constexpr int kIndex = 5;
constexpr uint8_t kAnim = 0x05;
constexpr uint8_t kSpriteSet = 3;
constexpr std::array<uint8_t, 10> kRow = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};
constexpr std::array<uint8_t, 8> kColours = {0x0F, 0x16, 0x27, 0x30, 0x0F, 0x01, 0x11, 0x21};
constexpr int kRunFrames = 64;
constexpr int kHoldFrames = 60;
constexpr int kTextFrames = 40;
constexpr int kFinalWait = 256;

// Bank 3's tables for three script columns and three stages (the neighbours of the ones
// used differ, so a wrong index shows), bank 1's sprite sets, and animation kAnim of the
// sequence animation bank 21: frames 0-3, each held two frames, one sprite on screen.
CartridgeBuilder entrance_cart(uint8_t pose_frame, uint8_t start_y) {
    CartridgeBuilder cart = sprite_set_fixture::sprite_set_cart();
    cart.vertical_mirroring(true);
    put_entrance_script(cart, kIndex - 1, {0x01, 0x11, 0x02, 0x22, 0x03, 0x33, 0x44, 0x07});
    put_entrance_script(cart, kIndex, {kAnim, 0x80, 0x01, 0x00, 0x02, start_y, 0x30, kSpriteSet});
    put_entrance_script(cart, kIndex + 1, {0x02, 0x55, 0x04, 0x66, 0x05, 0x77, 0x88, 0x09});
    put_pose_frame(cart, kStage - 1, 0);
    put_pose_frame(cart, kStage, pose_frame);
    put_pose_frame(cart, kStage + 1, 1);
    put_entrance_colours(cart, kColours);
    put_text_row(cart, kStage - 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    put_text_row(cart, kStage, kRow);
    put_text_row(cart, kStage + 1, {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A});
    cart.put(21, 0x8000 + kAnim, {0x00}).put(21, 0x8080 + kAnim, {0x84});
    cart.put(21, 0x8400, {0x03, 0x01, 0x01, 0x01, 0x01, 0x01});
    cart.put(21, 0x8101, {0x00}).put(21, 0x8201, {0x85});
    cart.put(21, 0x8500, {0x00, 0x07, 0x42, 0x01});
    cart.put(25, 0xBE07, {0x80}).put(25, 0xBF07, {0xA1});
    cart.put(25, 0xA180, {0xF8, 0xFC});
    return cart;
}

// ---- task rig --------------------------------------------------------------------------
// What each frame's NMI finds (the task is waiting then), and the text row in VRAM after it.
struct Shot {
    uint8_t scroll_x, scroll_nt;
    uint8_t x, x_sub, x_screen, y, yspeed;
    uint8_t anim_frame, anim_timer;
    uint8_t frame_busy, update_flag;
    std::array<uint8_t, 5> record;
    std::array<uint8_t, 10> row_2000, row_2400;
};
std::vector<Shot> g_shots;
int g_limit = 0;
bool g_runaway = false;
bool g_returned = false;
int g_return_frame = -1;
uint8_t g_s_before = 0, g_s_after = 0;
uint8_t g_entry_y = 0;

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

void frame_step() {
    Shot s{};
    s.scroll_x = g_ram[scroll_x];
    s.scroll_nt = g_ram[scroll_nt];
    s.x = g_ram[obj_x + 16];
    s.x_sub = g_ram[obj_x_sub + 16];
    s.x_screen = g_ram[obj_x_screen + 16];
    s.y = g_ram[obj_y + 16];
    s.yspeed = g_ram[obj_yspeed + 16];
    s.anim_frame = g_ram[obj_anim_frame + 16];
    s.anim_timer = g_ram[obj_anim_timer + 16];
    s.frame_busy = g_ram[frame_busy];
    s.update_flag = g_ram[ppu_update_flag];
    for (int i = 0; i < 5; ++i) s.record[i] = g_ram[ppu_update_buffer + i];
    frame_run_nmi();
    for (int i = 0; i < 10; ++i) {
        s.row_2000[i] = vram(static_cast<uint16_t>(0x222B + i));
        s.row_2400[i] = vram(static_cast<uint16_t>(0x262B + i));
    }
    g_shots.push_back(s);
    if (static_cast<int>(g_shots.size()) >= g_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: its own stack, bank 24 and bank 3 mapped, Y = the entry index, then the scene
// called as the stage-select code's jump would run it; the run ends at the next frame.
void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(0x03);
    sta_zp(prg_r7);
    if (!jsr(0xCCF0, func_FF6B)) return;
    ldy_imm(g_entry_y);
    g_s_before = g_cpu.S;
    if (!jsr(0xCCF5, func_A000_b1)) return;
    g_s_after = g_cpu.S;
    g_returned = true;
    g_return_frame = static_cast<int>(g_shots.size());
    scheduler_request_stop();
    for (;;) jsr_task(0xCCF8, func_FF21);
}
constexpr uint16_t kLauncherAddr = 0xCCE8;

struct EntranceRun {
    Machine m;
    explicit EntranceRun(uint8_t pose_frame, uint8_t progress, int limit, uint8_t start_y = 0x40)
        : m(entrance_cart(pose_frame, start_y)) {
        g_shots.clear();
        g_limit = limit;
        g_runaway = false;
        g_returned = false;
        g_return_frame = -1;
        g_entry_y = kIndex;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        g_ram[stage] = kStage;
        g_ram[progress_flags] = progress;
        g_ram[scroll_x] = 0;
        g_ram[scroll_nt] = 0;
        g_ram[obj_flags] = 0x80;  // the player's slot, switched off by the scene
        g_ram[obj_x_screen + 16] = 0x5A;
        for (int i = 0; i < 5; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
        nes_write(0x2000, 0x80);
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
        uint16_t e = channel_table;
        g_ram[e + task_state] = 8;
        g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
    }
};

// Index of the first frame of the slide: the first wait with scroll_x = 4.
int run_start() {
    for (size_t i = 0; i < g_shots.size(); ++i)
        if (g_shots[i].scroll_x == 4) return static_cast<int>(i);
    return -1;
}

// ---- tests -----------------------------------------------------------------------------

TEST(ScriptedEntrance, SetsUpSlot16FromTheScriptColumnAndStageTables) {
    EntranceRun r(2, 0, 2000);
    ASSERT_TRUE(g_returned);
    // Script column 5 ($A139 + 5 ...): animation, speeds; the sprite set went through bank 1.
    EXPECT_EQ(g_ram[obj_flags + 16], 0x80);
    EXPECT_EQ(g_ram[obj_sprite_flags + 16], 0x80);
    EXPECT_EQ(g_ram[obj_anim + 16], kAnim);
    EXPECT_EQ(g_ram[obj_xspeed_sub + 16], 0x80);
    EXPECT_EQ(g_ram[obj_xspeed + 16], 0x01);
    EXPECT_EQ(g_ram[obj_flags], 0x00);  // the player is switched off
    EXPECT_EQ(g_ram[gravity], 0x40);
    EXPECT_EQ(g_ram[chr_bank_shadow + 4], sprite_set_fixture::chr_at(0xA200 + 2 * kSpriteSet));
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], sprite_set_fixture::chr_at(0xA201 + 2 * kSpriteSet));
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0x7E);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + 0x10 + i], kColours[i]) << i;
        EXPECT_EQ(g_ram[palette_base + 0x10 + i], kColours[i]) << i;
    }
    EXPECT_EQ(g_ram[music_id], 0x33);
    EXPECT_EQ(g_ram[prg_r7], 3);
    EXPECT_EQ(g_s_after, g_s_before);
    EXPECT_EQ(g_ram[frame_busy], 0);
    // The start position of column 5 is where the first frame's movement started from.
    const int f = run_start();
    ASSERT_GE(f, 0);
    EXPECT_EQ(g_shots[f].x, 0x31);
    EXPECT_EQ(g_shots[f].x_sub, 0x80);
}

// Start y $40 reaches the line exactly ($70 is not below it: that frame still steps);
// start y $41 falls past it (held at once).
struct SlideCase {
    uint8_t start_y;
    bool first_line_frame_steps;
};
class EntranceSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(EntranceSlide, SlidesOnePageWhileTheActorFallsAndIsHeldAtTheLandingLine) {
    const SlideCase& c = GetParam();
    EntranceRun r(2, 0, 2000, c.start_y);
    ASSERT_TRUE(g_returned);
    const int f = run_start();
    ASSERT_GE(f, 0);
    ASSERT_GE(static_cast<int>(g_shots.size()), f + kRunFrames);
    int landed = -1;
    unsigned x16 = 0x3000;  // x:x_sub before the first step
    for (int k = 0; k < kRunFrames; ++k) {
        const Shot& s = g_shots[f + k];
        SCOPED_TRACE(k);
        EXPECT_EQ(s.scroll_x, static_cast<uint8_t>(4 * (k + 1)));
        EXPECT_EQ(s.scroll_nt, k == kRunFrames - 1 ? 1 : 0);
        EXPECT_EQ(s.anim_frame, 0);  // the timer is reset after every frame: no step
        EXPECT_EQ(s.x_screen, 0x5A);  // only x:x_sub moves
        const bool first_on_line = landed < 0 && s.y == 0x70;
        if (first_on_line) landed = k;
        if (landed < 0 || (first_on_line && c.first_line_frame_steps)) {
            x16 += 0x0180;
            if (landed < 0) {
                EXPECT_LT(s.y, 0x70);
            }
        } else {
            EXPECT_EQ(s.y, 0x70);  // falling past the line: held there, no sideways step
            EXPECT_GE(s.yspeed, 0x80);
        }
        EXPECT_EQ(s.x << 8 | s.x_sub, x16);
    }
    // It rose first (y speed 2 up), fell, and landed well before the slide ended.
    EXPECT_LT(g_shots[f + 3].y, c.start_y);
    ASSERT_GT(landed, 10);
    EXPECT_LT(landed, kRunFrames - 10);
    EXPECT_EQ(g_ram[obj_y + 16], 0x70);
    EXPECT_EQ(g_ram[scroll_x], 0);
    EXPECT_EQ(g_ram[scroll_nt], 1);
}
INSTANTIATE_TEST_SUITE_P(StartHeights, EntranceSlide,
                         ::testing::Values(SlideCase{0x40, true}, SlideCase{0x41, false}));

TEST(ScriptedEntrance, HoldsSixtyFramesThenAnimatesToTheStagesPoseAndTypesTheRow) {
    EntranceRun r(2, 0, 2000);
    ASSERT_TRUE(g_returned);
    const int f = run_start();
    ASSERT_GE(f, 0);
    const int hold = f + kRunFrames;
    for (int k = 0; k < kHoldFrames; ++k) {
        EXPECT_EQ(g_shots[hold + k].anim_frame, 0) << k;
        EXPECT_EQ(g_shots[hold + k].anim_timer, 1) << k;  // one step a frame, reset after it
    }
    // Frames 0 -> 1 -> 2, each shown two frames (hold 1): the pose takes 4 frames.
    const int pose = hold + kHoldFrames;
    const uint8_t pose_frames[4] = {0, 1, 1, 2};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_shots[pose + k].anim_frame, pose_frames[k]) << k;
        EXPECT_EQ(g_shots[pose + k].record[1], 0xEE) << k;  // no text yet
    }
    // Text: one record a frame, tile i of stage 2's row for 4 frames at column $2B + i of
    // row 17 in the name table the slide ended on ($2400).
    const int text = pose + 4;
    for (int k = 0; k < kTextFrames; ++k) {
        const Shot& s = g_shots[text + k];
        SCOPED_TRACE(k);
        EXPECT_EQ(s.record[0], 0x26);
        EXPECT_EQ(s.record[1], 0x2B + k / 4);
        EXPECT_EQ(s.record[2], 0x00);
        EXPECT_EQ(s.record[3], kRow[k / 4]);
        EXPECT_EQ(s.record[4], 0xFF);
        EXPECT_EQ(s.frame_busy, 0);
        EXPECT_EQ(s.update_flag, 1);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(s.row_2400[i], i <= k / 4 ? kRow[i] : 0) << i;
        for (int i = 0; i < 10; ++i) EXPECT_EQ(s.row_2000[i], 0) << i;
    }
    // Then 256 frames with the record left as it was and no flush requested; return after.
    for (int k = 0; k < kFinalWait; ++k) {
        const Shot& s = g_shots[text + kTextFrames + k];
        EXPECT_EQ(s.update_flag, 0) << k;
        EXPECT_EQ(s.frame_busy, 0) << k;
        EXPECT_EQ(s.record[1], 0x35) << k;
    }
    EXPECT_EQ(g_return_frame, text + kTextFrames + kFinalWait);
    EXPECT_EQ(g_ram[obj_anim_frame + 16], 2);
    EXPECT_EQ(g_ram[obj_flags + 16], 0x80);  // the actor stays in its slot
}

TEST(ScriptedEntrance, LaterPhasesWriteNoTextAndOnlyWait256Frames) {
    EntranceRun r(2, 0x09, 2000);
    ASSERT_TRUE(g_returned);
    const int f = run_start();
    ASSERT_GE(f, 0);
    const int after_pose = f + kRunFrames + kHoldFrames + 4;
    EXPECT_EQ(g_return_frame, after_pose + kFinalWait);
    for (const Shot& s : g_shots) {
        for (int i = 0; i < 5; ++i) ASSERT_EQ(s.record[i], 0xEE);
        for (int i = 0; i < 10; ++i) ASSERT_EQ(s.row_2400[i], 0);
    }
    EXPECT_EQ(g_ram[frame_busy], 0);
    EXPECT_EQ(g_s_after, g_s_before);
}

TEST(ScriptedEntrance, APoseFrameTheAnimationNeverShowsIsWaitedForForever) {
    // The animation's frames are 0-3: frame 5 never comes, the scene never reaches its text.
    EntranceRun r(5, 0, 600);
    EXPECT_TRUE(g_runaway);
    EXPECT_FALSE(g_returned);
    const int f = run_start();
    ASSERT_GE(f, 0);
    bool seen[4] = {};
    for (size_t i = static_cast<size_t>(f + kRunFrames + kHoldFrames); i < g_shots.size(); ++i) {
        ASSERT_LT(g_shots[i].anim_frame, 4);
        seen[g_shots[i].anim_frame] = true;
        ASSERT_EQ(g_shots[i].record[1], 0xEE);
    }
    for (bool s : seen) EXPECT_TRUE(s);  // it went round the whole animation
}

}  // namespace
