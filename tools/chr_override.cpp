/*
 * Replaces NES pattern data with files named in a JSON manifest and, in dump mode, writes the
 * game's own pattern data out with such a manifest. The manifest is parsed into a fixed table
 * whose entries own their loaded bytes. Address and data writes seen by the PPU observers are
 * gathered into runs; a finished run, or a block handed over by the mapper, is first recorded and
 * then matched by address, length and CRC, and the first match is copied over it. Matching uses
 * the game's bytes, so the CRC a dump writes is the one a later match computes. All state is
 * file-wide and is reset by the shutdown.
 */
#include "tools/chr_override.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/cpu.h"
#include "runtime/written.h"
#include "tools/chr_codec.h"
#include "util/crc32.h"
#include "util/safe_file.h"

namespace {

constexpr const char* kDumpDir = "tiles";
constexpr long kManifestMaxBytes = 1L << 20;

bool s_active = false;
bool s_dump = false;
char s_dir[512];
// An empty string means no directory is set, and the reload check then does nothing.
char s_manifest[512];
int64_t s_manifest_time = 0;
int s_reload_calls = 0;

// Entries below s_override_count own their data block; clear_overrides is what frees it.
ChrOverride s_overrides[kChrMaxOverrides];
int s_override_count = 0;

// The CHR RAM upload being gathered.
bool s_capturing = false;
// One run: the address it began at, the address the next byte must have to belong to it, and the
// bytes so far. A length of 0 means there is nothing to flush.
uint16_t s_xfer_start = 0;
uint16_t s_xfer_next = 0;
int s_xfer_length = 0;
uint8_t s_xfer_buf[kChrMaxBytes];
uint16_t s_xfer_increment = 1;

// Filled only in dump mode. Address, length and CRC together identify an asset, so the same upload
// repeated is written once.
ChrAsset s_known[kChrMaxAssets];
int s_known_count = 0;
int s_upload_count = 0;
bool s_dump_dir_made = false;

// Copies `in` with backslashes turned into slashes; false when it does not fit (a cut path
// would name another file).
bool copy_slashed(char* out, size_t size, const char* in) {
    // snprintf returns the length it wanted to write, so a result of `size` or more means the text
    // was cut. The cut text is still terminated, which the loop below relies on.
    const int n = std::snprintf(out, size, "%s", in);
    for (char* p = out; *p; ++p)
        if (*p == '\\') *p = '/';
    return n >= 0 && static_cast<size_t>(n) < size;
}

void clear_overrides() {
    for (int i = 0; i < s_override_count; ++i) std::free(s_overrides[i].data);
    s_override_count = 0;
}

// Manifest file names stay inside the override directory: no absolute names, no drive or
// backslash forms, no ".." segment.
bool confined_name(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    // Walks the segments between slashes. For "a/../b" the second one runs from 2 to 4 and is
    // refused, while "..a" is an ordinary name and passes.
    size_t at = 0;
    while (at <= name.size()) {
        size_t slash = name.find('/', at);
        if (slash == std::string::npos) slash = name.size();
        if (name.compare(at, slash - at, "..") == 0 && slash - at == 2) return false;
        at = slash + 1;
    }
    return true;
}

// Opens one of an override directory's files for reading (util/safe_file.h): the answer of
// safe_file_read_inside, a name that leads out of the directory refused here as `shown`.
int open_inside(const char* dir, const char* path, const char* shown, FILE** f, std::string* real) {
    // 1 means opened, 0 that the name leads outside, -1 that nothing could be opened, and -2 that
    // the file was refused with its own message. Only 0 still needs a message here.
    const int where = safe_file_read_inside(dir, path, f, real, "[ChrOverride]");
    if (where == 0) std::fprintf(stderr, "[ChrOverride] Refusing a file outside the override directory: %s\n", shown);
    return where;
}

// Reads the manifest, at most kManifestMaxBytes of it; false when it cannot be read. It is
// one of the directory's files: refused when it leads out of the directory or is no plain file
// with one name (util/safe_file.h).
bool read_manifest(std::string& out) {
    FILE* f = nullptr;
    if (open_inside(s_dir, s_manifest, s_manifest, &f, nullptr) != 1) return false;
    // The buffer is made as large as the limit and then cut to what was read, so a longer manifest
    // loses its end. The parser copes with text that stops early.
    out.assign(static_cast<size_t>(kManifestMaxBytes), '\0');
    size_t n = std::fread(out.data(), 1, out.size(), f);
    bool ok = !std::ferror(f);
    std::fclose(f);
    out.resize(n);
    return ok;
}

// read_bin_file's reading, from an open stream (null: not opened), which is left open.
int read_bin(FILE* f, uint8_t** out_data) {
    *out_data = nullptr;
    if (!f) return -1;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(kChrMaxBytes));
    if (!block) return -1;
    const size_t n = std::fread(block, 1, kChrMaxBytes, f);
    // An empty file counts as a failure, like a missing one, so a result of 0 or more always comes
    // with a block for the caller to free.
    if (n == 0) {
        std::free(block);
        return -1;
    }
    *out_data = block;
    return static_cast<int>(n);
}

// ---- the manifest reader ---------------------------------------------------------------

struct Reader {
    // Points into zero-terminated text that must outlive the reader. The methods stop at the
    // terminator, so cut input ends the parse instead of running past it.
    const char* p;

    void blanks() {
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    }
    // A string at p (which is '"'): its text, backslash taking the next character ("\n" a
    // line feed); at most `limit` characters kept, the rest read and dropped.
    std::string string(size_t limit) {
        std::string s;
        ++p;
        while (*p && *p != '"') {
            char c = *p++;
            if (c == '\\' && *p) {
                c = *p++;
                if (c == 'n') c = '\n';
            }
            if (s.size() < limit) s += c;
        }
        if (*p == '"') ++p;
        return s;
    }
    // Any value: a string, or brackets and braces counted, or a scalar up to ',' '}' ']'.
    void skip_value() {
        blanks();
        if (*p == '"') {
            string(0);
            return;
        }
        // For [1,{"a":2}] the depth goes 1, 2, 1, 0 and the reader stops just after the last
        // bracket. Strings are skipped whole, so brackets inside them are not counted.
        int depth = 0;
        while (*p) {
            if (*p == '"') {
                string(0);
                continue;
            }
            if (*p == '[' || *p == '{') ++depth;
            if (*p == ']' || *p == '}') {
                // A closing bracket at depth 0 belongs to the enclosing object or array and is
                // left for the caller.
                if (depth == 0) return;
                --depth;
                ++p;
                if (depth == 0) return;
                continue;
            }
            if (*p == ',' && depth == 0) return;
            ++p;
        }
    }
    // A plain number: decimal, or hexadecimal with a 0x prefix; magnitudes beyond the int
    // range saturate to its ends (the fields it fills are ints).
    int number() {
        blanks();
        const char* s = p;
        bool neg = false;
        if (*s == '-') {
            neg = true;
            ++s;
        }
        int base = 10;
        if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
            base = 16;
            s += 2;
        }
        // Only digits: strtoull would also take blanks and a second sign here.
        const bool digits = base == 16 ? std::isxdigit(static_cast<unsigned char>(*s)) != 0
                                       : std::isdigit(static_cast<unsigned char>(*s)) != 0;
        // Without a digit nothing is converted and p stays where the digits should have been, so
        // the caller meets the unexpected character itself.
        char* end = const_cast<char*>(s);
        errno = 0;
        const unsigned long long v = digits ? std::strtoull(s, &end, base) : 0;
        const bool huge = errno == ERANGE;
        p = end;
        // The negative range reaches one further than the positive one: 2147483648 after a minus
        // sign is still exact, and anything larger becomes INT_MIN.
        if (neg) return huge || v > static_cast<unsigned long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(0 - v);
        return huge || v > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    // A number or a string, read with automatic base (0x hex, leading 0 octal, decimal).
    unsigned long auto_base() {
        blanks();
        // Base 0 makes a quoted "010" 8 and "0x10" 16. The unquoted path in number() reads 010 as
        // decimal 10.
        if (*p == '"') return std::strtoul(string(63).c_str(), nullptr, 0);
        char* end = nullptr;
        unsigned long v = std::strtoul(p, &end, 0);
        if (end != p) p = end;
        return v;
    }
};

// An element while it is being parsed. The two given flags only shape the log line; file_read
// decides whether an element cut off by the end of the text is still kept.
struct Element {
    ChrOverride o{};
    bool length_given = false;
    bool crc_given = false;
    bool file_read = false;
};

int clamp_0_15(long v) { return v < 0 ? 0 : v > 15 ? 15 : static_cast<int>(v); }

// Loads the data of a parsed element and appends it to the table; false when dropped.
bool keep_element(Element& e) {
    ChrOverride& o = e.o;
    // An element without a file name is dropped silently, since there is nothing to load.
    if (!o.file[0]) return false;
    if (!confined_name(o.file)) {
        std::fprintf(stderr, "[ChrOverride] Refusing a file outside the override directory: %s\n", o.file);
        return false;
    }
    char joined[1024];
    const int joined_length = std::snprintf(joined, sizeof joined, "%s/%s", s_dir, o.file);
    // Two limits apply: the joined text must fit the local buffer, and after the slashes are
    // converted it must also fit the path field.
    if (joined_length < 0 || static_cast<size_t>(joined_length) >= sizeof joined ||
        !copy_slashed(o.path, sizeof o.path, joined)) {
        std::fprintf(stderr, "[ChrOverride] Path too long: %s/%s\n", s_dir, o.file);
        return false;
    }
    // Where the name leads: a link, or a linked folder, that leaves the directory is refused
    // (the text of the name was checked above; this checks the files it reaches), and so is
    // what is no plain file with one name (refused with its message).
    std::string real;
    FILE* file = nullptr;
    const int where = open_inside(s_dir, o.path, o.file, &file, &real);
    if (where == 0 || where == -2) return false;
    const char* source = where == 1 ? real.c_str() : o.path;  // not opened: the reads fail and say so
    const size_t n = std::strlen(o.file);
    // Only these two spellings select the PNG decoder. Any other name is taken as raw bytes, which
    // need not be whole tiles.
    const bool png = n >= 4 && (std::strcmp(o.file + n - 4, ".png") == 0 || std::strcmp(o.file + n - 4, ".PNG") == 0);
    if (!png) {
        o.data_length = read_bin(file, &o.data);
        if (file) std::fclose(file);
        if (o.data_length < 0) {
            std::fprintf(stderr, "[ChrOverride] Cannot open: %s\n", o.path);
            o.data = nullptr;
            return false;
        }
    } else {
        uint8_t* tiles = nullptr;
        int tiles_length = 0;
        // When the file was opened, its resolved path is passed, so for a linked PNG the cache
        // lies beside the real file and not beside the link.
        const int loaded = chr_load_cached_file(file, source, &tiles, &tiles_length);
        if (file) std::fclose(file);
        if (loaded != 0) return false;
        o.data = tiles;
        o.data_length = tiles_length;
        // A PNG holds whole tiles only. An upload that starts or ends inside a tile needs its odd
        // bytes from a .bin of the same name.
        if (o.lead_bytes || o.trail_bytes) {
            char companion[600];
            const char* dot = std::strrchr(o.path, '.');
            std::snprintf(companion, sizeof companion, "%.*s.bin", static_cast<int>(dot - o.path), o.path);
            uint8_t* raw = nullptr;
            FILE* companion_file = nullptr;
            safe_file_read_inside(s_dir, companion, &companion_file, nullptr, "[ChrOverride]");
            const int raw_length = read_bin(companion_file, &raw);
            if (companion_file) std::fclose(companion_file);
            if (raw_length < 0) {
                std::fprintf(stderr, "[ChrOverride] Need companion .bin for non-tile-aligned asset but not found: %s\n",
                             companion);
            } else {
                // With 13 lead bytes, three tiles and 3 trail bytes this is 13 + 48 + 3 = 64, the
                // length of the upload the asset was dumped from.
                const int total = o.lead_bytes + tiles_length + o.trail_bytes;
                // Lead and trail the companion cannot supply stay zero.
                uint8_t* whole = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
                if (whole) {
                    if (raw_length >= o.lead_bytes) std::memcpy(whole, raw, static_cast<size_t>(o.lead_bytes));
                    std::memcpy(whole + o.lead_bytes, tiles, static_cast<size_t>(tiles_length));
                    // The trail is taken from the end of the companion, so it is found even when
                    // the PNG now holds fewer tiles than the companion covers.
                    if (raw_length >= o.lead_bytes + tiles_length)
                        std::memcpy(whole + o.lead_bytes + tiles_length, raw + raw_length - o.trail_bytes,
                                    static_cast<size_t>(o.trail_bytes));
                    std::free(tiles);
                    o.data = whole;
                    o.data_length = total;
                }
                std::free(raw);
            }
        }
    }
    // Taken from the same path that the reload check examines, so the two times can be compared
    // directly.
    o.mtime_ns = chr_file_mtime_ns(o.path);
    // The copy hands the data pointer to the table, which frees it from now on. parse_manifest
    // stops before the table is full, so the slot exists.
    s_overrides[s_override_count++] = o;
    std::printf("[ChrOverride] Override: %s -> ppu_addr=$%04X", o.file, static_cast<unsigned>(o.ppu_addr) & 0xFFFF);
    if (e.length_given) std::printf(", len=%d", o.length);
    if (e.crc_given) std::printf(", crc=0x%08X", o.crc);
    std::printf(" (%d bytes)\n", o.data_length);
    return true;
}

// Reads one element's pairs; false when the parse ends inside it.
bool read_element(Reader& r, Element& e) {
    ++r.p;  // '{'
    for (;;) {
        r.blanks();
        while (*r.p == ',') {
            ++r.p;
            r.blanks();
        }
        if (*r.p == '}') {
            ++r.p;
            return true;
        }
        if (*r.p != '"') return false;
        // Longer keys are cut to 31 characters. No known key is that long, so a cut one falls
        // through to skip_value.
        const std::string key = r.string(31);
        r.blanks();
        if (*r.p == ':') ++r.p;
        r.blanks();
        if (key == "ppu_addr") {
            // Addresses may be quoted, as write_manifest writes them, or plain numbers.
            e.o.ppu_addr = static_cast<int>(*r.p == '"' ? r.auto_base() : static_cast<unsigned long>(r.number()));
        } else if (key == "length") {
            e.o.length = static_cast<int>(r.number());
            e.length_given = true;
        } else if (key == "lead_bytes") {
            e.o.lead_bytes = clamp_0_15(r.number());
        } else if (key == "trail_bytes") {
            e.o.trail_bytes = clamp_0_15(r.number());
        } else if (key == "crc") {
            // A CRC uses all 32 bits. number() would saturate 0x80000000 and above to INT_MAX, so
            // both quoted and plain values go through auto_base.
            e.o.crc = static_cast<uint32_t>(r.auto_base());
            e.crc_given = true;
        } else if (key == "file") {
            if (*r.p != '"') return false;
            std::snprintf(e.o.file, sizeof e.o.file, "%s", r.string(254).c_str());
            e.file_read = true;
        } else {
            r.skip_value();
        }
        // The text ended after a value: the element is incomplete, but the pairs read so far stay
        // in it.
        if (!*r.p) return false;
    }
}

void flush_capture() {
    if (s_xfer_length == 0) return;
    // Recorded before any replacement, and from the gathered bytes, so a dump holds the game's
    // data even while overrides are active.
    record_asset(s_xfer_start, s_xfer_buf, s_xfer_length);
    const uint32_t crc = crc32_compute(s_xfer_buf, static_cast<size_t>(s_xfer_length));
    for (int i = 0; i < s_override_count; ++i) {
        const ChrOverride& o = s_overrides[i];
        if (!o.data || static_cast<uint16_t>(o.ppu_addr) != s_xfer_start) continue;
        // A length or CRC of 0 in the manifest matches any upload. The length is only a condition;
        // how much is copied depends on the loaded data.
        if (o.length > 0 && o.length != s_xfer_length) continue;
        if (o.crc != 0 && o.crc != crc) continue;
        int n = o.data_length;
        // Pattern memory ends at 0x2000. A block of 0x200 bytes at 0x1F00 would reach 0x2100, so
        // only 0x100 bytes are copied.
        if (s_xfer_start + n > 0x2000) n = 0x2000 - s_xfer_start;
        if (n > 0) {
            std::memcpy(g_chr_ram + s_xfer_start, o.data, static_cast<size_t>(n));
            // The copy goes straight into the array and not through the PPU's registers, so the
            // changed range is marked here.
            runtime_mark_chr_written(s_xfer_start, static_cast<size_t>(n));
        }
        // The first matching entry wins, which makes the order in the manifest matter.
        break;
    }
    s_xfer_length = 0;
}

void start_capture(uint16_t addr) {
    s_capturing = true;
    s_xfer_start = s_xfer_next = addr;
    s_xfer_length = 0;
    // Bit 2 of PPUCTRL selects the PPU's address step, 1 or 32. It is sampled once per run; if the
    // step changes midway, the next address no longer fits and a new run begins.
    s_xfer_increment = (g_ppuctrl & 0x04) ? 32 : 1;
}

// Rewrites the whole list from s_known each time, through a temporary that takes the name only on
// commit, so a reader never meets a half-written list.
void write_manifest() {
    SafeFile out;
    if (!safe_file_begin(&out, kDumpDir, "manifest.json", "[ChrOverride]")) return;
    FILE* f = out.f;
    std::fputs("{\n  \"overrides\": [\n", f);
    for (int i = 0; i < s_known_count; ++i) {
        const ChrAsset& a = s_known[i];
        std::fputs("    {\n", f);
        std::fprintf(f, "      \"ppu_addr\": \"0x%04X\",\n", a.ppu_addr);
        std::fprintf(f, "      \"length\": %d,\n", a.length);
        std::fprintf(f, "      \"crc\": \"0x%08X\",\n", a.crc);
        std::fprintf(f, "      \"lead_bytes\": %d,\n", a.lead_bytes);
        std::fprintf(f, "      \"trail_bytes\": %d,\n", a.trail_bytes);
        // The name must be built exactly as in record_asset, or the manifest would point to files
        // that do not exist.
        std::fprintf(f, "      \"file\": \"asset_%04d_addr%04X.png\"\n", a.number, a.ppu_addr);
        std::fprintf(f, "    }%s\n", i + 1 < s_known_count ? "," : "");
    }
    std::fputs("  ]\n}\n", f);
    safe_file_commit(&out);
}

}  // namespace

uint8_t chr_override_active() { return s_active ? 1 : 0; }

void chr_override_init() {
    // Nothing is recorded or replaced until these hooks are set. Loading a manifest is a separate
    // call.
    s_active = true;
    mapper_set_chr_callback(chr_rom_callback, nullptr);
    ppu_set_chr_observers(chr_override_on_ppuaddr, chr_override_on_chr_write);
    std::printf("[ChrOverride] Initialized\n");
}

void chr_override_shutdown() {
    // The hooks go first, so no upload arrives while the table is being emptied. The table is
    // cleared even if the hooks were never set.
    if (s_active) {
        mapper_set_chr_callback(nullptr, nullptr);
        ppu_set_chr_observers(nullptr, nullptr);
    }
    s_active = false;
    s_dump = false;
    clear_overrides();
    s_dir[0] = s_manifest[0] = '\0';
    s_manifest_time = 0;
    s_reload_calls = 0;
    s_capturing = false;
    s_xfer_length = 0;
    s_known_count = 0;
    s_upload_count = 0;
    s_dump_dir_made = false;
}

void chr_override_set_dump(int on) {
    s_dump = on != 0;
    if (s_dump) std::printf("[ChrOverride] Dump mode enabled — writing to %s/\n", kDumpDir);
}

int read_bin_file(const char* path, uint8_t** out_data) {
    FILE* f = safe_file_read(path, "[ChrOverride]");
    const int n = read_bin(f, out_data);
    if (f) std::fclose(f);
    return n;
}

int parse_manifest(const char* text) {
    // Runs before the text is looked at, so a text that is no JSON object also leaves the table
    // empty.
    clear_overrides();
    Reader r{text};
    r.blanks();
    if (*r.p != '{') return -1;
    ++r.p;
    for (;;) {
        r.blanks();
        while (*r.p == ',') {
            ++r.p;
            r.blanks();
        }
        if (*r.p != '"') break;
        const std::string key = r.string(31);
        r.blanks();
        if (*r.p == ':') ++r.p;
        r.blanks();
        if (key != "overrides") {
            r.skip_value();
            continue;
        }
        if (*r.p != '[') break;
        ++r.p;
        // A full table ends the reading; further elements are ignored.
        while (s_override_count < kChrMaxOverrides) {
            r.blanks();
            while (*r.p == ',') {
                ++r.p;
                r.blanks();
            }
            if (*r.p != '{') break;
            Element e;
            const bool whole = read_element(r, e);
            // An element cut off after its file name, such as {"file": "a.bin" at the end of the
            // text, is still loaded with the fields seen so far.
            if (whole || e.file_read) keep_element(e);
            if (!whole) return s_override_count;
        }
        // Nothing after the list is read, so other keys only matter, and are skipped, when they
        // stand before it.
        break;
    }
    return s_override_count;
}

int chr_override_load_manifest(const char* dir) {
    char manifest[600];
    const int manifest_length = std::snprintf(manifest, sizeof manifest, "%s/manifest.json", dir);
    if (manifest_length < 0 || static_cast<size_t>(manifest_length) >= sizeof manifest ||
        !copy_slashed(s_manifest, sizeof s_manifest, manifest) || !copy_slashed(s_dir, sizeof s_dir, dir)) {
        std::fprintf(stderr, "[ChrOverride] Path too long: %s\n", dir);
        s_dir[0] = s_manifest[0] = '\0';
        return -1;
    }
    struct stat st;
    // A missing manifest is not an error. Its path stays set, so the reload check can pick up one
    // that appears later.
    if (stat(s_manifest, &st) != 0) {
        std::printf("[ChrOverride] No manifest at %s\n", s_manifest);
        return 0;
    }
    // Taken before the reading: if the file changes in between, the next check sees a different
    // time and loads it again.
    s_manifest_time = chr_file_mtime_ns(s_manifest);
    std::string text;
    if (!read_manifest(text)) return -1;
    const int count = parse_manifest(text.c_str());
    std::printf("[ChrOverride] Loaded %d override(s) from %s\n", count, s_manifest);
    return count;
}

int chr_override_compile_dir(const char* dir) {
    DIR* d = opendir(dir);
    if (!d) {
        std::fprintf(stderr, "[ChrOverride] Cannot open %s\n", dir);
        return -1;
    }
    int converted = 0;
    while (const dirent* e = readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n < 4 || std::strcmp(e->d_name + n - 4, ".png") != 0) continue;
        char path[1024];
        std::snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
        // A link that leads out of the directory is not converted (nor its cache written),
        // nor what is no plain file with one name.
        std::string real;
        FILE* png = nullptr;
        const int where = open_inside(dir, path, e->d_name, &png, &real);
        if (where == 0 || where == -2) continue;
        uint8_t* data = nullptr;
        int length = 0;
        // Called for its side effect, the cache file beside the PNG. The decoded tiles are freed
        // at once.
        const int loaded = chr_load_cached_file(png, where == 1 ? real.c_str() : path, &data, &length);
        if (png) std::fclose(png);
        if (loaded == 0) {
            std::free(data);
            // Counts PNGs whose tiles could be had, including those whose cache was already up to
            // date.
            ++converted;
        }
    }
    closedir(d);
    return converted;
}

void chr_override_reload_if_changed() {
    if (!s_manifest[0]) return;
    // The files are examined on every 60th call only, which keeps the file system calls rare.
    if (++s_reload_calls % 60 != 0) return;
    const int64_t now = chr_file_mtime_ns(s_manifest);
    // A manifest that cannot be examined gives 0 and is not a change by itself, so removing it
    // keeps the overrides in use.
    bool changed = now != 0 && now != s_manifest_time;
    for (int i = 0; !changed && i < s_override_count; ++i)
        changed = chr_file_mtime_ns(s_overrides[i].path) != s_overrides[i].mtime_ns;
    if (!changed) return;
    std::printf("[ChrOverride] Change detected, reloading...\n");
    s_manifest_time = now;
    std::string text;
    // A failed read returns before parse_manifest, so the current table stays. A successful one
    // does not touch pattern memory: new data shows at the next matching upload.
    if (!read_manifest(text)) return;
    const int count = parse_manifest(text.c_str());
    std::printf("[ChrOverride] Reloaded %d override(s)\n", count);
}

void chr_rom_callback(uint8_t* chr, int size, void*) {
    record_asset(0, chr, size);
    // Computed before the copy below changes the block, so it describes the game's own data.
    const uint32_t crc = crc32_compute(chr, static_cast<size_t>(size));
    for (int i = 0; i < s_override_count; ++i) {
        const ChrOverride& o = s_overrides[i];
        if (!o.data || static_cast<uint16_t>(o.ppu_addr) != 0) continue;
        if (o.length > 0 && o.length != size) continue;
        if (o.crc != 0 && o.crc != crc) continue;
        // Bounded by both the pattern memory size and the block itself; a shorter override leaves
        // the rest of the block as it was.
        const int n = o.data_length < kChrMaxBytes ? o.data_length : kChrMaxBytes;
        std::memcpy(chr, o.data, static_cast<size_t>(n < size ? n : size));
        break;
    }
}

void chr_override_on_ppuaddr(uint16_t addr) {
    // Must come before start_capture, which sets the length back to 0 and would drop the gathered
    // bytes.
    if (s_capturing && s_xfer_length > 0) flush_capture();
    if (addr < 0x2000) start_capture(addr);
    // Ends the capture for addresses from 0x2000 on, where name tables and palettes lie.
    s_capturing = addr < 0x2000;
}

void chr_override_on_chr_write(uint16_t addr, uint8_t value) {
    if (!s_capturing) {
        start_capture(addr);
    } else if (addr != s_xfer_next && s_xfer_length > 0) {
        // A byte that does not continue the run closes it and begins another at its own address.
        flush_capture();
        start_capture(addr);
    }
    // Bytes beyond the buffer are dropped, but the expected address still advances, so the run is
    // not split.
    if (s_xfer_length < kChrMaxBytes) s_xfer_buf[s_xfer_length++] = value;
    s_xfer_next = static_cast<uint16_t>(addr + s_xfer_increment);
}

void chr_override_frame_end() {
    // A run still open is finished here. One that continues in the next frame becomes a second run
    // with its own address, length and CRC.
    if (s_xfer_length > 0) flush_capture();
    s_capturing = false;
}

void chr_override_get_dump_stats(int* assets, int* uploads) {
    if (assets) *assets = s_known_count;
    if (uploads) *uploads = s_upload_count;
}

void record_asset(uint16_t ppu_addr, const uint8_t* data, int length) {
    // Counts every report, including short and repeated ones, unlike s_known_count.
    ++s_upload_count;
    if (length < 64) return;
    const uint32_t crc = crc32_compute(data, static_cast<size_t>(length));
    // Checked before the dump mode and the limit, so a known asset never sets off the warning
    // again.
    for (int i = 0; i < s_known_count; ++i)
        if (s_known[i].ppu_addr == ppu_addr && s_known[i].length == length && s_known[i].crc == crc) return;
    if (!s_dump) return;
    if (!s_dump_dir_made) {
        if (mkdir(kDumpDir, 0755) != 0 && errno != EEXIST) return;
        s_dump_dir_made = true;
    }
    if (s_known_count >= kChrMaxAssets) {
        std::printf("[ChrOverride] Warning: max assets (%d) reached\n", kChrMaxAssets);
        return;
    }
    ChrAsset& a = s_known[s_known_count];
    a.ppu_addr = ppu_addr;
    a.length = length;
    a.crc = crc;
    a.number = s_known_count;
    // For 64 bytes at 0x0013 the lead is (16 - 3) % 16 = 13, up to the tile border at 0x0020, and
    // the trail is 0x53 % 16 = 3. The outer remainder turns 16 into 0 for an aligned start.
    a.lead_bytes = (16 - ppu_addr % 16) % 16;
    a.trail_bytes = (ppu_addr + length) % 16;
    ++s_known_count;
    // The dump's files have fixed names in a fixed folder: written without following a
    // link there (util/safe_file.h).
    char name[64];
    if (a.lead_bytes || a.trail_bytes) {
        // The .bin holds the complete upload, not just the odd bytes; keep_element takes the lead
        // from its start and the trail from its end.
        std::snprintf(name, sizeof name, "asset_%04d_addr%04X.bin", a.number, ppu_addr);
        safe_file_write_all(kDumpDir, name, data, static_cast<size_t>(length), "[ChrOverride]");
    }
    std::snprintf(name, sizeof name, "asset_%04d_addr%04X.png", a.number, ppu_addr);
    // Rounds down to whole tiles: (64 - 13) / 16 * 16 = 48. With at least 64 bytes and a lead of
    // at most 15, three tiles always remain.
    const int whole = (length - a.lead_bytes) / 16 * 16;
    chr_write_png_in(kDumpDir, name, data + a.lead_bytes, whole);
    write_manifest();
    std::printf("[ChrOverride] Asset #%d: $%04X +%d bytes (CRC=0x%08X, frame=%llu)\n", a.number, ppu_addr, length,
                crc, static_cast<unsigned long long>(g_frame_count));
}

// Entries below this count can be fetched with chr_override_at. The pointer leads into the table,
// and the data behind it is freed by the next parse or the shutdown.
int chr_override_count() { return s_override_count; }
const ChrOverride* chr_override_at(int index) {
    return index >= 0 && index < s_override_count ? &s_overrides[index] : nullptr;
}
