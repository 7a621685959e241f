// CHR override and dump: watches the pattern data the game puts into pattern memory (whole
// 8 KB bank images from the mapper on CHR ROM cartridges, $2006/$2007 uploads on CHR RAM
// ones). In dump mode every new upload is written to "tiles" as a PNG (with the raw bytes
// beside it when it does not start and end on tile boundaries) and listed in
// "tiles/manifest.json"; overrides read from a manifest of the same form replace matching
// uploads in pattern memory as they end. Nothing in start-up starts the module.
#pragma once
#include <cstdint>

// Non-zero once started; only then does the PPU pass uploads to the two observers below.
uint8_t chr_override_active();
// A $2006 pair has loaded a new VRAM address (0-$3FFF).
void chr_override_on_ppuaddr(uint16_t addr);
// A $2007 write is about to store value into pattern memory at addr (below $2000).
void chr_override_on_chr_write(uint16_t addr, uint8_t value);

constexpr int kChrMaxOverrides = 256;
constexpr int kChrMaxAssets = 2048;

struct ChrOverride {
    int ppu_addr;
    int length;       // 0 or less matches any upload length
    uint32_t crc;     // 0 matches any CRC
    int lead_bytes;   // 0-15
    int trail_bytes;  // 0-15
    uint8_t* data;    // owned (std::malloc)
    int data_length;
    char file[255];
    char path[512];
    int64_t mtime_ns;  // when loaded; 0 when not available
};

struct ChrAsset {
    uint16_t ppu_addr;
    int length;
    uint32_t crc;
    int number;
    int lead_bytes;   // bytes before the first tile boundary
    int trail_bytes;  // bytes after the last one
};

// Turns the module on and installs the mapper's CHR callback.
void chr_override_init();
// Turns it off: overrides freed, capture and dump state cleared, callback removed.
void chr_override_shutdown();
void chr_override_set_dump(int on);
// Loads "<dir>/manifest.json": the number of overrides, 0 without a manifest, -1 unreadable.
int chr_override_load_manifest(const char* dir);
// Replaces the override table from manifest text; the count, or -1 when it is not an object.
int parse_manifest(const char* text);
// Converts every ".png" of a directory through the cache: the number converted, -1 when the
// directory cannot be opened.
int chr_override_compile_dir(const char* dir);
// Once per frame: every 60th call reloads when the manifest or an override file changed.
void chr_override_reload_if_changed();
// The mapper's callback after CHR banks were copied into pattern memory.
void chr_rom_callback(uint8_t* chr, int size, void* ctx);
// Ends the current CHR RAM capture (called at the end of a frame).
void chr_override_frame_end();
void chr_override_get_dump_stats(int* assets, int* uploads);
// Reads a file of at most kChrMaxBytes (more cannot be used) into a new block (std::free):
// its length, or -1 when it cannot be opened, is empty or the block cannot be allocated.
// Only a regular file is read (util/safe_file.h).
int read_bin_file(const char* path, uint8_t** out_data);
// The dump step for one upload or bank image.
void record_asset(uint16_t ppu_addr, const uint8_t* data, int length);

// The override table as loaded (for inspection).
int chr_override_count();
const ChrOverride* chr_override_at(int index);
