// Output through the "no sound" device and its capture: push streams, states,
// positions, volume and pan, DSP order, the equaliser effect and rate conversion.
#include "audiotestutil.h"
#include "common/spinuntil.h"
#include "platform/audiolib.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace testaudio;

namespace {

// Scales by 32767 and rounds to nearest, so 1.0 becomes 32767 and 0.5 becomes 16384.
std::vector<int16_t> ToShorts(const std::vector<float>& v) {
    std::vector<int16_t> s(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        s[i] = static_cast<int16_t>(std::lrint(v[i] * 32767.0));
    return s;
}

// DSPs for the order test: the first sets every sample, the second adds to it.
void SetThousand(HDSP, DWORD, void* buffer, DWORD length, void*) {
    // length is in bytes, so a 16-bit buffer holds length / 2 samples; the float versions below
    // divide by 4.
    auto* s = static_cast<int16_t*>(buffer);
    for (DWORD i = 0; i < length / 2; ++i)
        s[i] = 1000;
}
void AddFive(HDSP, DWORD, void* buffer, DWORD length, void*) {
    auto* s = static_cast<int16_t*>(buffer);
    // The sum is cast back to int16_t; with the values used here, 1000 plus 5, it stays in range.
    for (DWORD i = 0; i < length / 2; ++i)
        s[i] = static_cast<int16_t>(s[i] + 5);
}
void SetThousandFloat(HDSP, DWORD, void* buffer, DWORD length, void*) {
    auto* s = static_cast<float*>(buffer);
    // Writes 0.25 to every float sample, replacing the input.
    for (DWORD i = 0; i < length / 4; ++i)
        s[i] = 0.25f;
}
void AddFiveFloat(HDSP, DWORD, void* buffer, DWORD length, void*) {
    auto* s = static_cast<float*>(buffer);
    // Adds 0.125 to each float sample, so after SetThousandFloat the result is 0.375.
    for (DWORD i = 0; i < length / 4; ++i)
        s[i] += 0.125f;
}

} // namespace

// Each slot that plays sound calls init to start the no-sound device with its own capture file,
// and finish to free it and read back what the device wrote; the slots that only decode skip both.
class TestAudiolibOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Holds the current capture path from init until finish reads it.
    QString m_capture;

    // Starts the no-sound device writing to a new capture file.
    void init(const char* name, DWORD rate = 44100) {
        // The file is named after the slot, so a slot that loops, such as volumeAndPan, rewrites
        // the same file each round.
        m_capture = m_dir.filePath(QString::fromUtf8(name) + ".wav");
        qputenv("QUAVORO_AUDIO_CAPTURE", m_capture.toUtf8());
        QVERIFY(BASS_Init(-1, rate, 0, nullptr, nullptr));
    }
    Audio finish() {
        // BASS_Free comes first; the capture is read only after the device is freed, as in
        // initAndFree.
        BASS_Free();
        return ReadWav(m_capture.toStdString());
    }

private slots:
    void initAndFree();
    void pushStreamPlaysExactly();
    void statesAndStop();
    void queueIsBounded();
    void volumeAndPan();
    void fadedPause();
    void dspOrder();
    void dspOrderOnDecodingStream();
    void equaliserGain_data();
    void equaliserGain();
    void equaliserOnPlayedStream();
    void equaliserLimitsAndBypass();
    void equaliserChangesWithoutClicks();
    void rateConversion();
    void filePlayback();
};

void TestAudiolibOutput::initAndFree() {
    // The top 16 bits of BASS_GetVersion must be 0x0204.
    QCOMPARE(BASS_GetVersion() >> 16, DWORD(0x0204));
    // Push streams need the output.
    QCOMPARE(BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr), HSTREAM(0));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_INIT));
    init("init");
    // A second BASS_Init on a running device is refused with BASS_ERROR_ALREADY.
    QVERIFY(!BASS_Init(-1, 44100, 0, nullptr, nullptr));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_ALREADY));
    HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    QVERIFY(h);
    // A null stream procedure is refused even with the device up; only STREAMPROC_PUSH is used in
    // these tests.
    QCOMPARE(BASS_StreamCreate(44100, 2, 0, nullptr, nullptr), HSTREAM(0));
    QVERIFY(BASS_Free());
    // Free took every stream with it.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    // The old handle reports stopped and sets BASS_ERROR_HANDLE.
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
    // The device ran at real-time pace and wrote silence meanwhile.
    Audio a = ReadWav(m_capture.toStdString());
    // Only the format of the capture is checked, not its length.
    QCOMPARE(a.rate, 44100);
    QCOMPARE(a.channels, 2);
}

void TestAudiolibOutput::pushStreamPlaysExactly() {
    init("exact");
    // The left channel plays 441 Hz and the right 882 Hz at half the level, so mixed-up channels
    // cannot go unnoticed.
    const int rate = 44100;
    std::vector<float> left = Tone(441, 0.5, rate, 0.5, 0.5),
                       right = Tone(882, 0.5, rate, 0.25, 0.5);
    std::vector<int16_t> pcm = ToShorts(Interleave({left, right}));
    HSTREAM h = BASS_StreamCreate(rate, 2, 0, STREAMPROC_PUSH, nullptr);
    QVERIFY(h);
    // PutData returns the bytes queued. Marking the end with a null buffer returns the same total,
    // since nothing has played yet.
    QCOMPARE(BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2)), DWORD(pcm.size() * 2));
    QCOMPARE(BASS_StreamPutData(h, nullptr, BASS_STREAMPROC_END), DWORD(pcm.size() * 2));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // The stream stops by itself once the end mark is played, well within 3 s for 0.5 s of sound.
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
    // All played, and the position counts it.
    QCOMPARE(BASS_ChannelGetPosition(h, BASS_POS_BYTE), QWORD(pcm.size() * 2));
    // After the end mark no more data is accepted until a stop.
    int16_t more[2] = {1, 1};
    QCOMPARE(BASS_StreamPutData(h, more, 4), DWORD(-1));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_ENDED));
    Audio a = finish();
    // start is the first frame where the right channel sounds; everything before it is leading
    // silence from the device.
    const long start = FirstAbove(a.channel(1), 1e-6f);
    QVERIFY(start >= 0);
    QVERIFY(a.frames() - start >= long(pcm.size() / 2));
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        // The capture must hold the pushed samples bit for bit: both sides read as the 16-bit
        // values divided by 32768.
        QCOMPARE(a.at(start + long(i), 0), pcm[2 * i] / 32768.0f);
        QCOMPARE(a.at(start + long(i), 1), pcm[2 * i + 1] / 32768.0f);
    }
    // Nothing after the end.
    QCOMPARE(Peak(a.channel(0), start + long(pcm.size() / 2), a.frames()), 0.0);
}

void TestAudiolibOutput::statesAndStop() {
    init("states");
    // 16-bit mono, so a frame is 2 bytes and 4410 bytes are 0.1 s.
    HSTREAM h = BASS_StreamCreate(22050, 1, 0, STREAMPROC_PUSH, nullptr);
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    // Pause on a stream that has never played fails with BASS_ERROR_NOPLAY.
    QVERIFY(!BASS_ChannelPause(h));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_NOPLAY));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    // Playing without data: stalled.
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STALLED));
    std::vector<int16_t> pcm = ToShorts(Tone(300, 2.0, 22050));
    // Two seconds at 22050 Hz mono are 88200 bytes, far more than the test plays.
    BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PLAYING));
    QVERIFY(SpinUntil([&] { return BASS_ChannelGetPosition(h, 0) > 4410; }, 2000));
    QVERIFY(BASS_ChannelPause(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_PAUSED));
    // While paused, the position must not move over 100 ms.
    const QWORD paused = BASS_ChannelGetPosition(h, 0);
    QThread::msleep(100);
    QCOMPARE(BASS_ChannelGetPosition(h, 0), paused);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(SpinUntil([&] { return BASS_ChannelGetPosition(h, 0) > paused; }, 2000));

    // Stop discards everything, end mark included, and the position starts from 0.
    BASS_StreamPutData(h, nullptr, BASS_STREAMPROC_END);
    QVERIFY(BASS_ChannelStop(h));
    QCOMPARE(BASS_ChannelIsActive(h), DWORD(BASS_ACTIVE_STOPPED));
    QCOMPARE(BASS_ChannelGetPosition(h, 0), QWORD(0));
    // After the stop nothing is queued, so a zero-length put returns 0.
    QCOMPARE(BASS_StreamPutData(h, nullptr, 0), DWORD(0));
    // 2000 bytes are 1000 frames. Once they have played, the stream stalls waiting for data with
    // the position at exactly 2000.
    QCOMPARE(BASS_StreamPutData(h, pcm.data(), 2000), DWORD(2000));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STALLED; }, 2000));
    QCOMPARE(BASS_ChannelGetPosition(h, 0), QWORD(2000));
    // Not whole frames: refused.
    QCOMPARE(BASS_StreamPutData(h, pcm.data(), 3), DWORD(-1));
    QVERIFY(BASS_StreamFree(h));
    // After StreamFree the handle is gone, so play fails with BASS_ERROR_HANDLE.
    QVERIFY(!BASS_ChannelPlay(h, FALSE));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
    finish();
}

void TestAudiolibOutput::queueIsBounded() {
    init("bounded");
    HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    // The stream never plays, so nothing drains. Each put of one second, 44100 stereo frames or
    // 176400 bytes, grows the queue until it refuses with BASS_ERROR_MEM; accepted counts those
    // seconds.
    std::vector<int16_t> second(44100 * 2);
    int accepted = 0;
    while (BASS_StreamPutData(h, second.data(), DWORD(second.size() * 2)) != DWORD(-1))
        ++accepted;
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_MEM));
    // At least ten seconds fit; a full queue refuses without blocking.
    QVERIFY(accepted >= 10 && accepted < 20);
    finish();
}

// A faded pause: the sound glides to silence over one output block (no step), the
// stream pauses after it without playing more, and a Play resumes at once.
void TestAudiolibOutput::fadedPause() {
    init("fadedpause");
    HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    std::vector<int16_t> pcm(44100 * 2 * 2, 16384); // 2 s at 0.5
    BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2));
    QVERIFY(BASS_ChannelPauseFaded(h) == FALSE); // not playing yet
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_NOPLAY));
    BASS_ChannelPlay(h, FALSE);
    // 16384 in a 16-bit stream is 0.5. 44100 bytes at 4 bytes per stereo frame are 11025 frames, a
    // quarter second played before the pause.
    QVERIFY(SpinUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) > 44100; }, 3000));
    QVERIFY(BASS_ChannelPauseFaded(h));
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_PAUSED; }, 3000));
    // paused is in bytes; divided by 4 it is the number of frames played, which must match the
    // length of the sounding stretch in the capture to within one frame.
    const QWORD paused = BASS_ChannelGetPosition(h, BASS_POS_BYTE);
    // Nothing more is played while paused.
    QVERIFY(!SpinUntil([&] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE) != paused; }, 100));
    QVERIFY(BASS_ChannelStop(h));
    Audio a = finish();
    const auto left = a.channel(0);
    // The sound before the pause: 0.5 steady, then one glide to 0 in steps of at most
    // 0.5 / 256 (a block holds 256 frames or more), then silence.
    const long first = FirstAbove(left, 0.0f);
    const long last = LastAbove(left, 0.0f);
    QVERIFY(first >= 0 && last > first);
    // (The glide's last sample is 0 itself.)
    QVERIFY(std::labs(long(paused / 4) - (last - first + 1)) <= 1);
    float worst = 0;
    // Runs to last + 1 so that the final step is measured too, from the last non-zero sample down
    // to the silence after it.
    for (long i = first + 1; i <= last + 1 && i < long(left.size()); ++i)
        worst = std::max(worst, std::fabs(left[size_t(i)] - left[size_t(i - 1)]));
    // 0.5 / 256 is about 0.00195: the full 0.5 glide spread over 256 frames or more.
    QVERIFY2(worst <= 0.5f / 256 + 1e-6f, qPrintable(QString::number(worst)));
    QVERIFY(left[size_t(last)] < 0.01f);
}

void TestAudiolibOutput::volumeAndPan() {
    struct Case {
        float vol, pan, left, right;
    };
    // Each case gives volume, pan and the expected gain on left and right. Pan cuts the far side
    // linearly and leaves the near side at full volume: volume 0.5 with pan 0.5 gives 0.5 × (1 −
    // 0.5) = 0.25 on the left and 0.5 on the right.
    const Case cases[] = {{1.0f, 0.0f, 1.0f, 1.0f},
                          {0.5f, 0.0f, 0.5f, 0.5f},
                          {1.0f, 1.0f, 0.0f, 1.0f},
                          {1.0f, -1.0f, 1.0f, 0.0f},
                          {0.5f, 0.5f, 0.25f, 0.5f}};
    for (const Case& c : cases) {
        // The device is started and freed once per case, rewriting the same capture file.
        init("volpan");
        HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
        QVERIFY(BASS_ChannelSetAttribute(h, BASS_ATTRIB_VOL, c.vol));
        QVERIFY(BASS_ChannelSetAttribute(h, BASS_ATTRIB_PAN, c.pan));
        // -2 lies outside the pan range, so the check fails if GetAttribute does not write v.
        float v = -2;
        QVERIFY(BASS_ChannelGetAttribute(h, BASS_ATTRIB_PAN, &v));
        QCOMPARE(v, c.pan);
        // 11025 stereo frames at 0.5, a quarter second; the end flag is ORed into the length, so
        // one call both pushes and ends.
        std::vector<int16_t> pcm(44100 / 2 * 2, 16384);
        BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2) | BASS_STREAMPROC_END);
        BASS_ChannelPlay(h, FALSE);
        QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
        Audio a = finish();
        // From the first sample on: a stream starts at its volume and pan (a side panned
        // away never sounds), and stays there.
        const long start =
            std::max(FirstAbove(a.channel(0), 1e-6f), FirstAbove(a.channel(1), 1e-6f));
        QVERIFY(start >= 0);
        for (long at : {start, start + 2000}) {
            // The input 0.5 times the case's gain is expected exactly, at the start and 2000
            // frames later.
            QCOMPARE(a.at(at, 0), 0.5f * c.left);
            QCOMPARE(a.at(at, 1), 0.5f * c.right);
        }
        for (int side = 0; side < 2; ++side)
            if ((side == 0 ? c.left : c.right) == 0.0f)
                QCOMPARE(FirstAbove(a.channel(side), 1e-6f), -1L);
    }
}

void TestAudiolibOutput::dspOrder() {
    init("dsp");
    HSTREAM h = BASS_StreamCreate(44100, 1, 0, STREAMPROC_PUSH, nullptr);
    // Attached in the wrong order on purpose: priority decides, not age.
    QVERIFY(BASS_ChannelSetDSP(h, AddFive, nullptr, 1));
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    QVERIFY(fx);
    // Priority 2 runs before priority 1: SetThousand replaces every -7 with 1000, then AddFive
    // makes it 1005.
    QVERIFY(BASS_ChannelSetDSP(h, SetThousand, nullptr, 2));
    // 4410 mono samples, 0.1 s, all -7, a value that the DSPs' result cannot equal.
    std::vector<int16_t> pcm(4410, -7);
    BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2) | BASS_STREAMPROC_END);
    BASS_ChannelPlay(h, FALSE);
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
    Audio a = finish();
    const long start = FirstAbove(a.channel(0), 1e-6f);
    QVERIFY(start >= 0);
    // The 0 dB band passes the DSPs' result bit for bit.
    for (long i = 0; i < 4410; ++i)
        QCOMPARE(a.at(start + i, 0), 1005 / 32768.0f);
}

// No init here: the file stream and the tempo stream decode without the output device.
void TestAudiolibOutput::dspOrderOnDecodingStream() {
    const QString file = m_dir.filePath("dec.wav");
    QVERIFY(
        WriteWav(file.toStdString(), 44100, 2, std::vector<float>(2000, 0.1f), SF_FORMAT_FLOAT));
    HSTREAM src = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    HSTREAM t = BASS_FX_TempoCreate(src, 0x210100);
    QVERIFY(t);
    BASS_CHANNELINFO info;
    QVERIFY(BASS_ChannelGetInfo(t, &info));
    QCOMPARE(info.freq, DWORD(44100));
    QCOMPARE(info.chans, DWORD(2));
    // 2000 float samples are 1000 stereo frames at 4 bytes per sample, 8000 bytes in all.
    QCOMPARE(BASS_ChannelGetLength(t, 0), QWORD(2000 * 4));
    // AddFiveFloat has priority 0 and SetThousandFloat priority 2, so the set runs first and the
    // add second: 0.25 plus 0.125 is 0.375.
    HDSP add = BASS_ChannelSetDSP(t, AddFiveFloat, nullptr, 0);
    QVERIFY(BASS_ChannelSetDSP(t, SetThousandFloat, nullptr, 2));
    std::vector<float> buf(2000);
    // 4000 bytes are 1000 floats, or 500 frames, which is why only the first 1000 values are
    // checked and the position ends at 4000.
    QCOMPARE(BASS_ChannelGetData(t, buf.data(), 4000 | BASS_DATA_FLOAT), DWORD(4000));
    for (float v : std::vector<float>(buf.begin(), buf.begin() + 1000))
        QCOMPARE(v, 0.375f);
    QCOMPARE(BASS_ChannelGetPosition(t, 0), QWORD(4000));
    QVERIFY(BASS_ChannelRemoveDSP(t, add));
    // A second remove of the same DSP handle fails.
    QVERIFY(!BASS_ChannelRemoveDSP(t, add));
    // Rewinding lets the next read show the output without the add: 0.25 alone.
    QVERIFY(BASS_ChannelSetPosition(t, 0, 0));
    QCOMPARE(BASS_ChannelGetData(t, buf.data(), 4000 | BASS_DATA_FLOAT), DWORD(4000));
    QCOMPARE(buf[0], 0.25f);
    // The source goes with the tempo stream.
    QVERIFY(BASS_StreamFree(t));
    QVERIFY(!BASS_StreamFree(src));
}

namespace {
// Level of a tone through one band of the equaliser on a tempo stream, in dB.
double BandGainDb(const QString& dir, double toneHz, const BASS_DX8_PARAMEQ& p, bool* accepted) {
    // Writes a one-second mono tone of amplitude 0.1 and decodes it through a tempo stream with
    // one equaliser band. accepted reports whether the band took the parameters.
    const int rate = 44100;
    const QString file = dir + "/eqtone.wav";
    WriteWav(file.toStdString(), rate, 1, Tone(toneHz, 1.0, rate, 0.1), SF_FORMAT_FLOAT);
    HSTREAM src = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    HSTREAM t = BASS_FX_TempoCreate(src, 0x210100);
    HFX fx = BASS_ChannelSetFX(t, BASS_FX_DX8_PARAMEQ, 0);
    *accepted = BASS_FXSetParameters(fx, &p);
    // One second is read. 0.1 / √2 is the RMS of the input sine, so a 6 dB boost shows as an RMS
    // of about 0.141.
    std::vector<float> out(rate);
    BASS_ChannelGetData(t, out.data(), DWORD(out.size() * 4) | BASS_DATA_FLOAT);
    BASS_StreamFree(t);
    // Skip the glide into the new setting.
    return 20.0 * std::log10(Rms(out, rate / 2, rate) / (0.1 / std::sqrt(2.0)));
}
} // namespace

void TestAudiolibOutput::equaliserGain_data() {
    // Each row gives the tone frequency, the band centre, the band gain and the level expected at
    // the tone; the test allows 0.6 dB either way.
    QTest::addColumn<double>("tone");
    QTest::addColumn<double>("centre");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("expected");
    // 1414.2 Hz in the last row is 1000 × √2, half an octave above the centre.
    QTest::newRow("boost at centre") << 1000.0 << 1000.0 << 6.0 << 6.0;
    QTest::newRow("cut at centre") << 1000.0 << 1000.0 << -12.0 << -12.0;
    QTest::newRow("full boost") << 250.0 << 250.0 << 15.0 << 15.0;
    // 8000 Hz is six octaves above a 125 Hz band, so even a full boost must leave it near 0 dB.
    QTest::newRow("far from the band") << 8000.0 << 125.0 << 15.0 << 0.0;
    // One octave wide: half the dB gain about half an octave away.
    QTest::newRow("band edge") << 1414.2 << 1000.0 << 12.0 << 6.0;
}

void TestAudiolibOutput::equaliserGain() {
    QFETCH(double, tone);
    QFETCH(double, centre);
    QFETCH(double, gain);
    QFETCH(double, expected);
    bool accepted = false;
    // The middle field is the bandwidth, 12 in every row, which is the one-octave width the rows
    // rely on.
    BASS_DX8_PARAMEQ p{float(centre), 12.0f, float(gain)};
    const double db = BandGainDb(m_dir.path(), tone, p, &accepted);
    QVERIFY(accepted);
    QVERIFY2(std::fabs(db - expected) < 0.6, qPrintable(QString::number(db)));
}

void TestAudiolibOutput::equaliserOnPlayedStream() {
    init("eqplay");
    // A 16-bit stream as the engine makes it, the band set before and while it plays.
    HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    // The band is attached and set to +6 dB before any data is pushed.
    HFX fx = BASS_ChannelSetFX(h, BASS_FX_DX8_PARAMEQ, 0);
    BASS_DX8_PARAMEQ p{1000.0f, 12.0f, 6.0f};
    QVERIFY(BASS_FXSetParameters(fx, &p));
    const std::vector<float> tone = Tone(1000, 2.0, 44100, 0.1);
    std::vector<int16_t> pcm = ToShorts(Interleave({tone, tone}));
    BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2) | BASS_STREAMPROC_END);
    BASS_ChannelPlay(h, FALSE);
    // 44100 × 4 bytes is one second of 16-bit stereo; past that point the gain is flipped to -6 dB
    // while the stream still plays.
    QVERIFY(SpinUntil([&] { return BASS_ChannelGetPosition(h, 0) > 44100 * 4; }, 3000));
    p.fGain = -6.0f;
    QVERIFY(BASS_FXSetParameters(fx, &p));
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 4000));
    Audio a = finish();
    const auto r = a.channel(1);
    // Edges are found at 1e-4 on the right channel. Frames first+4410 to first+30000 lie in the
    // boosted first part, and last-30000 to last-1000 lie in the cut part.
    const long first = FirstAbove(r, 1e-4f), last = LastAbove(r, 1e-4f);
    const double in = 0.1 / std::sqrt(2.0);
    const double boosted = 20 * std::log10(Rms(r, first + 4410, first + 30000) / in);
    const double cut = 20 * std::log10(Rms(r, last - 30000, last - 1000) / in);
    QVERIFY2(std::fabs(boosted - 6.0) < 0.3, qPrintable(QString::number(boosted)));
    QVERIFY2(std::fabs(cut + 6.0) < 0.3, qPrintable(QString::number(cut)));
}

void TestAudiolibOutput::equaliserLimitsAndBypass() {
    init("eqlimits");
    // Two streams, at 44.1 and 48 kHz, show that the centre limit depends on the stream's rate.
    HSTREAM h44 = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
    HSTREAM h48 = BASS_StreamCreate(48000, 2, 0, STREAMPROC_PUSH, nullptr);
    HFX a = BASS_ChannelSetFX(h44, BASS_FX_DX8_PARAMEQ, 0);
    HFX b = BASS_ChannelSetFX(h48, BASS_FX_DX8_PARAMEQ, 0);
    QVERIFY(a && b && a != b);
    QCOMPARE(BASS_ChannelSetFX(h44, 99, 0), HFX(0));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_ILLTYPE));
    BASS_DX8_PARAMEQ good{8000.0f, 12.0f, 3.0f};
    QVERIFY(BASS_FXSetParameters(a, &good));
    // A band at or above a third of the rate is refused and the band keeps its setting.
    BASS_DX8_PARAMEQ high{16000.0f, 12.0f, 5.0f};
    // 16000 is above 44100 / 3 = 14700, so the 44.1 kHz band refuses it.
    QVERIFY(!BASS_FXSetParameters(a, &high));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_ILLPARAM));
    QVERIFY(!BASS_FXSetParameters(b, &high)); // 16000 is exactly a third of 48000
    BASS_DX8_PARAMEQ got{};
    QVERIFY(BASS_FXGetParameters(a, &got));
    QCOMPARE(got.fCenter, 8000.0f);
    QCOMPARE(got.fGain, 3.0f);
    // Each bad set breaks one limit: a centre of 79 Hz, a bandwidth of 0.5, or a gain of 15.5 dB,
    // just past the 15 dB that the full boost row uses.
    for (BASS_DX8_PARAMEQ bad : {BASS_DX8_PARAMEQ{79.0f, 12, 0}, BASS_DX8_PARAMEQ{1000, 0.5f, 0},
                                 BASS_DX8_PARAMEQ{1000, 12, 15.5f}})
        QVERIFY(!BASS_FXSetParameters(a, &bad));
    QVERIFY(BASS_ChannelRemoveFX(h44, a));
    // After RemoveFX the effect handle is stale, so setting it fails with BASS_ERROR_HANDLE.
    QVERIFY(!BASS_FXSetParameters(a, &good));
    QCOMPARE(BASS_ErrorGetCode(), int(BASS_ERROR_HANDLE));
    // Freeing the stream takes its effects.
    QVERIFY(BASS_StreamFree(h48));
    // b fails after its stream is freed, although it was never removed.
    QVERIFY(!BASS_FXGetParameters(b, &got));
    finish();
}

void TestAudiolibOutput::equaliserChangesWithoutClicks() {
    const int rate = 44100;
    const QString file = m_dir.filePath("glide.wav");
    QVERIFY(WriteWav(file.toStdString(), rate, 1, Tone(1000, 1.0, rate, 0.1), SF_FORMAT_FLOAT));
    HSTREAM src = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
    // BASS_FX_FREESOURCE ties src to t, so the single StreamFree at the end releases both.
    HSTREAM t = BASS_FX_TempoCreate(src, 0x210100 | BASS_FX_FREESOURCE);
    HFX fx = BASS_ChannelSetFX(t, BASS_FX_DX8_PARAMEQ, 0);
    // Ten reads of 4410 frames, 0.1 s each, fill the one-second buffer exactly; at tracks where
    // the next read goes.
    std::vector<float> out(rate);
    size_t at = 0;
    // Jump the gain between extremes every 100 ms while reading.
    for (int step = 0; step < 10; ++step) {
        // Even steps boost by 15 dB and odd steps cut by 15 dB, the largest swing the band
        // accepts.
        BASS_DX8_PARAMEQ p{1000.0f, 12.0f, step % 2 ? -15.0f : 15.0f};
        QVERIFY(BASS_FXSetParameters(fx, &p));
        DWORD n = BASS_ChannelGetData(t, out.data() + at, 4410 * 4 | BASS_DATA_FLOAT);
        QCOMPARE(n, DWORD(4410 * 4));
        at += 4410;
    }
    // A click shows as a sample step far beyond what the loudest tone (0.1 * 5.62) can
    // make in one sample: 2 pi f / rate * amplitude.
    const double limit = 2 * M_PI * 1000 / rate * 0.1 * 5.63 * 1.05;
    double worst = 0;
    for (size_t i = 1; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(double(out[i]) - out[i - 1]));
    QVERIFY2(worst < limit, qPrintable(QString("%1 >= %2").arg(worst).arg(limit)));
    BASS_StreamFree(t);
}

void TestAudiolibOutput::rateConversion() {
    // The output runs at 44100 Hz, the default rate of init.
    init("rates");
    // An 8 kHz stream through the 44.1 kHz output keeps its pitch and duration.
    HSTREAM h = BASS_StreamCreate(8000, 1, 0, STREAMPROC_PUSH, nullptr);
    // One second of 440 Hz at 8 kHz is 8000 samples; played through the 44.1 kHz output it must
    // span about 44100 frames.
    std::vector<int16_t> pcm = ToShorts(Tone(440, 1.0, 8000, 0.5));
    BASS_StreamPutData(h, pcm.data(), DWORD(pcm.size() * 2) | BASS_STREAMPROC_END);
    BASS_ChannelPlay(h, FALSE);
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
    Audio a = finish();
    const auto l = a.channel(0);
    // The 0.05 threshold finds the first and last frames of clear tone; the 0.5% tolerance allows
    // about 220 frames of difference.
    const long first = FirstAbove(l, 0.05f), last = LastAbove(l, 0.05f);
    QVERIFY(first >= 0);
    QVERIFY2(std::fabs((last - first) / 44100.0 - 1.0) < 0.005,
             qPrintable(QString::number(last - first)));
    // Pitch and RMS are measured 1000 frames in from each end; a sine of amplitude 0.5 has an RMS
    // of about 0.354.
    QVERIFY(std::fabs(ZeroCrossFrequency(l, first + 1000, last - 1000, 44100) - 440) < 0.5);
    QVERIFY(std::fabs(Rms(l, first + 1000, last - 1000) - 0.5 / std::sqrt(2.0)) < 0.01);
}

void TestAudiolibOutput::filePlayback() {
    init("file");
    const QString file = m_dir.filePath("play.wav");
    QVERIFY(WriteWav(file.toStdString(), 44100, 2,
                     Interleave({Tone(500, 0.5, 44100, 0.3), Tone(500, 0.5, 44100, 0.3)})));
    // Flags 0 make an ordinary 16-bit stream, so 0.5 s of stereo ends at 22050 frames × 4 bytes.
    HSTREAM h = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0);
    QVERIFY(h);
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QVERIFY(SpinUntil([&] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 3000));
    QCOMPARE(BASS_ChannelGetPosition(h, 0), QWORD(22050 * 4));
    // Rewinds to 0, plays again for 200 ms and stops, which must leave the position between the
    // start and the end.
    QVERIFY(BASS_ChannelSetPosition(h, 0, 0));
    QVERIFY(BASS_ChannelPlay(h, FALSE));
    QThread::msleep(200);
    QVERIFY(BASS_ChannelStop(h));
    const QWORD stopped = BASS_ChannelGetPosition(h, 0);
    QVERIFY(stopped > 0 && stopped < QWORD(22050 * 4));
    Audio a = finish();
    const auto l = a.channel(0);
    // Only the first play is analysed: 20000 frames from its start lie inside its 22050 frames,
    // and the expected RMS is 0.3 / √2, about 0.212.
    const long first = FirstAbove(l, 0.01f);
    QVERIFY(first >= 0);
    QVERIFY(std::fabs(ZeroCrossFrequency(l, first, first + 20000, 44100) - 500) < 0.5);
    QVERIFY(std::fabs(Rms(l, first + 100, first + 20000) - 0.3 / std::sqrt(2.0)) < 0.005);
}

QTEST_GUILESS_MAIN(TestAudiolibOutput)
#include "tst_audiooutput.moc"
