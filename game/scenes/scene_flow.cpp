// Scene bank entry and flow (8 KB bank 11, run at $8000-$8005): the bank's entry table and
// func_A006_b5_body, the teleport-out scene, whose code lies in segments of the message
// screen ($8006-$80CA) and of the flight screen ($81B4-$83A7, $83EA-$8438).
// layout: runs at $8000
#include <array>
#include <cstddef>

#include "game/scenes/internal.h"
#include "runtime/kit.h"
#include "runtime/segments.h"

// $8000: the teleport-out scene, then the fortress map scene.
ROUTINE(func_A000_b5) { return jmp_addr(0x8006); }
// $8003: the fortress map scene alone.
ROUTINE(func_A003_b5) { return jmp_addr(0x8439); }

namespace {

// Entry labels of func_A006_b5_body (run addresses).
constexpr LabelAt kA006_b5Labels[] = {
    {0, 0x8006},
    {1, 0x81B4},
    {2, 0x81DD},
    {3, 0x8252},
    {4, 0x838B},
    {5, 0x8393},
    {6, 0x8422},
};

constexpr int kMaxSelector = 7;

static_assert(labels_unique<kMaxSelector>(kA006_b5Labels), "a selector or an address of func_A006_b5_body is listed twice");

// The segments, by address. $80CB-$81B3 and $83A8-$83E9 belong to the frame routines.
constexpr CodeSegment kSegments[] = {
    {0x8006, 0x80CA, message_setup_segment},
    {0x81B4, 0x823C, flight_setup_segment},
    {0x823D, 0x82E1, flight_climb_segment},
    {0x82E2, 0x83A7, flight_departure_segment},
    {0x83EA, 0x8438, flight_row_segment},
};

constexpr std::array<SegmentEntry, kMaxSelector> kEntryOfSelector = segment_index<kMaxSelector>(kA006_b5Labels, kSegments);
static_assert(every_label_in_a_segment(kA006_b5Labels, kEntryOfSelector), "a label of func_A006_b5_body lies in no segment");

// Enters the segment that holds the label of `selector`, or a resume address.
void teleport_scene_code(int selector) { enter_segment(kEntryOfSelector, kSegments, selector); }

}  // namespace

// $8006: the teleport-out scene from its start (message screen, flight screen, then the map
// scene); the other entries are labels inside the flight screen's code.
BODY(func_A006_b5_body) {
    teleport_scene_code(entry);  // layout: 0 bytes (the segment holding the label runs the code)
}
ENTRY(func_A006_b5, func_A006_b5_body, 0);
