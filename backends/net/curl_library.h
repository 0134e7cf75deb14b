#pragma once
// libcurl, loaded when a broadcast starts rather than at the program's start: its libraries
// (TLS, Kerberos, LDAP...) would otherwise weigh on every run, also one under a tight memory
// limit that never broadcasts. Loaded on the main thread before the publisher's thread starts.

#include <curl/curl.h>

#include <string>

namespace backends::net {

// The calls of libcurl the publisher makes.
struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The library, loaded once (and its global set-up run); nullptr when it can't be, with the
// reason in `why`.
const CurlLibrary* load_curl(std::string& why);

}  // namespace backends::net
