// A long MP3 opened in the real window (offscreen, "no sound" device) until its whole
// waveform is drawn, beside its anchor measured in the same run in interleaved pairs:
// the same converter (the bundle's ffmpeg) turning the same MP3 into a WAV with the
// import's own arguments. Goal: the open <= 1.3x the conversion (medians).
// Usage: bench_mp3open [minutes, default 60] [pairs, default 3] [mp3 to use]
// Without an MP3 one is made: a generated song encoded at 128 kb/s (not timed).
// Runs under a private HOME in a temporary folder.
#include "benchutil.h"
#include "base/globals.h"
#include "app/quavoro3dlg.h"
#include "benchwav.h"
#include "mainwindow/boxanswerer.h"
#include "media/converter.h"
#include "waveview/chartctrl.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

double RunTimed(const QString& program, const QStringList& args) {
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString given =
        argc > 3 ? QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath() : QString();

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quavoro-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const QByteArray home = dir.path().toUtf8() + "/home";
    QDir().mkpath(QString::fromUtf8(home));
    qputenv("HOME", home);
    qputenv("XDG_RUNTIME_DIR", home);
    qputenv("TMPDIR", home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QUAVORO_AUDIO_DEVICE", "null");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    if (qEnvironmentVariableIsEmpty("QUAVORO_BUNDLE_DIR"))
        qputenv("QUAVORO_BUNDLE_DIR", QUAVORO_BENCH_BUNDLE_DIR);
    const QString converter = QStringLiteral(QUAVORO_BENCH_BUNDLE_DIR "/ffmpeg");

    QString mp3 = given;
    if (mp3.isEmpty()) {
        const QString wav = dir.filePath(QStringLiteral("long.wav"));
        mp3 = dir.filePath(QStringLiteral("long.mp3"));
        std::printf("MP3 open: encoding a %d-minute stereo song at 128 kb/s...\n", minutes);
        std::fflush(stdout);
        if (!WriteLongSong(wav, minutes) ||
            RunTimed(converter, {QStringLiteral("-y"), QStringLiteral("-i"), wav,
                                 QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                                 QStringLiteral("-b:a"), QStringLiteral("128k"), mp3}) < 0)
            return 1;
        QFile::remove(wav);
    }

    QApplication app(argc, argv);
    auto boxes = std::make_unique<BoxAnswerer>();
    auto w = std::make_unique<CQuavoro3Dlg>();
    for (int i = 0; i < 2000 && !w->isVisible(); ++i)
        Spin(10);
    Spin(300);

    // The configured "./ffmpeg" is relative to the program's folder, which here is the
    // benchmark's: name the bundle's converter itself.
    g_csFFMpegExe = converter;
    // The anchor converts into the same Temp folder the open converts into, with the
    // import's arguments (the configured audio options).
    const QString temp = QDir::homePath() + QStringLiteral("/Quavoro 3/Temp");
    QDir().mkpath(temp);
    const QString anchorWav = temp + QStringLiteral("/anchor.wav");
    QStringList anchorCommand = DefaultImportCommand(converter, mp3, g_csFFMpegAud, anchorWav);
    anchorCommand.removeFirst();
    auto convert = [&] {
        const double s = RunTimed(converter, anchorCommand);
        QFile::remove(anchorWav);
        return s;
    };
    auto open = [&] {
        QElapsedTimer t;
        t.start();
        if (!w->OpenAudioFileUser(mp3.toUtf8().constData(), true, true))
            return -1.0;
        QCoreApplication::processEvents();
        w->mcChartCtrl->repaint();
        return t.nsecsElapsed() / 1e9;
    };

    std::printf("MP3 open (%s), warming the page cache\n", qPrintable(mp3));
    convert();
    std::printf("pairs: ffmpeg conversion, open until drawn\n");
    std::vector<double> conversions, opens, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double c = convert();
        const double o = open();
        if (c <= 0 || o <= 0) {
            std::printf("  pair %d failed (conversion %.3f s, open %.3f s)\n", i, c, o);
            continue;
        }
        conversions.push_back(c);
        opens.push_back(o);
        ratios.push_back(o / c);
        std::printf("  pair %d: conversion %.3f s, open %.3f s (%.2fx)\n", i, c, o, o / c);
        std::fflush(stdout);
    }
    for (int i = 0; i < boxes->titles.size(); ++i)
        std::printf("  box: %s: %s\n", qPrintable(boxes->titles[i]), qPrintable(boxes->texts[i]));
    w.reset();
    if (opens.empty())
        return 1;
    const double ratio = Median(opens) / Median(conversions);
    std::printf("\nMP3 open (%d min), medians of %zu interleaved pairs\n", minutes, opens.size());
    std::printf("%-28s %8s  %-26s %8s  %6s  %s\n", "figure", "value", "anchor", "value", "ratio",
                "goal");
    std::printf("%-28s %8.3f  %-26s %8.3f  %6.2f  <= 1.3x %s\n", "open MP3 until drawn [s]",
                Median(opens), "ffmpeg MP3 -> WAV [s]", Median(conversions), ratio,
                ratio <= 1.3 ? "OK" : "OVER");
    std::printf("%-28s %8.2f\n", "median of the pair ratios", Median(ratios));
    return 0;
}
