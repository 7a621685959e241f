// The way through the world cartridge that in-process runs take: the front end's presses
// from power-on to the first life of a stage (its grid position: centre for stage 0, up for
// stage 2, up and left for stage 1), then the player moved by position, as its own walk
// would move it, through the rooms down into the boss room.
#pragma once

#include <cstdint>

namespace world_walk {

struct Walk {
    int target_stage = 0;
    // 0 first menu, 1 slide to the grid, 2 grid, 3 entrance, 4 in the stage.
    int phase = 0;
    int phase_frames = 0;  // counted by front_end_pad, one a frame
    bool menu_seen = false;
    int room = -1;  // the room of the last stage frame
    int hold = 0;   // frames to wait before the next move
};

// Pad 1 for this frame of the front end (call it once a frame while the phase is below 4); phase
// 4 once the life has started (player state 4).
uint8_t front_end_pad(Walk& w);

// One stage frame: after the landing (90 frames) and after each room change (120 frames,
// the transition moves the player itself) it waits, then moves the player `pixels` a frame
// right through rooms 0 and 1 and left across room 2 to the gaps that lead down. True in
// the boss room, where nothing is moved.
bool step_rooms(Walk& w, int pixels = 2);

int player_x();
void set_player_x(int x);

// Where the main task waits for its frame, told by the routines on the shadow stack while a
// frame callback runs: the stage loop's frame wait, the stage-select grid's loop, the
// game-over screen, the weapon menu, or anywhere else (entrances, set-ups, scenes).
enum class Place { kStageLoop, kGrid, kGameOver, kWeaponMenu, kElsewhere };
Place place();

// The grid position whose entry for the phase is `stage` and selectable, or -1; and whether
// that position's stage has been cleared (the grid then refuses it). Both read the grid's
// tables, so only while the grid runs (its bank mapped).
int grid_position(int stage);
bool grid_cleared(int position);
// Takes the position's cleared bit back out of progress_count, so that the grid accepts it.
void forget_cleared(int position);

// One frame on the grid's loop: the cursor stepped toward `position` and confirmed there, a
// press of three frames every eight; `frames` counts the frames on the grid from 1.
uint8_t grid_pad(int position, int frames);

// One frame on the game-over screen (`frames` counts its frames from 1): once its items are
// up, the cursor is taken to the lower item (the same stage goes on) when `go_on`, else to the
// upper one (the grid), and Start pressed there; a press of three frames every eight.
uint8_t game_over_pad(bool go_on, int frames);

// One frame of the weapon menu (`frames` from 1): `moves` cursor moves (Up, Down or Right,
// from `pick`, which the caller draws at random), then Start on the entry reached, so that
// the menu closes with that weapon. Left and B are never pressed: from the left column Left
// takes the cursor to the page icon, and a page switch leaves it there, where no direction
// moves it and A or Start only switches the page again.
uint8_t weapon_menu_pad(int moves, int pick, int frames);

}  // namespace world_walk
