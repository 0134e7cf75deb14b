#pragma once
// How the renderer reads its FILE: decoded as the presenter reads a FILE given on its command
// line (any name; a folder means its teksti.txt). Set up on the main thread before the
// presenter runs.

#include <string>

#include "text_source/decoding_files.h"
#include "text_source/text_reader.h"

namespace render {

// Points `reader` at `path`, read through `files`, which must outlive the reader's use. Throws
// std::runtime_error "<path>: <reason>" when it is not a regular file that can be read, or a
// folder holding one as teksti.txt (text_source::person_text_refusal).
void read_text_from(text_source::TextReader& reader, text_source::DecodingFiles& files,
                    const std::string& path);

}  // namespace render
