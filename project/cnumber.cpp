#include "project/cnumber.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // "C" always exists; should it fail anyway, read rather than crash.
    return c ? c : LC_GLOBAL_LOCALE;
}
} // namespace

int CLocaleToInt(const char* text) {
    if (!text)
        return 0;
    const long long v = strtoll_l(text, nullptr, 10, cLocale());
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double CLocaleToDouble(const char* text) {
    if (!text)
        return 0.0;
    return strtod_l(text, nullptr, cLocale());
}

QByteArray CLocaleFixed6(double value) {
    // 309 integer digits at most, sign, point and six decimals.
    char buffer[400];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return QByteArray("0.000000");
    return QByteArray(buffer, static_cast<int>(r.ptr - buffer));
}
