// The per-frame host callback, called by the cycle clock at each vblank with the NMI on.
#pragma once
#include <cstdint>

extern uint32_t s_framebuf[512 * 240];

// The NMI step of the callback: the game's NMI taken as the console's CPU would take it.
void frame_run_nmi();
