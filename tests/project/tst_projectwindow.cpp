// The window's project state: snapshots of SetProjectSaved, the writer's view of the
// window, Save and Save As.
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "base/recentfiles.h"
#include "engine/vocalreduction.h"
#include "mainwindow/boxanswerer.h"
#include "project/projectfile.h"
#include "waveview/chartctrl.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Answers the next file dialog with a typed name.
class FileDialogAnswerer : public QObject {
public:
    explicit FileDialogAnswerer(const QString& name) : m_name(name) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            caption = d->windowTitle();
            if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(m_name);
            d->selectFile(m_name);
            QMetaObject::invokeMethod(d, "accept");
            m_timer.stop();
        });
        m_timer.start(20);
    }
    QString caption;

private:
    QString m_name;
    QTimer m_timer;
};
} // namespace

class TstProjectWindow : public QObject {
    Q_OBJECT

    static void startUp(CQuavoro3Dlg& w) { QTRY_VERIFY(w.isVisible()); }

    // A song's undo set with step 0 written, and a state on screen.
    void openFakeSong(CQuavoro3Dlg& w) {
        QString p0, w0;
        w.m_cAppFilePaths.GetUndoFirstPathFilenameExtension(m_temp->path(), p0, w0);
        write(w0, "RIFF-step0");
        m_copy = m_projects->path() + "/song-Copy000001.wav";
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(m_copy);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(m_projects->path() + "/Untitled.qvp");
        w.WriteProjectDataToFile(p0);
        w.mcChartCtrl->SetAudioDuration(100.0);
    }

private slots:
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        m_projects = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    void snapshotHoldsTheWindowState() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Start-up's own boxes (tools not found here) are not this test's.
        boxes.titles.clear();
        boxes.texts.clear();
        openFakeSong(w);
        w.mcChartCtrl->SetMasterPitch(300);
        w.mcChartCtrl->SetMasterTempo(9000);
        w.mcChartCtrl->SetMasterVR(7); // not written: the level in force is
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("Intro"), 1.5));
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("Verse"), 2.0, 4.25, -100, 8000, 3,
                                        QStringLiteral("Rock"), 2, 1) >= 0);
        SetVocalReductionLevel(12);
        g_csEQPreset = QStringLiteral("Jazz \"cool\"");
        w.qmlObject(QStringLiteral("ptButton"))->setProperty("state", QStringLiteral("pos1"));
        w.m_slScData = {QStringLiteral("scorella_note 1"), QString()};

        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 1);
        QString p, wav;
        w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p, wav);
        QCOMPARE(read(p), "master_pitch 300\n\nmaster_tempo 9000\n\nmaster_vr 12\n\n"
                          "master_eq \"Jazz 'cool'\"\n\nperformance_transcribe 1\n\n"
                          "audio_file_path \"" +
                              m_copy.toUtf8() +
                              "\"\n\n"
                              "marker \"Intro\" 1.500000\n\n"
                              "loop \"Verse\" 2.000000 4.250000 -100 8000 3 \"Rock\" 2 1\n"
                              "scorella_note 1\n");
        QVERIFY(!QFile::exists(wav));

        // SaveForUndoNone writes nothing and counts nothing.
        w.SetProjectSaved(false, SaveForUndoNone);
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 1);
        w.SetProjectSaved(true, SaveForUndoNone);
        QVERIFY(w.IsProjectSaved());
    }

    void noSnapshotWithoutSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        const QStringList before = QDir::current().entryList(QDir::Files);
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(QDir::current().entryList(QDir::Files), before);
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 0);
    }

    void saveCopiesTheNewestSnapshots() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Start-up's own boxes (tools not found here) are not this test's.
        boxes.titles.clear();
        boxes.texts.clear();
        openFakeSong(w);
        const QString project = m_projects->path() + "/mine.qvp";
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(project);
        w.mcChartCtrl->SetMasterPitch(-500);
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(w.SaveProject(false));
        QVERIFY2(boxes.texts.isEmpty(),
                 qPrintable(boxes.titles.join("; ") + " / " + boxes.texts.join("; ")));
        QVERIFY(w.IsProjectSaved());
        QString p, wav;
        w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(p, wav);
        QCOMPARE(read(project), read(p));
        QVERIFY(read(project).startsWith("master_pitch -500\n"));
        QCOMPARE(read(m_copy), QByteArray("RIFF-step0"));
        QCOMPARE(w.m_pRecentFiles->GetAt(0), project);
        QVERIFY(w.headerText->property("text").toString().contains(QStringLiteral("mine.qvp |")));
        // A second save of the unchanged project writes the same bytes.
        const QByteArray once = read(project);
        QVERIFY(w.SaveProject(false));
        QCOMPARE(read(project), once);
    }

    void failedSaveKeepsTheMark() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Start-up's own boxes (tools not found here) are not this test's.
        boxes.titles.clear();
        boxes.texts.clear();
        openFakeSong(w);
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(m_projects->path() + "/no/dir/p.qvp");
        w.SetProjectSaved(false, SaveForUndoProject);
        QVERIFY(!w.SaveProject(false));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Could Not Create Project File")});
        QVERIFY(!w.IsProjectSaved());
        QVERIFY(!QFile::exists(m_copy));
    }

    void saveAsAsksBeforeTheAppendedNameReplacesAFile() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        startUp(w);
        // Start-up's own boxes (tools not found here) are not this test's.
        boxes.titles.clear();
        boxes.texts.clear();
        openFakeSong(w);
        const QString existing = m_projects->path() + "/take.qvp";
        write(existing, "the user's other project");

        boxes.queue(QMessageBox::No);
        {
            FileDialogAnswerer dialog(m_projects->path() + "/take");
            QVERIFY(!w.SaveProject(true));
            QCOMPARE(dialog.caption, QStringLiteral("Save Quavoro Project As..."));
        }
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QStringLiteral("take.qvp already exists")));
        QCOMPARE(read(existing), QByteArray("the user's other project"));
        QCOMPARE(w.m_cAppFilePaths.GetProjectFilenameExtension(), QStringLiteral("Untitled.qvp"));

        boxes.queue(QMessageBox::Yes);
        {
            FileDialogAnswerer dialog(m_projects->path() + "/take");
            QVERIFY(w.SaveProject(true));
        }
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(), existing);
        QVERIFY(read(existing).startsWith("master_pitch 0\n"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<QTemporaryDir> m_projects;
    QString m_copy;
};

int main(int argc, char** argv) {
    const QByteArray tmp = qgetenv("HOME") + "/tmp";
    QDir().mkpath(QString::fromLocal8Bit(tmp));
    qputenv("TMPDIR", tmp);
    QApplication app(argc, argv);
    TstProjectWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_projectwindow.moc"
