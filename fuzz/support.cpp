/*
 * Creates a scratch directory on first use and keeps its path in s_dir, shared by file writes and
 * exit cleanup; a failed creation or write ends in fuzz_fail.
 */
#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace {

std::string s_dir;

void remove_scratch() {
    std::error_code ec;
    // The error_code overload reports filesystem errors without throwing out of an exit handler.
    if (!s_dir.empty()) std::filesystem::remove_all(s_dir, ec);
}

}  // namespace

const std::string& fuzz_scratch_dir() {
    if (s_dir.empty()) {
        std::string templ = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        templ += "/brivantis_fuzz_XXXXXX";
        // mkdtemp fills in the X's in place, so s_dir takes the path only after it succeeds.
        if (!mkdtemp(templ.data())) fuzz_fail("cannot create a scratch directory");
        s_dir = templ;
        std::atexit(remove_scratch);
    }
    return s_dir;
}

std::string fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_scratch_dir() + "/" + name;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) fuzz_fail("cannot write", path);
    return path;
}

void fuzz_machine() {
    static Machine* machine = new Machine();  // lives as long as the process
    (void)machine;
}

void fuzz_fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "FUZZ PROPERTY BROKEN: %s\n%s\n", what, detail.substr(0, 2000).c_str());
    std::fflush(stderr);
    // abort runs no atexit handlers, so remove_scratch is skipped and the scratch files stay.
    std::abort();
}
