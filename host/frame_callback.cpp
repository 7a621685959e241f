// The per-frame host callback. There is no host main loop: the cycle clock calls
// nes_vblank_callback between two translated instructions whenever a vblank falls due
// with the NMI enabled, and everything the host does per frame happens here.
#include "host/frame_callback.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/game_hooks.h"
#include "host/keybinds.h"
#include "host/screenshot.h"
#include "nes/apu.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/game_bytes.h"
#include "runtime/policy.h"
#include "tools/debug_server.h"
#include "tools/record.h"
#include "tools/savestate.h"
#include "tools/script.h"
#include "util/crc32.h"
#include "util/png_writer.h"
#include "util/safe_file.h"

uint32_t s_framebuf[512 * 240];
uint64_t callback_count = 0;
uint32_t last_frame_ticks = 0;
uint32_t s_smoke_hashes[10000];
uint32_t s_smoke_hash_frames[10000];
int smoke_hash_count = 0;
uint64_t smoke_frames_run = 0;
uint32_t s_dbg_buf[256 * 256];

namespace {

constexpr int kSamplesPerFrame = 735;
constexpr uint32_t kAudioQueueLimit = 8820;  // six frames of samples
constexpr const char* kQuickSave = "C:/temp/quicksave.sav";
constexpr const char* kFixedDir = "C:/temp/";  // where relative script screenshot names go

int16_t s_audio_block[kSamplesPerFrame];
uint8_t s_shot_rgb[512 * 240 * 3];
ChangeLogEntry change_log[64];
int change_log_count = 0;

void toggle_fullscreen() {
    if (!main_window) return;
    if (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN)
        SDL_SetWindowFullscreen(main_window, 0);
    else
        SDL_SetWindowFullscreen(main_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void handle_key(const SDL_KeyboardEvent& key) {
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            std::exit(0);
        case SDLK_F5:
            g_turbo = static_cast<uint8_t>(1 - g_turbo);
            break;
        case SDLK_F6:
            savestate_request_save(kQuickSave);
            break;
        case SDLK_F7:
            frame_quick_load(kQuickSave);
            break;
        case SDLK_F11:
            toggle_fullscreen();
            break;
        case SDLK_RETURN:
            if (key.keysym.mod & KMOD_ALT) toggle_fullscreen();
            break;
        default:
            break;
    }
}

void poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        controller_handle_event(&e);
        if (e.type == SDL_QUIT) std::exit(0);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) std::exit(0);
        if (e.type == SDL_KEYDOWN) handle_key(e.key);
    }
}

// Light-gun aim from the mouse, in picture pixels (switched off in this system).
void zapper_read_mouse() {
    int mx = 0, my = 0;
    uint32_t buttons = SDL_GetMouseState(&mx, &my);
    if (main_renderer && main_window) {
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(main_renderer, &ow, &oh);
        SDL_GetWindowSize(main_window, &ww, &wh);
        const float w = static_cast<float>(g_render_width);
        if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
            float sx = static_cast<float>(ow) / w, sy = static_cast<float>(oh) / 240.0f;
            float scale = sx < sy ? sx : sy;
            float x = (static_cast<float>(ow) / ww * mx - (ow - scale * w) / 2) * w / (scale * w);
            float y = (static_cast<float>(oh) / wh * my - (oh - scale * 240) / 2) * 240 / (scale * 240);
            int ix = static_cast<int>(x), iy = static_cast<int>(y);
            g_zapper_x = ix < 0 ? 0 : (ix > 255 ? 255 : ix);
            g_zapper_y = iy < 0 ? 0 : (iy > 239 ? 239 : iy);
        }
    }
    g_zapper_trigger = (buttons & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0;
}

void read_input() {
    const uint8_t* keys = SDL_GetKeyboardState(nullptr);
    const uint8_t live =
        static_cast<uint8_t>(keybinds_read_player(keys, 1) | controller_read_player(1));
    record_tick(g_frame_count, live, g_turbo);
    uint8_t p1 = live;
    int script = script_get_buttons();
    if (script >= 0) p1 = static_cast<uint8_t>(script);
    int over = debug_server_get_input_override();
    if (over >= 0) p1 = static_cast<uint8_t>(over);
    g_controller1_buttons = p1;
    g_controller2_buttons =
        static_cast<uint8_t>(keybinds_read_player(keys, 2) | controller_read_player(2));
}

void queue_audio() {
    if (audio_device == 0 || g_turbo || smoke_frames != 0) return;
    if (SDL_GetQueuedAudioSize(audio_device) >= kAudioQueueLimit) return;
    apu_generate(s_audio_block, kSamplesPerFrame);
    SDL_QueueAudio(audio_device, s_audio_block, sizeof s_audio_block);
}

// Smoke mode hashes the picture of this frame.
bool smoke_hash_due() {
    const uint64_t f = g_frame_count;
    const bool due = s_smoke_interval > 0 ? f % static_cast<uint64_t>(s_smoke_interval) == 0 : f == 0;
    return due && smoke_hash_count < 10000;
}

// Hashes the picture at the interval and ends the run after the last frame. The run's
// length counts the frames of this process, whatever frame number a loaded state brought.
void smoke_frame_end() {
    const uint64_t f = g_frame_count;
    if (smoke_hash_due()) {
        s_smoke_hashes[smoke_hash_count] = crc32_compute(
            reinterpret_cast<const uint8_t*>(s_framebuf), static_cast<size_t>(g_render_width) * 240 * 4);
        s_smoke_hash_frames[smoke_hash_count] = static_cast<uint32_t>(f);
        smoke_hash_count += 1;
    }
    g_frame_count = f + 1;
    smoke_frames_run += 1;
    if (smoke_frames_run >= static_cast<uint64_t>(smoke_frames > 0 ? smoke_frames : 0)) {
        smoke_write_results();
        std::exit(0);
    }
}

void draw_oam_window() {
    ppu_render_oam_debug(s_dbg_buf);
    SDL_UpdateTexture(oam_texture, nullptr, s_dbg_buf, 256 * 4);
    SDL_RenderClear(oam_renderer);
    SDL_RenderCopy(oam_renderer, oam_texture, nullptr, nullptr);
    SDL_RenderPresent(oam_renderer);
    int visible = 0;
    for (int n = 0; n < 64; ++n)
        if (g_ppu_oam[n * 4] < 239) ++visible;
    char title[80];
    std::snprintf(title, sizeof title, "OAM Debug  frame=%llu  visible=%d  sprCHR=$%04X",
                  static_cast<unsigned long long>(g_frame_count), visible,
                  (g_ppuctrl & kPpuCtrlSpriteTable) ? 0x1000 : 0x0000);
    SDL_SetWindowTitle(oam_window, title);
}

void draw_crosshair() {
    const uint32_t c = g_zapper_trigger == 1 ? 0xFFFF0000u : 0xFFFFFFFFu;
    const int x = g_zapper_x, y = g_zapper_y;
    auto put = [](int px, int py, uint32_t colour) {
        if (px >= 0 && px < g_render_width && py >= 0 && py < 240)
            s_framebuf[py * g_render_width + px] = colour;
    };
    for (int d = 1; d <= 5; ++d) {
        put(x - d, y, c);
        put(x + d, y, c);
        put(x, y - d, c);
        put(x, y + d, c);
    }
    put(x, y, 0xFFFFFFFFu);
}

void present() {
    if (!main_texture || !main_renderer) return;
    SDL_UpdateTexture(main_texture, nullptr, s_framebuf, g_render_width * 4);
    SDL_RenderClear(main_renderer);
    SDL_RenderCopy(main_renderer, main_texture, nullptr, nullptr);
    SDL_RenderPresent(main_renderer);
}

// Holds the frame rate near 60 Hz: a frame that took 15 ms or less waits out the rest of 16.
void pace() {
    uint32_t now = SDL_GetTicks();
    if (last_frame_ticks == 0) last_frame_ticks = now;
    uint32_t elapsed = now - last_frame_ticks;
    if (elapsed <= 15) SDL_Delay(16 - elapsed);
    last_frame_ticks = SDL_GetTicks();
}

}  // namespace

void frame_run_nmi() {
    if (!(g_ppuctrl & kPpuCtrlNmi)) {
        game_run_nmi();
        return;
    }
    if (runtime_in_nested_frame()) {
        g_ram[ppu_column_flag] = 1;
        g_ram[screen_ptr] = 1;  // its low byte
        return;
    }
    uint8_t s = g_cpu.S;
    g_ram[0x100 + s] = 0;
    g_ram[0x100 + static_cast<uint8_t>(s - 1)] = 0;
    g_ram[0x100 + static_cast<uint8_t>(s - 2)] = cpu_status_byte(0x20);
    Cpu6502 saved = g_cpu;
    g_cpu.S = static_cast<uint8_t>(s - 3);
    runtime_set_vblank_firing(1);
    game_run_nmi();
    runtime_set_vblank_firing(0);
    uint8_t p = g_cpu.P;
    g_cpu = saved;
    g_cpu.P = p;
}

namespace {
// A quick load goes into the recording at the frame it took effect.
void record_quick_load(uint64_t before, const char* path) {
    record_loadstate(before, path);
    record_sync_frame(g_frame_count);
}
}  // namespace

int frame_quick_load(const char* path) { return savestate_load(path, record_quick_load); }

int frame_script_screenshot(const char* path) {
    int ok = 0;
    if (g_render_width > 0 && argb_to_rgb(s_shot_rgb, sizeof s_shot_rgb, s_framebuf, g_render_width, 240)) {
        // A name in the fixed directory (a relative or default script name) is written so
        // that a link planted at it is replaced, not written through; any other path is the
        // user's own and keeps its ordinary meaning.
        if (std::strncmp(path, kFixedDir, std::strlen(kFixedDir)) == 0) {
            const PathParts at = safe_file_split(path);
            ok = png_write_in(at.dir.c_str(), at.leaf.c_str(), g_render_width, 240, s_shot_rgb, g_render_width * 3,
                              "[Shot]");
        } else {
            ok = stbi_write_png(path, g_render_width, 240, s_shot_rgb, g_render_width * 3);
        }
    }
    if (ok) std::printf("[Shot] %s\n", path);
    else std::fprintf(stderr, "[Shot] Cannot write %s\n", path);
    return ok;
}

void nes_vblank_callback() {
    callback_count += 1;
    if (debug_mode && (callback_count <= 100 || callback_count % 60 == 0))
        std::printf("[VBlank] callback #%llu frame=%llu\n",
                    static_cast<unsigned long long>(callback_count),
                    static_cast<unsigned long long>(g_frame_count));

    // A state named on the command line: the reset has run by now; the loaded machine's
    // tasks go on from its stacks (a refused state leaves the power-on's run going).
    if (const char* state = runner_take_pending_loadstate()) frame_quick_load(state);
    // A save asked for while the machine was at no save point is taken at the first frame
    // end that is one; a load asked for inside a nested frame takes effect now.
    savestate_service();

    if (smoke_frames == 0) {
        poll_events();
        if (g_zapper_enabled && keybinds_zapper_mouse()) zapper_read_mouse();
        read_input();
        script_tick(g_frame_count, g_ram);
        debug_server_poll();
    }
    if (debug_mode) {
        // The four game bytes the --debug log follows (their labels are the log's own).
        constexpr uint16_t kSubMode = 0x46, kBgChange = 0x68, kIrqScanline = 0x5E,
                           kHookSpawnIndex = 0x66;
        log_on_change("$46_mode", g_ram[kSubMode]);
        log_on_change("$68_palChg", g_ram[kBgChange]);
        log_on_change("$5E_state", g_ram[kIrqScanline]);
        log_on_change("$66_ppuUpd", g_ram[kHookSpawnIndex]);
    }
    // A rewind has just put back a frame as it stood after its NMI: that frame is finished
    // from there (recorded, drawn, counted) without a second NMI over it.
    const bool rewound = debug_server_take_restored() != 0;
    if (!rewound)
        g_ppustatus = static_cast<uint8_t>(
            (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit | kPpuStatusOverflow)) | kPpuStatusVblank);
    log_on_change("NMI_enable", (g_ppuctrl & kPpuCtrlNmi) ? 1 : 0);
    game_on_frame(g_frame_count);

    if (!rewound) frame_run_nmi();
    if (runtime_in_nested_frame()) return;  // nested: no picture, no frame counted

    debug_server_record_frame(game_post_nmi(g_frame_count));
    queue_audio();
    g_predicted_spr0_scanline = ppu_predict_spr0_hit_scanline();
    // Headless frames that are not hashed have no reader of their picture: the renderer
    // keeps their scanline effects and sprite-0 hit and leaves the pixels out.
    if (smoke_frames != 0 && !g_zapper_enabled && !smoke_hash_due()) ppu_render_frame_unseen(s_framebuf);
    else ppu_render_frame(s_framebuf);
    runtime_set_zapper_framebuf(s_framebuf);
    game_post_render(s_framebuf);

    if (smoke_frames != 0) {
        smoke_frame_end();
        return;
    }
    if (debug_mode && oam_texture && g_frame_count % 6 == 0) draw_oam_window();

    char shot[256];
    while (script_wants_screenshot(shot, sizeof shot) == 1) frame_script_screenshot(shot);
    const int status = script_check_exit();
    if (status >= 0) std::exit(status);

    g_frame_count += 1;
    if (g_zapper_enabled && keybinds_zapper_mouse() && keybinds_zapper_crosshair()) draw_crosshair();
    if (g_turbo && g_frame_count % 16 != 0) return;
    present();
    if (g_turbo) return;
    pace();
}

void smoke_write_results() {
    FILE* out = stdout;
    FILE* file = smoke_output_path ? std::fopen(smoke_output_path, "w") : nullptr;
    if (file)
        out = file;
    else if (smoke_output_path)
        std::fprintf(stderr, "[Smoke] Cannot write %s: %s; the report goes to standard output\n", smoke_output_path,
                     std::strerror(errno));
    std::fprintf(out, "{\n");
    std::fprintf(out, "  \"frames_run\": %llu,\n", static_cast<unsigned long long>(smoke_frames_run));
    std::fprintf(out, "  \"dispatch_miss_count\": %u,\n", g_miss_count_any);
    std::fprintf(out, "  \"dispatch_miss_unique\": %d,\n", g_miss_unique_count);
    std::fprintf(out, "  \"dispatch_misses\": [");
    for (int i = 0; i < g_miss_unique_count && i < 12; ++i)
        std::fprintf(out, "%s\"$%04X\"", i == 0 ? "" : ", ", g_miss_unique_addrs[i]);
    std::fprintf(out, "],\n");
    std::fprintf(out, "  \"frame_hashes\": {\n");
    for (int n = 0; n < smoke_hash_count; ++n)
        std::fprintf(out, "    \"%u\": \"%08x\"%s\n", s_smoke_hash_frames[n],
                     s_smoke_hashes[n], n + 1 < smoke_hash_count ? "," : "");
    std::fprintf(out, "  }\n");
    std::fprintf(out, "}\n");
    if (file) std::fclose(file);
}

void log_on_change(const char* name, int32_t value) {
    for (int i = 0; i < change_log_count; ++i) {
        ChangeLogEntry& e = change_log[i];
        if (std::strncmp(e.name, name, 31) != 0) continue;
        if (e.valid && e.value == value) return;
        std::printf("[LOG] %s = 0x%X\n", name, static_cast<unsigned>(value));
        e.value = value;
        e.valid = 1;
        return;
    }
    if (change_log_count >= 64) return;
    ChangeLogEntry& e = change_log[change_log_count++];
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.value = value;
    e.valid = 1;
    std::printf("[LOG] %s = 0x%X\n", name, static_cast<unsigned>(value));
}

void log_reset_frame() {}

void zapper_on_demand_render() {
    ppu_render_frame(s_framebuf);
    runtime_set_zapper_framebuf(s_framebuf);
}

const uint32_t* runner_get_framebuffer() { return s_framebuf; }

void runner_present_framebuf(const uint32_t* pixels) {
    if (!pixels || !main_texture || !main_renderer) return;
    std::memcpy(s_framebuf, pixels, static_cast<size_t>(g_render_width) * 240 * 4);
    present();
}

uint8_t* runner_get_prg_bank_rw(int n) {
    if (!prg_rom || n < 0 || n >= prg_bank_count) return nullptr;
    return prg_rom + static_cast<size_t>(n) * 16384;
}

void frame_callback_reset() {
    callback_count = 0;
    last_frame_ticks = 0;
    smoke_hash_count = 0;
    smoke_frames_run = 0;
    change_log_count = 0;
}
