// A sniffed file downloaded through the download dialog (offscreen), from the start until
// the file is complete, beside the curl program fetching the same file in the same run,
// in interleaved pairs. The file (~100 MB, made in the run) is served from 127.0.0.1 by a
// small server thread of this benchmark that answers every GET with the whole file by
// sendfile(2), so that both clients meet the same server. Figures: the wall time of each,
// the GUI thread's CPU time during the download against curl's whole CPU time, and the
// peak memory growth of this process during the download.
// Goals: the download <= 2x curl's time (medians); the GUI thread < 0.5x curl's CPU.
// Usage: bench_download [megabytes, default 100; 1024 for 1 GB] [pairs, default 5]
#include "benchutil.h"
#include "sniffer/youtubedownloaddlg.h"
#include "sniffer/youtubedownloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Serves one file to every GET, one connection at a time, until stopped.
class FileServer {
public:
    FileServer(const std::string& path, long long size) : m_path(path), m_size(size) {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(m_listen, 8) != 0 ||
            getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FileServer() {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        close(m_listen);
    }
    int port() const { return m_port; }

private:
    void serve() {
        while (!m_stop) {
            const int c = accept(m_listen, nullptr, nullptr);
            if (c < 0)
                return;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                head.append(buf, size_t(n));
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\n"
                                       "Content-Length: " +
                                       std::to_string(m_size) + "\r\nConnection: close\r\n\r\n";
            if (send(c, answer.data(), answer.size(), MSG_NOSIGNAL) == ssize_t(answer.size())) {
                const int f = open(m_path.c_str(), O_RDONLY);
                off_t at = 0;
                while (f >= 0 && at < m_size)
                    if (sendfile(c, f, &at, size_t(m_size - at)) <= 0)
                        break;
                if (f >= 0)
                    close(f);
            }
            close(c);
        }
    }

    std::string m_path;
    long long m_size;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool WriteFile(const QString& path, long long size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::vector<quint64> block(1 << 17); // 1 MB
    quint64 x = 0x9e3779b97f4a7c15ull;
    for (long long left = size; left > 0;) {
        for (quint64& v : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = x;
        }
        const qint64 n = std::min<long long>(left, qint64(block.size() * 8));
        if (f.write(reinterpret_cast<const char*>(block.data()), n) != n)
            return false;
        left -= n;
    }
    return true;
}

double Seconds(const timeval& t) {
    return t.tv_sec + t.tv_usec / 1e6;
}

// Runs curl to fetch the URL into out: its wall time and its own CPU time, in seconds.
bool RunCurl(const std::string& url, const std::string& out, double* wall, double* cpu) {
    std::vector<std::string> args = {"curl", "-s", "-f", "-o", out, url};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *wall = t.nsecsElapsed() / 1e9;
    *cpu = Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
    return true;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long long StatusKb(const char* name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(name) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atoll(line.c_str() + key.size());
    return -1;
}

// Starts the peak resident size afresh (Linux: "5" to clear_refs).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char** argv) {
    const long long megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const long long size = megabytes * 1000 * 1000 + 12345; // not a round number of blocks

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quavoro-bench-XXXXXX"));
    if (!dir.isValid())
        return 1;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QString served = dir.filePath(QStringLiteral("served.flv"));
    std::printf("Download: writing a %.1f MB file to serve...\n", size / 1e6);
    std::fflush(stdout);
    if (!WriteFile(served, size))
        return 1;
    FileServer server(served.toStdString(), size);
    if (server.port() == 0)
        return 1;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/v/served.flv";
    const QString ours = dir.filePath(QStringLiteral("ours.flv"));
    const std::string theirs = dir.filePath(QStringLiteral("curl.flv")).toStdString();

    QApplication app(argc, argv);
    qInstallMessageHandler(Quiet); // the offscreen platform's and the dialog's chatter
    struct Figures {
        double wall = -1, guiCpu = 0, processCpu = 0;
        long long peakKb = 0;
    };
    auto download = [&]() {
        Figures f;
        ResetPeak();
        const long long rssBefore = StatusKb("VmRSS");
        const double gui0 = ThreadCpuSeconds(), all0 = CpuSeconds();
        QElapsedTimer t;
        t.start();
        CYouTubeDownloadDlg dlg;
        dlg.m_pDownloader->m_csUrl = QByteArray::fromStdString(url);
        dlg.m_pDownloader->m_csDownloadFile = ours;
        dlg.m_pDownloader->m_llExpectedBytes = size;
        dlg.init();
        const bool ok = dlg.exec() == QDialog::Accepted;
        const double wall = t.nsecsElapsed() / 1e9;
        f.guiCpu = ThreadCpuSeconds() - gui0;
        f.processCpu = CpuSeconds() - all0;
        f.peakKb = StatusKb("VmHWM") - rssBefore;
        if (ok && QFileInfo(ours).size() == size)
            f.wall = wall;
        QFile::remove(ours);
        return f;
    };
    auto fetch = [&](double* cpu) {
        double wall = -1;
        if (!RunCurl(url, theirs, &wall, cpu))
            return -1.0;
        QFile::remove(QString::fromStdString(theirs));
        return wall;
    };

    std::printf("Download of %.1f MB from 127.0.0.1 (a sendfile server thread of this "
                "benchmark), warming the page cache\n",
                size / 1e6);
    double cpu = 0;
    fetch(&cpu);
    download();
    std::printf("pairs: curl | download dialog (GUI thread CPU, whole process CPU, peak "
                "memory growth)\n");
    std::vector<double> curlWalls, curlCpus, walls, guiCpus, timeRatios, cpuRatios;
    long long peakKb = 0;
    for (int i = 0; i < pairs; ++i) {
        const double c = fetch(&cpu);
        const Figures f = download();
        if (c < 0 || f.wall < 0) {
            std::printf("  pair %d failed (curl %.3f s, download %.3f s)\n", i + 1, c, f.wall);
            return 1;
        }
        curlWalls.push_back(c);
        curlCpus.push_back(cpu);
        walls.push_back(f.wall);
        guiCpus.push_back(f.guiCpu);
        timeRatios.push_back(f.wall / c);
        cpuRatios.push_back(f.guiCpu / std::max(cpu, 1e-6));
        peakKb = std::max(peakKb, f.peakKb);
        std::printf("  %6.3f s (CPU %.3f s) | %6.3f s (GUI %.3f s, all %.3f s, +%.1f MB)\n", c, cpu,
                    f.wall, f.guiCpu, f.processCpu, f.peakKb / 1024.0);
        std::fflush(stdout);
    }
    const double timeRatio = Median(timeRatios), cpuRatio = Median(cpuRatios);
    std::printf("median: curl %.3f s, CPU %.3f s | download %.3f s, GUI thread CPU %.3f s\n",
                Median(curlWalls), Median(curlCpus), Median(walls), Median(guiCpus));
    std::printf("ratio download/curl: %.2fx (goal <= 2x)%s\n", timeRatio,
                timeRatio <= 2.0 ? "" : "  ** over the goal **");
    std::printf("ratio GUI thread CPU/curl CPU: %.3fx (goal < 0.5x)%s\n", cpuRatio,
                cpuRatio < 0.5 ? "" : "  ** over the goal **");
    std::printf("peak memory growth during a download: %.1f MB\n", peakKb / 1024.0);
    return 0;
}
