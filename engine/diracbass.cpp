// The playback engine's file, queries and setters.
#include "engine/diracbass.h"

#include "app/fileutil.h"
#include "platform/dirac.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

HSTREAM g_hsBassStream = 0;

CDIRACBASS::CDIRACBASS(QObject* receiver) : m_pReceiver(receiver) {
    m_pInfo = new DiracBassInfo;
    std::memset(m_pInfo, 0, sizeof(DiracBassInfo));
    m_pTimer = new QTimer();
    connect(m_pTimer, &QTimer::timeout, this, &CDIRACBASS::on_timer_timeout);
    m_pThread = new CDiracBassThread(nullptr, this);
}

CDIRACBASS::~CDIRACBASS() {
    KillThread();
    CloseAudioFile();
    delete m_pInfo;
    m_pInfo = nullptr;
    delete m_pTimer;
    delete m_pThread;
}

int CDIRACBASS::OpenAudioFileInternal(const char* path, int quality, int lambda, bool) {
    if (IsAudioFileOpen())
        return -2;
    DiracBassInfo& info = *m_pInfo;
    std::memset(&info, 0, sizeof(DiracBassInfo));

    // MP3 files are scanned whole for exact seeking and length.
    const std::string p = path ? path : "";
    std::string ext = p.size() >= 4 ? p.substr(p.size() - 4) : std::string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT;
    if (ext == ".mp3")
        flags |= BASS_STREAM_PRESCAN;

    info.hsSource = BASS_StreamCreateFile(FALSE, p.c_str(), 0, 0, flags);
    if (!info.hsSource)
        return -3;
    BASS_ChannelGetInfo(info.hsSource, &info.ciSource);
    const int chans = static_cast<int>(info.ciSource.chans);
    if (!CanPlaySongFormat(static_cast<int>(info.ciSource.freq), chans)) {
        ReleaseFile();
        return -4;
    }
    if (info.ciSource.origres == 0)
        info.ciSource.origres = 16;

    // Decoded float bytes / 4 = frames x channels, whatever the source's bit depth.
    const QWORD length = BASS_ChannelGetLength(info.hsSource, BASS_POS_BYTE);
    m_llSampleCount = length == QWORD(-1) ? 0 : static_cast<long long>(length / 4);

    info.pfReadBuf = new float[static_cast<size_t>(chans) * kBlockFrames]();
    info.pDirac = DiracCreate(lambda, quality, chans, static_cast<float>(info.ciSource.freq),
                              BASSReadDataForPlayback, &info);
    if (!info.pDirac) {
        ReleaseFile();
        return -5;
    }
    info.ppfOutBufs = myAllocateAudioBuffer(chans, kBlockFrames);
    info.hsPush =
        BASS_StreamCreate(info.ciSource.freq, info.ciSource.chans, 0, STREAMPROC_PUSH, nullptr);
    if (!info.hsPush) {
        ReleaseFile();
        return -6;
    }
    g_hsBassStream = info.hsPush;
    info.psPcmBuf = new short[static_cast<size_t>(chans) * kBlockFrames]();
    return 0;
}

// Frees whatever of the block exists and zeroes it.
void CDIRACBASS::ReleaseFile() {
    DiracBassInfo& info = *m_pInfo;
    if (info.hsSource)
        BASS_StreamFree(info.hsSource);
    if (info.hsPush) {
        BASS_StreamFree(info.hsPush);
        if (g_hsBassStream == info.hsPush)
            g_hsBassStream = 0;
    }
    delete[] info.psPcmBuf;
    if (info.pDirac)
        DiracDestroy(info.pDirac);
    myDeallocateAudioBuffer(info.ppfOutBufs, static_cast<int>(info.ciSource.chans));
    delete[] info.pfReadBuf;
    std::memset(&info, 0, sizeof(DiracBassInfo));
}

bool CDIRACBASS::CloseAudioFile() {
    if (!IsAudioFileOpen())
        return false;
    Stop();
    ReleaseFile();
    return true;
}

bool CDIRACBASS::IsAudioFileOpen() const {
    return m_pInfo && m_pInfo->hsSource && m_pInfo->pDirac && m_pInfo->hsPush;
}

bool CDIRACBASS::IsAudioFilePlaying() const {
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PLAYING;
}

bool CDIRACBASS::IsAudioFilePlayingOrStalled() const {
    if (!IsAudioFileOpen())
        return false;
    const DWORD s = BASS_ChannelIsActive(m_pInfo->hsPush);
    return s == BASS_ACTIVE_PLAYING || s == BASS_ACTIVE_STALLED;
}

bool CDIRACBASS::StoppedAtPlayEnd() const {
    return IsAudioFileOpen() && m_pInfo->bReadEndReached && IsAudioFileStopped();
}

bool CDIRACBASS::IsAudioFilePaused() const {
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_PAUSED;
}

bool CDIRACBASS::IsAudioFileStopped() const {
    return IsAudioFileOpen() && BASS_ChannelIsActive(m_pInfo->hsPush) == BASS_ACTIVE_STOPPED;
}

long long CDIRACBASS::GetTrueSourceDurationBytes() const {
    if (!IsAudioFileOpen())
        return 0;
    const QWORD len = BASS_ChannelGetLength(m_pInfo->hsSource, BASS_POS_BYTE);
    return len == QWORD(-1) ? 0 : static_cast<long long>(len);
}

double CDIRACBASS::GetTrueSourceDurationSeconds() const {
    if (!IsAudioFileOpen())
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource,
                                     static_cast<QWORD>(GetTrueSourceDurationBytes()));
}

long long CDIRACBASS::GetTruePlaybackPositionBytes() const {
    if (!IsAudioFileOpen())
        return 0;
    const QWORD pushed = BASS_ChannelGetPosition(m_pInfo->hsPush, BASS_POS_BYTE);
    if (pushed == QWORD(-1))
        return m_llStartOffsetBytes;
    const double pos = static_cast<double>(pushed) * 2.0 / m_dTimeFactor +
                       static_cast<double>(m_llStartOffsetBytes);
    return static_cast<long long>(pos);
}

double CDIRACBASS::GetTruePlaybackPositionSeconds() const {
    if (!IsAudioFileOpen())
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource,
                                     static_cast<QWORD>(GetTruePlaybackPositionBytes()));
}

double CDIRACBASS::GetTruePlaybackPositionSeconds(long long bytes) const {
    if (!IsAudioFileOpen() || bytes < 0)
        return 0.0;
    return BASS_ChannelBytes2Seconds(m_pInfo->hsSource, static_cast<QWORD>(bytes));
}

long long CDIRACBASS::GetBytesFromSeconds(double seconds) const {
    if (!IsAudioFileOpen())
        return 0;
    const QWORD b = BASS_ChannelSeconds2Bytes(m_pInfo->hsSource, seconds);
    return b == QWORD(-1) ? 0 : static_cast<long long>(b);
}

bool CDIRACBASS::SetPitch(double semitones) {
    if (!(semitones >= -24.0 && semitones <= 24.0))
        return false;
    m_dPitchFactor = ConvertUserPitchToDirac(semitones);
    return true;
}

bool CDIRACBASS::SetTempo(double percent) {
    if (!(percent >= 10.0 && percent <= 400.0))
        return false;
    m_dTimeFactor = ConvertUserTempoToDirac(percent);
    return true;
}

void CDIRACBASS::SetVolume(float volume) {
    if (!IsAudioFileOpen())
        return;
    std::printf("Volume: %.1f\n", volume);
    std::fflush(stdout);
    BASS_ChannelSetAttribute(m_pInfo->hsPush, BASS_ATTRIB_VOL, volume);
}

void CDIRACBASS::SetMute(bool muteLeft, bool muteRight) {
    if (!IsAudioFileOpen() || (muteLeft && muteRight))
        return;
    const float pan = muteLeft ? 1.0f : muteRight ? -1.0f : 0.0f;
    BASS_ChannelSetAttribute(m_pInfo->hsPush, BASS_ATTRIB_PAN, pan);
}

void CDIRACBASS::SetDiracProperties(int quality, int lambda) {
    m_nQuality = quality;
    m_nLambda = lambda;
}

long BASSReadDataForPlayback(float** data, long numFrames, void* userData) {
    if (!data || !userData)
        return 0;
    auto* info = static_cast<DiracBassInfo*>(userData);
    const int chans = static_cast<int>(info->ciSource.chans);
    if (numFrames <= 0 || chans <= 0)
        return 0;
    // The read buffer holds one block; the stretcher asks for less.
    if (numFrames > CDIRACBASS::kBlockFrames)
        numFrames = CDIRACBASS::kBlockFrames;
    long frames = numFrames;
    if (info->llReadEndBytes > 0) {
        // A loop pass ends here: the stretcher gets nothing beyond it, so the sound
        // stops at the loop's end and not a block later.
        const long long left = SourceBytesToFrames(info->llReadEndBytes - info->llReadBytes, chans);
        if (left <= 0) {
            info->bReadEndReached = true;
            return -1;
        }
        frames = static_cast<long>(std::min<long long>(frames, left));
    }
    const DWORD want = static_cast<DWORD>(frames) * chans * 4;
    const DWORD got = BASS_ChannelGetData(info->hsSource, info->pfReadBuf, want | BASS_DATA_FLOAT);
    if (got == DWORD(-1)) {
        std::printf("BASS is done reading data.\n");
        std::fflush(stdout);
        return -1;
    }
    info->llReadBytes += got;
    // A short read (the song's or the pass's end): the rest is silence, never the
    // previous block's sound.
    const size_t samples = got / 4;
    std::fill(info->pfReadBuf + samples, info->pfReadBuf + static_cast<size_t>(numFrames) * chans,
              0.0f);
    const float* in = info->pfReadBuf;
    for (long i = 0; i < numFrames; ++i)
        data[0][i] = in[i * chans];
    if (chans == 2)
        for (long i = 0; i < numFrames; ++i)
            data[1][i] = in[2 * i + 1];
    return static_cast<long>(got);
}
