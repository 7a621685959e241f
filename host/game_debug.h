// This game's own debug-server commands, offered every request before the built-in ones.
#pragma once

// Answers the command when it is one of the game's and returns 1; 0 leaves it to the
// debug server's table.
int game_debug_command(const char* command, int id, const char* line);
