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
    // Plays from the current position (the start after Create or Stop): 0, or -1.
    int Play();
    // Stops and rewinds to the start.
    void Stop();
    bool IsPlaying();

    HSTREAM m_hStream = 0;
    QString m_csPath;

    QuavoroBasicPlayer(const QuavoroBasicPlayer&) = delete;
    QuavoroBasicPlayer& operator=(const QuavoroBasicPlayer&) = delete;
};
