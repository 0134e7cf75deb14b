// GNU Unifont's glyphs, inflated on the first look-up that needs one, so that a run whose text
// the console fonts draw never pays for them; and the glyphs with combining marks over them,
// made as the decoder meets them.

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "console/font.h"
#include "console/unifont_pack.h"

#ifdef SUNVAROLMI_UNIFONT_INFLATE
#include <zlib.h>
#endif

namespace console {
namespace {

// Marks a character without a glyph in `first_shape`; 0 can't, because it is the index of the
// first shape loaded.
constexpr std::uint32_t no_shape = 0xFFFFFFFF;
constexpr char32_t question_mark = '?';
constexpr std::size_t most_marked_glyphs = 0x10000;

// `first_shape` and `cells` are indexed by character. A two-cell glyph puts its left and right
// halves next to each other in `shapes`, so the right one is at `first_shape` + 1.
struct UnifontGlyphs {
    std::vector<std::uint32_t> first_shape;  // each character's first half in `shapes`
    // The pack's byte as it stands, with the unifont_over_previous bit: mask it before comparing
    // cell counts.
    std::vector<std::uint8_t> cells;
    std::vector<Glyph> shapes;
};

// Packed data in the program goes before the file. Failure is no error here: data that can't be
// inflated, or a file that can't be opened, gives an empty vector.
std::vector<unsigned char> unpacked_bytes() {
    std::vector<unsigned char> bytes;
    const std::string_view packed = unifont_packed();
    if (!packed.empty()) {
#ifdef SUNVAROLMI_UNIFONT_INFLATE
        bytes.resize(unifont_unpacked_size());
        uLongf size = static_cast<uLongf>(bytes.size());
        if (uncompress(bytes.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())) != Z_OK)
            size = 0;
        bytes.resize(size);
#endif
        return bytes;
    }
    std::ifstream file(unifont_file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes;
}

// Both tables get their full size before anything can fail, so a look-up may index them even when
// no glyph was loaded.
UnifontGlyphs load_unifont() {
    UnifontGlyphs glyphs;
    glyphs.first_shape.assign(unifont_plane_size, no_shape);
    glyphs.cells.assign(unifont_plane_size, 0);
    const std::vector<unsigned char> bytes = unpacked_bytes();
    if (bytes.size() < unifont_plane_size) return glyphs;
    std::size_t at = unifont_plane_size;
    for (std::size_t character = 0; character < unifont_plane_size; ++character) {
        const int cells = bytes[character] & unifont_cells_mask;
        // The mask drops the combining flag: 0x81 is one cell drawn over the previous glyph. A
        // skipped character keeps cells 0 and takes no row bytes.
        if (cells < 1 || cells > unifont_widest) continue;
        const std::size_t size = static_cast<std::size_t>(cells) * glyph_rows;
        // `at` never passes the end of `bytes`, so the subtraction can't wrap.
        if (bytes.size() - at < size) break;  // a cut file: what it holds, no more
        glyphs.first_shape[character] = static_cast<std::uint32_t>(glyphs.shapes.size());
        glyphs.cells[character] = bytes[character];
        Glyph left{}, right{};
        for (int row = 0; row < glyph_rows; ++row) {
            // Two-cell rows are interleaved: row 3 has its left byte at offset 6 and its right
            // byte at 7.
            left[row] = bytes[at + static_cast<std::size_t>(row * cells)];
            if (cells == unifont_widest)
                right[row] = bytes[at + static_cast<std::size_t>(row * 2 + 1)];
        }
        glyphs.shapes.push_back(left);
        if (cells == unifont_widest) glyphs.shapes.push_back(right);
        at += size;
    }
    return glyphs;
}

// Once it holds shapes the table is never replaced, so pointers into it stay good.
const UnifontGlyphs& unifont() {
    static UnifontGlyphs glyphs = load_unifont();
    // The page places its file only once a text needs it, on its one thread: until then each
    // look-up looks for it again. Nothing was handed out of the empty table.
    if (glyphs.shapes.empty() && unifont_packed().empty() && std::ifstream(unifont_file))
        glyphs = load_unifont();
    return glyphs;
}

struct MarkedGlyph {
    GlyphIndex base;
    std::u32string marks;
    Glyph shape;
    bool stands_in = false;  // the base shows, but the marks alone are the text
};
// A stand-in's key beside its shown glyph, kept apart from every mark's glyph.
constexpr GlyphIndex stand_in_key = 0x80000000;
// Written by whichever thread decodes a text, read by the screen's: under the lock. The deque
// keeps every glyph where it was made, so a shape handed out stays valid.
struct MarkedGlyphs {
    std::mutex lock;
    std::deque<MarkedGlyph> made;
    std::map<std::pair<GlyphIndex, char32_t>, GlyphIndex> index_of;
};
MarkedGlyphs& marked_glyphs() {
    static MarkedGlyphs glyphs;
    return glyphs;
}

// Takes the lock itself, so a caller must not hold it. The result may be read after the lock is
// released because an entry is not changed once added.
const MarkedGlyph* find_marked(GlyphIndex glyph) {
    if (glyph < first_marked_glyph) return nullptr;
    MarkedGlyphs& marked = marked_glyphs();
    std::lock_guard hold(marked.lock);
    const std::size_t at = glyph - first_marked_glyph;
    return at < marked.made.size() ? &marked.made[at] : nullptr;
}

}  // namespace

GlyphIndex unifont_glyph_of(char32_t character) {
    if (character >= unifont_plane_size) return 0;
    return unifont().cells[character] ? first_unifont_glyph + character : 0;
}

// The number's range tells the kind of glyph, tested in ascending order: console, Unifont left or
// only half, right half, missing, marked. Null when the number has no shape.
const Glyph* glyph_shape(GlyphIndex glyph) {
    if (glyph < first_unifont_glyph) {
        const auto console_glyphs = all_glyphs();
        return glyph < console_glyphs.size() ? &console_glyphs[glyph] : nullptr;
    }
    if (glyph < first_missing_glyph) {
        const bool right = glyph >= first_right_half;
        const char32_t character = glyph - (right ? first_right_half : first_unifont_glyph);
        if (character >= unifont_plane_size) return nullptr;
        const UnifontGlyphs& glyphs = unifont();
        const std::uint32_t first = glyphs.first_shape[character];
        // Without the width test, the right half of a one-cell character would read the next
        // character's shape.
        if (first == no_shape ||
            (right && (glyphs.cells[character] & unifont_cells_mask) != unifont_widest))
            return nullptr;
        return &glyphs.shapes[first + (right ? 1 : 0)];
    }
    if (glyph < first_marked_glyph) return &all_glyphs()[question_mark];
    const MarkedGlyph* marked = find_marked(glyph);
    return marked ? &marked->shape : nullptr;
}

// 0 means no right half, which is also the answer for console, missing and marked glyphs.
GlyphIndex right_half_of(GlyphIndex glyph) {
    if (glyph < first_unifont_glyph || glyph >= first_right_half) return 0;
    const char32_t character = glyph - first_unifont_glyph;
    if (character >= unifont_plane_size ||
        (unifont().cells[character] & unifont_cells_mask) != unifont_widest)
        return 0;
    return first_right_half + character;
}

bool draws_over_previous(char32_t character) {
    return character < unifont_plane_size &&
           (unifont().cells[character] & unifont_over_previous) != 0;
}

// A marked glyph counts as a right half when the glyph under its marks is one.
bool is_right_half(GlyphIndex glyph) {
    if (const MarkedGlyph* marked = find_marked(glyph)) return is_right_half(marked->base);
    return glyph >= first_right_half && glyph < first_missing_glyph;
}

GlyphIndex missing_glyph(char32_t character) { return first_missing_glyph + character; }

GlyphIndex marked_glyph(GlyphIndex base, GlyphIndex mark, char32_t character) {
    // Both shapes are fetched before the lock is taken: glyph_shape locks too when given a marked
    // glyph, and the mutex is not recursive.
    const Glyph* base_shape = glyph_shape(base);
    const Glyph* mark_shape = glyph_shape(mark);
    if (!base_shape || !mark_shape) return 0;
    MarkedGlyphs& marked = marked_glyphs();
    std::lock_guard hold(marked.lock);
    const auto found = marked.index_of.find({base, mark});
    if (found != marked.index_of.end()) return found->second;
    if (marked.made.size() >= most_marked_glyphs) return 0;
    MarkedGlyph made{base, {}, *base_shape};
    // A mark over a marked glyph is flattened: with 0x301 already over `e`, adding 0x323 gives
    // base `e` and marks 0x301, 0x323. The shape copied above already shows the earlier mark.
    if (base >= first_marked_glyph) {
        const MarkedGlyph& under = marked.made[base - first_marked_glyph];
        made.base = under.base;
        made.marks = under.marks;
        made.stands_in = under.stands_in;
    }
    if (character != 0) made.marks += character;
    for (int row = 0; row < glyph_rows; ++row) made.shape[row] |= (*mark_shape)[row];
    // The number is the entry's place in `made`, so it is taken before the push; find_marked turns
    // it back.
    const GlyphIndex glyph = first_marked_glyph + static_cast<GlyphIndex>(marked.made.size());
    marked.made.push_back(std::move(made));
    marked.index_of.emplace(std::pair{base, mark}, glyph);
    return glyph;
}

// Gives a one-cell glyph's shape a text of its own. Returns 0 for either half of a wide glyph, for
// a glyph without a shape, or when the table is full.
GlyphIndex stand_in_glyph(GlyphIndex shown, char32_t character) {
    const Glyph* shape = glyph_shape(shown);
    if (!shape || right_half_of(shown) != 0 || is_right_half(shown)) return 0;
    MarkedGlyphs& marked = marked_glyphs();
    std::lock_guard hold(marked.lock);
    const std::pair key{shown, stand_in_key | character};
    const auto found = marked.index_of.find(key);
    if (found != marked.index_of.end()) return found->second;
    if (marked.made.size() >= most_marked_glyphs) return 0;
    const GlyphIndex glyph = first_marked_glyph + static_cast<GlyphIndex>(marked.made.size());
    // With character 0 the marks stay empty, so the glyph shows but yields no text.
    marked.made.push_back(
        {shown, character != 0 ? std::u32string(1, character) : std::u32string(), *shape, true});
    marked.index_of.emplace(key, glyph);
    return glyph;
}

// The base's text comes first, then the marks in the order they were added. A right half yields
// nothing, so a wide character is not read twice.
std::u32string characters_of_glyph(GlyphIndex glyph) {
    if (const MarkedGlyph* marked = find_marked(glyph))
        return (marked->stands_in ? std::u32string() : characters_of_glyph(marked->base)) +
               marked->marks;
    if (is_right_half(glyph)) return {};
    return {character_of_glyph(glyph)};
}

}  // namespace console
