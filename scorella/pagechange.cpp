#include "scorella/pagechange.h"

#include <algorithm>

namespace {
QStringList sortedPage(const QVector<QStringList>& pages, int index) {
    QStringList lines = pages.value(index);
    lines.sort();
    return lines;
}

bool pageChanged(const QVector<QStringList>& before, const QVector<QStringList>& after, int index) {
    return sortedPage(before, index) != sortedPage(after, index);
}
} // namespace

int ScorellaPageAfterRebuild(const QVector<QStringList>& before, const QVector<QStringList>& after,
                             int shown) {
    const int count = std::max(1, int(after.size()));
    const int stay = std::clamp(shown, 1, count);
    const bool heldItems = std::any_of(before.begin(), before.end(),
                                       [](const QStringList& page) { return !page.isEmpty(); });
    if (!heldItems || pageChanged(before, after, shown - 1))
        return stay;
    // A page the list removed cannot be shown: the view then stays.
    for (int i = 0; i < count; ++i)
        if (pageChanged(before, after, i))
            return i + 1;
    return stay;
}
