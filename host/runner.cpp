// Runner entry: reads the options, loads the iNES file, starts the machine in a fixed
// order and enters the game (headless in smoke mode, otherwise under SDL).
#include "host/runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/frame_callback.h"
#include "host/game_hooks.h"
#include "host/keybinds.h"
#include "nes/mapper.h"
#include "runtime/cpu.h"
#include "runtime/written.h"
#include "tools/record.h"
#include "tools/script.h"
#include "util/safe_file.h"

const char* script_path = nullptr;
const char* record_path = nullptr;
const char* loadstate_path = nullptr;
const char* smoke_output_path = nullptr;
int smoke_frames = 0;
int s_smoke_interval = 100;
uint8_t debug_mode = 0;

// Allocated by runner_load_rom, which frees the earlier buffer when another ROM is loaded.
uint8_t* prg_rom = nullptr;
int prg_bank_count = 0;
uint8_t* chr_rom = nullptr;
const char* g_rom_path_for_extras = nullptr;

SDL_Window* main_window = nullptr;
SDL_Renderer* main_renderer = nullptr;
SDL_Texture* main_texture = nullptr;
SDL_AudioDeviceID audio_device = 0;
SDL_Window* oam_window = nullptr;
SDL_Renderer* oam_renderer = nullptr;
SDL_Texture* oam_texture = nullptr;
SDL_Window* watch_window = nullptr;
SDL_Renderer* watch_renderer = nullptr;

const char* g_pending_loadstate = nullptr;

namespace {

constexpr size_t kPrgBank = 16384;
constexpr size_t kChrBank = 8192;

// Mappers the hardware model implements: NROM, MMC1, MMC3, GxROM.
bool mapper_supported(int n) { return n == 0 || n == 1 || n == 4 || n == 66; }

// A failure in here does not stop the start; a handle that could not be made stays null. The watch
// window is tried even when the OAM window failed.
void open_debug_windows() {
    oam_window = SDL_CreateWindow("OAM Debug", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 512,
                                  512, SDL_WINDOW_SHOWN);
    if (!oam_window) {
        std::fprintf(stderr, "[Debug] SDL_CreateWindow: %s\n", SDL_GetError());
    } else {
        oam_renderer = SDL_CreateRenderer(oam_window, -1, SDL_RENDERER_ACCELERATED);
        if (!oam_renderer) {
            std::fprintf(stderr, "[Debug] SDL_CreateRenderer: %s\n", SDL_GetError());
        } else {
            oam_texture = SDL_CreateTexture(oam_renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, 256, 256);
            if (!oam_texture)
                std::fprintf(stderr, "[Debug] SDL_CreateTexture: %s\n", SDL_GetError());
            else
                std::printf("[Debug] OAM window created (256x256 content, 512x512 display)\n");
        }
    }
    watch_window = SDL_CreateWindow("RAM Watch", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    560, 152, SDL_WINDOW_SHOWN);
    if (watch_window) watch_renderer = SDL_CreateRenderer(watch_window, -1, 0);
    if (watch_window && watch_renderer) std::printf("[Debug] Watch window created (%d entries)\n", 0);
}

// Reads exactly n bytes; a short file leaves the rest of the buffer zero.
size_t read_all(FILE* f, uint8_t* dst, size_t n) { return std::fread(dst, 1, n, f); }

// A numeric option's value: decimal digits only, 1 to 2147483647. Anything else (no value,
// 0, a sign, letters) is reported and refused, so that a mistyped smoke run cannot turn
// into a windowed one that never ends on a machine without a display.
bool positive(const char* option, const char* text, const char* what, int* out) {
    if (!text) {
        std::fprintf(stderr, "[Runner] %s needs a value: the number of %s\n", option, what);
        return false;
    }
    long long v = 0;
    const char* p = text;
    // Stopping once v passes the limit keeps it far from overflowing: 99999999999 stops at
    // 9999999999 with a digit left over, and the test below refuses it.
    for (; *p >= '0' && *p <= '9' && v <= 2147483647LL; ++p) v = v * 10 + (*p - '0');
    if (p == text || *p != '\0' || v < 1 || v > 2147483647LL) {
        std::fprintf(stderr, "[Runner] %s needs a positive number of %s (1 to 2147483647), got '%s'\n", option,
                     what, text);
        return false;
    }
    *out = static_cast<int>(v);
    return true;
}

// An option that takes a value but came last.
bool wants_value(const char* a) {
    // Matters only for a last argument, as runner_parse_options takes these options itself
    // whenever something follows them.
    static const char* const kValued[] = {"--script", "--record", "--loadstate", "--smoke-output"};
    for (const char* o : kValued)
        if (std::strcmp(a, o) == 0) return true;
    return false;
}

}  // namespace

// Restores the options alone, not the ROM or the SDL handles. The paths point into the argument
// vector, so nothing is freed.
void runner_reset_options() {
    script_path = record_path = loadstate_path = smoke_output_path = nullptr;
    smoke_frames = 0;
    s_smoke_interval = 100;
    debug_mode = 0;
    g_pending_loadstate = nullptr;
}

// Returns -1 when a smoke number was refused, otherwise the count of ignored arguments. Parsing
// goes on after an error, so one run reports all of them.
int runner_parse_options(int argc, char** argv) {
    int ignored = 0;
    bool failed = false;
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        bool has_next = i + 1 < argc;
        if (has_next && std::strcmp(a, "--script") == 0) {
            script_path = argv[++i];
        } else if (has_next && std::strcmp(a, "--record") == 0) {
            record_path = argv[++i];
        } else if (has_next && std::strcmp(a, "--loadstate") == 0) {
            loadstate_path = argv[++i];
        } else if (std::strcmp(a, "--debug") == 0) {
            debug_mode = 1;
        } else if (std::strcmp(a, "--smoke") == 0) {
            // The next argument is consumed whatever it holds, so a bad number is not reported a
            // second time as an unknown option.
            if (!positive(a, has_next ? argv[++i] : nullptr, "frames", &smoke_frames)) failed = true;
        } else if (std::strcmp(a, "--smoke-interval") == 0) {
            if (!positive(a, has_next ? argv[++i] : nullptr, "frames between hashes", &s_smoke_interval))
                failed = true;
        } else if (has_next && std::strcmp(a, "--smoke-output") == 0) {
            smoke_output_path = argv[++i];
        } else {
            // A following argument that starts with - is taken as the next option and not offered.
            // The value is skipped only if the game takes the option; after an unknown --foo, a
            // following bar is looked at by itself and reported too.
            const char* value = has_next && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
            if (game_handle_arg(a, value)) {
                if (value) ++i;
            } else {
                ++ignored;
                if (wants_value(a))
                    std::fprintf(stderr, "[Runner] %s needs a value; ignored\n", a);
                else
                    std::fprintf(stderr, "[Runner] Unknown option ignored: %s\n", a);
            }
        }
    }
    return failed ? -1 : ignored;
}

// The header and size checks come before the old buffers are freed, so a file they refuse leaves
// the loaded ROM in place.
int runner_load_rom(const char* path) {
    FILE* f = safe_file_read(path, "[Runner]");
    if (!f) {
        std::fprintf(stderr, "Cannot open %s\n", path);
        return 0;
    }
    uint8_t h[16];
    if (std::fread(h, 1, 16, f) != 16 || std::memcmp(h, "NES\x1A", 4) != 0) {
        std::fprintf(stderr, "Not an iNES ROM\n");
        std::fclose(f);
        return 0;
    }
    const int prg_banks = h[4];
    const int chr_banks = h[5];
    // Byte 6 holds the low half of the mapper number in its upper four bits, byte 7 the high half:
    // $20 and $40 give 2 | 64 = 66.
    const int mapper = (h[6] >> 4) | (h[7] & 0xF0);
    std::printf("[Runner] ROM: %d PRG banks x 16KB, %d CHR banks x 8KB, Mapper %d\n", prg_banks,
                chr_banks, mapper);
    // The vector read further down needs at least six bytes of PRG ROM.
    if (prg_banks == 0) {
        std::fprintf(stderr, "iNES ROM without PRG banks\n");
        std::fclose(f);
        return 0;
    }
    if (!mapper_supported(mapper)) {
        std::fprintf(stderr, "Unsupported mapper %d\n", mapper);
        std::fclose(f);
        return 0;
    }
    // Bit 2 of byte 6 announces a 512-byte trainer, which is skipped. With it, two PRG banks and
    // one CHR bank, wanted is 528 + 32768 + 8192 = 41488 bytes.
    const long header_end = (h[6] & 0x04) ? 16 + 512 : 16;
    const size_t prg_size = prg_banks * kPrgBank;
    const size_t chr_size = chr_banks * kChrBank;
    std::fseek(f, 0, SEEK_END);
    const long file_size = std::ftell(f);
    const long wanted = header_end + static_cast<long>(prg_size + chr_size);
    if (file_size < wanted) {
        std::fprintf(stderr, "Truncated iNES ROM: %ld bytes, the header announces %ld\n", file_size,
                     wanted);
        std::fclose(f);
        return 0;
    }
    std::fseek(f, header_end, SEEK_SET);

    std::free(prg_rom);
    prg_rom = static_cast<uint8_t*>(std::calloc(prg_size, 1));
    if (!prg_rom) {
        std::fprintf(stderr, "Cannot allocate %zu bytes of PRG ROM\n", prg_size);
        std::fclose(f);
        return 0;
    }
    prg_bank_count = prg_banks;
    read_all(f, prg_rom, prg_size);

    std::free(chr_rom);
    chr_rom = nullptr;
    if (chr_banks != 0) {
        chr_rom = static_cast<uint8_t*>(std::calloc(chr_size, 1));
        if (chr_rom) {
            size_t got = read_all(f, chr_rom, chr_size);
            std::printf("[Runner] CHR ROM: loaded %zu bytes (%d banks)\n", got, chr_banks);
            // The start of CHR ROM also fills g_chr_ram. A plain memcpy reports nothing to the
            // runtime, so the same range is marked as written by hand.
            std::memcpy(g_chr_ram, chr_rom, sizeof g_chr_ram);
            runtime_mark_chr_written(0, sizeof g_chr_ram);
        } else {
            std::fprintf(stderr, "[Runner] Cannot allocate %zu bytes of CHR ROM; continuing without it\n",
                         chr_size);
        }
        // Set from the header even when the allocation failed; chr_rom is then null and
        // mapper_init_chr is not called.
        g_chr_is_rom = 1;
    }
    std::fclose(f);

    // The last six bytes of PRG ROM are read as three vectors, low byte first: $12 $C0 gives
    // $C012. They are only printed here; the game is entered through game_run_main.
    const uint8_t* v = prg_rom + prg_size - 6;
    std::printf("[Runner] Vectors: NMI=$%04X RESET=$%04X IRQ=$%04X\n", v[0] | v[1] << 8,
                v[2] | v[3] << 8, v[4] | v[5] << 8);
    // Bit 0 of byte 6 is the iNES mirroring flag, 1 for vertical.
    mapper_init(prg_rom, prg_banks, mapper, h[6] & 1);
    if (chr_banks != 0 && chr_rom) mapper_init_chr(chr_rom, chr_banks);
    return 1;
}

int runner_open_sdl() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) < 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 0;
    }
    controller_init();

    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = 44100;
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 512;
    // Without a callback SDL plays what is queued on the device. The final 0 in the open call
    // allows no format changes, so SDL converts and mono 16-bit samples at 44100 Hz stay right
    // whatever the hardware uses.
    want.callback = nullptr;
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_device != 0) {
        // SDL opens a device paused, so playback has to be started.
        SDL_PauseAudioDevice(audio_device, 0);
        std::printf("[APU] Audio device opened: %d Hz, %d ch\n", have.freq, have.channels);
    } else {
        std::fprintf(stderr, "[APU] SDL_OpenAudioDevice: %s (continuing without audio)\n",
                     SDL_GetError());
    }

    char title[64];
    std::snprintf(title, sizeof title, "Kestrin - %s", game_get_name());
    main_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   g_render_width * 3, 720, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!main_window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 0;
    }
    // SDL reads this hint when a texture is created, so it must be set before main_texture is
    // made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    main_renderer = SDL_CreateRenderer(main_window, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!main_renderer) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 0;
    }
    // Drawing uses a 240-line logical picture scaled by whole factors, so resizing the window
    // leaves borders rather than uneven pixels.
    SDL_RenderSetLogicalSize(main_renderer, g_render_width, 240);
    SDL_RenderSetIntegerScale(main_renderer, SDL_TRUE);
    main_texture = SDL_CreateTexture(main_renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, g_render_width, 240);
    if (!main_texture) {
        std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
        return 0;
    }
    SDL_RenderSetLogicalSize(main_renderer, g_render_width, 240);
    std::memset(s_framebuf, 0, sizeof s_framebuf);
    // The system cursor is hidden only where the crosshair takes its place.
    if (g_zapper_enabled && keybinds_zapper_mouse() && keybinds_zapper_crosshair())
        SDL_ShowCursor(SDL_DISABLE);
    if (debug_mode) open_debug_windows();
    return 1;
}

void runner_defer_loadstate(const char* path) {
    // The pointer is kept, not the text, so path must stay valid until the frame callback takes
    // it. Null clears a waiting state.
    g_pending_loadstate = path;
    if (path) std::printf("[Runner] State %s will be loaded at the first frame\n", path);
}

void kestrin_runner_run(int argc, char** argv) {
    // Options come first, so a bad number ends the program before the ROM is opened.
    if (runner_parse_options(argc, argv) < 0) std::exit(1);
    if (debug_mode) std::printf("[Debug] OAM debug window enabled\n");
    if (argc < 2 || !runner_load_rom(argv[1])) std::exit(1);

    // game_on_init hands this path to the verify mode, so it must be set before that call.
    g_rom_path_for_extras = argv[1];
    runtime_init();
    // Must precede the zapper check below and runner_open_sdl, which both read the bindings.
    keybinds_init(argv[0]);
    game_on_init();

    if (g_zapper_enabled) {
        runtime_set_zapper_render_callback(zapper_on_demand_render);
        if (keybinds_zapper_mouse()) std::printf("[Zapper] Mouse mode enabled — left click to shoot\n");
    }

    // The game's reset clears the RAM, so a state loaded now would be lost: it is applied
    // by the frame callback at the first frame, as the quick load does.
    runner_defer_loadstate(loadstate_path);
    if (record_path) {
        record_open(record_path);
        // Closing at exit covers the smoke run too, which leaves through std::exit.
        std::atexit(record_close);
    }
    if (script_path) script_load(script_path);

    // This branch ends the process without reaching runner_open_sdl, so a smoke run needs neither
    // a display nor an audio device.
    if (smoke_frames != 0) {
        std::printf("[Smoke] Headless mode: running %d frames, hashing every %d\n", smoke_frames,
                    s_smoke_interval);
        std::memset(s_framebuf, 0, sizeof s_framebuf);
        game_run_main();
        // The game's reset came back (it is not translated yet): report what ran.
        smoke_write_results();
        std::exit(0);
    }

    if (!runner_open_sdl()) std::exit(1);
    std::printf("[Runner] Starting main game loop...\n");
    game_run_main();

    // The texture belongs to the renderer and the renderer to the window, so they go in the
    // reverse order of their creation.
    SDL_DestroyTexture(main_texture);
    SDL_DestroyRenderer(main_renderer);
    SDL_DestroyWindow(main_window);
    main_texture = nullptr;
    main_renderer = nullptr;
    main_window = nullptr;
    SDL_Quit();
    std::free(prg_rom);
    prg_rom = nullptr;
}
