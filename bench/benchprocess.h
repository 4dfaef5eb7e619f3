#pragma once
// Shared helpers of the benchmarks that time the real program under an X server of
// their own: a monotonic clock, programs spawned with a given environment, lines read
// from a pipe with a deadline, and an Xvfb.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

inline long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// A line from fd within timeoutMs; empty on timeout or end of file.
inline std::string ReadLine(int fd, int timeoutMs) {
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

// Starts argv[0] with exactly env; its standard output and error go to output (a file
// path, appended to) or, without one, to /dev/null. -1 on failure.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& output = std::string()) {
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
    const char* to = output.empty() ? "/dev/null" : output.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, to, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks the process to end, then ends it after three seconds.
inline void Stop(pid_t pid) {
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

inline std::string Env(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// An X server of the benchmark's own (no window manager, nothing else drawing), unless
// QUAVORO_BENCH_DISPLAY names one. Sets *display (":N") and returns Xvfb's process id,
// 0 for a named display, -1 when Xvfb did not start.
inline pid_t StartXvfb(const char* screen, std::string* display) {
    *display = Env("QUAVORO_BENCH_DISPLAY", "");
    if (!display->empty())
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    const pid_t xvfb = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                              screen, "-nolisten", "tcp"},
                             env);
    close(fds[1]);
    const std::string number = ReadLine(fds[0], 20000);
    close(fds[0]);
    if (xvfb <= 0 || number.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        Stop(xvfb);
        return -1;
    }
    *display = ":" + number;
    return xvfb;
}
