#pragma once
// Lines holding right-to-left letters (Hebrew, Arabic, and lines that mix them with numbers or
// Latin words) as the Unicode bidirectional algorithm lays them out, through FriBidi: the cells
// in the order they are seen, Arabic letters in their joined forms, brackets mirrored. A build
// without FriBidi (the page) shows every line as written. Pure; callable from any thread.

#include <cstddef>
#include <span>
#include <vector>

#include "console/font.h"

namespace presenter {

struct LaidOutLine {
    // The glyphs from left to right. A letter shown in another form (joined, mirrored) is a
    // stand-in that keeps the written character for the captions.
    std::vector<console::GlyphIndex> glyphs;
    // For each of them, the index of the written glyph it shows.
    std::vector<std::size_t> written_at;
    // The line's own direction: a right-to-left one ends at the right edge.
    bool right_to_left = false;
};

// Whether a line holds a right-to-left letter, so that it is laid out (never in a build
// without FriBidi).
bool needs_layout(std::span<const console::GlyphIndex> line);

// A line laid out as a paragraph of its own, its direction that of its first strong letter
// (left to right when it has none).
LaidOutLine lay_out(std::span<const console::GlyphIndex> line);

}  // namespace presenter
