// Input scripts: parsing of the command file and the per-frame interpreter.
#include "tools/script.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/written.h"
#include "tools/savestate.h"
#include "util/safe_file.h"

namespace {

ScriptCommand s_cmds[kScriptMaxCommands];
int s_count = 0;

bool s_active = false;
uint8_t s_held = 0;
int s_index = 0;
int64_t s_wait = 0;              // frames left of the current WAIT
bool s_wait_ram_started = false;
uint64_t s_wait_ram_start = 0;   // frame the current WAIT_RAM8 began
int s_exit = -1;
// Screenshots asked for and not yet taken by the frame: the SCREENSHOT command and, for a
// default name, its number. Each command runs at most once per load, so the queue never
// holds more than the table's commands.
struct PendingShot {
    int command;
    int number;
};
PendingShot s_shots[kScriptMaxCommands];
int s_shots_queued = 0;
int s_shots_taken = 0;
int s_shot_counter = 0;
char s_shot_prefix[32] = "";
int s_trigger_override = 0;

struct ButtonName {
    const char* name;
    uint8_t mask;
};
constexpr ButtonName kButtons[] = {
    {"A", 0x80}, {"B", 0x40}, {"SELECT", 0x20}, {"START", 0x10},
    {"UP", 0x08}, {"DOWN", 0x04}, {"LEFT", 0x02}, {"RIGHT", 0x01},
};

void to_upper(char* s) {
    for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

// Decimal argument; no digits give 0, values beyond int saturate.
int parse_dec(const char* s) {
    long long v = std::strtoll(s, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Hexadecimal argument, with or without "0x".
unsigned long parse_hex(const char* s) { return std::strtoul(s, nullptr, 16); }

void copy_text(char (&dst)[128], const char* src) {
    std::snprintf(dst, sizeof dst, "%s", src);
}

// The rest of the line after `n` blank-separated words, without the blanks before it.
const char* skip_words(const char* s, int n) {
    for (int i = 0; i < n; ++i) {
        while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
        while (*s && !std::isspace(static_cast<unsigned char>(*s))) ++s;
    }
    while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
    return s;
}

// Length of the blank-separated word at `s`.
size_t word_length(const char* s) {
    size_t n = 0;
    while (s[n] && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    return n;
}

// Where a line came from, for the warnings that name it.
struct LineSource {
    const char* path;
    int number;
};

// Parses one line (comment already cut, trimmed, not empty). 1 when a command was stored.
// Quiet: nothing is printed (a line only looked at to see whether it is a command).
bool parse_line(const char* line, const LineSource& from, ScriptCommand& c, bool quiet = false) {
    char word[64] = "", a1[128] = "", a2[128] = "";
    int fields = std::sscanf(line, "%63s %127s %127s", word, a1, a2);
    to_upper(word);
    c = ScriptCommand{};

    auto button = [&](uint32_t type) {
        to_upper(a1);
        c.type = type;
        for (const ButtonName& b : kButtons)
            if (std::strcmp(a1, b.name) == 0) c.second = b.mask;
        if (c.second == 0 && !quiet) std::fprintf(stderr, "[Script] Unknown button: %s\n", a1);
        return true;
    };
    auto addr_value = [&](uint32_t type, unsigned long mask) {
        c.type = type;
        c.first = static_cast<uint32_t>(parse_hex(a1) & mask);
        c.second = static_cast<uint8_t>(parse_hex(a2));
        return true;
    };

    // A file name must fit the command's field whole: a cut name would save, load or write
    // another file than the one asked for.
    auto name = [&](uint32_t type) {
        if (word_length(skip_words(line, 1)) >= sizeof c.text) {
            if (!quiet)
                std::fprintf(stderr,
                             "[Script] Line %d of %s: the name given to %s is longer than %zu characters: "
                             "the command is ignored\n",
                             from.number, from.path, word, sizeof c.text - 1);
            return false;
        }
        c.type = type;
        if (fields >= 2) copy_text(c.text, a1);
        return true;
    };

    bool ok = false;
    if (std::strcmp(word, "WAIT") == 0 && fields >= 2) {
        c.type = kScriptWait;
        c.first = static_cast<uint32_t>(parse_dec(a1));
        ok = true;
    } else if (std::strcmp(word, "HOLD") == 0 && fields >= 2) {
        ok = button(kScriptHold);
    } else if (std::strcmp(word, "RELEASE") == 0 && fields >= 2) {
        ok = button(kScriptRelease);
    } else if (std::strcmp(word, "TURBO") == 0 && fields >= 2) {
        to_upper(a1);
        c.type = std::strcmp(a1, "ON") == 0 ? kScriptTurboOn : kScriptTurboOff;
        ok = true;
    } else if (std::strcmp(word, "SCREENSHOT") == 0) {
        return name(kScriptScreenshot);
    } else if (std::strcmp(word, "LOG") == 0) {
        c.type = kScriptLog;
        const char* rest = line;
        while (*rest && !std::isspace(static_cast<unsigned char>(*rest))) ++rest;
        copy_text(c.text, *rest ? rest + 1 : rest);
        ok = true;
    } else if (std::strcmp(word, "EXIT") == 0) {
        c.type = kScriptExit;
        c.first = fields >= 2 ? static_cast<uint32_t>(parse_dec(a1)) : 0;
        ok = true;
    } else if (std::strcmp(word, "WAIT_RAM8") == 0 && fields >= 3) {
        ok = addr_value(kScriptWaitRam8, 0x7FF);
    } else if (std::strcmp(word, "ASSERT_RAM8") == 0 && fields >= 3) {
        ok = addr_value(kScriptAssertRam8, 0x7FF);
        // Whatever follows the value is the assertion's message.
        copy_text(c.text, skip_words(line, 3));
    } else if (std::strcmp(word, "WRITE_RAM8") == 0 && fields >= 3) {
        ok = addr_value(kScriptWriteRam8, 0x7FF);
    } else if (std::strcmp(word, "WRITE_SRAM8") == 0 && fields >= 3) {
        ok = addr_value(kScriptWriteSram8, 0x1FFF);
    } else if (std::strcmp(word, "DUMP_RAM") == 0 && fields >= 3) {
        ok = addr_value(kScriptDumpRam, 0x7FF);
    } else if (std::strcmp(word, "SAVE_STATE") == 0 && fields >= 2) {
        return name(kScriptSaveState);
    } else if (std::strcmp(word, "LOAD_STATE") == 0 && fields >= 2) {
        return name(kScriptLoadState);
    } else if (std::strcmp(word, "TRIGGER") == 0) {
        c.type = kScriptTrigger;
        c.first = fields >= 3 ? static_cast<uint32_t>(parse_dec(a1)) : 128;
        c.second = static_cast<uint8_t>(fields >= 3 ? parse_dec(a2) : 120);
        ok = true;
    } else if (std::strcmp(word, "TRIGGER_OFF") == 0) {
        c.type = kScriptTriggerOff;
        ok = true;
    }
    if (!ok && !quiet) std::fprintf(stderr, "[Script] Unknown command: %s\n", word);
    return ok;
}

void clear_run_state() {
    s_held = 0;
    s_index = 0;
    s_wait = 0;
    s_wait_ram_started = false;
    s_wait_ram_start = 0;
    s_exit = -1;
    s_shots_queued = 0;
    s_shots_taken = 0;
    s_shot_counter = 0;
    s_trigger_override = 0;
}

// The exit status the program ends with. Only the low byte reaches the shell, so a
// status above 255 becomes 255 (256 must not read as success). A negative status becomes
// what the shell would report for it (its low byte), and never 0, so a script that asks
// to fail does fail instead of being met again every frame.
int exit_status_of(uint32_t stored) {
    int n = static_cast<int32_t>(stored);
    if (n >= 0) return n > 255 ? 255 : n;
    int low = n & 0xFF;
    return low != 0 ? low : 255;
}

// The file name of a pending screenshot, as the script names it.
void shot_name(const PendingShot& shot, char (&out)[128]) {
    const ScriptCommand& c = s_cmds[shot.command];
    if (c.text[0])
        copy_text(out, c.text);
    else
        std::snprintf(out, sizeof out, "%snes_script_%03d.png", s_shot_prefix, shot.number);
}

// One line of a script file, read by its real length: the first 255 characters are kept,
// the rest is only looked at. False at the end of the file.
struct ScriptLine {
    char text[256];
    bool nul;      // a NUL byte anywhere in the line
    bool dropped;  // characters other than blanks beyond the first 255
};

bool read_line(std::FILE* f, ScriptLine& l) {
    size_t len = 0;
    l.nul = false;
    l.dropped = false;
    bool any = false;
    for (int ch; (ch = std::getc(f)) != EOF;) {
        any = true;
        if (ch == '\n') break;
        if (ch == '\0') l.nul = true;
        if (len < sizeof l.text - 1)
            l.text[len++] = static_cast<char>(ch);
        else if (!std::isspace(ch))
            l.dropped = true;
    }
    l.text[len] = '\0';
    return any;
}

void dump_ram(const uint8_t* ram, uint32_t addr, uint8_t len_byte) {
    uint32_t len = len_byte ? len_byte : 256;
    std::printf("[Script] DUMP_RAM $%03X-%03X:", addr, addr + len - 1);
    uint32_t avail = 0x800 - addr;
    uint32_t n = len < avail ? len : avail;
    for (uint32_t i = 0; i < n; ++i) {
        if (i % 16 == 0) std::printf("\n  $%03X:", addr + i);
        std::printf(" %02X", ram[addr + i]);
    }
    std::printf("\n");
}

}  // namespace

void script_reset() {
    s_active = false;
    s_count = 0;
    clear_run_state();
}

int script_load(const char* path) {
    std::FILE* f = safe_file_read(path, "[Script]");
    if (!f) {
        std::fprintf(stderr, "[Script] Cannot open: %s\n", path);
        script_reset();
        return 0;
    }
    s_count = 0;
    bool too_many = false;
    ScriptLine l;
    for (int number = 1; read_line(f, l); ++number) {
        // A NUL byte would end the line's text early: the line is not taken at all.
        if (l.nul) {
            std::fprintf(stderr, "[Script] Line %d of %s contains a NUL byte: the line is ignored\n", number, path);
            continue;
        }
        if (l.dropped)
            std::fprintf(stderr, "[Script] Line %d of %s is longer than 255 characters: the rest of it is ignored\n",
                         number, path);
        char* line = l.text;
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        size_t len = std::strlen(line);
        while (len > 0 && std::isspace(static_cast<unsigned char>(line[len - 1]))) line[--len] = '\0';
        const char* p = line;
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) continue;
        if (s_count < kScriptMaxCommands) {
            if (parse_line(p, {path, number}, s_cmds[s_count])) ++s_count;
            continue;
        }
        // One command more than the table holds: the script would end before its last
        // commands, so it is not run at all.
        ScriptCommand extra;
        if (parse_line(p, {path, number}, extra, true)) {
            too_many = true;
            break;
        }
    }
    std::fclose(f);
    if (too_many) {
        std::fprintf(stderr, "[Script] %s has more than %d commands: not loaded\n", path, kScriptMaxCommands);
        script_reset();
        return 0;
    }
    std::printf("[Script] Loaded %d commands from %s\n", s_count, path);
    clear_run_state();
    s_active = true;
    return 1;
}

void script_tick(uint64_t frame, uint8_t* ram) {
    if (!s_active || s_exit != -1) return;
    if (!ram) ram = g_ram;
    while (s_index < s_count) {
        const ScriptCommand& c = s_cmds[s_index];
        switch (c.type) {
        case kScriptWait: {
            // WAIT n lets the next command run n - 1 frames after the frame that reached it.
            if (s_wait == 0) {
                int32_t n = static_cast<int32_t>(c.first);
                if (n <= 1) break;  // 1, 0 and negative counts do not wait
                s_wait = n;
            }
            if (--s_wait > 0) return;
            s_wait = 0;
            break;
        }
        case kScriptHold:
            s_held |= c.second;
            std::printf("[Script] HOLD %02X (held=%02X)\n", c.second, s_held);
            break;
        case kScriptRelease:
            s_held &= static_cast<uint8_t>(~c.second);
            std::printf("[Script] RELEASE %02X (held=%02X)\n", c.second, s_held);
            break;
        case kScriptTurboOn:
            g_turbo = 1;
            std::printf("[Script] TURBO ON\n");
            break;
        case kScriptTurboOff:
            g_turbo = 0;
            std::printf("[Script] TURBO OFF\n");
            break;
        case kScriptScreenshot: {
            PendingShot& shot = s_shots[s_shots_queued++];
            shot = {s_index, c.text[0] ? 0 : s_shot_counter++};
            char name[128];
            shot_name(shot, name);
            std::printf("[Script] SCREENSHOT -> %s\n", name);
            break;
        }
        case kScriptLog:
            std::printf("[Script] %s\n", c.text);
            break;
        case kScriptExit:
            s_exit = exit_status_of(c.first);
            std::printf("[Script] EXIT %d at frame %llu\n", s_exit,
                        static_cast<unsigned long long>(frame));
            ++s_index;
            return;
        case kScriptWaitRam8: {
            if (!s_wait_ram_started || frame < s_wait_ram_start) {
                s_wait_ram_started = true;
                s_wait_ram_start = frame;
            }
            if (ram[c.first] == c.second) {
                std::printf("[Script] WAIT_RAM8 $%03X==%02X satisfied at frame %llu\n", c.first,
                            c.second, static_cast<unsigned long long>(frame));
                s_wait_ram_started = false;
                break;
            }
            if (frame - s_wait_ram_start <= kScriptWaitRamTimeout) return;
            std::fprintf(stderr, "[Script] WAIT_RAM8 $%03X==%02X TIMEOUT (got %02X)\n", c.first,
                         c.second, ram[c.first]);
            s_wait_ram_started = false;
            ++s_index;
            return;
        }
        case kScriptAssertRam8:
            if (ram[c.first] == c.second)
                std::printf("[Script] ASSERT OK: $%03X==%02X %s\n", c.first, c.second, c.text);
            else
                std::fprintf(stderr, "[Script] ASSERT FAIL: $%03X expected %02X got %02X %s\n",
                             c.first, c.second, ram[c.first], c.text);
            break;
        case kScriptWriteRam8:
            ram[c.first] = c.second;
            std::printf("[Script] WRITE_RAM8 $%03X=%02X\n", c.first, c.second);
            break;
        case kScriptWriteSram8:
            g_sram[c.first] = c.second;
            runtime_mark_sram_written(static_cast<size_t>(c.first));
            std::printf("[Script] WRITE_SRAM8 $%04X=%02X\n", 0x6000 + c.first, c.second);
            break;
        case kScriptDumpRam:
            dump_ram(ram, c.first, c.second);
            break;
        case kScriptSaveState:
            std::printf("[Script] SAVE_STATE %s at frame %llu\n", c.text,
                        static_cast<unsigned long long>(frame));
            savestate_request_save(c.text);
            break;
        case kScriptLoadState:
            std::printf("[Script] LOAD_STATE %s at frame %llu\n", c.text,
                        static_cast<unsigned long long>(frame));
            savestate_load(c.text);
            break;
        case kScriptTrigger:
            g_zapper_trigger = 1;
            g_zapper_x = static_cast<int32_t>(c.first);
            g_zapper_y = c.second;
            s_trigger_override = 1;
            std::printf("[Script] TRIGGER at (%d,%d)\n", g_zapper_x, g_zapper_y);
            break;
        case kScriptTriggerOff:
            g_zapper_trigger = 0;
            s_trigger_override = 0;
            std::printf("[Script] TRIGGER_OFF\n");
            break;
        default:
            break;
        }
        ++s_index;
    }
    std::printf("[Script] Script complete at frame %llu\n", static_cast<unsigned long long>(frame));
    s_exit = 0;
}

int script_get_buttons() { return s_active ? s_held : -1; }

int script_check_exit() { return s_exit; }

int script_wants_screenshot(char* buf, size_t size) {
    if (s_shots_taken == s_shots_queued || !buf || size == 0) return 0;
    char name[128];
    shot_name(s_shots[s_shots_taken++], name);
    if (s_shots_taken == s_shots_queued) s_shots_taken = s_shots_queued = 0;
    bool absolute = name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':');
    if (absolute)
        std::snprintf(buf, size, "%s", name);
    else
        std::snprintf(buf, size, "C:/temp/%s", name);
    return 1;
}

int script_has_trigger_override() { return s_trigger_override; }

void script_set_screenshot_prefix(const char* prefix) {
    std::snprintf(s_shot_prefix, sizeof s_shot_prefix, "%s", prefix ? prefix : "");
}

int script_command_count() { return s_count; }

const ScriptCommand* script_command_at(int index) {
    return index >= 0 && index < s_count ? &s_cmds[index] : nullptr;
}
