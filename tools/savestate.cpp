// Save-state files: capture and restore of the machine state the translated game runs on.
#include "tools/savestate.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "util/safe_file.h"

namespace {

// One record buffer for both directions, so neither call needs the stack or the heap for
// 14 KB. A failed load only ever scribbles here, never on the machine.
SaveStateRecord s_rec;

void capture(SaveStateRecord& r) {
    std::memset(&r, 0, sizeof r);  // filler bytes of the mapper record are written as zero
    r.cpu = g_cpu;
    std::memcpy(r.ram, g_ram, sizeof r.ram);
    std::memcpy(r.chr, g_chr_ram, sizeof r.chr);
    std::memcpy(r.oam, g_ppu_oam, sizeof r.oam);
    std::memcpy(r.pal, g_ppu_pal, sizeof r.pal);
    std::memcpy(r.nt, g_ppu_nt, sizeof r.nt);
    const PpuRegCapture ppu = ppu_capture_regs();
    r.ppuctrl = ppu.ctrl;
    r.ppumask = ppu.mask;
    r.ppustatus = ppu.status;
    r.scroll_x = ppu.scroll_x;
    r.scroll_y = ppu.scroll_y;
    r.ppuaddr = ppu.addr;
    r.latch = ppu.write_latch;
    r.latch_copy = ppu.write_latch;
    MapperState ms{};
    mapper_get_state(&ms);
    r.mapper = ms;
    r.frame_count = g_frame_count;
}

void restore(const SaveStateRecord& r) {
    g_cpu = r.cpu;
    runtime_put_memories(r.ram, nullptr, r.chr, r.nt, r.pal, r.oam);  // SRAM is no part of a state
    g_ppuctrl = r.ppuctrl;
    g_ppumask = r.ppumask;
    g_ppustatus = r.ppustatus;
    g_ppuscroll_x = r.scroll_x;
    g_ppuscroll_y = r.scroll_y;
    runtime_set_ppuaddr(r.ppuaddr);
    runtime_set_latch_state(r.latch);
    MapperState ms = r.mapper;
    mapper_set_state(&ms);  // re-applies the MMC3 windows and CHR banks
    g_frame_count = r.frame_count;
}

bool is_bit(uint8_t v) { return v <= 1; }

// Refuses a record this machine cannot run: another mapper, registers out of range, or
// flag bytes that translated code would misread (it tests them as 0/1).
bool record_fits(const SaveStateRecord& r, const char* path) {
    MapperState ms = r.mapper;
    if (ms.type != mapper_get_type()) {
        std::fprintf(stderr, "[SaveState] Mapper %d does not match the cartridge's mapper %d in %s\n",
                     static_cast<int>(ms.type), mapper_get_type(), path);
        return false;
    }
    if (!mapper_state_valid(&ms)) {
        std::fprintf(stderr, "[SaveState] Mapper registers out of range in %s\n", path);
        return false;
    }
    const Cpu6502& c = r.cpu;
    if (!is_bit(c.N) || !is_bit(c.V) || !is_bit(c.D) || !is_bit(c.I) || !is_bit(c.Z) ||
        !is_bit(c.C) || !is_bit(r.latch)) {
        std::fprintf(stderr, "[SaveState] Flag byte not 0/1 in %s\n", path);
        return false;
    }
    return true;
}

// Why the machine as it stands is no save point (coroutine_at_save_point is 0).
const char* no_save_point_reason() {
    return runtime_in_nested_frame() ? "the frame interrupted the game's NMI" : "a task is running";
}

// A load asked for while the frame callback is nested, kept whole until the top of the next
// frame callback that is not nested (savestate_service).
SaveStateRecord s_kept_load;
SchedulerPlace s_kept_load_place;
std::string s_kept_load_name;
SaveStateLoaded s_kept_load_taken = nullptr;
bool s_load_kept = false;

// Puts the record back and has the tasks go on from its stacks and the scheduler from
// `place`: the running program's task fibers and whatever code the frame interrupted are
// left at the end of this frame.
void put_back(const SaveStateRecord& record, const SchedulerPlace& place, const char* name, SaveStateLoaded taken) {
    const uint64_t before = g_frame_count;
    restore(record);
    coroutine_drop_tasks(place);
    std::printf("[SaveState] Loaded from %s (frame %llu)\n", name, static_cast<unsigned long long>(g_frame_count));
    if (taken) taken(before, name);
}
}  // namespace

int savestate_save(const char* path) {
    if (!coroutine_at_save_point()) {
        std::fprintf(stderr, "[SaveState] Not saved to %s: %s, the state could not be continued\n", path ? path : "",
                     no_save_point_reason());
        return 0;
    }
    // Written whole under a fresh temporary name beside the target first: the target is only
    // replaced by a complete file that has reached the disk (and a link at its name is
    // replaced, not followed).
    SafeFile out;
    const PathParts at = safe_file_split(path ? path : "");
    if (!path || !*path || !safe_file_begin(&out, at.dir.c_str(), at.leaf.c_str(), "[SaveState]")) {
        std::fprintf(stderr, "[SaveState] Cannot open for write: %s\n", path ? path : "");
        return 0;
    }
    capture(s_rec);
    bool ok = std::fwrite(kSaveStateMagic, sizeof kSaveStateMagic, 1, out.f) == 1;
    ok = ok && std::fwrite(&kSaveStateVersion, 1, 1, out.f) == 1;
    ok = ok && std::fwrite(&s_rec, sizeof s_rec, 1, out.f) == 1;
    ok = ok && std::fflush(out.f) == 0 && fsync(fileno(out.f)) == 0;
    if (!ok) {
        safe_file_abort(&out);
        std::fprintf(stderr, "[SaveState] Write failed: %s\n", path);
        return 0;
    }
    if (!safe_file_commit(&out)) {
        std::fprintf(stderr, "[SaveState] Cannot replace %s\n", path);
        return 0;
    }
    std::printf("[SaveState] Saved to %s (frame %llu)\n", path,
                static_cast<unsigned long long>(g_frame_count));
    return 1;
}

int savestate_load(const char* path, SaveStateLoaded taken) {
    std::FILE* f = safe_file_read(path, "[SaveState]");
    if (!f) {
        std::fprintf(stderr, "[SaveState] Cannot open: %s\n", path);
        return 0;
    }
    const char* error = nullptr;
    char magic[sizeof kSaveStateMagic];
    uint8_t version = 0;
    if (std::fread(magic, 1, sizeof magic, f) != sizeof magic ||
        std::memcmp(magic, kSaveStateMagic, sizeof magic) != 0)
        error = "[SaveState] Bad magic in %s\n";
    else if (std::fread(&version, 1, 1, f) != 1 || version != kSaveStateVersion)
        error = "[SaveState] Version mismatch in %s\n";
    else if (std::fread(&s_rec, sizeof s_rec, 1, f) != 1)
        error = "[SaveState] Truncated data in %s\n";
    std::fclose(f);
    if (error) {
        std::fprintf(stderr, error, path);
        return 0;
    }
    return savestate_load_record(s_rec, path, taken);
}

void savestate_capture(SaveStateRecord* out, SchedulerPlace* place) {
    capture(*out);
    if (place) *place = coroutine_frame_end().place;
}

int savestate_load_record(const SaveStateRecord& record, const char* name, SaveStateLoaded taken,
                          const SchedulerPlace* place) {
    if (!record_fits(record, name)) return 0;
    if (!coroutine_tasks_waiting(record.ram)) {
        std::fprintf(stderr, "[SaveState] Cannot continue %s: a task was running when it was saved\n", name);
        return 0;
    }
    // A file holds no place of the scheduler: the one its registers show.
    const SchedulerPlace at = place ? *place : coroutine_find_scheduler_place(record.cpu, record.ram);
    if (runtime_in_nested_frame()) {
        // The NMI this nested frame interrupted would run on over the loaded machine: the
        // memories and the drop of the fibers take effect together, at the next frame.
        if (&record != &s_kept_load) s_kept_load = record;
        s_kept_load_place = at;
        s_kept_load_name = name;
        s_kept_load_taken = taken;
        s_load_kept = true;
        std::printf("[SaveState] The frame interrupted the game's NMI: %s is loaded at the next frame\n", name);
        return 2;
    }
    s_load_kept = false;  // a load now replaces one kept from a nested frame
    put_back(record, at, name, taken);
    return 1;
}

namespace {
std::string s_pending_save;
bool s_save_pending = false;
}  // namespace

int savestate_request_save(const char* path) {
    if (!path || !*path) {
        std::fprintf(stderr, "[SaveState] Cannot open for write: %s\n", path ? path : "");
        return 0;
    }
    if (coroutine_at_save_point()) {
        s_save_pending = false;
        return savestate_save(path);
    }
    s_pending_save = path;
    s_save_pending = true;
    const char* why = no_save_point_reason();
    std::printf("[SaveState] %c%s: %s is saved at the first frame end where every task waits\n",
                std::toupper(static_cast<unsigned char>(why[0])), why + 1, path);
    return 0;
}

void savestate_service() {
    if (runtime_in_nested_frame()) return;  // a nested frame: nothing is taken or put back
    if (s_save_pending && coroutine_at_save_point()) {
        s_save_pending = false;
        savestate_save(s_pending_save.c_str());
    }
    if (s_load_kept) {
        s_load_kept = false;
        put_back(s_kept_load, s_kept_load_place, s_kept_load_name.c_str(), s_kept_load_taken);
    }
}

int savestate_save_pending() { return s_save_pending ? 1 : 0; }
int savestate_load_kept() { return s_load_kept ? 1 : 0; }
