// Frame history of the debug server: one record of the machine state per frame, in a ring
// of 36,000 records (ten minutes at 60 frames per second).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "nes/mapper.h"
#include "runtime/fiber.h"

static_assert(std::endian::native == std::endian::little, "frame records assume a little-endian host");

constexpr int kFrameHistorySize = 36000;
constexpr int kFrameVerifyDiffMax = 32;

// One frame of machine state, as recorded right after the frame's NMI. Multi-byte fields
// are in host byte order. The record is packed, so its multi-byte fields may be unaligned:
// read and write them by name (or memcpy), never through a pointer or reference to them.
#pragma pack(push, 1)
struct FrameRecord {
    uint32_t frame;        // low 32 bits of g_frame_count
    int32_t verify_pass;   // 1 pass, 0 fail, -1 none
    int32_t diff_count;
    uint8_t a, x, y, s;
    uint8_t p;             // assembled from the flag bytes, bit 5 set
    uint8_t n, v, d, i, z, c;
    uint8_t ppuctrl, ppumask, ppustatus, oamaddr, scroll_x, scroll_y;
    uint16_t ppuaddr;
    uint8_t addr_latch;    // the $2005/$2006 write toggle ...
    uint8_t scroll_latch;  // ... and the same toggle again
    uint8_t data_buf;
    uint8_t hud_scroll_x, hud_scroll_y, hud_ctrl;
    uint32_t spr0_split_active;
    uint32_t spr0_reads;
    int32_t frame_cycles;
    int32_t vblank_depth;
    uint32_t current_bank;
    MapperState mapper;
    uint8_t buttons1, buttons2;
    uint8_t shift1, shift2, strobe;
    uint8_t game[32];      // filled by game_fill_frame_record
    uint8_t ram[2048];
    uint8_t sram[8192];
    uint8_t chr[8192];
    uint8_t nt[4096];
    uint8_t pal[32];
    uint8_t oam[256];
    uint16_t sprite_x[64];
    // Verify differences: bits 0-15 address, 16-23 native byte, 24-31 reference byte.
    uint32_t verify_diffs[kFrameVerifyDiffMax];
    char last_func[32];
};
#pragma pack(pop)
static_assert(sizeof(FrameRecord) == 23242);
static_assert(offsetof(FrameRecord, p) == 16);
static_assert(offsetof(FrameRecord, ppuaddr) == 29);
static_assert(offsetof(FrameRecord, spr0_split_active) == 37);
static_assert(offsetof(FrameRecord, mapper) == 57);
static_assert(offsetof(FrameRecord, game) == 106);
static_assert(offsetof(FrameRecord, ram) == 138);
static_assert(offsetof(FrameRecord, verify_diffs) == 23082);

// What the ring keeps per frame: the record's fields from frame to game, byte for byte.
// The rest (RAM, name tables, palette, OAM, sprite X, verify differences, the last routine,
// SRAM and pattern memory) is held in blocks, each a copy shared by consecutive records
// that saw the same bytes, so a frame that changes little costs a few hundred bytes instead
// of 23 KB. Read records through frame_history_read, never from the slots.
#pragma pack(push, 1)
struct FrameSlot {
    uint8_t head[offsetof(FrameRecord, ram)];
};
#pragma pack(pop)

// The ring (null until the debug server has bound its port) and the history end: the
// newest recorded frame number plus one (0 = nothing recorded).
extern FrameSlot* g_frame_history;
extern uint64_t g_frame_history_end;

// Reserves the ring once, zeroed, with its pages taken only when written. Prints the
// allocation line or the failure line; 1 when the ring exists afterwards.
int frame_history_allocate();
// Slot of a frame number in the ring.
inline int frame_history_slot(uint64_t frame) { return static_cast<int>(frame % kFrameHistorySize); }

// Whether a frame can be read: the ring exists, the frame lies below the history end and
// no more than a ring's length behind it, and its slot holds exactly that frame (a slot
// never written reads as frame 0 with a zero status byte, which a record never has).
enum class FrameHeld { kNoRing, kNotInBuffer, kMismatch, kHeld };
FrameHeld frame_history_find(uint64_t frame);

// How much of a record frame_history_read fills: everything, or all but the name tables,
// SRAM and pattern memory (for scans over many frames that do not look at them; those three
// arrays are then left as they were).
enum class FrameParts { kAll, kNoSharedMemories };

// The record of a held frame, rebuilt in full into *out; false (and *out untouched) when
// the frame is not held.
bool frame_history_read(uint64_t frame, FrameRecord* out, FrameParts parts = FrameParts::kAll);

// Where a held frame's code stood as it ended (coroutine_frame_end), kept beside its record
// (no part of it): a rewind needs it to go on exactly as the frame went on. {} when the frame
// is not held.
FrameEnd frame_history_frame_end(uint64_t frame);

// Whether a held frame, read into r, can be restored: its tasks go on from their stacks
// when every task waited as the frame ended and no task's own code was interrupted there
// (a task marks its channel sleeping before it stores its stack pointer).
bool frame_history_continuable(uint64_t frame, const FrameRecord& r);

// Writes the record of frame g_frame_count and finishes pending step and run-to requests.
// The value is not used. Does nothing without a ring.
void debug_server_record_frame(uint64_t value = 0);
// A verify result for the next record: pass (nonzero = 1), difference count, and up to 32
// difference words (copied when the pointer is not null).
void debug_server_set_verify_result(int pass, int diff_count, const uint32_t* diffs, int count);
