// Bodies whose code is split into segments (SEGMENT in the kit): the body's entry-label
// table (selector -> address) and its table of segments, and the index, worked out at
// compile time, that enters the segment holding a selector's label with two table reads.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/kit.h"

struct LabelAt {
    int selector;
    uint16_t addr;
};

struct CodeSegment {
    uint16_t first, last;  // the code's first and last byte
    void (*code)(uint16_t at);
};

struct SegmentEntry {
    uint16_t at;
    void (*code)(uint16_t at);
    bool found;  // a label some segment holds
};

// Every selector in 0..kMax-1, and no selector or address listed twice.
template <int kMax, std::size_t NL>
constexpr bool labels_unique(const LabelAt (&labels)[NL]) {
    for (std::size_t i = 0; i < NL; ++i) {
        if (labels[i].selector < 0 || labels[i].selector >= kMax) return false;
        for (std::size_t j = i + 1; j < NL; ++j) {
            if (labels[i].selector == labels[j].selector) return false;
            if (labels[i].addr == labels[j].addr) return false;
        }
    }
    return true;
}

template <int kMax, std::size_t NL, std::size_t NS>
constexpr std::array<SegmentEntry, kMax> segment_index(const LabelAt (&labels)[NL], const CodeSegment (&segs)[NS]) {
    std::array<SegmentEntry, kMax> index{};
    for (const LabelAt& l : labels) {
        for (const CodeSegment& seg : segs) {
            if (l.addr >= seg.first && l.addr <= seg.last) {
                index[static_cast<std::size_t>(l.selector)] = SegmentEntry{l.addr, seg.code, true};
            }
        }
    }
    return index;
}

// Every listed label lies in a segment.
template <std::size_t kMax, std::size_t NL>
constexpr bool every_label_in_a_segment(const LabelAt (&labels)[NL], const std::array<SegmentEntry, kMax>& index) {
    for (const LabelAt& l : labels) {
        if (!index[static_cast<std::size_t>(l.selector)].found) return false;
    }
    return true;
}

// Enters the segment that holds the label of `selector`; an unknown selector is a miss. A
// resume selector ($8000 and above, the address itself) enters the segment whose code holds
// that address.
template <std::size_t kMax, std::size_t NS>
inline void enter_segment(const std::array<SegmentEntry, kMax>& index, const CodeSegment (&segs)[NS], int selector) {
    if (selector >= kResumeSelector) {
        const auto at = static_cast<uint16_t>(selector);
        for (const CodeSegment& seg : segs)
            if (at >= seg.first && at <= seg.last) return seg.code(at);
        return segment_miss(at);
    }
    if (selector < 0 || selector >= static_cast<int>(kMax)) return segment_miss(static_cast<uint16_t>(selector));
    const SegmentEntry& e = index[static_cast<std::size_t>(selector)];
    if (!e.found) return segment_miss(static_cast<uint16_t>(selector));
    e.code(e.at);
}
