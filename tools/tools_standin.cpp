// TEMPORARY stand-ins until the save-state, script, recording, debug-server and verify
// modules land; each engineer deletes the functions of the module they write.
#include <cstdint>
#include <cstdio>

#include "tools/debug_server.h"
#include "tools/record.h"
#include "tools/savestate.h"
#include "tools/script.h"
#include "tools/verify.h"

int savestate_save(const char*) { return 0; }
int savestate_load(const char*) { return 0; }

// Nothing is opened or stored, so these five calls may come in any order.
void record_open(const char*) {}
void record_close() {}
void record_tick(uint64_t, uint8_t, uint8_t) {}
void record_loadstate(uint64_t, const char*) {}
void record_sync_frame(uint64_t) {}

int script_load(const char*) { return 0; }
// The byte behind the pointer is not written, so the caller keeps the value it had.
void script_tick(uint64_t, uint8_t*) {}
int script_get_buttons() { return -1; }
// Returns 0 without writing the buffer, so its contents stay whatever the caller put there.
int script_wants_screenshot(char*, size_t) { return 0; }
int script_check_exit() { return -1; }

int g_run_mode = 0;
void verify_mode_init(const char*) {}
int verify_mode_run_nmi() { return 1; }

void debug_server_init(int) {}
void debug_server_poll() {}
int debug_server_get_input_override() { return -1; }
void debug_server_record_frame() {}
void debug_server_send_line(const char*) {}
// The arguments after the format are dropped unread, so no text is formatted.
void debug_server_send_fmt(const char*, ...) {}
void debug_server_shutdown() {}
int debug_server_is_connected() { return 0; }
// Returns at once, so a loop calling it is not held up here.
void debug_server_wait_if_paused() {}
