// Saving when the data folder fails: a Temp folder deleted under an edited song, a data
// folder that takes no new file, and a project file that is none. A save writes the
// audio first and the project last; one that fails leaves the earlier project as it was.
#include "songtestutil.h"

#include "common/smalldisk.h"

#include "project/projectfile.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <memory>

using namespace songtest;

namespace {

// Whether a new file can be made in folder.
bool takesNewFiles(const QString& folder) {
    QFile probe(folder + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.remove();
    return true;
}

// Sets or clears the immutable flag of a folder (which holds even for root).
bool setImmutable(const QString& folder, bool on) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes folder take no new file and no change of its entries: read-only rights, and
// for root, who passes those, the immutable flag. False when neither holds here.
bool makeReadOnly(const QString& folder) {
    ::chmod(QFile::encodeName(folder).constData(), 0500);
    if (takesNewFiles(folder))
        setImmutable(folder, true);
    return !takesNewFiles(folder);
}

void makeWritable(const QString& folder) {
    setImmutable(folder, false);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
}

double seconds(const testaudio::Audio& a) {
    return a.channels > 0 && a.rate > 0 ? double(a.samples.size()) / a.channels / a.rate : -1.0;
}

QString namedAudio(const QString& project) {
    QVector<CProjectRecord> records;
    if (CProjectFile::Read(project, records) != CProjectFile::ReadOk)
        return QString();
    return CProjectFile::StateFromRecords(records).m_csAudioFilePath;
}

} // namespace

class TstSaveFailures : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString song(const QString& name, double secs) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        return WriteSong(path, secs, 2, 8000) ? path : QString();
    }

    // Opens a 2 s song and deletes its first half second: the window holds a 1.5 s edit.
    static void openAndEdit(CQuavoro3Dlg& w, BoxAnswerer& boxes, const QString& path) {
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        w.mcChartCtrl->SetHighlightPoints(0.0, 0.5);
        w.OnMenuEditDelete();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QVERIFY(std::fabs(w.m_dSongDuration - 1.5) < 0.01);
        QVERIFY(!w.IsProjectSaved());
    }

    static bool saveAs(CQuavoro3Dlg& w, const QString& name) {
        FileDialogHandler dialog([&](QFileDialog* d) { AcceptWith(d, name); });
        return w.SaveProject(true);
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    // The Temp folder goes while an edited song is open: Save and Save As still write
    // the edited audio (from the WAV the engine holds open), and the project file names
    // a copy that exists; it opens again with the edit.
    void editSavedAfterTempVanished() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openAndEdit(w, boxes, song(QStringLiteral("a.wav"), 2.0));
        QVERIFY(QDir(TempFolder()).removeRecursively());

        const QString project = m_dir->path() + QStringLiteral("/kept.qvp");
        QVERIFY(saveAs(w, project));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.titles.join("; ")));
        QVERIFY(w.IsProjectSaved());
        const QString copy = namedAudio(project);
        QCOMPARE(QFileInfo(copy).absolutePath(), m_dir->path());
        const testaudio::Audio saved = testaudio::ReadWav(copy.toStdString());
        QCOMPARE(saved.channels, 2);
        QVERIFY2(std::fabs(seconds(saved) - 1.5) < 0.001,
                 qPrintable(QString::number(seconds(saved))));

        // A marker more, then a plain Save over the same project.
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("kept"), 1.0));
        w.SetProjectSaved(false, SaveForUndoProject);
        boxes.titles.clear();
        boxes.texts.clear();
        QVERIFY(w.SaveProject(false));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.titles.join("; ")));
        QVERIFY(Read(project).contains("marker \"kept\" 1.000000\n"));
        QCOMPARE(namedAudio(project), copy);

        CQuavoro3Dlg again;
        WaitForStartUp(again, boxes);
        QVERIFY(again.OpenProject(project, false));
        QVERIFY(std::fabs(again.m_dSongDuration - 1.5) < 0.01);
        QCOMPARE(again.mcChartCtrl->GetMarkerCount(), 1);
    }

    // The data folder takes no new file. A Save that fails leaves the earlier project
    // file and its audio exactly as they were; Save As to another folder puts the audio
    // copy beside the project there.
    void readOnlyDataFolder() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString projects = ProjectFolder();
        openAndEdit(w, boxes, song(QStringLiteral("b.wav"), 2.0));
        const QString first = projects + QStringLiteral("/first.qvp");
        QVERIFY(saveAs(w, first));
        const QString firstCopy = namedAudio(first);
        QCOMPARE(QFileInfo(firstCopy).absolutePath(), QFileInfo(projects).absoluteFilePath());
        const QByteArray firstBytes = Read(first);
        const QByteArray firstAudio = Read(firstCopy);

        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("later"), 0.25));
        w.SetProjectSaved(false, SaveForUndoProject);
        auto restore = qScopeGuard([&] { makeWritable(projects); });
        if (!makeReadOnly(projects))
            QSKIP("no folder can be made read-only here");
        const QStringList before = QDir(projects).entryList(QDir::Files | QDir::Hidden);
        boxes.titles.clear();
        boxes.texts.clear();
        QVERIFY(!w.SaveProject(false));
        QCOMPARE(boxes.titles.size(), 1);
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(Read(first), firstBytes);
        QCOMPARE(Read(firstCopy), firstAudio);
        QCOMPARE(QDir(projects).entryList(QDir::Files | QDir::Hidden), before);

        const QString moved = m_dir->path() + QStringLiteral("/moved.qvp");
        boxes.titles.clear();
        boxes.texts.clear();
        QVERIFY(saveAs(w, moved));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        const QString movedCopy = namedAudio(moved);
        QCOMPARE(movedCopy, m_dir->path() + QStringLiteral("/b-Copy000001.wav"));
        QVERIFY(std::fabs(seconds(testaudio::ReadWav(movedCopy.toStdString())) - 1.5) < 0.001);
        QVERIFY(Read(moved).contains("marker \"later\" 0.250000\n"));
        QCOMPARE(Read(first), firstBytes);
        QCOMPARE(QDir(projects).entryList(QDir::Files | QDir::Hidden), before);
    }

    // A project file outside the data folder whose audio copy lies in it: when the copy
    // cannot be written the save says so ("Could Not Create Audio File") and the project
    // file is untouched, byte for byte.
    void audioCopyFailureLeavesTheProject() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString projects = ProjectFolder();
        const QString copy = projects + QStringLiteral("/c-Copy000001.wav");
        QVERIFY(WriteSong(copy, 2.0, 2, 8000));
        CProjectState state;
        state.m_csAudioFilePath = copy;
        state.m_vMarkers.append({QStringLiteral("old"), 1.0});
        const QString project = m_dir->path() + QStringLiteral("/c.qvp");
        QVERIFY(CProjectFile::Write(project, state));
        QVERIFY(w.OpenProject(project, false));
        // The project names no equaliser preset: the open says so.
        boxes.titles.clear();
        boxes.texts.clear();
        w.mcChartCtrl->SetHighlightPoints(0.0, 0.5);
        w.OnMenuEditDelete();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        const QByteArray projectBytes = Read(project);
        const QByteArray copyBytes = Read(copy);

        auto restore = qScopeGuard([&] { makeWritable(projects); });
        if (!makeReadOnly(projects))
            QSKIP("no folder can be made read-only here");
        QVERIFY(!w.SaveProject(false));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Could Not Create Audio File")});
        QVERIFY2(boxes.texts.first().contains(copy), qPrintable(boxes.texts.first()));
        QCOMPARE(Read(project), projectBytes);
        QCOMPARE(Read(copy), copyBytes);
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("*.qvp")}, QDir::Files),
                 QStringList{QStringLiteral("c.qvp")});
    }

    // A disk that fills up part of the way into the audio: Save and Save As say what the
    // system said, and the project saved before stays as it was.
    void fullDiskSaysWhatTheSystemSaid() {
        SmallDisk disk(m_dir->path() + QStringLiteral("/full"), 256); // the audio takes 48 KB
        if (!disk.mounted())
            QSKIP("no file system can be mounted here");
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openAndEdit(w, boxes, song(QStringLiteral("d.wav"), 2.0));
        const QString first = disk.path() + QStringLiteral("/first.qvp");
        QVERIFY(saveAs(w, first));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        const QByteArray firstBytes = Read(first);
        const QByteArray firstAudio = Read(namedAudio(first));
        QVERIFY(disk.fillAllBut(QStringLiteral("filler"), 16384));

        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("later"), 0.25));
        w.SetProjectSaved(false, SaveForUndoProject);
        boxes.titles.clear();
        boxes.texts.clear();
        QVERIFY(!w.SaveProject(false));
        QVERIFY(saveAs(w, disk.path() + QStringLiteral("/second.qvp")) == false);
        QCOMPARE(boxes.titles, QStringList(2, QStringLiteral("Could Not Create Audio File")));
        for (const QString& text : boxes.texts) {
            QVERIFY2(text.endsWith(QStringLiteral("\n\nNo space left on device")),
                     qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("Unknown error")), qPrintable(text));
        }
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(Read(first), firstBytes);
        QCOMPARE(Read(namedAudio(first)), firstAudio);
    }

    // A project file of garbage says why it cannot be opened.
    void garbageProjectSaysWhy() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = m_dir->path() + QStringLiteral("/garbage.qvp");
        QVERIFY(Write(path, "\nthis is not\nmaster_pitch 100\n"));
        QVERIFY(!w.OpenProject(path, false));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Can't Open Project File")});
        const QString text = boxes.texts.first();
        QVERIFY2(text.startsWith(QStringLiteral("Could not open the Project File:\n\n\t") + path),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("it names no song")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Line 2 could not be read:\n\n\tthis is not")),
                 qPrintable(text));
    }
};

SONGTEST_MAIN(TstSaveFailures)
#include "tst_savefailures.moc"
