// The export commands: the current loop, the default name, refused destinations, the
// save dialog loop with its questions, the busy guard, and a whole export from the
// window through the renderer.
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "engine/diracbass.h"
#include "exporttestutil.h"
#include "media/exportcommands.h"
#include "media/mediatestutil.h"
#include "project/appfilepaths.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRate = 44100;

// One scripted answer per modal widget, in order: a file dialog gets a name and a
// filter (an empty name cancels it); a message box gets a button.
struct Step {
    QString file;
    QString filter;
    QMessageBox::StandardButton button = QMessageBox::NoButton;
    bool isBox() const { return button != QMessageBox::NoButton; }
};

class Script {
public:
    explicit Script(QList<Step> steps) : m_steps(std::move(steps)) {
        m_responder.setHandler([this](QWidget* w) { return answer(w); });
    }
    QStringList boxTitles, boxTexts, dialogCaptions, dialogNames;
    int bitrateQuestions = 0;
    int left() const { return int(m_steps.size()); }

private:
    bool answer(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            boxTitles << box->windowTitle();
            boxTexts << box->text();
            QMessageBox::StandardButton b = QMessageBox::Ok;
            if (!m_steps.isEmpty() && m_steps.first().isBox())
                b = m_steps.takeFirst().button;
            if (QAbstractButton* button = box->button(b))
                button->click();
            else
                box->done(0);
            return true;
        }
        if (w->inherits("QuavoroBitrateDlg")) {
            bitrateQuestions += 1;
            return chooseBitrate(w, 128);
        }
        if (auto* dlg = qobject_cast<QFileDialog*>(w)) {
            dialogCaptions << dlg->windowTitle();
            const QStringList selected = dlg->selectedFiles();
            dialogNames << (selected.isEmpty() ? QString()
                                               : QFileInfo(selected.first()).fileName());
            if (m_steps.isEmpty() || m_steps.first().isBox() || m_steps.first().file.isEmpty()) {
                if (!m_steps.isEmpty() && !m_steps.first().isBox())
                    m_steps.removeFirst();
                dlg->reject();
                return true;
            }
            const Step s = m_steps.takeFirst();
            dlg->selectNameFilter(s.filter);
            dlg->selectFile(s.file);
            // selectFile leaves the name field alone while it has the focus.
            if (auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(s.file);
            // Queued: accepting may open a question, which must not block this poll.
            QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
            return true;
        }
        return false;
    }
    QList<Step> m_steps;
    ModalResponder m_responder;
};

Step Save(const QString& file, const QString& filter = QStringLiteral("WAV (*.wav)")) {
    return Step{file, filter};
}
Step Answer(QMessageBox::StandardButton b) {
    return Step{QString(), QString(), b};
}

} // namespace

class TestExportCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A window with a 2-second stereo song open: step 0 of an undo set in the temp
    // folder is the render source, the working copy lies in the project folder.
    struct Song {
        QString source, undoWav, workingCopy;
    };
    // Runs the start-up, answering its boxes (the test has no converter to find).
    static void startUp(CQuavoro3Dlg& w) {
        ModalResponder boxes;
        boxes.setHandler([&](QWidget* x) { return boxes.answerMessageBox(x); });
        QTRY_VERIFY(w.isVisible());
    }

    Song openSong(CQuavoro3Dlg& w, double seconds = 2.0) {
        Song s;
        s.source = path("song.wav");
        testaudio::WriteWav(s.source.toStdString(), kRate, 2,
                            exporttest::Signal(long(seconds * kRate), 2, kRate));
        QString project;
        w.m_cAppFilePaths.GetUndoFirstPathFilenameExtension(m_dir.path(), project, s.undoWav);
        QFile::copy(s.source, s.undoWav);
        s.workingCopy = path("Song Copy.wav");
        QFile::copy(s.source, s.workingCopy);
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(s.workingCopy);
        if (w.m_pcdbPlayer->OpenAudioFileInternal(s.undoWav.toUtf8().constData(), 303, 200) != 0)
            qWarning("the engine did not open the song");
        w.mcChartCtrl->SetAudioDuration(seconds);
        w.volumeSlider->setProperty("value", 100);
        return s;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        g_argc = 0;
        g_argv = nullptr;
    }

    void currentLoopRule_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("atPosition");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        QTest::newRow("one loop, position elsewhere") << 1 << -1 << -1 << 0;
        QTest::newRow("one loop, another index remembered") << 1 << -1 << 5 << 0;
        QTest::newRow("loop at the position") << 3 << 2 << 0 << 2;
        QTest::newRow("none at the position: remembered loop") << 3 << -1 << 1 << 1;
        QTest::newRow("remembered loop deleted since") << 2 << -1 << 2 << -1;
        QTest::newRow("nothing remembered") << 2 << -1 << -1 << -1;
        QTest::newRow("no loops") << 0 << -1 << 0 << -1;
    }
    void currentLoopRule() {
        QFETCH(int, count);
        QFETCH(int, atPosition);
        QFETCH(int, current);
        QFETCH(int, expected);
        QCOMPARE(ExportCurrentLoopIndex(count, atPosition, current), expected);
    }

    void defaultFileName() {
        QCOMPARE(ExportDefaultFileName(QStringLiteral("L2")), QStringLiteral("L2"));
        QCOMPARE(ExportDefaultFileName(QStringLiteral("verse 1/2\\b")),
                 QStringLiteral("verse 1-2-b"));
        QCOMPARE(ExportDefaultFileName(QStringLiteral("../up")), QStringLiteral("..-up"));
    }

    void protectedDestinations() {
        CAppFilePaths paths;
        QVERIFY(!IsProtectedExportDestination(paths, path("any.wav")));
        QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
        QDir(m_dir.path()).mkpath(QStringLiteral("other"));
        const QString temp = path("temp");
        QString project, wav, clip;
        QVERIFY(paths.GetUndoFirstPathFilenameExtension(temp, project, wav));
        QVERIFY(paths.GetClipboardWAVPathFilenameExtension(clip));
        const QString copy = path("Working Copy.wav");
        writeToneWav(copy, 0.1, 2);
        paths.SetAudioCopyPathFilenameExtension(copy);
        QFile::link(copy, path("link.wav"));
        const QString base = paths.UndoFileName().GetUndoBase();
        const QString stamp = QFileInfo(base).fileName();

        const struct {
            QString dest;
            bool refused;
        } cases[] = {
            {copy, true},
            {path("WORKING copy.wav"), true},          // letter case only
            {path("link.wav"), true},                  // a link to it
            {path("other/../Working Copy.wav"), true}, // another spelling
            {wav, true},                               // step 0
            {temp + QLatin1Char('/') + stamp + QStringLiteral("-000007.wav"), true}, // a later step
            {clip, true},
            {temp + QStringLiteral("/./") + stamp + QStringLiteral("-000000.qvp"), true},
            {path("other/") + stamp + QStringLiteral("-000000.wav"), false},
            {temp + QStringLiteral("/export.wav"), false},
            {path("Working Copy.wav.mp3"), false},
            {QString(), false},
        };
        for (const auto& c : cases)
            QVERIFY2(IsProtectedExportDestination(paths, c.dest) == c.refused, qPrintable(c.dest));
    }

    void noSongOpen() {
        CQuavoro3Dlg w;
        startUp(w);
        ModalResponder boxes;
        boxes.setHandler([&](QWidget* x) { return boxes.answerMessageBox(x); });
        w.OnMenuExportsong();
        w.OnMenuExportallloops();
        w.OnMenuExportcurrentloop();
        QCOMPARE(boxes.m_slBoxTitles, QStringList(3, QStringLiteral("No Audio Files Open")));
        QCOMPARE(boxes.m_slBoxTexts.first(),
                 QStringLiteral("Please open an Audio File first, thanks."));
    }

    void guardsWithoutLoops() {
        CQuavoro3Dlg w;
        startUp(w);
        openSong(w);
        Script script({});
        w.OnMenuExportallloops();
        w.OnMenuExportcurrentloop();
        QCOMPARE(script.boxTitles, QStringList(2, QStringLiteral("Export Loop")));
        QCOMPARE(
            script.boxTexts.at(0),
            QStringLiteral("No Loops have been defined.  Please create some Loops first, thanks."));
        QCOMPARE(script.boxTexts.at(1),
                 QStringLiteral("Please put the Position indicator between a Loop first, thanks."));
        QVERIFY(script.dialogCaptions.isEmpty());
    }

    // The one loop is exported wherever the play position is; its label, with its
    // slash replaced, is the proposed name; a copy at volume 100 is sample-exact.
    void currentLoopExportsTheOnlyLoop() {
        CQuavoro3Dlg w;
        startUp(w);
        const Song song = openSong(w);
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("verse/1"), 0.5, 1.0, 0, 10000, 0, QString(),
                                        0, 0) == 0);
        const QString dest = path("verse.wav");
        Script script({Save(dest)});
        w.OnMenuExportcurrentloop();
        QCOMPARE(script.left(), 0);
        QCOMPARE(script.dialogCaptions,
                 QStringList{QStringLiteral("Export Loop \"verse/1\" As...")});
        QCOMPARE(script.dialogNames, QStringList{QStringLiteral("verse-1")});
        const exporttest::Pcm16 in = exporttest::ReadPcm16(song.source);
        const exporttest::Pcm16 out = exporttest::ReadPcm16(dest);
        const long long start = 22050, frames = ExportFrameBoundaryForTest(1.0) - 1 - start;
        QCOMPARE(out.frames(), frames);
        QVERIFY(std::equal(out.samples.begin(), out.samples.end(), in.samples.begin() + start * 2));
        QCOMPARE(w.processingPersentText->property("text").toString(),
                 QStringLiteral("Export... 100.0 %"));
        QVERIFY(!w.IsSongBusy());
    }

    // The working copy and the undo files are refused with the dialog shown again;
    // the extension the filter adds gets its own overwrite question.
    void refusedAndExistingDestinations() {
        CQuavoro3Dlg w;
        startUp(w);
        const Song song = openSong(w);
        const QString existing = path("take.mp3");
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        const QString dest = path("take.mp3.wav");
        Script script({Save(path("song copy.wav")), // the working copy in other letters
                       Answer(QMessageBox::Ok), Save(song.undoWav),
                       Answer(QMessageBox::Yes), // the dialog's own question: it exists
                       Answer(QMessageBox::Ok), Save(path("take"), QStringLiteral("MP3 (*.mp3)")),
                       Answer(QMessageBox::No), // take.mp3 exists: keep it
                       Save(existing),
                       Answer(QMessageBox::Yes)}); // the dialog asks about take.mp3 itself
        w.OnMenuExportsong();
        QCOMPARE(script.left(), 0);
        QCOMPARE(script.boxTitles.size(), 5);
        for (int i : {0, 2}) {
            QCOMPARE(script.boxTitles.at(i), QStringLiteral("Duplicate File Name"));
            QCOMPARE(script.boxTexts.at(i),
                     QStringLiteral("The Destination File Name is the same as the Source File "
                                    "Name.  Please use a different File Name, thanks."));
        }
        QVERIFY2(script.boxTexts.at(3).contains(QStringLiteral("take.mp3 already exists")),
                 qPrintable(script.boxTexts.value(3)));
        QCOMPARE(script.dialogCaptions, QStringList(4, QStringLiteral("Export Song As...")));
        // The dialog comes back with the default name each time.
        QCOMPARE(script.dialogNames, QStringList(4, QStringLiteral("untitled.wav")));
        // "take.mp3" with the WAV filter became take.mp3.wav; the MP3 file is untouched.
        QVERIFY(QFile::exists(dest));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        f.close();
        // The working copy and the undo WAV are unchanged.
        QVERIFY(exporttest::ReadPcm16(song.workingCopy).samples ==
                exporttest::ReadPcm16(song.source).samples);
        QVERIFY(exporttest::ReadPcm16(song.undoWav).samples ==
                exporttest::ReadPcm16(song.source).samples);
    }

    // While an export or import runs, commands that would change or close the song wait.
    void busyWindowRefusesCommands() {
        CQuavoro3Dlg w;
        startUp(w);
        openSong(w);
        Script script({Save(path("never.wav"))});
        ++w.m_nSongBusy;
        w.OnMenuExportsong();
        w.on_closeButton_clicked();
        --w.m_nSongBusy;
        QCOMPARE(script.boxTexts,
                 QStringList(2, QStringLiteral("Please wait until the export or import in "
                                               "progress has finished, thanks.")));
        QVERIFY(script.dialogCaptions.isEmpty());
        QVERIFY(!QFile::exists(path("never.wav")));
        QVERIFY(w.isVisible());
    }

    // The whole song through the window: loops out of order at their own tempo, the
    // master values elsewhere, progress in the status text.
    void entireSongThroughTheWindow() {
        CQuavoro3Dlg w;
        startUp(w);
        const Song song = openSong(w);
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("b"), 1.2, 1.6, 0, 5000, 0, QString(), 0,
                                        0) >= 0);
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("a"), 0.2, 0.6, 0, 10000, 0, QString(), 0,
                                        0) >= 0);
        const QString dest = path("whole.wav");
        Script script({Save(dest)});
        w.OnMenuExportsong();
        QCOMPARE(script.left(), 0);
        const exporttest::Pcm16 in = exporttest::ReadPcm16(song.source);
        const exporttest::Pcm16 out = exporttest::ReadPcm16(dest);
        const long long a = ExportFrameBoundaryForTest(1.2) - 1,
                        b = ExportFrameBoundaryForTest(1.6) - 1;
        QCOMPARE(out.frames(), a + 2 * (b - a) + (in.frames() - b));
        QVERIFY(std::equal(out.samples.begin(), out.samples.begin() + a * 2, in.samples.begin()));
        QVERIFY(std::equal(out.samples.end() - (in.frames() - b) * 2, out.samples.end(),
                           in.samples.begin() + b * 2));
        // The expected total: 2.4 s of stereo output; the loops' lengths are not whole frames.
        QVERIFY(std::llabs(w.m_llExportSamplesTotal - 2 * (in.frames() + 17640)) <= 4);
        QVERIFY(w.m_llExportSamplesDone > 0);
    }

    // The popup names the current loop (as typed) and runs the chosen command.
    void popupOffersTheThreeCommands() {
        CQuavoro3Dlg w;
        startUp(w);
        openSong(w);
        QVERIFY(w.mcChartCtrl->LoadLoop(QStringLiteral("R&B"), 0.5, 1.0, 0, 10000, 0, QString(), 0,
                                        0) == 0);
        QStringList entries;
        bool offered = false;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            offered = menu->parent() == &w;
            for (QAction* a : menu->actions())
                entries << a->text();
            menu->actions().at(2)->trigger();
            menu->close();
        });
        Script script({Save(path("popup.wav"))});
        w.on_exportButton_clicked();
        QVERIFY(offered);
        QCOMPARE(entries,
                 (QStringList{QStringLiteral("Current Loop [R&&B]"), QStringLiteral("All Loops"),
                              QStringLiteral("Entire Song")}));
        QCOMPARE(script.dialogCaptions, QStringList{QStringLiteral("Export Song As...")});
        QVERIFY(QFile::exists(path("popup.wav")));
    }

    // A compressed format: the bitrate question, the render into a temporary WAV, the
    // converter; nothing but the MP3 is left.
    void compressedExportThroughTheConverter() {
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        if (ffmpeg.isEmpty())
            QSKIP("ffmpeg is not installed");
        CQuavoro3Dlg w;
        startUp(w);
        g_csFFMpegExe = ffmpeg;
        openSong(w);
        QDir(m_dir.path()).mkpath(QStringLiteral("mp3"));
        const QString dest = path("mp3/take one.mp3");
        Script script({Save(path("mp3/take one"), QStringLiteral("MP3 (*.mp3)"))});
        w.OnMenuExportsong();
        QCOMPARE(script.left(), 0);
        QCOMPARE(script.bitrateQuestions, 1);
        QVERIFY2(script.boxTexts.isEmpty(), qPrintable(script.boxTexts.join(QLatin1Char('|'))));
        const auto probe = probeAudioStream(dest);
        QCOMPARE(probe.value(QStringLiteral("codec_name")), QStringLiteral("mp3"));
        QVERIFY(std::fabs(probe.value(QStringLiteral("duration")).toDouble() - 2.0) < 0.1);
        QCOMPARE(QDir(path("mp3")).entryList(QDir::Files),
                 QStringList{QStringLiteral("take one.mp3")});
        QVERIFY(!w.IsSongBusy());
    }

private:
    static long long ExportFrameBoundaryForTest(double t) { return (long long)(kRate * t + 0.5); }
};

QTEST_MAIN(TestExportCommands)
#include "tst_exportcommands.moc"
