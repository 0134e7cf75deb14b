// The video writer loaded when a video is asked for: from beside the renderer (the build tree),
// else from <prefix>/<libdir>/sunvarolmi as installed. It stays loaded to the process's end.

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/language_in_use.h"
#include "render/video_output.h"

#ifndef SUNVAROLMI_VIDEO_MODULE_FOLDER
// Joined to the parent of the program's folder: a program in /usr/bin looks in
// /usr/lib/sunvarolmi.
#define SUNVAROLMI_VIDEO_MODULE_FOLDER "lib/sunvarolmi"
#endif

namespace render {
namespace {

MakeVideoEntry load_video_module(const std::string& output) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? "/usr/bin" : program.parent_path();
    std::string failure;
    for (const std::filesystem::path& module :
         {folder / video_module_name,
          folder.parent_path() / SUNVAROLMI_VIDEO_MODULE_FOLDER / video_module_name}) {
        // A place without the module is passed over, but the first one that has it settles the
        // search: a module that fails to load or lacks the entry is reported, and the next place
        // isn't tried.
        if (!std::filesystem::exists(module, error)) continue;
        // RTLD_NOW binds every function at once, so a missing one is reported here and not in the
        // middle of a recording. The handle stays open because the returned entry points into the
        // module.
        void* const handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* const reason = dlerror();
            failure = reason ? reason : module.string();
            break;
        }
        if (void* const entry = dlsym(handle, video_module_entry)) {
            return reinterpret_cast<MakeVideoEntry>(entry);
        }
        failure = module.string() + ": " + video_module_entry;
        break;
    }
    if (failure.empty()) failure = video_module_name;
    throw std::runtime_error(
        common::message("%s: cannot load the video writer: %s", {output, failure}));
}

}  // namespace

std::unique_ptr<VideoOutput> make_video_output(const VideoSettings& settings) {
    // Set by the first call that succeeds and used by the later ones; a throw leaves it unset, so
    // the next call searches again.
    static const MakeVideoEntry make = load_video_module(settings.path);
    std::string reason;
    VideoOutput* const video = make(settings, reason);
    if (video == nullptr) throw std::runtime_error(reason);
    return std::unique_ptr<VideoOutput>(video);
}

}  // namespace render
