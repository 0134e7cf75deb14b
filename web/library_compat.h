#pragma once
// What the page's C++ library (emscripten's libc++) lacks of the C++20 library the program is
// written against; included before every source of the page's build, and only there.

#include <bit>
#include <charconv>
#include <cstdio>
#include <memory>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std {

#if !defined(__cpp_lib_smart_ptr_for_overwrite)
template <typename T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t count) {
    return unique_ptr<T>(new remove_extent_t<T>[count]);
}
#endif

#if !defined(__cpp_lib_bit_cast)
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

// Scientific notation only, which is all the program asks for: the C library's conversion is
// exact at any precision, as to_chars is.
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format,
                                int precision) {
    if (format != chars_format::scientific) return {last, errc::invalid_argument};
    const int written = snprintf(first, static_cast<size_t>(last - first), "%.*e", precision,
                                 static_cast<double>(value));
    if (written < 0 || written >= last - first) return {last, errc::value_too_large};
    return {first + written, errc{}};
}

}  // namespace std
#endif
