// Bindings file "keybinds.ini": read once at start, written with the defaults when missing.
#include "host/keybinds.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/safe_file.h"

namespace {

// The lists follow the order a, b, select, start, up, down, left, right. A pad entry is a bit
// mask, so 0x0003 sets bits 0 and 1 and binds both SDL buttons a and b to NES A. The 16000 is the
// deadzone and the 1 turns the stick on.
constexpr KeyBinds kDefaults = {
    {29, 27, 43, 40, 82, 81, 80, 79},   // Z, X, Tab, Return, Up, Down, Left, Right
    {14, 15, 229, 49, 26, 22, 4, 7},    // K, L, Right Shift, \, W, S, A, D
    0,
    0,
    {{0x0003, 0x000C, 0x0010, 0x0040, 0x0800, 0x1000, 0x2000, 0x4000}, 16000, 1},
    {{0x0003, 0x000C, 0x0010, 0x0040, 0x0800, 0x1000, 0x2000, 0x4000}, 16000, 1},
};

// The live bindings. They start as the defaults, and loading overwrites just the entries the file
// names, so a file with a few lines is enough.
KeyBinds s_binds = kDefaults;
char s_ini_path[512];

struct ButtonName {
    const char* name;
    int index;
};
// The index is the position in the key and pad arrays, and keybinds_read_player turns that
// position into a controller bit, so these numbers must stay in step with both.
constexpr ButtonName s_buttons[8] = {{"a", 0},  {"b", 1},    {"select", 2}, {"start", 3},
                                     {"up", 4}, {"down", 5}, {"left", 6},   {"right", 7}};

constexpr int kPadButtons = 21;  // SDL game-controller buttons a .. touchpad

// kNone stands for the lines before the first header and for those under an unknown header; load
// skips them.
enum Section { kNone, kPlayer1, kPlayer2, kZapper, kPad1, kPad2 };

int button_index(const char* key) {
    for (const ButtonName& b : s_buttons)
        if (std::strcmp(b.name, key) == 0) return b.index;
    return -1;
}

void lower(char* s) {
    for (; *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// Lower-cased copy of at most `most` characters.
void lower_copy(char* dst, const char* src, size_t most) {
    size_t n = std::strlen(src);
    if (n > most) n = most;
    std::memcpy(dst, src, n);
    dst[n] = 0;
    lower(dst);
}

int truth(const char* value) {
    return std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0 ||
                   std::strcmp(value, "yes") == 0
               ? 1
               : 0;
}

int32_t key_scancode(const char* value) {
    SDL_Scancode sc = SDL_GetScancodeFromName(value);
    // SDL's own names are tried first; the aliases add spellings such as lshift. The result -1
    // makes apply_line keep the old binding.
    if (sc != SDL_SCANCODE_UNKNOWN) return sc;
    struct Alias {
        const char* name;
        int32_t code;
    };
    static constexpr Alias aliases[] = {{"enter", 40},  {"return", 40},   {"tab", 43},
                                        {"space", 44},  {"lshift", 225},  {"rshift", 229},
                                        {"backslash", 49}, {"escape", 41}};
    for (const Alias& a : aliases)
        if (std::strcmp(a.name, value) == 0) return a.code;
    return -1;
}

int32_t deadzone_value(const char* value) {
    // Text without a leading number gives 0, and strtol caps an overflowing one, so the clamp
    // catches that too: 40000 becomes 32767.
    long v = std::strtol(value, nullptr, 10);
    if (v < 0) return 0;
    if (v > 32767) return 32767;
    return static_cast<int32_t>(v);
}

uint32_t pad_mask(const char* value) {
    char list[160];
    lower_copy(list, value, 159);
    uint32_t mask = 0;
    char* save = nullptr;
    // Commas, spaces and tabs all separate names. The list "a, b" gives buttons 0 and 1, hence the
    // mask 0x0003. Unknown names add no bit, which is how "none" yields 0 and unbinds.
    for (char* piece = strtok_r(list, ", \t", &save); piece; piece = strtok_r(nullptr, ", \t", &save)) {
        int b = SDL_GameControllerGetButtonFromString(piece);  // -1 for an unknown name
        if (b >= 0 && b < 32) mask |= 1u << b;
    }
    return mask;
}

void apply_line(Section section, const char* key, const char* value) {
    switch (section) {
        case kPlayer1:
        case kPlayer2: {
            int i = button_index(key);
            if (i < 0) return;
            int32_t code = key_scancode(value);
            // An unknown key name leaves the earlier binding in force, unlike a pad line, whose
            // mask is stored even when it is 0.
            if (code < 0) return;
            (section == kPlayer1 ? s_binds.p1_keys : s_binds.p2_keys)[i] = code;
            return;
        }
        case kZapper: {
            char v[256];
            lower_copy(v, value, sizeof v - 1);
            if (std::strcmp(key, "mouse") == 0) s_binds.zapper_mouse = truth(v);
            else if (std::strcmp(key, "crosshair") == 0) s_binds.zapper_crosshair = truth(v);
            return;
        }
        case kPad1:
        case kPad2: {
            PadBinds& pad = section == kPad1 ? s_binds.pad1 : s_binds.pad2;
            if (std::strcmp(key, "deadzone") == 0) {
                pad.deadzone = deadzone_value(value);
            } else if (std::strcmp(key, "analog") == 0) {
                char v[16];
                lower_copy(v, value, 15);
                pad.analog = truth(v);
            } else {
                int i = button_index(key);
                if (i >= 0) pad.buttons[i] = pad_mask(value);
            }
            return;
        }
        case kNone:
            return;
    }
}

Section section_of(const char* name) {
    if (std::strcmp(name, "player1") == 0) return kPlayer1;
    if (std::strcmp(name, "player2") == 0) return kPlayer2;
    if (std::strcmp(name, "zapper") == 0) return kZapper;
    if (std::strcmp(name, "gamepad1") == 0) return kPad1;
    if (std::strcmp(name, "gamepad2") == 0) return kPad2;
    return kNone;
}

void load(FILE* f) {
    char line[256];
    Section section = kNone;
    while (std::fgets(line, sizeof line, f)) {
        trim(line);
        if (line[0] == 0 || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            char* end = std::strchr(line, ']');
            if (end) *end = 0;
            // Without a closing bracket the rest of the line is taken as the name. An unknown
            // section switches to kNone, so its lines cannot change the section before it.
            section = section_of(line + 1);
            continue;
        }
        // The first = splits the line, and the halves are trimmed separately. Just the key is
        // lower-cased here; the value keeps its case for apply_line.
        char* eq = std::strchr(line, '=');
        if (!eq || section == kNone) continue;
        *eq = 0;
        char* key = line;
        char* value = eq + 1;
        trim(key);
        trim(value);
        lower(key);
        apply_line(section, key, value);
    }
}

void generate(const char* path) {
    // The file has a fixed name: a link left at it (even one pointing nowhere) is not
    // followed to create or fill what it names.
    const PathParts at = safe_file_split(path);
    FILE* f = safe_file_open(at.dir.c_str(), at.leaf.c_str(), SafeOpen::kTruncate, "[Keybinds]");
    if (!f) return;
    std::fputs("# NES Controller Keybinds\n"
               "# Edit key names to customize. Use SDL key names.\n"
               "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
               "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n\n",
               f);
    // The values come from s_binds, which keybinds_init has not changed at this point, so a first
    // start writes the defaults in the form load reads back.
    write_player(f, "player1", s_binds.p1_keys);
    write_player(f, "player2", s_binds.p2_keys);
    std::fputs("[zapper]\n"
               "# Set mouse = true to use the mouse as a Zapper light gun.\n"
               "# Left click = trigger, mouse position = aim point.\n"
               "mouse = false\n"
               "# Set crosshair = true to show a crosshair at the aim point.\n"
               "crosshair = false\n\n",
               f);
    std::fputs("# Gamepad bindings (SDL game-controller button names).\n"
               "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
               "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
               "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
               "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
               "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n\n",
               f);
    write_pad(f, "gamepad1", &s_binds.pad1);
    write_pad(f, "gamepad2", &s_binds.pad2);
    std::fclose(f);
    std::printf("[Keybinds] Generated %s\n", path);
}

}  // namespace

void trim(char* text) {
    // The end is cut first, which also removes the newline fgets leaves. Text of blanks alone is
    // then empty, and the second loop stops at its terminator.
    size_t n = std::strlen(text);
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
    text[n] = 0;
    size_t start = 0;
    while (std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    // The + 1 moves the terminator along. The two ranges overlap, so memcpy would not do.
    if (start > 0) std::memmove(text, text + start, n - start + 1);
}

void write_player(FILE* f, const char* section, const int32_t* keys) {
    std::fprintf(f, "[%s]\n", section);
    for (const ButtonName& b : s_buttons) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(keys[b.index]));
        // SDL gives an empty name for a code it has no name for. key_scancode refuses "Unknown",
        // so such a line changes nothing when it is read back.
        std::fprintf(f, "%s = %s\n", b.name, name && name[0] ? name : "Unknown");
    }
    std::fputs("\n", f);
}

void write_pad(FILE* f, const char* section, const PadBinds* pad) {
    std::fprintf(f, "[%s]\n", section);
    for (const ButtonName& b : s_buttons) {
        char names[160] = "";
        size_t len = 0;
        for (int n = 0; n < kPadButtons; ++n) {
            if (!(pad->buttons[b.index] >> n & 1)) continue;
            const char* s = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(n));
            if (!s) continue;
            int w = std::snprintf(names + len, sizeof names - len, "%s%s", len ? "," : "", s);
            // snprintf returns the length it wanted, so a result as large as the room left means
            // the text was cut. Stopping here keeps len within the array.
            if (w < 0 || static_cast<size_t>(w) >= sizeof names - len) {
                len = sizeof names - 1;
                break;
            }
            len += static_cast<size_t>(w);
        }
        std::fprintf(f, "%s = %s\n", b.name, len ? names : "none");
    }
    std::fprintf(f, "deadzone = %d\n", pad->deadzone);
    std::fprintf(f, "analog = %s\n\n", pad->analog ? "true" : "false");
}

void keybinds_reset() { s_binds = kDefaults; }

void keybinds_init(const char* program_path) {
    s_ini_path[0] = 0;
    const char* sep = nullptr;
    if (program_path)
        for (const char* p = program_path; *p; ++p)
            if (*p == '/' || *p == '\\') sep = p;
    if (sep) {
        // The separator stays in the copied part: for C:\games\nes.exe dir is 9 and the result is
        // C:\games\keybinds.ini.
        size_t dir = static_cast<size_t>(sep - program_path) + 1;
        // The 12 characters of the name and the terminator must fit as well. If they do not, the
        // path stays empty and the bindings stay as they are.
        if (dir + std::strlen("keybinds.ini") + 1 > sizeof s_ini_path) return;
        std::memcpy(s_ini_path, program_path, dir);
        std::strcpy(s_ini_path + dir, "keybinds.ini");
    } else {
        std::strcpy(s_ini_path, "keybinds.ini");
    }
    FILE* f = safe_file_read(s_ini_path, "[Keybinds]");
    if (!f) {
        // Only a missing file is generated. One that exists but cannot be opened is left alone, so
        // a user's edits are not overwritten.
        if (errno == ENOENT) generate(s_ini_path);
        return;
    }
    load(f);
    std::fclose(f);
    std::printf("[Keybinds] Loaded %s\n", s_ini_path);
}

uint8_t keybinds_read_player(const uint8_t* keys, int player) {
    const int32_t* list = player == 1 ? s_binds.p1_keys : s_binds.p2_keys;
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        int32_t sc = list[i];
        // keys is indexed by scancode and must cover SDL_NUM_SCANCODES entries. Index 3, start,
        // gives 0x80 >> 3 = 0x10, which is bit 4. Code 0 is SDL's unknown key and is passed over.
        if (sc > 0 && sc < SDL_NUM_SCANCODES && keys[sc]) out |= static_cast<uint8_t>(0x80 >> i);
    }
    return out;
}

// A player number other than 1 gets the second pad. The pointer leads into s_binds, so a later
// reset shows through it.
const PadBinds* keybinds_get_pad(int player) { return player == 1 ? &s_binds.pad1 : &s_binds.pad2; }
int keybinds_zapper_mouse() { return s_binds.zapper_mouse; }
int keybinds_zapper_crosshair() { return s_binds.zapper_crosshair; }
const KeyBinds* keybinds_get() { return &s_binds; }
const char* keybinds_path() { return s_ini_path; }
