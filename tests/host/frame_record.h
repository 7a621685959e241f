// Screenshots of the real program checked against the renderer: a frame's machine state as
// the debug port's history recorded it, read back, put into a machine of this process on the
// same cartridge and rendered again, then compared pixel for pixel with the screenshot file
// the program wrote at that frame.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/host/debug_client.h"
#include "tests/support/cartridge.h"

// Script lines that take a screenshot and mark its frame in the program's output (the
// save-state line names it): `dir`/`name`.png and `dir`/`name`.sav.
std::string shot(const std::string& dir, const std::string& name);
// The frame the save-state line of shot(dir, name) names in `out`; -1 when it is not there.
long long shot_frame(const std::string& out, const std::string& dir, const std::string& name);

// Hex text of the debug port's replies as bytes.
std::vector<uint8_t> unhex(const std::string& s);

// Everything the renderer works from, as the history recorded it after a frame's NMI.
struct FullRecord {
    nlohmann::json meta;
    std::vector<uint8_t> ram, nt, pal, oam, chr;
    std::string png;  // the screenshot file taken at that frame
};

// Reads the record of frame `f` from the history; false when the port refuses any part.
bool read_record(DebugClient& c, long long f, FullRecord& r);

// Puts the screenshot file `dir`/`name`.png into each record of the map, by the record's
// name; a record whose file is missing or empty stays without.
void add_screenshots(std::map<std::string, FullRecord>& records, const std::filesystem::path& dir);

// The picture the renderer makes of a record: its machine state put back in this process
// (as the debug port's rewind does) on `cart`, then one frame rendered, raster interrupts and
// all. 0xRRGGBB per pixel.
std::vector<uint32_t> render_record(const FullRecord& r, const CartridgeBuilder& cart);

// A PNG file decoded to 0xRRGGBB pixels; width 0 when it does not decode.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};
Picture decode_png(const std::string& bytes);

// The number of different colours among the pixels.
size_t colour_count(const std::vector<uint32_t>& px);

// The screenshot of a record against the renderer's picture of the record's state on `cart`:
// the same size, no pixel differing, and no blank picture (at least three colours).
void expect_screenshot_matches_render(const FullRecord& rec, const CartridgeBuilder& cart, const std::string& name);
