// Opening a song: a fresh undo set whose step 0 is a copy (WAV) or conversion (every
// other format) of the chosen file, opened in the engine and drawn.
//
// Everything that can refuse the file (missing, unknown type, unreadable statistics,
// a failed copy or conversion) runs before the current song is touched: the step-0
// audio is made in a temporary file of the Temp folder first, so a refused file
// leaves the song that was open as it was, with its paths and undo set. Only the
// engine's open and the peak scan can fail afterwards; they leave no song at all.
#include "project/songsource.h"

#include "base/datafolders.h"
#include "base/fileutil.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "core/wavheader.h"
#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "engine/growingwavpeaks.h"
#include "engine/eqdlg.h"
#include "engine/vocalreductiondlg.h"
#include "media/converter.h"
#include "media/converterprobe.h"
#include "project/deferredrelease.h"
#include "project/peakcache.h"
#include "project/projectsnapshots.h"
#include "project/systemfilepath.h"
#include "project/workingcopy.h"
#include "waveview/chartaxis.h"
#include "waveview/chartctrl.h"
#include "waveview/chartserie.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdlib>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
const char kCantContinue[] = "\n\nSorry, can't continue.";
// Copies of songs from this size on show a progress dialog with Cancel.
const qint64 kCopyProgressBytes = qint64(256) << 20;

void showBox(const QString& title, const QString& text) {
    MsgBoxF(title, text, QMessageBox::Ok);
}

void showCouldNotImport(const QString& path) {
    showBox(QStringLiteral("Could Not Import"),
            QStringLiteral("Could not import the source file:\n\n\t") + path +
                QLatin1String(kCantContinue));
}

void showUnrecognised() {
    showBox(QStringLiteral("Read Error"), QStringLiteral("Unrecognized file format."));
}

// The statistics failure of a source of the audio class, by the library's code.
void showStatsError(const QString& path, int error) {
    const QString head = QStringLiteral("Can't open the file:\n\n\t") + path +
                         QStringLiteral("\n\nMore Details:\n\n");
    if (error == 41) {
        showBox(g_csQVProductName,
                head + QStringLiteral("Unsupported File Format") + QLatin1String(kCantContinue));
    } else if (error == 1000) {
        showBox(g_csQVProductName,
                head +
                    QStringLiteral(
                        "The file you are trying to open is encrypted with DRM technology.  To "
                        "allow Quavoro to open this file, you must burn this file to a CD, and "
                        "then rip it off again.  This procedure strips the encryption from the "
                        "file, and this should allow you to open it.") +
                    QLatin1String(kCantContinue));
    } else {
        showBox(g_csQVProductName,
                QStringLiteral("Unable to get the Audio File Stats from:\n\n\t") + path +
                    QLatin1String(kCantContinue));
    }
}

// Sample rate, channel count and bytes per sample (2 when the file reports no
// resolution) of a statistics record.
void takeStats(const BASS_CHANNELINFO& info, int* rate, int* channels, int* bytesPerSample) {
    *rate = int(info.freq);
    *channels = int(info.chans);
    *bytesPerSample = info.origres ? int(info.origres / 8) : 2;
}

// The engine's refusal of a format it cannot play, told before the open song is
// touched.
bool refuseUnplayable(const QString& path, int rate, int channels) {
    if (CDIRACBASS::CanPlaySongFormat(rate, channels))
        return false;
    showBox(g_csQVProductName,
            QStringLiteral("Can't open the file:\n\n\t") + path +
                QStringLiteral("\n\nMore Details:\n\nThe song has %1 channels at %2 Hz; "
                               "Quavoro plays mono and stereo songs at %3 to %4 Hz.")
                    .arg(channels)
                    .arg(rate)
                    .arg(CDIRACBASS::kMinSongRate)
                    .arg(CDIRACBASS::kMaxSongRate) +
                QLatin1String(kCantContinue));
    return true;
}

// A new empty file in the Temp folder, reserved for the step-0 audio; empty on failure.
QString reserveTempWav() {
    QTemporaryFile file(GetDefaultFilePath(QStringLiteral("Temp")) +
                        QStringLiteral("/QuavoroOpen-XXXXXX.wav"));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}
} // namespace

CQuavoro3Dlg::SSongSource::~SSongSource() {
    if (!m_csTempWav.isEmpty())
        QFile::remove(m_csTempWav);
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
}

void CQuavoro3Dlg::scanSourcePeaks(const QString& path, SSongSource& source,
                                   const std::atomic<bool>* cancel,
                                   const std::function<void(const char*)>& progress) {
    // Best effort: without peaks here the open scans the step-0 file in the engine, as
    // it would for a source this scan cannot read.
    if (source.m_nChannels != 1 && source.m_nChannels != 2)
        return;
    const QByteArray utf8 = path.toUtf8();
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, utf8.constData(), 0, 0,
                                                 BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!stream)
        return;
    BASS_CHANNELINFO info{};
    if (BASS_ChannelGetInfo(stream, &info) && int(info.chans) == source.m_nChannels &&
        int(info.freq) == source.m_nSampleRate &&
        !GetAudioPeakData(0, stream, source.m_nChannels, source.m_nSampleRate,
                          &source.m_psPeaksLeft, &source.m_psPeaksRight, &source.m_nPeakCount,
                          progress, cancel)) {
        source.m_psPeaksLeft = source.m_psPeaksRight = nullptr;
        source.m_nPeakCount = 0;
    }
    BASS_StreamFree(stream);
}

bool CQuavoro3Dlg::OpenAudioFileUser(const char* path, bool bWriteUndoProject,
                                     bool bResetSettings) {
    return openSong(QString::fromUtf8(path ? path : ""), bWriteUndoProject, bResetSettings,
                    false) == OpenDone;
}

CQuavoro3Dlg::EOpenOutcome CQuavoro3Dlg::openSong(const QString& path, bool bWriteUndoProject,
                                                  bool bResetSettings, bool bFromProjectFile) {
    qDebug() << "OpenAudioFileUser" << path << (bWriteUndoProject ? "true" : "false")
             << (bResetSettings ? "true" : "false");
    CSongOpenScope scope(this);
    CDeferredStorageRelease release;
    SSongSource source;
    const EOpenOutcome outcome =
        prepareSong(path, source)
            ? commitSong(source, bWriteUndoProject, bResetSettings, bFromProjectFile)
            : OpenRefused;
    if (outcome != OpenDone)
        sendExportProgressEvent("");
    return outcome;
}

bool CQuavoro3Dlg::prepareSong(const QString& path, SSongSource& source) {
    source.m_csPath = path;
    if (!FileExists(path)) {
        showBox(QStringLiteral("File Not Found"),
                QStringLiteral("The Source file was not found:\n\n\t") + path +
                    QLatin1String(kCantContinue));
        return false;
    }
    if (processingPersentText)
        processingPersentText->setProperty("text", QStringLiteral("Opening..."));

    CSystemFilePath file;
    file.SetPathFilenameExtension(path);
    const QByteArray utf8 = path.toUtf8();
    const bool bWma = file.GetExtension() == QLatin1String("wma");
    const bool bAudio = !bWma && file.IsAudioFileExtension();
    double sourceSeconds = 0.0;
    if (bAudio) {
        int error = 0;
        const BASS_CHANNELINFO* info =
            GetAudioFileStats(utf8.constData(), &source.m_nBitrate, &sourceSeconds, &error);
        if (!info) {
            showStatsError(path, error);
            return false;
        }
        takeStats(*info, &source.m_nSampleRate, &source.m_nChannels, &source.m_nBytesPerSample);
        if (refuseUnplayable(path, source.m_nSampleRate, source.m_nChannels))
            return false;
    } else if (!bWma && !file.IsVideoFileExtension()) {
        showBox(g_csQVProductName,
                QStringLiteral("Can't open the file:\n\n\t") + path +
                    QStringLiteral("\n\nMore Details:\n\nThe file you are trying to open is is an "
                                   "unknown file type.") +
                    QLatin1String(kCantContinue));
        return false;
    }
    source.m_nFileSize = FileSize(path);

    source.m_csTempWav = reserveTempWav();
    if (source.m_csTempWav.isEmpty()) {
        showCouldNotImport(path);
        return false;
    }
    if (bAudio && file.IsWAVFileExtension()) {
        // The kernel copies while the peaks are scanned from the source: one read of
        // the disk serves both.
        QString error;
        bool bCancelled = false;
        bool bCopied = false;
        std::atomic<qint64> copiedBytes{0};
        std::atomic<bool> cancel{false};
        std::atomic<bool> copyDone{false};
        std::thread copier([&] {
            bCopied = CopyFileInKernel(path, source.m_csTempWav, &error, [&](qint64 done, qint64) {
                copiedBytes = done;
                return !cancel.load();
            });
            copyDone = true;
            // Wakes the wait below at once.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
        });
        // A long copy (a huge or sparse file) shows its progress and can be cancelled;
        // the dialog stands on its own, as the window is disabled while it opens. It is
        // kept up to date from the event-loop passes of the scan and of the wait below.
        std::unique_ptr<QProgressDialog> dialog;
        const qint64 total = source.m_nFileSize;
        const auto progress = [&] {
            // The program is ending on a signal: the copy stops as after Cancel.
            if (IsEnding() && !bCancelled) {
                bCancelled = true;
                cancel = true;
            }
            if (total < kCopyProgressBytes || bCancelled)
                return;
            if (!dialog) {
                dialog = std::make_unique<QProgressDialog>(
                    QStringLiteral("Copying %1...").arg(file.GetFilenameExtension()),
                    QStringLiteral("Cancel"), 0, 1000);
                dialog->setObjectName(QStringLiteral("openCopyProgress"));
                dialog->setWindowModality(Qt::ApplicationModal);
                dialog->setMinimumDuration(0);
            }
            dialog->setValue(
                int(total > 0 ? std::min(copiedBytes.load(), total) * 1000 / total : 0));
            if (dialog->wasCanceled()) {
                bCancelled = true;
                cancel = true;
            }
        };
        QTimer progressTimer;
        progressTimer.setInterval(50);
        QObject::connect(&progressTimer, &QTimer::timeout, progress);
        progressTimer.start();
        progress();
        // The copy dialog takes its Cancel while the scan runs, too. A pass of the event
        // loop per second scanned would cost more than the scan itself (each one a round
        // trip to the display): the passes come at the timer's pace.
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        scanSourcePeaks(path, source, &cancel, [&](const char*) {
            if (!dialog || sinceEvents.elapsed() < progressTimer.interval())
                return;
            sinceEvents.restart();
            QCoreApplication::processEvents();
            progress();
        });
        // Sleeps between events (the timer's, the copier's last): a time limit here
        // would make the wait a busy loop that takes the processor from the copy.
        while (!copyDone.load())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        copier.join();
        progressTimer.stop();
        progress(); // a Cancel pressed after the last look still counts
        if (!bCopied || bCancelled) {
            qDebug() << "OpenAudioFileUser: copy failed:" << error;
            if (!bCancelled)
                showCouldNotImport(path);
            return false;
        }
        dialog.reset();
        // A download that did not finish: the audio there is played, and the user
        // knows why the song is shorter.
        const SWavDataClaim claim = ReadWavDataClaim(path);
        if (claim.IsTruncated())
            showBox(QStringLiteral("Incomplete File"),
                    QStringLiteral("The file:\n\n\t%1\n\nholds only %2 of the %3 bytes of "
                                   "audio that its header announces (an unfinished download?). "
                                   "It is opened with the audio that is there.")
                        .arg(path)
                        .arg(claim.m_llPresent)
                        .arg(claim.m_llClaimed));
        return true;
    }

    // The converter's progress probes the source once; its report gives the bit rate.
    // The peaks are scanned while the converter writes, so the open waits for the
    // conversion and little more: the scan follows the temporary file the converter
    // writes and is told when it has become the WAV.
    g_csCommandOutput.clear();
    std::unique_ptr<GrowingWavPeakScan> peaks;
    const bool bConverted =
        ImportVideoFileToWAV(path, source.m_csTempWav, [&](const QString& writing) {
            peaks = std::make_unique<GrowingWavPeakScan>(writing, sourceSeconds);
        });
    if (peaks)
        peaks->writerEnded(source.m_csTempWav);
    if (!FileExists(source.m_csTempWav)) {
        showUnrecognised();
        return false;
    }
    if (!bConverted) {
        showCouldNotImport(path);
        return false;
    }
    int error = 0;
    const BASS_CHANNELINFO* info = GetAudioFileStats(source.m_csTempWav.toUtf8().constData(),
                                                     &source.m_nBitrate, nullptr, &error);
    // The converter made something the audio library cannot read: there are no facts
    // of the song to go on.
    if (!info) {
        showUnrecognised();
        return false;
    }
    takeStats(*info, &source.m_nSampleRate, &source.m_nChannels, &source.m_nBytesPerSample);
    if (refuseUnplayable(path, source.m_nSampleRate, source.m_nChannels))
        return false;
    source.m_nBitrate =
        g_csCommandOutput.isEmpty() ? getBitRate(path) : ParseBitrateText(g_csCommandOutput);
    // What is left of the scan: the converter's last moments (the window is repainted
    // meanwhile, without user input).
    while (peaks && !peaks->waitDone(50))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!peaks || !peaks->takePeaks(source.m_nChannels, source.m_nSampleRate, &source.m_psPeaksLeft,
                                    &source.m_psPeaksRight, &source.m_nPeakCount)) {
        qDebug() << "OpenAudioFileUser: peaks scanned after the conversion";
        scanSourcePeaks(source.m_csTempWav, source);
    }
    return true;
}

void CQuavoro3Dlg::clearSongView(bool bResetMasters) {
    if (!mcChartCtrl)
        return;
    mcChartCtrl->EnableRefresh(false);
    if (m_pLeftChannelSerie)
        m_pLeftChannelSerie->SetPoints(nullptr, nullptr, 0, 0);
    if (m_pRightChannelSerie)
        m_pRightChannelSerie->SetPoints(nullptr, nullptr, 0, 0);
    mcChartCtrl->ClearMarkersAndLoops(true, true, bResetMasters);
    mcChartCtrl->ResetAllLoopRepeatCounts();
    mcChartCtrl->EnableRefresh(true);
    mcChartCtrl->RefreshCtrl(true);
}

void CQuavoro3Dlg::closeFailedSong() {
    if (m_pcdbPlayer->IsAudioFileOpen())
        m_pcdbPlayer->CloseAudioFile();
    m_cAppFilePaths.ReleasePlayedAudio();
    detachPeaksFromView();
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
    m_psPeaksLeft = m_psPeaksRight = nullptr;
    m_nPeakCount = 0;
    m_llSampleCount = 0;
    m_dSongDuration = 0.0;
    if (mcChartCtrl)
        mcChartCtrl->SetAudioDuration(0.0);
    clearSongView(false);
}

bool CQuavoro3Dlg::scanPeaksIntoView() {
    // The view shows the peak arrays in place: it lets go of them before they are freed.
    detachPeaksFromView();
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
    m_psPeaksLeft = m_psPeaksRight = nullptr;
    m_nPeakCount = 0;
    // The scan's progress in the status line; the event loop runs without user input.
    if (!GetAudioPeakData(0, m_pcdbPlayer->m_pInfo->hsSource, m_nChannels, m_nSampleRate,
                          &m_psPeaksLeft, &m_psPeaksRight, &m_nPeakCount,
                          [this](const char* text) { sendExportProgressEvent(text); })) {
        showBox(QStringLiteral("Read Error"), QStringLiteral("Failed to Scan the Audio Peaks."));
        return false;
    }
    showPeaksInView();
    return true;
}

void CQuavoro3Dlg::detachPeaksFromView() {
    if (m_pLeftChannelSerie && m_pLeftChannelSerie->GetPeaks())
        m_pLeftChannelSerie->SetPeaks(nullptr, 0, 0);
    if (m_pRightChannelSerie && m_pRightChannelSerie->GetPeaks())
        m_pRightChannelSerie->SetPeaks(nullptr, 0, 0);
}

void CQuavoro3Dlg::showPeaksInView() {
    if (!mcChartCtrl)
        return;
    mcChartCtrl->EnableRefresh(false);
    m_pLeftAxis->SetWaveformDisplayChannelCount(m_nChannels);
    m_pBottomAxis->SetWaveformDisplayChannelCount(m_nChannels);
    m_pBottomAxis->SetMinMax(0, m_nPeakCount / 2);
    m_pLeftChannelSerie->SetPeaks(m_psPeaksLeft, unsigned(m_nPeakCount), m_nChannels);
    if (m_nChannels == 2)
        m_pRightChannelSerie->SetPeaks(m_psPeaksRight, unsigned(m_nPeakCount), 2);
    else
        m_pRightChannelSerie->SetPoints(nullptr, nullptr, 0, 0);
    mcChartCtrl->EnableRefresh(true);
}

CQuavoro3Dlg::EOpenOutcome CQuavoro3Dlg::commitSong(SSongSource& source, bool bWriteUndoProject,
                                                    bool bResetSettings, bool bFromProjectFile) {
    // From here on the previous song goes.
    if (m_pcdbPlayer->IsAudioFileOpen())
        m_pcdbPlayer->CloseAudioFile();
    m_cAppFilePaths.ReleasePlayedAudio();
    if (processingPersentText)
        processingPersentText->setProperty("text", QStringLiteral("Opening..."));
    clearSongView(bResetSettings);
    // The old song's peaks go before the new ones are taken.
    detachPeaksFromView();
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
    m_psPeaksLeft = m_psPeaksRight = nullptr;
    m_nPeakCount = 0;
    // The loops are gone: no index of the old song's may name one of the new song's.
    m_nCurrentLoop = -1;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    QString project0, wav0;
    m_cAppFilePaths.GetUndoFirstPathFilenameExtension(GetDefaultFilePath(QStringLiteral("Temp")),
                                                      project0, wav0);
    QFile::remove(wav0);
    // A new undo set: the kept peaks of the old one's steps go.
    ClearPeakCache(QFileInfo(wav0).absolutePath());
    m_csPeaksWav.clear();
    if (QFile::rename(source.m_csTempWav, wav0)) {
        source.m_csTempWav.clear();
    } else if (!CopyFileReplacing(source.m_csTempWav, wav0)) {
        showCouldNotImport(source.m_csPath);
        closeFailedSong();
        return OpenFailed;
    }

    m_nSampleRate = source.m_nSampleRate;
    m_nBytesPerSample = source.m_nBytesPerSample;
    m_nChannels = source.m_nChannels;
    m_nBitrate = source.m_nBitrate;
    m_nFileSize = source.m_nFileSize;
    const QString workingCopy = ChooseWorkingCopyPath(
        source.m_csPath, GetDefaultFilePath(QStringLiteral("Project")), bFromProjectFile);

    sendExportProgressEvent("Scanning Peaks...");
    const int result = m_pcdbPlayer->OpenAudioFileInternal(wav0.toUtf8().constData(),
                                                           m_nDiracQuality, m_nDiracLambda);
    if (result != 0) {
        qDebug() << "OpenAudioFileUser: the engine refused" << wav0 << result;
        closeFailedSong();
        return OpenFailed;
    }
    if (!m_cAppFilePaths.HoldPlayedAudio(wav0))
        qDebug() << "OpenAudioFileUser: cannot hold" << wav0;
    m_llSampleCount = m_pcdbPlayer->GetAudioSampleCount();
    m_cAppFilePaths.SetAudioOriginalPathFilenameExtension(source.m_csPath);
    m_cAppFilePaths.SetAudioCopyPathFilenameExtension(workingCopy);
    m_cAppFilePaths.SetProjectPathFilenameExtension(GetDefaultFilePath(QStringLiteral("Project")) +
                                                    QStringLiteral("/Untitled.qvp"));
    if (positionSlider)
        positionSlider->setProperty("maximum",
                                    double(m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
    UpdatePitchAndTempo(false);
    m_dSongDuration = m_pcdbPlayer->GetTrueSourceDurationSeconds();
    if (source.m_psPeaksLeft) {
        m_psPeaksLeft = source.m_psPeaksLeft;
        m_psPeaksRight = source.m_psPeaksRight;
        m_nPeakCount = source.m_nPeakCount;
        source.m_psPeaksLeft = source.m_psPeaksRight = nullptr;
        showPeaksInView();
    } else if (!scanPeaksIntoView()) {
        closeFailedSong();
        return OpenFailed;
    }
    m_csPeaksWav = wav0;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();

    mcChartCtrl->EnableRefresh(false);
    mcChartCtrl->UndoPanZoom();
    mcChartCtrl->SetAudioDuration(m_dSongDuration);
    m_dZoomSeconds = -1.0;
    mcChartCtrl->SetZoom(-1.0, false, 0.0);
    if (zoomSlider) {
        zoomSlider->setProperty("maximum", m_dSongDuration);
        zoomSlider->setProperty("value", m_dSongDuration);
    }
    if (zoomText)
        zoomText->setProperty("text", QStringLiteral("Zoom: All"));
    RefreshPositionIndicators(CCC_PLAYPOS_LEFT, 0);
    mcChartCtrl->ClearMarkersAndLoops(true, true, bResetSettings);
    mcChartCtrl->EnableRefresh(true);

    if (bResetSettings) {
        SetPitchAndTempoSliders(0, 10000);
        UpdatePitchAndTempo(false);
        if (m_pEQDlg) {
            m_pEQDlg->ResetEqualizerFX(m_pcdbPlayer->m_pInfo->hsPush);
            g_csEQPreset = m_pEQDlg->GetFirstPresetName();
        }
        CVocalReductionDlg::SetLiveVocalReductionValue(0);
    }
    ShowFileStats();
    SetVolumePerSlider();
    if (bWriteUndoProject)
        WriteProjectDataToFile(project0);
    SetProjectSaved(true, SaveForUndoNone);
    sendExportProgressEvent("");

    // Hover states under the pointer were taken while the window was disabled.
    RefreshSceneHover();
    return OpenDone;
}
