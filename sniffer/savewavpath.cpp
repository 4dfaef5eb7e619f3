#include "sniffer/savewavpath.h"

#include "base/datafolders.h"
#include "base/msgbox.h"

#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>

QString GetSaveAsWAVFullPath(const char* kind) {
    const QString start =
        GetDefaultFilePath(QString::fromUtf8(kind)) + QStringLiteral("/untitled.wav");
    QString filter;
    QString path = QFileDialog::getSaveFileName(
        nullptr, QStringLiteral("Save File As..."), start,
        QStringLiteral("WAV File (*.wav );;MP3 File (*.mp3 )"), &filter);
    if (path.isEmpty())
        return QString();
    qDebug() << "STRfile path = " << path;
    qDebug() << "filter = " << filter;
    if (filter.isEmpty())
        filter = QStringLiteral("WAV File (*.wav )");
    const QString ext = QLatin1Char('.') + filter.left(3).toLower();
    if (!path.endsWith(ext)) {
        path += ext;
        if (QFileInfo::exists(path) &&
            MsgBoxF(QStringLiteral("Save File As..."),
                    QFileInfo(path).fileName() +
                        QStringLiteral(" already exists.\nDo you want to replace it?"),
                    QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return QString();
    }
    qDebug() << "STRfile path Final = " << path;
    return path;
}
