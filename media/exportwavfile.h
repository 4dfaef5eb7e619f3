#pragma once
// The export's output file: a 16-bit PCM RIFF WAVE with a 44-byte header whose two
// size fields are patched when the file is finished. It is written as a hidden temporary
// file beside the destination (as a conversion's is) that replaces the destination, in one
// rename, only once it is complete: a failed, cancelled or killed export never leaves a
// file that looks whole, nor costs a file that was there. Every write, seek and close is
// checked. One thread uses an instance.

#include <QString>

#include <cstdint>
#include <cstdio>

// The largest file the header's unsigned 32-bit size fields can describe.
constexpr long long kMaxExportWavBytes = 0xFFFFFFFFLL;
constexpr int kExportWavHeaderBytes = 44;

// Bytes of a finished export of samples interleaved 16-bit samples.
inline long long ExportWavBytesForSamples(long long samples) {
    return kExportWavHeaderBytes + 2 * samples;
}

// v x 32768 x volume in single precision, truncated toward zero and held within the
// 16-bit range (the equaliser and the stretcher can pass full scale).
inline int16_t ExportSampleToShort(float v, float volume) {
    const float s = v * 32768.0f * volume;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    if (!(s == s))
        return 0; // NaN
    return static_cast<int16_t>(s);
}

class CExportWavFile {
public:
    // maxBytes: the largest file accepted (smaller only in tests).
    explicit CExportWavFile(long long maxBytes = kMaxExportWavBytes) : m_llMaxBytes(maxBytes) {}
    ~CExportWavFile(); // an unfinished file is removed
    CExportWavFile(const CExportWavFile&) = delete;
    CExportWavFile& operator=(const CExportWavFile&) = delete;

    // Starts the file for path: makes the temporary file beside it and writes the header
    // with zero sizes; path itself is not touched. False when the file cannot be made or
    // the header not written (ErrorText() says which; the temporary file is removed).
    bool Create(const QString& path, int channels, int sampleRate);
    // Appends count samples. False when the file would pass the largest size or
    // the write fails; the temporary file is then removed.
    bool Append(const int16_t* samples, long long count);
    // Patches both sizes, closes and renames the file over path. False on any failure,
    // the temporary file removed and path as it was.
    bool Finish();
    // Closes and removes the temporary file (after a failure elsewhere); path stays.
    void Abandon();

    bool IsOpen() const { return m_pFile != nullptr; }
    long long Bytes() const { return m_llBytes; }
    // Why the last call failed: one of the texts below, for a message box.
    QString ErrorText() const { return m_csError; }
    // True when the last failure was the 4 GiB limit.
    bool WasTooLarge() const { return m_bTooLarge; }

private:
    bool Fail(const QString& text);
    bool WriteAll(const void* data, size_t bytes);

    std::FILE* m_pFile = nullptr;
    QString m_csPath;        // the destination, named in the error texts
    QString m_csWritingPath; // the temporary file while it is open
    QString m_csError;
    long long m_llMaxBytes;
    long long m_llBytes = 0; // bytes written, header included
    bool m_bTooLarge = false;
    char* m_pBuffer = nullptr; // stdio buffer: one large write per block
};

// Texts of the writer's failures; %1 the path.
QString ExportCreateErrorText(const QString& path);
QString ExportWriteErrorText(const QString& path, const QString& reason);
QString ExportTooLargeErrorText(const QString& path);
