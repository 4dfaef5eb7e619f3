// The edit commands on generated songs: exact frames of the new undo step, markers
// and loops after the insert and delete rules, the clipboard announcement, and the
// state a refused or failed edit leaves.
#include "app/quavoro3dlg.h"
#include "base/globals.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "mainwindow/boxanswerer.h"
#include "project/editdialogs.h"
#include "project/editstep.h"
#include "project/projectfile.h"
#include "waveview/chartctrl.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
// A rate of 8000 Hz keeps frame arithmetic simple: 0.5 s is 4000 frames and the two-second song is
// 16000.
constexpr int kRate = 8000;
constexpr qint64 kFrames = 2 * kRate; // 2 s

// Mono 16-bit ramp: frame i holds 2 * i (so 0.5 s = frame 4000 holds 8000).
void writeSamples(const QString& path, const std::vector<short>& samples, int channels) {
    // Writes a 16-bit PCM WAV at kRate. samples holds interleaved values, so a stereo file gets
    // samples.size() / channels frames.
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    // QVERIFY returns from this helper on failure, so a file that cannot be opened records a
    // failure and nothing is written.
    QVERIFY(f);
    sf_write_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
}

std::vector<short> ramp() {
    // The last frame, 15999, holds 31998, still inside the range of short.
    std::vector<short> s(kFrames);
    for (qint64 i = 0; i < kFrames; ++i)
        s[size_t(i)] = short(2 * i);
    return s;
}

// Returns every interleaved value of the file, or an empty vector if it cannot be opened. Sizes
// equal frame counts only for the mono files the tests read.
std::vector<short> readSamples(const QString& path) {
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<short> s(size_t(info.frames * info.channels));
    sf_read_short(f, s.data(), sf_count_t(s.size()));
    sf_close(f);
    return s;
}

// Answers the next edit dialog from a timer.
class DialogAnswerer : public QObject {
public:
    // Polls every 20 ms for the active modal widget. answer handles it and returns true to stop
    // polling, or returns false to wait for the next tick. The answerer must therefore exist
    // before the slot that opens the dialog is called, and it keeps polling until destroyed.
    explicit DialogAnswerer(std::function<bool(QWidget*)> answer) : m_answer(std::move(answer)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->isVisible() && m_answer(w))
                m_timer.stop();
        });
        m_timer.start(20);
    }

private:
    std::function<bool(QWidget*)> m_answer;
    QTimer m_timer;
};

// The caller owns the returned answerer. On the first CInsertSilenceDlg seen, it types the amount,
// clicks the radio button whose objectName is radio, and presses OK.
DialogAnswerer* insertSilenceAnswer(const QString& text, const QString& radio) {
    return new DialogAnswerer([=](QWidget* w) {
        auto* d = qobject_cast<CInsertSilenceDlg*>(w);
        if (!d)
            return false;
        d->findChild<QLineEdit*>(QStringLiteral("lbAmountOfSilence"))->setText(text);
        d->findChild<QRadioButton*>(radio)->click();
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return true;
    });
}
} // namespace

// Each test gets a new temporary directory, box recorder and main window (see init). Songs are
// written by openSong as undo step 0.
class TstEditCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    // Records the title and text of each message box; the tests compare these lists.
    std::unique_ptr<BoxAnswerer> m_boxes;
    std::unique_ptr<CQuavoro3Dlg> m_w;

    // The undo file namer of the window's paths. Its current and last numbers are how the tests
    // tell whether an edit took a step.
    CUndoFileName& namer() { return m_w->m_cAppFilePaths.UndoFileName(); }

    // Both getters read the current undo step's files: currentWav returns the WAV and
    // currentProject the project snapshot.
    QString currentWav() {
        QString p, wav;
        m_w->m_cAppFilePaths.GetUndoSavePathFilenameExtension(p, wav);
        return wav;
    }
    QString currentProject() {
        QString p, wav;
        m_w->m_cAppFilePaths.GetUndoSavePathFilenameExtension(p, wav);
        return p;
    }

    // A song in a fresh undo set whose step 0 is the ramp, open in the engine with the
    // play position at the given seconds.
    void openSong(double position = 0.0) {
        // Writes the ramp as the undo set's first WAV and opens it in the player, with the
        // window's rate, channels and duration set to match. The position slider is then scaled in
        // player bytes / 100, and the step's snapshot is written last so an undo back to step 0
        // has a project to read.
        CQuavoro3Dlg& w = *m_w;
        QString p0, w0;
        w.m_cAppFilePaths.GetUndoFirstPathFilenameExtension(m_temp->path(), p0, w0);
        writeSamples(w0, ramp(), 1);
        // Names the song's audio copy and project file inside the temporary directory, so a test's
        // saves stay within it.
        w.m_cAppFilePaths.SetAudioCopyPathFilenameExtension(m_temp->path() + "/song-Copy.wav");
        w.m_cAppFilePaths.SetProjectPathFilenameExtension(m_temp->path() + "/Untitled.qvp");
        w.m_nSampleRate = kRate;
        w.m_nChannels = 1;
        w.m_dSongDuration = 2.0;
        w.mcChartCtrl->SetAudioDuration(2.0);
        QCOMPARE(w.m_pcdbPlayer->OpenAudioFileInternal(w0.toUtf8().constData(), 303, 200), 0);
        w.positionSlider->setProperty("maximum",
                                      int(w.m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
        // The play position set here is where Insert Silence at the current position and Paste put
        // their frames, as the tests at 0.5 s and 0 s show.
        w.positionSlider->setProperty("value",
                                      double(w.m_pcdbPlayer->GetBytesFromSeconds(position) / 100));
        // The preset in force, as a song open leaves it.
        if (w.m_pEQDlg)
            g_csEQPreset = w.m_pEQDlg->GetFirstPresetName();
        // The snapshot records the markers and the preset in force at step 0.
        QVERIFY(w.WriteProjectDataToFile(p0));
    }

    // Lists files only, not directories, in the temporary directory; tests of refused edits
    // compare this list before and after.
    QStringList tempFiles() const { return QDir(m_temp->path()).entryList(QDir::Files); }

private slots:
    // The box recorder exists before the window so start-up boxes are recorded too; they are
    // cleared once the window is visible. The clipboard is emptied so a clip left by another test
    // cannot be pasted.
    void init() {
        m_temp = std::make_unique<QTemporaryDir>();
        m_boxes = std::make_unique<BoxAnswerer>();
        m_w = std::make_unique<CQuavoro3Dlg>();
        QTRY_VERIFY(m_w->isVisible());
        m_boxes->titles.clear(); // start-up's own boxes are not these tests'
        m_boxes->texts.clear();
        QApplication::clipboard()->setText(QString());
    }
    void cleanup() {
        // Torn down in reverse order: the window goes first, while the box recorder and the
        // directory holding its files still exist.
        m_w.reset();
        m_boxes.reset();
        m_temp.reset();
    }

    // The seven commands that need a highlight; openSong sets none.
    void noHighlightOneBoxNoFiles_data() {
        QTest::addColumn<QString>("slot");
        for (const char* s :
             {"OnMenuEditDelete", "OnMenuEditCopy", "OnMenuEditCut", "OnMenuEditSilenceHighlighted",
              "OnMenuEditChangeVolume", "OnMenuEditFadeIn", "OnMenuEditFadeOut"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    // Each command is called by name through the meta-object, so each must be an invokable slot.
    // Every one must show the single "Nothing Highlighted" box and leave the files, the undo
    // number and the clipboard as they were.
    void noHighlightOneBoxNoFiles() {
        QFETCH(QString, slot);
        openSong();
        // A known clipboard text shows that a refused copy or cut leaves the clipboard alone.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        const QStringList before = tempFiles();
        QVERIFY(QMetaObject::invokeMethod(m_w.get(), slot.toLatin1().constData()));
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("Nothing Highlighted")});
        QCOMPARE(m_boxes->texts.first(),
                 QStringLiteral("Nothing has been selected.  Please highlight an area of the "
                                "Waveform first, thanks."));
        QCOMPARE(tempFiles(), before);
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    }

    // The highlight 0.5 to 1.0 s is frames 4000 to 8000 inclusive, 4001 frames. So 11999 remain
    // and the new duration is 11999 / 8000 = 1.499875 s.
    void deleteRemovesTheSectionAndShiftsMarkersAndLoops() {
        openSong(1.9);
        CChartCtrl* c = m_w->mcChartCtrl;
        for (double t : {0.25, 0.5, 0.75, 1.0, 1.5})
            QVERIFY(c->AddMarker(QString(), t));
        // Loop A lies before the highlight, B ends exactly at its start, and C lies after it, so
        // between them they test each edge.
        QVERIFY(c->LoadLoop("A", 0.05, 0.2, 0, 10000, 0, QString(), -1, 0) >= 0);
        QVERIFY(c->LoadLoop("B", 0.25, 0.5, 0, 10000, 0, QString(), -1, 0) >= 0); // ends at start
        QVERIFY(c->LoadLoop("C", 1.3, 1.8, 0, 10000, 0, QString(), -1, 0) >= 0);
        // The markers and loops are saved into the current step's snapshot before the edit.
        QVERIFY(m_w->WriteProjectDataToFile(currentProject()));
        c->SetHighlightPoints(0.5, 1.0);
        m_w->OnMenuEditDelete();
        QVERIFY2(m_boxes->titles.isEmpty(), qPrintable(m_boxes->texts.join("; ")));
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        const std::vector<short> s = readSamples(currentWav());
        // Frames 4000 through 8000 are gone, both ends included.
        QCOMPARE(qint64(s.size()), kFrames - 4001);
        // Frame 3999 keeps 7998, and the next frame is the old frame 8001, holding 16002.
        QCOMPARE(s[3999], short(7998));
        QCOMPARE(s[4000], short(16002));
        QCOMPARE(s.back(), short(2 * (kFrames - 1)));
        QCOMPARE(m_w->m_dSongDuration, double(kFrames - 4001) / kRate);
        // Markers at 0.5, 0.75 and 1.0 are deleted; 1.5 moves back by 0.5.
        QCOMPARE(c->GetMarkerCount(), 2);
        QCOMPARE(c->GetMarkerPointer(0)->m_dPosition, 0.25);
        QCOMPARE(c->GetMarkerPointer(1)->m_dPosition, 1.0);
        // Loop B, ending at the highlight start 0.5, is removed with the section. C moves back by
        // 0.5 s, from 1.3..1.8 to 0.8..1.3 — the same shift as the marker, not 4001 / 8000.
        QCOMPARE(c->GetLoopCount(), 2);
        QCOMPARE(c->GetLoopPointer(0)->m_dStart, 0.05);
        QCOMPARE(c->GetLoopPointer(1)->m_csLabel, QStringLiteral("C"));
        QCOMPARE(c->GetLoopPointer(1)->m_dStart, 0.8);
        QCOMPARE(c->GetLoopPointer(1)->m_dEnd, 1.3);
        // The highlight is cleared and the snapshot holds the shifted state.
        double a = 0, b = 0;
        // After the edit, either no highlight is reported or its start is negative.
        QVERIFY(!c->GetHighlightPositions(&a, &b) || a < 0);
        QFile snap(currentProject());
        QVERIFY(snap.open(QIODevice::ReadOnly));
        const QByteArray text = snap.readAll();
        // The current snapshot must hold the moved marker at 1.0 and no loop B.
        QVERIFY(text.contains("marker \"M5\" 1.000000") || text.contains(" 1.000000\n"));
        QVERIFY(!text.contains("\"B\""));
        // The edit leaves the project marked unsaved.
        QVERIFY(!m_w->IsProjectSaved());
    }

    // Each row gives the radio button, the frame where 4000 frames of silence start, and where the
    // 0.75 s marker ends up. The start frame is 0, the play position 0.5 s = frame 4000, or the
    // end at 16000. The marker moves by 0.5 s when the silence goes before it and stays put when
    // the silence is at the end.
    void insertSilenceAtThreePlaces_data() {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<double>("markerAfter"); // the marker at 0.75 s
        QTest::newRow("beginning") << "rbBeginning" << qint64(0) << 1.25;
        QTest::newRow("current position 0.5 s") << "rbCurPos" << qint64(4000) << 1.25;
        QTest::newRow("end") << "rbEnd" << kFrames << 0.75;
    }
    void insertSilenceAtThreePlaces() {
        QFETCH(QString, radio);
        QFETCH(qint64, at);
        QFETCH(double, markerAfter);
        openSong(0.5);
        QVERIFY(m_w->mcChartCtrl->AddMarker(QString(), 0.75));
        // The answerer must be running before the slot is called, since the dialog is answered
        // while the slot is still running.
        std::unique_ptr<DialogAnswerer> answer(insertSilenceAnswer("0.5", radio));
        m_w->OnMenuEditInsertsilence();
        QVERIFY2(m_boxes->titles.isEmpty(), qPrintable(m_boxes->texts.join("; ")));
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        const std::vector<short> s = readSamples(currentWav());
        // 0.5 s at 8000 Hz adds 4000 frames: 16000 + 4000 = 20000.
        QCOMPARE(qint64(s.size()), kFrames + 4000);
        for (qint64 i = 0; i < qint64(s.size()); ++i) {
            // For the row at 4000, frames 0..3999 keep 2i, frames 4000..7999 are 0, and frame 8000
            // holds the old frame 4000, i.e. 8000.
            const short expected = i < at          ? short(2 * i)
                                   : i < at + 4000 ? short(0)
                                                   : short(2 * (i - 4000));
            // Fails on the first mismatched frame and names it in the message.
            if (s[size_t(i)] != expected)
                QFAIL(qPrintable(QStringLiteral("frame %1: %2, expected %3")
                                     .arg(i)
                                     .arg(s[size_t(i)])
                                     .arg(expected)));
        }
        QCOMPARE(m_w->mcChartCtrl->GetMarkerPointer(0)->m_dPosition, markerAfter);
        QCOMPARE(m_w->m_dSongDuration, 2.5);
    }

    // Zero, a negative amount, text that is not a number, nan, inf and the huge 1e30 must all be
    // refused.
    void insertSilenceRefusesBadAmounts_data() {
        QTest::addColumn<QString>("text");
        for (const char* t : {"0", "-1", "abc", "nan", "inf", "1e30"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void insertSilenceRefusesBadAmounts() {
        QFETCH(QString, text);
        openSong();
        const QStringList before = tempFiles();
        std::unique_ptr<DialogAnswerer> answer(insertSilenceAnswer(text, "rbBeginning"));
        m_w->OnMenuEditInsertsilence();
        // Each must give a single "Insert Silence" box, with no step and no new file.
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("Insert Silence")});
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(tempFiles(), before);
    }

    // Copying 0.5..1.0 s writes frames 4000..8000 (4001 frames) to the clipboard file and
    // announces it as "QV3Copy: " plus its path. No ".tmp" file may remain beside it.
    void copyPasteAndCut() {
        openSong(0.0);
        m_w->mcChartCtrl->SetHighlightPoints(0.5, 1.0);
        QVERIFY(m_w->DoMenuCopy());
        QString clip;
        m_w->m_cAppFilePaths.GetClipboardWAVPathFilenameExtension(clip);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("QV3Copy: ") + clip);
        QVERIFY(!QFile::exists(clip + ".tmp"));
        const std::vector<short> c = readSamples(clip);
        QCOMPARE(qint64(c.size()), qint64(4001));
        QCOMPARE(c.front(), short(8000));
        QCOMPARE(c.back(), short(16000));
        QCOMPARE(namer().GetCurrentUndoNumber(), 0); // copy takes no step

        // Paste at the play position 0: the clip comes first.
        QVERIFY(m_w->mcChartCtrl->AddMarker(QString(), 0.0));
        // The marker at the paste point 0.0 stays where it is; the one at 0.3 moves by the clip's
        // 4001 / 8000 = 0.500125 s.
        QVERIFY(m_w->mcChartCtrl->AddMarker(QString(), 0.3));
        m_w->OnMenuEditPaste();
        QVERIFY2(m_boxes->titles.isEmpty(), qPrintable(m_boxes->texts.join("; ")));
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        std::vector<short> s = readSamples(currentWav());
        QCOMPARE(qint64(s.size()), kFrames + 4001);
        // The clip occupies frames 0..4000 (values 8000 up to 16000), and the song's frame 0
        // follows at frame 4001.
        QCOMPARE(s[0], short(8000));
        QCOMPARE(s[4000], short(16000));
        QCOMPARE(s[4001], short(0));
        QCOMPARE(m_w->mcChartCtrl->GetMarkerPointer(0)->m_dPosition, 0.0);
        QCOMPARE(m_w->mcChartCtrl->GetMarkerPointer(1)->m_dPosition, 0.3 + 4001.0 / kRate);
        // Pasting leaves the announcement on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("QV3Copy: ") + clip);

        // Cut = copy, then delete of the same frames.
        m_w->mcChartCtrl->SetHighlightPoints(0.0, 0.5);
        // Cutting 0.0..0.5 s takes frames 0..4000, exactly the pasted clip. So the song is back to
        // 16000 frames starting at 0, and the clip file again holds 4001 frames.
        m_w->OnMenuEditCut();
        QVERIFY2(m_boxes->titles.isEmpty(), qPrintable(m_boxes->texts.join("; ")));
        QCOMPARE(namer().GetCurrentUndoNumber(), 2);
        QCOMPARE(qint64(readSamples(clip).size()), qint64(4001));
        s = readSamples(currentWav());
        QCOMPARE(qint64(s.size()), kFrames);
        QCOMPARE(s[0], short(0));
    }

    // A 100-frame stereo clip (200 interleaved values over two channels) does not match the mono
    // song. Paste must stop with a "File Error" naming the file, with no step and no new file.
    void pasteRefusesAClipOfAnotherFormat() {
        openSong();
        const QString stereo = m_temp->path() + "/stereo.wav";
        writeSamples(stereo, std::vector<short>(200, 5), 2);
        QApplication::clipboard()->setText(QStringLiteral("QV3Copy: ") + stereo);
        const QStringList before = tempFiles();
        m_w->OnMenuEditPaste();
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("File Error")});
        QVERIFY(m_boxes->texts.first().contains(stereo));
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(tempFiles(), before);
    }

    // A lower-case prefix naming a file that does not exist is reported as an empty clipboard, and
    // no step is taken.
    void pasteWithoutClipboard() {
        openSong();
        QApplication::clipboard()->setText(QStringLiteral("qv3copy: /no/such/file.wav"));
        m_w->OnMenuEditPaste();
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("Nothing In Clipboard")});
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
    }

    // Factors of the level edits on the ramp's section 1.0 .. 1.5 s (frames 8000..12000).
    void levelEdits_data() {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("sliderValue"); // change volume only
        QTest::addColumn<QList<qint64>>("frames");
        QTest::addColumn<QList<int>>("values");
        // Frames 7999 and 12001 lie just outside the section and hold 15998 and 24002. Frames
        // 8000, 8192 and 12000 lie inside and hold 16000, 16384 and 24000 before the edit.
        const QList<qint64> probes{7999, 8000, 8192, 12000, 12001};
        QTest::newRow("silence") << "OnMenuEditSilenceHighlighted" << 0 << probes
                                 << QList<int>{15998, 0, 0, 0, 24002};
        // 200 %: 16000 doubles to 32000; 16384 and above saturate, never wrap.
        QTest::newRow("volume 200%") << "OnMenuEditChangeVolume" << 2000 << probes
                                     << QList<int>{15998, 32000, 32767, 32767, 24002};
        // Slider 500 halves the section: 16000, 16384 and 24000 become 8000, 8192 and 12000.
        // Together with 2000 for 200 %, this shows the slider reads in tenths of a percent.
        QTest::newRow("volume 50%") << "OnMenuEditChangeVolume" << 500 << probes
                                    << QList<int>{15998, 8000, 8192, 12000, 24002};
    }
    void levelEdits() {
        QFETCH(QString, slot);
        QFETCH(int, sliderValue);
        QFETCH(QList<qint64>, frames);
        QFETCH(QList<int>, values);
        openSong();
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        // Only a CChangeVolumeDlg is answered; if no such dialog opens, as for the silence row,
        // this answerer never answers anything.
        DialogAnswerer answer([=](QWidget* w) {
            auto* d = qobject_cast<CChangeVolumeDlg*>(w);
            if (!d)
                return false;
            // A keyboard-like move: only the value changes.
            d->findChild<QSlider*>(QStringLiteral("verticalSlider"))->setValue(sliderValue);
            // "pushButton" is the confirming button; the next test presses "pushButton_2" to
            // cancel.
            d->findChild<QPushButton*>(QStringLiteral("pushButton"))->click();
            return true;
        });
        QVERIFY(QMetaObject::invokeMethod(m_w.get(), slot.toLatin1().constData()));
        QVERIFY2(m_boxes->titles.isEmpty(), qPrintable(m_boxes->texts.join("; ")));
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        const std::vector<short> s = readSamples(currentWav());
        QCOMPARE(qint64(s.size()), kFrames);
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(int(s[size_t(frames[i])]), values[i]);
    }

    // The section 1.0..1.5 s is frames 8000..12000, so L = 4001. The fade in scales its first
    // frame by 0 and its last by (L - 1) / L, taking frame 12000 from 24000 to about 23994. Frames
    // outside keep their values.
    void fades() {
        openSong();
        const qint64 first = 8000, last = 12000, length = last - first + 1;
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        m_w->OnMenuEditFadeIn();
        std::vector<short> s = readSamples(currentWav());
        const double fadedIn = s[size_t(last)];
        QCOMPARE(int(s[size_t(first)]), 0);
        QVERIFY(qAbs(s[size_t(last)] - 24000.0 * double(length - 1) / length) <= 1.0);
        QCOMPARE(int(s[size_t(last + 1)]), 24002);
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        m_w->OnMenuEditFadeOut(); // on top of the fade in
        QCOMPARE(namer().GetCurrentUndoNumber(), 2);
        s = readSamples(currentWav());
        // The first frame stays 0, since the fade in already left it at 0.
        QCOMPARE(int(s[size_t(first)]), 0);
        // The last factor of the fade out is 1/L.
        QVERIFY(qAbs(s[size_t(last)] - fadedIn / double(length)) <= 1.0);
        // The frame before the section is untouched by both fades.
        QCOMPARE(int(s[size_t(first - 1)]), 15998);
    }

    // Confirming at the slider's starting value (the row named "ok at 100") and cancelling must
    // both leave no box, no step and no new file.
    void changeVolumeAt100OrCancelledTakesNoStep_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok at 100") << true;
        QTest::newRow("cancel") << false;
    }
    void changeVolumeAt100OrCancelledTakesNoStep() {
        QFETCH(bool, ok);
        openSong();
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        const QStringList before = tempFiles();
        DialogAnswerer answer([=](QWidget* w) {
            auto* d = qobject_cast<CChangeVolumeDlg*>(w);
            if (!d)
                return false;
            d->findChild<QPushButton*>(ok ? QStringLiteral("pushButton")
                                          : QStringLiteral("pushButton_2"))
                ->click();
            return true;
        });
        m_w->OnMenuEditChangeVolume();
        QVERIFY(m_boxes->titles.isEmpty());
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(tempFiles(), before);
    }

    // The temporary file cannot be created: "File Error", no step, redo kept.
    void failedEditLeavesNoTrace() {
        openSong();
        // One step, undone, so that a redo branch exists.
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        m_w->OnMenuEditSilenceHighlighted();
        QString p, wav;
        // This call steps the undo number back to 0 while the last number stays 1, leaving step 1
        // as the redo branch.
        QVERIFY(m_w->m_cAppFilePaths.GetUndoUndoPathFilenameExtension(p, wav));
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(namer().GetLastUndoNumber(), 1);
        const QStringList before = tempFiles();
        // As root a read-only folder is still writable: a folder in the way of the
        // temporary file fails the same way.
        const QString temp = EditTemporaryPath(m_w->m_cAppFilePaths);
        // A directory is made at the path the edit would use for its temporary file, and the
        // temporary directory is made read-only.
        QVERIFY(QDir().mkdir(temp));
        QFile::setPermissions(m_temp->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        m_w->mcChartCtrl->SetHighlightPoints(0.5, 1.0);
        m_w->OnMenuEditDelete();
        // Write permission is restored before the directory is removed, since rmdir needs to write
        // to its parent, and QTemporaryDir needs it to remove the folder at cleanup.
        QFile::setPermissions(m_temp->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        QDir().rmdir(temp);
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("File Error")});
        QVERIFY(m_boxes->texts.first().startsWith("Was not able to create the Destination file:"));
        // The refused edit leaves current 0 and last 1, so the redo branch survives. tempFiles
        // lists only files, so the directory made above does not appear in it.
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
        QCOMPARE(namer().GetLastUndoNumber(), 1);
        QCOMPARE(tempFiles(), before);
        // The current WAV is still the 16000-frame ramp of step 0.
        QCOMPARE(qint64(readSamples(currentWav()).size()), kFrames);
    }

    // With no song open the source path is empty, so the message shows nothing after its tab.
    void noSongInsertSilenceNamesAnEmptySource() {
        std::unique_ptr<DialogAnswerer> answer(insertSilenceAnswer("1", "rbBeginning"));
        m_w->OnMenuEditInsertsilence();
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("File Error")});
        QCOMPARE(m_boxes->texts.first(),
                 QStringLiteral("Was not able to open the Source file:\n\n\t\n\nSorry, can't "
                                "continue."));
    }

    // In a fresh window both buttons fail, each with one box.
    void nothingToUndoOrRedo() {
        QVERIFY(!m_w->on_undoButton_clicked());
        QVERIFY(!m_w->on_redoButton_clicked());
        QCOMPARE(m_boxes->titles, (QStringList{"Undo", "Redo"}));
        QCOMPARE(m_boxes->texts, (QStringList{"Nothing to Undo.", "Nothing to Redo."}));
        m_boxes->titles.clear();
        m_boxes->texts.clear();
        // A pad's request without a connected pad: no box, nothing sent.
        QVERIFY(!m_w->on_undoButton_clicked(true));
        QVERIFY(m_boxes->titles.isEmpty());
        // An opened song is still at step 0, with nothing to undo.
        openSong();
        QVERIFY(!m_w->on_undoButton_clicked());
        QCOMPARE(m_boxes->texts, QStringList{"Nothing to Undo."});
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
    }

    // Two edits, undone twice and redone twice: every step brings back the same audio
    // and project as when it was made (compared through the saved working copy).
    void undoTwiceRedoTwice() {
        openSong(1.9);
        CChartCtrl* c = m_w->mcChartCtrl;
        QVERIFY(c->AddMarker(QStringLiteral("a"), 0.75));
        QVERIFY(c->AddMarker(QStringLiteral("b"), 1.5));
        QVERIFY(m_w->WriteProjectDataToFile(currentProject()));
        // saved() pairs the current step's samples with the project text composed from the
        // window's state, so each step is compared on both audio and markers.
        auto saved = [&] {
            const CProjectState st = m_w->CollectProjectState();
            return std::make_pair(readSamples(currentWav()), CProjectFile::Compose(st));
        };
        const auto s0 = saved();
        c->SetHighlightPoints(0.5, 1.0);
        m_w->OnMenuEditDelete();
        const auto s1 = saved();
        c->SetHighlightPoints(0.1, 0.2);
        m_w->OnMenuEditSilenceHighlighted();
        const auto s2 = saved();
        // Each edit must change the pair; otherwise the comparisons after undo and redo would not
        // distinguish the steps.
        QVERIFY(s1 != s0);
        QVERIFY(s2 != s1);
        QVERIFY(m_boxes->titles.isEmpty());

        QVERIFY(m_w->on_undoButton_clicked());
        QCOMPARE(saved().second, s1.second);
        QCOMPARE(saved(), s1);
        QVERIFY(m_w->on_undoButton_clicked());
        QCOMPARE(saved(), s0);
        // Back at step 0, both markers and the two-second duration return. After the redo below,
        // the delete has again removed marker a at 0.75.
        QCOMPARE(c->GetMarkerCount(), 2);
        QCOMPARE(m_w->m_dSongDuration, 2.0);
        QVERIFY(m_w->on_redoButton_clicked());
        QCOMPARE(saved(), s1);
        QCOMPARE(c->GetMarkerCount(), 1);
        QVERIFY(m_w->on_redoButton_clicked());
        QCOMPARE(saved(), s2);
        // A third redo has no step to reach and shows one box; the project stays unsaved at step
        // 2.
        QVERIFY(!m_w->on_redoButton_clicked());
        QCOMPARE(m_boxes->texts, QStringList{"Nothing to Redo."});
        QVERIFY(!m_w->IsProjectSaved());
        QCOMPARE(namer().GetCurrentUndoNumber(), 2);
    }

    // Audio that cannot be reopened, or a snapshot that cannot be read, stops the undo
    // with the step where it was and the markers and audio as they were.
    void failedRestoreStops() {
        openSong();
        QVERIFY(m_w->mcChartCtrl->AddMarker(QStringLiteral("a"), 0.75));
        m_w->mcChartCtrl->SetHighlightPoints(1.0, 1.5);
        m_w->OnMenuEditSilenceHighlighted();
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        // Step 0's files are named from the undo base plus the six-digit step number.
        const QString base = namer().GetUndoBase();
        const QString w0 = base + "-000000.wav", p0 = base + "-000000.qvp";
        // Step 0's WAV replaced by a file that is not a sound file.
        QVERIFY(QFile::rename(w0, w0 + ".keep"));
        {
            QFile f(w0);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a sound file");
        }
        // The undo fails with "Open File Error", and the step and markers stay at step 1.
        QVERIFY(!m_w->on_undoButton_clicked());
        QCOMPARE(m_boxes->titles, QStringList{"Open File Error"});
        QVERIFY(m_boxes->texts.first().endsWith("Sorry, can't continue."));
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        QCOMPARE(m_w->mcChartCtrl->GetMarkerCount(), 1);
        // The player's length is recorded now, at step 1, to show later that the failed undos
        // leave the loaded audio as it was.
        const qint64 before = m_w->m_pcdbPlayer->GetTrueSourceDurationBytes();
        QVERIFY(QFile::remove(w0));
        // The real WAV is put back, so only the snapshot is broken next.
        QVERIFY(QFile::rename(w0 + ".keep", w0));
        {
            QFile f(p0);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("garbage\n");
        }
        // Its snapshot unreadable: the step is not reached, neither audio nor markers
        // change.
        m_boxes->titles.clear();
        QVERIFY(!m_w->on_undoButton_clicked());
        QCOMPARE(m_boxes->titles, QStringList{"Undo"});
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
        QCOMPARE(m_w->mcChartCtrl->GetMarkerCount(), 1);
        // Frame 8000 is still 0, so the current WAV is still step 1's silenced audio.
        QCOMPARE(readSamples(currentWav())[8000], short(0));
        QCOMPARE(m_w->m_pcdbPlayer->GetTrueSourceDurationBytes(), before);
        // The snapshot gone altogether: the same.
        QVERIFY(QFile::remove(p0));
        // With the snapshot file removed, the undo is again refused and the step stays at 1.
        QVERIFY(!m_w->on_undoButton_clicked());
        QCOMPARE(namer().GetCurrentUndoNumber(), 1);
    }

    // The poll records the first popup menu's entries once, writing separators as "-", then closes
    // the menu. The list must be the nine commands with one separator after Paste.
    void popupListsTheNineWithOneSeparator() {
        QStringList seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // A non-empty seen means the menu was already read, so later ticks do nothing.
            if (!menu || !seen.isEmpty())
                return;
            for (QAction* a : menu->actions())
                seen << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        });
        poll.start(20);
        m_w->on_editButton_clicked();
        QCOMPARE(seen, (QStringList{"Cut", "Copy", "Paste", "-", "Delete", "Insert Silence",
                                    "Silence Highlighted Section", "Change Volume", "Fade In",
                                    "Fade Out"}));
    }

    // A text file announced on the clipboard is refused with the exact "Clipboard file" message
    // showing its path, and no step is taken.
    void pasteOfAFileThatIsNotSound() {
        openSong();
        const QString text = m_temp->path() + "/notes.txt";
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not audio");
        }
        QApplication::clipboard()->setText(QStringLiteral("QV3Copy: ") + text);
        m_w->OnMenuEditPaste();
        QCOMPARE(m_boxes->titles, QStringList{QStringLiteral("File Error")});
        QCOMPARE(m_boxes->texts.first(),
                 QStringLiteral("Was not able to open the Clipboard file:\n\n\t") + text +
                     QStringLiteral("\n\nSorry, can't continue."));
        QCOMPARE(namer().GetCurrentUndoNumber(), 0);
    }

    // Each of the nine actions must exist and be added to the window, which lets its shortcut work
    // there. Texts and shortcuts are checked in the order listed.
    void editMenuAndActions() {
        const QList<QAction*> actions = {m_w->m_pActionCut,
                                         m_w->m_pActionCopy,
                                         m_w->m_pActionPaste,
                                         m_w->m_pActionDelete,
                                         m_w->m_pActionChangeVolume,
                                         m_w->m_pActionInsertSilence,
                                         m_w->m_pActionSilenceHighlighted,
                                         m_w->m_pActionFadeIn,
                                         m_w->m_pActionFadeOut};
        QStringList texts, keys;
        for (QAction* a : actions) {
            QVERIFY(a);
            QVERIFY(m_w->actions().contains(a));
            texts << a->text();
            keys << a->shortcut().toString();
        }
        QCOMPARE(texts,
                 (QStringList{"Cut", "Copy", "Paste", "Delete", "Change Volume", "Insert Silence",
                              "Silence Highlighted Section", "Fade In", "Fade Out"}));
        QCOMPARE(keys, (QStringList{"Ctrl+X", "Ctrl+C", "Ctrl+V", "Backspace", "Shift+V", "Shift+S",
                                    "Shift+L", "Shift+I", "Shift+O"}));
        // The edit menu's order must match the list, with Change Volume right after Delete. In the
        // popup, by contrast, it follows Silence Highlighted Section.
        auto* menu = m_w->findChild<QMenu*>(QStringLiteral("editMenu"));
        QVERIFY(menu);
        QList<QAction*> inMenu;
        for (QAction* a : menu->actions())
            if (actions.contains(a))
                inMenu << a;
        // inMenu is built in the menu's order and skips entries not in the list, so the comparison
        // checks order as well as membership.
        QCOMPARE(inMenu, actions);
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot,
// calling init before and cleanup after each test.
QTEST_MAIN(TstEditCommands)
#include "tst_editcommands.moc"
