#pragma once
// The broadcast of a talk (--broadcast URL), made on the main thread before any other starts:
// the talk's text and options for its first message, the key log that turns the keys into
// messages, and the publisher that posts them. The presenter thread writes to it; its end is
// said on that thread too.

#include <memory>
#include <string>

#include "backends/net/http_publisher.h"
#include "presenter/command_line.h"
#include "presenter/key_broadcast.h"

namespace desktop {

struct TalkBroadcast {
    std::unique_ptr<backends::net::HttpPublisher> publisher;
    std::unique_ptr<presenter::KeyBroadcast> log;  // ended first: it hands to the publisher
};

// The broadcast the command line asks for, its keys also told to `also` (the recording); the
// refusal's line in `refusal` when the text can't be broadcast.
TalkBroadcast make_talk_broadcast(const presenter::CommandLine& command, presenter::KeyLog* also,
                                  std::string& refusal);

// On the presenter thread once the talk has ended at `at`: the last message, and a bounded wait
// for what is still on its way.
void end_talk_broadcast(TalkBroadcast& broadcast, console::Nanoseconds at);

}  // namespace desktop
