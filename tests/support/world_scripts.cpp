// Input scripts along the world cartridge's paths (see world_scripts.h).
#include "tests/support/world_scripts.h"

#include <cstdio>
#include <sstream>

#include "game/ram.h"
#include "tests/support/scene_cartridge.h"
#include "tests/support/world_cartridge.h"

namespace world_scripts {

namespace wc = world_cartridge;

// The mask keeps the address inside the 2 KB of RAM and so at three digits: 0x0805 comes out as
// "005".
std::string hex3(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%03X", v & 0x7FF);
    return b;
}

std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

std::string write_ram(uint16_t addr, int value) { return "WRITE_RAM8 " + hex3(addr) + " " + hex2(value) + "\n"; }

// One wait is written for each started 1800 frames: 1800 gives one, 3600 two, 12600 seven. With 0
// frames only the assertion is left, so the value must be there already.
std::string wait_ram(uint16_t addr, int value, int frames) {
    const std::string what = hex3(addr) + " " + hex2(value);
    std::string s;
    for (int n = 0; n < frames; n += 1800) s += "WAIT_RAM8 " + what + "\n";
    return s + "ASSERT_RAM8 " + what + " waited for\n";
}

std::string press(const std::string& button, int gap) {
    return "HOLD " + button + "\nWAIT 3\nRELEASE " + button + "\nWAIT " + std::to_string(gap) + "\n";
}

std::string mark(const std::string& name) {
    // parse_snaps opens a snap at the "@"; RAM outside the ranges dumped here reads -1 in it, so a
    // test that needs another byte needs another DUMP_RAM here.
    return "LOG @" + name + "\nDUMP_RAM 000 00\nDUMP_RAM 150 30\nDUMP_RAM 200 04\nDUMP_RAM 300 40\n" +
           "DUMP_RAM 360 01\nDUMP_RAM 380 01\nDUMP_RAM 3C0 01\nDUMP_RAM 500 01\nDUMP_RAM 5C0 01\n";
}

std::string object_sample() { return "LOG @objects\nDUMP_RAM 300 40\n"; }

std::string keep_alive(int frames) {
    std::string s;
    // The count is rounded up to whole steps: 60 frames become 8 steps, 64 frames.
    for (int n = 0; n < frames; n += 8) s += write_ram(weapon_energy, 0x9C) + object_sample() + "WAIT 8\n";
    return s;
}

std::string walk(int from, int to) {
    std::string s;
    const int step = to > from ? 2 : -2;
    // The first position written is one step past `from`, and equal ends give an empty script. An
    // odd distance overshoots `to` by one pixel. From 0x080 to 0x3F8 it takes 444 steps, about
    // 1,670 commands with refills and samples, which counts against the script's limit.
    for (int x = from, n = 0; step > 0 ? x < to : x > to; ++n) {
        x += step;
        s += write_ram(obj_x, x & 0xFF) + write_ram(obj_x_screen, x >> 8);
        if (n % 2 == 0) s += write_ram(weapon_energy, 0x9C);
        if (n % 8 == 0) s += object_sample();
        s += "WAIT 2\n";  // the next command one frame later
    }
    return s;
}

std::string to_stage(int target) {
    // These first waits carry no assertion of their own; a menu that never came up shows in the
    // asserted wait for player_state 4 at the end.
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n" + press("START") + "WAIT_RAM8 0F8 07\nWAIT 40\n";
    if (target != 0) s += press("UP", 6);
    if (target == 1) s += press("LEFT", 6);
    return s + press("START") + wait_ram(player_state, 0x04, 3600) + "WAIT 20\n";  // the landing
}

std::string rooms_script(int target, int boss_frames) {
    std::string s = to_stage(target) + mark("start");
    // Right through room 0 to its end, where the link hands over to room 1 (the transition
    // moves the player itself); on through room 1 to the gap at its end, where the player
    // drops into room 2.
    s += walk(0x080, wc::kRoom0LastScreen << 8 | 0xF8) + wait_ram(room_index, 1) + mark("room1") + keep_alive(120);
    // The shifts bind before the |, so this walk runs from 0x418 to 0x5D0. keep_alive comes first
    // because the transition is still moving the player, and position writes would fight it.
    s += mark("room1_walk") + walk(wc::kRoom1FirstScreen << 8 | 0x18, wc::kRoom1LastScreen << 8 | 0xD0) +
         wait_ram(room_index, 2) + mark("room2") + keep_alive(120);
    // Left across room 2 to the gap at its left end, down into the boss room.
    s += walk(wc::kRoom2Screen << 8 | 0xD0, wc::kRoom2Screen << 8 | 0x10) + wait_ram(room_index, 3) +
         mark("boss_room") + keep_alive(boss_frames) + mark("end");
    return s;
}

std::string killed_on_screen_1(const std::string& mark_name) {
    std::string s = walk(0x080, 0x140) + mark(mark_name) + write_ram(weapon_energy, 0x81);
    // walk cannot be used here, since its refills would undo the single unit left. The object at
    // 0x160 is reached after 16 steps.
    for (int x = 0x140; x < 0x1E0;) {
        x += 2;
        s += write_ram(obj_x, x & 0xFF) + write_ram(obj_x_screen, x >> 8) + "WAIT 2\n";
    }
    return s + wait_ram(player_state, 0x0E);
}

std::string lives_script() {
    // Both deaths can walk from 0x080 because screen 1 lies before the restart point at screen 4,
    // so the life starts again on screen 0.
    std::string s = to_stage() + killed_on_screen_1("first_life") + "WAIT 2\n" + mark("dying");
    // The death sequence, then the life starts again at the room's restart point.
    s += wait_ram(player_state, 0x04, 3600) + "WAIT 20\n" + mark("restarted");
    // The last life lost the same way: the game-over screen, its lower item continues.
    s += write_ram(lives, 0) + killed_on_screen_1("last_life") + wait_ram(0x200, 0xB7, 3600) + "WAIT 5\n" + mark("game_over") +
         press("DOWN") + press("START");
    s += wait_ram(player_state, 0x04, 3600) + "WAIT 20\n" + mark("continued");
    return s;
}

std::string end_stage(int progress) { return to_stage() + mark("stage") + scene_cartridge::script_end_stage(progress); }

std::string to_fortress_map() { return end_stage(3) + wait_ram(stage, 0x16, 3600) + wait_ram(obj_anim, 0x7B, 3600); }

// `after_end` is pasted in as it is, so it must be whole commands, each ending in a newline.
std::string to_final_gallery(const std::string& after_end) {
    return end_stage(scene_cartridge::kFinalProgress) + after_end + wait_ram(screen_mode, 0x0F, 9000) +
           wait_ram(obj_work_a, 0xA0, 1800);
}

std::string gallery_to_credits() { return wait_ram(prg_r7, 0x0F, 12600) + wait_ram(text_index, 0x06, 1800); }

std::string password_script() {
    std::string s = "WAIT_RAM8 200 97\nWAIT 20\n" + press("DOWN") + press("START");
    s += "WAIT_RAM8 200 B7\nWAIT 5\n" + press("DOWN") + press("START") + "WAIT 20\n";
    // The grid is six cells wide, so Down adds 6: from cell 2, Down and Right reach 2 + 6 + 1 = 9,
    // and Down again 15. From 12, Down gives 18, where Left wraps to 23.
    s += press("RIGHT") + press("A");                   // the kind-1 button; the cursor on cell 0
    s += press("RIGHT") + press("RIGHT") + press("A");  // cell 2
    s += press("DOWN") + press("RIGHT") + press("A");                  // cell 9
    s += press("DOWN") + press("A");                                   // cell 15
    s += press("LEFT") + press("LEFT") + press("LEFT") + press("A");   // cell 12
    s += press("DOWN") + press("LEFT") + press("A");                   // cell 23 (column 0 wraps)
    s += press("B") + press("DOWN") + mark("entered") + press("A");    // the end button
    // tmp_13 holds three times the cursor's row (grid_pad divides it by 3), so 3 is the middle
    // row. Up and Left from the centre then reach the top-left position.
    s += wait_ram(progress_flags, 9) + mark("accepted") + wait_ram(tmp_13, 3) + "WAIT 10\n";
    s += press("UP") + press("LEFT") + press("A");
    return s + wait_ram(player_state, 0x04, 3600) + "WAIT 20\n" + mark("stage");
}

std::string boss_fight_to_clear() {
    std::string s = rooms_script(1, 60) + wait_ram(boss_energy, 0x9C, 3600) + wait_ram(player_state, 0x00) +
                    mark("fight");
    // Only the low byte of x is written; the screen byte already names the boss room. The short
    // press of Left turns the player round.
    s += write_ram(obj_x, 0xC0) + "WAIT 2\n" + press("LEFT", 2);
    // 150 shots of 4 frames take 600 frames, with a refill every 12. The loop does not stop when
    // the boss dies, so the clear state must still be up when the wait after it begins.
    for (int n = 0; n < 150; ++n) {
        if (n % 3 == 0) s += write_ram(weapon_energy, 0x9C);
        s += "HOLD B\nWAIT 2\nRELEASE B\nWAIT 2\n";
    }
    return s + wait_ram(player_state, 0x0C) + mark("clear");
}

std::string boss_fight_script() {
    std::string s = boss_fight_to_clear() + wait_ram(obj_work_a, 0x04, 3600) + mark("award");
    s += wait_ram(player_state, 0x0D, 3600) + mark("after_award");
    s += wait_ram(music_id, 0x35, 3600) + mark("clear_screen") + wait_ram(prg_r7, 0x03, 3600) + "WAIT 60\n" +
         mark("password") + press("START");
    s += wait_ram(screen_mode, 0x07, 3600) + "WAIT 150\n" + mark("grid") + press("START");
    return s + wait_ram(player_state, 0x04, 3600) + "WAIT 20\n" + mark("next_stage");
}

std::vector<Snap> parse_snaps(const std::string& out) {
    std::vector<Snap> snaps;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("[Script] @", 0) == 0) {
            snaps.emplace_back();
            snaps.back().name = line.substr(10);
            continue;
        }
        unsigned addr = 0;
        int used = 0;
        // %n is not counted in sscanf's result and is reached only after the colon, so `used`
        // still at 0 means the row did not match. For "  $300: 81" it is 7, where the bytes begin.
        // Rows before the first mark are dropped.
        if (snaps.empty() || std::sscanf(line.c_str(), "  $%3x:%n", &addr, &used) != 1 || used == 0) continue;
        std::istringstream bytes(line.substr(static_cast<size_t>(used)));
        // Read into an unsigned, as a uint8_t would take a single character instead of a hex
        // number.
        for (unsigned b; bytes >> std::hex >> b; ++addr)
            if (addr < 0x800) snaps.back().ram[addr] = static_cast<int>(b);
    }
    return snaps;
}

std::string script_faults(const std::string& output) {
    std::string faults;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find("ASSERT FAIL") != std::string::npos || line.find("[Dispatch]") != std::string::npos)
            faults += line + "\n";
    return faults;
}

}  // namespace world_scripts
