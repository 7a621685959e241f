// TCP JSON debug server on the local machine, with the frame history.
#pragma once

extern int g_debug_pause_flag;

void debug_server_init(int port);
void debug_server_poll();
int debug_server_get_input_override();  // player-1 override byte, or -1
void debug_server_record_frame();
void debug_server_send_line(const char* text);
void debug_server_send_fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debug_server_shutdown();
int debug_server_is_connected();
void debug_server_wait_if_paused();

// Trap entry of the miss and BRK policies: prints the TRAP line once and sets the pause flag.
void debug_server_request_pause(const char* reason);
