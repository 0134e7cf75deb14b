/*
 * Turns a --broadcast command line into a running broadcast and later ends it. make_talk_broadcast
 * reads the text once, keeps a copy in a memory file, opens the publisher and puts a key log
 * before it; the log then passes its messages to the publisher through a callback. snapshot_path
 * names the memory copy, and end_talk_broadcast tells the log of the end and waits for what is
 * unsent. Failures come back as a line in `refusal`, beside a partly filled record, so `refusal`
 * must be looked at first.
 */
#include "desktop/talk_broadcast.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "common/gettext_language.h"
#include "common/language_in_use.h"
#include "common/message_text.h"
#include "presenter/screen_texts.h"
#include "text_source/decoding_files.h"

namespace desktop {
namespace {

// The end waits this long for the last messages; the exit's own bound (a quit's 2 s) is longer.
constexpr std::chrono::milliseconds end_wait{1000};

// The address as the lines name it: without a user and password, its controls written out.
std::string shown_address(const std::string& url) {
    const std::size_t scheme_end = url.find("://");
    std::string shown = url;
    if (scheme_end != std::string::npos) {
        const std::size_t host_start = scheme_end + 3;
        const std::size_t host_end = url.find_first_of("/?#", host_start);
        // A password may itself hold an @, so the last one before the path counts. After the
        // scheme, "a:b@c@host/x@y" is searched backwards from the slash and becomes "host/x@y".
        const std::size_t at =
            url.rfind('@', host_end == std::string::npos ? url.size() : host_end);
        // An @ found before the host part would make the unsigned length below wrap round and
        // erase far too much.
        if (at != std::string::npos && at >= host_start)
            shown.erase(host_start, at + 1 - host_start);
    }
    return common::escaped_for_terminal(shown);
}

}  // namespace

// The log is made last, so a non-null `log` means that the publisher is there too.
TalkBroadcast make_talk_broadcast(const presenter::CommandLine& command, presenter::KeyLog* also,
                                  std::string& refusal) {
    TalkBroadcast broadcast;
    if (!command.broadcast) return broadcast;
    const std::string path = command.file ? text_source::person_text_path(*command.file)
                                          : std::string(presenter::text_file_name);
    const std::string shown_path = common::escaped_for_terminal(path);
    std::ifstream file(path, std::ios::binary);
    std::string text;
    if (file) {
        // One byte over the limit is enough to tell a text that just fits from a larger one,
        // without reading the rest.
        text.resize(presenter::longest_broadcast_text + 1);
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    // A text shorter than the buffer sets the fail bit as well as the end bit, so only a failure
    // without the end bit, such as a file that did not open, is refused.
    if (!file && !file.eof()) {
        refusal = "sunvarolmi: " +
                  common::message("cannot broadcast %s: it can't be read", {shown_path}) + "\n";
        return broadcast;
    }
    if (text.size() > presenter::longest_broadcast_text) {
        refusal =
            "sunvarolmi: " +
            common::message("cannot broadcast %s: it is larger than the 16 MiB a broadcast carries",
                            {shown_path}) +
            "\n";
        return broadcast;
    }
    broadcast.snapshot = ::memfd_create("sunvarolmi-broadcast-text", MFD_CLOEXEC);
    std::size_t written = 0;
    // A write may take only part of the text; the next one goes on from `written`.
    while (broadcast.snapshot >= 0 && written < text.size()) {
        const ssize_t wrote =
            ::write(broadcast.snapshot, text.data() + written, text.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            refusal =
                "sunvarolmi: cannot broadcast " + shown_path + ": " + std::strerror(errno) + "\n";
            return broadcast;
        }
        written += static_cast<std::size_t>(wrote);
    }
    // The loop was skipped in this case, so errno is still that of memfd_create.
    if (broadcast.snapshot < 0) {
        refusal = "sunvarolmi: cannot broadcast " + shown_path + ": " + std::strerror(errno) + "\n";
        return broadcast;
    }
    // The text is moved away here, so the snapshot has to be written first.
    presenter::BroadcastTalk talk{.text = std::move(text),
                                  .speed = command.speed,
                                  .clicks = command.clicks,
                                  .mirror = command.mirror,
                                  .start_page = command.start_page,
                                  .language = common::language_in_use(),
                                  .title = command.title,
                                  .author = command.author};
    try {
        broadcast.publisher = std::make_unique<backends::net::HttpPublisher>(
            *command.broadcast, shown_address(*command.broadcast), [](std::string_view line) {
                // A string_view need not end in a null, hence the explicit length.
                std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
            });
    } catch (const std::runtime_error& error) {
        refusal =
            "sunvarolmi: " +
            common::message("cannot broadcast: %s", {common::escaped_for_terminal(error.what())}) +
            "\n";
        return broadcast;
    }
    // The callback holds the publisher's own address, not a reference to `broadcast`, so the
    // record can be moved to its final owner.
    backends::net::HttpPublisher* const publisher = broadcast.publisher.get();
    broadcast.log = std::make_unique<presenter::KeyBroadcast>(
        std::move(talk),
        [publisher](std::string message, bool replaceable) {
            // The broadcast stops at the first message refused, so this is said once.
            const bool taken = publisher->publish(std::move(message), replaceable);
            if (!taken) {
                std::fputs(
                    "sunvarolmi: the broadcast fell too far behind and stopped; its "
                    "followers miss the rest of the talk\n",
                    stderr);
            }
            return taken;
        },
        also);
    return broadcast;
}

std::string snapshot_path(const TalkBroadcast& broadcast) {
    if (broadcast.snapshot < 0) return {};
    // Opening this path starts at the first byte, though the writes left the descriptor's own
    // offset at the end. It works only while the descriptor is open.
    return "/proc/self/fd/" + std::to_string(broadcast.snapshot);
}

void end_talk_broadcast(TalkBroadcast& broadcast, console::Nanoseconds at) {
    if (!broadcast.log) return;
    broadcast.log->talk_ended(at);
    // A log that has stopped skips the wait: its loss was already told.
    if (!broadcast.log->stopped() && !broadcast.publisher->finish(end_wait)) {
        std::fputs("sunvarolmi: the broadcast's last keys could not go out before the end\n",
                   stderr);
    }
}

}  // namespace desktop
