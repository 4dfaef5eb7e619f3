// Export benchmark on a generated 5-minute 16-bit stereo song:
//  1. the entire song at 100 % with neutral settings (goal: over 50x real time);
//  2. the entire song at tempo 50 % in each mode, against Rubber Band's command-line
//     tool doing the same stretch offline with the matching engine (R3, the same
//     window), file to file (goal: within 1.3x of the tool).
// Usage: bench_export [minutes, default 5]
#include "benchwav.h"
#include "media/exportrender.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Cost {
    double wall = -1;
    double cpu = -1;
};

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

Cost Export(const QString& song, const QString& out, int tempo, long lambda) {
    ExportRenderSettings s;
    s.nMasterTempo = tempo;
    s.nLambda = lambda;
    CExportRenderer renderer(s, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    const int ok =
        renderer.SaveAudioDataWAVAll(song.toUtf8().constData(), out.toUtf8().constData(), -1);
    Cost c{SecondsSince(t0), CpuSeconds() - c0};
    if (ok != 1) {
        std::fprintf(stderr, "export failed: %s\n", renderer.ErrorText().toUtf8().constData());
        return Cost{};
    }
    return c;
}

// Runs a program without a shell, quietly; its wall and CPU seconds (user + system).
Cost RunMeasured(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0)
        return Cost{};
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Cost{};
    return Cost{SecondsSince(t0), ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 +
                                      ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6};
}

} // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("song.wav"));
    const QString out = dir.filePath(QStringLiteral("export.wav"));
    if (!dir.isValid() || !WriteLongSong(song, minutes)) {
        std::fprintf(stderr, "could not write the song\n");
        return 1;
    }
    const double seconds = minutes * 60.0;
    std::printf("== Export of a %d-minute 16-bit stereo 44.1 kHz song (entire song)\n", minutes);

    const Cost neutral = Export(song, out, 10000, 200);
    const double speed = neutral.wall > 0 ? seconds / neutral.wall : 0;
    std::printf("100 %% neutral: %.2f s wall, %.2f s CPU, %.0fx real time (goal > 50x) %s\n",
                neutral.wall, neutral.cpu, speed, speed > 50 ? "ok" : "SLOW");

    std::printf("\n%-12s %-6s %10s %10s %10s %10s %8s %8s\n", "mode", "tempo", "export s",
                "export cpu", "tool s", "tool cpu", "ratio", "cpu ratio");
    bool toolMissing = false;
    for (long lambda : {200L, 206L}) {
        const Cost ours = Export(song, out, 5000, lambda);
        QFile::remove(out);
        std::vector<std::string> args = {"rubberband", "-3", "-q", "--ignore-clipping", "-t", "2"};
        if (lambda == 200)
            args.push_back("--window-short");
        args.push_back(song.toStdString());
        args.push_back(out.toStdString());
        const Cost tool = RunMeasured(args);
        QFile::remove(out);
        toolMissing |= tool.wall < 0;
        const double ratio = tool.wall > 0 ? ours.wall / tool.wall : 0;
        const double cpuRatio = tool.cpu > 0 ? ours.cpu / tool.cpu : 0;
        std::printf("%-12s %5d%% %10.2f %10.2f %10.2f %10.2f %8.2f %8.2f %s\n",
                    lambda == 200 ? "performance" : "transcribe", 50, ours.wall, ours.cpu,
                    tool.wall, tool.cpu, ratio, cpuRatio, cpuRatio <= 1.3 ? "ok" : "OVER");
    }
    if (toolMissing)
        std::printf("(the rubberband tool was not found or failed: install rubberband-cli)\n");
    std::printf("ratio = export / tool (wall, CPU); goal <= 1.30 (CPU; wall depends on the "
                "machine's load)\n");
    return 0;
}
