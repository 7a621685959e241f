// TCP JSON debug server on the local machine.
#pragma once

extern int g_debug_pause_flag;

// Trap entry of the miss and BRK policies: prints the TRAP line once and sets the pause flag.
void debug_server_request_pause(const char* reason);
