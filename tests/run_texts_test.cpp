// A run's own title, author and language in the header and the prompts, as the reader sees
// them: the person's title and name in their cells and colours in any alphabet the glyphs
// cover, cut at a word when too long, and every catalogue's texts drawn without one field
// running into another.

#include "presenter/run_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/catalogue.h"
#include "console/screen/screen_text.h"
#include "console/screen/text_screen.h"
#include "presenter/command_line.h"
#include "presenter/page_header.h"
#include "support/screen_reader.h"
#include "support/session.h"
#ifdef SUNVAROLMI_WITH_RENDER
#include "render/render_options.h"
#endif

namespace presenter {
namespace {

using test_support::row_characters;
using test_support::utf8_characters;

constexpr int red = 4;
constexpr int light_green = 10;

// The identity translation: passed to make_run_texts it leaves the looked-up texts in English, so
// the tests that use it depend on no catalogue.
std::string english(std::string_view text) { return std::string(text); }

// The characters a screen text shows.
std::u32string characters_of(std::string_view screen_text) {
    std::u32string characters;
    for (const console::GlyphIndex glyph : console::screen_text_glyphs(screen_text))
        characters += console::character_of_glyph(glyph);
    return characters;
}

// Draws the header in its constructor, so a test can make a const object and read rows from it.
// State or texts changed afterwards show after another draw_header.
struct HeaderScreen {
    test_support::Session session{std::nullopt};
    explicit HeaderScreen(ScreenTexts texts, float sound_on = 0, float page = 1) {
        console::open_screen(session.screen, console::graphics_mode);
        console::clear_screen(session.screen);
        session.presenter.state.speed = 300;
        session.presenter.state.sound_on = sound_on;
        session.presenter.state.page = page;
        session.presenter.texts = std::move(texts);
        draw_header(session.presenter);
    }
    // Rows are numbered from 1, but offsets in the returned string count from 0: what is drawn at
    // column 5 starts at offset 4.
    std::u32string row(int number) const {
        std::u32string shown = row_characters(session.screen, number);
        // Pads a row that comes back shorter than the screen, so substr at a far offset neither
        // throws nor returns fewer cells than the test compares with.
        shown.resize(console::text_columns, U' ');
        return shown;
    }
};

TEST(RunTexts, TitleAndAuthorStandInTheProgramsPlacesInAnyAlphabet) {
    const struct {
        std::string title;
        std::string author;
        std::u32string credit;
    } cases[] = {
        {"Ett föredrag om ålar", "Åsa Öberg", U"By: Åsa Öberg"},
        {"Ελληνικά για αρχάριους", "Νίκος", U"By: Νίκος"},
        {"Доклад о погоде", "Ирина Петрова", U"By: Ирина Петрова"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const HeaderScreen header(make_run_texts(english, {.title = c.title, .author = c.author}));
        const console::TextScreen& screen = header.session.screen;
        const std::u32string title = utf8_characters(c.title);
        EXPECT_TRUE(test_support::row_shows(screen, 1, 5, title, light_green));
        EXPECT_TRUE(test_support::row_shows(screen, 2, 10, c.credit, red));
        // The title's field runs from offset 4 up to the clicks text at 44, and what the title
        // leaves of these 40 cells must be blank. The third title has 15 characters, so 25 blanks
        // are expected from offset 19. A title in this table must stay within 40 characters, or
        // the unsigned subtraction wraps.
        EXPECT_EQ(header.row(1).substr(4 + title.size(), 40 - title.size()),
                  std::u32string(40 - title.size(), U' '));
    }
}

// An empty author takes the "By:" away as well, since row 2 must be blank right up to the page
// field at offset 39, which is still drawn.
TEST(RunTexts, AnEmptyTitleOrAuthorLeavesItsFieldBlank) {
    const HeaderScreen header(make_run_texts(english, {.title = "", .author = ""}));
    EXPECT_EQ(header.row(1).substr(0, 44), std::u32string(44, U' '));
    EXPECT_EQ(header.row(2).substr(0, 39), std::u32string(39, U' '));
    EXPECT_EQ(header.row(2).substr(39, 8), U"Page: 1 ");
}

TEST(RunTexts, TooLongIsCutAtAWordWithAMark) {
    // The ellipsis, in its plain spelling's three cells, as it always was.
    const std::string mark = screen_text_of("\u2026");
    const std::size_t mark_cells = console::screen_text_glyphs(mark).size();
    ASSERT_EQ(mark_cells, 3u);
    const struct {
        std::string text;
        std::size_t cells;
        std::string shown;  // before the mark; the text itself when it fits
        bool cut;
    } cases[] = {
        {"A talk about eels", 39, "A talk about eels", false},
        {std::string(39, 'x'), 39, std::string(39, 'x'), false},
        {"Annual report of the eel society for the year", 39,
         "Annual report of the eel society for", true},
        {"Annual report of the eel society  for the year", 39, "Annual report of the eel society",
         true},
        {std::string(50, 'x'), 39, std::string(39 - mark_cells, 'x'), true},
        {"Supercalifragilistic expialidocious", 20, "Supercalifragilis", true},
    };
    // Of 39 cells the mark leaves 36 for the text. "Annual report of the eel society for" is
    // exactly 36, so it stays whole; with two blanks before "for" it would need 37, so the cut
    // goes back to "society" and drops both blanks. A first word too long for the room is cut
    // mid-word: at 20 cells, 17 letters of it remain. A text of exactly 39 cells fits and gets no
    // mark.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string fitted = fit_to_cells(screen_text_of(c.text), c.cells);
        EXPECT_EQ(fitted, c.cut ? c.shown + mark : c.shown);
        EXPECT_LE(console::screen_text_glyphs(fitted).size(), c.cells);
    }
    // Letters beyond code page 437 count one cell each.
    const std::string cyrillic =
        fit_to_cells(screen_text_of("Годовой отчёт общества любителей угрей за год"), 39);
    // The first four words take 32 cells and the fifth would reach 38, past the 36 before the
    // mark. Counted in bytes the cut would come far earlier, as these letters take two each in
    // UTF-8.
    EXPECT_EQ(characters_of(cyrillic), U"Годовой отчёт общества любителей" + characters_of(mark));
}

TEST(RunTexts, ALongTitleAndNameKeepTheirFields) {
    const HeaderScreen header(make_run_texts(
        english, {.title = "The very long title of a talk that goes on and on and on",
                  .author = "Maria Magdalena Eleonora von Wurmbrand-Stuppach"}));
    // The mark is the ellipsis's plain spelling, three dots in three cells.
    const std::string title = "    The very long title of a talk that...";
    const std::string first = header.session.row(1);
    // Up to "that" the title takes 34 cells, and "goes" would bring it to 39, leaving no room for
    // the mark. With four blanks before it and three dots after, it ends at offset 40, and three
    // blanks follow.
    EXPECT_EQ(first.substr(0, 44), title + std::string(44 - title.size(), ' '));
    EXPECT_EQ(first[43], ' ');
    EXPECT_EQ(first.substr(44, 12), "Sounds:Off  ");
    const std::string second = header.session.row(2);
    // The long name's exact cut is left open here: what counts is the blank cell before the page
    // field and that the field itself is untouched.
    EXPECT_EQ(second[38], ' ');
    EXPECT_EQ(second.substr(39, 8), "Page: 1 ");
}

// The languages with a catalogue, and English, which needs none.
std::vector<std::optional<common::EmbeddedCatalogue>> every_language() {
    // std::nullopt stands for English: common::translated hands the text back unchanged for it, so
    // the same checks run over English and the catalogues.
    std::vector<std::optional<common::EmbeddedCatalogue>> languages{std::nullopt};
    for (const common::EmbeddedCatalogue& catalogue : common::embedded_catalogues())
        languages.emplace_back(catalogue);
    return languages;
}

TEST(RunTexts, EveryCatalogueHasTheSevenLanguages) {
    std::vector<std::string_view> names;
    for (const common::EmbeddedCatalogue& catalogue : common::embedded_catalogues())
        names.push_back(catalogue.language);
    // Six codes are looked for; English is the seventh and has no catalogue to find. A further
    // catalogue does not fail here, but it is not guarded until its code is in this list.
    for (const std::string_view language : {"fi", "sv", "de", "fr", "es", "ru"})
        EXPECT_NE(std::find(names.begin(), names.end(), language), names.end()) << language;
}

// Each field must read back whole at its place, with the blank cell that parts it from the
// next: a translation too long for its cells is cut or overwritten, and fails here.
TEST(RunTexts, EveryCataloguesHeaderAndPromptsFitTheirFields) {
    for (const auto& catalogue : every_language()) {
        const std::string language(catalogue ? catalogue->language : "en");
        SCOPED_TRACE(language);
        const Translate translate = [&](std::string_view text) {
            return common::translated(catalogue, text);
        };
        // The translation as it looks with unlimited room. It is not fitted to a field, so a text
        // that the header cuts differs from it.
        const auto whole = [&](std::string_view text) {
            return characters_of(screen_text_of(translate(text)));
        };
        const ScreenTexts texts = make_run_texts(translate, {.author = "Ouvol"});
        for (const float sound_on : {0.0f, 1.0f}) {
            // The largest page number the field leaves room for.
            const HeaderScreen header(texts, sound_on, 123456789);
            const std::u32string row_1 = header.row(1);
            const std::u32string row_2 = header.row(2);
            const std::u32string clicks = whole("Sounds:") + whole(sound_on == 1 ? "On" : "Off");
            // The field starts at offset 44, and offset 63 has to stay blank before the speed
            // label at 64, which leaves 63 - 44 = 19 cells.
            EXPECT_LE(clicks.size(), 19u);
            EXPECT_EQ(row_1.substr(44, clicks.size()), clicks);
            EXPECT_EQ(row_1[63], U' ');
            const std::u32string speed = whole("Text speed:");
            EXPECT_LE(speed.size(), 15u) << "the gauge's label runs past the gauge";
            EXPECT_EQ(row_1.substr(64, speed.size()), speed);
            // The name is set into the translated pattern, so a language may place it before,
            // within or after its own words. The pattern must contain "%s": without it find
            // returns npos and replace throws std::out_of_range, which fails the test. The lambda
            // returns by value, so the string is copied before the local one goes away.
            const std::u32string credit = characters_of(screen_text_of([&] {
                std::string pattern = translate("By: %s");
                return pattern.replace(pattern.find("%s"), 2, "Ouvol");
            }()));
            EXPECT_EQ(row_2.substr(9, credit.size()), credit);
            const std::u32string page =
                whole("Page:") + utf8_characters(console::format_number(123456789) + ' ');
            EXPECT_LE(39 + page.size(), 62u) << "the page number runs under the gauge";
            EXPECT_EQ(row_2.substr(39, page.size()), page);
        }
        for (const std::string_view prompt :
             {"Press ENTER for the next page or ESC to end...",
              "End of text: press ESC to end or ENTER to start again..."}) {
            const std::u32string shown = whole(prompt);
            EXPECT_LE(shown.size(), 79u) << "runs over its row";
            // Neither English prompt contains a question mark, so one in the result is taken for a
            // letter that was replaced on the way to the screen. A translation phrased as a
            // question would fail here too.
            EXPECT_EQ(shown.find(U'?'), std::u32string::npos) << "a letter without a glyph";
        }
        EXPECT_EQ(characters_of(texts.page_prompt),
                  whole("Press ENTER for the next page or ESC to end..."));
    }
}

// The Finnish catalogue speaks the program's own texts, word for word and byte for byte.
TEST(RunTexts, TheFinnishCatalogueIsTheProgramsOwnTexts) {
    const auto finnish = common::catalogue_for({"fi"});
    ASSERT_TRUE(finnish);
    const ScreenTexts texts =
        make_run_texts([&](std::string_view text) { return common::translated(finnish, text); },
                       {.text_name = "Teksti.txt"});
    // A default-constructed ScreenTexts carries the Finnish texts to compare with. The members are
    // compared one by one, so a new member is covered once it has a line here.
    const ScreenTexts classic;
    EXPECT_EQ(texts.title, classic.title);
    EXPECT_EQ(texts.author_credit, classic.author_credit);
    EXPECT_EQ(texts.speed_label, classic.speed_label);
    EXPECT_EQ(texts.clicks_label, classic.clicks_label);
    EXPECT_EQ(texts.clicks_on, classic.clicks_on);
    EXPECT_EQ(texts.clicks_off, classic.clicks_off);
    EXPECT_EQ(texts.page_label, classic.page_label);
    EXPECT_EQ(texts.page_prompt, classic.page_prompt);
    EXPECT_EQ(texts.end_of_text_message, classic.end_of_text_message);
    EXPECT_EQ(texts.file_missing_message, classic.file_missing_message);
}

// A translated --help names every option the English one names, and keeps to 80 columns.
TEST(RunTexts, EveryCataloguesHelpNamesEveryOptionWithin80Columns) {
    const std::string english(usage_text());
    std::vector<std::string> options;
    // Collects the options by scanning from "--" to the next blank, newline, bracket or quote.
    // With no such character left, end is npos and substr stops at the end of the text.
    for (std::size_t at = english.find("--"); at != std::string::npos;
         at = english.find("--", at + 2)) {
        const std::size_t end = english.find_first_of(" \n]'", at);
        options.push_back(english.substr(at, end - at));
    }
    ASSERT_GT(options.size(), 10u);
    for (const common::EmbeddedCatalogue& catalogue : common::embedded_catalogues()) {
        SCOPED_TRACE(catalogue.language);
        const std::string help = translated_usage(
            [&](std::string_view text) { return common::translated(catalogue, text); });
        // A catalogue without the help would give back the English text, which passes the option
        // check below.
        EXPECT_NE(help, english);
        for (const std::string& option : options)
            EXPECT_NE(help.find(option), std::string::npos) << option;
        // On a last line without a newline find gives npos; substr then takes the rest, and start
        // moves to the end, which stops the loop.
        for (std::size_t start = 0; start < help.size();) {
            const std::size_t end = help.find('\n', start);
            const std::u32string line = utf8_characters(help.substr(start, end - start));
            EXPECT_LE(line.size(), 80u) << help.substr(start, end - start);
            start = end == std::string::npos ? help.size() : end + 1;
        }
    }
}

// Both programs ask for their help as two texts, the first line and the rest, each whole: a
// help that grew a line while a catalogue kept the old text shows in English there below a
// translated first line.
TEST(RunTexts, EveryCatalogueHoldsBothProgramsHelpAsItStandsNow) {
    std::vector<std::string_view> helps{usage_text()};
#ifdef SUNVAROLMI_WITH_RENDER
    helps.emplace_back(render::usage_text);
#endif
    for (const common::EmbeddedCatalogue& catalogue : common::embedded_catalogues()) {
        for (const std::string_view help : helps) {
            // The newline between the two parts belongs to neither, so the keys looked up are the
            // first line without it and the remainder from the next character on.
            const std::size_t first_line_end = help.find('\n');
            for (const std::string_view text :
                 {help.substr(0, first_line_end), help.substr(first_line_end + 1)}) {
                EXPECT_TRUE(common::look_up(catalogue.mo, text))
                    << catalogue.language << " lacks the help text that begins\n"
                    << text.substr(0, text.find('\n'));
            }
        }
    }
}

TEST(RunTexts, TheLanguageComesFromTheOptionOrTheUsualVariables) {
    using Variables = std::vector<std::pair<const char*, std::string>>;
    // The rows set the order: LANGUAGE wins over LC_ALL, that over LC_MESSAGES, that over LANG,
    // and a chosen language over them all. The encoding and the @ part are dropped, and fi_FI is
    // followed by plain fi. An empty LANGUAGE counts as unset, while C and POSIX mean English, so
    // LC_ALL=POSIX hides a Finnish LANG.
    const struct {
        std::optional<std::string_view> chosen;
        Variables variables;
        std::vector<std::string> asked;
    } cases[] = {
        {std::nullopt, {}, {"en"}},
        {std::nullopt, {{"LANG", "fi_FI.UTF-8"}}, {"fi_FI", "fi"}},
        {std::nullopt, {{"LANG", "fi_FI.UTF-8"}, {"LC_MESSAGES", "sv_SE"}}, {"sv_SE", "sv"}},
        {std::nullopt, {{"LC_MESSAGES", "sv_SE"}, {"LC_ALL", "de_DE@euro"}}, {"de_DE", "de"}},
        {std::nullopt, {{"LC_ALL", "de_DE"}, {"LANGUAGE", "ru:fr_CA"}}, {"ru", "fr_CA", "fr"}},
        {std::nullopt, {{"LANGUAGE", ""}, {"LANG", "es_ES.UTF-8"}}, {"es_ES", "es"}},
        {std::nullopt, {{"LANG", "C"}}, {"en"}},
        {std::nullopt, {{"LC_ALL", "POSIX"}, {"LANG", "fi_FI"}}, {"en"}},
        {"sv", {{"LANGUAGE", "ru"}, {"LANG", "fi_FI"}}, {"sv"}},
    };
    for (const auto& c : cases) {
        // Stands in for the environment, so the result does not depend on the machine. An unset
        // variable gives nullopt, which differs from one set to an empty string.
        const auto variable = [&](const char* name) -> std::optional<std::string> {
            for (const auto& [variable_name, value] : c.variables)
                if (std::string_view(variable_name) == name) return value;
            return std::nullopt;
        };
        EXPECT_EQ(common::asked_languages(c.chosen, variable), c.asked);
    }
    // A language without a catalogue falls through to the next, and at the end to English;
    // English listed first stops there.
    EXPECT_EQ(common::catalogue_for({"pt_BR", "pt", "de"})->language, "de");
    EXPECT_FALSE(common::catalogue_for({"pt_BR", "pt"}));
    EXPECT_FALSE(common::catalogue_for({"en_GB", "en", "fi"}));
    EXPECT_EQ(common::translated(std::nullopt, "Page:"), "Page:");
}

TEST(RunTexts, ADamagedCatalogueGivesNoTranslation) {
    const common::EmbeddedCatalogue finnish = *common::catalogue_for({"fi"});
    std::vector<unsigned char> bytes(finnish.mo.begin(), finnish.mo.end());
    // The whole bytes must translate first; otherwise the empty results below would prove nothing
    // about the cuts.
    EXPECT_EQ(common::look_up(bytes, "Page:"), "Sivu:");
    // The cuts leave nothing at all, then an end inside the .mo header, then a whole header with
    // half of the file gone.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, bytes.size() / 2}) {
        const std::vector<unsigned char> short_bytes(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(common::look_up(short_bytes, "Page:")) << cut;
    }
}

}  // namespace
}  // namespace presenter
