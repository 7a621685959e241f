// The code of 8 KB bank 3 ($A000 window, prg_r7 = 3) as one body (func_A020_b1_body).
// The bank holds the scripted entrance, the password entry screen and the password check
// and display, one after the other; many of their instructions are entry labels of one
// body. Each topic keeps its code in a segment of its own file and adds its labels and its
// segment to the two tables here; the body enters the segment that holds a selector's label.
#include <array>
#include <cstddef>

#include "game/frontend/internal.h"
#include "runtime/kit.h"
#include "runtime/segments.h"

namespace {

// Entry labels of func_A020_b1_body: one line per selector, in any order.
constexpr LabelAt kA020_b1Labels[] = {
    // scripted entrance
    {2, 0xA078},
    {4, 0xA0E6},
    {8, 0xA130},
    {9, 0xA136},
    {14, 0xA039},
    {15, 0xA04B},
    {16, 0xA082},
    {17, 0xA095},
    {18, 0xA09D},
    {19, 0xA0B7},
    {20, 0xA0B9},
    {21, 0xA0DC},
    {22, 0xA122},
    {23, 0xA129},
    // password entry screen
    {56, 0xA599},
    {57, 0xA5A5},
    {58, 0xA5DD},
    {59, 0xA5E2},
    {60, 0xA5F0},
    {61, 0xA603},
    {62, 0xA60C},
    {63, 0xA62D},
    {64, 0xA64D},
    {65, 0xA66D},
    {66, 0xA695},
    {67, 0xA6C7},
    {68, 0xA6CF},
    {69, 0xA6E6},
    {70, 0xA6E7},
    {71, 0xA6F6},
    // password check and display
    {72, 0xA76F},
    {73, 0xA797},
    {74, 0xA7A6},
    {75, 0xA7C4},
    {76, 0xA7CF},
    {77, 0xA7F0},
    {78, 0xA804},
    {79, 0xA816},
    {80, 0xA82B},
    {81, 0xA833},
    {82, 0xA843},
    {83, 0xA84D},
    {84, 0xA84F},
    {85, 0xA85D},
    {86, 0xA869},
    {87, 0xA879},
    {88, 0xA885},
    {89, 0xA8A9},
    {90, 0xA8B1},
    {91, 0xA8B8},
    {92, 0xA8C8},
    {93, 0xA8D4},
    {94, 0xA8D6},
    {95, 0xA8E9},
    {96, 0xA906},
    {97, 0xA908},
    {98, 0xA924},
    {99, 0xA941},
    {100, 0xA943},
    {101, 0xA963},
    {102, 0xA965},
    {103, 0xA975},
    {104, 0xA981},
};

constexpr int kMaxSelector = 128;

static_assert(labels_unique<kMaxSelector>(kA020_b1Labels), "a selector or an address of func_A020_b1_body is listed twice");

// The segments, by address. Bytes between them are tables or code no label enters.
constexpr CodeSegment kSegments[] = {
    {0xA000, 0xA138, entrance_segment},
    {0xA593, 0xA6F6, password_entry_segment},
    {0xA765, 0xA9B0, password_check_segment},
};

constexpr std::array<SegmentEntry, kMaxSelector> kEntryOfSelector = segment_index<kMaxSelector>(kA020_b1Labels, kSegments);
static_assert(every_label_in_a_segment(kA020_b1Labels, kEntryOfSelector), "a label of func_A020_b1_body lies in no segment");

// Enters the segment that holds the label of `selector`, or a resume address.
void bank3_code(int selector) { enter_segment(kEntryOfSelector, kSegments, selector); }

}  // namespace

// Bank 3's code, entered at one of its labels.
BODY(func_A020_b1_body) {
    bank3_code(entry);  // layout: 0 bytes (the segment holding the label runs the code)
}
RESUME(func_A020_b1_body, 0xA098);
RESUME(func_A020_b1_body, 0xA0AF);
RESUME(func_A020_b1_body, 0xA0BC);
RESUME(func_A020_b1_body, 0xA10C);
RESUME(func_A020_b1_body, 0xA130);
RESUME(func_A020_b1_body, 0xA5FC);
RESUME(func_A020_b1_body, 0xA67A);
RESUME(func_A020_b1_body, 0xA78E);
RESUME(func_A020_b1_body, 0xA7A3);
