// TCP transport of the debug server: the listener, the one client, request framing, the
// command table with `help` and `ping`, and the reply helpers.
//
// Protocol notes:
// - Requests are lines; an empty line (or one holding only "\r") is ignored. A request line
//   must fit the 8,191-byte receive buffer: a client whose buffer fills without a newline
//   is dropped.
// - The command name is the "cmd" value, or else the line itself (its first 63 characters,
//   trailing blanks removed). The id is the "id" value read as a decimal number, else 0.
// - Keys are found by plain text search, not by parsing JSON: the first "key" in double
//   quotes, then blanks and colons, then a quoted value (to the next quote) or a bare one
//   (to ',', ' ', '}' or the end).
// - A line that looks like HTTP drops the client, so that a web page cannot talk to the
//   server through a browser.
// - Replies are single lines; text inserted into them is escaped for JSON.
// - The game never waits long on a client: replies are sent without blocking, and a client
//   that has not taken them within about a second (per poll, or per event line) is dropped.
#include "tools/debug_server.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "runtime/cpu.h"

int g_debug_pause_flag = 0;
DebugControl g_debug_control = {-1, 0, 0, 0};

namespace {
DebugGameHooks s_game;

int s_listen = -1;
int s_client = -1;
int s_port = kDebugDefaultPort;
char s_recv_buf[kDebugRecvBufSize];
int s_recv_len = 0;
DebugReplySink s_sink = nullptr;
void* s_sink_user = nullptr;

// How long the game may wait, at most, for a client to take its replies: in one poll (all
// the replies it sends together), or for one line sent outside a poll (an event).
// The budget starts at the first send that has to wait; 0: none has yet.
constexpr uint64_t kSendBudgetMs = 1000;
uint64_t s_send_deadline_ms = 0;
bool s_in_poll = false;
bool s_stalled = false;  // the client did not take a reply in time; dropped once the poll ends

constexpr int kRecvMax = kDebugRecvBufSize - 1;
constexpr size_t kFmtBufSize = 16384;

void set_blocking(int fd, bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return;
    fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// Closes the client; the pause flag and the input override do not outlive it.
void drop_client() {
    if (s_client >= 0) close(s_client);
    s_client = -1;
    s_stalled = false;
    s_recv_len = 0;
    s_recv_buf[0] = '\0';
    g_debug_pause_flag = 0;
    g_debug_control.input_override = -1;
}

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// A request line a browser would send: the method line of a request or its Host header.
bool looks_like_http(const char* line) {
    static const char* const kMethods[] = {"GET ", "POST ", "PUT ", "HEAD ", "OPTIONS "};
    for (const char* m : kMethods)
        if (starts_with(line, m)) return true;
    return strncasecmp(line, "Host:", 5) == 0;
}

void handle_request(const char* line) {
    char name[kDebugCmdNameMax + 1];
    if (!json_get_str(line, "cmd", name, sizeof name)) {
        size_t n = strnlen(line, kDebugCmdNameMax);
        std::memcpy(name, line, n);
        while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t' || name[n - 1] == '\r')) --n;
        name[n] = '\0';
    }
    long long id = 0;
    json_get_dec(line, "id", &id);
    const int req_id = static_cast<int>(id);

    if (s_game.handle_command && s_game.handle_command(name, req_id, line)) return;
    const DebugCommand* table = debug_server_commands();
    for (int i = 0; i < kDebugCommandCount; ++i) {
        if (std::strcmp(table[i].name, name) == 0) {
            table[i].handler(req_id, line);
            return;
        }
    }
    send_error(req_id, "unknown command (try 'help' for the full command list)");
}

// Answers every complete line in the buffer; stops when a handler or a check drops the
// client, or when the client stops taking replies.
void process_lines() {
    while (s_client >= 0 && !s_stalled) {
        char* nl = static_cast<char*>(std::memchr(s_recv_buf, '\n', static_cast<size_t>(s_recv_len)));
        if (!nl) break;
        const int line_len = static_cast<int>(nl - s_recv_buf);
        *nl = '\0';
        if (line_len > 0 && nl[-1] == '\r') nl[-1] = '\0';
        if (s_recv_buf[0] != '\0') {
            if (looks_like_http(s_recv_buf)) {
                std::fprintf(stderr, "[debug] HTTP-looking request, dropping client\n");
                drop_client();
                return;
            }
            handle_request(s_recv_buf);
            if (s_client < 0 || s_stalled) return;
        }
        const int rest = s_recv_len - line_len - 1;
        std::memmove(s_recv_buf, nl + 1, static_cast<size_t>(rest) + 1);  // with its NUL
        s_recv_len = rest;
    }
}

uint64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

// Sends the text and its newline, waiting for the client to take them until the deadline
// at most; stops at the first failure (a client that has gone, noticed by the next poll).
// A client that has not taken a reply by the deadline is stalled: it is dropped, so that
// the game never waits on a client that does not read.
void send_all(const char* text, size_t len) {
    static const char kNewline = '\n';
    iovec iov[2] = {{const_cast<char*>(text), len}, {const_cast<char*>(&kNewline), 1}};
    int first = 0;
    while (first < 2) {
        msghdr msg{};
        msg.msg_iov = iov + first;
        msg.msg_iovlen = static_cast<size_t>(2 - first);
        ssize_t n = sendmsg(s_client, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) break;
            const uint64_t now = now_ms();
            if (s_send_deadline_ms == 0) s_send_deadline_ms = now + kSendBudgetMs;  // the first wait
            if (now >= s_send_deadline_ms) {
                std::fprintf(stderr, "[debug] Client is not reading its replies, dropping client\n");
                s_stalled = true;
                return;
            }
            pollfd p{s_client, POLLOUT, 0};
            poll(&p, 1, static_cast<int>(s_send_deadline_ms - now));
            continue;
        }
        size_t left = static_cast<size_t>(n);
        while (first < 2 && left >= iov[first].iov_len) {
            left -= iov[first].iov_len;
            ++first;
        }
        if (first < 2) {
            iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
            iov[first].iov_len -= left;
        }
    }
}

const char* const kHelpTail =
    "],\"subsystems\":[{\"prefix\":\"rdb_\",\"note\":\"reverse-debugger (Tier 1+): rdb_break_*, "
    "rdb_step_*, rdb_watch_add/clear/list/continue, rdb_anchor_on/off/status, rdb_parked. See "
    "REVERSE_DEBUGGER.md.\"},{\"prefix\":\"game-specific\",\"note\":\"per-game extras may "
    "register additional commands via game_handle_debug_cmd(). Send the bare command name to "
    "see if it responds.\"}]}";

const DebugCommand s_commands[kDebugCommandCount] = {
    {"ping", "no-op connectivity check; returns ok", cmd_ping},
    {"help", "list all built-in commands with one-line summaries", cmd_help},
    {"frame", "current frame number, bank, and run mode", cmd_frame},
    {"get_registers", "current 6502 register state (A/X/Y/S/P + flags + bank + frame)", cmd_get_registers},
    {"read_ram", "read N bytes from $0000-$07FF starting at addr", cmd_read_ram},
    {"dump_ram", "dump full 2KB work RAM as hex", cmd_dump_ram},
    {"write_ram", "write a byte to RAM (debug poke)", cmd_write_ram},
    {"read_ppu", "read N bytes from PPU address space (NT/palette/OAM)", cmd_read_ppu},
    {"mapper_state", "current bank, mapper type, mirror mode, MMC3 register snapshot", cmd_mapper_state},
    {"read_frame_ram", "read RAM/SRAM/CHR/NT/PAL from a specific historical frame in the ring", cmd_read_frame_ram},
    {"restore_frame", "rewind: restore RAM+PPU+CPU from a historical frame snapshot", cmd_restore_frame},
    {"set_input", "set controller buttons for a specific frame", cmd_set_input},
    {"press", "press a button for one frame (transient input)", cmd_press},
    {"clear_input", "clear all input overrides", cmd_clear_input},
    {"pause", "pause execution", cmd_pause},
    {"continue", "resume after pause", cmd_continue},
    {"step", "step one frame while paused", cmd_step},
    {"run_to_frame", "resume and pause at a specific frame number", cmd_run_to_frame},
    {"history", "ring-buffer span: oldest, newest, capacity", cmd_history},
    {"get_frame", "get a single historical frame record (CPU+PPU+mapper+input)", cmd_get_frame},
    {"frame_range", "get a contiguous span of historical frame records", cmd_frame_range},
    {"frame_timeseries", "extract a timeseries of one field across a range of frames", cmd_frame_timeseries},
    {"first_failure", "verify mode: first frame where native diverged from oracle", cmd_first_failure},
    {"ppu_state", "PPU registers + sprite-0 split state + render-IRQ diagnostics", cmd_ppu_state},
    {"watchdog_status", "watchdog backward-branch counter and last firing reason", cmd_watchdog_status},
    {"call_stack", "current trelkile-stack (function-name shadow stack); main loops never pop", cmd_call_stack},
    {"dispatch_miss_info", "FIRST CHECK FOR STUCK GAMES: count + ring of call_by_address misses", cmd_dispatch_miss_info},
    {"quit", "shut down the runner", cmd_quit},
    {"screenshot", "save the current framebuffer to a file", cmd_screenshot},
    {"scroll_trace", "last 64 writes to $2005 (PPU scroll)", cmd_scroll_trace},
    {"frame_diff", "diff one frame's verify-mode divergences against the oracle", cmd_frame_diff},
    {"read_nametable", "read tiles from a specific nametable", cmd_read_nametable},
    {"read_oam", "decoded OAM (64 sprites: x/y/tile/attr/visible)", cmd_read_oam},
    {"read_palette", "current 32-byte palette (universal + 4 BG + 4 SPR groups)", cmd_read_palette},
    {"memory_diff", "diff CURRENT g_ram/nt/pal/oam vs a historical frame; region=ram|nt|pal|oam|all", cmd_memory_diff},
    {"read_chr", "read CHR ROM/RAM bytes", cmd_read_chr},
    {"scroll_info", "decoded Plessa v/t scroll registers + fine-X", cmd_scroll_info},
    {"dump_nametables", "dump all 4 nametables as hex with mirroring resolved", cmd_dump_nametables},
};

}  // namespace

const DebugCommand* debug_server_commands() { return s_commands; }

// --- Start-up and shutdown --------------------------------------------------------------

void debug_server_set_game_hooks(const DebugGameHooks& hooks) { s_game = hooks; }
const DebugGameHooks& debug_server_game_hooks() { return s_game; }

void debug_server_init(int port) {
    if (port > 0) s_port = port;
    // A second start replaces the first server.
    if (s_client >= 0) drop_client();
    if (s_listen >= 0) {
        close(s_listen);
        s_listen = -1;
    }

    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        std::fprintf(stderr, "[debug] Failed to create socket\n");
        return;
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
    addr.sin_port = htons(static_cast<uint16_t>(s_port));
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        std::fprintf(stderr, "[debug] Failed to bind port %d\n", s_port);
        close(fd);
        return;
    }
    listen(fd, 1);
    set_blocking(fd, false);
    s_listen = fd;

    if (!frame_history_allocate()) return;
    g_frame_history_end = 0;
    std::fprintf(stderr, "[debug] TCP server listening on 127.0.0.1:%d\n", s_port);
}

void debug_server_shutdown() {
    if (s_client >= 0) close(s_client);
    if (s_listen >= 0) close(s_listen);
    s_client = -1;
    s_listen = -1;
    s_recv_len = 0;
    s_stalled = false;
    std::fprintf(stderr, "[debug] Server shut down\n");
}

int debug_server_is_connected() { return s_client >= 0 ? 1 : 0; }

// --- Polling ----------------------------------------------------------------------------

namespace {

void poll_client() {
    if (s_client < 0) {
        int fd = accept(s_listen, nullptr, nullptr);
        if (fd < 0) return;
        set_blocking(fd, false);
        // Replies and events are short lines a tool waits for: send each at once.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        s_client = fd;
        s_recv_len = 0;
        s_recv_buf[0] = '\0';
        std::fprintf(stderr, "[debug] Client connected\n");
        return;
    }
    if (s_recv_len < kRecvMax) {
        ssize_t n = recv(s_client, s_recv_buf + s_recv_len, static_cast<size_t>(kRecvMax - s_recv_len), 0);
        if (n == 0) {
            std::fprintf(stderr, "[debug] Client disconnected\n");
            drop_client();
            return;
        }
        if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                std::fprintf(stderr, "[debug] recv error %d, dropping client\n", errno);
                drop_client();
                return;
            }
        } else {
            s_recv_len += static_cast<int>(n);
        }
        s_recv_buf[s_recv_len] = '\0';
    }
    process_lines();
    if (s_client >= 0 && !s_stalled && s_recv_len >= kRecvMax) {
        std::fprintf(stderr, "[debug] Request line too long, dropping client\n");
        drop_client();
    }
}

}  // namespace

void debug_server_poll() {
    if (s_listen < 0) return;
    s_in_poll = true;
    s_send_deadline_ms = 0;  // the poll's budget starts at its first reply that must wait
    poll_client();
    s_in_poll = false;
    // A client that stopped taking replies is dropped once the handler that met it is done.
    if (s_stalled) drop_client();
}

void debug_server_wait_if_paused() {
    while (g_debug_pause_flag) {
        debug_server_poll();
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
            if (ev.type == SDL_QUIT || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE))
                std::exit(0);
        }
        SDL_Delay(5);
    }
}

void debug_server_request_pause(const char* reason) {
    if (g_debug_pause_flag) return;
    std::printf("[debug_server] TRAP: %s — pause set; resume via TCP `continue`\n",
                reason ? reason : "(no reason)");
    std::fflush(stdout);
    g_debug_pause_flag = 1;
}

int debug_server_get_input_override() {
    DebugControl& c = g_debug_control;
    if (c.input_override >= 0 && c.input_frames > 0) {
        if (c.input_frames-- == 1) {
            c.input_override = -1;
            return -1;
        }
    }
    return c.input_override;
}

// --- Sending ----------------------------------------------------------------------------

void debug_server_send_line(const char* text) {
    if (!text) return;
    if (s_sink) {
        s_sink(text, std::strlen(text), s_sink_user);
        return;
    }
    if (s_client < 0 || s_stalled) return;
    // Outside a poll (an event line) each line has its own wait.
    if (!s_in_poll) s_send_deadline_ms = 0;
    send_all(text, std::strlen(text));
    if (s_stalled && !s_in_poll) drop_client();
}

void debug_server_set_sink(DebugReplySink sink, void* user) {
    s_sink = sink;
    s_sink_user = user;
}

void debug_server_handle_line(const char* line) {
    if (!line || !*line || looks_like_http(line)) return;
    handle_request(line);
}

void debug_server_send_fmt(const char* fmt, ...) {
    char buf[kFmtBufSize];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    debug_server_send_line(buf);
}

void send_ok(int id) { debug_server_send_fmt("{\"id\":%d,\"ok\":true}", id); }

void send_error(int id, const char* text) {
    char esc[1024];
    debug_server_send_fmt("{\"id\":%d,\"ok\":false,\"error\":\"%s\"}", id,
                          json_escape(text ? text : "", esc, sizeof esc));
}

// --- Request helpers --------------------------------------------------------------------

const char* json_get_str(const char* line, const char* key, char* out, size_t size) {
    if (!line || !key || !out || size == 0) return nullptr;
    const size_t klen = std::strlen(key);
    const char* p = line;
    while ((p = std::strstr(p, key)) != nullptr) {
        if (p > line && p[-1] == '"' && p[klen] == '"') break;
        ++p;
    }
    if (!p) return nullptr;
    p += klen + 1;
    while (*p == ' ' || *p == '\t' || *p == ':') ++p;
    size_t n = 0;
    if (*p == '"') {
        ++p;
        while (p[n] && p[n] != '"') ++n;
    } else {
        while (p[n] && p[n] != ',' && p[n] != ' ' && p[n] != '}') ++n;
    }
    if (n > size - 1) n = size - 1;
    std::memcpy(out, p, n);
    out[n] = '\0';
    return out;
}

int json_get_hex(const char* line, const char* key, long long* out) {
    char v[64];
    if (!json_get_str(line, key, v, sizeof v)) return 0;
    const char* s = v;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
    *out = std::strtoll(s, nullptr, 16);
    return 1;
}

int json_get_number(const char* line, const char* key, int base, long long lo, long long hi, long long* out) {
    char v[128];
    if (!json_get_str(line, key, v, sizeof v)) return 0;
    const char* s = v;
    bool negative = false;
    if (base == 10 && *s == '-') {
        negative = true;
        ++s;
    } else if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s += 2;
    }
    if (!*s || std::strlen(v) >= sizeof v - 1) return -1;  // no digits, or a value cut to fit
    unsigned long long magnitude = 0;
    for (; *s; ++s) {
        const char c = *s;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        if (magnitude > (~0ULL - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) return -1;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    // Compared as magnitudes first, so that no value outside lo..hi is ever formed.
    long long value = 0;
    if (negative && magnitude != 0) {
        if (lo >= 0 || magnitude > 0ULL - static_cast<unsigned long long>(lo)) return -1;
        value = static_cast<long long>(0ULL - magnitude);
    } else if (!negative) {
        if (hi < 0 || magnitude > static_cast<unsigned long long>(hi)) return -1;
        value = static_cast<long long>(magnitude);
    }
    if (value < lo || value > hi) return -1;
    *out = value;
    return 1;
}

int json_get_dec(const char* line, const char* key, long long* out) {
    char v[64];
    if (!json_get_str(line, key, v, sizeof v)) return 0;
    long long r = std::strtoll(v, nullptr, 10);
    if (r > 0x7FFFFFFFLL) r = 0x7FFFFFFFLL;
    if (r < -0x7FFFFFFFLL - 1) r = -0x7FFFFFFFLL - 1;
    *out = r;
    return 1;
}

namespace {

// Length of the well-formed UTF-8 sequence starting at p (2 to 4), or 0 when the bytes
// there are not one: a stray continuation byte, a lead byte without its continuations, an
// overlong form, a surrogate or a code point above U+10FFFF.
size_t utf8_sequence_length(const unsigned char* p) {
    const unsigned char b0 = p[0];
    size_t n;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

}  // namespace

char* json_escape(const char* s, char* out, size_t size) {
    if (size == 0) return out;
    size_t o = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (p && *p) {
        const unsigned char ch = *p;
        char piece[8];
        size_t len;
        size_t used = 1;
        if (ch == '"' || ch == '\\') {
            piece[0] = '\\';
            piece[1] = static_cast<char>(ch);
            len = 2;
        } else if (ch == '\n') {
            std::memcpy(piece, "\\n", 2);
            len = 2;
        } else if (ch == '\r') {
            std::memcpy(piece, "\\r", 2);
            len = 2;
        } else if (ch == '\t') {
            std::memcpy(piece, "\\t", 2);
            len = 2;
        } else if (ch < 0x20 || ch == 0x7F) {
            len = static_cast<size_t>(std::snprintf(piece, sizeof piece, "\\u%04x", ch));
        } else if (ch < 0x80) {
            piece[0] = static_cast<char>(ch);
            len = 1;
        } else if (const size_t n = utf8_sequence_length(p); n != 0) {
            std::memcpy(piece, p, n);  // well-formed text passes unchanged
            len = used = n;
        } else {
            // A byte that starts no well-formed sequence becomes U+FFFD, so that every
            // reply stays valid UTF-8 whatever the request carried.
            std::memcpy(piece, "\xEF\xBF\xBD", 3);
            len = 3;
        }
        if (o + len > size - 1) break;
        std::memcpy(out + o, piece, len);
        o += len;
        p += used;
    }
    out[o] = '\0';
    return out;
}

const char* const kDebugShotPathError =
    "screenshot path must be a relative .png name without '..', ':' or '\\'";
const char* const kDebugShotTooLongError = "screenshot path longer than 255 characters";

int debug_screenshot_path(const char* name, const char* dir, char* out, size_t size) {
    if (!name || !dir || !out || size == 0 || name[0] == '\0' || name[0] == '/') return 0;
    if (std::strchr(name, '\\') || std::strchr(name, ':')) return 0;
    // Only pictures: no other file of the directory (a save state, a trace) can be replaced.
    const size_t len = std::strlen(name);
    if (len < 4 || strcasecmp(name + len - 4, ".png") != 0) return 0;
    for (const char* seg = name; *seg;) {
        const char* slash = std::strchr(seg, '/');
        const size_t n = slash ? static_cast<size_t>(slash - seg) : std::strlen(seg);
        if (n == 2 && seg[0] == '.' && seg[1] == '.') return 0;
        seg += n;
        if (*seg == '/') ++seg;
    }
    const int n = std::snprintf(out, size, "%s%s", dir, name);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

const char* debug_screenshot_refusal(const char* name, const char* dir, char* out, size_t size) {
    if (name && std::strlen(name) > kDebugShotNameMax) return kDebugShotTooLongError;
    return debug_screenshot_path(name, dir, out, size) ? nullptr : kDebugShotPathError;
}

// --- Built-in commands of the transport ----------------------------------------------------

void cmd_ping(int id, const char*) {
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"frame\":%llu}", id,
                          static_cast<unsigned long long>(g_frame_count));
}

void cmd_help(int id, const char*) {
    char* buf = static_cast<char*>(std::malloc(kFmtBufSize));
    if (!buf) {
        send_error(id, "alloc failed");
        return;
    }
    size_t len = static_cast<size_t>(
        std::snprintf(buf, kFmtBufSize, "{\"id\":%d,\"ok\":true,\"commands\":[", id));
    for (int i = 0; i < kDebugCommandCount && len < kFmtBufSize; ++i) {
        char name[128], summary[512];
        len += static_cast<size_t>(std::snprintf(
            buf + len, kFmtBufSize - len, "%s{\"name\":\"%s\",\"summary\":\"%s\"}", i ? "," : "",
            json_escape(s_commands[i].name, name, sizeof name),
            json_escape(s_commands[i].summary, summary, sizeof summary)));
    }
    if (len < kFmtBufSize) std::snprintf(buf + len, kFmtBufSize - len, "%s", kHelpTail);
    debug_server_send_line(buf);
    std::free(buf);
}
