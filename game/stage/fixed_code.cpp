// The fixed-bank code from $DBB3 to $EC11 as one body (func_DBB3_body).
// That stretch holds the stage entry and the scripted player sequences, the camera, the room
// transitions, the column and row streaming, the level-data decoding and the background
// probes, one after the other. Each topic keeps its code in a segment of its own file; this
// file holds the body's entry-label table (selector -> address), the table of segments and
// the dispatcher that enters the segment holding an address.
#include <array>
#include <cstddef>

#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {

struct LabelAt {
    int selector;
    uint16_t addr;
};

// Entry labels of func_DBB3_body: one line per selector, in any order.
constexpr LabelAt kDBB3Labels[] = {
    {0, 0xDBB3},
    {4, 0xEB0C},
};

constexpr int kMaxSelector = 512;

constexpr std::array<uint16_t, kMaxSelector> label_index() {
    std::array<uint16_t, kMaxSelector> index{};
    for (const LabelAt& l : kDBB3Labels) index[static_cast<std::size_t>(l.selector)] = l.addr;
    return index;
}
constexpr std::array<uint16_t, kMaxSelector> kLabelOfSelector = label_index();

constexpr bool selectors_unique() {
    for (std::size_t i = 0; i < std::size(kDBB3Labels); ++i) {
        if (kDBB3Labels[i].selector < 0 || kDBB3Labels[i].selector >= kMaxSelector) return false;
        for (std::size_t j = i + 1; j < std::size(kDBB3Labels); ++j) {
            if (kDBB3Labels[i].selector == kDBB3Labels[j].selector) return false;
            if (kDBB3Labels[i].addr == kDBB3Labels[j].addr) return false;
        }
    }
    return true;
}
static_assert(selectors_unique(), "a selector or an address of func_DBB3_body is listed twice");

struct Segment {
    uint16_t first, last;  // the code's first and last byte
    void (*code)(uint16_t at);
};

// The segments, by address. Bytes between them are data (tables) or code no label enters.
constexpr Segment kSegments[] = {
    {0xDBB3, 0xDBB4, stage_clear_head_segment},
    {0xEB0C, 0xEB23, probe_prologue_segment},
};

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

void fixed_code(uint16_t at) {
    for (const Segment& s : kSegments) {
        if (at >= s.first && at <= s.last) return s.code(at);
    }
    segment_miss(at);
}

uint16_t fixed_code_label(int selector) {
    if (selector < 0 || selector >= kMaxSelector || kLabelOfSelector[static_cast<std::size_t>(selector)] == 0) {
        segment_miss(static_cast<uint16_t>(selector));
    }
    return kLabelOfSelector[static_cast<std::size_t>(selector)];
}

// $DBB3-$EC11: the fixed-bank code of the stage entry, the sequences, the camera, the rooms,
// the streaming, the level-data decoding and the probes, entered at one of its labels.
BODY(func_DBB3_body) { fixed_code(fixed_code_label(entry)); }
ENTRY(func_DBB3, func_DBB3_body, 0);
