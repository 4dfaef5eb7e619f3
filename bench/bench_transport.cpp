// Transport latency through the main window and the no-sound device: from Play to the
// first sample the device takes, and from a seek during playback to the first sample
// at the new position, in both time-stretch modes. Goal: the 95th percentile of each
// under 100 ms.
//
// The device takes what it plays at real-time pace (and writes it to its capture); the
// engine's heard position moves past the start position exactly when it has taken the
// first samples, so polling it measures the latency to the output.
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kRuns = 20;
constexpr double kGoalMs = 100.0;

// 30 s of tones, a new one every second.
bool WriteSong(const QString& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> frames(static_cast<size_t>(kRate) * 2);
    double phase = 0;
    for (int s = 0; s < 30; ++s) {
        const double freq = 300.0 + 40.0 * s;
        for (int i = 0; i < kRate; ++i) {
            const float v = static_cast<float>(0.5 * std::sin(phase));
            phase += 2 * M_PI * freq / kRate;
            frames[size_t(i) * 2] = frames[size_t(i) * 2 + 1] = v;
        }
        sf_writef_float(f, frames.data(), kRate);
    }
    return sf_close(f) == 0;
}

void Spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Milliseconds from now until the engine has been heard past startBytes; -1 when that
// takes more than two seconds.
double MsUntilHeardPast(CDIRACBASS& e, qint64 startBytes, const QElapsedTimer& since) {
    while (since.nsecsElapsed() < 2000000000LL) {
        if (e.IsAudioFilePlayingOrStalled() && e.GetTruePlaybackPositionBytes() > startBytes)
            return since.nsecsElapsed() / 1e6;
        QThread::usleep(200);
    }
    return -1;
}

struct Figures {
    std::vector<double> ms; // -1: not heard within two seconds
    // The value that share of the runs stay at or below (the nearest rank).
    double percentile(double share) {
        std::sort(ms.begin(), ms.end(),
                  [](double a, double b) { return (a < 0 ? 1e9 : a) < (b < 0 ? 1e9 : b); });
        if (ms.empty())
            return 0;
        const size_t rank = static_cast<size_t>(std::ceil(share * ms.size()));
        return ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
    }
};

void Report(const char* what, const char* mode, Figures f) {
    const double med = f.percentile(0.5);
    const double p95 = f.percentile(0.95);
    const double max = f.percentile(1.0);
    std::printf("%-26s %-16s median %7.1f ms  p95 %7.1f ms  max %7.1f ms  p95 ratio %.2f (goal < "
                "%.0f ms)\n",
                what, mode, med, p95, max, p95 / kGoalMs, kGoalMs);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QUAVORO_AUDIO_DEVICE", "null");
    qunsetenv("QUAVORO_AUDIO_CAPTURE");
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The program prints state lines on standard output; only the figures go there.
    std::fflush(stdout);
    const int out = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    QApplication app(argc, argv);
    g_argc = argc;
    g_argv = argv;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QString song = home.filePath("song.wav");
    if (!WriteSong(song)) {
        std::fprintf(stderr, "cannot write the song\n");
        return 1;
    }

    // Start-up may report missing tools (the converter is not beside this program).
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    boxes.start(20);
    CQuavoro3Dlg w;
    Spin(1000);
    CDIRACBASS& e = *w.m_pcdbPlayer;
    if (e.OpenAudioFileInternal(song.toUtf8().constData(), w.m_nDiracQuality, w.m_nDiracLambda) !=
        0) {
        std::fprintf(stderr, "cannot open the song\n");
        return 1;
    }
    w.positionSlider->setProperty("maximum", double(e.GetTrueSourceDurationBytes() / 100));
    w.m_dSongDuration = e.GetTrueSourceDurationSeconds();
    w.mcChartCtrl->SetAudioDuration(w.m_dSongDuration);
    w.SetVolumePerSlider();

    // At 100 % the source passes through unstretched; 80 % goes through the stretcher.
    const int tempos[2] = {10000, 8000};
    Figures figures[2][2][2];
    for (int tempo = 0; tempo < 2; ++tempo)
        for (int mode = 0; mode < 2; ++mode) {
            if (mode == 0)
                w.SwitchToPerformance(false);
            else
                w.SwitchToTranscribe(false);
            w.tempoSlider->setProperty("value", tempos[tempo]);

            Figures& play = figures[tempo][mode][0];
            Figures& seek = figures[tempo][mode][1];
            for (int i = 0; i < kRuns; ++i) {
                w.on_stopButton_clicked();
                Spin(100);
                // The first Play of a mode makes its stretcher; the figure counts that too.
                QElapsedTimer t;
                t.start();
                w.on_playButton_clicked();
                play.ms.push_back(MsUntilHeardPast(e, w.PositionSliderBytes(), t));
                Spin(300);

                // A seek into a later second during playback.
                const double target = 5.0 + (i % 20);
                const qint64 bytes = e.GetBytesFromSeconds(target);
                t.start();
                w.ChangeSongPlaybackPosition(target, CCC_PLAYPOS_REFRESH);
                seek.ms.push_back(MsUntilHeardPast(e, bytes, t));
                Spin(200);
            }
            w.on_stopButton_clicked();
            Spin(100);
        }
    e.CloseAudioFile();
    std::fflush(stdout);
    dup2(out, 1);
    std::printf("transport latency, %d runs each, no-sound device\n", kRuns);
    for (int tempo = 0; tempo < 2; ++tempo) {
        for (int mode = 0; mode < 2; ++mode) {
            char name[32];
            std::snprintf(name, sizeof name, "%s %d%%", mode == 0 ? "performance" : "transcribe",
                          tempos[tempo] / 100);
            Report("Play to first sample", name, figures[tempo][mode][0]);
            Report("seek to first new sample", name, figures[tempo][mode][1]);
        }
    }
    std::fflush(stdout);
    return 0;
}
