#pragma once
// The records of one presenter on the headless display, with the clock of the caller's choice
// (backends::posix::SystemClock for the pace on real time, backends::headless::VirtualClock for
// pure cost), for benchmarks and tests that call presenter steps directly rather than running whole
// sessions. The screen is open and the tone service started. Used on one thread.

#include <string_view>

#include "backends/headless/headless_display.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "console/tones/tones.h"
#include "presenter/presenter.h"
#include "presenter/records.h"

namespace test_support {

// A process whose output goes nowhere and which has no terminal.
class SilentTerminal final : public console::TerminalPort {
public:
    void write_output(std::string_view) override {}
    bool input_and_output_are_terminals() override { return false; }
    void discard_typed_keys() override {}
    void wait_for_terminal_key() override {}
};

template <typename ClockType>
struct HeadlessRecords : presenter::Records {
    backends::headless::HeadlessDisplay display;
    ClockType clock{keys};
    SilentTerminal terminal;
    presenter::Presenter presenter{presenter::make_presenter(*this, clock, terminal)};

    HeadlessRecords() : presenter::Records(display) {
        console::init_tones(tones);
        console::open_screen(screen, console::graphics_mode);
    }
    ~HeadlessRecords() { console::stop_tones(tones); }
    HeadlessRecords(const HeadlessRecords&) = delete;
    HeadlessRecords& operator=(const HeadlessRecords&) = delete;
};

}  // namespace test_support
