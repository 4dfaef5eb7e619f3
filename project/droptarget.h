#pragma once
// What a drop on the main window asks to open, decided before anything is opened.
// Pure logic; GUI thread.

#include <QList>
#include <QString>
#include <QUrl>

struct CDropTarget {
    enum EKind {
        NotOneFile,  // more or fewer than one URL
        NoExtension, // the path holds no "."
        Unsupported, // neither audio, video nor "qvp" (also any non-local URL)
        Song,        // audio or video extension
        Project      // lower-cased extension "qvp"
    };
    EKind m_eKind = NotOneFile;
    QString m_csPath;      // local path ("/" separators); empty for a non-local URL
    QString m_csExtension; // lower-cased, for Unsupported
};

// Local files are taken through QUrl::toLocalFile, so percent-encoded names (blanks
// and the like) open as the file they name.
CDropTarget ClassifyDrop(const QList<QUrl>& urls);

// The message a refused drop shows (empty for Song and Project).
QString DropRefusalText(const CDropTarget& target);
