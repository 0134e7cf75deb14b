// The encoding sniffer: decides a file's encoding from its first bytes, fed chunk by chunk as
// the reader reads them (text_decoder.h declares it). Any thread, one sniffer each.

#include <algorithm>
#include <span>

#include "text_source/text_bytes.h"
#include "text_source/text_decoder.h"

namespace text_source {
namespace {

// The three marks differ in their first byte, so at most one can match and the order of the tests
// in find_mark does not matter.
constexpr unsigned char utf8_mark[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char utf16le_mark[] = {0xFF, 0xFE};
constexpr unsigned char utf16be_mark[] = {0xFE, 0xFF};

bool starts_with(const TextEncodingSniffer& sniffer, std::span<const unsigned char> mark) {
    // The count is checked first, so that entries of start not yet filled are never compared.
    return sniffer.seen >= mark.size() &&
           std::equal(mark.begin(), mark.end(), sniffer.start.begin());
}

// The mark at the start, if the bytes seen so far hold one.
bool find_mark(const TextEncodingSniffer& sniffer, TextEncoding& found) {
    if (starts_with(sniffer, utf8_mark)) {
        found = TextEncoding::utf8;
    } else if (starts_with(sniffer, utf16le_mark)) {
        found = TextEncoding::utf16le;
    } else if (starts_with(sniffer, utf16be_mark)) {
        found = TextEncoding::utf16be;
    } else {
        return false;
    }
    return true;
}

void decide(TextEncodingSniffer& sniffer, TextEncoding verdict) {
    sniffer.decided = true;
    sniffer.verdict = verdict;
}

}  // namespace

// State carries over between calls, so a character or mark may be cut anywhere by a chunk's end.
// Returns true once the verdict is final. Valid UTF-8 without a mark stays undecided until the end
// mark, since a later byte may still break it.
bool sniff_text(TextEncodingSniffer& sniffer, std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at != end) {
        if (sniffer.decided) return true;
        // Plain ASCII past the start, the bulk of most files, changes nothing but the count.
        if (sniffer.continuation_left == 0 && sniffer.seen >= sniffer.start.size()) {
            const unsigned char* stop = at;
            while (stop != end && *stop < first_non_ascii && *stop != end_mark) ++stop;
            sniffer.seen += static_cast<std::size_t>(stop - at);
            at = stop;
            if (at == end) break;
        }
        const unsigned char byte = *at++;
        if (byte == end_mark) {
            // The text ends here, so a sequence still unfinished can never be completed and counts
            // against UTF-8.
            decide(sniffer, sniffed_encoding(sniffer, true));
            return true;
        }
        if (sniffer.seen < sniffer.start.size()) sniffer.start[sniffer.seen] = byte;
        ++sniffer.seen;

        TextEncoding marked{};
        // Tested before not_utf8: in FF FE the first byte already rules out UTF-8, yet the second
        // completes a UTF-16 mark.
        if (sniffer.seen <= sniffer.start.size() && find_mark(sniffer, marked)) {
            decide(sniffer, marked);
            return true;
        }
        if (sniffer.not_utf8) {
            // Only a UTF-16 mark could still change the verdict, within the first two bytes.
            if (sniffer.seen >= 2) decide(sniffer, TextEncoding::eight_bit);
            continue;
        }
        if (sniffer.continuation_left > 0) {
            if (!is_continuation(byte)) {
                sniffer.not_utf8 = true;
                if (sniffer.seen >= 2) decide(sniffer, TextEncoding::eight_bit);
                continue;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 130 to 8364 (U+20AC).
            sniffer.sequence_value = (sniffer.sequence_value << 6) | (byte & 0x3Fu);
            if (--sniffer.continuation_left == 0) {
                // Well-placed continuation bytes are not enough: the value must also be valid for
                // its length before it counts as a sign of UTF-8.
                if (is_scalar(sniffer.sequence_value, sniffer.sequence_length)) {
                    sniffer.saw_multi_byte = true;
                } else {
                    sniffer.not_utf8 = true;
                    if (sniffer.seen >= 2) decide(sniffer, TextEncoding::eight_bit);
                }
            }
            continue;
        }
        const Lead lead = utf8_lead(byte);
        if (lead.length == 0) {
            sniffer.not_utf8 = true;
            if (sniffer.seen >= 2) decide(sniffer, TextEncoding::eight_bit);
        } else if (lead.length > 1) {
            sniffer.sequence_length = lead.length;
            sniffer.sequence_value = lead.bits;
            sniffer.continuation_left = lead.length - 1;
        }
    }
    return sniffer.decided;
}

// With whole_file false a cut sequence is forgiven: C3 A4 E2 gives utf8, but eight_bit when the
// file ends there.
TextEncoding sniffed_encoding(const TextEncodingSniffer& sniffer, bool whole_file) {
    if (sniffer.decided) return sniffer.verdict;
    TextEncoding marked{};
    if (find_mark(sniffer, marked)) return marked;
    if (sniffer.not_utf8) return TextEncoding::eight_bit;
    if (sniffer.continuation_left > 0 && whole_file) return TextEncoding::eight_bit;
    // Pure ASCII ends up as eight_bit, since no multi-byte character was seen.
    return sniffer.saw_multi_byte ? TextEncoding::utf8 : TextEncoding::eight_bit;
}

TextEncoding detect_text_encoding(std::string_view whole_file) {
    TextEncodingSniffer sniffer;
    // The result can be ignored, as sniffed_encoding also settles an undecided sniffer.
    sniff_text(sniffer, whole_file);
    return sniffed_encoding(sniffer, true);
}

}  // namespace text_source
