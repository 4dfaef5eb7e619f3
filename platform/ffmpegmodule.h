#pragma once
// FFmpeg's decoders live in a shared module of their own ("libquavoro_ffmpeg.so", built
// beside the program), loaded with dlopen the first time a file needs them: FFmpeg's
// libraries, and the hundred more they pull in, cost nothing at start-up and nothing in
// a session that opens only what libsndfile reads.
//
// The module is looked for beside the running program, then in the build's program
// folder; QUAVORO_FFMPEG_MODULE (a path) names the one file to load instead.

#include "platform/audiodecoder.h"

#include <memory>

#define QUAVORO_FFMPEG_EXPORT __attribute__((visibility("default")))

namespace qaudio {

// Opens path (UTF-8) with FFmpeg's decoders, loading the module on first use (once per
// process, whatever the outcome). Null when the module or FFmpeg's libraries cannot be
// loaded, or FFmpeg cannot read the file; *outOfMemory then tells whether memory ran out
// (the module catches that). Any thread.
std::unique_ptr<AudioDecoder> OpenFfmpegDecoder(const char* path, bool prescan, bool* outOfMemory);

// True once the module has been loaded. Any thread.
bool IsFfmpegModuleLoaded();

} // namespace qaudio

// The module's one entry point: an FFmpeg decoder of path (owned by the caller, deleted
// through its virtual destructor; the module stays loaded), or null with *outOfMemory 1
// when memory ran out, 0 otherwise.
extern "C" {
typedef qaudio::AudioDecoder* (*QuavoroOpenFfmpegDecoderFn)(const char* path, int prescan,
                                                            int* outOfMemory);
}
