/*
 * Loads libcurl once per process at run time and fills a static table of its functions. call_once
 * runs load, which opens the library, resolves every function and runs global initialisation. Only
 * when all three steps succeed is the table published through the atomic pointer; otherwise s_why
 * holds the reason. A failure is final, because the once-flag means later calls never retry.
 */
#include "sniffer/curllib.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#ifndef QUAVORO_CURL_LIBRARY
#define QUAVORO_CURL_LIBRARY "libcurl.so.4"
#endif

namespace {

std::once_flag s_loadOnce;
// Set as load's last step, so a non-null value always points to a complete, initialised table.
std::atomic<const CurlLib*> s_lib{nullptr};
QString s_why;

template <typename F> bool resolve(void* library, const char* name, F* fn) {
    *fn = reinterpret_cast<F>(::dlsym(library, name));
    if (!*fn)
        s_why = QStringLiteral("libcurl lacks %1").arg(QLatin1String(name));
    return *fn != nullptr;
}

void load() {
    const char* file = QUAVORO_CURL_LIBRARY;
    // Never unloaded (see the header).
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        // dlerror may return null, in which case the file name is shown instead.
        const char* error = ::dlerror();
        s_why = QStringLiteral("libcurl could not be loaded (%1)")
                    .arg(QString::fromLocal8Bit(error ? error : file));
        return;
    }
    // The table is static so that its address, once published, stays valid for the rest of the
    // process.
    static CurlLib lib;
    const bool all = resolve(library, "curl_global_init", &lib.global_init) &&
                     resolve(library, "curl_easy_init", &lib.easy_init) &&
                     resolve(library, "curl_easy_setopt", &lib.easy_setopt) &&
                     resolve(library, "curl_easy_getinfo", &lib.easy_getinfo) &&
                     resolve(library, "curl_easy_strerror", &lib.easy_strerror) &&
                     resolve(library, "curl_easy_cleanup", &lib.easy_cleanup) &&
                     resolve(library, "curl_slist_append", &lib.slist_append) &&
                     resolve(library, "curl_slist_free_all", &lib.slist_free_all) &&
                     resolve(library, "curl_multi_init", &lib.multi_init) &&
                     resolve(library, "curl_multi_add_handle", &lib.multi_add_handle) &&
                     resolve(library, "curl_multi_remove_handle", &lib.multi_remove_handle) &&
                     resolve(library, "curl_multi_perform", &lib.multi_perform) &&
                     resolve(library, "curl_multi_info_read", &lib.multi_info_read) &&
                     resolve(library, "curl_multi_poll", &lib.multi_poll) &&
                     resolve(library, "curl_multi_wakeup", &lib.multi_wakeup) &&
                     resolve(library, "curl_multi_strerror", &lib.multi_strerror) &&
                     resolve(library, "curl_multi_cleanup", &lib.multi_cleanup);
    if (!all)
        return;
    // Runs exactly once, since load only ever runs inside call_once.
    const CURLcode init = lib.global_init(CURL_GLOBAL_DEFAULT);
    if (init != CURLE_OK) {
        s_why = QStringLiteral("libcurl could not start (%1)")
                    .arg(QString::fromUtf8(lib.easy_strerror(init)));
        return;
    }
    s_lib = &lib;
}

} // namespace

const CurlLib* LoadCurlLib(QString* why) {
    std::call_once(s_loadOnce, load);
    const CurlLib* lib = s_lib.load();
    if (!lib && why)
        *why = s_why; // written only inside the call_once, read after it
    return lib;
}

// Only reads the pointer and never triggers loading.
bool IsCurlLibLoaded() {
    return s_lib.load() != nullptr;
}
