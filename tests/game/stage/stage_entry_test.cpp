// The stage entry at an entry point, run on task fiber 0 frame by frame: its frame count,
// the columns it queues, the state it leaves, and its entry-point quirks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr int kFixedLow8k = 30;  // $C000-$DFFF

struct EntryPoint {
    uint8_t screen, x, y, spawn_index, sprite_set, bits;
};

// Entry points 0 and 1 of the five tables (the other entries keep a pattern that shows
// reads of the wrong entry).
CartridgeBuilder entry_cart(const EntryPoint& e0, const EntryPoint& e1) {
    CartridgeBuilder c;
    for (int i = 0; i < 20; ++i) {
        for (uint16_t t : {entry_point_screen, entry_point_x, entry_point_y,
                           entry_point_spawn_index, entry_point_sprite_set})
            c.put(kFixedLow8k, static_cast<uint16_t>(t + i), {static_cast<uint8_t>(0xE0 + i)});
    }
    auto put = [&](int i, const EntryPoint& e) {
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_screen + i), {e.screen});
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_x + i), {e.x});
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_y + i), {e.y});
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_spawn_index + i), {e.spawn_index});
        c.put(kFixedLow8k, static_cast<uint16_t>(entry_point_sprite_set + i), {e.sprite_set});
    };
    put(0, e0);
    put(1, e1);
    // Sprite set s of the loader in 8 KB bank 1: CHR banks $60 + 2s, $61 + 2s.
    for (int set = 0; set < 8; ++set)
        c.put(1, static_cast<uint16_t>(0xA200 + 2 * set),
              {static_cast<uint8_t>(0x60 + 2 * set), static_cast<uint8_t>(0x61 + 2 * set)});
    // The column streaming's step per direction: left $FF, right +1.
    c.put(31, 0xE5C3, {0xFF, 0x01});
    // The stage's room 0 says: vertical scrolling, links up and down, 5 screens.
    StageDataBuilder stage;
    stage.room(0, 0xC4);
    stage.put(c, 0);
    put_stage_bank_table(c, {0});
    return c;
}

struct Wait {
    uint8_t stream_screen, stream_column, player_state;
};

// Runs the stage entry on task fiber 0 with this test as the scheduler, resuming the task
// after each frame wait; returns the state at every wait.
std::vector<Wait> run_entry() {
    std::vector<Wait> waits;
    g_cpu.S = 0xBF;
    g_ram[current_channel] = 0;
    coroutine_scheduler_setjmp();
    coroutine_start(0, 0xDDCC);
    while (coroutine_has_context(0) && waits.size() < 200) {
        waits.push_back(Wait{g_ram[stream_screen], g_ram[stream_column], g_ram[player_state]});
        int yields, resumes, starts;
        uint8_t yield_s, resume_s;
        coroutine_get_debug_counters(&yields, &resumes, &starts, &yield_s, &resume_s);
        g_cpu.S = static_cast<uint8_t>(yield_s + 4);
        coroutine_resume(0);
    }
    return waits;
}

void kernel_ready() {
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[prg_r6] = 0x1C;
    g_ram[prg_r7] = 0x1D;
}

void fill_objects() {
    for (int s = 0; s < 32; ++s) {
        g_ram[obj_flags + s] = 0x80;
        g_ram[obj_spawn_id + s] = static_cast<uint8_t>(s);
        g_ram[obj_anim + s] = 0x22;
    }
}

TEST(StageEntry, TakesFiftyOneFramesAndLeavesThePlayerAtTheEntryPoint) {
    Machine m(entry_cart({3, 0x28, 0xA0, 0x05, 0x02, 0}, {9, 1, 2, 3, 4, 0}));
    kernel_ready();
    fill_objects();
    m.set_ram(entry_point, {0x00});
    m.set_ram(entry_point_flags, {0x5A});
    m.set_ram(camera_screen, {0x11});
    m.set_ram(room_last_offset, {0x07, 0x02});
    m.set_ram(sequence_flag, {0x01});
    m.set_ram(music_id, {0x21});

    std::vector<Wait> waits = run_entry();

    // One wait before the object clear, 33 in the column loop, one before the fade, 16 in it.
    ASSERT_EQ(waits.size(), 51u);
    // Each column wait follows one queued column: 0-31 of the entry screen, then column 0
    // of the next, all streamed to the right.
    for (int i = 0; i < 33; ++i) {
        const Wait& w = waits[1 + i];
        EXPECT_EQ(w.stream_screen, i < 32 ? 3 : 4) << "column wait " << i;
        EXPECT_EQ(w.stream_column, i < 32 ? i : 0) << "column wait " << i;
    }
    EXPECT_EQ(waits[0].stream_screen, 0x00);  // nothing streamed before the object clear
    for (const Wait& w : waits) EXPECT_EQ(w.player_state, 0x00);

    EXPECT_EQ(g_cpu.A, 0x12);
    EXPECT_EQ(g_cpu.X, 0x00);
    EXPECT_EQ(m.ram(player_state), 0x12);
    EXPECT_EQ(m.ram(obj_anim), 0x13);
    EXPECT_EQ(m.ram(obj_anim_frame), 0x00);
    EXPECT_EQ(m.ram(obj_x_screen), 3);
    EXPECT_EQ(m.ram(obj_x), 0x28);
    EXPECT_EQ(m.ram(obj_y), 0xA0);
    EXPECT_EQ(m.ram(camera_screen), 3);
    EXPECT_EQ(m.ram(room_index), 3);      // the screen number, not a room number
    EXPECT_EQ(m.ram(room_flags), 0x20);   // whatever the room table says
    EXPECT_EQ(m.ram(stream_screen), 4);
    EXPECT_EQ(m.ram(stream_column), 0);
    EXPECT_EQ(m.ram(spawn_index_right), 0x05);
    EXPECT_EQ(m.ram(spawn_index_left), 0x05);
    EXPECT_EQ(m.ram(game_mode), 1);
    EXPECT_EQ(m.ram(stream_dir), 1);
    EXPECT_EQ(m.ram(scroll_dir), 1);
    EXPECT_EQ(m.ram(room_last_offset), 0);
    EXPECT_EQ(m.ram(room_screen), 0);
    EXPECT_EQ(m.ram(sequence_flag), 0);
    EXPECT_EQ(m.ram(entry_point_flags), 0x00);
    EXPECT_EQ(m.ram(music_id), 0x21);  // no music outside camera screen 8
    // The entry's sprite set 2 is loaded and its CHR banks requested.
    EXPECT_EQ(m.ram(chr_bank_shadow + 4), 0x64);
    EXPECT_EQ(m.ram(chr_bank_shadow + 5), 0x65);
    // The object table is cleared but for the player.
    EXPECT_EQ(m.ram(obj_flags), 0x80);
    EXPECT_EQ(m.ram(obj_spawn_id), 0x00);
    for (int s = 1; s < 32; ++s) {
        EXPECT_EQ(m.ram(obj_flags + s), 0x00) << "slot " << s;
        EXPECT_EQ(m.ram(obj_spawn_id + s), 0xFF) << "slot " << s;
    }
    // The fade in ends on the full palette.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(m.ram(palette_buffer + i), m.ram(palette_base + i));
}

struct EntryCase {
    const char* name;
    uint8_t entry_point, screen, flags_before, flags_after, music_after;
};

TEST(StageEntry, EntryPointFlagsAndTheMusicOfScreenEight) {
    const EntryCase cases[] = {
        {"entry 0 clears the flags", 0, 2, 0xFF, 0x00, 0x21},
        {"entry 0 at screen 8 starts music $0A", 0, 8, 0x40, 0x00, 0x0A},
        {"entry 1 keeps the flags", 1, 7, 0x81, 0x81, 0x21},
        {"entry 1 at screen 8", 1, 8, 0x02, 0x02, 0x0A},
        {"screen 9 starts no music", 0, 9, 0x00, 0x00, 0x21},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryPoint other{0x30, 0x31, 0x32, 0x33, 0x00, 0};
        EntryPoint used{c.screen, 0x40, 0x50, 0x0C, 0x01, 0};
        Machine m(entry_cart(c.entry_point == 0 ? used : other, c.entry_point == 1 ? used : other));
        kernel_ready();
        m.set_ram(entry_point, {c.entry_point});
        m.set_ram(entry_point_flags, {c.flags_before});
        m.set_ram(music_id, {0x21});
        std::vector<Wait> waits = run_entry();
        EXPECT_EQ(waits.size(), 51u);
        EXPECT_EQ(m.ram(entry_point_flags), c.flags_after);
        EXPECT_EQ(m.ram(music_id), c.music_after);
        EXPECT_EQ(m.ram(camera_screen), c.screen);
        EXPECT_EQ(m.ram(room_index), c.screen);
        EXPECT_EQ(m.ram(obj_x), 0x40);
        EXPECT_EQ(m.ram(obj_y), 0x50);
        EXPECT_EQ(m.ram(spawn_index_left), 0x0C);
        EXPECT_EQ(waits[1].stream_screen, c.screen);
        EXPECT_EQ(waits[1].stream_column, 0);
    }
}

}  // namespace
