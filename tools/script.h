// Input scripts: a line-oriented command language driving player 1 frame by frame.
#pragma once
#include <cstddef>
#include <cstdint>

// Command kinds, numbered as stored in ScriptCommand::type.
enum ScriptCommandType : uint32_t {
    kScriptWait = 0,
    kScriptHold = 1,
    kScriptRelease = 2,
    kScriptTurboOn = 3,
    kScriptTurboOff = 4,
    kScriptScreenshot = 5,
    kScriptLog = 6,
    kScriptExit = 7,
    kScriptWaitRam8 = 8,
    kScriptAssertRam8 = 9,
    kScriptWriteRam8 = 10,
    kScriptWriteSram8 = 11,
    kScriptDumpRam = 12,
    kScriptSaveState = 13,
    kScriptLoadState = 14,
    kScriptTrigger = 15,
    kScriptTriggerOff = 16,
};

// One parsed line. `first`: frame count, address, exit status or light-gun X;
// `second`: button mask, byte value, dump length or light-gun Y; `text`: file name or message.
struct ScriptCommand {
    uint32_t type;
    uint32_t first;
    uint8_t second;
    char text[128];
};

constexpr int kScriptMaxCommands = 4096;
// A WAIT_RAM8 gives up once this many frames have passed since it began.
constexpr uint64_t kScriptWaitRamTimeout = 1800;

// 1 read; 0 (no script then) when it did not open or holds more commands than the table.
int script_load(const char* path);
void script_tick(uint64_t frame, uint8_t* ram);    // runs the commands due at this frame
int script_get_buttons();                          // held buttons, or -1 without a script
// Takes the next screenshot asked for and not yet taken, in the script's order: its path
// (a relative name placed under C:/temp/) into buf, and 1; 0 when none is left.
int script_wants_screenshot(char* buf, size_t size);
int script_check_exit();                           // exit status, or -1
int script_has_trigger_override();
void script_set_screenshot_prefix(const char* prefix);

// Forgets the loaded script: inactive, nothing held, nothing pending.
void script_reset();
// The loaded command table, as parsed (for tests and diagnostics).
int script_command_count();
const ScriptCommand* script_command_at(int index);
