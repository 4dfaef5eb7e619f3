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
#include "benchutil.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// A line from fd within timeoutMs; empty on timeout or end of file.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const long long end = MonotonicNs() + timeoutMs * 1000000LL;
    for (;;) {
        const long long left = (end - MonotonicNs()) / 1000000;
        if (left <= 0)
            return std::string();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        char c;
        const ssize_t n = read(fd, &c, 1);
        if (n <= 0)
            return std::string();
        if (c == '\n')
            return line;
        line += c;
    }
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> a, e;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's own output would only slow the pipe of the bench's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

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
    std::string display = Env("QUAVORO_BENCH_DISPLAY", "");
    pid_t xvfb = -1;
    if (display.empty()) {
        int fds[2];
        if (pipe(fds) != 0)
            return 1;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      "1280x800x24", "-nolisten", "tcp"},
                     env);
        close(fds[1]);
        const std::string number = ReadLine(fds[0], 20000);
        close(fds[0]);
        if (xvfb <= 0 || number.empty()) {
            std::fprintf(stderr, "bench_startup: Xvfb did not start\n");
            Stop(xvfb);
            return 1;
        }
        display = ":" + number;
    }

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
