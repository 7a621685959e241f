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
    int phase_frames = 0;  // the caller counts them, one a frame
    bool menu_seen = false;
    int room = -1;  // the room of the last stage frame
    int hold = 0;   // frames to wait before the next move
};

// Pad 1 for this frame of the front end; phase 4 once the life has started (player state 4).
uint8_t front_end_pad(Walk& w);

// One stage frame: after the landing (90 frames) and after each room change (120 frames,
// the transition moves the player itself) it waits, then moves the player `pixels` a frame
// right through rooms 0 and 1 and left across room 2 to the gaps that lead down. True in
// the boss room, where nothing is moved.
bool step_rooms(Walk& w, int pixels = 2);

int player_x();
void set_player_x(int x);

}  // namespace world_walk
