// The text reader against real files in a temporary directory: which bytes make the lines, the
// lookup of the name, the open/read/close lifecycle, the line length limit, and the errors
// that real and injected failures of the system raise.

#include "text_source/text_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/program_error.h"

namespace text_source {
namespace {

using namespace std::string_literals;

constexpr const char* text_name = "teksti.txt";
// No fixture here has more lines; a reader that never ends is caught by this bound.
constexpr int most_lines = 10'000;

// A fresh directory under the system's temporary directory, removed at the end of the test.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "reader-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path path_;
};

// Passes every call to the real system, except the failures a test asks for. An errno value
// of 0 means "no failure"; the *_interruptions counts make that many calls fail with EINTR first.
class InjectedFiles : public SystemFiles {
public:
    int open_error = 0;
    int open_interruptions = 0;
    int mode_error = 0;
    int list_error = 0;
    int read_error = 0;
    int read_interruptions = 0;
    int close_error = 0;
    std::size_t read_slice = SIZE_MAX;  // the most bytes one read hands back
    int reads = 0;
    int closes = 0;

    int open_for_reading(const std::string& path) override {
        if (open_interruptions > 0 && open_interruptions--) return -EINTR;
        if (open_error != 0) return -open_error;
        return real().open_for_reading(path);
    }
    int file_mode(int descriptor) override {
        return mode_error != 0 ? -mode_error : real().file_mode(descriptor);
    }
    long read_bytes(int descriptor, std::span<char> into) override {
        ++reads;
        if (read_interruptions > 0 && read_interruptions--) return -EINTR;
        if (read_error != 0) return -read_error;
        return real().read_bytes(descriptor, into.first(std::min(into.size(), read_slice)));
    }
    int close_file(int descriptor) override {
        ++closes;
        const int result = real().close_file(descriptor);
        return close_error != 0 ? -close_error : result;
    }
    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override {
        return list_error != 0 ? -list_error : real().list_names(directory, visit);
    }

private:
    static SystemFiles& real() { return real_system_files(); }
};

TextReader reader_in(const TempDirectory& directory, SystemFiles* system = &real_system_files()) {
    TextReader reader;
    reader.directory = directory.path();
    reader.system = system;
    return reader;
}

// The error number an operation raises, or 0 when it returns.
template <typename Operation>
int error_of(Operation&& operation) {
    try {
        operation();
    } catch (const common::ProgramError& error) {
        return error.number();
    }
    return 0;
}

struct Outcome {
    std::vector<std::string> lines;
    int error = 0;  // the error that ended the reading
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome read_to_error(TextReader& reader) {
    Outcome outcome;
    while (outcome.error == 0 && outcome.lines.size() < most_lines) {
        outcome.error = error_of([&] { outcome.lines.push_back(read_line(reader)); });
    }
    return outcome;
}

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "{";
    for (const std::string& line : outcome.lines) *out << testing::PrintToString(line) << " ";
    *out << "error " << outcome.error << "}";
}

// ---------------------------------------------------------------------------------------------
// Which bytes make the lines.

struct LineCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // then error 62
};

const std::string end_mark = "\x1a";

const LineCase line_cases[] = {
    {"empty file", "", {}},
    {"end mark first", end_mark + "abc\r\n", {}},
    {"no line end", "abc", {"abc"}},
    {"CR at the very end", "abc\r", {"abc"}},
    {"CR CR LF ends an empty line", "a\r\r\nb\r\n", {"a", "", "b"}},
    {"byte after a lone CR is given back", "a\rb\r\n", {"a", "b"}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"LF-only line ends are text", "one\ntwo\n", {"one\ntwo\n"}},
    {"LF CR line ends are text", "one\n\rtwo\n\r", {"one\n\rtwo\n\r"}},
    {"CR after a text LF is text", "a\n\r\nb\r\n", {"a\n\r\nb"}},
    {"NUL breaks the LF CR pairing", "a\n\0\rb\r\n"s, {"a\n", "b"}},
    {"NUL dropped inside a line", "a\0b\r\n"s, {"ab"}},
    {"line of NULs is empty", "\0\0\0\r\nx"s, {"", "x"}},
    {"NUL after CR is given back, the LF after it is text", "a\r\0\nb"s, {"a", "\nb"}},
    {"end mark in the middle", "abc" + end_mark + "def\r\n", {"abc"}},
    {"end mark right after the ending CR", "abc\r" + end_mark + "def", {"abc"}},
    {"tab, 7 and 200 unchanged", "\t\a\xc8\xff\r\n", {"\t\a\xc8\xff"}},
};

class LineRules : public testing::TestWithParam<std::size_t> {};

// Each fixture is read with whole reads and with reads of 1 and 3 bytes, so that no rule
// depends on where the buffer happens to be refilled.
TEST_P(LineRules, BytesGiveTheirLines) {
    TempDirectory directory;
    for (const LineCase& fixture : line_cases) {
        SCOPED_TRACE(fixture.what);
        directory.write(text_name, fixture.bytes);
        InjectedFiles files;
        files.read_slice = GetParam();
        TextReader reader = reader_in(directory, &files);
        open_text(reader, text_name);
        EXPECT_EQ(read_to_error(reader), (Outcome{fixture.lines, common::input_past_end}));
        close_text(reader);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadSizes, LineRules, testing::Values(SIZE_MAX, 1, 3),
                         [](const auto& info) {
                             return info.param == SIZE_MAX ? std::string("WholeReads")
                                                           : "ReadsOf" + std::to_string(info.param);
                         });

// The byte-by-byte rules written out plainly, with the given-back byte held on its own, to
// compare the buffered reader with.
Outcome lines_by_rule(const std::string& bytes) {
    std::size_t at = 0;
    bool end_reached = false;
    int held = -1;
    auto take = [&]() -> int {
        if (end_reached) return -1;
        if (held != -1) return std::exchange(held, -1);
        if (at == bytes.size() || bytes[at] == '\x1a') {
            end_reached = true;
            return -1;
        }
        return static_cast<unsigned char>(bytes[at++]);
    };
    Outcome outcome{{}, common::input_past_end};
    for (int byte = take(); byte != -1; byte = take()) {
        std::string line;
        bool after_lf = false;
        for (; byte != -1; byte = take()) {
            if (byte == '\r' && !after_lf) {
                const int following = take();
                if (following != -1 && following != '\n') held = following;
                break;
            }
            if (byte != 0) line += static_cast<char>(byte);
            after_lf = byte == '\n';
        }
        outcome.lines.push_back(line);
    }
    return outcome;
}

// Random bytes, heavy in the four that mean something, read in random slices.
TEST(LineRules, RandomBytesMatchTheByteByByteRules) {
    TempDirectory directory;
    std::mt19937 random(20261222);
    const std::string alphabet = "\0\n\r\x1a"s + "ab\xc8";
    for (int round = 0; round < 300; ++round) {
        std::string bytes(random() % 60, ' ');
        for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
        if (round % 2 == 0) std::erase(bytes, '\x1a');
        directory.write(text_name, bytes);
        InjectedFiles files;
        files.read_slice = 1 + random() % 5;
        TextReader reader = reader_in(directory, &files);
        open_text(reader, text_name);
        ASSERT_EQ(read_to_error(reader), lines_by_rule(bytes)) << testing::PrintToString(bytes);
        close_text(reader);
    }
}

// ---------------------------------------------------------------------------------------------
// The lookup of the name: each file holds its own name, so the line read shows which one opened.

struct LookupCase {
    std::vector<std::string> files;
    const char* asked;
    const char* opened;  // nullptr: error 53
};

const LookupCase lookup_cases[] = {
    {{"TEKSTI.TXT"}, "teksti.txt", "TEKSTI.TXT"},
    {{"Teksti.Txt"}, "TEKSTI.txt", "Teksti.Txt"},
    {{"TEKSTI.TXT", "teksti.txt", "Teksti.txt"}, "teksti.txt", "teksti.txt"},
    {{"TEKSTI.TXT", "Teksti.txt"}, "teksti.txt", "TEKSTI.TXT"},
    {{"teksti.txt.bak", "teksti.tx"}, "teksti.txt", nullptr},
    {{"TEKST\xc4.TXT"}, "tekst\xc4.txt", "TEKST\xc4.TXT"},
    {{"tekst\xc4.txt"}, "tekst\xe4.txt", nullptr},  // only a-z and A-Z are matched loosely
};

TEST(Lookup, LettersMatchWithoutCaseAndAnExactNameWins) {
    for (const LookupCase& fixture : lookup_cases) {
        SCOPED_TRACE(fixture.asked);
        TempDirectory directory;
        for (const std::string& name : fixture.files) directory.write(name, name);
        TextReader reader = reader_in(directory);
        if (fixture.opened == nullptr) {
            EXPECT_EQ(error_of([&] { open_text(reader, fixture.asked); }), common::file_not_found);
            continue;
        }
        open_text(reader, fixture.asked);
        EXPECT_EQ(read_line(reader), fixture.opened);
        close_text(reader);
    }
}

TEST(Lookup, NameInSubdirectoryAndEachOpenLooksAgain) {
    TempDirectory directory;
    std::filesystem::create_directory(directory.path() / "osa");
    directory.write("osa/Teksti.TXT", "first\r\n");
    TextReader reader = reader_in(directory);
    open_text(reader, "osa/teksti.txt");
    EXPECT_EQ(read_line(reader), "first");
    close_text(reader);

    // Replaced while closed: the next open reads the new file.
    directory.write("osa/new", "second\r\n");
    std::filesystem::rename(directory.path() / "osa/new", directory.path() / "osa/Teksti.TXT");
    open_text(reader, "osa/teksti.txt");
    EXPECT_EQ(read_line(reader), "second");
    close_text(reader);
}

// ---------------------------------------------------------------------------------------------
// Open, read and close in the presenter's orders.

TEST(Lifecycle, OpenReadCloseInEveryOrder) {
    TempDirectory directory;
    directory.write(text_name, "one\r\ntwo\r\nthree\r\n");
    InjectedFiles files;
    TextReader reader = reader_in(directory, &files);

    EXPECT_EQ(error_of([&] { read_line(reader); }), common::bad_file_name_or_number);
    close_text(reader);  // nothing open: no effect
    EXPECT_EQ(files.closes, 0);

    open_text(reader, text_name);
    EXPECT_EQ(read_line(reader), "one");
    EXPECT_EQ(error_of([&] { open_text(reader, text_name); }), common::file_already_open);
    EXPECT_EQ(read_line(reader), "two");  // still open, at its position
    EXPECT_EQ(read_line(reader), "three");
    EXPECT_FALSE(reader.end_reached);  // the LF after the last CR was taken, the end not yet met

    EXPECT_EQ(error_of([&] { read_line(reader); }), common::input_past_end);
    EXPECT_TRUE(reader.end_reached);
    const int reads_at_end = files.reads;
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::input_past_end);
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::input_past_end);
    EXPECT_EQ(files.reads, reads_at_end);  // the end is not looked for again
    EXPECT_EQ(error_of([&] { open_text(reader, text_name); }), common::file_already_open);

    close_text(reader);
    close_text(reader);
    EXPECT_EQ(files.closes, 1);
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::bad_file_name_or_number);

    open_text(reader, text_name);
    EXPECT_FALSE(reader.end_reached);
    EXPECT_EQ(read_line(reader), "one");
    close_text(reader);
}

// A file cut short while open ends the text where the cut is; no line comes from beyond it.
TEST(Lifecycle, FileCutShortWhileOpenEndsTheText) {
    TempDirectory directory;
    std::string bytes;
    for (int i = 0; i < 5000; ++i) bytes += std::string(79, 'a' + i % 26) + "\r\n";
    directory.write(text_name, bytes);
    TextReader reader = reader_in(directory);
    open_text(reader, text_name);
    EXPECT_EQ(read_line(reader), std::string(79, 'a'));
    std::filesystem::resize_file(directory.path() / text_name, 0);
    const Outcome rest = read_to_error(reader);
    EXPECT_EQ(rest.error, common::input_past_end);
    EXPECT_LT(rest.lines.size(), 5000u);
    close_text(reader);
}

// ---------------------------------------------------------------------------------------------
// The line length limit.

TEST(LineLimit, LongLinesWholeUpToTheLimitAndErrorBeyond) {
    TempDirectory directory;
    InjectedFiles files;
    files.read_slice = 1000;  // the limit is passed inside a run and across refills
    TextReader reader = reader_in(directory, &files);

    directory.write(text_name, std::string(29'000, 'x') + "\r\n" +
                                   std::string(max_line_length, 'y') + "\r\nend\r\n");
    open_text(reader, text_name);
    EXPECT_EQ(read_line(reader), std::string(29'000, 'x'));
    EXPECT_EQ(read_line(reader), std::string(max_line_length, 'y'));
    EXPECT_EQ(read_line(reader), "end");
    close_text(reader);

    // The bytes up to the one that passes the limit are lost; reading goes on from there.
    directory.write(text_name, std::string(40'000, 'x') + "\r\nend\r\n");
    open_text(reader, text_name);
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::out_of_string_space);
    EXPECT_EQ(read_line(reader), std::string(40'000 - max_line_length - 1, 'x'));
    EXPECT_EQ(read_line(reader), "end");
    close_text(reader);

    // NULs take no room; LFs of the text do.
    directory.write(text_name, std::string(max_line_length, 'z') + "\0\0\r\n"s +
                                   std::string(max_line_length, '\n') + "\n");
    open_text(reader, text_name);
    EXPECT_EQ(read_line(reader), std::string(max_line_length, 'z'));
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::out_of_string_space);
    close_text(reader);
}

// ---------------------------------------------------------------------------------------------
// Errors from real conditions the test makes.

TEST(OpenErrors, RealConditions) {
    TempDirectory directory;
    std::filesystem::create_directories(directory.path() / "hakemisto" / "teksti.txt");
    std::filesystem::create_directory(directory.path() / "putki");
    ASSERT_EQ(::mkfifo((directory.path() / "putki" / "teksti.txt").c_str(), 0600), 0);
    directory.write("tavallinen", "file, not a directory");
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"puuttuu.txt", common::file_not_found},
        {"puuttuu/teksti.txt", common::path_not_found},
        {"tavallinen/teksti.txt", common::path_not_found},
        {"hakemisto/teksti.txt", common::path_file_access_error},  // a directory
        {"putki/teksti.txt", common::path_file_access_error},      // a FIFO: refused, no wait
        {"", common::bad_file_name_or_number},
        {"teksti*.txt", common::bad_file_name},
        {"a:teksti.txt", common::bad_file_name},
        {"teksti\n.txt", common::bad_file_name},
    };
    directory.write(text_name, "line\r\n");
    TextReader reader = reader_in(directory);
    for (const Case& fixture : cases) {
        SCOPED_TRACE(fixture.name);
        EXPECT_EQ(error_of([&] { open_text(reader, fixture.name); }), fixture.error);
        EXPECT_EQ(error_of([&] { read_line(reader); }), common::bad_file_name_or_number);
    }
    // A failed open leaves nothing open: the next open succeeds.
    open_text(reader, text_name);
    EXPECT_EQ(read_line(reader), "line");
    close_text(reader);
}

TEST(OpenErrors, FileWithoutReadPermission) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
    TempDirectory directory;
    directory.write(text_name, "secret\r\n");
    std::filesystem::permissions(directory.path() / text_name, std::filesystem::perms::none);
    TextReader reader = reader_in(directory);
    EXPECT_EQ(error_of([&] { open_text(reader, text_name); }), common::path_file_access_error);
}

// ---------------------------------------------------------------------------------------------
// Errors from injected failures of the system.

enum class Failing { open, mode, list, read };

struct InjectedCase {
    Failing step;
    int system_error;
    int error;
};

const InjectedCase injected_cases[] = {
    {Failing::open, EIO, common::device_io_error},
    {Failing::open, ENOMEM, common::out_of_memory},
    {Failing::open, EMFILE, common::file_not_found},
    {Failing::open, ENFILE, common::file_not_found},
    {Failing::open, EACCES, common::path_file_access_error},
    {Failing::open, EAGAIN, common::permission_denied},
    {Failing::open, ENOMEDIUM, common::disk_not_ready},
    {Failing::open, EMEDIUMTYPE, common::disk_media_error},
    {Failing::open, ENXIO, common::device_unavailable},
    {Failing::open, ELOOP, common::file_not_found},
    {Failing::mode, EIO, common::device_io_error},
    {Failing::list, EIO, common::device_io_error},
    {Failing::list, ENOENT, common::path_not_found},
    {Failing::read, EIO, common::device_io_error},
    {Failing::read, EAGAIN, common::permission_denied},
    {Failing::read, ENOMEDIUM, common::disk_not_ready},
    {Failing::read, EBADF, common::path_file_access_error},
    {Failing::read, EISDIR, common::path_file_access_error},
};

TEST(InjectedErrors, SystemRefusalsMapOntoTheErrorTable) {
    TempDirectory directory;
    // Stored in capitals, so that the exact open misses and the directory is searched.
    directory.write("TEKSTI.TXT", "one\r\ntwo\r\n");
    for (const InjectedCase& fixture : injected_cases) {
        SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(fixture.step) << " errno "
                                        << fixture.system_error);
        InjectedFiles files;
        TextReader reader = reader_in(directory, &files);
        int& failure = fixture.step == Failing::open   ? files.open_error
                       : fixture.step == Failing::mode ? files.mode_error
                       : fixture.step == Failing::list ? files.list_error
                                                       : files.read_error;
        if (fixture.step != Failing::read) {
            failure = fixture.system_error;
            EXPECT_EQ(error_of([&] { open_text(reader, text_name); }), fixture.error);
            failure = 0;
            // Nothing was left open, not even a descriptor.
            EXPECT_EQ(error_of([&] { read_line(reader); }), common::bad_file_name_or_number);
            EXPECT_EQ(files.closes, fixture.step == Failing::mode ? 1 : 0);
            open_text(reader, text_name);
            EXPECT_EQ(read_line(reader), "one");
        } else {
            open_text(reader, text_name);
            failure = fixture.system_error;
            EXPECT_EQ(error_of([&] { read_line(reader); }), fixture.error);
            failure = 0;
            EXPECT_EQ(read_line(reader), "one");  // still open
        }
        close_text(reader);
    }
}

TEST(InjectedErrors, InterruptedCallsAreRetried) {
    TempDirectory directory;
    directory.write(text_name, "one\r\ntwo");
    InjectedFiles files;
    files.open_interruptions = 3;
    files.read_interruptions = 3;
    files.read_slice = 4;
    TextReader reader = reader_in(directory, &files);
    open_text(reader, text_name);
    EXPECT_EQ(read_to_error(reader), (Outcome{{"one", "two"}, common::input_past_end}));
    close_text(reader);
}

TEST(InjectedErrors, RefusedCloseStillClosesTheFile) {
    TempDirectory directory;
    directory.write(text_name, "one\r\n");
    InjectedFiles files;
    TextReader reader = reader_in(directory, &files);
    open_text(reader, text_name);
    files.close_error = EIO;
    EXPECT_EQ(error_of([&] { close_text(reader); }), common::path_file_access_error);
    EXPECT_EQ(error_of([&] { read_line(reader); }), common::bad_file_name_or_number);
    close_text(reader);  // nothing open any more: no second close
    EXPECT_EQ(files.closes, 1);

    files.close_error = EINTR;  // the descriptor is gone all the same: no error
    open_text(reader, text_name);
    EXPECT_EQ(error_of([&] { close_text(reader); }), 0);
}

}  // namespace
}  // namespace text_source
