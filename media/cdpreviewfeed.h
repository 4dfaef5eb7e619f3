#pragma once
// Feeds a CD track into a playing push stream while the track is read, so a preview
// starts as soon as its first part is read. The reading runs on a thread of its own and
// stays at most the stream's queue (several seconds) ahead of what is heard.
// Start and Stop: GUI thread.

#include "media/cdtrackread.h"
#include "platform/audiolib.h"

#include <atomic>
#include <memory>
#include <thread>

class CdPreviewFeed {
public:
    ~CdPreviewFeed();
    // Stops a feed that runs, then reads reader into stream (16-bit stereo, 44100 Hz)
    // until the track ends, the stream goes or Stop is called; marks the stream's end.
    void Start(std::unique_ptr<CdTrackReader> reader, HSTREAM stream);
    // Ends the feed and waits for its thread (at most one read of the disc).
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void run(std::unique_ptr<CdTrackReader> reader, HSTREAM stream);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};
