/*
 * Lays a line of glyphs out in the order it is seen, or returns it as written when
 * SUNVAROLMI_FRIBIDI is not defined. needs_layout is the cheap test for a line that calls for
 * this. lay_out reduces the glyphs to one character per unit, lets FriBidi find levels, joined
 * shapes and order, then emits the units in seen order. written_at leads from each emitted glyph
 * back to its written index. Nothing is kept between calls.
 */
#include "presenter/right_to_left.h"

#include <numeric>
#include <string>

#ifdef SUNVAROLMI_FRIBIDI
#include <fribidi.h>
#endif

namespace presenter {

#ifdef SUNVAROLMI_FRIBIDI
namespace {

// Only the two strong right-to-left types count, so digits or punctuation alone do not make a line
// need layout.
bool is_right_to_left_letter(char32_t character) {
    const FriBidiCharType type = fribidi_get_bidi_type(character);
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// `glyph`, whose written letter is `written`, shown in the form `shaped` with the marks drawn
// over it kept; the glyph itself when the form has no one-cell glyph.
console::GlyphIndex reshaped(console::GlyphIndex glyph, char32_t written, char32_t shaped) {
    const console::GlyphIndex form = console::glyph_of_character(shaped);
    // A two-cell form would widen the line, so the written glyph stays.
    if (form == 0 || console::right_half_of(form) != 0) return glyph;
    console::GlyphIndex made = console::stand_in_glyph(form, written);
    const std::u32string characters = console::characters_of_glyph(glyph);
    // Index 0 is the letter itself; the marks follow it. If one mark cannot be added, made becomes
    // 0 and the original glyph is returned, so no mark is lost.
    for (std::size_t at = 1; at < characters.size() && made != 0; ++at)
        made = console::marked_glyph(made, console::glyph_of_character(characters[at]),
                                     characters[at]);
    return made != 0 ? made : glyph;
}

}  // namespace

bool needs_layout(std::span<const console::GlyphIndex> line) {
    for (const console::GlyphIndex glyph : line)
        if (glyph >= console::first_wide_glyph &&
            is_right_to_left_letter(console::character_of_glyph(glyph)))
            return true;
    return false;
}

LaidOutLine lay_out(std::span<const console::GlyphIndex> line) {
    // One character to each written glyph, the two halves of a two-cell one going as one.
    std::vector<std::size_t> starts;
    std::vector<FriBidiChar> characters;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (at > 0 && console::is_right_half(line[at])) continue;
        starts.push_back(at);
        characters.push_back(console::character_of_glyph(line[at]));
    }
    const std::size_t count = characters.size();
    // The closing entry lets unit n span starts[n] to starts[n + 1]. A letter, a two-cell glyph
    // and a letter give starts 0, 1, 3, 4.
    starts.push_back(line.size());
    const auto length = static_cast<FriBidiStrIndex>(count);
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    std::vector<FriBidiLevel> levels(count);
    std::vector<FriBidiArabicProp> joining(count);
    std::vector<FriBidiStrIndex> order(count);
    std::iota(order.begin(), order.end(), 0);
    fribidi_get_bidi_types(characters.data(), length, types.data());
    fribidi_get_bracket_types(characters.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    LaidOutLine laid;
    // Zero means FriBidi failed: order and shaped then stay as written.
    const bool levelled = fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length,
                                                              &direction, levels.data()) != 0;
    std::vector<FriBidiChar> shaped = characters;
    if (levelled) {
        // Shaping needs the joining that fribidi_join_arabic settles from these types and the
        // levels.
        fribidi_get_joining_types(characters.data(), length, joining.data());
        fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
        fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(),
                      length, joining.data(), shaped.data());
        // The marks are drawn over their letters already: none is left to move.
        if (fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr,
                                 order.data()) == 0)
            std::iota(order.begin(), order.end(), 0);
        laid.right_to_left = FRIBIDI_IS_RTL(direction);
    }
    laid.glyphs.reserve(line.size());
    laid.written_at.reserve(line.size());
    // order gives the written unit for each seen place: three Hebrew letters give 2, 1, 0. Within
    // a unit the halves keep their order, left before right.
    for (const FriBidiStrIndex unit : order) {
        const auto at = static_cast<std::size_t>(unit);
        for (std::size_t glyph = starts[at]; glyph < starts[at + 1]; ++glyph) {
            laid.glyphs.push_back(glyph == starts[at] && shaped[at] != characters[at]
                                      ? reshaped(line[glyph], characters[at], shaped[at])
                                      : line[glyph]);
            laid.written_at.push_back(glyph);
        }
    }
    return laid;
}

#else

bool needs_layout(std::span<const console::GlyphIndex>) { return false; }

LaidOutLine lay_out(std::span<const console::GlyphIndex> line) {
    LaidOutLine laid{{line.begin(), line.end()}, std::vector<std::size_t>(line.size()), false};
    std::iota(laid.written_at.begin(), laid.written_at.end(), 0);
    return laid;
}

#endif

}  // namespace presenter
