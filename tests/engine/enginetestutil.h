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

// The output plays silence when the engine's queue runs dry, as on a starved machine
// right after Play, before the worker has filled its queue. Such a gap is exact zeros,
// which a played tone never holds for 2 ms. The device takes only what the queue holds
// and drops nothing, so with the gaps inside the sound cut out, durations, frequencies
// and spectra are those of the sound the engine made.
inline std::vector<float> WithoutUnderruns(const std::vector<float>& v, int rate) {
    const long first = testaudio::FirstAbove(v, 0.01f), last = testaudio::LastAbove(v, 0.01f);
    if (first < 0)
        return v;
    std::vector<float> out(v.begin(), v.begin() + first);
    long removed = 0;
    for (long i = first; i < static_cast<long>(v.size());) {
        long run = i;
        while (i <= last && run < static_cast<long>(v.size()) && v[run] == 0.0f)
            ++run;
        if (run - i >= rate / 500) {
            removed += run - i;
            i = run;
            continue;
        }
        out.push_back(v[i++]);
    }
    if (removed)
        qInfo("%.3f s of output underrun left out", double(removed) / rate);
    return out;
}
