#pragma once
// Shared pieces of the engine tests: an event sink standing in for the main window and
// a session that runs the no-sound device with a capture file.

#include "audiotestutil.h"
#include "base/globals.h"
#include "base/messageevent.h"
#include "common/spinuntil.h"
#include "platform/audiolib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <vector>

// Records what the engine posts to the main window.
class EventSink : public QObject {
public:
    int ticks = 0;
    std::vector<int> states;
    std::vector<int> percents;

    bool event(QEvent* e) override {
        switch (static_cast<int>(e->type())) {
        case PositionTickEventType:
            ++ticks;
            return true;
        case PlayStateEventType:
            states.push_back(Payload(e));
            return true;
        case PercentageEventType:
            percents.push_back(Payload(e));
            return true;
        default:
            return QObject::event(e);
        }
    }
    void clear() {
        ticks = 0;
        states.clear();
        percents.clear();
    }

private:
    static int Payload(QEvent* e) {
        auto* m = static_cast<MessageEvent*>(e);
        int v = -999;
        if (m->m_nSize == 4)
            std::memcpy(&v, m->m_pData, 4);
        return v;
    }
};

// The no-sound device writing to a capture file, from construction to finish().
class CaptureSession {
public:
    explicit CaptureSession(const QString& file) : m_file(file) {
        qputenv("QUAVORO_AUDIO_CAPTURE", file.toUtf8());
        m_ok = BASS_Init(-1, 44100, 0, nullptr, nullptr);
        m_clock.start();
    }
    ~CaptureSession() { finish(); }
    bool ok() const { return m_ok; }
    // Capture frame that corresponds to now (the device runs at real-time pace).
    long frameNow() const { return static_cast<long>(m_clock.nsecsElapsed() / 1e9 * 44100); }
    testaudio::Audio finish() {
        if (m_ok) {
            BASS_Free();
            m_ok = false;
        }
        return testaudio::ReadWav(m_file.toStdString());
    }

private:
    QString m_file;
    bool m_ok = false;
    QElapsedTimer m_clock;
};
