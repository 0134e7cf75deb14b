#pragma once
// Names for the cases of parameterised tests, made from what a case holds (a music string, a
// driver name), so a test's name says which case it is and stays the same from build to build.
// Called by the tests' name generators at start-up, on the main thread.

#include <string>
#include <string_view>

namespace test_support {

// `text` in letters, digits and underscores, as GoogleTest wants a name: letters and digits as
// they are, a blank as _, every other character by a word of its own ("C." gives "C_dot").
std::string case_name(std::string_view text);

}  // namespace test_support
