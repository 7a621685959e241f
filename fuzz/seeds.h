// The seed corpora of the fuzz targets, all made by the program's own code.
#pragma once
#include <filesystem>

// Writes each target's seeds into <root>/<target>/: synthetic cartridges, save states taken
// at save points of the world cartridge on the real scheduler (each loaded back to check it),
// sample scripts, the default keybinds file, a sample request for every debug command and CHR
// manifests. False, after a line on standard error naming the seed, when a seed could not be
// written (or a save state does not load).
bool fuzz_write_seeds(const std::filesystem::path& root);
