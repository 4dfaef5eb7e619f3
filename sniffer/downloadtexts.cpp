/*
 * Formats the download dialog's numbers: byte counts with binary thresholds, durations in minutes
 * and seconds, and rates. FormatDownloadTimeLeft combines the other formatters into one line.
 */
#include "sniffer/downloadtexts.h"

// With 1024 as the step, 1536 gives "1.5 KB" and 1048576 gives "1.00 MB".
QString FormatDownloadBytes(unsigned long long v) {
    if (v < 1024)
        return QStringLiteral("%1 Bytes").arg(v);
    if (v < 1048576)
        return QStringLiteral("%1 KB").arg(QString::asprintf("%0.1f", double(v) / 1024.0));
    return QStringLiteral("%1 MB").arg(QString::asprintf("%0.2f", double(v) / 1048576.0));
}

QString FormatDownloadTime(int seconds) {
    // A negative count shows as "0 sec"; 125 gives "2 min 5 sec".
    const unsigned s = unsigned(seconds < 0 ? 0 : seconds);
    if (s <= 59)
        return QStringLiteral("%1 sec").arg(s);
    const unsigned m = s / 60, r = s % 60;
    return r ? QStringLiteral("%1 min %2 sec").arg(m).arg(r) : QStringLiteral("%1 min").arg(m);
}

QString FormatDownloadRate(double rate) {
    // Below 1 the rate is scaled by 1024 into bytes, so 0.5 gives "512 Bytes/Sec". 5 gives "5.00
    // KB/Sec" and 50 gives "50 KB/Sec".
    if (rate < 1.0)
        return QStringLiteral("%1 Bytes/Sec").arg(QString::asprintf("%0.0f", rate * 1024.0));
    if (rate < 10.0)
        return QStringLiteral("%1 KB/Sec").arg(QString::asprintf("%0.2f", rate));
    return QStringLiteral("%1 KB/Sec").arg(QString::asprintf("%0.0f", rate));
}

QString FormatDownloadTimeLeft(int seconds, unsigned long long read, unsigned long long total) {
    return QStringLiteral("%1 (%2 copied)")
        .arg(FormatDownloadTime(seconds),
             QStringLiteral("%1 of %2").arg(FormatDownloadBytes(read), FormatDownloadBytes(total)));
}
