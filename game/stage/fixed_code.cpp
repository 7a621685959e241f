// The fixed-bank code from $DBB3 to $EC11 as one body (func_DBB3_body).
// That stretch holds the stage entry and the scripted player sequences, the camera, the room
// transitions, the column and row streaming, the level-data decoding and the background
// probes, one after the other. Each topic keeps its code in a segment of its own file; this
// file holds the body's entry-label table (selector -> address), the table of segments and
// the dispatcher that enters the segment holding a selector's label.
#include <array>
#include <cstddef>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"
#include "runtime/segments.h"

namespace {

// Entry labels of func_DBB3_body: one line per selector, in any order.
constexpr LabelAt kDBB3Labels[] = {
    {0, 0xDBB3},
    {4, 0xEB0C},
    {257, 0xE16A},
    {2, 0xE173},
    {3, 0xE18D},
    {7, 0xE18F},
    {8, 0xE1AC},
    {10, 0xE1B4},
    {13, 0xE1D0},
    {14, 0xE1E3},
    {15, 0xE1F9},
    {16, 0xE201},
    {17, 0xE222},
    {258, 0xE224},
    {259, 0xE467},
    {18, 0xE489},
    {19, 0xE49F},
    {21, 0xE4A1},
    {22, 0xE4AC},
    {9, 0xE4AF},
    {23, 0xE4BB},
    {24, 0xE4BD},
    {25, 0xE4BF},
    {26, 0xE4D8},
    {27, 0xE4E1},
    {260, 0xE4E5},
    {261, 0xE4F1},
    {262, 0xE50F},
    {28, 0xE517},
    {29, 0xE52D},
    {31, 0xE55C},
    {32, 0xE587},
    {33, 0xE5B4},
    {34, 0xE5B7},
    {35, 0xE5BF},
    {5, 0xE228},
    {74, 0xE22D},
    {75, 0xE239},
    {76, 0xE23C},
    {77, 0xE249},
    {78, 0xE270},
    {79, 0xE277},
    {82, 0xE28C},
    {84, 0xE29A},
    {85, 0xE2A4},
    {86, 0xE2D6},
    {87, 0xE2E8},
    {300, 0xE2F4},
    {88, 0xE2F7},
    {89, 0xE2FD},
    {90, 0xE308},
    {91, 0xE32A},
    {301, 0xE338},
    {302, 0xE33B},
    {303, 0xE33C},
    {92, 0xE359},
    {93, 0xE372},
    {94, 0xE39A},
    {95, 0xE3B3},
    {304, 0xE3C7},
    {96, 0xE3D1},
    {97, 0xE3E5},
    {98, 0xE3EF},
    {99, 0xE403},
    {100, 0xE405},
    {101, 0xE414},
    {102, 0xE41E},
    {305, 0xE420},
    {103, 0xE425},
    {104, 0xE42F},
    {105, 0xE444},
    {306, 0xE5D1},
    {107, 0xE5D4},
    {108, 0xE5DF},
    {307, 0xE614},
    {308, 0xE623},
    {109, 0xE638},
    {110, 0xE650},
    {111, 0xE653},
    {112, 0xE660},
    {11, 0xE67A},
    {309, 0xE698},
    {113, 0xE6A8},
    {114, 0xE6AB},
    {310, 0xE6B7},
    {115, 0xE6C2},
    {116, 0xE6D6},
    {117, 0xE6E2},
    {118, 0xE70A},
    {119, 0xE729},
    {120, 0xE799},
    {311, 0xE79F},
    {121, 0xE7A1},
    {405, 0xDC0F},
    {169, 0xDC12},
    {170, 0xDC55},
    {400, 0xDD14},
    {226, 0xDD20},
    {128, 0xDD29},
    {230, 0xDD5C},
    {256, 0xDD68},
    {401, 0xDD83},
    {241, 0xDDCC},
    {140, 0xDE03},
    {225, 0xDE05},
    {125, 0xDE10},
    {178, 0xDE16},
    {255, 0xDE1A},
    {190, 0xDE1E},
    {236, 0xDECE},
    {237, 0xDED0},
    {238, 0xDED8},
    {251, 0xDEDC},
    {244, 0xDF0C},
    {402, 0xDF45},
    {80, 0xDFAC},
    {403, 0xDFC5},
    {227, 0xDFD6},
    {252, 0xDFDD},
    {206, 0xDFEB},
    {211, 0xDFEE},
    {12, 0xE000},
    {20, 0xE002},
    {151, 0xE005},
    {245, 0xE008},
    {30, 0xE00A},
    {152, 0xE012},
    {106, 0xE028},
    {55, 0xE02A},
    {181, 0xE045},
    {154, 0xE049},
    {150, 0xE071},
    {6, 0xE08E},
    {42, 0xE097},
    {66, 0xE099},
    {153, 0xE09E},
    {187, 0xE0B9},
    {191, 0xE0CB},
    {39, 0xE0D0},
    {228, 0xE0D7},
    {141, 0xE0DE},
    {124, 0xE0EA},
    {185, 0xE0F8},
    {159, 0xE0FD},
    {83, 0xE0FF},
    {167, 0xE105},
    {404, 0xE11A},
    {174, 0xE152},
    {350, 0xE7F1},
    {351, 0xE7F4},
    {1, 0xE834},
    {352, 0xE882},
    {353, 0xE88D},
    {354, 0xE8B1},
    {355, 0xE8B4},
    {172, 0xE7FC},
    {173, 0xE81F},
    {175, 0xE831},
    {176, 0xE83E},
    {177, 0xE847},
    {179, 0xE85C},
    {180, 0xE86D},
    {182, 0xE87D},
    {183, 0xE881},
    {184, 0xE885},
    {186, 0xE8BE},
};

constexpr int kMaxSelector = 512;

static_assert(labels_unique<kMaxSelector>(kDBB3Labels), "a selector or an address of func_DBB3_body is listed twice");

// The segments, by address. Bytes between them are data (tables) or code no label enters.
constexpr CodeSegment kSegments[] = {
    {0xDBB3, 0xDBB4, stage_clear_head_segment},
    {0xDC0F, 0xDC79, stage_clear_rise_segment},
    {0xDD14, 0xDDA5, scroll_in_segment},
    {0xDDCC, 0xDE51, stage_entry_segment},
    {0xDECE, 0xDF1A, weapon_energy_segment},
    {0xDF45, 0xDF8A, final_rise_segment},
    {0xDFAC, 0xE165, scripted_sequences_segment},
    {0xE16A, 0xE226, camera_segment},
    {0xE228, 0xE3B3, room_exit_segment},
    {0xE3C7, 0xE459, room_search_segment},
    {0xE467, 0xE5C2, column_streaming_segment},
    {0xE5D1, 0xE68E, transition_scroll_segment},
    {0xE698, 0xE7C5, row_streaming_segment},
    {0xE7F1, 0xE89C, block_decode_segment},
    {0xE8B1, 0xE8C7, screen_pointer_segment},
    {0xEB0C, 0xEB23, probe_prologue_segment},
};

constexpr std::array<SegmentEntry, kMaxSelector> kEntryOfSelector = segment_index<kMaxSelector>(kDBB3Labels, kSegments);
static_assert(every_label_in_a_segment(kDBB3Labels, kEntryOfSelector), "a label of func_DBB3_body lies in no segment");

// Enters the segment that holds the label of `selector`, or a resume address.
void fixed_code(int selector) { enter_segment(kEntryOfSelector, kSegments, selector); }

}  // namespace

// $DBB3: the byte at $DBB3 is the operand of the player code's last store ($30); read as an
// instruction it is a BMI whose operand is the RTS at $DBB4, aimed at $DC15, which is no
// instruction boundary of the code there (a counted dispatch miss). Not taken, the code
// that follows is the player's stage 16-17 end from $DBB5 on, whose own routine holds it.
SEGMENT(stage_clear_head_segment, 0xDBB3) {
    switch (at) {
    case 0xDBB3: goto l_DBB3;
    default: return segment_miss(at);
    }
l_DBB3:
    if (bmi()) return tail_addr(0xDC15);
    return fall_into(0xDBB5);
}

// $DBB3-$EC11: the fixed-bank code of the stage entry, the sequences, the camera, the rooms,
// the streaming, the level-data decoding and the probes, entered at one of its labels.
BODY(func_DBB3_body) { fixed_code(entry); }
ENTRY(func_DBB3, func_DBB3_body, 0);
