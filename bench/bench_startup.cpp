// Start-up: from the program's start to its window's first pixels on the X server,
// Quavoro beside the least Qt Quick program (a QQuickWidget with a trivial scene),
// in interleaved pairs under one Xvfb. Goal: Quavoro <= 1.5x the anchor (medians).
//
// The first pixels are the first image put (or GL swap) the program sends to the X
// server, reported by a preloaded library (firstpixels.c) through a pipe; wall time
// from just before the program is spawned, and the program's CPU time until then.
// Both run with the same environment: offscreen Xvfb, QT_QUICK_BACKEND software (unless
// set), the "no sound" device (unless QUAVORO_AUDIO_DEVICE is set), a private HOME that
// a first, unmeasured Quavoro run has set up.
// Usage: bench_startup [pairs, default 15]; QUAVORO_BENCH_PROGRAM names another build of
// the program to time instead of this one's.
#include "benchprocess.h"
#include "benchutil.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double wall = -1; // seconds
    double cpu = -1;  // seconds
};

// One start of program until its first pixels; the program is ended afterwards.
Sample FirstPixels(const std::string& program, const std::vector<std::string>& baseEnv) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env = baseEnv;
    env.push_back("QUAVORO_FIRST_PIXELS_FD=" + std::to_string(fds[1]));
    const long long t0 = MonotonicNs();
    const pid_t pid = Spawn({program}, env);
    close(fds[1]);
    Sample s;
    if (pid > 0) {
        const std::string line = ReadLine(fds[0], 60000);
        long long at = 0, cpu = 0;
        if (std::sscanf(line.c_str(), "%lld %lld", &at, &cpu) == 2) {
            s.wall = (at - t0) / 1e9;
            s.cpu = cpu / 1e9;
        }
    }
    close(fds[0]);
    Stop(pid);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quavoro-startup-XXXXXX"));
    if (!dir.isValid())
        return 1;
    const std::string home = dir.path().toStdString() + "/home";
    QDir().mkpath(QString::fromStdString(home));

    // A display of our own: no window manager, nothing else drawing.
    std::string display;
    const pid_t xvfb = StartXvfb("1280x800x24", &display);
    if (xvfb < 0)
        return 1;

    const std::vector<std::string> env = {
        "HOME=" + home,
        "XDG_RUNTIME_DIR=" + home,
        "TMPDIR=" + home,
        "PATH=" + Env("PATH", "/usr/bin:/bin"),
        "DISPLAY=" + display,
        "QT_QPA_PLATFORM=xcb",
        "QT_QUICK_BACKEND=" + Env("QT_QUICK_BACKEND", "software"),
        "QUAVORO_AUDIO_DEVICE=" + Env("QUAVORO_AUDIO_DEVICE", "null"),
        "LD_PRELOAD=" QUAVORO_FIRST_PIXELS_LIB,
    };
    // Another build of the program (an earlier one, to compare) may be named instead.
    const std::string quavoro = Env("QUAVORO_BENCH_PROGRAM", QUAVORO_BENCH_BUNDLE_DIR "/Quavoro");
    const std::string minimal = QUAVORO_MINIMAL_QUICK;

    // The first start sets up the data folders; it and one start of each warm the
    // page cache.
    std::printf("start-up until first pixels (display %s, Quick backend %s)\n", display.c_str(),
                Env("QT_QUICK_BACKEND", "software").c_str());
    FirstPixels(quavoro, env);
    FirstPixels(minimal, env);
    FirstPixels(quavoro, env);

    std::vector<double> minWall, minCpu, qWall, qCpu, ratios;
    for (int i = 0; i < pairs; ++i) {
        const Sample m = FirstPixels(minimal, env);
        const Sample q = FirstPixels(quavoro, env);
        if (m.wall < 0 || q.wall < 0) {
            std::printf("  pair %d: no first pixels (minimal %.3f, Quavoro %.3f)\n", i, m.wall,
                        q.wall);
            continue;
        }
        minWall.push_back(m.wall);
        minCpu.push_back(m.cpu);
        qWall.push_back(q.wall);
        qCpu.push_back(q.cpu);
        ratios.push_back(q.wall / m.wall);
        std::printf("  pair %d: minimal %.3f s (cpu %.3f), Quavoro %.3f s (cpu %.3f), %.2fx\n", i,
                    m.wall, m.cpu, q.wall, q.cpu, q.wall / m.wall);
        std::fflush(stdout);
    }
    Stop(xvfb);
    if (qWall.empty())
        return 1;
    const double ratio = Median(qWall) / Median(minWall);
    std::printf("\nstart-up, medians of %zu interleaved pairs\n", qWall.size());
    std::printf("%-30s %8s  %-24s %8s  %6s  %s\n", "figure", "value", "anchor", "value", "ratio",
                "goal");
    std::printf("%-30s %8.3f  %-24s %8.3f  %6.2f  <= 1.5x %s\n", "first pixels [s]", Median(qWall),
                "minimal Qt Quick [s]", Median(minWall), ratio, ratio <= 1.5 ? "OK" : "OVER");
    std::printf("%-30s %8.3f  %-24s %8.3f  %6.2f  (no goal)\n", "CPU until first pixels [s]",
                Median(qCpu), "minimal Qt Quick [s]", Median(minCpu),
                Median(qCpu) / Median(minCpu));
    std::printf("%-30s %8.2f\n", "median of the pair ratios", Median(ratios));
    return 0;
}
