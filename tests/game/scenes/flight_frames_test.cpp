// The flight screen's frames of bank 11 run as task 0 with NMIs: the climb frame with its
// colour cycles and sound until slot 0 passes the top of the screen, the departure set-up,
// the departure frame's exits and its state 0 (slot 1's show on slot 0), and the star row.
// The climb step, the sway-then-row entry, state 1 and the map scene are stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/scenes/scene_rig.h"

namespace {

using scene_rig::kSceneBank;

constexpr uint16_t kColourSets = 0x86D9, kFlashColours = 0x86DF, kStarRow = 0x8735;
const uint8_t kSets[6] = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23};
const uint8_t kFlash[4] = {0x30, 0x31, 0x32, 0x33};

// Row sprite k: y $30 + k, tile $40 + k, attributes k, x $18 x k (the last x $D8).
uint8_t row_byte(int k, int b) {
    switch (b) {
    case 0: return static_cast<uint8_t>(0x30 + k);
    case 1: return static_cast<uint8_t>(0x40 + k);
    case 2: return static_cast<uint8_t>(k);
    default: return static_cast<uint8_t>(0x18 * k);
    }
}

CartridgeBuilder flight_cart() {
    CartridgeBuilder cart = scene_rig::base_cart();
    cart.put(kSceneBank, kColourSets, std::vector<uint8_t>(kSets, kSets + 6));
    cart.put(kSceneBank, kFlashColours, std::vector<uint8_t>(kFlash, kFlash + 4));
    std::vector<uint8_t> row;
    for (int k = 0; k < 10; ++k)
        for (int b = 0; b < 4; ++b) row.push_back(row_byte(k, b));
    cart.put(kSceneBank, kStarRow, row);
    return cart;
}

// ---- stand-ins ----------------------------------------------------------------------------
struct Seen {
    bool hit = false;
    int frame = -1;
    scene_rig::Ram ram{};
};
Seen g_departure, g_state1, g_map, g_sway;
int g_climb_steps = 0;

void note(Seen& s) {
    s.hit = true;
    s.frame = scene_rig::g_frames;
    for (int i = 0; i < 0x800; ++i) s.ram[static_cast<size_t>(i)] = g_ram[i];
}
// Climb step: y - 1 with the borrow into obj_y_screen.
void climb_step() {
    g_climb_steps += 1;
    if (g_ram[obj_y]-- == 0) g_ram[obj_y_screen] -= 1;
    rts();
}
void departure_stand_in() { note(g_departure); scene_rig::park(); }
void state1_stand_in() { note(g_state1); scene_rig::park(); }
void map_stand_in() { note(g_map); scene_rig::park(); }
void sway_stand_in() { note(g_sway); scene_rig::park(); }

struct FlightFrames : ::testing::Test {
    void SetUp() override {
        g_departure = g_state1 = g_map = g_sway = Seen{};
        g_climb_steps = 0;
    }
    // Slot 0 as the flight screen's set-up leaves it.
    static void flyer(uint8_t y) {
        g_ram[obj_flags] = 0x80;
        g_ram[obj_sprite_flags] = 0x98;
        g_ram[obj_anim] = 0x5F;
        g_ram[obj_x] = 0x80;
        g_ram[obj_y] = y;
        g_ram[obj_x_screen] = 0;
        g_ram[obj_y_screen] = 0;
    }
};

int sound_requests(const scene_rig::Ram& r, uint8_t id) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += r[sound_queue + i] == id;
    return n;
}

TEST_F(FlightFrames, ClimbRunsTwoHundredThirtyThreeFramesThenTheDepartureSetUp) {
    scene_rig::Rig rig(flight_cart());
    ScopedRoutine step(0xA603, 5, climb_step, "climb_step");
    ScopedRoutine dep(0xA2E2, 5, departure_stand_in, "departure_stand_in");
    scene_rig::g_r7 = 0x13;
    flyer(0xE8);
    g_ram[frame_counter] = 0;
    g_ram[palette_cycle_step] = 0;
    g_ram[palette_cycle_step + 1] = 0;
    for (int i = 0; i < 32; ++i) g_ram[palette_base + i] = static_cast<uint8_t>(0x01 + i);
    rig.run(0x823D, 0, 400);
    ASSERT_TRUE(g_departure.hit);
    EXPECT_EQ(g_climb_steps, 233);
    const auto& shots = scene_rig::g_shots;
    ASSERT_GE(shots.size(), 233u);

    // Climb frames 0-232 (frame_counter 0-232 at their colour steps): the colour set changes
    // every 16 frames, 0 then 1 alternately; the flash colour every 8 frames, in table order;
    // sound $28 every 16 frames; palette_upload_flag counts up every frame.
    int set_changes = 0, flash_changes = 0, sounds = 0;
    for (int f = 0; f < 233; ++f) {
        const scene_rig::Ram& r = shots[static_cast<size_t>(f)];
        if (f % 16 == 0) {
            const int set = (f / 16) & 1;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(r[palette_buffer + 5 + c], kSets[3 * set + c]) << "frame " << f;
            ++set_changes;
        }
        if (f % 8 == 0) {
            EXPECT_EQ(r[palette_buffer + 0x0D], kFlash[(f / 8) & 3]) << "frame " << f;
            ++flash_changes;
        }
        if (f > 0 && f % 16 != 0) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(r[palette_buffer + 5 + c], shots[static_cast<size_t>(f - 1)][palette_buffer + 5 + c]) << f;
        }
        sounds += sound_requests(r, 0x28);
        EXPECT_EQ(sound_requests(r, 0x28), f % 16 == 0 ? 1 : 0) << "frame " << f;
        EXPECT_EQ(r[frame_busy], 0) << "frame " << f;
    }
    EXPECT_EQ(set_changes, 15);
    EXPECT_EQ(flash_changes, 30);
    EXPECT_EQ(sounds, 15);
    EXPECT_EQ(shots[232][obj_y_screen], 0xFF);
    EXPECT_EQ(shots[232][obj_y], 0xFF);

    // The departure set-up: slot 0 at the bottom again, state 0, kept off screen; the
    // background palettes black, the sprite palettes back at once.
    const scene_rig::Ram& d = g_departure.ram;
    EXPECT_EQ(d[obj_y], 0xE8);
    EXPECT_EQ(d[obj_x], 0x80);
    EXPECT_EQ(d[obj_y_screen], 0);
    EXPECT_EQ(d[obj_x_screen], 0);
    EXPECT_EQ(d[obj_flags], 0x80);
    EXPECT_EQ(d[obj_sprite_flags], 0x98);
    EXPECT_EQ(d[obj_anim], 0x5F);
    EXPECT_EQ(d[obj_xspeed], 4);
    EXPECT_EQ(d[obj_work_a], 0x10);
    for (uint16_t a : {obj_work_b, obj_work_c, obj_work_d, obj_yspeed, obj_yspeed_sub, obj_xspeed_sub})
        EXPECT_EQ(d[a], 0) << std::hex << a;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(d[palette_base + i], 0x0F) << i;
        EXPECT_EQ(d[palette_buffer + 0x10 + i], 0x11 + i) << i;
    }
    EXPECT_EQ(d[palette_upload_flag], 0xFF);
    // The fade out before it took 16 frames or more.
    EXPECT_GE(g_departure.frame - 233, 16);
}

// The departure frame's choice on its first frame, by slot 0's position and state.
struct ExitCase {
    const char* what;
    uint8_t x_screen, flags, y;
    Seen* want;
    uint8_t want_y;
};

class DepartureExit : public FlightFrames, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DepartureExit, FirstFrame) {
    const ExitCase& c = GetParam();
    scene_rig::Rig rig(flight_cart());
    ScopedRoutine s1(0xA3A8, 5, state1_stand_in, "state1_stand_in");
    ScopedRoutine map(0xA439, 5, map_stand_in, "map_stand_in");
    ScopedRoutine sway(0xA3E7, 5, sway_stand_in, "sway_stand_in");
    scene_rig::g_r7 = 0x13;
    flyer(c.y);
    g_ram[obj_x_screen] = c.x_screen;
    g_ram[obj_flags] = c.flags;
    rig.run(0x82E2, 0, 50);
    ASSERT_TRUE(c.want->hit) << c.what;
    EXPECT_EQ(c.want->frame, 0) << c.what;
    EXPECT_EQ(c.want->ram[obj_y], c.want_y) << c.what;
    EXPECT_EQ(g_map.hit + g_state1.hit + g_sway.hit, 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepartureExit,
    ::testing::Values(ExitCase{"left to the left: map", 0xFF, 0x81, 0x60, &g_map, 0x60},
                      ExitCase{"state 1", 0x00, 0x81, 0x60, &g_state1, 0x60},
                      ExitCase{"state 1 above its nibble", 0x00, 0x91, 0x70, &g_state1, 0x70},
                      ExitCase{"state 0 rising: one pixel, then the sway", 0x00, 0x80, 0x90, &g_sway, 0x8F}));

TEST_F(FlightFrames, StateZeroShowOfSlotOneLastsTwoHundredSeventyTwoFrames) {
    scene_rig::Rig rig(flight_cart());
    ScopedRoutine s1(0xA3A8, 5, state1_stand_in, "state1_stand_in");
    scene_rig::g_r7 = 0x13;
    flyer(0x60);
    g_ram[obj_x_screen] = 0;
    g_ram[obj_y_screen] = 0;
    g_ram[obj_x] = 0x74;
    g_ram[obj_flags + 1] = 0;
    g_ram[obj_work_d] = 0;
    g_ram[frame_counter] = 0x35;
    rig.run(0x82E2, 0, 400);
    ASSERT_TRUE(g_state1.hit);
    EXPECT_EQ(g_state1.frame, 272);
    const auto& s = scene_rig::g_shots;
    ASSERT_GE(s.size(), 272u);

    // First frame: slot 1 takes slot 0's position and sprite flags, not its animation (the
    // object drawer of this cartridge drops bit 7 of both slots' obj_flags: no animation data).
    EXPECT_EQ(s[0][obj_sprite_flags + 1], 0x98);
    EXPECT_EQ(s[0][obj_x + 1], 0x74);
    EXPECT_EQ(s[0][obj_y + 1], 0x60);
    EXPECT_EQ(s[0][obj_anim + 1], 0x5C);
    EXPECT_EQ(s[0][obj_anim], 0x5D);
    EXPECT_EQ(s[0][obj_work_a + 1], 0x5B);
    EXPECT_EQ(s[0][obj_work_b + 1], 0xB4);

    for (int i = 0; i < 272; ++i) {
        const scene_rig::Ram& r = s[static_cast<size_t>(i)];
        int y1;
        if (i < 60) y1 = 0x60;
        else if (i < 76) y1 = 0x60 - (i - 59);
        else if (i < 256) y1 = 0x50;
        else y1 = 0x50 + (i - 255);
        EXPECT_EQ(r[obj_y + 1], y1) << "frame " << i;
        EXPECT_EQ(r[obj_y], 0x60) << "frame " << i;
        const uint8_t anim0 = i < 135 ? 0x5D : (i < 271 ? 0x5E : 0x5F);
        EXPECT_EQ(r[obj_anim], anim0) << "frame " << i;
        // Sound $28 on every 16th row frame.
        EXPECT_EQ(sound_requests(r, 0x28), i % 16 == 0 ? 1 : 0) << "frame " << i;
    }
    // The last frame: slot 1 freed, state 1 with its start values.
    const scene_rig::Ram& e = s[271];
    EXPECT_EQ(e[obj_flags + 1], 0);
    EXPECT_EQ(e[obj_flags] & 0x0F, 1);
    EXPECT_EQ(e[obj_work_b + 1], 0xF0);
    EXPECT_EQ(e[obj_work_a], 0x10);
    EXPECT_EQ(e[obj_work_b], 0);
    EXPECT_EQ(e[obj_xspeed], 4);
    EXPECT_EQ(e[obj_xspeed_sub], 0);
    EXPECT_EQ(e[obj_work_d], 0x0F);  // counted after each frame end: 271 frames before it, 8-bit
}

// The row frame: offset += row speed (8-bit), the ten sprites at it; on an even
// frame_counter they stay (oam_index $28), on an odd one entry 0 is hidden again.
struct RowCase {
    uint8_t offset, speed, fc;
};

class RowFrame : public FlightFrames, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowFrame, PlacesTheRowAtItsOffset) {
    const RowCase& c = GetParam();
    scene_rig::Rig rig(flight_cart());
    ScopedRoutine dep(0xA2E2, 5, departure_stand_in, "departure_stand_in");
    scene_rig::g_r7 = 0x13;
    flyer(0x60);
    g_ram[obj_flags] = 0x00;  // no object drawn over the row
    g_ram[obj_work_c] = c.offset;
    g_ram[obj_yspeed] = c.speed;
    g_ram[obj_work_d] = 0x05;
    g_ram[frame_counter] = c.fc;
    rig.run(0x83EA, 0, 20);
    ASSERT_TRUE(g_departure.hit);
    EXPECT_EQ(g_departure.frame, 1);
    const uint8_t off = static_cast<uint8_t>(c.offset + c.speed);
    EXPECT_EQ(g_departure.ram[obj_work_c], off);
    EXPECT_EQ(g_departure.ram[obj_work_d], 0x06);
    const scene_rig::Ram& r = scene_rig::g_shots.at(0);
    if ((c.fc & 1) == 0) {
        for (int k = 0; k < 10; ++k) {
            for (int b = 0; b < 3; ++b) EXPECT_EQ(r[oam_buffer + 4 * k + b], row_byte(k, b)) << k << "/" << b;
            EXPECT_EQ(r[oam_buffer + 4 * k + 3], static_cast<uint8_t>(row_byte(k, 3) + off)) << k;
        }
    } else {
        EXPECT_NE(r[oam_buffer], row_byte(0, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RowFrame,
                         ::testing::Values(RowCase{0x00, 0x00, 0x10}, RowCase{0xFE, 0x04, 0x22},
                                           RowCase{0x40, 0x04, 0x23}, RowCase{0x9C, 0x04, 0x00}));

}  // namespace
