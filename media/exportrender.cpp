/*
 * Renders the open song, all its loops, or one loop into a 16-bit WAV. PlanExportSections cuts the
 * timeline into sections. SaveAudioDataWAVAll opens a float decoding stream inside a tempo stream,
 * hangs the vocal reduction and the equaliser on it, and refuses an export whose expected size
 * passes the WAV limit. It then renders the sections in plan order into the one CExportWavFile
 * that a Session holds. Unchanged sections are copied by SaveAudioDataWAVSectionNormal, the others
 * take SaveAudioDataWAVSectionDirac's two passes. Every block goes through WriteBlock, and any
 * failure leaves its message in m_csError through Fail before the file is abandoned.
 */
#include "media/exportrender.h"

#include "engine/audiostats.h"
#include "engine/vocalreduction.h"
#include "media/exportwavfile.h"
#include "platform/dirac.h"
#include "platform/diracoffline.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Frames handed to the stretcher per call: a few of its hops, so its output buffer
// never has to grow while we drain it after every call.
constexpr long kStretchFeedFrames = 8192;
// It also sizes the inPtr, outPtr and feed arrays of the stretcher path, and SaveAudioDataWAVAll
// rejects streams with more channels, so those arrays are never indexed past their end.
constexpr int kMaxChannels = 2; // the read callback and the header know mono and stereo

// Only exactly these values count as plain; any pitch or tempo change, however small, sends the
// section to the stretcher.
bool IsPlain(int nPitch, int nTempo) {
    return nPitch == 0 && nTempo == 10000;
}

// Multiplier of the output length: tempo 5000 (50 %) gives 2.0 and tempo 20000 gives 0.5.
double TimeFactorForTempo(int nTempo) {
    return 1.0 / (nTempo / 10000.0);
}

// Counts interleaved samples, frames times channels, truncated once before the tempo scaling and
// once after it: 2.5 s at 44100 Hz stereo is 220500, and at tempo 5000 it is 441000.
long long FramesAtTempo(double seconds, int rate, int channels, int tempo) {
    long long c = static_cast<long long>(seconds * rate * channels);
    if (tempo != 10000)
        c = static_cast<long long>(c * TimeFactorForTempo(tempo));
    return c;
}

} // namespace

// Truncation after adding 0.5 rounds positive values to the nearest frame: 1.00002 s at 44100 Hz
// is 44100.88 + 0.5, which gives 44101.
long long ExportFrameBoundary(double seconds, double rate) {
    return static_cast<long long>(rate * seconds + 0.5);
}

std::vector<ExportSection> PlanExportSections(int nLoop, const std::vector<ExportLoopValues>& loops,
                                              int nMasterPitch, int nMasterTempo, double rate,
                                              double dSongSeconds) {
    std::vector<ExportSection> plan;
    const auto B = [rate](double t) { return ExportFrameBoundary(t, rate); };

    // A non-negative code is a view index: the one section seeks to that loop's start and stops at
    // B(dEnd) - 1, so a loop ending at 2.0 s at 44100 Hz gets 88199.
    if (nLoop >= 0) {
        if (nLoop >= static_cast<int>(loops.size()))
            return plan; // no such loop: start = end = 0, nothing to render
        const ExportLoopValues& l = loops[static_cast<size_t>(nLoop)];
        ExportSection s;
        s.nNumber = nLoop + 1;
        s.dSeekSeconds = l.dStart;
        s.llEndFrame = B(l.dEnd) - 1;
        s.nPitch = l.nPitch;
        s.nTempo = l.nTempo;
        plan.push_back(s);
        return plan;
    }

    // The copy is ordered by start time, and stable_sort keeps loops with equal starts in view
    // order, so nNumber follows time order rather than the view index.
    std::vector<ExportLoopValues> sorted = loops;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ExportLoopValues& a, const ExportLoopValues& b) { return a.dStart < b.dStart; });
    // Any negative code other than ExportEntireSong takes the all-loops path: no stretches between
    // loops, and each loop seeks to its own start.
    const bool entireSong = nLoop == ExportEntireSong;
    double prev = 0.0;
    bool first = true;
    for (size_t k = 0; k < sorted.size(); ++k) {
        const ExportLoopValues& l = sorted[k];
        // Diagnostics only; the printed values do not feed the plan.
        std::printf("Output1 - From %.4f (%5d) to %.2f (%5d) - P: %d, T: %d\n", prev,
                    static_cast<int>(B(prev)), l.dStart, static_cast<int>(B(l.dStart) - 1),
                    nMasterPitch, nMasterTempo);
        // Before each loop comes a stretch at the master values ending at B(start) - 1. Only the
        // first one seeks to 0; later ones carry on from where the previous loop left the stream.
        // Loops at 1–2 s and 3–4 s at 44100 Hz give ends 44099, 88199, 132299 and 176399, then the
        // rest to the stream's end.
        if (entireSong) {
            ExportSection before;
            before.dSeekSeconds = first ? 0.0 : -1.0;
            before.llEndFrame = B(l.dStart) - 1;
            before.nPitch = nMasterPitch;
            before.nTempo = nMasterTempo;
            plan.push_back(before);
            first = false;
        }
        std::printf("Output2 - From %.4f (%5d) to %.2f (%5d) - P: %d, T: %d\n", l.dStart,
                    static_cast<int>(B(l.dStart)), l.dEnd, static_cast<int>(B(l.dEnd) - 1),
                    l.nPitch, l.nTempo);
        ExportSection loop;
        loop.nNumber = static_cast<int>(k) + 1;
        // In the entire song the loop follows its gap without a seek, so no audio is skipped or
        // played twice at the joint.
        loop.dSeekSeconds = entireSong ? -1.0 : l.dStart;
        loop.llEndFrame = B(l.dEnd) - 1;
        loop.nPitch = l.nPitch;
        loop.nTempo = l.nTempo;
        plan.push_back(loop);
        // prev is used only by the diagnostic lines.
        prev = l.dEnd;
    }
    std::printf("Output3 - From %.4f (%5d) to %.2f (%5d) - P: %d, T: %d\n", prev,
                static_cast<int>(B(prev)), dSongSeconds, static_cast<int>(B(dSongSeconds) - 1),
                nMasterPitch, nMasterTempo);
    std::fflush(stdout);
    // The rest seeks to 0 only when there are no loops at all, so a song without loops becomes one
    // section at the master values from its start.
    if (entireSong) {
        // The rest runs to the end of the stream, whatever the source's sample format.
        ExportSection rest;
        rest.dSeekSeconds = first ? 0.0 : -1.0;
        rest.llEndFrame = ExportSection::kToStreamEnd;
        rest.nPitch = nMasterPitch;
        rest.nTempo = nMasterTempo;
        plan.push_back(rest);
    }
    return plan;
}

long long ExportSampleTotal(int nLoop, const std::vector<ExportLoopValues>& loops, int nMasterTempo,
                            double dSongSeconds, int rate, int channels) {
    // Mirrors the plan: an index beyond the loops gives 0, as the plan is then empty.
    if (nLoop >= 0) {
        if (nLoop >= static_cast<int>(loops.size()))
            return 0;
        const ExportLoopValues& l = loops[static_cast<size_t>(nLoop)];
        return FramesAtTempo(l.dEnd - l.dStart, rate, channels, l.nTempo);
    }
    long long total = 0;
    double loopSeconds = 0.0;
    for (const ExportLoopValues& l : loops) {
        total += FramesAtTempo(l.dEnd - l.dStart, rate, channels, l.nTempo);
        loopSeconds += l.dEnd - l.dStart;
    }
    // Example: a 10 s stereo song at 44100 Hz with one 2 s loop at tempo 5000 counts 352800 for
    // the loop plus 1411200 for the other 8 s at tempo 10000, 1764000 in all.
    if (nLoop == ExportEntireSong)
        total += FramesAtTempo(dSongSeconds - loopSeconds, rate, channels, nMasterTempo);
    return total;
}

QString ExportProgressText(long long done, long long total) {
    // 441000 done of 1764000 gives "Export... 25.0 %".
    const double percent = total > 0 ? static_cast<double>(done) / total * 100.0 : 0.0;
    return QString::asprintf("Export... %.1f %%", percent);
}

void ExportVocalReduCallbackFloat(HDSP, DWORD, void* buffer, DWORD length, void* user) {
    if (!buffer || !user)
        return;
    // The level is read through the pointer on every call, so it is the value stored in
    // m_nCapturedVocalLevel.
    const float k = static_cast<float>(*static_cast<const int*>(user));
    auto* s = static_cast<float*>(buffer);
    // Frames of two 4-byte floats; the mix writes the same value to both channels.
    const DWORD frames = length / (2 * sizeof(float));
    for (DWORD f = 0; f < frames; ++f) {
        const float v = VocalReductionMixFloat(s[0], s[1], k);
        s[0] = v;
        s[1] = v;
        s += 2;
    }
}

// --- renderer ------------------------------------------------------------------------------

struct CExportRenderer::Session {
    HSTREAM hSource = 0; // raw decoding stream (freed with hStream)
    HSTREAM hStream = 0; // the export stream: tempo stream with the effects
    BASS_CHANNELINFO info{};
    int nChannels = 0;
    int nRate = 0;
    // Frames of the tempo stream's length, 0 when it is unknown; it caps the stretcher's sections.
    long long llStreamFrames = 0;
    CExportWavFile file;
    // Sized to one second of interleaved samples, the largest block either section path writes.
    std::vector<int16_t> pcm; // one block of converted samples

    // The tempo stream was made with BASS_FX_FREESOURCE, so freeing it frees the source too; the
    // else keeps the source from being freed twice.
    ~Session() {
        if (hStream)
            BASS_StreamFree(hStream); // frees the source with it
        else if (hSource)
            BASS_StreamFree(hSource);
    }

    // Bytes over 4 per float sample and channel; 0 when the position cannot be read.
    long long PositionFrames() const {
        const QWORD pos = BASS_ChannelGetPosition(hStream, BASS_POS_BYTE);
        if (pos == static_cast<QWORD>(-1))
            return 0;
        return static_cast<long long>(pos / (4ULL * nChannels));
    }
};

CExportRenderer::CExportRenderer(ExportRenderSettings settings, ProgressFn progress)
    : m_settings(std::move(settings)), m_fnProgress(std::move(progress)) {}

CExportRenderer::~CExportRenderer() = default;

long long CExportRenderer::CalculateExportSampleCount(int nLoop, double dSongSeconds, int rate,
                                                      int channels) const {
    return ExportSampleTotal(nLoop, m_settings.loops, m_settings.nMasterTempo, dSongSeconds, rate,
                             channels);
}

// Returns false so that callers can end with return Fail(...).
bool CExportRenderer::Fail(const QString& text) {
    m_csError = text;
    return false;
}

int CExportRenderer::SaveAudioDataWAVAll(const char* pcSourcePath, const char* pcDestPath,
                                         int nLoop) {
    const QString source = QString::fromUtf8(pcSourcePath ? pcSourcePath : "");
    const QString dest = QString::fromUtf8(pcDestPath ? pcDestPath : "");
    qDebug() << "SaveAudioDataWAVAll" << source << dest << nLoop;
    qDebug() << "SaveAudioDataWAVAll - Destination:" << dest;
    m_csError.clear();

    Session s;
    const QByteArray sourceBytes = source.toUtf8();
    // Float decoding makes every sample 4 bytes, which each frame-to-byte conversion here (times 4
    // times channels) relies on.
    s.hSource = BASS_StreamCreateFile(FALSE, sourceBytes.constData(), 0, 0,
                                      BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    if (!s.hSource || source.isEmpty()) {
        Fail(QStringLiteral("Can't open file: \"%1\"").arg(source));
        return 0;
    }
    // From here on the tempo stream owns the source, and the Session destructor frees only
    // hStream.
    s.hStream =
        BASS_FX_TempoCreate(s.hSource, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_FX_FREESOURCE);
    if (!s.hStream) {
        Fail(QStringLiteral("Can't create FX for: \"%1\"").arg(source));
        return 0;
    }
    // Mono or stereo only, matching the fixed arrays and the header; a zero rate would divide the
    // song length by zero.
    if (!BASS_ChannelGetInfo(s.hStream, &s.info) || s.info.chans < 1 ||
        s.info.chans > kMaxChannels || s.info.freq == 0) {
        Fail(QStringLiteral("Can't open file: \"%1\"").arg(source));
        return 0;
    }
    s.nChannels = static_cast<int>(s.info.chans);
    s.nRate = static_cast<int>(s.info.freq);
    const QWORD length = BASS_ChannelGetLength(s.hStream, BASS_POS_BYTE);
    s.llStreamFrames = length == static_cast<QWORD>(-1)
                           ? 0
                           : static_cast<long long>(length / (4ULL * s.nChannels));
    const double songSeconds = static_cast<double>(s.llStreamFrames) / s.nRate;

    // Vocal reduction mixes two channels; the level is the one in force now.
    m_nCapturedVocalLevel = std::clamp(m_settings.nVocalLevel, 0, 255);
    if (m_nCapturedVocalLevel > 0 && s.nChannels == 2)
        BASS_ChannelSetDSP(s.hStream, ExportVocalReduCallbackFloat, &m_nCapturedVocalLevel, 2);
    if (m_settings.fnApplyEqualiser)
        m_settings.fnApplyEqualiser(s.hStream);

    // Refuse before writing anything what the header could not describe.
    const long long expected = CalculateExportSampleCount(nLoop, songSeconds, s.nRate, s.nChannels);
    if (ExportWavBytesForSamples(expected) > kMaxExportWavBytes) {
        Fail(ExportTooLargeErrorText(dest));
        return 0;
    }

    if (!s.file.Create(dest, s.nChannels, s.nRate)) {
        Fail(s.file.ErrorText());
        return 0;
    }
    s.pcm.resize(static_cast<size_t>(s.nRate) * s.nChannels);

    // Boundaries are computed at the stream's own rate, so they are in the frames that
    // PositionFrames reports.
    const std::vector<ExportSection> plan =
        PlanExportSections(nLoop, m_settings.loops, m_settings.nMasterPitch,
                           m_settings.nMasterTempo, s.nRate, songSeconds);
    for (const ExportSection& section : plan) {
        // A negative seek time means go on from where the previous section stopped; a failed seek
        // skips only this section.
        if (section.dSeekSeconds >= 0.0) {
            const QWORD to = BASS_ChannelSeconds2Bytes(s.hStream, section.dSeekSeconds);
            if (!BASS_ChannelSetPosition(s.hStream, to, BASS_POS_BYTE))
                continue; // beyond the end: nothing of this section exists
        }
        const bool ok = IsPlain(section.nPitch, section.nTempo)
                            ? SaveAudioDataWAVSectionNormal(s, section)
                            : SaveAudioDataWAVSectionDirac(s, section);
        // The section has already stored its message; Abandon removes the temporary file and
        // leaves the destination untouched.
        if (!ok) {
            s.file.Abandon();
            return 0;
        }
    }
    // Finish patches the sizes and moves the file over the destination.
    if (!s.file.Finish()) {
        Fail(s.file.ErrorText());
        return 0;
    }
    return 1;
}

bool CExportRenderer::WriteBlock(Session& s, const int16_t* samples, long long count) {
    // Progress is reported only after the append succeeded, in interleaved samples as
    // ExportSampleTotal counts them.
    if (!s.file.Append(samples, count))
        return Fail(s.file.ErrorText());
    if (m_fnProgress)
        m_fnProgress(count);
    return true;
}

bool CExportRenderer::SaveAudioDataWAVSectionNormal(Session& s, const ExportSection& section) {
    const int C = s.nChannels;
    const int F = s.nRate;
    // Read from the tempo stream, where the seek or the previous section left it.
    long long cur = s.PositionFrames();
    const long long end = section.llEndFrame;
    qDebug() << "SaveAudioDataWAVSectionNormal" << section.nNumber;
    qDebug() << "SaveAudioDataWAVSectionNormal - end" << end << "start" << cur << "bytes"
             << std::min<long long>(F, end - cur) * C * 4;
    if (cur >= end)
        return true;
    std::vector<float> block(static_cast<size_t>(F) * C);
    const float volume = m_settings.fVolume;
    // At most one second per read; with kToStreamEnd the loop ends only when the stream stops
    // giving data.
    while (cur < end) {
        const long long frames = std::min<long long>(F, end - cur);
        const DWORD got = BASS_ChannelGetData(s.hStream, block.data(),
                                              static_cast<DWORD>(frames * C * 4) | BASS_DATA_FLOAT);
        // End of stream or a read error ends the section without failing the export.
        if (got == static_cast<DWORD>(-1) || got == 0)
            break;
        // A trailing partial frame in got is dropped, and n never exceeds the frames asked for.
        const long long n = std::min<long long>(frames, got / (4LL * C));
        if (n <= 0)
            break;
        const long long samples = n * C;
        for (long long i = 0; i < samples; ++i)
            s.pcm[static_cast<size_t>(i)] =
                ExportSampleToShort(block[static_cast<size_t>(i)], volume);
        if (!WriteBlock(s, s.pcm.data(), samples))
            return false;
        cur += n;
    }
    return true;
}

bool CExportRenderer::SaveAudioDataWAVSectionDirac(Session& s, const ExportSection& section) {
    const int C = s.nChannels;
    const int F = s.nRate;
    const long long cur0 = s.PositionFrames();
    // The clamp turns kToStreamEnd into the stream's last frame, so the stretcher is given a
    // finite length.
    const long long end = std::min(section.llEndFrame, s.llStreamFrames);
    const long long inFrames = end - cur0;
    const double timeFactor = ConvertUserTempoToDirac(section.nTempo / 100.0);
    const double pitchFactor = ConvertUserPitchToDirac(section.nPitch / 100.0);
    // Example: 88200 input frames at tempo 8000 give a factor of 1.25 and 110250 output frames.
    const long long outFrames =
        inFrames > 0 ? static_cast<long long>(TimeFactorForTempo(section.nTempo) * inFrames) : 0;
    qDebug() << "SaveAudioDataWAVSectionDirac" << section.nNumber;
    qDebug() << "SaveAudioDataWAVSectionDirac - output end" << cur0 + outFrames << "start" << cur0
             << "input" << inFrames << "P:" << section.nPitch << "T:" << section.nTempo;
    if (inFrames <= 0 || outFrames <= 0)
        return true;

    // The stretcher is told the exact input length, which both passes then feed in full.
    DiracOffline stretcher(m_settings.nLambda, C, F, pitchFactor, timeFactor, inFrames);
    if (!stretcher.IsValid())
        return Fail(QStringLiteral("Can't create the time-stretcher for the export (pitch %1, "
                                   "tempo %2 %%).\n\nNothing was exported.")
                        .arg(section.nPitch / 100.0)
                        .arg(section.nTempo / 100.0));

    // Per-channel input and output blocks of one second, and the interleaved read buffer.
    std::vector<std::vector<float>> in(C, std::vector<float>(static_cast<size_t>(F)));
    std::vector<std::vector<float>> out(C, std::vector<float>(static_cast<size_t>(F)));
    std::vector<float> readBuf(static_cast<size_t>(F) * C, 0.0f);
    float* inPtr[kMaxChannels];
    float* outPtr[kMaxChannels];

    // Pass 1: the stretcher studies the raw section (the effects are not run twice, so
    // their state carries on from the previous section unbroken).
    long long studied = 0;
    bool studyFinal = false;
    while (!studyFinal) {
        const long long frames = std::min<long long>(F, inFrames - studied);
        DWORD got = BASS_ChannelGetData(s.hSource, readBuf.data(),
                                        static_cast<DWORD>(frames * C * 4) | BASS_DATA_FLOAT);
        long long n =
            got == static_cast<DWORD>(-1) ? 0 : std::min<long long>(frames, got / (4LL * C));
        for (int c = 0; c < C; ++c)
            for (long long i = 0; i < n; ++i)
                in[c][static_cast<size_t>(i)] = readBuf[static_cast<size_t>(i * C + c)];
        studied += n;
        // A short read ends the study early with the frames that came, and the last call is marked
        // final.
        studyFinal = n < frames || studied >= inFrames;
        for (int c = 0; c < C; ++c)
            inPtr[c] = in[c].data();
        stretcher.Study(inPtr, static_cast<long>(n), studyFinal);
    }
    // Seeking back to cur0 (frames times 4 times channels bytes) makes pass 2 read the same frames
    // that were studied.
    if (!BASS_ChannelSetPosition(s.hStream, static_cast<QWORD>(cur0) * 4 * C, BASS_POS_BYTE))
        return Fail(QStringLiteral("Can't read the song for the export.\n\nNothing was exported."));

    // Pass 2: the same frames through the effects into the stretcher; its output is
    // drained after every call and written a second at a time.
    DiracExportInfo context{s.hStream, readBuf.data(), &s.info};
    long long produced = 0; // output frames taken from the stretcher
    long fill = 0;          // of the current output block
    const float volume = m_settings.fVolume;
    // Interleaves the fill frames of out into pcm, resets fill, then writes them.
    const auto flush = [&]() -> bool {
        if (fill <= 0)
            return true;
        for (long i = 0; i < fill; ++i)
            for (int c = 0; c < C; ++c)
                s.pcm[static_cast<size_t>(i) * C + c] = ExportSampleToShort(out[c][i], volume);
        const long long samples = static_cast<long long>(fill) * C;
        fill = 0;
        return WriteBlock(s, s.pcm.data(), samples);
    };
    // With all false it takes only what the stretcher has ready; with all true it insists, padding
    // with silence, so exactly outFrames are produced in all.
    const auto drain = [&](bool all) -> bool {
        while (produced < outFrames) {
            const long long room = std::min<long long>(F - fill, outFrames - produced);
            long want = static_cast<long>(room);
            if (!all)
                want = std::min(want, stretcher.Available());
            if (want <= 0)
                break;
            for (int c = 0; c < C; ++c)
                outPtr[c] = out[c].data() + fill;
            long got = stretcher.Retrieve(outPtr, want);
            if (got <= 0) {
                if (!all)
                    break;
                // Nothing more will come: the rest of the section is silence.
                for (int c = 0; c < C; ++c)
                    std::fill(outPtr[c], outPtr[c] + want, 0.0f);
                got = want;
            }
            fill += got;
            produced += got;
            // A full block is written at once, so fill never passes F and out never overflows.
            if (fill == F && !flush())
                return false;
        }
        return true;
    };

    for (int c = 0; c < C; ++c)
        inPtr[c] = in[c].data();
    long long fed = 0;
    bool final = false;
    while (!final) {
        const long long frames = std::min<long long>(F, inFrames - fed);
        const long r = BASSReadDataForExport(inPtr, static_cast<long>(frames), &context);
        // The reader's result is taken as bytes and turned into frames, never more than were asked
        // for.
        const long long n = r > 0 ? std::min<long long>(frames, r / (4LL * C)) : 0;
        const bool last = n < frames || fed + n >= inFrames;
        long long at = 0;
        // The do-while makes even an empty read send one zero-length final Process call, so the
        // stretcher is always flushed.
        do {
            // One second at 44100 Hz goes in as five chunks of 8192 frames and one of 3140.
            const long chunk = static_cast<long>(std::min<long long>(kStretchFeedFrames, n - at));
            // Only the very last chunk of the last read is marked final.
            const bool chunkFinal = last && at + chunk >= n;
            const float* feed[kMaxChannels];
            for (int c = 0; c < C; ++c)
                feed[c] = in[c].data() + at;
            stretcher.Process(feed, chunk, chunkFinal);
            at += chunk;
            if (!drain(false))
                return false;
        } while (at < n);
        fed += n;
        final = last;
    }
    // After the final input the tail is taken in full, then any partial block is written.
    if (!drain(true))
        return false;
    return flush();
}
