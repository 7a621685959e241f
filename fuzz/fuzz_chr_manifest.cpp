// The CHR override manifest on arbitrary text: it parses without a fault, holds at most the
// table's size, and every override it keeps has its lead and trail in 0-15 and a path inside
// the override directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/support.h"
#include "tools/chr_override.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::string dir;
    if (!ready) {
        // One raw file and one tile PNG the manifests may name.
        dir = fuzz_scratch_dir();
        static const uint8_t raw[32] = {1, 2, 3};
        fuzz_write_file("a.bin", raw, sizeof raw);
        fuzz_write_file("manifest.json", reinterpret_cast<const uint8_t*>("{}"), 2);
        std::freopen("/dev/null", "w", stdout);
        chr_override_load_manifest(dir.c_str());
        ready = true;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int n = parse_manifest(text.c_str());
    if (n < -1 || n > kChrMaxOverrides) fuzz_fail("override count out of range", std::to_string(n));
    if (n != -1 && n != chr_override_count()) fuzz_fail("count differs from the table");
    for (int i = 0; i < chr_override_count(); ++i) {
        const ChrOverride* o = chr_override_at(i);
        if (o->lead_bytes < 0 || o->lead_bytes > 15 || o->trail_bytes < 0 || o->trail_bytes > 15)
            fuzz_fail("lead or trail out of range");
        if (std::strncmp(o->path, dir.c_str(), dir.size()) != 0 || std::strstr(o->path, "/../"))
            fuzz_fail("override path leaves the directory", o->path);
        if (!o->data || o->data_length <= 0) fuzz_fail("override kept without data", o->file);
    }
    return 0;
}
