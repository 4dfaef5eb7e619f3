// Drops on the main window and the open by path: what opens, what is refused, and
// what happens to the save question, the saved mark and the recent-files list.
#include "songtestutil.h"

#include "base/fileutil.h"
#include "base/recentfiles.h"
#include "engine/diracbass.h"
#include "engine/vocalreduction.h"
#include "waveview/chartctrl.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

using namespace songtest;

namespace {
void Drop(CQuavoro3Dlg& w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDropEvent e(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: a drop sent through the application is
    // delivered only to the target of a drag that is really under way.
    static_cast<QObject&>(w).event(&e);
}

QUrl Local(const QString& path) {
    return QUrl::fromLocalFile(path);
}
} // namespace

class TstOpenByDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString song(const QString& name, double seconds = 2.0) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        return WriteSong(path, seconds) ? path : QString();
    }

    // A song open with an unsaved change.
    void openModified(CQuavoro3Dlg& w) {
        QVERIFY(w.OpenAudioFileUser(song(QStringLiteral("first.wav")).toUtf8().constData(), true,
                                    true));
        w.SetProjectSaved(false, SaveForUndoNone);
        QVERIFY(Text(w.headerText).startsWith(QStringLiteral("Quavoro 3: first.wav* |")));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    void dropOfOneSongOpensIt() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openModified(w);
        const QString path = song(QStringLiteral("with blanks & more.wav"), 1.5);
        boxes.queue(QMessageBox::No);
        Drop(w, {Local(path)});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Save Project?")});
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), path);
        QCOMPARE(w.m_dSongDuration, 1.5);
        QVERIFY(w.IsProjectSaved());
        QCOMPARE(w.m_pRecentFiles->GetAt(0), path);
        QCOMPARE(Text(w.headerText).section(QLatin1Char('|'), 0, 0),
                 QStringLiteral("Quavoro 3: with blanks & more.wav "));
        QVERIFY(!w.qmlObject(QStringLiteral("playButton"))->property("disabled").toBool());
    }

    void refusedDrops_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        // None of these needs to exist: each is refused before anything is opened.
        QTest::newRow("two files") << QStringList{"file:///music/x.wav", "file:///music/y.wav"}
                                   << "Please Drag & Drop only one file at a time, thanks.";
        QTest::newRow("no file") << QStringList()
                                 << "Please Drag & Drop only one file at a time, thanks.";
        QTest::newRow("text file") << QStringList{"file:///music/notes.txt"}
                                   << "Can't open the file that was dropped - unsupported file "
                                      "extension \"txt\".";
        QTest::newRow("no extension") << QStringList{"file:///music/README"}
                                      << "A file extension was not found for the file dropped.";
        QTest::newRow("dot in a folder")
            << QStringList{"file:///Music/take1.0/song"}
            << "Can't open the file that was dropped - unsupported file extension \"0/song\".";
        QTest::newRow("web address") << QStringList{"http://example.com/a/song.mp3"}
                                     << "Can't open the file that was dropped - unsupported "
                                        "file extension \"mp3\".";
    }

    // Nothing is opened: the song, its undo set and its unsaved mark stay.
    void refusedDrops() {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openModified(w);
        const QString base = w.m_cAppFilePaths.UndoFileName().GetUndoBase();
        QList<QUrl> list;
        for (const QString& u : urls)
            list << QUrl(u);
        boxes.queue(QMessageBox::No);
        Drop(w, list);
        QCOMPARE(boxes.titles, (QStringList{QStringLiteral("Save Project?"), g_csQVProductName}));
        QCOMPARE(boxes.texts.value(1), text);
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetUndoBase(), base);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY(!w.IsProjectSaved());
        QVERIFY(Text(w.headerText).startsWith(QStringLiteral("Quavoro 3: first.wav* |")));
    }

    void cancelInTheSaveQuestionOpensNothing() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openModified(w);
        boxes.queue(QMessageBox::Cancel);
        Drop(w, {Local(song(QStringLiteral("other.wav")))});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Save Project?")});
        QVERIFY(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension().endsWith("first.wav"));
        QVERIFY(!w.IsProjectSaved());
    }

    // The drop compares the lower-cased extension; the open by path looks for ".qvp"
    // as written.
    void projectByDropAndByPath() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString wav = ProjectFolder() + "/p-Copy000001.wav";
        QVERIFY(WriteSong(wav, 2.5));
        const QString project = m_dir->path() + "/Song.QVP";
        QVERIFY(Write(project, "master_pitch 400\n\nmaster_eq \"Reset\"\n\naudio_file_path \"" +
                                   wav.toUtf8() + "\"\n\nmarker \"A\" 1.000000\n\n"));
        Drop(w, {Local(project)});
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(), project);
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 400);
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        QCOMPARE(w.m_pRecentFiles->GetAt(0), project);

        // Picked by path, the same file is taken for a song and refused as one.
        w.OpenUserSelectedFile(project);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("unknown file type")));
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(), project);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
    }

    // The recent-files popup opens its entry through the open by path.
    void recentFilesEntryOpens() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        openModified(w);
        const QString path = song(QStringLiteral("recent.wav"), 1.25);
        w.m_pRecentFiles->Insert(path);
        QAction entry;
        entry.setData(0);
        boxes.queue(QMessageBox::No);
        w.OnMenuRecentFiles(&entry);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Save Project?")});
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), path);
        QCOMPARE(w.m_dSongDuration, 1.25);
        QVERIFY(w.IsProjectSaved());

        // An entry whose file went away (after the menu was shown) is reported as not
        // found by its path and opens nothing; the song and its unsaved changes stay.
        const QString gone = song(QStringLiteral("gone.wav"));
        w.m_pRecentFiles->Insert(gone);
        QAction goneEntry(gone);
        goneEntry.setData(0);
        QVERIFY(QFile::remove(gone));
        w.SetProjectSaved(false, SaveForUndoNone);
        boxes.queue(QMessageBox::No);
        w.OnMenuRecentFiles(&goneEntry);
        QCOMPARE(boxes.titles.size(), 3);
        QCOMPARE(boxes.titles.last(), QStringLiteral("File Not Found"));
        QVERIFY(boxes.texts.last().contains(gone));
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), path);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY(!w.IsProjectSaved());
    }

    // A failure after the previous song was closed leaves no song: the path set and
    // its undo files are gone and the controls are disabled.
    void failureAfterTheCloseResetsThePathSet() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(w.OpenAudioFileUser(song(QStringLiteral("first.wav")).toUtf8().constData(), true,
                                    true));
        // A stretcher mode the engine does not know makes its open fail, which only
        // happens once the previous song is closed.
        const QString three = m_dir->path() + "/second.wav";
        QVERIFY(WriteSong(three, 1.0));
        w.SetDiracProperties(303, 1);
        Drop(w, {Local(three)});
        w.SetDiracProperties(303, 200);
        QVERIFY(!w.m_cAppFilePaths.IsSetAudioCopy());
        QVERIFY(!w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY(TempFiles().isEmpty());
        QCOMPARE(Text(w.headerText), QStringLiteral("Quavoro 3: Ready"));
        QVERIFY(w.qmlObject(QStringLiteral("playButton"))->property("disabled").toBool());
        QVERIFY(w.m_pRecentFiles->GetAt(0) != three);
    }
};

SONGTEST_MAIN(TstOpenByDrop)

#include "tst_openbydrop.moc"
