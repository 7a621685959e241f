// Shared pieces of the fuzz targets: a scratch directory for the files the loaders read, a
// machine with a synthetic cartridge loaded, and the abort that reports a broken property.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A directory of this process (in /dev/shm when there is one), removed at exit.
const std::string& fuzz_scratch_dir();
// Writes the bytes to `name` in the scratch directory; returns its path.
std::string fuzz_write_file(const char* name, const uint8_t* data, size_t size);
// Puts a machine with the default synthetic cartridge in place (once per process).
void fuzz_machine();
// Reports a broken property and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fuzz_fail(const char* what, const std::string& detail = "");
