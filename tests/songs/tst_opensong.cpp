// Opening a song: step 0 of a fresh undo set, the engine, the waveform, the status
// line, the working-copy name, and every way the open can be refused or fail.
#include "songtestutil.h"

#include "base/fileutil.h"
#include "base/recentfiles.h"
#include "common/filetestutil.h"
#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "engine/vocalreduction.h"
#include "media/converter.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QCursor>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace songtest;

namespace {
constexpr double kSeconds = 3.5;
constexpr int kRate = 8000;

// The average bit rate the status line shows for a file: bytes / (seconds * 125).
int Kbps(const QString& path, double seconds) {
    return int(std::lround(double(FileSize(path)) / (seconds * 125.0)));
}

QString Step0Wav(CQuavoro3Dlg& w) {
    QString project, wav;
    w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(project, wav);
    return wav;
}
QString Step0Project(CQuavoro3Dlg& w) {
    QString project, wav;
    w.m_cAppFilePaths.GetUndoCurrentPathFilenameExtension(project, wav);
    return project;
}
} // namespace

class TstOpenSong : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString song(const QString& name, double seconds = kSeconds, int channels = 2) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        if (!WriteSong(path, seconds, channels, kRate))
            return QString();
        return path;
    }

    // The song A stays open while the other tests fail to open something else.
    struct OpenSongState {
        QString source, copy, project, undoBase;
        double duration = 0.0;
    };
    static OpenSongState state(CQuavoro3Dlg& w) {
        return {w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(),
                w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(),
                w.m_cAppFilePaths.GetProjectPathFilenameExtension(),
                w.m_cAppFilePaths.UndoFileName().GetUndoBase(), w.m_dSongDuration};
    }
    static void verifyUnchanged(CQuavoro3Dlg& w, const OpenSongState& before) {
        const OpenSongState now = state(w);
        QCOMPARE(now.source, before.source);
        QCOMPARE(now.copy, before.copy);
        QCOMPARE(now.project, before.project);
        QCOMPARE(now.undoBase, before.undoBase);
        QCOMPARE(now.duration, before.duration);
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY(FileExists(before.undoBase + "-000000.wav"));
        QVERIFY(FileExists(before.undoBase + "-000000.qvp"));
        QVERIFY(w.m_pLeftChannelSerie->GetPointsCount() > 0);
        QVERIFY(w.isEnabled());
        QVERIFY(!w.IsSongBusy());
        QCOMPARE(Text(w.processingPersentText), QString());
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    void opensAGeneratedWav() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = song(QStringLiteral("my song.wav"));
        w.pitchSlider->setProperty("value", 300);
        w.tempoSlider->setProperty("value", 8000);
        SetVocalReductionLevel(40);
        w.mcChartCtrl->SetMasterPitch(500);

        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));

        // Step 0 is a byte copy of the source; the source is untouched.
        QCOMPARE(Read(Step0Wav(w)), Read(path));
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 0);
        const QString copy = ProjectFolder() + "/my song-Copy000001.wav";
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(), copy);
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), path);
        QCOMPARE(w.m_cAppFilePaths.GetProjectPathFilenameExtension(),
                 ProjectFolder() + "/Untitled.qvp");
        QCOMPARE(Read(Step0Project(w)),
                 "master_pitch 0\n\nmaster_tempo 10000\n\nmaster_vr 0\n\nmaster_eq \"Reset\"\n\n"
                 "performance_transcribe 0\n\naudio_file_path \"" +
                     copy.toUtf8() + "\"\n\n");
        // No reserved open file is left in the Temp folder.
        for (const QString& name : TempFiles())
            QVERIFY2(!name.startsWith(QLatin1String("QuavoroOpen-")), qPrintable(name));

        // The reset of a user's open.
        QCOMPARE(w.pitchSlider->property("value").toInt(), 0);
        QCOMPARE(w.tempoSlider->property("value").toInt(), 10000);
        QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: 0.00"));
        QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 100.00%"));
        QCOMPARE(g_nVocalPosition.load(), 0);
        QCOMPARE(g_csEQPreset, QStringLiteral("Reset"));
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 0);

        // Engine, facts and waveform.
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QCOMPARE(w.m_dSongDuration, kSeconds);
        QCOMPARE(w.m_nSampleRate, kRate);
        QCOMPARE(w.m_nChannels, 2);
        QCOMPARE(w.m_nBytesPerSample, 2);
        QCOMPARE(w.m_nFileSize, FileSize(path));
        QCOMPARE(w.m_nPeakCount, int(kSeconds * 1000) * 2);
        QCOMPARE(w.m_pLeftChannelSerie->GetPointsCount(), unsigned(w.m_nPeakCount));
        QCOMPARE(w.m_pRightChannelSerie->GetPointsCount(), unsigned(w.m_nPeakCount));
        double dMin = -1, dMax = -1;
        w.m_pBottomAxis->GetMinMax(dMin, dMax);
        QCOMPARE(dMin, 0.0);
        QCOMPARE(dMax, kSeconds * 1000);
        // The tone at half scale: peaks near +-16384.
        short highest = 0, lowest = 0;
        for (int i = 0; i < w.m_nPeakCount; i += 2) {
            highest = std::max(highest, w.m_psPeaksLeft[i]);
            lowest = std::min(lowest, w.m_psPeaksLeft[i + 1]);
        }
        QVERIFY2(std::abs(highest - 16384) < 50 && std::abs(lowest + 16384) < 50,
                 qPrintable(QStringLiteral("%1 %2").arg(highest).arg(lowest)));
        // The zoom slider's handler stores its value; the view shows the whole song.
        QCOMPARE(w.m_dZoomSeconds, kSeconds);
        QVERIFY(w.mcChartCtrl->GetZoom() < 0.0);
        QCOMPARE(Text(w.zoomText), QStringLiteral("Zoom: All"));
        QCOMPARE(w.zoomSlider->property("value").toDouble(), kSeconds);
        QCOMPARE(w.positionSlider->property("maximum").toDouble(),
                 double(w.m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
        QCOMPARE(w.positionSlider->property("value").toDouble(), 0.0);

        // Status line: the source's name (untitled project), saved, the file's facts.
        QVERIFY(w.IsProjectSaved());
        QCOMPARE(Text(w.headerText),
                 QStringLiteral("Quavoro 3: my song.wav | %1 Kbps | 8.000 Hz | 16 Bit | Stereo | "
                                "%2 MB")
                     .arg(Kbps(path, kSeconds))
                     .arg(double(FileSize(path)) / 1048576.0, 0, 'f', 2));
        QCOMPARE(Text(w.processingPersentText), QString());
        QVERIFY(w.isEnabled());
        QVERIFY(!w.IsSongBusy());
    }

    void monoUpperCaseWavIsCopied() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = song(QStringLiteral("TAKE.WAV"), 1.25, 1);
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(Read(Step0Wav(w)), Read(path));
        QCOMPARE(w.m_nChannels, 1);
        QCOMPARE(w.m_nPeakCount, 2500);
        QCOMPARE(w.m_pLeftChannelSerie->GetPointsCount(), 2500u);
        QCOMPARE(w.m_pRightChannelSerie->GetPointsCount(), 0u);
        QVERIFY(Text(w.headerText).contains(QStringLiteral("| Mono |")));
    }

    void workingCopyNames() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = song(QStringLiteral("tune.wav"));
        QVERIFY(Write(ProjectFolder() + "/tune-Copy000001.wav", "taken"));
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(),
                 ProjectFolder() + "/tune-Copy000002.wav");

        // An empty file of the first name counts as free.
        QVERIFY(Write(ProjectFolder() + "/tune-Copy000001.wav", ""));
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(),
                 ProjectFolder() + "/tune-Copy000001.wav");

        // A song the user opens is never its own working copy, whatever its name: a
        // save must not write over the user's file.
        const QString named = song(QStringLiteral("band-Copy000003.wav"));
        QVERIFY(w.OpenAudioFileUser(named.toUtf8().constData(), true, true));
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(),
                 ProjectFolder() + "/band-Copy000003-Copy000001.wav");
    }

    void failureTable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");

        const QString cant = QStringLiteral("\n\nSorry, can't continue.");
        QTest::newRow("F1 missing") << "missing.wav" << QByteArray() << "File Not Found"
                                    << "The Source file was not found:\n\n\t%1" + cant;
        QTest::newRow("F1 empty") << "empty.wav" << QByteArray("") << "File Not Found"
                                  << "The Source file was not found:\n\n\t%1" + cant;
        QTest::newRow("F2 unsupported")
            << "notes.mp3" << QByteArray("not a song at all") << g_csQVProductName
            << "Can't open the file:\n\n\t%1\n\nMore Details:\n\n"
               "Unsupported File Format" +
                   cant;
        QTest::newRow("F5 unknown type")
            << "notes.xyz" << QByteArray("text") << g_csQVProductName
            << "Can't open the file:\n\n\t%1\n\nMore Details:\n\nThe file you are trying to open "
               "is is an unknown file type." +
                   cant;
        QTest::newRow("F5 no dot") << "README" << QByteArray("text") << g_csQVProductName
                                   << "Can't open the file:\n\n\t%1\n\nMore Details:\n\nThe file "
                                      "you are trying to open is is an unknown file type." +
                                          cant;
    }

    // Every refusal that comes before the open song was touched keeps it, with its
    // paths and undo files, also through OpenUserSelectedFile's reset on failure.
    void failureTable() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, text);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        if (!content.isNull())
            QVERIFY(Write(path, content));

        QVERIFY(!w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(boxes.titles, QStringList{title});
        QCOMPARE(boxes.texts, QStringList{text.arg(path)});
        verifyUnchanged(w, before);

        w.OpenUserSelectedFile(path);
        verifyUnchanged(w, before);
        QVERIFY(w.m_pRecentFiles->GetAt(0) != path);
        for (const QString& f : TempFiles())
            QVERIFY2(!f.startsWith(QLatin1String("QuavoroOpen-")), qPrintable(f));
    }

    void copyThatCannotBeMadeIsReported() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        const QString path = song(QStringLiteral("b.wav"));
        g_settings->setValue(QStringLiteral("Quavoro 3/TempFilePath"),
                             m_dir->path() + QStringLiteral("/no/such/folder"));
        QVERIFY(!w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        g_settings->remove(QStringLiteral("Quavoro 3/TempFilePath"));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Could Not Import")});
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("Could not import the source file:\n\n\t") + path +
                             QStringLiteral("\n\nSorry, can't continue.")});
        verifyUnchanged(w, before);
    }

    // A header claiming what no song can be (a 48-byte WAV with an absurd rate or
    // channel count), and a valid WAV the engine cannot play (three channels, 500 Hz):
    // refused with a message before the open song is touched, whether opened as a song
    // or named by a project.
    void unplayableFormatsKeepTheOpenSong_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("viaProject");
        QTest::addColumn<QString>("detail");
        const char* details[] = {"Unsupported File Format", "Unsupported File Format",
                                 "The song has 3 channels at 8000 Hz",
                                 "The song has 2 channels at 500 Hz"};
        const char* names[] = {"absurd rate", "absurd channels", "three channels", "500 Hz"};
        for (int kind = 0; kind < 4; ++kind) {
            QTest::newRow(names[kind]) << kind << false << QString::fromUtf8(details[kind]);
            QTest::newRow(qPrintable(QString::fromUtf8(names[kind]) + " in a project"))
                << kind << true << QString::fromUtf8(details[kind]);
        }
    }
    void unplayableFormatsKeepTheOpenSong() {
        QFETCH(int, kind);
        QFETCH(bool, viaProject);
        QFETCH(QString, detail);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        QString path = m_dir->path() + QStringLiteral("/bad.wav");
        if (kind < 2) {
            // RIFF header, 16-byte fmt chunk, 4 bytes of data: 48 bytes in all.
            QByteArray wav("RIFF\x28\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22);
            // Either claim sizes gigabytes of buffers on its own.
            const quint16 channels = kind == 1 ? 1000 : 8;
            const quint32 rate = kind == 0 ? 0x7ffffff0u : 44100;
            wav += char(channels & 0xff);
            wav += char(channels >> 8);
            for (int i = 0; i < 4; ++i)
                wav += char((rate >> (8 * i)) & 0xff);
            const quint32 byteRate = rate * channels * 2;
            for (int i = 0; i < 4; ++i)
                wav += char((byteRate >> (8 * i)) & 0xff);
            const quint16 blockAlign = channels * 2;
            wav += char(blockAlign & 0xff);
            wav += char(blockAlign >> 8);
            wav += QByteArray("\x10\0", 2); // 16 bits
            wav += QByteArray("data\x04\0\0\0\0\0\0\0", 12);
            QCOMPARE(wav.size(), 48);
            QVERIFY(Write(path, wav));
        } else if (kind == 2) {
            path = song(QStringLiteral("three.wav"), 1.0, 3);
        } else {
            QVERIFY(WriteSong(path, 1.0, 2, 500));
        }
        if (viaProject) {
            const QString project = m_dir->path() + QStringLiteral("/bad.qvp");
            QVERIFY(Write(project, "master_pitch 700\n\naudio_file_path \"" + path.toUtf8() +
                                       "\"\n\nmarker \"x\" 0.500000\n\n"));
            w.OpenUserSelectedFile(project);
        } else {
            w.OpenUserSelectedFile(path);
        }
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.first().contains(path) && boxes.texts.first().contains(detail),
                 qPrintable(boxes.texts.first()));
        verifyUnchanged(w, before);
        QCOMPARE(w.mcChartCtrl->GetMasterPitch(), 0);
    }

    // A huge file (here a sparse one of 1 GB) shows the progress of its copy, and
    // Cancel stops the open with the open song kept and nothing left behind.
    void hugeCopyShowsProgressAndCancels() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        const QStringList tempBefore = TempFiles();
        const QString path = m_dir->path() + QStringLiteral("/huge.wav");
        const qint64 size = qint64(1) << 30;
        {
            const quint32 data = quint32(size - 44);
            QByteArray h("RIFF", 4);
            auto le = [&h](quint32 v, int bytes) {
                for (int i = 0; i < bytes; ++i)
                    h += char((v >> (8 * i)) & 0xff);
            };
            le(data + 36, 4);
            h += "WAVEfmt ";
            le(16, 4);
            le(1, 2);
            le(2, 2);
            le(44100, 4);
            le(44100 * 4, 4);
            le(4, 2);
            le(16, 2);
            h += "data";
            le(data, 4);
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(h), qint64(44));
            QVERIFY(f.resize(size)); // the rest is a hole: no disk space taken
        }
        int shown = 0;
        QTimer cancel;
        connect(&cancel, &QTimer::timeout, this, [&] {
            auto* d = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (d && d->isVisible() && d->objectName() == QLatin1String("openCopyProgress")) {
                ++shown;
                d->cancel();
            }
        });
        cancel.start(0);
        w.OpenUserSelectedFile(path);
        cancel.stop();
        QVERIFY(shown > 0);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        verifyUnchanged(w, before);
        QCOMPARE(TempFiles(), tempBefore);
    }

    // A second song's open removes the first song's undo set at once and, once the open
    // is done, holds nothing of it open: its storage is freed off the window's thread.
    void secondOpenLetsGoOfTheFirstSet() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        w.OpenUserSelectedFile(song(QStringLiteral("a.wav")));
        const QString first = w.m_cAppFilePaths.UndoFileName().GetUndoBase();
        QVERIFY(FileExists(first + "-000000.wav"));
        const QString firstName = QFileInfo(first).fileName();
        const QString firstPrefix =
            QFileInfo(QFileInfo(first).absolutePath()).canonicalFilePath() + '/' + firstName;

        w.OpenUserSelectedFile(song(QStringLiteral("b.wav"), 2.0));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        QCOMPARE(w.m_dSongDuration, 2.0);
        QVERIFY(w.m_cAppFilePaths.UndoFileName().GetUndoBase() != first);
        for (const QString& name : TempFiles())
            QVERIFY2(!name.startsWith(firstName), qPrintable(name));
        // Descriptors of this process open on removed files of the first set.
        QVERIFY(QTest::qWaitFor([&] { return OpenRemovedFiles(firstPrefix) == 0; }, 20000));
    }

    // Opening a song leaves the user's mouse pointer where it is.
    void openDoesNotMoveThePointer() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QPoint pointer = w.mapToGlobal(QPoint(40, 30));
        QCursor::setPos(pointer);
        QTRY_COMPARE(QCursor::pos(), pointer);
        struct Watcher : QObject {
            QList<QPoint> seen;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseMove)
                    seen << static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
                return false;
            }
        } watcher;
        qApp->installEventFilter(&watcher);
        // The open runs the event loop: the pointer is looked at whenever it does.
        QTimer sample;
        connect(&sample, &QTimer::timeout, &watcher, [&] { watcher.seen << QCursor::pos(); });
        sample.start(0);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        QCoreApplication::processEvents();
        sample.stop();
        qApp->removeEventFilter(&watcher);
        QVERIFY(!watcher.seen.isEmpty());
        QCOMPARE(QCursor::pos(), pointer);
        for (const QPoint& p : watcher.seen)
            QCOMPARE(p, pointer);
    }

    // A WAV whose header claims more audio than the file holds (a download that did
    // not finish) opens with what is there, and the user is told.
    void truncatedWavOpensWithWhatIsThere() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString path = song(QStringLiteral("cut.wav"), 2.0);
        QFile file(path);
        const qint64 full = file.size();
        QVERIFY(file.resize(44 + (full - 44) / 2));
        w.OpenUserSelectedFile(path);
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Incomplete File")});
        QVERIFY(boxes.texts.first().contains(path));
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY2(std::fabs(w.m_dSongDuration - 1.0) < 0.01,
                 qPrintable(QString::number(w.m_dSongDuration)));
    }

    // Other formats go through the converter into step 0.
    void convertedSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        if (UseSystemConverter().isEmpty())
            QSKIP("no converter on this machine");
        const QString path = m_dir->path() + "/take.aif";
        QVERIFY(WriteSong(path, 20.0, 1, 22050, SF_FORMAT_AIFF));
        // The converter's progress dialog takes input (its Cancel must work).
        bool dialogSeen = false, dialogEnabled = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!dialogSeen && modal && modal->isVisible()) {
                dialogSeen = true;
                dialogEnabled = modal->isEnabled();
            }
        });
        poll.start(5);
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        poll.stop();
        QVERIFY(dialogSeen);
        QVERIFY(dialogEnabled);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));
        const testaudio::Audio step0 = testaudio::ReadWav(Step0Wav(w).toStdString());
        // The import makes two channels at the source's rate.
        QCOMPARE(step0.channels, 2);
        QCOMPARE(step0.rate, 22050);
        QCOMPARE(w.m_nChannels, 2);
        QCOMPARE(w.m_nSampleRate, 22050);
        QVERIFY(std::abs(w.m_dSongDuration - 20.0) < 0.01);
        QCOMPARE(w.m_cAppFilePaths.GetAudioCopyPathFilenameExtension(),
                 ProjectFolder() + "/take-Copy000001.wav");
        QCOMPARE(w.m_nFileSize, FileSize(path));
    }

    // The peaks of a converted song are scanned while the converter writes: step 0 is
    // still exactly the converter's own WAV of the song, and the peaks shown are exactly
    // those of a scan of step 0. Long enough for the scan to follow the growing file.
    void convertedSongMatchesTheConverter_data() {
        QTest::addColumn<QString>("extension");
        QTest::newRow("aif") << "aif";
        QTest::newRow("mp3") << "mp3";
    }

    void convertedSongMatchesTheConverter() {
        QFETCH(QString, extension);
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString ffmpeg = UseSystemConverter();
        if (ffmpeg.isEmpty())
            QSKIP("no converter on this machine");
        // Full-scale noise under a tone: every sample value range shows in the peaks.
        const int rate = 44100;
        std::vector<float> left(size_t(16 * rate)), right(left.size());
        uint32_t x = 12345;
        for (size_t i = 0; i < left.size(); ++i) {
            x = x * 1664525u + 1013904223u;
            const float noise = float(int32_t(x)) / 2147483648.0f;
            left[i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * double(i) / rate)) + 0.5f * noise;
            right[i] = noise;
        }
        const std::vector<float> frames = testaudio::Interleave({left, right});
        const QString path = m_dir->path() + "/long." + extension;
        if (extension == QLatin1String("aif")) {
            QVERIFY(testaudio::WriteWav(path.toStdString(), rate, 2, frames, SF_FORMAT_PCM_16,
                                        SF_FORMAT_AIFF));
        } else {
            const QString wav = m_dir->path() + "/long.wav";
            QVERIFY(testaudio::WriteWav(wav.toStdString(), rate, 2, frames));
            QProcess encode;
            encode.start(ffmpeg, {"-y", "-loglevel", "error", "-i", wav, "-c:a", "libmp3lame",
                                  "-b:a", "128k", path});
            QVERIFY(encode.waitForFinished(120000));
            if (encode.exitCode() != 0)
                QSKIP("this converter cannot make MP3 files");
        }
        QVERIFY(w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));

        // The converter alone, with the import's own arguments.
        const QString reference = m_dir->path() + "/reference.wav";
        QStringList command = DefaultImportCommand(ffmpeg, path, g_csFFMpegAud, reference);
        QProcess convert;
        convert.start(command.takeFirst(), command);
        QVERIFY(convert.waitForFinished(120000));
        QCOMPARE(convert.exitCode(), 0);
        const QByteArray step0 = Read(Step0Wav(w));
        QVERIFY(step0.size() > (2 << 20));
        QVERIFY(step0 == Read(reference));

        const int count = w.m_nPeakCount;
        QVERIFY(count > 0);
        const HSTREAM h = BASS_StreamCreateFile(FALSE, Step0Wav(w).toUtf8().constData(), 0, 0,
                                                BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
        QVERIFY(h);
        short* peaksLeft = nullptr;
        short* peaksRight = nullptr;
        int scanned = 0;
        QVERIFY(GetAudioPeakData(0, h, w.m_nChannels, w.m_nSampleRate, &peaksLeft, &peaksRight,
                                 &scanned));
        BASS_StreamFree(h);
        const bool same = scanned == count &&
                          std::equal(peaksLeft, peaksLeft + count, w.m_psPeaksLeft) &&
                          std::equal(peaksRight, peaksRight + count, w.m_psPeaksRight);
        std::free(peaksLeft);
        std::free(peaksRight);
        QCOMPARE(scanned, count);
        QVERIFY(same);
    }

    // A converter that reports success with something the audio library cannot read:
    // the open stops with "Read Error" before the open song is touched.
    void unreadableConversionKeepsTheSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        // Writes text into its last argument when it is asked to convert ("-y" first).
        const QString script = m_dir->path() + "/fakeconverter";
        QVERIFY(Write(script, "#!/bin/sh\n"
                              "[ \"$1\" = \"-y\" ] || exit 0\n"
                              "for last in \"$@\"; do :; done\n"
                              "echo 'not a wave file' > \"$last\"\n"
                              "echo \"$last\" > \"$0.ran\"\n"));
        QVERIFY(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        g_csFFMpegExe = script;
        const QString path = m_dir->path() + "/clip.mp4";
        QVERIFY(Write(path, QByteArray(1024, 'v')));
        QVERIFY(!w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Read Error")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unrecognized file format.")});
        // The conversion itself succeeded: it wrote the temporary file beside the reserved
        // file of the Temp folder, which then took its place.
        QVERIFY(Read(script + ".ran").contains("/.QuavoroOpen-"));
        verifyUnchanged(w, before);
        for (const QString& f : QDir(TempFolder()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.contains(QLatin1String("QuavoroOpen-")), qPrintable(f));
    }

    // A file the converter cannot read ends with "Read Error" and keeps the open song.
    void failedConversionKeepsTheSong() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        if (UseSystemConverter().isEmpty())
            QSKIP("no converter on this machine");
        QVERIFY(
            w.OpenAudioFileUser(song(QStringLiteral("a.wav")).toUtf8().constData(), true, true));
        const OpenSongState before = state(w);
        const QString path = m_dir->path() + "/clip.avi";
        QVERIFY(Write(path, QByteArray(4096, 'x')));
        QVERIFY(!w.OpenAudioFileUser(path.toUtf8().constData(), true, true));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Read Error")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Unrecognized file format.")});
        verifyUnchanged(w, before);
        for (const QString& f : QDir(TempFolder()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!f.contains(QLatin1String("QuavoroOpen-")), qPrintable(f));
    }
};

SONGTEST_MAIN(TstOpenSong)

#include "tst_opensong.moc"
