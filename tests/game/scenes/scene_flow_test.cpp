// The after-stage transition into the scenes of bank 11, run as task 0 with NMIs: exit
// reasons 0 and $80 play the message screen (messages 8 and 9, each followed by its
// 180-frame pause), hand over to the flight screen and then to the map scene; reason $FF
// plays the map scene alone. The text engine of bank 14, the flight screen's climb frame and
// the map scene are stand-ins that note what they saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"
#include "tests/game/scenes/scene_rig.h"

namespace {

using scene_rig::kSceneBank;

constexpr uint16_t kMessagePalette = 0x8655, kFlightPalette = 0x8675;
constexpr uint16_t kMessageChr = 0x86B5, kFlightChr = 0x86BB;
constexpr uint16_t kColourCycle = 0x86C7, kActorTable = 0x86E3, kFixedSprites = 0x86E9;

// Bank 11's tables: every palette and CHR byte distinct per screen; the walker (slot 0)
// starts standing (animation 1), so the text begins as soon as the screen is up.
CartridgeBuilder flow_cart() {
    CartridgeBuilder cart = scene_rig::base_cart();
    std::vector<uint8_t> pal(32), fpal(32);
    for (int i = 0; i < 32; ++i) {
        pal[static_cast<size_t>(i)] = static_cast<uint8_t>(0x01 + i);
        fpal[static_cast<size_t>(i)] = static_cast<uint8_t>(0x21 + i);
    }
    cart.put(kSceneBank, kMessagePalette, pal);
    cart.put(kSceneBank, kFlightPalette, fpal);
    cart.put(kSceneBank, kMessageChr, {0x40, 0x42, 0x44, 0x45, 0x46, 0x47});
    cart.put(kSceneBank, kFlightChr, {0x50, 0x52, 0x54, 0x55, 0x56, 0x57});
    std::vector<uint8_t> cycle(18);
    for (int i = 0; i < 18; ++i) cycle[static_cast<size_t>(i)] = static_cast<uint8_t>(0x30 + i);
    cart.put(kSceneBank, kColourCycle, cycle);
    // animation, x, y of slots 0 and 1
    cart.put(kSceneBank, kActorTable, {0x01, 0x22, 0x90, 0x60, 0xA4, 0xA0});
    cart.put(kSceneBank, kFixedSprites, {0x40, 0x11, 0x02, 0x30, 0x48, 0x12, 0x03, 0x38});
    return cart;
}

// ---- stand-ins ----------------------------------------------------------------------------
struct TextCall {
    char kind;       // 's' start ($A006), 'n' next ($A003), 'c' clear ($A000)
    uint8_t x;       // X at the call
    uint8_t fc;      // frame_counter at the call
    uint8_t r7;      // prg_r7 at the call
    uint8_t busy;    // frame_busy at the call
    uint8_t index;   // text_index after the call
};
std::vector<TextCall> g_text;
int g_chars_left = 0;
int g_message_length = 3;  // $A003 calls until the message ends (0: it ends on its start)

void text_start() {
    g_chars_left = g_message_length;
    g_ram[text_index] = g_message_length == 0 ? 0xFF : 0x01;
    g_text.push_back({'s', g_cpu.X, g_ram[frame_counter], g_ram[prg_r7], g_ram[frame_busy], g_ram[text_index]});
    rts();
}
void text_next() {
    if (g_ram[text_index] != 0xFF && --g_chars_left <= 0) g_ram[text_index] = 0xFF;
    g_text.push_back({'n', g_cpu.X, g_ram[frame_counter], g_ram[prg_r7], g_ram[frame_busy], g_ram[text_index]});
    rts();
}
void text_clear() {
    g_text.push_back({'c', g_cpu.X, g_ram[frame_counter], g_ram[prg_r7], g_ram[frame_busy], g_ram[text_index]});
    rts();
}

scene_rig::Ram g_at_climb{}, g_at_map{};
bool g_climb_seen = false, g_map_seen = false;
int g_climb_frame = -1, g_map_frame = -1;

void climb_stand_in() {
    g_climb_seen = true;
    g_climb_frame = scene_rig::g_frames;
    for (int i = 0; i < 0x800; ++i) g_at_climb[static_cast<size_t>(i)] = g_ram[i];
    jmp_addr(0x8439);
}
void map_stand_in() {
    g_map_seen = true;
    g_map_frame = scene_rig::g_frames;
    for (int i = 0; i < 0x800; ++i) g_at_map[static_cast<size_t>(i)] = g_ram[i];
    scene_rig::park();
}

struct SceneFlow : ::testing::Test {
    void SetUp() override {
        g_text.clear();
        g_chars_left = 0;
        g_message_length = 3;
        g_climb_seen = g_map_seen = false;
        g_climb_frame = g_map_frame = -1;
    }
    void run(uint8_t reason, uint8_t progress) {
        scene_rig::Rig rig(flow_cart());
        ScopedRoutine start(0x8006, 7, text_start, "text_start");
        ScopedRoutine next(0x8003, 7, text_next, "text_next");
        ScopedRoutine clear(0x8000, 7, text_clear, "text_clear");
        ScopedRoutine climb(0xA23D, 5, climb_stand_in, "climb_stand_in");
        ScopedRoutine map(0xA439, 5, map_stand_in, "map_stand_in");
        g_ram[fortress_progress] = progress;
        g_ram[stage_exit_reason] = reason;
        g_ram[meter_slots] = 3;
        g_ram[camera_screen] = 5;
        g_ram[screen_mode] = 7;
        g_ram[irq_scanline] = 0x55;
        rig.run(0xCBCE, reason, 2500);
        ASSERT_FALSE(scene_rig::g_runaway);
    }
};

// The call of `kind` number n (0-based), or nullptr.
const TextCall* nth(char kind, int n) {
    for (const TextCall& t : g_text)
        if (t.kind == kind && n-- == 0) return &t;
    return nullptr;
}

class TeleportOut : public SceneFlow, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(TeleportOut, PlaysMessagesEightAndNineThenFlightThenMap) {
    run(GetParam(), 2);
    ASSERT_TRUE(g_climb_seen);
    ASSERT_TRUE(g_map_seen);
    EXPECT_LE(g_climb_frame, g_map_frame);

    // Two messages, 8 then 9, each started and typed with bank 14 mapped.
    const TextCall* s8 = nth('s', 0);
    const TextCall* s9 = nth('s', 1);
    ASSERT_NE(s8, nullptr);
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(nth('s', 2), nullptr);
    EXPECT_EQ(s8->x, 8);
    EXPECT_EQ(s9->x, 9);
    for (const TextCall& t : g_text) EXPECT_EQ(t.r7, 0x0E) << t.kind;
    // Every text step falls on a frame_counter multiple of 4.
    for (const TextCall& t : g_text) {
        if (t.kind != 'c') {
            EXPECT_EQ(t.fc & 3, 0) << t.kind << " at fc " << int(t.fc);
        }
    }

    // Message 8: three characters, its end, 180 frames of pause, then the window is cleared
    // (with frame_busy 0) before message 9 starts; message 9 is not cleared.
    const TextCall* end8 = nth('n', 2);
    const TextCall* clear = nth('c', 0);
    ASSERT_NE(end8, nullptr);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(nth('c', 1), nullptr);
    EXPECT_EQ(end8->index, 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(clear->fc - end8->fc), 180);
    EXPECT_EQ(clear->busy, 0);
    EXPECT_LT(clear - &g_text[0], s9 - &g_text[0]);
    EXPECT_EQ(static_cast<uint8_t>(s9->fc - clear->fc), 4);

    // Message 9's pause runs out 180 frames after its end; the flight screen follows.
    const TextCall* end9 = nth('n', 5);
    ASSERT_NE(end9, nullptr);
    EXPECT_EQ(end9->index, 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(g_at_climb[frame_counter] - end9->fc), 180);

    // The flight screen's set-up: bank 19's screen, its palette and CHR banks, the flyer.
    const scene_rig::Ram& c = g_at_climb;
    EXPECT_EQ(c[prg_r7], 0x13);
    EXPECT_EQ(c[prg_r6], 0x0B);
    EXPECT_EQ(c[text_index], 0);
    EXPECT_EQ(c[screen_mode], 0);
    EXPECT_EQ(c[frame_busy], 0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(c[palette_base + i], 0x21 + i) << i;
    const uint8_t chr[6] = {0x50, 0x52, 0x54, 0x55, 0x56, 0x57};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c[chr_bank_shadow + i], chr[i]) << i;
    EXPECT_EQ(c[obj_flags], 0x80);
    EXPECT_EQ(c[obj_sprite_flags], 0x90);
    EXPECT_EQ(c[obj_anim], 0x5F);
    EXPECT_EQ(c[obj_x], 0x80);
    EXPECT_EQ(c[obj_y], 0xE8);
    EXPECT_EQ(c[obj_y_screen], 0);
    EXPECT_EQ(c[obj_work_a], 0x10);
    EXPECT_EQ(c[obj_work_b], 0);
    EXPECT_EQ(c[obj_xspeed], 4);
    EXPECT_EQ(c[obj_xspeed_sub], 0);
    EXPECT_EQ(c[palette_cycle_step], 0);

    // What the transition and the message screen leave for the map scene.
    const scene_rig::Ram& m = g_at_map;
    EXPECT_EQ(m[stage_exit_reason], 0);
    EXPECT_EQ(m[meter_slots], 0);
    EXPECT_EQ(m[camera_screen], 0);
    EXPECT_EQ(m[irq_scanline], 0xC0);
    EXPECT_EQ(m[music_id], 0xF0);  // the stop-all command at the message screen's start
}

INSTANTIATE_TEST_SUITE_P(Reasons, TeleportOut, ::testing::Values(0x00, 0x80));

TEST_F(SceneFlow, MessageEndingOnItsStartPausesOnTheNextTextFrame) {
    g_message_length = 0;
    run(0x80, 0);
    ASSERT_TRUE(g_climb_seen);
    // start, next (sees $FF), clear, start, next; the pause counts from the $A003 call.
    ASSERT_EQ(g_text.size(), 5u);
    EXPECT_EQ(g_text[0].kind, 's');
    EXPECT_EQ(g_text[0].index, 0xFF);
    EXPECT_EQ(g_text[1].kind, 'n');
    EXPECT_EQ(static_cast<uint8_t>(g_text[1].fc - g_text[0].fc), 4);
    EXPECT_EQ(g_text[2].kind, 'c');
    EXPECT_EQ(static_cast<uint8_t>(g_text[2].fc - g_text[1].fc), 180);
    EXPECT_EQ(g_text[3].x, 9);
}

class MapAlone : public SceneFlow, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(MapAlone, ReasonFFGoesStraightToTheMapScene) {
    run(0xFF, GetParam());
    ASSERT_TRUE(g_map_seen);
    EXPECT_FALSE(g_climb_seen);
    EXPECT_TRUE(g_text.empty());
    const scene_rig::Ram& m = g_at_map;
    EXPECT_EQ(m[prg_r6], 0x0B);
    EXPECT_EQ(m[prg_r7], 0x0E);
    EXPECT_EQ(m[screen_mode], 0);
    EXPECT_EQ(m[stage_exit_reason], 0);
    EXPECT_EQ(m[irq_scanline], 0x55);  // untouched without the teleport-out scene
    EXPECT_EQ(g_map_frame, 0);          // no frame passes before it
}

INSTANTIATE_TEST_SUITE_P(Progress, MapAlone, ::testing::Values(0, 3, 5));

}  // namespace
