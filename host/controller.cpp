// Game-controller slots: player 1 is the pad opened first, player 2 the second; pads may
// come and go while the game runs.
#include <cstdio>

#include "host/keybinds.h"

namespace {

// Keeps up to two SDL game controllers open and turns each one's buttons and left stick into an
// 8-bit pad byte for its player. Startup and device-added events both go through open_device,
// which fills the slots; a removal event empties one, and controller_read_player polls whatever
// its slot holds. A null handle marks a slot as free, and pad_count follows the number of open
// handles.
struct PadSlot {
    SDL_GameController* handle;
    SDL_JoystickID id;
};
PadSlot s_slots[2] = {{nullptr, -1}, {nullptr, -1}};
int pad_count = 0;

constexpr int kPadButtons = 21;

}  // namespace

void open_device(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // Startup enumeration and an added event can both report the same pad, so an instance ID
    // already held is not opened again.
    if (id >= 0)
        for (const PadSlot& s : s_slots)
            if (s.handle && s.id == id) return;
    if (s_slots[0].handle && s_slots[1].handle) return;
    // The lowest free slot wins: if player 1's pad leaves, player 2 keeps slot 1 and the next pad
    // becomes player 1.
    int slot = s_slots[0].handle ? 1 : 0;
    SDL_GameController* gc = SDL_GameControllerOpen(device_index);
    if (!gc) {
        std::fprintf(stderr, "[Controller] open failed: %s\n", SDL_GetError());
        return;
    }
    s_slots[slot].handle = gc;
    s_slots[slot].id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
    pad_count += 1;
    const char* name = SDL_GameControllerName(gc);
    std::printf("[Controller] P%d connected: %s\n", slot + 1, name ? name : "");
    std::fflush(stdout);
}

void controller_init() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) || SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) open_device(i);
        if (pad_count == 0)
            std::printf("[Controller] No gamepad detected; keyboard active. Plug one in anytime.\n");
    } else {
        std::fprintf(stderr, "[Controller] init failed: %s\n", SDL_GetError());
    }
}

void controller_handle_event(const SDL_Event* event) {
    if (event->type == SDL_CONTROLLERDEVICEADDED) {
        // Here SDL passes a device index, while the removal event below carries an instance ID,
        // which is why slots store the latter.
        open_device(event->cdevice.which);
    } else if (event->type == SDL_CONTROLLERDEVICEREMOVED) {
        for (int slot = 0; slot < 2; ++slot) {
            PadSlot& s = s_slots[slot];
            if (!s.handle || s.id != event->cdevice.which) continue;
            const char* name = SDL_GameControllerName(s.handle);
            std::printf("[Controller] P%d disconnected: %s\n", slot + 1, name ? name : "");
            std::fflush(stdout);
            SDL_GameControllerClose(s.handle);
            s.handle = nullptr;
            s.id = -1;
            pad_count -= 1;
            return;
        }
    }
}

uint8_t controller_read_player(int player) {
    if (player != 1 && player != 2) return 0;
    SDL_GameController* gc = s_slots[player - 1].handle;
    if (!gc) return 0;
    const PadBinds* pad = keybinds_get_pad(player);
    uint8_t out = 0;
    for (int i = 0; i < 8; ++i) {
        uint32_t mask = pad->buttons[i];
        // Bit n of the mask stands for SDL button n, and one held button is enough: mask 0x5
        // accepts button 0 or 2.
        for (int n = 0; mask && n < kPadButtons; ++n) {
            if ((mask >> n & 1) &&
                SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(n))) {
                // Entry 0 sets bit 7 and entry 7 sets bit 0.
                out |= static_cast<uint8_t>(0x80 >> i);
                break;
            }
        }
    }
    if (pad->analog) {
        int x = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(gc, SDL_CONTROLLER_AXIS_LEFTY);
        int d = pad->deadzone;
        // The stick adds to the button bits; SDL's Y axis grows downward, so negative y is up. A
        // value equal to the deadzone does not count.
        if (x < -d) out |= 0x02;
        if (x > d) out |= 0x01;
        if (y < -d) out |= 0x08;
        if (y > d) out |= 0x04;
    }
    return out;
}

int controller_count() { return pad_count; }

void controller_shutdown() {
    for (PadSlot& s : s_slots) {
        if (s.handle) SDL_GameControllerClose(s.handle);
        s.handle = nullptr;
    }
    pad_count = 0;
}
