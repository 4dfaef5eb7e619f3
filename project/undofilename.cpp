#include "project/undofilename.h"

#include "base/fileutil.h"
#include "project/deferredrelease.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <new>

namespace {
const int kInitialSlots = 2;
const int kGrowSlots = 2;
// How far a stamp may move on when other instances hold the earlier ones.
const int kMaxStampTries = 1000;

QString stampText(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QString::asprintf("%04d%02d%02d_%02d%02d%02d.%03d", d.year(), d.month(), d.day(),
                             h.hour(), h.minute(), h.second(), h.msec());
}

bool anyFileAt(const QString& path) {
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}
} // namespace

CUndoFileName::CUndoFileName() {
    m_pUndoFlags = new (std::nothrow) unsigned char[kInitialSlots * 2]();
    m_nUndoCapacity = m_pUndoFlags ? kInitialSlots : 0;
}

CUndoFileName::~CUndoFileName() {
    CleanUpAndReset();
    delete[] m_pUndoFlags;
}

QString CUndoFileName::GetUndoNumberAsQString(int n) const {
    return QString::asprintf("%06d", n);
}

QString CUndoFileName::stepName(int n, const char* extension) const {
    return m_csUndoBasePathFilename + QLatin1Char('-') + GetUndoNumberAsQString(n) +
           QLatin1String(extension);
}

bool CUndoFileName::audioFlag(int n) const {
    return n >= 0 && n < m_nUndoCapacity && m_pUndoFlags[n * 2 + 1] != 0;
}

void CUndoFileName::deleteFile(const QString& path) {
    if (path.isEmpty() || !anyFileAt(path))
        return;
    qDebug().noquote() << "Del: \"" + path + "\"";
    RemoveFileLater(path);
}

bool CUndoFileName::GetUndoFirstPathFilenameExtension(const QString& folder, QString& project,
                                                      QString& wav) {
    return GetUndoFirstPathFilenameExtension(folder, project, wav, QDateTime::currentDateTime());
}

bool CUndoFileName::GetUndoFirstPathFilenameExtension(const QString& folder, QString& project,
                                                      QString& wav, const QDateTime& now) {
    CleanUpAndReset();
    QString base;
    for (int i = 0; i < kMaxStampTries; ++i) {
        base = folder + QStringLiteral("//") + stampText(now.addMSecs(i));
        const QString clip = base + QStringLiteral("-Clipboard.wav");
        if (anyFileAt(clip) || anyFileAt(base + QStringLiteral("-000000.qvp")) ||
            anyFileAt(base + QStringLiteral("-000000.wav")))
            continue;
        QFile claim(clip);
        if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        // Lost a race for this stamp: try the next one. Any other failure (no folder,
        // no rights) leaves the name unclaimed; writing the step files fails there too
        // and the caller reports it.
        if (!anyFileAt(clip))
            break;
    }
    m_csUndoBasePathFilename = base;
    m_csClipboardWAVPathFilenameExtension = base + QStringLiteral("-Clipboard.wav");
    project = stepName(0, ".qvp");
    wav = stepName(0, ".wav");
    return true;
}

bool CUndoFileName::GetUndoNewLastPathFilenameExtension(QString& project, QString& wav,
                                                        bool bProjectFlag, bool bAudioFlag) {
    project.clear();
    wav.clear();
    if (!HasUndoSet() || m_nCurrentUndoNumber >= INT_MAX - kGrowSlots)
        return false;
    const int next = m_nCurrentUndoNumber + 1;
    if (next >= m_nUndoCapacity) {
        const int capacity = m_nUndoCapacity + kGrowSlots;
        unsigned char* flags = new (std::nothrow) unsigned char[static_cast<size_t>(capacity) * 2];
        if (!flags)
            return false;
        if (m_pUndoFlags)
            std::memcpy(flags, m_pUndoFlags, static_cast<size_t>(m_nUndoCapacity) * 2);
        delete[] m_pUndoFlags;
        m_pUndoFlags = flags;
        m_nUndoCapacity = capacity;
    }
    m_pUndoFlags[m_nCurrentUndoNumber * 2] = bProjectFlag ? 1 : 0;
    m_pUndoFlags[m_nCurrentUndoNumber * 2 + 1] = bAudioFlag ? 1 : 0;
    qDebug("Current undo number 1 %d\n", m_nCurrentUndoNumber);
    m_nCurrentUndoNumber = next;
    m_nLastUndoNumber = next;
    if (m_nLastUndoNumber > m_nMaxUndoNumber)
        m_nMaxUndoNumber = m_nLastUndoNumber;
    qDebug("Current undo number 2 %d\n", m_nCurrentUndoNumber);
    // Stale files under the new number and the whole discarded redo branch.
    for (int i = next; i < m_nUndoCapacity; ++i) {
        deleteFile(stepName(i, ".qvp"));
        deleteFile(stepName(i, ".wav"));
    }
    project = stepName(next, ".qvp");
    wav = stepName(next, ".wav");
    return true;
}

bool CUndoFileName::GetUndoCurrentPathFilenameExtension(QString& project, QString& wav) {
    if (!HasUndoSet()) {
        project.clear();
        wav.clear();
        return false;
    }
    project = stepName(m_nCurrentUndoNumber, ".qvp");
    wav = stepName(m_nCurrentUndoNumber, ".wav");
    return true;
}

bool CUndoFileName::GetUndoUndoPathFilenameExtension(QString& project, QString& wav) {
    qDebug("GET UNDOUNDO %d\n", m_nCurrentUndoNumber);
    project.clear();
    wav.clear();
    if (m_nCurrentUndoNumber <= 0 || !HasUndoSet())
        return false;
    --m_nCurrentUndoNumber;
    project = stepName(m_nCurrentUndoNumber, ".qvp");
    if (audioFlag(m_nCurrentUndoNumber)) {
        for (int i = m_nCurrentUndoNumber; i >= 0; --i) {
            const QString candidate = stepName(i, ".wav");
            if (FileExists(candidate)) {
                wav = candidate;
                break;
            }
        }
    }
    qDebug().noquote() << project;
    return true;
}

bool CUndoFileName::GetUndoRedoPathFilenameExtension(QString& project, QString& wav) {
    project.clear();
    wav.clear();
    if (m_nCurrentUndoNumber >= m_nLastUndoNumber || !HasUndoSet())
        return false;
    ++m_nCurrentUndoNumber;
    project = stepName(m_nCurrentUndoNumber, ".qvp");
    wav = stepName(m_nCurrentUndoNumber, ".wav");
    return true;
}

bool CUndoFileName::GetUndoSavePathFilenameExtension(QString& project, QString& wav) {
    project.clear();
    wav.clear();
    if (!HasUndoSet())
        return true;
    for (int i = m_nCurrentUndoNumber; i >= 0 && project.isEmpty(); --i) {
        const QString candidate = stepName(i, ".qvp");
        if (FileExists(candidate))
            project = candidate;
    }
    for (int i = m_nCurrentUndoNumber; i >= 0 && wav.isEmpty(); --i) {
        const QString candidate = stepName(i, ".wav");
        if (FileExists(candidate))
            wav = candidate;
    }
    return true;
}

bool CUndoFileName::GetClipboardWAVPathFilenameExtension(QString& path) {
    path = m_csClipboardWAVPathFilenameExtension;
    return true;
}

void CUndoFileName::CleanUpAndReset() {
    if (HasUndoSet()) {
        for (int i = 0; i <= m_nMaxUndoNumber; ++i) {
            deleteFile(stepName(i, ".qvp"));
            deleteFile(stepName(i, ".wav"));
        }
    }
    if (!m_csClipboardWAVPathFilenameExtension.isEmpty()) {
        deleteFile(m_csClipboardWAVPathFilenameExtension);
        m_csClipboardWAVPathFilenameExtension.clear();
    }
    m_csUndoBasePathFilename.clear();
    m_nCurrentUndoNumber = 0;
    m_nLastUndoNumber = 0;
    m_nMaxUndoNumber = 0;
}
