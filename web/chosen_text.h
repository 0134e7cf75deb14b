#pragma once
// A text the person chose in the page (dropped, picked or named in the address), made into the
// bytes the classic reader reads, as the command line does with a FILE: UTF-8 becomes code page
// 437 and lone LF line ends become CR LF; other bytes are left as the classic run reads them.
// Pure; called on the browser's main thread before a presentation starts, and by the tests.

#include <string>
#include <string_view>

namespace web {

std::string classic_bytes_of_chosen_text(std::string_view file);

}  // namespace web
