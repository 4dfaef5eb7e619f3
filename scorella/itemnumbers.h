#pragma once
// Numbers of item lines: doubles become ints truncated toward zero. One place
// decides the odd cases so every writer agrees: NaN gives 0, values beyond the
// int range are clamped (a plain cast would be undefined), and -0.x gives 0.

#include <cmath>
#include <limits>

inline int ScorellaTruncToInt(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(d); // truncates toward zero; -0.9 gives 0, never "-0"
}
