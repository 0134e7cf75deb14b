#pragma once
// The long-lived records of one presenter, made and linked in this one place: the key queue,
// the tone service, the text screen on the host's display (told of the tone service, so that
// byte 7 waits for it), the text reader and the decoding layer a person's text is read through.
// A host makes its records from these, adding its backends (the display, a clock, a terminal),
// and its presenter on them with make_presenter. Made on the host's main thread before any of
// its threads starts.

#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_port.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "console/tones/tone_service.h"
#include "presenter/presenter.h"
#include "text_source/decoding_files.h"
#include "text_source/text_reader.h"

namespace presenter {

struct Records {
    // `display` may be made after these (a host's records derive from these and hold their
    // backends as members): the screen only keeps it until it is opened.
    explicit Records(console::ScreenPort& display) : screen(display) { screen.tones = &tones; }
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    console::KeyQueue keys;
    console::ToneService tones;
    console::TextScreen screen;
    text_source::TextReader reader;
    // A person's text, read decoded (text_source::read_person_text); the classic run reads its
    // teksti.txt without it.
    text_source::DecodingFiles decoding;
};

// A presenter as it is at program start, on `records` with the host's clock and terminal.
inline Presenter make_presenter(Records& records, console::Clock& clock,
                                console::TerminalPort& terminal) {
    return make_presenter(records.screen, records.keys, records.tones, clock, terminal,
                          records.reader);
}

}  // namespace presenter
