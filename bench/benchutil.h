#pragma once
// Shared helpers of the benchmarks: the figures they report and the event loop they wait in.

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <vector>

// The middle of the figures, -1 when there are none.
inline double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// CPU time of this process, all its threads, in seconds.
inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
