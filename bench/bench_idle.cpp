// What a song costs while it does not sound: the whole window (offscreen, "no sound"
// device) with a song open, its CPU and its wake-ups (voluntary context switches) over a
// few seconds of doing nothing, after
//   never playing                   (the anchor)
//   playing for a second, then Pause
//   playing for a second, then Stop
// Each state runs in a process of its own, the three interleaved in rounds; medians and
// ratios against the anchor. Goal: paused and stopped cost no more than never played.
// Usage: bench_idle [rounds, default 5] [seconds per measure, default 4]
#include "benchutil.h"
#include "base/globals.h"
#include "app/quavoro3dlg.h"
#include "engine/diracbass.h"
#include "waveview/chartctrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kRate = 44100;

long VoluntarySwitches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw;
}

// 20 s of a tone, stereo 16-bit.
bool WriteSong(const QString& path) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!f)
        return false;
    std::vector<float> frames(static_cast<size_t>(kRate) * 2 * 20);
    for (size_t i = 0; i < frames.size() / 2; ++i)
        frames[2 * i] = frames[2 * i + 1] =
            static_cast<float>(0.4 * std::sin(2 * M_PI * 440 * i / kRate));
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
    return sf_close(f) == 0;
}

// One measure in this process: prints "cpu_percent wakeups_per_second".
int Child(int argc, char** argv, const QString& state, double seconds) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    g_argc = argc;
    g_argv = argv;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QString song = home.filePath("song.wav");
    if (!WriteSong(song))
        return 1;
    // Start-up may report missing tools (the converter is not beside this program).
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    boxes.start(20);
    CQuavoro3Dlg w;
    Spin(1000);
    boxes.stop();
    CDIRACBASS& e = *w.m_pcdbPlayer;
    if (e.OpenAudioFileInternal(song.toUtf8().constData(), w.m_nDiracQuality, w.m_nDiracLambda) !=
        0)
        return 1;
    w.positionSlider->setProperty("maximum", double(e.GetTrueSourceDurationBytes() / 100));
    w.m_dSongDuration = e.GetTrueSourceDurationSeconds();
    w.mcChartCtrl->SetAudioDuration(w.m_dSongDuration);
    w.SetVolumePerSlider();
    // The stretched tempo: the worker has real work while it plays.
    w.tempoSlider->setProperty("value", 8000);
    // Every state waits as long before its measure: start-up leaves work of its own.
    if (state != QLatin1String("never"))
        w.on_playButton_clicked();
    Spin(1000);
    if (state == QLatin1String("paused"))
        w.on_pauseButton_clicked();
    else if (state == QLatin1String("stopped"))
        w.on_stopButton_clicked();
    Spin(2000);
    const double cpu0 = CpuSeconds();
    const long sw0 = VoluntarySwitches();
    QElapsedTimer t;
    t.start();
    Spin(static_cast<int>(seconds * 1000));
    const double wall = t.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds() - cpu0;
    const long sw = VoluntarySwitches() - sw0;
    std::fprintf(stderr, "%.4f %.1f\n", 100.0 * cpu / wall, sw / wall);
    return 0;
}

bool RunChild(const QString& self, const QString& state, double seconds, double* cpu,
              double* wakeups) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(self, {QStringLiteral("--child"), state, QString::number(seconds)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = p.readAllStandardError().trimmed().split('\n');
    const QList<QByteArray> f = lines.isEmpty() ? QList<QByteArray>() : lines.last().split(' ');
    if (f.size() != 2)
        return false;
    *cpu = f[0].toDouble();
    *wakeups = f[1].toDouble();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QUAVORO_AUDIO_DEVICE", "null");
    qunsetenv("QUAVORO_AUDIO_CAPTURE");
    if (argc >= 4 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv, QString::fromUtf8(argv[2]), std::atof(argv[3]));

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 4.0;
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList states = {QStringLiteral("never"), QStringLiteral("paused"),
                                QStringLiteral("stopped")};
    std::vector<double> cpu[3], wake[3];
    for (int r = 0; r < rounds; ++r)
        for (int s = 0; s < 3; ++s) {
            double c = 0, k = 0;
            if (!RunChild(self, states[s], seconds, &c, &k)) {
                std::fprintf(stderr, "the %s measure failed\n", qPrintable(states[s]));
                return 1;
            }
            cpu[s].push_back(c);
            wake[s].push_back(k);
        }
    std::printf("idle cost with a song open, %d rounds of %.0f s, medians\n", rounds, seconds);
    const double anchorCpu = Median(cpu[0]);
    const double anchorWake = Median(wake[0]);
    for (int s = 0; s < 3; ++s) {
        const double c = Median(cpu[s]);
        const double k = Median(wake[s]);
        std::printf("%-8s CPU %6.2f %% of a core (ratio %.2f)  wake-ups %7.1f /s (ratio %.2f)%s\n",
                    qPrintable(states[s]), c, anchorCpu > 0 ? c / anchorCpu : 0.0, k,
                    anchorWake > 0 ? k / anchorWake : 0.0, s == 0 ? "  anchor" : "");
    }
    std::fflush(stdout);
    return 0;
}
