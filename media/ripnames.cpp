#include "media/ripnames.h"

#include "base/fileutil.h"

const char* const g_pcOutputFileTypes[7] = {".wav", ".mp3", ".aac", ".mp4", ".m4a", ".wma", ".aif"};

QString RipTrackShownText(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString base = fileName.left(dot);
        const int blank = base.indexOf(QLatin1Char(' '), 1);
        if (blank > 0) {
            bool ok = false;
            int number = base.left(blank).toInt(&ok, 10);
            if (!ok)
                number = 0;
            return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                   base.mid(blank + 1);
        }
    }
    return fileName;
}

QString RipDestinationName(const QString& fileName, const QString& extension) {
    QString name = fileName;
    ReplaceInvalidFileNameCharacters(name);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    if (name.contains(QLatin1String(".aiff")))
        return name.replace(QLatin1String(".aiff"), extension);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name + extension;
}
