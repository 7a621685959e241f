// Input scripts that walk the world cartridge (tests/support/world_cartridge.h) along its
// paths, for the real program (end-to-end tests) and for in-process runs that play scripts
// through the script reader. Each returns script text; "@DIR@" in one stands for a scratch
// directory the caller substitutes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace world_scripts {

// Hex digits of a script's RAM address (three, below $800) and of a byte (two).
std::string hex3(unsigned v);
std::string hex2(unsigned v);

std::string write_ram(uint16_t addr, int value);

// A WAIT_RAM8 gives up after 1800 frames and the script goes on; repeated, it holds the
// script up to `frames` frames (a satisfied wait passes its repeats at once). The assertion
// after it reports a wait that was never met.
std::string wait_ram(uint16_t addr, int value, int frames = 1800);

// The button held for three frames, then `gap` frames with it released.
std::string press(const std::string& button, int gap = 4);

// A marked dump, read back by name: the zero page, the password grid, the menus' cursor
// sprite, the object table's flags and types, the player's position and the first slot's
// work byte and animation (the scenes' objects).
std::string mark(const std::string& name);

// The objects' flags and types only, under the mark "objects".
std::string object_sample();

// `frames` frames (in steps of 8) with the player's life kept full (standing in for a player
// who dodges) and the enemy slots sampled each step.
std::string keep_alive(int frames);

// The player moved from 16-bit x `from` to `to` by 2 pixels a frame, its position written as
// its own walk would move it, its life kept full (every other frame: a hit takes at most 4
// units and leaves the player untouchable for a while), the enemy slots sampled every 8
// frames. (Scripts hold at most 4,096 commands.)
std::string walk(int from, int to);

// Power-on to the start of a stage's first life: Start on the first menu once its cursor is
// up and faded in; on the grid, once its loop runs, the moves from the centre (stage 0) to
// the stage's position (up for stage 2, up and left for stage 1), then Start; then the
// entrance plays.
std::string to_stage(int target = 0);

// From power-on to `boss_frames` frames into the boss room of stage `target`.
std::string rooms_script(int target, int boss_frames = 600);

// A life lost to the first object of screen 1 ($70, on the ground at x $60): the player
// walks there with its life kept full, is left one unit, and walks on through the object
// without refills; the object's touch takes the last unit and the hurt code hands the death
// state over.
std::string killed_on_screen_1(const std::string& mark_name);

std::string lives_script();

// The stage ended as the running stage ends it on the way to the fortress: the progress of
// fortress stages cleared and the exit reason, which the stage loop tests at the end of its
// pass.
std::string end_stage(int progress);

// The stage ended with three fortress stages cleared, on to the map scene: its stage drawn
// and its marker object up after the fade-in.
std::string to_fortress_map();
// The stage ended with six fortress stages cleared, on to the final sequence's gallery: its
// raster effect with its first picture up. `after_end` goes in as the stage has ended.
std::string to_final_gallery(const std::string& after_end = "");
// From the gallery on to the credits: their bank applied and six of their lines written.
std::string gallery_to_credits();

// The first menu's lower item slides to the second menu, whose lower item opens the password
// entry. There the kind-1 button is taken and five cells are marked (2, 9, 15, then 12 and
// 23: the four weapon pairs of value 3 and one tank), and the end button checks the grid.
// The accepted password slides on to the grid of phase 9, whose top-left position starts
// stage 9.
std::string password_script();

// Stage 1's boss room: the entrance holds the player while the boss meter fills and turns
// into the hopping boss; the player, at the room's right side facing left, shoots until the
// boss is destroyed. The stage clear waits for the enemy slots to empty, plays its music,
// the bursts and the award; the player teleports out, the stage-clear screen and the
// password display follow, Start goes on to the grid, whose cursor stands on the centre:
// Start there plays stage 0.
std::string boss_fight_script();
// Its first part: from power-on to the stage-clear state (mark "clear").
std::string boss_fight_to_clear();

// RAM as a marked dump saw it (see mark); -1 for bytes the dump did not cover.
struct Snap {
    std::string name;
    std::array<int, 0x800> ram;
    Snap() { ram.fill(-1); }
    int operator[](uint16_t a) const { return ram[a & 0x7FF]; }
};

// The lines of a run's output that say what went wrong: failed script assertions (each wait
// asserts what it waited for) and dispatch misses; empty when none.
std::string script_faults(const std::string& output);

// The snaps of the program's output: "[Script] @name" starts one, the DUMP_RAM rows after it
// fill it in.
std::vector<Snap> parse_snaps(const std::string& out);

}  // namespace world_scripts
