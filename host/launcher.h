// Launcher: finds the ROM (first argument, or the first line of "rom.cfg") and hands a
// rebuilt argument vector to the runner.
#pragma once
#include <cstdint>

extern char rom_path[512];

// 1 when the ROM at rom_path passes the checksum test (always, for an expected CRC of 0).
int verify_rom(uint32_t expected);
// The whole start of the program; returns main's exit status.
int launcher_main(int argc, char** argv);
