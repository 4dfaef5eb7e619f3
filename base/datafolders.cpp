#include "base/datafolders.h"

#include "base/fileutil.h"
#include "base/globals.h"

#include <QDebug>
#include <QSettings>

#include <sys/stat.h>

QString GetAppDataDirectory(const QString& name, bool* ok) {
    const QString home = HomeDirectory();
    qDebug() << "GetAppDataDirectory:" << name << " HOMEDIR = " << home;
    const QString path = home + QLatin1Char('/') + name;
    qDebug() << path;
    const QByteArray p = path.toUtf8();
    struct stat st;
    if (::stat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        qDebug() << "directory " << path << "doesn't exist";
        ::mkdir(p.constData(), 0700);
    }
    ::chmod(p.constData(), 0700);
    if (ok)
        *ok = ::stat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    return path;
}

QString GetDefaultFilePath(const QString& kind) {
    const QString key = QStringLiteral("Quavoro 3/") + kind + QStringLiteral("FilePath");
    QString value = g_settings ? g_settings->value(key).toString() : QString();
    qDebug() << "File path = " << value;
    if (value.isEmpty())
        value =
            GetAppDataDirectory(QStringLiteral("Quavoro 3")) + QLatin1Char('/') + kind.toLower();
    if (!IsRootDrivePath(value) &&
        (value.endsWith(QLatin1Char('/')) || value.endsWith(QLatin1Char('\\'))))
        value.chop(1);
    qDebug() << "File path true = " << value;
    return value;
}
