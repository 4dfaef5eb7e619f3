// The open dialog: caption, filter lists, the "Autoplay" box and its preview, where
// each dialog starts, and the saved mark around it.
#include "songtestutil.h"

#include "engine/basicplayer.h"
#include "engine/diracbass.h"
#include "engine/vocalreduction.h"
#include "project/opendialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QTemporaryDir>

using namespace songtest;

// Each test builds its own window and box answerer, waits for start-up, then drives the dialog
// through a FileDialogHandler whose callback inspects the live dialog and closes it, counting each
// dialog it sees in seen.
class TstOpenDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Writes a generated song of the given length into this test's temporary folder and returns
    // its path, or an empty string when writing fails.
    QString song(const QString& name, double seconds = 3.0) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        return WriteSong(path, seconds) ? path : QString();
    }

private slots:
    // QtTest runs init before every test function, so each one gets a new temporary folder, and
    // the global EQ preset name and vocal reduction level are reset so that nothing from the
    // previous test carries over.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    // The "Open" row expects the combined filter first, followed by the audio, video and project
    // filters; the other two rows expect one filter only. "*.mp4" is in both the audio and the
    // video lists, so it appears twice in the combined one.
    void captionFiltersAndAutoplayBox_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("filters");
        const QString audio = QStringLiteral(
            "Audio Files (*.wav *.mp3 *.aac *.mp4 *.m4a *.mp1 *.aif *.wma *.ogg *.aiff)");
        const QString video =
            QStringLiteral("Video Files (*.avi *.mp4 *.m4v *.mpg *.mov *.flv *.wmv *.rm)");
        // The column holds an int, so each EFileType is stored as int here and turned back with
        // EFileType(type) before the call.
        QTest::newRow("Open") << int(FileTypeAllOpenable)
                              << QStringList{"All Openable Files (*.wav *.mp3 *.aac *.mp4 *.m4a "
                                             "*.mp1 *.aif *.aiff *.wma *.ogg *.avi *.mp4 *.m4v "
                                             "*.mpg *.mov *.flv *.wmv *.rm *.qvp)",
                                             audio, video, "Project Files (*.qvp)"};
        QTest::newRow("Open Audio Track") << int(FileTypeAudio) << QStringList{audio};
        QTest::newRow("Open Audio from Video") << int(FileTypeVideo) << QStringList{video};
    }

    void captionFiltersAndAutoplayBox() {
        QFETCH(int, type);
        QFETCH(QStringList, filters);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QString caption, directory, selectedFilter;
        QStringList seenFilters;
        bool native = true, boxChecked = true, playerExists = false, boxInLastRow = false;
        QString boxText;
        // Everything is captured while the dialog is still open, because once it closes both the
        // window's m_pOpenFileDialog and g_pqvbp are null.
        FileDialogHandler handler([&](QFileDialog* d) {
            caption = d->windowTitle();
            seenFilters = d->nameFilters();
            selectedFilter = d->selectedNameFilter();
            directory = d->directory().absolutePath();
            native = !d->testOption(QFileDialog::DontUseNativeDialog);
            // The preview player must exist while the dialog is shown, and the window's pointer
            // must be this very dialog.
            playerExists = g_pqvbp != nullptr && w.m_pOpenFileDialog == d;
            if (auto* box = d->findChild<QCheckBox*>()) {
                boxText = box->text();
                boxChecked = box->isChecked();
                // The box's position is checked only when the layout is a QGridLayout. Otherwise
                // boxInLastRow stays false and the test fails.
                if (auto* grid = qobject_cast<QGridLayout*>(d->layout())) {
                    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
                    grid->getItemPosition(grid->indexOf(box), &row, &column, &rowSpan, &columnSpan);
                    boxInLastRow = row == grid->rowCount() - 1 && column == 0;
                }
            }
            // Rejecting ends the dialog so that CreateOpenFileDialog returns and the captured
            // values can be compared.
            d->reject();
        });
        // Called directly, so no save question comes before the dialog.
        w.CreateOpenFileDialog(EFileType(type));
        QCOMPARE(handler.seen, 1);
        QCOMPARE(caption, QStringLiteral("Select Source File..."));
        QCOMPARE(seenFilters, filters);
        // The first filter in each list is the one already selected when the dialog opens.
        QCOMPARE(selectedFilter, filters.first());
        QVERIFY(!native);
        QCOMPARE(boxText, QStringLiteral("Autoplay"));
        QVERIFY(!boxChecked);
        QVERIFY(boxInLastRow);
        QVERIFY(playerExists);
        // The first dialog of a run starts in the Audio folder.
        QCOMPARE(directory, QDir(AudioFolder()).absolutePath());
        QVERIFY(!w.m_pOpenFileDialog);
        QVERIFY(!g_pqvbp);
    }

    // "No" in the save question, then Cancel in the dialog: nothing was opened, so the
    // changes are still unsaved. Cancel in the question shows no dialog at all.
    void savedMarkOnlyWhenSomethingOpens() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        // Marks the project unsaved so that both clicks below ask the save question first.
        w.SetProjectSaved(false, SaveForUndoNone);
        {
            // Queued before the click, so the save question gets No.
            boxes.queue(QMessageBox::No);
            FileDialogHandler handler([](QFileDialog* d) { d->reject(); });
            w.on_openButton_clicked();
            QCOMPARE(handler.seen, 1);
        }
        QVERIFY(!w.IsProjectSaved());
        QVERIFY(Text(w.headerText).contains(QStringLiteral("a.wav*")));
        {
            boxes.queue(QMessageBox::Cancel);
            FileDialogHandler handler([](QFileDialog* d) { d->reject(); });
            w.on_openAudioTrackButton_clicked();
            // Waits 100 ms so that a dialog shown some time after the click would still be counted
            // in seen.
            QTest::qWait(100);
            QCOMPARE(handler.seen, 0);
        }
        QVERIFY(!w.IsProjectSaved());
        // The question is asked on both clicks: after the first one nothing opened, so the project
        // stayed unsaved.
        QCOMPARE(boxes.titles,
                 (QStringList{QStringLiteral("Save Project?"), QStringLiteral("Save Project?")}));
    }

    void acceptedFileOpensAndIsRemembered() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = song(QStringLiteral("pick me.wav"));
        {
            FileDialogHandler handler([&](QFileDialog* d) { AcceptWith(d, path); });
            w.on_openButton_clicked();
            QCOMPARE(handler.seen, 1);
        }
        // The window starts with no song, and no message box of any kind appears during the open.
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), path);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        // The remembered value is the chosen file's full path, not just its folder.
        QCOMPARE(w.m_csLastOpenFolder, path);
        QVERIFY(!w.qmlObject(QStringLiteral("playButton"))->property("disabled").toBool());

        // The next dialog shows the chosen file's folder with the file selected; a
        // cancelled one leaves the start of the next where it was.
        for (int i = 0; i < 2; ++i) {
            QString directory;
            QStringList selected;
            FileDialogHandler handler([&](QFileDialog* d) {
                directory = d->directory().absolutePath();
                selected = d->selectedFiles();
                d->reject();
            });
            // A dialog for a different file type still starts in the folder of the file picked
            // last.
            w.on_openAudioFromVideoButton_clicked();
            QCOMPARE(directory, m_dir->path());
            QCOMPARE(selected, QStringList{path});
            QCOMPARE(w.m_csLastOpenFolder, path);
        }
    }

    // The scene's open button runs the dialog; a typed name of a file that does not
    // exist goes to the open, which reports it; the controls are refreshed after.
    void openButtonAndATypedMissingName() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString missing = m_dir->path() + "/not here.wav";
        FileDialogHandler handler([&](QFileDialog* d) { AcceptWith(d, missing); });
        // Invoking "clicked" on the scene's button, as a press would, rather than calling the slot
        // directly.
        QMetaObject::invokeMethod(w.openButton, "clicked");
        QCOMPARE(handler.seen, 1);
        // The only box is the not-found report. No song was open, so no save question comes first.
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("File Not Found")});
        QVERIFY(boxes.texts.value(0).contains(missing));
        QVERIFY(!w.m_pcdbPlayer->IsAudioFileOpen());
        QCOMPARE(Text(w.headerText), QStringLiteral("Quavoro 3: Ready"));
        QVERIFY(w.qmlObject(QStringLiteral("playButton"))->property("disabled").toBool());
        // The window is left enabled after the failed open.
        QVERIFY(w.isEnabled());
    }

    // The preview follows the selection while it sounds, and stops with the box.
    void autoplayPreview() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        // The songs are 20 s long so that the preview is still sounding when it is checked.
        const QString first = song(QStringLiteral("one.wav"), 20.0);
        const QString second = song(QStringLiteral("two.wav"), 20.0);
        bool playedFirst = false, switched = false, stopped = false, silentWithoutFile = false;
        FileDialogHandler handler([&](QFileDialog* d) {
            auto* box = d->findChild<QCheckBox*>();
            QVERIFY(box);
            d->setDirectory(m_dir->path());
            box->setChecked(true); // nothing selected yet
            // With nothing selected, checking the box starts no playback.
            silentWithoutFile = !g_pqvbp->IsPlaying();
            box->setChecked(false);
            // Typed rather than clicked: the folder's listing arrives in the background.
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(first);
            // The typed name becomes the selection at once, without waiting for the folder
            // listing.
            QCOMPARE(d->selectedFiles(), QStringList{first});
            box->setChecked(true);
            playedFirst = g_pqvbp->IsPlaying() && g_pqvbp->m_csPath == first;
            // Emitting currentChanged stands in for the user moving the selection to the second
            // song.
            emit d->currentChanged(second);
            switched = g_pqvbp->IsPlaying() && g_pqvbp->m_csPath == second;
            box->setChecked(false);
            stopped = !g_pqvbp->IsPlaying();
            d->reject();
        });
        w.on_openButton_clicked();
        QCOMPARE(handler.seen, 1);
        QVERIFY(silentWithoutFile);
        QVERIFY(playedFirst);
        QVERIFY(switched);
        QVERIFY(stopped);
        // After the dialog closes the preview player is gone, and the main player never opened
        // either song.
        QVERIFY(!g_pqvbp);
        QVERIFY(!w.m_pcdbPlayer->IsAudioFileOpen());
    }
};

SONGTEST_MAIN(TstOpenDialog)

#include "tst_opendialog.moc"
