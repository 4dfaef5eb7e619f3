#pragma once
// libcurl, loaded with dlopen on the first download: it and the libraries only it needs
// (LDAP, RTMP, SSH, HTTP/2, PSL ...) cost nothing at start-up and nothing in a session
// that downloads nothing. Only libcurl's header is compiled in; its functions are reached
// through the table below. The library stays loaded to the end of the process: a name
// lookup it left behind may still be running. The build names the library
// (QUAVORO_CURL_LIBRARY, "libcurl.so.4" by default).

#include <QString>

#include <curl/curl.h>

struct CurlLib {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_strerror) multi_strerror;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

// libcurl's functions, the library loaded and initialised on the first call (once per
// process, whatever the outcome). Null, with *why, when it can not be loaded or lacks a
// function. Any thread.
const CurlLib* LoadCurlLib(QString* why);

// True once libcurl has been loaded. Any thread.
bool IsCurlLibLoaded();
