#pragma once
// Preview player: plays one file unchanged on the default output, beside the engine.
// GUI thread. Owns its stream and frees it when it opens another file or goes.

#include "platform/audiolib.h"

#include <QString>

class QuavoroBasicPlayer {
public:
    QuavoroBasicPlayer();
    ~QuavoroBasicPlayer();

    // Opens path; 0 on success, -1 when it cannot be decoded (no stream is left then,
    // and m_csPath keeps the previous path).
    int Create(QString path);
    // Opens a push stream of 16-bit samples, rate Hz and channels, that plays what a
    // producer queues with BASS_StreamPutData on m_hStream (one producer thread); name
    // becomes m_csPath. 0 on success, -1 when no stream could be made (none is left then).
    int CreatePush(const QString& name, int rate, int channels);
    // Plays from the current position (the start after Create or Stop): 0, or -1.
    int Play();
    // Stops and rewinds to the start (a push stream drops what it holds).
    void Stop();
    // Playing, or (a push stream) waiting for its producer.
    bool IsPlaying();

    HSTREAM m_hStream = 0;
    QString m_csPath;

    QuavoroBasicPlayer(const QuavoroBasicPlayer&) = delete;
    QuavoroBasicPlayer& operator=(const QuavoroBasicPlayer&) = delete;
};
