#include "project/droptarget.h"

#include "project/systemfilepath.h"

CDropTarget ClassifyDrop(const QList<QUrl>& urls) {
    CDropTarget t;
    if (urls.size() != 1)
        return t;
    const QUrl& url = urls.first();
    CSystemFilePath path;
    if (!url.isLocalFile()) {
        path.SetPathFilenameExtension(url.path());
        t.m_eKind = CDropTarget::Unsupported;
        t.m_csExtension = path.GetExtension();
        return t;
    }
    const QString local = url.toLocalFile();
    if (!local.contains(QLatin1Char('.'))) {
        t.m_eKind = CDropTarget::NoExtension;
        return t;
    }
    path.SetPathFilenameExtension(local);
    t.m_csPath = path.GetPathFilenameExtension();
    if (path.IsAudioFileExtension() || path.IsVideoFileExtension()) {
        t.m_eKind = CDropTarget::Song;
    } else if (path.GetExtension() == QLatin1String("qvp")) {
        t.m_eKind = CDropTarget::Project;
    } else {
        t.m_eKind = CDropTarget::Unsupported;
        t.m_csExtension = path.GetExtension();
    }
    return t;
}

QString DropRefusalText(const CDropTarget& target) {
    switch (target.m_eKind) {
    case CDropTarget::NotOneFile:
        return QStringLiteral("Please Drag & Drop only one file at a time, thanks.");
    case CDropTarget::NoExtension:
        return QStringLiteral("A file extension was not found for the file dropped.");
    case CDropTarget::Unsupported:
        return QStringLiteral("Can't open the file that was dropped - unsupported file "
                              "extension \"%1\".")
            .arg(target.m_csExtension);
    case CDropTarget::Song:
    case CDropTarget::Project:
        break;
    }
    return QString();
}
