// The catalogues built into the program, by language. A file of its own, so that a program that
// reads the installed catalogues instead (the desktop program, the renderer) does not carry
// their bytes: the linker takes this file, and the built-in bytes, only where it is called.

#include "common/catalogue.h"

namespace common {

std::optional<EmbeddedCatalogue> catalogue_for(const std::vector<std::string>& asked) {
    for (const std::string& language : asked) {
        if (language == source_language || language.starts_with("en_")) return std::nullopt;
        for (const EmbeddedCatalogue& catalogue : embedded_catalogues()) {
            if (catalogue.language == language) return catalogue;
        }
    }
    return std::nullopt;
}

std::string translated(const std::optional<EmbeddedCatalogue>& catalogue,
                       std::string_view english) {
    if (catalogue) {
        if (const auto text = look_up(catalogue->mo, english)) return std::string(*text);
    }
    return std::string(english);
}

}  // namespace common
