// The script parser on arbitrary text: every line is taken or refused without a fault and
// the stored commands can be walked.
#include <cstddef>
#include <cstdint>

#include "fuzz/support.h"
#include "tools/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_write_file("script.txt", data, size);
    script_reset();
    script_load(path.c_str());
    const int n = script_command_count();
    if (n < 0) fuzz_fail("negative command count");
    for (int i = 0; i < n; ++i)
        if (!script_command_at(i)) fuzz_fail("a counted command is missing");
    script_reset();
    return 0;
}
