#include "render/text_file.h"

#include <stdexcept>

#include "text_source/decoding_files.h"

namespace render {

void read_text_from(text_source::TextReader& reader, text_source::DecodingFiles& files,
                    const std::string& path) {
    // Only a regular file, or a folder's regular teksti.txt, is read: anything else (a missing
    // name, a folder without it, a FIFO, a device, a file that may not be read) is refused here,
    // before any output, with the system's reason. A FIFO is opened without waiting for it.
    if (const std::string reason = text_source::person_text_refusal(path); !reason.empty())
        throw std::runtime_error(path + ": " + reason);
    text_source::read_person_text(reader, files, path);
}

}  // namespace render
