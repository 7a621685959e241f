// The driver's voice code from $82DE to $8914 (8 KB bank 22 at $8000) as one body
// (func_82DE_b11_body): the effect voice step, the music voice update and its stream
// commands, the note start and pitch selection, and the envelope with the volume and pitch
// output, one after the other; many of their instructions are entry labels of one body.
// Each topic keeps its code in a segment of its own file and adds its labels and its
// segment to the two tables here; the body enters the segment that holds a selector's label.
// Routine starts that the tables below name take selectors from 160 on.
#include <array>
#include <cstddef>

#include "game/sound/internal.h"
#include "runtime/kit.h"
#include "runtime/segments.h"

namespace {

// Entry labels of func_82DE_b11_body: one line per selector, in any order.
constexpr LabelAt k82DE_b11Labels[] = {
    // effect voice step
    {0, 0x82DE},
    {1, 0x82E6},
    {2, 0x82FB},
    {3, 0x8300},
    {4, 0x830A},
    {5, 0x8320},
    {6, 0x8349},
    {10, 0x835B},
    {11, 0x836B},
    {160, 0x82FA},
    {161, 0x8326},
    {162, 0x8333},
    {163, 0x8368},
    {164, 0x837F},
    // music voice update and stream commands
    {23, 0x83AF},
    {24, 0x83BC},
    {25, 0x83BF},
    {26, 0x83CC},
    {27, 0x83CD},
    {28, 0x83DA},
    {29, 0x83ED},
    {30, 0x8408},
    {31, 0x8409},
    {32, 0x841B},
    {33, 0x8431},
    {34, 0x8447},
    {35, 0x8452},
    {36, 0x8466},
    {37, 0x848C},
    {38, 0x84A4},
    {41, 0x8525},
    {42, 0x852E},
    {43, 0x8534},
    {44, 0x8546},
    {45, 0x8550},
    {46, 0x8555},
    {47, 0x8566},
    {59, 0x8662},
    {165, 0x8393},
    {166, 0x847E},
    {167, 0x8491},
    {168, 0x8497},
    {169, 0x84D9},
    {170, 0x84DD},
    {171, 0x84E1},
    {172, 0x84E8},
    {173, 0x84F1},
    {174, 0x84FF},
    {175, 0x8505},
    {176, 0x8510},
    {177, 0x8515},
    {178, 0x851B},
    {179, 0x851F},
    {180, 0x8523},
    {181, 0x8527},
    {182, 0x855A},
    {183, 0x8575},
    {184, 0x8580},
    {185, 0x8592},
    {186, 0x865A},
    {187, 0x866F},
    {188, 0x86A1},
    {189, 0x86A7},
    {190, 0x86AD},
    // note start and pitch selection
    {7, 0x85B2},
    {8, 0x85E4},
    {9, 0x85FA},
    {50, 0x85FC},
    {51, 0x8603},
    {52, 0x8607},
    {53, 0x8609},
    {54, 0x861B},
    {55, 0x861D},
    {56, 0x8627},
    {57, 0x862A},
    {58, 0x864C},
    {230, 0x85A3},
    {231, 0x85AE},
    {232, 0x85DE},
    {233, 0x8636},
    {234, 0x8644},
    {235, 0x8684},
    // envelope, volume and pitch output
    {236, 0x86BA},
    {237, 0x86D1},
    {62, 0x86E2},
    {238, 0x86E6},
    {63, 0x86FB},
    {239, 0x8702},
    {64, 0x8718},
    {240, 0x871A},
    {65, 0x871D},
    {241, 0x8720},
    {66, 0x872B},
    {67, 0x8733},
    {68, 0x8749},
    {69, 0x8752},
    {70, 0x875B},
    {71, 0x8760},
    {72, 0x8763},
    {73, 0x877E},
    {74, 0x8796},
    {75, 0x87A5},
    {77, 0x87AA},
    {78, 0x87CD},
    {79, 0x8806},
    {80, 0x8810},
    {81, 0x8830},
    {82, 0x8845},
    {83, 0x8847},
    {84, 0x8851},
    {85, 0x886B},
    {86, 0x8872},
    {87, 0x8884},
    {88, 0x88A0},
    {89, 0x88B7},
    {90, 0x88E3},
    {91, 0x88F2},
    {92, 0x88FA},
    {242, 0x8914},
};

constexpr int kMaxSelector = 256;

static_assert(labels_unique<kMaxSelector>(k82DE_b11Labels), "a selector or an address of func_82DE_b11_body is listed twice");

// The segments, by address. Bytes between them are tables or code no label enters.
constexpr CodeSegment kSegments[] = {
    {0x82DE, 0x8385, effect_voice_segment},
    {0x8393, 0x85A2, music_voice_segment},
    {0x85A3, 0x8659, note_start_segment},
    {0x865A, 0x8683, voice_setting_segment},
    {0x8684, 0x86A0, instrument_pointer_segment},
    {0x86A1, 0x86B9, voice_pitch_setting_segment},
    {0x86BA, 0x8914, voice_output_segment},
};

constexpr std::array<SegmentEntry, kMaxSelector> kEntryOfSelector = segment_index<kMaxSelector>(k82DE_b11Labels, kSegments);
static_assert(every_label_in_a_segment(k82DE_b11Labels, kEntryOfSelector), "a label of func_82DE_b11_body lies in no segment");

// Enters the segment that holds the label of `selector`, or a resume address.
void voice_code(int selector) { enter_segment(kEntryOfSelector, kSegments, selector); }

}  // namespace

// $82DE-$8914: the voice code, entered at one of its labels.
BODY(func_82DE_b11_body) {
    voice_code(entry);  // layout: 0 bytes (the segment holding the label runs the code)
}
