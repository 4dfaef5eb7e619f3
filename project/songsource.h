#pragma once
// What the open flows share inside the main window: a song source checked and made
// ready before the current song is touched, and the frame that keeps the window
// disabled and its commands blocked while an open runs. GUI thread only.

#include "app/quavoro3dlg.h"
#include "media/songbusy.h"

#include <QString>

// A source whose step-0 audio is ready: the copy or conversion lies in a temporary
// file of the Temp folder, removed when the source goes unless the open took it.
struct CQuavoro3Dlg::SSongSource {
    QString m_csPath;    // the file the user chose (or the project's working copy)
    QString m_csTempWav; // the step-0 audio, until it is moved into the undo set
    int m_nSampleRate = 0;
    int m_nBytesPerSample = 2;
    int m_nChannels = 0;
    int m_nBitrate = 0;
    qint64 m_nFileSize = 0;
    // Peaks scanned before the song is touched (null when not scanned), owned here
    // until the open takes them; as the window's m_psPeaksLeft/Right.
    short* m_psPeaksLeft = nullptr;
    short* m_psPeaksRight = nullptr;
    int m_nPeakCount = 0;

    SSongSource() = default;
    ~SSongSource();
    SSongSource(const SSongSource&) = delete;
    SSongSource& operator=(const SSongSource&) = delete;
};

// Disables the window and marks it busy (see RefuseWhileSongBusy) for the scope's
// lifetime; the window is enabled again on every way out.
class CSongOpenScope {
public:
    explicit CSongOpenScope(CQuavoro3Dlg* window) : m_pWindow(window), m_busy(window->m_nSongBusy) {
        m_pWindow->setEnabled(false);
    }
    ~CSongOpenScope() { m_pWindow->setEnabled(true); }
    CSongOpenScope(const CSongOpenScope&) = delete;
    CSongOpenScope& operator=(const CSongOpenScope&) = delete;

private:
    CQuavoro3Dlg* m_pWindow;
    SongBusyScope m_busy;
};
