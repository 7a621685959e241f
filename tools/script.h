// Input scripts: a line-oriented command language driving player 1 frame by frame.
#pragma once
#include <cstddef>
#include <cstdint>

int script_load(const char* path);
void script_tick(uint64_t frame, uint8_t* ram);
int script_get_buttons();                          // held buttons, or -1 without a script
int script_wants_screenshot(char* buf, size_t size);
int script_check_exit();                           // exit status, or -1
