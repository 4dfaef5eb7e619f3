/*
 * Turns StatusLineFacts into the header text. Every number passes through cFormat, which switches
 * only the calling thread to the C locale around snprintf.
 */
#include "app/statusline.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {
// printf in the C locale for this thread only, so other threads keep theirs.
QString cFormat(const char* format, double value) {
    // Created once. If newlocale fails, snprintf runs in the current locale, and the comma
    // replacement below covers the decimal mark.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    locale_t previous = cLocale ? uselocale(cLocale) : locale_t(nullptr);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    if (cLocale)
        uselocale(previous);
    return QString::fromLatin1(buffer);
}
} // namespace

QString StatusLineText(const StatusLineFacts& f) {
    if (f.name == QLatin1String("(unknown)"))
        return QStringLiteral("Quavoro 3: Ready");
    // For example, 44100 Hz gives "44.100".
    QString rate = cFormat("%.3f", f.sampleRateHz / 1000.0);
    rate.replace(QLatin1Char(','), QLatin1Char('.'));
    // 1048576 bytes per MB, so 5242880 bytes gives "5.00". Any channel count other than 1, zero
    // included, reads "Stereo".
    const double megabytes = double(f.fileSizeBytes) / 1048576.0;
    return QStringLiteral("Quavoro 3: ") + f.name + (f.saved ? QString() : QStringLiteral("*")) +
           QStringLiteral(" | ") + QString::number(f.bitrateKbps) + QStringLiteral(" Kbps | ") +
           rate + QStringLiteral(" Hz | ") + QString::number(qint64(f.bytesPerSample) * 8) +
           QStringLiteral(" Bit | ") +
           (f.channels == 1 ? QStringLiteral("Mono") : QStringLiteral("Stereo")) +
           QStringLiteral(" | ") + cFormat("%.2f", megabytes) + QStringLiteral(" MB");
}
