/*
 * Pure string helpers for symbol-reference files. They build a file's path, recover the instrument
 * name from a file name, check a typed name, and find the first character ISO 8859-1 cannot hold.
 */
#include "scorella/symreffile.h"

#include <QChar>

QString ScorellaSymRefPath(const QString& dir, const QString& name) {
    return dir + QStringLiteral("/SymRef_") + name + QStringLiteral(".txt");
}

QString ScorellaSymRefInstrument(const QString& fileName) {
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    // mid(7) drops "SymRef_", which is 7 characters; a name with no dot keeps all of its text
    // after the prefix.
    return (dot < 0 ? fileName : fileName.left(dot)).mid(7);
}

bool ScorellaSymRefNameAllowed(const QString& name) {
    if (name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString ScorellaFirstNonLatin1(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Code units up to 0xFF fit in one byte.
        if (c.unicode() <= 0xFF)
            continue;
        // A valid surrogate pair comes back whole; a lone surrogate comes back as one unit.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return QString(c);
    }
    return QString();
}
