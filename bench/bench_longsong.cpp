// A 60-minute stereo song in the real window (offscreen, "no sound" device), timed as
// the user waits for it, each figure beside an anchor measured in the same run in
// interleaved pairs:
//   open (cold and warm page cache, and with another process writing to the disk)
//        until the whole waveform is drawn        vs  sox stat of the same file
//   delete 10 s, key to drawn result               vs  cp of the song file
//   undo, redo                                     (goal <= 0.3 s)
//   resident peak (VmHWM) with the song open       (goal <= 130 MB)
//   playing, whole-process CPU at tempo 80 %       vs  the stretcher alone on as much audio
//   idle with the song open                        (goal ~0 %)
// The opens here run in this process on the offscreen platform: bench_wavopen times the
// real program's open under an X server, from the open dialog's answer to the drawing.
// Usage: bench_longsong [minutes, default 60] [pairs, default 3]
// Runs under a private HOME in a temporary folder; the song is generated there.
#include "benchutil.h"
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "benchwav.h"
#include "engine/diracbass.h"
#include "mainwindow/boxanswerer.h"
#include "platform/dirac.h"
#include "waveview/chartctrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

long StatusKiB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Drops the file's pages from the page cache, so the next read comes from the disk.
void Evict(const QString& path) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double RunTimed(const QString& program, const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

void Drawn(CQuavoro3Dlg& w) {
    QCoreApplication::processEvents();
    w.mcChartCtrl->repaint();
}

struct Row {
    QString what;
    double value;
    QString anchorName;
    double anchor;
    QString goal;
    bool ok;
};

std::vector<Row> g_rows;

void AddRow(const QString& what, double value, const QString& anchorName, double anchor,
            const QString& goal, bool ok) {
    g_rows.push_back({what, value, anchorName, anchor, goal, ok});
    std::printf("  %s: %.3f   %s: %.3f\n", qPrintable(what), value, qPrintable(anchorName), anchor);
    std::fflush(stdout);
}

// CPU seconds of the stretcher alone for seconds of output at tempo percent, fed the
// song's own frames from its middle (read into memory first, not counted).
double StretcherAlone(const QString& song, long lambda, double tempo, double seconds) {
    constexpr int kRate = 44100;
    const long inFrames = long(seconds * tempo / 100.0 * kRate) + 2 * kRate;
    SF_INFO info{};
    SNDFILE* f = sf_open(song.toUtf8().constData(), SFM_READ, &info);
    if (!f || info.channels != 2)
        return -1;
    sf_seek(f, info.frames / 2, SEEK_SET);
    std::vector<float> frames(size_t(inFrames) * 2);
    const long got = long(sf_readf_float(f, frames.data(), inFrames));
    sf_close(f);
    struct Reader {
        const float* frames;
        long pos, count;
    } reader{frames.data(), 0, got};
    auto read = [](float** data, long n, void* user) -> long {
        auto* r = static_cast<Reader*>(user);
        n = std::min(n, r->count - r->pos);
        if (n <= 0)
            return -1;
        for (long i = 0; i < n; ++i) {
            data[0][i] = r->frames[2 * (r->pos + i)];
            data[1][i] = r->frames[2 * (r->pos + i) + 1];
        }
        r->pos += n;
        return n * 2 * 4;
    };
    std::vector<float> l(16384), r(16384);
    float* out[2] = {l.data(), r.data()};
    const double t0 = CpuSeconds();
    void* d = DiracCreate(lambda, 303, 2, kRate, read, &reader);
    DiracReset(true, d);
    DiracSetProperty(kDiracPropertyPitchFactor, 1.0, d);
    DiracSetProperty(kDiracPropertyTimeFactor, ConvertUserTempoToDirac(tempo), d);
    long done = 0;
    const long want = long(seconds * kRate);
    while (done < want) {
        const long n = DiracProcess(out, 16384, d);
        if (n <= 0)
            break;
        done += n;
    }
    DiracDestroy(d);
    return CpuSeconds() - t0;
}

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quavoro-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QByteArray home = dir.path().toUtf8() + "/home";
    QDir().mkpath(QString::fromUtf8(home));
    QFile::setPermissions(QString::fromUtf8(home),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", home);
    qputenv("XDG_RUNTIME_DIR", home);
    qputenv("TMPDIR", home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QUAVORO_AUDIO_DEVICE", "null");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
#ifdef QUAVORO_BENCH_BUNDLE_DIR
    if (qEnvironmentVariableIsEmpty("QUAVORO_BUNDLE_DIR"))
        qputenv("QUAVORO_BUNDLE_DIR", QUAVORO_BENCH_BUNDLE_DIR);
#endif

    const QString song = dir.filePath(QStringLiteral("long.wav"));
    std::printf("long song: writing a %d-minute stereo 44.1 kHz 16-bit WAV...\n", minutes);
    std::fflush(stdout);
    if (!WriteLongSong(song, minutes))
        return 1;
    const qint64 songBytes = QFileInfo(song).size();

    QApplication app(argc, argv);
    const long hwmEmptyStart = StatusKiB("VmHWM:");
    // Boxes (start-up's tools check, any error) are answered and reported.
    auto boxes = std::make_unique<BoxAnswerer>();
    auto w = std::make_unique<CQuavoro3Dlg>();
    for (int i = 0; i < 2000 && !w->isVisible(); ++i)
        Spin(10);
    Spin(300);
    const long rssEmpty = StatusKiB("VmRSS:");
    const long hwmEmpty = StatusKiB("VmHWM:");

    auto openSong = [&]() {
        QElapsedTimer t;
        t.start();
        if (!w->OpenAudioFileUser(song.toUtf8().constData(), true, true))
            return -1.0;
        Drawn(*w);
        return t.nsecsElapsed() / 1e9;
    };

    // Open: cold pairs, warm pairs, busy-disk pair.
    std::printf("open, cold page cache (pairs: sox stat, open)\n");
    std::vector<double> soxCold, openCold, soxWarm, openWarm;
    long hwmFirstOpen = 0;
    for (int i = 0; i < pairs; ++i) {
        Evict(song);
        soxCold.push_back(
            RunTimed(QStringLiteral("sox"), {song, QStringLiteral("-n"), QStringLiteral("stat")}));
        Evict(song);
        openCold.push_back(openSong());
        if (i == 0)
            hwmFirstOpen = StatusKiB("VmHWM:");
        std::printf("  pair %d: sox %.3f s, open %.3f s\n", i, soxCold.back(), openCold.back());
        std::fflush(stdout);
    }
    const long hwmOpen = StatusKiB("VmHWM:");
    const long rssOpen = StatusKiB("VmRSS:");
    std::printf("open, warm page cache (pairs: sox stat, open)\n");
    for (int i = 0; i < pairs; ++i) {
        soxWarm.push_back(
            RunTimed(QStringLiteral("sox"), {song, QStringLiteral("-n"), QStringLiteral("stat")}));
        openWarm.push_back(openSong());
        std::printf("  pair %d: sox %.3f s, open %.3f s\n", i, soxWarm.back(), openWarm.back());
        std::fflush(stdout);
    }
    double soxBusy = -1, openBusy = -1;
    if (qEnvironmentVariableIntValue("QUAVORO_BENCH_BUSY")) {
        std::printf("open while another process writes to the disk\n");
        QProcess writer;
        writer.setStandardErrorFile(QProcess::nullDevice());
        writer.start(QStringLiteral("dd"),
                     {QStringLiteral("if=/dev/zero"), QStringLiteral("of=") + dir.filePath("busy"),
                      QStringLiteral("bs=1M"), QStringLiteral("count=3000"),
                      QStringLiteral("oflag=dsync")});
        writer.waitForStarted();
        Spin(500);
        Evict(song);
        soxBusy =
            RunTimed(QStringLiteral("sox"), {song, QStringLiteral("-n"), QStringLiteral("stat")});
        Evict(song);
        openBusy = openSong();
        writer.kill();
        writer.waitForFinished();
        QFile::remove(dir.filePath("busy"));
    }
    const double rOpenCold = Median(openCold) / Median(soxCold);
    AddRow(QStringLiteral("open WAV, cold [s]"), Median(openCold), QStringLiteral("sox stat cold"),
           Median(soxCold), QStringLiteral("<= 1.5x"), rOpenCold <= 1.5);
    AddRow(QStringLiteral("open WAV, warm [s]"), Median(openWarm), QStringLiteral("sox stat warm"),
           Median(soxWarm), QStringLiteral("<= 1.5x"), Median(openWarm) <= 1.5 * Median(soxWarm));
    if (openBusy >= 0)
        AddRow(QStringLiteral("open, disk busy [s]"), openBusy,
               QStringLiteral("sox stat, disk busy"), soxBusy, QStringLiteral("<= 1.5x"),
               openBusy <= 1.5 * soxBusy);

    // Edit: delete 10 s from the middle, from the command until the view is drawn.
    std::printf("delete 10 s (pairs: cp, delete)\n");
    std::vector<double> cps, dels, undos, redos;
    const QString cpTarget = dir.filePath(QStringLiteral("cp.wav"));
    for (int i = 0; i < pairs; ++i) {
        cps.push_back(RunTimed(QStringLiteral("cp"), {song, cpTarget}));
        QFile::remove(cpTarget);
        const double at = w->m_dSongDuration / 2;
        w->mcChartCtrl->SetHighlightPoints(at, at + 10.0);
        QElapsedTimer t;
        t.start();
        w->OnMenuEditDelete();
        Drawn(*w);
        dels.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        w->on_undoButton_clicked();
        Drawn(*w);
        undos.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        w->on_redoButton_clicked();
        Drawn(*w);
        redos.push_back(t.nsecsElapsed() / 1e9);
        std::printf("  pair %d: cp %.3f s, delete %.3f s (undo %.3f s, redo %.3f s)\n", i,
                    cps.back(), dels.back(), undos.back(), redos.back());
        std::fflush(stdout);
    }
    AddRow(QStringLiteral("delete 10 s [s]"), Median(dels), QStringLiteral("cp of the song"),
           Median(cps), QStringLiteral("<= 1.3x + 0.1 s"), Median(dels) <= 1.3 * Median(cps) + 0.1);
    AddRow(QStringLiteral("undo [s]"), Median(undos), QStringLiteral("goal"), 0.3,
           QStringLiteral("<= 0.3 s"), Median(undos) <= 0.3);
    AddRow(QStringLiteral("redo [s]"), Median(redos), QStringLiteral("goal"), 0.3,
           QStringLiteral("<= 0.3 s"), Median(redos) <= 0.3);
    const long hwmEdit = StatusKiB("VmHWM:");

    for (int i = 0; i < boxes->titles.size(); ++i)
        std::printf("  box: %s: %s\n", qPrintable(boxes->titles[i]), qPrintable(boxes->texts[i]));
    // Idle with the song open (the box answerer's timer would be counted).
    boxes.reset();
    Spin(500);
    double c0 = CpuSeconds();
    QElapsedTimer idle;
    idle.start();
    Spin(3000);
    const double idleCpu = (CpuSeconds() - c0) / (idle.nsecsElapsed() / 1e9);

    // Playing at tempo 80 %, both modes, pairs of (play, stretcher alone).
    const double kTempo = 80.0;
    const double kPlaySeconds = 6.0;
    w->SetPitchAndTempoSliders(0, int(kTempo * 100));
    w->UpdatePitchAndTempo(false);
    for (int mode = 0; mode < 2; ++mode) {
        const long lambda = mode ? kDiracLambdaTranscribe : kDiracLambdaPerformance;
        if (mode)
            w->SwitchToTranscribe(false);
        else
            w->SwitchToPerformance(false);
        std::vector<double> play, alone;
        for (int i = 0; i < std::max(2, pairs - 1); ++i) {
            w->on_playButton_clicked();
            // The worker first fills its queue (seconds ahead): not the steady cost.
            Spin(4000);
            c0 = CpuSeconds();
            QElapsedTimer t;
            t.start();
            Spin(int(kPlaySeconds * 1000));
            play.push_back((CpuSeconds() - c0) / (t.nsecsElapsed() / 1e9));
            w->on_pauseButton_clicked();
            Spin(200);
            alone.push_back(StretcherAlone(song, lambda, kTempo, kPlaySeconds) / kPlaySeconds);
        }
        const double p = Median(play), a = Median(alone);
        AddRow(mode ? QStringLiteral("playing, transcribe [core]")
                    : QStringLiteral("playing, performance [core]"),
               p, QStringLiteral("stretcher alone"), a, QStringLiteral("<= anchor + 0.03"),
               p <= a + 0.03);
    }
    w->on_stopButton_clicked();
    AddRow(QStringLiteral("idle, song open [core]"), idleCpu, QStringLiteral("goal"), 0.0,
           QStringLiteral("~0 (< 0.005)"), idleCpu < 0.005);
    const long hwmEnd = StatusKiB("VmHWM:");
    AddRow(QStringLiteral("VmHWM, song opened [MB]"), hwmFirstOpen / 1024.0,
           QStringLiteral("empty window"), hwmEmpty / 1024.0, QStringLiteral("<= 130 MB"),
           hwmFirstOpen / 1024.0 <= 130.0);
    // A second open scans the new song before the open one is let go (all or nothing).
    AddRow(QStringLiteral("VmHWM, after reopens [MB]"), hwmOpen / 1024.0,
           QStringLiteral("VmRSS song open"), rssOpen / 1024.0, QStringLiteral("(no goal)"), true);
    AddRow(QStringLiteral("VmHWM after edits, play [MB]"), hwmEnd / 1024.0,
           QStringLiteral("empty window"), hwmEmpty / 1024.0, QStringLiteral("(no goal)"), true);
    (void)hwmEmptyStart;
    (void)rssEmpty;
    (void)hwmEdit;

    w.reset();
    std::printf("\nlong song (%d min, %.0f MB WAV), medians of %d interleaved pairs\n", minutes,
                songBytes / 1e6, pairs);
    std::printf("%-32s %10s  %-22s %10s  %7s  %-18s %s\n", "figure", "value", "anchor", "value",
                "ratio", "goal", "");
    for (const Row& r : g_rows)
        std::printf("%-32s %10.3f  %-22s %10.3f  %7.2f  %-18s %s\n", qPrintable(r.what), r.value,
                    qPrintable(r.anchorName), r.anchor, r.anchor > 0 ? r.value / r.anchor : 0.0,
                    qPrintable(r.goal), r.ok ? "OK" : "OVER");
    return 0;
}
