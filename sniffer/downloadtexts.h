#pragma once
// The download dialog's texts: byte counts, time left and transfer rate. No widgets.

#include <QString>

// "1023 Bytes", "1.0 KB", "1.00 MB".
QString FormatDownloadBytes(unsigned long long bytes);
// "59 sec", "1 min", "1 min 1 sec" (no hour unit).
QString FormatDownloadTime(int seconds);
// The rate in bytes per millisecond, shown as kilobytes per second: "512 Bytes/Sec",
// "5.00 KB/Sec", "50 KB/Sec".
QString FormatDownloadRate(double bytesPerMs);
// "<time> (<read> of <total> copied)".
QString FormatDownloadTimeLeft(int seconds, unsigned long long read, unsigned long long total);
