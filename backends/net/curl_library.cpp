/*
 * Opens libcurl at run time and fills a table of function pointers through which it is then
 * called. The work sits in the initialiser of a function-local static, so it runs once per
 * process, and its outcome, failure included, is kept for later calls.
 */
#include "backends/net/curl_library.h"

#include <dlfcn.h>

#include "common/language_in_use.h"

namespace backends::net {
namespace {

constexpr const char* library_name = "libcurl.so.4";

template <typename Call>
bool find(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

}  // namespace

const CurlLibrary* load_curl(std::string& why) {
    static CurlLibrary curl;
    static std::string failure;
    // The lambda writes to curl and failure, so both are declared before it.
    static const bool loaded = [] {
        // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, rather than at
        // a later call.
        void* const library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* error = dlerror();
            failure = error ? error : library_name;
            return false;
        }
        // Stops at the first missing name, which leaves the table partly filled; the caller then
        // gets nullptr, not the table.
        const bool found = find(library, "curl_global_init", curl.global_init) &&
                           find(library, "curl_easy_init", curl.easy_init) &&
                           find(library, "curl_easy_setopt", curl.easy_setopt) &&
                           find(library, "curl_easy_perform", curl.easy_perform) &&
                           find(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                           find(library, "curl_easy_strerror", curl.easy_strerror) &&
                           find(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                           find(library, "curl_slist_append", curl.slist_append) &&
                           find(library, "curl_slist_free_all", curl.slist_free_all);
        if (!found) {
            failure = common::message("%s lacks a call it should have", {library_name});
            return false;
        }
        // Not thread-safe: the publisher's thread starts after it.
        if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            failure = common::message("its set-up failed");
            return false;
        }
        return true;
    }();
    if (!loaded) {
        why = failure;
        return nullptr;
    }
    return &curl;
}

}  // namespace backends::net
