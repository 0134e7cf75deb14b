// sunvarolmi-render's entry: reads the command line and renders, turning every failure into one
// line on standard error and an exit status (2 bad input, 1 a failed write).

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "render/render_options.h"
#include "render/render_run.h"

int main(int argc, char** argv) {
    const render::ParsedCommandLine parsed = render::parse_command_line(argc, argv);
    if (!parsed.mistake.empty()) {
        std::fprintf(stderr, "sunvarolmi-render: %s (see sunvarolmi-render --help)\n",
                     parsed.mistake.c_str());
        return 2;
    }
    if (parsed.request == render::Request::help) {
        std::fputs(render::usage_text, stdout);
        return 0;
    }
    if (parsed.request == render::Request::version) {
        std::puts("sunvarolmi-render 1.0");
        return 0;
    }
    try {
        render::run_render(parsed.options, isatty(STDERR_FILENO) == 1);
    } catch (const render::RenderFailure& failure) {
        std::fprintf(stderr, "sunvarolmi-render: %s\n", failure.reason.c_str());
        return failure.status;
    }
    return EXIT_SUCCESS;
}
