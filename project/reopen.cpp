// Reopening the working copy: the engine leaves its WAV for another WAV of the undo set
// (after an edit, an undo or a redo) while everything but the sound carries over.
#include "app/quavoro3dlg.h"

#include "base/fileutil.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "engine/audiostats.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "media/songbusy.h"
#include "project/peakcache.h"
#include "waveview/chartctrl.h"

#include <QDebug>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

bool CQuavoro3Dlg::OpenAudioFileUndoRedo(const char* pszPath) {
    const QString path = QString::fromUtf8(pszPath ? pszPath : "");
    qDebug() << "OpenAudioFileUndoRedo" << path;
    // The status reports and the peak scan run the event loop; no other command may
    // start on a song that is half reopened.
    SongBusyScope busy(m_nSongBusy);
    ForcePause();
    if (!FileExists(path)) {
        MsgBoxF(QStringLiteral("File Not Found"),
                QStringLiteral("The Source file was not found:\n\n\t") + path +
                    QStringLiteral("\n\nSorry, can't continue."),
                QMessageBox::Ok);
        setEnabled(true);
        sendExportProgressEvent("");
        return false;
    }

    // The peaks on screen are kept for the step being left, so coming back to it
    // (undo, redo) need not scan it again.
    if (!m_csPeaksWav.isEmpty() && m_psPeaksLeft && m_nPeakCount > 0 && m_csPeaksWav != path &&
        !FileExists(PeakCachePath(m_csPeaksWav)))
        SavePeakCache(m_csPeaksWav, m_nChannels, m_psPeaksLeft, m_psPeaksRight, m_nPeakCount);
    const SPeakSplice splice = m_peakSplice;
    m_peakSplice = SPeakSplice();

    double dPosition = 0.0;
    if (m_pcdbPlayer->IsAudioFileOpen() && positionSlider) {
        const qint64 bytes = qint64(positionSlider->property("value").toDouble() * 100.0);
        dPosition = m_pcdbPlayer->GetTruePlaybackPositionSeconds(bytes);
        m_pcdbPlayer->CloseAudioFile();
    }
    if (processingPersentText)
        processingPersentText->setProperty("text", QStringLiteral("Opening..."));
    sendExportProgressEvent("Scanning Peaks...");

    if (m_pcdbPlayer->OpenAudioFileInternal(path.toUtf8().constData(), m_nDiracQuality,
                                            m_nDiracLambda) != 0) {
        m_cAppFilePaths.ReleasePlayedAudio();
        // The caller says which file could not be opened; the label is not left behind.
        sendExportProgressEvent("");
        return false;
    }
    if (!m_cAppFilePaths.HoldPlayedAudio(path))
        qDebug() << "OpenAudioFileUndoRedo: cannot hold" << path;
    m_llSampleCount = m_pcdbPlayer->GetAudioSampleCount();
    m_dSongDuration = m_pcdbPlayer->GetTrueSourceDurationSeconds();
    if (dPosition >= m_dSongDuration)
        dPosition = qMax(0.0, m_dSongDuration - 1.0);
    if (positionSlider)
        positionSlider->setProperty("maximum",
                                    double(m_pcdbPlayer->GetTrueSourceDurationBytes() / 100));
    RefreshPositionIndicators(CCC_PLAYPOS_CENTER, m_pcdbPlayer->GetBytesFromSeconds(dPosition));
    m_bRestartPlaybackPending = true;
    UpdatePitchAndTempo(false);

    if (mcChartCtrl) {
        mcChartCtrl->SetAudioDuration(m_dSongDuration);
        mcChartCtrl->ResetAllLoopRepeatCounts();
    }
    if (!(splice.valid && splicePeaksIntoView(splice)) && !loadCachedPeaksIntoView(path) &&
        !scanPeaksIntoView()) {
        m_csPeaksWav.clear();
        sendExportProgressEvent("");
        return false;
    }
    m_csPeaksWav = path;

    if (m_pEQDlg) {
        m_pEQDlg->ResetEqualizerFX(m_pcdbPlayer->m_pInfo->hsPush);
        m_pEQDlg->SelectPresetFromName(g_csEQPreset);
    }
    // The new push stream has no vocal reduction of its own: the level in force goes on.
    CVocalReductionDlg::SetLiveVocalReductionValue(g_nVocalPosition.load());
    SetVolumePerSlider();
    SetProjectSaved(false, SaveForUndoNone);
    sendExportProgressEvent("");
    setEnabled(true);
    return true;
}

bool CQuavoro3Dlg::loadCachedPeaksIntoView(const QString& wav) {
    if (!FileExists(PeakCachePath(wav)))
        return false;
    // The peaks on screen were kept for their own step already; they go before the
    // kept ones come in, so two sets never stand in memory together. Should the kept
    // file fail, the caller scans the song.
    detachPeaksFromView();
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
    m_psPeaksLeft = m_psPeaksRight = nullptr;
    m_nPeakCount = 0;
    short* left = nullptr;
    short* right = nullptr;
    int count = 0;
    if (!LoadPeakCache(wav, m_nChannels, &left, &right, &count))
        return false;
    // The kept file must describe the song as the engine reads it.
    const long long frames = m_pcdbPlayer->GetAudioSampleCount() / std::max(1, m_nChannels);
    if (count != 2 * PeakWindowCount(frames, m_nChannels, m_nSampleRate)) {
        std::free(left);
        std::free(right);
        return false;
    }
    m_psPeaksLeft = left;
    m_psPeaksRight = right;
    m_nPeakCount = count;
    showPeaksInView();
    return true;
}

bool CQuavoro3Dlg::splicePeaksIntoView(const SPeakSplice& splice) {
    // The peaks before the change stay, those after it move with the frames (by the
    // nearest whole millisecond), and only the windows the change touches, plus the
    // song's last ones, are scanned from the new file.
    const int channels = m_nChannels;
    const int rate = m_nSampleRate;
    if (!m_psPeaksLeft || (channels == 2 && !m_psPeaksRight) || (channels != 1 && channels != 2) ||
        rate <= 0 || splice.at < 0 || splice.removed < 0 || splice.inserted < 0)
        return false;
    const long long frames = m_pcdbPlayer->GetAudioSampleCount() / channels;
    const long long newWins = PeakWindowCount(frames, channels, rate);
    const long long oldWins = m_nPeakCount / 2;
    if (newWins <= 0 || newWins > INT_MAX / 2)
        return false;
    const long long msPerRate = 1000;
    const long long changeFirst =
        std::clamp<long long>(splice.at * msPerRate / rate - 1, 0, newWins);
    const long long changeEnd = std::clamp<long long>(
        (splice.at + splice.inserted) * msPerRate / rate + 2, changeFirst, newWins);
    const long long shift =
        std::llround(double(splice.inserted - splice.removed) * msPerRate / double(rate));
    const long long keep = std::min(changeFirst, oldWins);
    // The tail taken over: old window k - shift for new window k, leaving the last two
    // windows (a partial one ends the song) to the scan.
    const long long tailEnd = std::max(changeEnd, newWins - 2);
    long long tailCount = tailEnd - changeEnd;
    if (changeEnd - shift < 0 || changeEnd - shift + tailCount > oldWins)
        tailCount = std::max(0LL, std::min(tailCount, oldWins - (changeEnd - shift)));
    if (changeEnd - shift < 0)
        tailCount = 0;

    // In place: the arrays are resized around the moved tail, so a long song's peaks
    // never stand in memory twice.
    detachPeaksFromView();
    short* arrays[2] = {m_psPeaksLeft, channels == 2 ? m_psPeaksRight : nullptr};
    const size_t newBytes = size_t(newWins) * 2 * sizeof(short);
    auto moveTail = [&] {
        for (int c = 0; c < channels; ++c)
            if (tailCount > 0)
                std::memmove(arrays[c] + 2 * changeEnd, arrays[c] + 2 * (changeEnd - shift),
                             size_t(tailCount) * 2 * sizeof(short));
    };
    auto resize = [&] {
        for (int c = 0; c < channels; ++c) {
            void* p = std::realloc(arrays[c], newBytes);
            if (!p)
                return false;
            arrays[c] = static_cast<short*>(p);
        }
        return true;
    };
    // Growing: room first, then the tail moves up; shrinking: the other way round.
    bool ok = newWins > oldWins ? resize() : true;
    m_psPeaksLeft = arrays[0];
    m_psPeaksRight = channels == 2 ? arrays[1] : m_psPeaksRight;
    if (ok) {
        moveTail();
        ok = newWins > oldWins || resize();
        m_psPeaksLeft = arrays[0];
        m_psPeaksRight = channels == 2 ? arrays[1] : m_psPeaksRight;
    }
    const HSTREAM stream = m_pcdbPlayer->m_pInfo->hsSource;
    auto scan = [&](long long first, long long end) {
        if (end <= first)
            return true;
        return GetAudioPeakWindows(stream, channels, rate, first, end, arrays[0] + 2 * first,
                                   channels == 2 ? arrays[1] + 2 * first : nullptr) == end - first;
    };
    // keep == changeFirst here unless the old song was shorter; the windows between
    // are scanned as well.
    ok = ok && scan(keep, changeEnd) && scan(changeEnd + tailCount, newWins);
    if (!ok) {
        // The arrays are half made: the caller scans the whole song instead.
        m_nPeakCount = int(std::min(oldWins, newWins) * 2);
        return false;
    }
    m_nPeakCount = int(newWins * 2);
    showPeaksInView();
    return true;
}

bool CQuavoro3Dlg::RestoreUndoRedoAudioFile(const QString& path) {
    qDebug() << "RestoreUndoRedoAudioFile" << path;
    SongBusyScope busy(m_nSongBusy);
    if (mcChartCtrl) {
        mcChartCtrl->EnableRefresh(false);
        mcChartCtrl->ResetAllLoopRepeatCounts();
    }
    const bool bOpened = OpenAudioFileUndoRedo(path.toUtf8().constData());
    if (!bOpened)
        MsgBoxF(QStringLiteral("Open File Error"),
                QStringLiteral("Was not able to open the Destination Undo/Redo file:\n\n\t") +
                    path + QStringLiteral("\n\nSorry, can't continue."),
                QMessageBox::Ok);
    if (mcChartCtrl) {
        mcChartCtrl->EnableRefresh(true);
        mcChartCtrl->RefreshCtrl(true);
    }
    return bOpened;
}
