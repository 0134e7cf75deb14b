#include "backends/posix/system_sound_state.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <system_error>

namespace backends::posix {
namespace {

namespace fs = std::filesystem;

// Set before any thread exists. Removed at the end of the run, by whichever thread ends it
// (the exit guard may cut the orderly end short), and once more as the process exits, for what
// a library still tearing down put there meanwhile.
std::string private_folder;
std::mutex removal_mutex;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string machine_id() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream file(path);
        std::string id;
        if (file >> id && !id.empty()) return id;
    }
    return "";
}

// libpulse's folder in the user's settings, or empty when it can't be told.
fs::path pulse_config_folder() {
    const std::string config = environment("XDG_CONFIG_HOME");
    if (!config.empty()) return fs::path(config) / "pulse";
    const std::string home = environment("HOME");
    if (home.empty()) return {};
    return fs::path(home) / ".config" / "pulse";
}

// The runtime folder libpulse would use, or empty when it can't be told.
fs::path pulse_runtime_place() {
    const std::string runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return fs::path(runtime) / "pulse";
    const fs::path config = pulse_config_folder();
    const std::string id = machine_id();
    if (config.empty() || id.empty()) return {};
    return config / (id + "-runtime");
}

// A link whose folder is gone counts as there: libpulse mends it in place.
bool is_there(const fs::path& place) {
    std::error_code error;
    return place.empty() || fs::symlink_status(place, error).type() != fs::file_type::not_found;
}

bool made_private_folder() {
    if (!private_folder.empty()) return true;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return false;
    std::string name = (base / "sunvarolmi-sound-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) return false;
    private_folder = name;
    std::atexit([] { remove_private_sound_state(); });
    return true;
}

}  // namespace

void keep_sound_state_private() {
    // The runtime folder, made by libpulse inside the program's own folder. A server started
    // after the program makes its socket in the usual place: the private folder's socket is a
    // link to it, so the program finds that server too.
    const fs::path place = pulse_runtime_place();
    if (environment("PULSE_RUNTIME_PATH").empty() && !is_there(place) && made_private_folder()) {
        const fs::path folder = fs::path(private_folder) / "pulse";
        std::error_code error;
        if (::mkdir(folder.c_str(), 0700) == 0)
            fs::create_symlink(place / "native", folder / "native", error);
        setenv("PULSE_RUNTIME_PATH", folder.c_str(), 1);
    }
    // The cookie, which a client makes where there is none; a server of the same user takes
    // the client by its credentials anyway.
    const fs::path config = pulse_config_folder();
    const char* home = std::getenv("HOME");
    const bool cookie_there = is_there(config / "cookie") ||
                              (home != nullptr && is_there(fs::path(home) / ".pulse-cookie"));
    if (environment("PULSE_COOKIE").empty() && !cookie_there && made_private_folder()) {
        setenv("PULSE_COOKIE", (fs::path(private_folder) / "cookie").c_str(), 1);
    }
}

void remove_private_sound_state() {
    if (private_folder.empty()) return;
    std::lock_guard lock(removal_mutex);
    std::error_code error;
    fs::remove_all(private_folder, error);
}

}  // namespace backends::posix
