/*
 * Loads the FFmpeg decoder module lazily and forwards decoder requests to its one exported
 * function. OpenFfmpegDecoder runs LoadModule exactly once per process through s_loadOnce.
 * LoadModule publishes the entry point in the atomic s_open, which both public functions then read
 * without a lock. If loading fails, s_open stays null, nothing is retried, and every later open
 * returns null.
 */
#include "platform/ffmpegmodule.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace qaudio {

namespace {

constexpr char kModuleFile[] = "libquavoro_ffmpeg.so";

std::once_flag s_loadOnce;
std::atomic<QuavoroOpenFfmpegDecoderFn> s_open{nullptr};

std::string ProgramFolder() {
    char exe[PATH_MAX];
    // readlink writes no terminator, so the returned length n bounds the string instead.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return std::string();
    const std::string path(exe, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* OpenModule(const std::string& path) {
    // The module is never unloaded: decoders it made may live to the end of the process.
    return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

void LoadModule() {
    void* module = nullptr;
    const char* named = std::getenv("QUAVORO_FFMPEG_MODULE");
    // An empty variable counts as unset, so the search beside the program runs.
    if (named && *named) {
        module = OpenModule(named);
    } else {
        const std::string folder = ProgramFolder();
        if (!folder.empty())
            module = OpenModule(folder + '/' + kModuleFile);
#ifdef QUAVORO_FFMPEG_MODULE_DIR
        if (!module)
            module = OpenModule(std::string(QUAVORO_FFMPEG_MODULE_DIR) + '/' + kModuleFile);
#endif
    }
    if (!module) {
        // dlerror describes the last failed dlopen; when it returns null, the module's file name
        // is printed.
        const char* why = ::dlerror();
        std::fprintf(stderr, "FFmpeg decoders not available: %s\n", why ? why : kModuleFile);
        return;
    }
    s_open =
        reinterpret_cast<QuavoroOpenFfmpegDecoderFn>(::dlsym(module, "QuavoroOpenFfmpegDecoder"));
}

} // namespace

std::unique_ptr<AudioDecoder> OpenFfmpegDecoder(const char* path, bool prescan, bool* outOfMemory) {
    *outOfMemory = false;
    std::call_once(s_loadOnce, LoadModule);
    const QuavoroOpenFfmpegDecoderFn open = s_open.load();
    if (!open)
        return nullptr;
    // The module reports through an int, which is turned into the bool out-parameter here.
    int oom = 0;
    std::unique_ptr<AudioDecoder> dec(open(path, prescan ? 1 : 0, &oom));
    *outOfMemory = oom != 0;
    return dec;
}

bool IsFfmpegModuleLoaded() {
    return s_open.load() != nullptr;
}

} // namespace qaudio
