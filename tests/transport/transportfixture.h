#pragma once
// The main window with a generated song open in its engine, set up the way the open
// flow leaves it, and the no-sound device's capture for what was heard.

#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/globals.h"
#include "common/spinuntil.h"
#include "engine/diracbass.h"
#include "mainwindow/boxanswerer.h"
#include "waveview/chartctrl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace transporttest {

constexpr int kRate = 44100;

// A stereo 16-bit WAV of consecutive tones, each `seconds` long, the same on both
// channels, phase-continuous so that only the changes of tone are heard as steps.
inline bool WriteSteps(const QString& path, std::initializer_list<double> freqs, double seconds) {
    std::vector<float> mono;
    double phase = 0;
    for (double f : freqs) {
        testaudio::Append(mono, testaudio::Tone(f, seconds, kRate, 0.5, phase));
        phase += 2 * M_PI * f * seconds;
    }
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({mono, mono}));
}

// The chirp song of the loop tests: its frequency tells which moment of the song sounds.
constexpr double kChirpSeconds = 3.0;
constexpr double kChirpFrom = 200.0;  // Hz at 0 s
constexpr double kChirpSlope = 400.0; // Hz per second

inline double ChirpHz(double seconds) {
    return kChirpFrom + kChirpSlope * seconds;
}

// A chirp of amplitude 0.5 over seeded noise of 0.05, the same on both channels. The
// chirp is at its peak on every whole second: a cut there is a step of its whole
// amplitude.
inline bool WriteChirp(const QString& path) {
    const long n = static_cast<long>(kChirpSeconds * kRate);
    std::vector<float> mono(static_cast<size_t>(n));
    uint32_t seed = 4711;
    for (long i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double noise = 0.05 * (static_cast<double>(seed >> 8) / 16777216.0 - 0.5);
        const double phase = 2 * M_PI * (kChirpFrom * t + kChirpSlope * t * t / 2);
        mono[size_t(i)] = static_cast<float>(0.5 * std::cos(phase) + noise);
    }
    return testaudio::WriteWav(path.toStdString(), kRate, 2, testaudio::Interleave({mono, mono}));
}

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
    SpinUntil([] { return false; }, ms);
}

// The song's position the listener hears now, in seconds.
inline double Heard(CQuavoro3Dlg& w) {
    return w.m_pcdbPlayer->GetTruePlaybackPositionSeconds();
}

// Played to the end and shown so.
inline bool Idle(CQuavoro3Dlg& w) {
    return w.m_pcdbPlayer->IsAudioFileStopped() &&
           w.processingPersentText->property("text").toString() == QLatin1String("Idle");
}

inline bool PlayedToTheEnd(CQuavoro3Dlg& w, int ms) {
    return SpinUntil([&] { return Idle(w); }, ms);
}

// A started main window; with a capture path, the window's audio device writes what it
// plays there until the window is gone (finish()).
class Session {
public:
    explicit Session(const QString& capture = QString()) : m_capture(capture) {
        if (capture.isEmpty())
            qunsetenv("QUAVORO_AUDIO_CAPTURE");
        else
            qputenv("QUAVORO_AUDIO_CAPTURE", capture.toUtf8());
        m_window = std::make_unique<CQuavoro3Dlg>();
        SpinUntil([this] { return m_window->isVisible(); }, 5000);
        m_clock.start();
    }
    ~Session() { m_window.reset(); }

    CQuavoro3Dlg& w() { return *m_window; }

    // What the open flow does once the engine holds the song.
    bool Open(const QString& path) {
        CQuavoro3Dlg& win = *m_window;
        if (win.m_pcdbPlayer->OpenAudioFileInternal(path.toUtf8().constData(), win.m_nDiracQuality,
                                                    win.m_nDiracLambda) != 0)
            return false;
        win.positionSlider->setProperty(
            "maximum", double(win.m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
        win.m_dSongDuration = win.m_pcdbPlayer->GetTrueSourceDurationSeconds();
        win.mcChartCtrl->SetAudioDuration(win.m_dSongDuration);
        win.mcChartCtrl->ClearMarkersAndLoops(true, true, true);
        win.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
        win.SetVolumePerSlider();
        win.UpdatePitchAndTempo(false);
        return true;
    }

    // The capture, once the window (and its audio device) has gone.
    testaudio::Audio Finish() {
        m_window.reset();
        qunsetenv("QUAVORO_AUDIO_CAPTURE");
        return testaudio::ReadWav(m_capture.toStdString());
    }

    // Seconds since the window's audio device started (its capture's time line).
    double Now() const { return m_clock.nsecsElapsed() / 1e9; }

private:
    QString m_capture;
    BoxAnswerer m_boxes;
    std::unique_ptr<CQuavoro3Dlg> m_window;
    QElapsedTimer m_clock;
};

// Both channels with the output's stalls cut out: a stall is silence on both at once,
// longer than 2 ms, inside the sound of either (see testaudio::WithoutUnderruns).
inline void CutStalls(std::vector<float>* left, std::vector<float>* right) {
    const long n = long(left->size());
    const long firstLeft = testaudio::FirstAbove(*left, 0.01f);
    const long firstRight = testaudio::FirstAbove(*right, 0.01f);
    const long first = firstLeft < 0    ? firstRight
                       : firstRight < 0 ? firstLeft
                                        : std::min(firstLeft, firstRight);
    const long last =
        std::max(testaudio::LastAbove(*left, 0.01f), testaudio::LastAbove(*right, 0.01f));
    if (first < 0)
        return;
    std::vector<float> l, r;
    for (long i = 0; i < n;) {
        long run = i;
        while (i >= first && i <= last && run < n && (*left)[size_t(run)] == 0.0f &&
               (*right)[size_t(run)] == 0.0f)
            ++run;
        if (run - i >= kRate / 500) {
            i = run;
            continue;
        }
        l.push_back((*left)[size_t(i)]);
        r.push_back((*right)[size_t(i)]);
        ++i;
    }
    left->swap(l);
    right->swap(r);
}

// Runs of 10 ms windows: frequency (0 for silence) and length in seconds, in order.
struct Run {
    double freq;
    double seconds;
    double start; // seconds into the capture
};

// Windows whose frequency lies within 3 % of one of `freqs` (or silence) are merged
// into runs; anything else (the short transition at a change of tone) is dropped.
inline std::vector<Run> Runs(const std::vector<float>& v, const std::vector<double>& freqs) {
    const long win = kRate / 100;
    const auto track = testaudio::FrequencyTrack(v, kRate, win);
    std::vector<Run> runs;
    for (size_t i = 0; i < track.size(); ++i) {
        double f = -1;
        if (track[i] == 0.0) {
            f = 0.0;
        } else {
            for (double c : freqs)
                if (std::fabs(track[i] - c) <= 0.03 * c)
                    f = c;
        }
        if (f < 0)
            continue;
        if (!runs.empty() && runs.back().freq == f &&
            runs.back().start + runs.back().seconds >= i * 0.01 - 0.0301)
            runs.back().seconds = (i + 1) * 0.01 - runs.back().start;
        else
            runs.push_back({f, 0.01, i * 0.01});
    }
    return runs;
}

// The runs of a tone or silence at least minSeconds long.
inline std::vector<Run> Longer(const std::vector<Run>& runs, double minSeconds) {
    std::vector<Run> out;
    for (const Run& r : runs)
        if (r.seconds >= minSeconds)
            out.push_back(r);
    return out;
}

inline QString Describe(const std::vector<Run>& runs) {
    QString s;
    for (const Run& r : runs)
        s += QStringLiteral("%1Hz:%2s@%3 ")
                 .arg(r.freq)
                 .arg(r.seconds, 0, 'f', 2)
                 .arg(r.start, 0, 'f', 2);
    return s;
}

} // namespace transporttest
