// Save-state files: magic "KTVQ", version 1, one fixed machine record.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "nes/mapper.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"

// The machine record exactly as it lies in the file after the five-byte header. Multi-byte
// fields are little-endian, which is the host order on every platform the port targets.
static_assert(std::endian::native == std::endian::little, "save states assume a little-endian host");
#pragma pack(push, 1)
struct SaveStateRecord {
    Cpu6502 cpu;            // A, X, Y, S, P, N, V, D, I, Z, C
    uint8_t ram[2048];
    uint8_t chr[8192];      // pattern memory
    uint8_t oam[256];
    uint8_t pal[32];
    uint8_t nt[4096];       // four physical nametables in order
    uint8_t ppuctrl;
    uint8_t ppumask;
    uint8_t ppustatus;
    uint8_t scroll_x;
    uint8_t scroll_y;
    uint16_t ppuaddr;
    uint8_t latch;          // $2005/$2006 write toggle
    uint8_t latch_copy;     // the same byte again; ignored on load
    MapperState mapper;
    uint64_t frame_count;
};
#pragma pack(pop)
static_assert(sizeof(SaveStateRecord) == 14696);
static_assert(offsetof(SaveStateRecord, ram) == 11);
static_assert(offsetof(SaveStateRecord, chr) == 2059);
static_assert(offsetof(SaveStateRecord, oam) == 10251);
static_assert(offsetof(SaveStateRecord, pal) == 10507);
static_assert(offsetof(SaveStateRecord, nt) == 10539);
static_assert(offsetof(SaveStateRecord, ppuctrl) == 14635);
static_assert(offsetof(SaveStateRecord, ppuaddr) == 14640);
static_assert(offsetof(SaveStateRecord, latch) == 14642);
static_assert(offsetof(SaveStateRecord, mapper) == 14644);
static_assert(offsetof(SaveStateRecord, frame_count) == 14688);

constexpr char kSaveStateMagic[4] = {'K', 'T', 'V', 'Q'};
constexpr uint8_t kSaveStateVersion = 1;
constexpr size_t kSaveStateHeaderSize = 5;
constexpr size_t kSaveStateFileSize = kSaveStateHeaderSize + sizeof(SaveStateRecord);  // 14,701

// Writes the state to a temporary file next to `path` and renames it over `path` only
// when every write and the close succeeded, so a failed save never destroys the
// previous file. A machine that is no save point (coroutine_at_save_point: a task was
// running when the frame ended, or the frame interrupted the game's NMI) is not saved.
// 1 saved, 0 not (the reason on standard error).
int savestate_save(const char* path);
// The save of F6 and the scripts: now, at a save point; otherwise at the first frame end
// that is one (savestate_service). 1 saved now, 0 deferred or refused.
int savestate_request_save(const char* path);
// Called at the top of each frame callback: carries out a deferred save once the machine is
// at a save point, then a load kept from a nested frame. Does nothing in a nested frame.
void savestate_service();
// 1 while a save waits for a save point.
int savestate_save_pending();
// 1 while a load asked for in a nested frame waits for the next frame.
int savestate_load_kept();
// Told when a load takes effect: the frame number before it and the name loaded.
using SaveStateLoaded = void (*)(uint64_t frame_before, const char* name);
// Replaces the machine state with the file's and has the tasks go on from the loaded
// stacks and the scheduler from the place of its scan that the loaded registers show (the
// running program's task fibers, and whatever code the frame interrupted, are left at the
// end of the frame). Refuses
// (0, nothing changed) a file that is missing, has a bad header, is short, holds a record
// that does not fit the running cartridge or has flag bytes other than 0/1, or holds a
// machine whose tasks cannot go on (a task was running when it was saved). Asked for while
// the frame callback is nested (a forced vblank inside an NMI that overran), the checked
// record is kept and the whole load, memories and the drop of the fibers, takes effect at
// the top of the next frame callback that is not nested (2); otherwise at once (1).
// `taken`, when given, is told when the load takes effect.
int savestate_load(const char* path, SaveStateLoaded taken = nullptr);
// The same two without a file: the machine as a record, and a record put back as a load
// puts a file's back (the same checks; `name` is said in the messages). A file holds no
// place of the scheduler, so a load goes on from the place the record's registers show
// (coroutine_find_scheduler_place); a record captured in this process can carry the place
// its scheduler really stood at, and its load then goes on exactly from there.
void savestate_capture(SaveStateRecord* out, SchedulerPlace* place = nullptr);
int savestate_load_record(const SaveStateRecord& record, const char* name, SaveStateLoaded taken = nullptr,
                          const SchedulerPlace* place = nullptr);
