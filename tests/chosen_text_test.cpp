// A text chosen in the page, as the bytes the classic reader then reads.

#include "web/chosen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both strings are built from plain literals, so a case holding a zero byte would be cut short
// there.
struct ChosenTextCase {
    const char* name;
    std::string file;
    std::string classic;
};

// One stray byte decides for the whole text: in "\xc3\xa4 and \xe4" the lone \xe4 breaks the
// UTF-8, so the valid pair before it stays two bytes as well. The euro sign has no byte to become
// and is dropped, which leaves " 5".
const std::vector<ChosenTextCase> chosen_text_cases = {
    {"classic bytes unchanged", "S\xe4\xe4 on\r\nhyv\xe4\r\n", "S\xe4\xe4 on\r\nhyv\xe4\r\n"},
    {"code page 437 unchanged", "\x84\x94\x86\r\n", "\x84\x94\x86\r\n"},
    {"utf-8 letters", "\xc3\xa4\xc3\xb6\xc3\xa5\xc3\x84\xc3\x96\xc3\x85\r\n",
     "\x84\x94\x86\x8e\x99\x8f\r\n"},
    {"utf-8 byte order mark", "\xef\xbb\xbfok\r\n", "ok\r\n"},
    {"lone line feeds", "yksi\nkaksi\n", "yksi\r\nkaksi\r\n"},
    {"carriage returns alone", "yksi\rkaksi\r", "yksi\rkaksi\r"},
    {"line feed first", "\nx", "\r\nx"},
    {"no byte for the character", "\xe2\x82\xac 5\n", " 5\r\n"},
    {"broken utf-8 reads as eight-bit", "\xc3\xa4 and \xe4\n", "\xc3\xa4 and \xe4\r\n"},
    {"empty", "", ""},
};

class ChosenText : public testing::TestWithParam<ChosenTextCase> {};

TEST_P(ChosenText, BecomesTheClassicBytes) {
    EXPECT_EQ(web::classic_bytes_of_chosen_text(GetParam().file), GetParam().classic);
}

INSTANTIATE_TEST_SUITE_P(Texts, ChosenText, testing::ValuesIn(chosen_text_cases),
                         [](const testing::TestParamInfo<ChosenTextCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "utf-8 letters" runs as "utf_8_letters". Names that
                             // differ only in punctuation would collide.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
