// Reopening the working copy after an edit or undo, and the busy guard that keeps the
// window's commands out while an open or a reopen runs the event loop.
#include "songtestutil.h"

#include "base/fileutil.h"
#include "base/messageevent.h"
#include "base/recentfiles.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "media/exportcommands.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>

using namespace songtest;

namespace {
// Records, at every status report the window shows, whether its commands are blocked,
// and runs a probe then (once).
class StatusWatcher : public QObject {
public:
    explicit StatusWatcher(QObject* window) : m_window(static_cast<CQuavoro3Dlg*>(window)) {
        window->installEventFilter(this);
    }
    QList<bool> busy;
    std::function<void()> probe;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_window && int(e->type()) == ExportProgressEventType) {
            busy << m_window->IsSongBusy();
            if (probe) {
                auto p = std::move(probe);
                probe = nullptr;
                p();
            }
        }
        return false;
    }

private:
    CQuavoro3Dlg* m_window;
};

void Drop(CQuavoro3Dlg& w, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent e(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the window's handler: a drop sent through the application is
    // delivered only to the target of a drag that is really under way.
    static_cast<QObject&>(w).event(&e);
}
} // namespace

class TstReopen : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString song(const QString& name, double seconds) {
        const QString path = m_dir->path() + QLatin1Char('/') + name;
        return WriteSong(path, seconds) ? path : QString();
    }

    // The next undo step's WAV, as an audio edit names it.
    static QString nextStepWav(CQuavoro3Dlg& w) {
        QString project, wav;
        w.m_cAppFilePaths.GetUndoNewLastPathFilenameExtension(project, wav, false, true);
        return wav;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    // What carries over to the new WAV: position (held within the new length), pitch,
    // tempo, preset, volume and the vocal-reduction level in force.
    void reopenCarriesTheSettingsOver() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(w.OpenAudioFileUser(song(QStringLiteral("a.wav"), 6.0).toUtf8().constData(), true,
                                    true));
        QVERIFY(w.mcChartCtrl->AddMarker(QStringLiteral("M"), 1.0));
        w.RefreshPositionIndicators(CCC_PLAYPOS_LEFT, w.m_pcdbPlayer->GetBytesFromSeconds(5.0));
        w.SetPitchAndTempoSliders(-300, 12000);
        QCOMPARE(w.m_pEQDlg->SelectPresetFromName(QStringLiteral("Volume +5")), 1);
        g_csEQPreset = QStringLiteral("Volume +5");
        CVocalReductionDlg::SetLiveVocalReductionValue(100);
        const HDSP oldDsp = g_hDSPVocalRedu;
        QVERIFY(oldDsp);
        const HSTREAM oldPush = w.m_pcdbPlayer->m_pInfo->hsPush;

        const QString wav = nextStepWav(w);
        QVERIFY(WriteSong(wav, 2.5));
        StatusWatcher watcher(&w);
        QVERIFY(w.RestoreUndoRedoAudioFile(wav));
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join("; ")));

        QCOMPARE(w.m_dSongDuration, 2.5);
        QCOMPARE(w.m_nPeakCount, 5000);
        double dMin = -1, dMax = -1;
        w.m_pBottomAxis->GetMinMax(dMin, dMax);
        QCOMPARE(dMax, 2500.0);
        QCOMPARE(w.m_pLeftChannelSerie->GetPointsCount(), 5000u);
        // 5 s lies beyond the new end: one second before it.
        QCOMPARE(w.m_pcdbPlayer->GetTruePlaybackPositionSeconds(
                     qint64(w.positionSlider->property("value").toDouble() * 100.0)),
                 1.5);
        QVERIFY(w.m_bRestartPlaybackPending);
        QCOMPARE(Text(w.pitchText), QStringLiteral("Pitch: -3.00"));
        QCOMPARE(Text(w.tempoText), QStringLiteral("Tempo: 120.00%"));
        QCOMPARE(w.mcChartCtrl->GetMarkerCount(), 1);
        // Equaliser and vocal reduction sit on the new push stream.
        const HSTREAM push = w.m_pcdbPlayer->m_pInfo->hsPush;
        QVERIFY(push != oldPush);
        QCOMPARE(w.m_pEQDlg->channel(), DWORD(push));
        for (int b = 0; b < kEQBands; ++b)
            QCOMPARE(std::abs(w.m_pEQDlg->bandGain(b)), 5.0);
        QCOMPARE(g_nVocalPosition.load(), 100);
        // A new reduction on the new stream (the old one went with the old stream).
        QVERIFY(g_hDSPVocalRedu);
        QVERIFY(g_hDSPVocalRedu != oldDsp);
        // Modified, without a snapshot of its own.
        QVERIFY(!w.IsProjectSaved());
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 1);
        // Busy through every report of the reopen, free afterwards.
        QVERIFY(!watcher.busy.isEmpty());
        QVERIFY(!watcher.busy.contains(false));
        QVERIFY(!w.IsSongBusy());
        QCOMPARE(Text(w.processingPersentText), QString());
    }

    void reopenFailures() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        QVERIFY(w.OpenAudioFileUser(song(QStringLiteral("a.wav"), 2.0).toUtf8().constData(), true,
                                    true));
        // Missing or empty: nothing changes but the pause.
        const QString missing = m_dir->path() + "/gone.wav";
        QVERIFY(!w.OpenAudioFileUndoRedo(missing.toUtf8().constData()));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("File Not Found")});
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("The Source file was not found:\n\n\t") +
                                          missing + QStringLiteral("\n\nSorry, can't continue.")});
        QVERIFY(w.m_pcdbPlayer->IsAudioFileOpen());
        QVERIFY(!w.IsSongBusy());

        // A file the engine refuses: the undo command's box names it.
        boxes.titles.clear();
        boxes.texts.clear();
        const QString three = m_dir->path() + "/three.wav";
        QVERIFY(WriteSong(three, 1.0, 3));
        QVERIFY(!w.RestoreUndoRedoAudioFile(three));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Open File Error")});
        QCOMPARE(boxes.texts,
                 QStringList{QStringLiteral("Was not able to open the Destination Undo/Redo "
                                            "file:\n\n\t") +
                             three + QStringLiteral("\n\nSorry, can't continue.")});
        QVERIFY(!w.IsSongBusy());
        QCOMPARE(w.mcChartCtrl->GetRefreshEnableCount(), 1);
        QCOMPARE(Text(w.processingPersentText), QString());
    }

    // Commands that arrive while a song is being opened or reopened are refused with a
    // request to wait: a drop, the open command, Play, undo and the edits.
    void commandsWaitForTheOpen() {
        BoxAnswerer boxes;
        CQuavoro3Dlg w;
        WaitForStartUp(w, boxes);
        const QString wait = SongBusyText();
        const QString first = song(QStringLiteral("first.wav"), 3.0);
        const QString other = song(QStringLiteral("other.wav"), 1.0);
        StatusWatcher watcher(&w);
        watcher.probe = [&] { Drop(w, other); };
        QVERIFY(w.OpenAudioFileUser(first.toUtf8().constData(), true, true));
        QVERIFY(!watcher.busy.isEmpty());
        QVERIFY(!watcher.busy.contains(false));
        QCOMPARE(boxes.texts, QStringList{wait});
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), first);
        QVERIFY(w.m_pRecentFiles->GetAt(0) != other);
        QVERIFY(!w.IsSongBusy());

        watcher.busy.clear();
        w.mcChartCtrl->SetHighlightPoints(0.5, 1.0);
        bool bUndone = true;
        watcher.probe = [&] {
            w.on_openButton_clicked();
            w.on_playButton_clicked();
            bUndone = w.on_undoButton_clicked();
            w.OnMenuEditDelete();
        };
        const QString wav = nextStepWav(w);
        QVERIFY(WriteSong(wav, 2.0));
        {
            FileDialogHandler dialog([](QFileDialog* d) { d->reject(); });
            QVERIFY(w.RestoreUndoRedoAudioFile(wav));
            QTest::qWait(100);
            QCOMPARE(dialog.seen, 0);
        }
        QVERIFY(!watcher.busy.contains(false));
        QCOMPARE(boxes.texts, QStringList(5, wait));
        QVERIFY(!bUndone);
        QVERIFY(!w.m_pcdbPlayer->IsAudioFilePlayingOrStalled());
        // Neither the undo nor the delete moved the undo set.
        QCOMPARE(w.m_cAppFilePaths.UndoFileName().GetCurrentUndoNumber(), 1);
        QCOMPARE(w.m_dSongDuration, 2.0);
        QVERIFY(!w.IsSongBusy());

        // Afterwards the same drop opens (the reopen left the project modified).
        boxes.queue(QMessageBox::No);
        Drop(w, other);
        QCOMPARE(w.m_cAppFilePaths.GetAudioOriginalPathFilenameExtension(), other);
    }
};

SONGTEST_MAIN(TstReopen)

#include "tst_reopen.moc"
