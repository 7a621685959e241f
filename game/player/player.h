// Player routines other subsystems call by name.
#pragma once

// $CD34: the player's update (object slot 0).
void func_CD34();
