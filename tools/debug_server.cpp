#include "tools/debug_server.h"

#include <cstdio>

int g_debug_pause_flag = 0;

void debug_server_request_pause(const char* reason) {
    if (g_debug_pause_flag) return;
    std::printf("[debug_server] TRAP: %s — pause set; resume via TCP `continue`\n",
                reason ? reason : "(no reason)");
    std::fflush(stdout);
    g_debug_pause_flag = 1;
}
