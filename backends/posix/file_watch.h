#pragma once
// Watches the person's text on disk, through the kernel's inotify: a thread of its own sleeps
// on the watch and wakes only when the folder holding the text changes, so a still page costs
// nothing. The folder is watched rather than the file, so an editor that writes a new file and
// renames it over the old one is seen too. Made and ended on the main thread; `changed` runs on
// the watch's thread.

#include <functional>
#include <string>
#include <thread>

namespace backends::posix {

class FileWatch {
public:
    // Watches `folder` for a file called `name` (letters a-z in any case when `any_case`, as a
    // folder's teksti.txt is found). `changed` runs once the changes of one save have settled.
    // Throws std::system_error when the watch can't be set up.
    FileWatch(const std::string& folder, std::string name, bool any_case,
              std::function<void()> changed);
    ~FileWatch();  // stops and joins the thread
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    int watch_ = -1;  // the inotify descriptor
    int stop_ = -1;   // an eventfd that ends the thread
    std::jthread thread_;
};

}  // namespace backends::posix
