// Verify modes (a reference emulator is not part of this system) and machine snapshots.
#pragma once

extern int g_run_mode;  // 0 native, 1 verify, 2 emulated
void verify_mode_init(const char* rom_path);
int verify_mode_run_nmi();
