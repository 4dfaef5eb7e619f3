#include "waveview/positiontext.h"

#include <cmath>

namespace {
// Whole hundredths, truncated. The tiny allowance keeps an exact value such as 4.35 s
// (4.349999... in binary) from reading 4.34.
long long Hundredths(double dSeconds) {
    if (!(dSeconds > 0.0))
        return 0;
    return static_cast<long long>(std::floor(std::fmin(dSeconds, 1.0e12) * 100.0 + 1e-6));
}
} // namespace

QString FormatPositionText(double dPositionSeconds, double dLengthSeconds) {
    const long long p = Hundredths(dPositionSeconds);
    const long long l = Hundredths(dLengthSeconds);
    return QString::asprintf("%lld:%02lld.%02lld * %lld:%02lld.%02lld", p / 6000, (p / 100) % 60,
                             p % 100, l / 6000, (l / 100) % 60, l % 100);
}
